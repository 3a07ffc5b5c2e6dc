#pragma once

#include <cstddef>
#include <cstdint>

class CNode;
struct SMeshVertex;

// A run of the tree's other geometry that leaf-like collision members are tested against.
struct STriangleChunk
{
    std::uint32_t m_uiFirstIndex = 0;
    std::uint32_t m_uiEndIndex = 0;
    float m_afMin[3] = {3.4028235e38f, 3.4028235e38f, 3.4028235e38f};
    float m_afMax[3] = {-3.4028235e38f, -3.4028235e38f, -3.4028235e38f};
    const SMeshVertex* m_pVertices = nullptr;
    const std::uint32_t* m_puiIndices = nullptr;
    std::uint8_t m_uQuads = 0;
    CNode* m_pOwner = nullptr;
};

static_assert(sizeof(STriangleChunk) == 64);
static_assert(offsetof(STriangleChunk, m_pOwner) == 56);
