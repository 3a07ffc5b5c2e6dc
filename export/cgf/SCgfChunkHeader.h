#pragma once

#include <cstdint>

// One entry of a chunk file's chunk table.
struct SCgfChunkHeader
{
    std::uint16_t m_uType = 0;
    std::uint16_t m_uVersion = 0;
    std::uint32_t m_uId = 0;
    // Without the padding that aligns the next chunk.
    std::uint32_t m_uSize = 0;
    // Relative to the data area until the file is written.
    std::uint32_t m_uOffset = 0;
};
static_assert(sizeof(SCgfChunkHeader) == 16);
