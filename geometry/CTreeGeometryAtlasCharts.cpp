/*
 * Packs the baked material charts of one atlas into a square canvas and writes the atlas
 * assignments back to the asset library. Packing is a search by trial: the charts are sorted once,
 * the canvas side is bracketed and bisected, and then the free room is used up by lowering the
 * charts' powers on the fixed canvas. A trial starts the node tree anew, so both searches end on a
 * trial that fits.
 */
#include "geometry/CTreeGeometry.h"

#include "framework/ZelSysApp.h"
#include "geometry/textures/AtlasPacker.h"
#include "geometry/textures/SAtlasNode.h"
#include "model/CTreeModel.h"

#include <algorithm>
#include <cmath>

namespace
{
// Inserts in list order and gives up at the first chart that finds no room, so the caller's sort
// order decides the result.
bool TryAtlasChartsAttempt(SAtlasNodePool& pool, const std::vector<SUnwrapChart*>& apCharts, float fSide)
{
    SAtlasNode* pRoot = BeginAtlasAttempt(pool, fSide, fSide);
    for (SUnwrapChart* pChart : apCharts)
        if (!pRoot->Insert(pool, *pChart))
            return false;
    return true;
}
} // namespace

void CTreeGeometry::PackAtlasCharts(float afCanvasScale[2], int nAtlas)
{
    std::vector<SUnwrapChart*> apCharts;
    for (auto& [key, chart] : m_mapBakedMaterials)
        if (key.m_nAtlas == nAtlas)
            apCharts.push_back(&chart);
    // Charts that wrap in V are left out, so they affect neither the rounding step nor the
    // starting canvas size.
    auto largestSide = [&]() {
        float m = 0.0f;
        for (const SUnwrapChart* pChart : apCharts)
            if (!pChart->m_bWrapV)
                m = std::max({m, pChart->m_vSize[0], pChart->m_vSize[1]});
        return m;
    };
    if (m_sOptions.m_bGameExport)
    {
        // Sizes in steps of 5 % of the largest chart.
        const float q = 0.05f * largestSide();
        // With a largest side of 2, q is 0.1: a side of 0.26 becomes 0.3, and one of 0.02 is
        // raised to 0.1 instead of vanishing.
        if (q > 0.0f)
            for (SUnwrapChart* pChart : apCharts)
                if (!pChart->m_bWrapV)
                    for (float& fSide : pChart->m_vSize)
                        fSide = std::max(1.0f, std::trunc(fSide / q + 0.5f)) * q;
    }
    // Measured again because the rounding above may have changed the sizes; without a usable side
    // the search starts from 1.
    float m = largestSide();
    if (m < 1e-5f)
        m = 1.0f;
    // Wrapping charts come first, widest first, then the others by falling height and width. Ties
    // keep their map order, which makes the layout repeatable.
    std::stable_sort(apCharts.begin(), apCharts.end(), [](const SUnwrapChart* a, const SUnwrapChart* b) {
        if (a->m_bWrapV != b->m_bWrapV)
            return a->m_bWrapV;
        if (a->m_bWrapV && a->m_vSize[0] != b->m_vSize[0])
            return a->m_vSize[0] > b->m_vSize[0];
        if (a->m_vSize[1] != b->m_vSize[1])
            return a->m_vSize[1] > b->m_vSize[1];
        return a->m_vSize[0] > b->m_vSize[0];
    });

    SAtlasNodePool pool;
    float fLower = m;
    float fSide = 1.25f * m;
    // A failed side becomes the lower bound, so the bisection below starts with a bracket of one
    // growth step.
    for (int nGrowth = 0; !TryAtlasChartsAttempt(pool, apCharts, fSide) && nGrowth < 400; ++nGrowth)
    {
        fLower = fSide;
        fSide *= 1.25f;
    }
    float fUpper = fSide;
    bool bLastSucceeded = true;
    // Five halvings cut the bracket to 1/32 of its width.
    for (int nStep = 0; nStep < 5; ++nStep)
    {
        const float fMid = 0.5f * (fLower + fUpper);
        bLastSucceeded = TryAtlasChartsAttempt(pool, apCharts, fMid);
        (bLastSucceeded ? fUpper : fLower) = fMid;
    }
    // The last trial failed, so the smallest side that fitted is packed once more.
    if (!bLastSucceeded)
        TryAtlasChartsAttempt(pool, apCharts, fUpper);
    const float fCanvas = fUpper;
    afCanvasScale[0] = afCanvasScale[1] = 1.0f;

    // Smaller charts grow into the room the larger ones leave: a power below 1 enlarges a chart
    // the more the smaller it is.
    pool.m_fSizeBase = m;
    float fFittingPower = 1.0f;
    std::size_t uStart = 0;
    for (int nPass = 0; nPass < 20; ++nPass)
    {
        std::size_t uPos = uStart;
        while (uPos < apCharts.size() && apCharts[uPos]->m_bWrapV)
            ++uPos;
        if (uPos >= apCharts.size())
            break;
        auto setPower = [&](float fPower) {
            for (std::size_t i = uPos; i < apCharts.size(); ++i)
                if (!apCharts[i]->m_bWrapV)
                    apCharts[i]->m_fPower = fPower;
        };
        float fLow = 0.0f;
        // The search starts at the power of the previous pass, so powers never rise along the
        // list.
        float fHigh = fFittingPower;
        bool bFitted = true;
        for (int nStep = 0; nStep < 20; ++nStep)
        {
            const float fMid = 0.5f * (fLow + fHigh);
            setPower(fMid);
            bFitted = TryAtlasChartsAttempt(pool, apCharts, fCanvas);
            (bFitted ? fHigh : fLow) = fMid;
        }
        if (!bFitted)
        {
            setPower(fHigh);
            TryAtlasChartsAttempt(pool, apCharts, fCanvas);
        }
        fFittingPower = fHigh;
        // The chart at uPos keeps its power; the next pass lowers only those after it. Charts
        // beyond the last pass share the final power.
        uStart = uPos + 1;
    }
    ReleaseAtlasNodePool(pool);
}

void CTreeGeometry::ApplyAtlasToLibrary()
{
    CAssets* pAssets = m_pTreeModel != nullptr ? m_pTreeModel->GetAssets() : nullptr;
    if (pAssets == nullptr)
        return;
    bool bChanged = false;
    for (const auto& [key, chart] : m_mapBakedMaterials)
    {
        const int nIndex = pAssets->FindMaterialIndex(key.m_nMaterialId);
        if (nIndex < 0)
            continue;
        // The atlas the material was baked into; its manual placement (the atlas maker's
        // translation, scale and rotation) stays the user's.
        CAssets::SMaterial& material = pAssets->GetMaterials()[std::size_t(nIndex)];
        const auto itName = m_mapMaterialAtlasNames.find(key.m_nMaterialId);
        const std::string strName = itName != m_mapMaterialAtlasNames.end() ? itName->second : material.AtlasName;
        // Unchanged materials are skipped, so a repeated call requests no refresh.
        if (material.Atlas == key.m_nAtlas && material.AtlasName == strName)
            continue;
        material.Atlas = key.m_nAtlas;
        material.AtlasName = strName;
        bChanged = true;
    }
    if (bChanged && ZelSysApp::Get() != nullptr)
        ZelSysApp::Get()->RequestAssetRefresh(0);
}
