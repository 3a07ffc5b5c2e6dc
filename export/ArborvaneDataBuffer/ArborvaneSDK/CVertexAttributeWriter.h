#pragma once

#include "export/ArborvaneDataBuffer/CTableWriter.h"

#include <cstdint>
#include <string>

namespace ArborvaneDataBuffer::ArborvaneSDK
{

// One attribute of a vertex packer, so an engine can read the packed bytes without it.
class CVertexAttributeWriter : public CTableWriter
{
public:
    void Write() override;

    // 0 byte, 1 ubyte, 2 short, 3 ushort, 4 int, 5 uint, 6 half, 7 float, 8 double.
    std::uint32_t m_eType = 0;
    std::uint32_t m_nCount = 1;
    // Recorded only: the packing does not depend on it.
    bool m_bNormalize = false;
    std::uint32_t m_nStream = 0;
    std::string m_strStream;
    std::string m_strDescription;
};

} // namespace ArborvaneDataBuffer::ArborvaneSDK
