#pragma once

#include <cstdint>
#include <string>

// One attribute of a loaded vertex packer definition.
struct SPackerAttribute
{
    // 0 byte, 1 ubyte, 2 short, 3 ushort, 4 int, 5 uint, 6 half, 7 float, 8 double.
    std::uint32_t m_eType = 0;
    std::uint32_t m_nCount = 1;
    bool m_bNormalize = false;
    std::string m_strDescription;
    // Position in definition order over all streams; the program's attribute number minus one.
    std::uint32_t m_nSlot = 0;
};
