#pragma once

#include <memory>
#include <vector>

struct SAtlasNode;
struct SAtlasRect;

// The packer's nodes: handed out in order, in blocks of 100 so that the many attempts of a canvas
// search allocate almost nothing. Nodes handed out before a reset must not be used after it.
struct SAtlasNodePool
{
    int m_nCount = 0;
    std::vector<std::unique_ptr<SAtlasNode[]>> m_aBlocks;
};

// The packer's state lives for the whole process: one packing runs at a time, on one thread.
extern SAtlasNodePool g_atlasNodePool;
extern float g_vAtlasCanvas[2];
// Above 0: non-wrapping sizes are scaled by s^power / s with s = max(w, h) / base.
extern float g_fAtlasSizeBase;

// The next node of the pool, reset to cover the canvas.
SAtlasNode* AllocateAtlasNode();
// Starts an attempt: canvas (fWidth, fHeight), count reset, node 0 as the root.
SAtlasNode* BeginAtlasAttempt(float fWidth, float fHeight);
// Count 0, blocks freed, power scaling off.
void ReleaseAtlasNodePool();

// Places every rectangle in the smallest square canvas found; results are fractions of that canvas.
void PackAtlasRects(std::vector<SAtlasRect>& aRects);
