#pragma once

struct SAtlasNodePool;
struct SAtlasRect;

// One cell of the guillotine packer's tree; nodes come from the packer's pool.
struct SAtlasNode
{
    float m_vSize[2] = {0.0f, 0.0f};
    float m_vPos[2] = {0.0f, 0.0f};
    // The largest width and height of a free cell in this subtree (not always of one cell): a
    // rectangle larger than either fits nowhere below, so the search skips the subtree.
    float m_vFree[2] = {0.0f, 0.0f};
    SAtlasNode* m_pFirst = nullptr;
    SAtlasNode* m_pSecond = nullptr;
    bool m_bUsed = false;

    // Places the rectangle in this cell's subtree and writes its results; false when it does not fit.
    bool Insert(SAtlasNodePool& pool, SAtlasRect& rect);

private:
    // A split cell's free sizes are those of its two halves.
    void UpdateFree();
};
