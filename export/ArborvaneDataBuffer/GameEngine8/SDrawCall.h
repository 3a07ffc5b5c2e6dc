#pragma once

#include <cstdint>

namespace ArborvaneDataBuffer::GameEngine8
{

// The triangles of one material of one node.
struct SDrawCall
{
    std::uint32_t m_nMaterialIndex = 0;
    // The node's render group; 5 for a node the export sorted into none.
    std::uint32_t m_nRenderGroup = 0;
    std::uint32_t m_nFirstIndex = 0;
    std::uint32_t m_nIndexCount = 0;
};
static_assert(sizeof(SDrawCall) == 16, "draw calls are stored as they lie in memory");

} // namespace ArborvaneDataBuffer::GameEngine8
