#pragma once

#include "export/ArborvaneDataBuffer/CTableWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ArborvaneDataBuffer::ArborvaneSDK
{

// The packed vertex bytes of one stream of one level of detail.
class CVertexStreamDataWriter : public CTableWriter
{
public:
    void Write() override;

    std::string m_strName;
    std::vector<std::uint8_t> m_aData;
    std::uint32_t m_nStride = 0;
};

} // namespace ArborvaneDataBuffer::ArborvaneSDK
