#pragma once

#include <cstdint>

// The record that starts a mesh chunk; the vertex arrays follow it.
struct SCgfMeshHeader
{
    std::uint8_t m_uFlags1 = 0;
    // Bit 0 colours, bit 1 alphas, bit 2 topology ids follow.
    std::uint8_t m_uFlags2 = 0;
    std::uint16_t m_uReserved = 0;
    std::int32_t m_nVertices = 0;
    std::int32_t m_nTexVertices = 0;
    std::int32_t m_nFaces = 0;
    std::int32_t m_nVertexAnimationId = 0;
};
static_assert(sizeof(SCgfMeshHeader) == 20);
