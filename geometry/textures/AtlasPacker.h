#pragma once

#include <memory>
#include <vector>

struct SAtlasNode;
struct SAtlasRect;

// One packing's state: its nodes, handed out in order in blocks of 100 so that the many attempts
// of a canvas search allocate almost nothing, the canvas and the size scaling. Nodes handed out
// before a reset must not be used after it.
struct SAtlasNodePool
{
    int m_nCount = 0;
    std::vector<std::unique_ptr<SAtlasNode[]>> m_aBlocks;
    float m_vCanvas[2] = {0.0f, 0.0f};
    // Above 0: non-wrapping sizes are scaled by s^power / s with s = max(w, h) / base.
    float m_fSizeBase = -1.0f;
};

// The next node of the pool, reset to cover the canvas.
SAtlasNode* AllocateAtlasNode(SAtlasNodePool& pool);
// Starts an attempt: canvas (fWidth, fHeight), count reset, node 0 as the root.
SAtlasNode* BeginAtlasAttempt(SAtlasNodePool& pool, float fWidth, float fHeight);
// Count 0, blocks freed, power scaling off.
void ReleaseAtlasNodePool(SAtlasNodePool& pool);

// Places every rectangle in the smallest square canvas found; results are fractions of that canvas.
void PackAtlasRects(std::vector<SAtlasRect>& aRects);
