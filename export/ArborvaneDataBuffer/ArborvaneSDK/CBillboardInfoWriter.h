#pragma once

#include "export/ArborvaneDataBuffer/CTableWriter.h"

#include <cstdint>

namespace ArborvaneDataBuffer::ArborvaneSDK
{

// Whether the file holds billboards and how they were made.
class CBillboardInfoWriter : public CTableWriter
{
public:
    void Write() override;

    bool m_bHasBillboards = false;
    bool m_bTopDown = false;
    std::uint32_t m_nFaces = 0;
};

} // namespace ArborvaneDataBuffer::ArborvaneSDK
