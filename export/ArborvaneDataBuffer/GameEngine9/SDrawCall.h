#pragma once

#include <cstdint>

namespace ArborvaneDataBuffer::GameEngine9
{

// The triangles of one material of one node.
struct SDrawCall
{
    std::uint32_t m_nMaterialIndex = 0;
    // 1 when the node holds camera-facing leaves.
    std::uint8_t m_bCameraFacing = 0;
    std::uint8_t m_aPadding[3] = {};
    std::uint32_t m_nFirstIndex = 0;
    std::uint32_t m_nIndexCount = 0;
};
static_assert(sizeof(SDrawCall) == 16, "draw calls are stored as they lie in memory");

} // namespace ArborvaneDataBuffer::GameEngine9
