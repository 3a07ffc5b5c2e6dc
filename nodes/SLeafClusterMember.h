#pragma once

#include <cstddef>
#include <cstdint>

class CNode;
struct SMeshVertex;

// One piece of leaf-like geometry that node types file into a leaf cluster for the model's
// collision and shade-pruning pass. The pass reads the geometry through the two arrays and marks
// the member; the owner's geometry is changed only once the pass is over.
struct SLeafClusterMember
{
    float m_afMin[3] = {3.4028235e38f, 3.4028235e38f, 3.4028235e38f};
    float m_afMax[3] = {-3.4028235e38f, -3.4028235e38f, -3.4028235e38f};
    std::uint32_t m_uiFirstIndex = 0;
    // The smaller weight loses a collision.
    float m_fWeight = 0.0f;
    std::uint8_t m_uRemoved = 0;
    std::uint8_t m_uRemovedAcross = 0;  // by a test between clusters
    // Edge hits closer than this to the hit vertex's anchor do not count.
    float m_fEdgeThreshold = 0.0f;
    std::uint8_t m_uSkipSiblings = 0;
    CNode* m_pParent = nullptr;
    CNode* m_pNode = nullptr;
    std::uint32_t m_uiIndexCount = 0;
    std::uint8_t m_uSecondTotal = 0;
    std::uint8_t m_uProtected = 0;      // wins every collision it takes part in
    std::uint8_t m_uNotifyParent = 0;
    float m_fSphereScale = 0.0f;
    std::uint8_t m_uSphereTest = 0;
    std::uint8_t m_uSkipParent = 0;
    // The owner's geometry; written only when the pass's result is applied on the owner's thread.
    SMeshVertex* m_pVertices = nullptr;
    const std::uint32_t* m_puiIndices = nullptr;
    std::uint8_t m_uQuads = 0;
    // Negative: removed where the shade sample is above its magnitude.
    float m_fShadeThreshold = 0.0f;

    // No component at the empty box's limits and the minimum nowhere above the maximum.
    bool HasValidBox() const
    {
        for (int i = 0; i < 3; ++i)
        {
            if (m_afMin[i] == 3.4028235e38f || m_afMax[i] == -3.4028235e38f || m_afMin[i] > m_afMax[i])
                return false;
        }
        return true;
    }
    bool IsMarked() const { return m_uRemoved != 0 || m_uRemovedAcross != 0; }
};

static_assert(sizeof(SLeafClusterMember) == 104);
static_assert(offsetof(SLeafClusterMember, m_pParent) == 48);
static_assert(offsetof(SLeafClusterMember, m_pVertices) == 80);
static_assert(offsetof(SLeafClusterMember, m_fShadeThreshold) == 100);
