#pragma once

#include "export/ArborvaneDataBuffer/CTableWriter.h"
#include "export/ArborvaneDataBuffer/ArborvaneSDK/CTreeInfoItemWriter.h"

#include <cstdint>
#include <vector>

namespace ArborvaneDataBuffer::ArborvaneSDK
{

// How an engine reads the file's coordinates, and the user's tree information.
class CTreeInfoWriter : public CTableWriter
{
public:
    void Write() override;

    std::uint32_t m_nSwapYZ = 0;
    // Metres per exported unit.
    float m_fUnitFactor = 1.0f;
    std::vector<CTreeInfoItemWriter> m_aItems;
};

} // namespace ArborvaneDataBuffer::ArborvaneSDK
