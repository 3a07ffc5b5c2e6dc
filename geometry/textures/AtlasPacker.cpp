#include "geometry/textures/AtlasPacker.h"

#include "geometry/textures/SAtlasNode.h"
#include "geometry/textures/SAtlasRect.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
constexpr int c_nAtlasNodeBlock = 100;

bool TryAtlasRectsAttempt(SAtlasNodePool& pool, const std::vector<SAtlasRect*>& apRects, float fSide)
{
    SAtlasNode* pRoot = BeginAtlasAttempt(pool, fSide, fSide);
    for (SAtlasRect* pRect : apRects)
        if (!pRoot->Insert(pool, *pRect))
            return false;
    return true;
}
} // namespace

SAtlasNode* AllocateAtlasNode(SAtlasNodePool& pool)
{
    const int nIndex = pool.m_nCount++;
    const std::size_t uBlock = std::size_t(nIndex / c_nAtlasNodeBlock);
    while (pool.m_aBlocks.size() <= uBlock)
        pool.m_aBlocks.push_back(std::make_unique<SAtlasNode[]>(c_nAtlasNodeBlock));
    SAtlasNode& node = pool.m_aBlocks[uBlock][nIndex % c_nAtlasNodeBlock];
    node = SAtlasNode();
    node.m_vSize[0] = node.m_vFree[0] = pool.m_vCanvas[0];
    node.m_vSize[1] = node.m_vFree[1] = pool.m_vCanvas[1];
    return &node;
}

SAtlasNode* BeginAtlasAttempt(SAtlasNodePool& pool, float fWidth, float fHeight)
{
    pool.m_vCanvas[0] = fWidth;
    pool.m_vCanvas[1] = fHeight;
    pool.m_nCount = 0;
    return AllocateAtlasNode(pool);
}

void ReleaseAtlasNodePool(SAtlasNodePool& pool)
{
    pool.m_fSizeBase = -1.0f;
    pool.m_nCount = 0;
    pool.m_aBlocks.clear();
}

bool SAtlasNode::Insert(SAtlasNodePool& pool, SAtlasRect& rect)
{
    if (m_bUsed)
        return false;
    float w = rect.m_vSize[0];
    float h = rect.m_vSize[1];
    if (pool.m_fSizeBase > 0.0f && !rect.m_bWrapV)
    {
        const float s = std::max(w, h) / pool.m_fSizeBase;
        if (s > 0.0f)
        {
            const float fFactor = std::pow(s, rect.m_fPower) / s;
            w *= fFactor;
            h *= fFactor;
        }
    }
    // Skipped only where no free cell could take it, so the first fit found stays the same.
    if (w > m_vFree[0] || (!rect.m_bWrapV && h > m_vFree[1]))
        return false;
    if (rect.m_bWrapV)
        h = m_vSize[1];
    const float dw = m_vSize[0] - w;
    const float dh = m_vSize[1] - h;
    // Written so that NaN sizes are refused too.
    if (!(dw >= 0.0f) || (!rect.m_bWrapV && !(dh >= 0.0f)))
        return false;
    if (m_pFirst != nullptr)
    {
        if (!m_pFirst->Insert(pool, rect) && !m_pSecond->Insert(pool, rect))
            return false;
        UpdateFree();
        return true;
    }
    if ((rect.m_bWrapV && dw < 1e-9f) || std::max(dw, dh) < 1e-9f)
    {
        m_bUsed = true;
        m_vFree[0] = m_vFree[1] = -FLT_MAX;
        for (int i = 0; i < 2; ++i)
        {
            rect.m_vAtlasOffset[i] = m_vPos[i] / pool.m_vCanvas[i];
            rect.m_vAtlasExtent[i] = m_vSize[i] / pool.m_vCanvas[i];
        }
        return true;
    }
    m_pFirst = AllocateAtlasNode(pool);
    m_pSecond = AllocateAtlasNode(pool);
    m_pFirst->m_vPos[0] = m_pSecond->m_vPos[0] = m_vPos[0];
    m_pFirst->m_vPos[1] = m_pSecond->m_vPos[1] = m_vPos[1];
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
    for (SAtlasNode* pChild : {m_pFirst, m_pSecond})
        for (int i = 0; i < 2; ++i)
            pChild->m_vFree[i] = pChild->m_vSize[i];
    const bool bPlaced = m_pFirst->Insert(pool, rect);
    UpdateFree();
    return bPlaced;
}

void SAtlasNode::UpdateFree()
{
    for (int i = 0; i < 2; ++i)
        m_vFree[i] = std::max(m_pFirst->m_vFree[i], m_pSecond->m_vFree[i]);
}

void PackAtlasRects(std::vector<SAtlasRect>& aRects)
{
    SAtlasNodePool pool;
    std::vector<SAtlasRect*> apRects;
    float m = 0.0f;
    for (SAtlasRect& rect : aRects)
    {
        apRects.push_back(&rect);
        m = std::max({m, rect.m_vSize[0], rect.m_vSize[1]});
    }
    std::stable_sort(apRects.begin(), apRects.end(), [](const SAtlasRect* a, const SAtlasRect* b) {
        if (a->m_vSize[1] != b->m_vSize[1])
            return a->m_vSize[1] > b->m_vSize[1];
        return a->m_vSize[0] * a->m_vSize[1] > b->m_vSize[0] * b->m_vSize[1];
    });
    // Nothing to place, or only empty rectangles, which a canvas of side 0 would turn into NaN.
    if (apRects.empty() || !(m > 0.0f) || !std::isfinite(m))
    {
        for (SAtlasRect* pRect : apRects)
            for (int i = 0; i < 2; ++i)
                pRect->m_vAtlasOffset[i] = pRect->m_vAtlasExtent[i] = 0.0f;
        ReleaseAtlasNodePool(pool);
        return;
    }
    float fSide = 1.25f * m;
    float fLower = m;
    // A rectangle of any finite size fits some canvas long before the limit.
    for (int nGrowth = 0; !TryAtlasRectsAttempt(pool, apRects, fSide) && nGrowth < 400; ++nGrowth)
    {
        fLower = fSide;
        fSide *= 1.25f;
    }
    float fUpper = fSide;
    bool bLastSucceeded = true;
    for (int nStep = 0; nStep < 50; ++nStep)
    {
        const float fMid = 0.5f * (fLower + fUpper);
        bLastSucceeded = TryAtlasRectsAttempt(pool, apRects, fMid);
        (bLastSucceeded ? fUpper : fLower) = fMid;
    }
    if (!bLastSucceeded)
        TryAtlasRectsAttempt(pool, apRects, fUpper);
    ReleaseAtlasNodePool(pool);
}
