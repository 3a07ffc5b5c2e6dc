/*
 * Packs rectangles into a square canvas by splitting free areas in two, and searches for a small
 * side that holds them all. PackAtlasRects sorts the rectangles, grows the side until an attempt
 * succeeds, then bisects. Each attempt resets the node pool and inserts the rectangles from a root
 * covering the canvas. Pool, canvas and size base are globals that the nodes read, so attempts
 * must not overlap.
 */
#include "geometry/AtlasPacker.h"

#include "geometry/SAtlasNode.h"
#include "geometry/SAtlasRect.h"

#include <algorithm>
#include <cmath>

SAtlasNodePool g_atlasNodePool;
float g_vAtlasCanvas[2] = {0.0f, 0.0f};
float g_fAtlasSizeBase = 1.0f;

namespace
{
constexpr int c_nAtlasNodeBlock = 100;

// Stops at the first rectangle that does not fit. Those placed before it already hold results for
// this side, so a failed attempt leaves mixed values behind.
bool TryAtlasRectsAttempt(const std::vector<SAtlasRect*>& apRects, float fSide)
{
    SAtlasNode* pRoot = BeginAtlasAttempt(fSide, fSide);
    for (SAtlasRect* pRect : apRects)
        if (!pRoot->Insert(*pRect))
            return false;
    return true;
}
} // namespace

SAtlasNode* AllocateAtlasNode()
{
    SAtlasNodePool& pool = g_atlasNodePool;
    const int nIndex = pool.m_nCount++;
    // Node 250 is slot 50 of block 2. Blocks are separate arrays, so growing the list does not
    // move nodes already handed out.
    const std::size_t uBlock = std::size_t(nIndex / c_nAtlasNodeBlock);
    while (pool.m_aBlocks.size() <= uBlock)
        pool.m_aBlocks.push_back(std::make_unique<SAtlasNode[]>(c_nAtlasNodeBlock));
    SAtlasNode& node = pool.m_aBlocks[uBlock][nIndex % c_nAtlasNodeBlock];
    // Slots are reused between attempts, so old children and the used mark have to go.
    node = SAtlasNode();
    node.m_vSize[0] = g_vAtlasCanvas[0];
    node.m_vSize[1] = g_vAtlasCanvas[1];
    return &node;
}

SAtlasNode* BeginAtlasAttempt(float fWidth, float fHeight)
{
    g_vAtlasCanvas[0] = fWidth;
    g_vAtlasCanvas[1] = fHeight;
    g_atlasNodePool.m_nCount = 0;
    return AllocateAtlasNode();
}

void ReleaseAtlasNodePool()
{
    g_fAtlasSizeBase = -1.0f;
    g_atlasNodePool.m_nCount = 0;
    g_atlasNodePool.m_aBlocks.clear();
}

bool SAtlasNode::Insert(SAtlasRect& rect)
{
    if (m_bUsed)
        return false;
    float w = rect.m_vSize[0];
    float h = rect.m_vSize[1];
    if (g_fAtlasSizeBase > 0.0f && !rect.m_bWrapV)
    {
        // With base 100 and power 0.5, a 25x10 rectangle has s = 0.25 and factor 0.5 / 0.25 = 2,
        // so it takes 50x20.
        const float s = std::max(w, h) / g_fAtlasSizeBase;
        if (s > 0.0f)
        {
            const float fFactor = std::pow(s, rect.m_fPower) / s;
            w *= fFactor;
            h *= fFactor;
        }
    }
    // A wrapping rectangle takes the node's full height, so only its width decides whether it
    // fits.
    if (rect.m_bWrapV)
        h = m_vSize[1];
    const float dw = m_vSize[0] - w;
    const float dh = m_vSize[1] - h;
    // Written so that NaN sizes are refused too.
    if (!(dw >= 0.0f) || (!rect.m_bWrapV && !(dh >= 0.0f)))
        return false;
    if (m_pFirst != nullptr)
        return m_pFirst->Insert(rect) || m_pSecond->Insert(rect);
    if ((rect.m_bWrapV && dw < 1e-9f) || std::max(dw, dh) < 1e-9f)
    {
        m_bUsed = true;
        for (int i = 0; i < 2; ++i)
        {
            rect.m_vAtlasOffset[i] = m_vPos[i] / g_vAtlasCanvas[i];
            rect.m_vAtlasExtent[i] = m_vSize[i] / g_vAtlasCanvas[i];
        }
        return true;
    }
    m_pFirst = AllocateAtlasNode();
    m_pSecond = AllocateAtlasNode();
    m_pFirst->m_vPos[0] = m_pSecond->m_vPos[0] = m_vPos[0];
    m_pFirst->m_vPos[1] = m_pSecond->m_vPos[1] = m_vPos[1];
    // The cut goes across the larger leftover. A 6x8 rectangle in a 10x10 node leaves 4 and 2, so
    // the children are 6x10 and 4x10; inserting into the first then cuts off 6x2 and fills the
    // 6x8.
    if (rect.m_bWrapV || dw > dh)
    {
        m_pFirst->m_vSize[0] = w;
        m_pFirst->m_vSize[1] = m_vSize[1];
        m_pSecond->m_vPos[0] = m_vPos[0] + w;
        m_pSecond->m_vSize[0] = m_vSize[0] - w;
        m_pSecond->m_vSize[1] = m_vSize[1];
    }
    else
    {
        m_pFirst->m_vSize[0] = m_vSize[0];
        m_pFirst->m_vSize[1] = h;
        m_pSecond->m_vPos[1] = m_vPos[1] + h;
        m_pSecond->m_vSize[0] = m_vSize[0];
        m_pSecond->m_vSize[1] = m_vSize[1] - h;
    }
    return m_pFirst->Insert(rect);
}

void PackAtlasRects(std::vector<SAtlasRect>& aRects)
{
    std::vector<SAtlasRect*> apRects;
    float m = 0.0f;
    for (SAtlasRect& rect : aRects)
    {
        apRects.push_back(&rect);
        m = std::max({m, rect.m_vSize[0], rect.m_vSize[1]});
    }
    // Tallest first, then larger area; full ties keep their input order.
    std::stable_sort(apRects.begin(), apRects.end(), [](const SAtlasRect* a, const SAtlasRect* b) {
        if (a->m_vSize[1] != b->m_vSize[1])
            return a->m_vSize[1] > b->m_vSize[1];
        return a->m_vSize[0] * a->m_vSize[1] > b->m_vSize[0] * b->m_vSize[1];
    });
    g_fAtlasSizeBase = -1.0f;
    // Nothing to place, or only empty rectangles, which a canvas of side 0 would turn into NaN.
    if (apRects.empty() || !(m > 0.0f) || !std::isfinite(m))
    {
        for (SAtlasRect* pRect : apRects)
            for (int i = 0; i < 2; ++i)
                pRect->m_vAtlasOffset[i] = pRect->m_vAtlasExtent[i] = 0.0f;
        ReleaseAtlasNodePool();
        return;
    }
    float fSide = 1.25f * m;
    float fLower = m;
    // A rectangle of any finite size fits some canvas long before the limit.
    for (int nGrowth = 0; !TryAtlasRectsAttempt(apRects, fSide) && nGrowth < 400; ++nGrowth)
    {
        fLower = fSide;
        fSide *= 1.25f;
    }
    float fUpper = fSide;
    bool bLastSucceeded = true;
    // Fifty halvings outrun float precision, so the bounds close in fully; fUpper moves only to
    // sides that worked.
    for (int nStep = 0; nStep < 50; ++nStep)
    {
        const float fMid = 0.5f * (fLower + fUpper);
        bLastSucceeded = TryAtlasRectsAttempt(apRects, fMid);
        (bLastSucceeded ? fUpper : fLower) = fMid;
    }
    // The rectangles hold the last attempt's results, so after a failure the packing is repeated
    // at the last side that worked.
    if (!bLastSucceeded)
        TryAtlasRectsAttempt(apRects, fUpper);
    ReleaseAtlasNodePool();
}
