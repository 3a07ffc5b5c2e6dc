/*
 * Groups the LOD 0 batches into charts, lays the charts out in one square atlas and gives the
 * triangle corners of all batches a lightmap coordinate in it. Each chart is measured first, for
 * UV bounds, area and highest triangle, and gets a base size from that. Packing then searches for
 * an exponent on those sizes that fills the canvas, and its last attempt leaves offset and extent
 * in the charts. Only then can corners be mapped, in parallel into one flat array and afterwards
 * in turn into the meshes and the tree model. Charts point into m_aBatches, so that list must not
 * be resized while they are in use.
 */
#include "geometry/CTreeGeometry.h"

#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/ZelSysApp.h"
#include "geometry/textures/AtlasPacker.h"
#include "geometry/textures/SAtlasNode.h"
#include "mesh/SSkinMesh.h"
#include "model/CTreeModel.h"
#include "nodes/CNode.h"
#include "nodes/SNodeParameter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>

namespace
{
// A chart's highest triangle: its batch and the index of its first corner.
struct SLightmapReference
{
    const SGeometryBatch* m_pBatch = nullptr;
    int m_nIndex = 0;
    float m_fHeight = 0.0f;
};

// Corners of a ring share their height on a density curve: each distinct one is looked up once.
// The lookup depends on the height alone, so what it remembers never changes a result.
class CLightmapCurveMemo
{
public:
    // Works as a direct-mapped table: each height has exactly one slot, and a second height
    // falling into the same slot simply replaces the first.
    template <typename TLookUp>
    float Evaluate(float fX, const TLookUp& lookUp)
    {
        // Comparing bits instead of floats lets even a NaN match itself; 0.0 and -0.0 merely count
        // as two different keys.
        const std::uint32_t uKey = std::bit_cast<std::uint32_t>(fX);
        // The product wraps at 32 bits and its top 8 bits become the slot, 0 to 255. For 1.0f,
        // whose bits are 0x3F800000, that gives slot 103.
        const std::size_t uSlot = std::size_t((uKey * 2654435761u) >> (32 - knSlotBits));
        // The filled flag is needed because an untouched key is 0, which is also the bit pattern
        // of 0.0f.
        if (!m_abFilled[uSlot] || m_auKeys[uSlot] != uKey)
        {
            m_abFilled[uSlot] = true;
            m_auKeys[uSlot] = uKey;
            m_afValues[uSlot] = lookUp(fX);
        }
        return m_afValues[uSlot];
    }

private:
    static constexpr int knSlotBits = 8;
    std::array<bool, std::size_t(1) << knSlotBits> m_abFilled{};
    std::array<std::uint32_t, std::size_t(1) << knSlotBits> m_auKeys{};
    std::array<float, std::size_t(1) << knSlotBits> m_afValues{};
};

// Batches with equal keys share one chart and so the same piece of the lightmap. A named object
// identifies its batches alone, whatever their node or part; otherwise the node's address plus the
// part index keeps the parts of one node apart.
SBatchMaterialKey LightmapChartKey(const SGeometryBatch& b)
{
    SBatchMaterialKey key;
    key.m_nMaterialId = b.m_nMaterialId;
    key.m_uSource = std::uint64_t(std::int64_t(b.m_eGeometryType));
    key.m_uObject = b.m_pNamedObject != nullptr
                        ? std::uint64_t(reinterpret_cast<std::uintptr_t>(b.m_pNamedObject))
                        : std::uint64_t(reinterpret_cast<std::uintptr_t>(b.m_pNode)) + std::uint64_t(std::int64_t(b.m_nPartIndex));
    return key;
}

// The address serves only as an identity for the triangle's origin, and the void pointer lets
// objects and nodes share one list.
const void* LightmapTriangleSource(const SGeometryBatch& b)
{
    return b.m_pNamedObject != nullptr ? static_cast<const void*>(b.m_pNamedObject) : static_cast<const void*>(b.m_pNode);
}

// Measuring and corner counting both ask this before they touch a mesh, so a batch that fails it
// adds no bounds and no corners.
bool LightmapBatchUsable(const SGeometryBatch& b)
{
    return b.m_pMesh != nullptr && b.m_pMesh->m_pVertices != nullptr && b.m_pMesh->m_pIndices != nullptr;
}

// Integer pixels of a chart's cell at exponent h, one pixel of gap included.
void LightmapCell(const SUnwrapChart& chart, float h, float afCell[2])
{
    const bool bEmpty = chart.m_aBatches.empty();
    for (int i = 0; i < 2; ++i)
    {
        const float fBase = bEmpty ? 5.0f : chart.m_vBaseSize[i];
        afCell[i] = std::max(1.0f, std::floor(std::pow(fBase, h))) + 1.0f;
    }
}
} // namespace

// The resolution goes in as a wish and comes back as the size used: raised to at least 1, and
// doubled while the charts are too many for it. A null pointer leaves everything as it was.
void CTreeGeometry::GenerateLightmapUVs(int* pnResolution)
{
    if (pnResolution == nullptr)
        return;
    *pnResolution = std::max(*pnResolution, 1);
    // Charts of an earlier run hold batch pointers and bounds of their own, which would otherwise
    // mix with the new ones.
    m_mapBakedMaterials.clear();
    for (SGeometryBatch& b : m_aBatches)
    {
        // Only the finest level decides the charts and their sizes. Batches of other levels look
        // their chart up by the same key further down.
        if (b.m_nLod != 0)
            continue;
        SUnwrapChart& chart = m_mapBakedMaterials[LightmapChartKey(b)];
        chart.m_fWeight = 1.0f;
        // Zero is the start value for the maximum taken over the chart's batches while measuring.
        chart.m_fLightmapScale = 0.0f;
        chart.m_bUnwrapped = true;
        chart.m_aBatches.push_back(&b);
    }

    const std::array<float, 3> afUp = ZelSysApp::Get() != nullptr ? ZelSysApp::Get()->GetUpDirection()
                                                                   : std::array<float, 3>{0.0f, 1.0f, 0.0f};
    std::vector<SUnwrapChart*> apMeasured;
    apMeasured.reserve(m_mapBakedMaterials.size());
    for (auto& [key, chart] : m_mapBakedMaterials)
        apMeasured.push_back(&chart);
    // Charts are independent: each measures only its own batches and keeps its own highest
    // triangle; the highest of all is then taken in chart order, the first of equals winning.
    std::vector<SLightmapReference> aReferences(apMeasured.size());
    const int nCharts = int(apMeasured.size());
#pragma omp parallel for schedule(dynamic, 16) if (nCharts >= 64)
    for (int nChart = 0; nChart < nCharts; ++nChart)
    {
        SUnwrapChart& chart = *apMeasured[std::size_t(nChart)];
        SLightmapReference& reference = aReferences[std::size_t(nChart)];
        for (SGeometryBatch* pBatch : chart.m_aBatches)
        {
            const SGeometryBatch& b = *pBatch;
            chart.m_fLightmapScale = std::max(chart.m_fLightmapScale, b.m_fLightmapScale);
            if (!LightmapBatchUsable(b))
                continue;
            float fBatchArea = 0.0f;
            // The batch's range is cut to the indices the mesh has. The loop below takes whole
            // triangles only: with an end of 8 it reads those at 0 and 3 and leaves out corners 6
            // and 7.
            const int nEnd = std::min(b.m_nEndIndex, int(b.m_pMesh->m_uiNumIndices));
            for (int i = std::max(0, b.m_nFirstIndex); i + 2 < nEnd; i += 3)
            {
                SVector3 avCorner[3];
                float fHeight = -FLT_MAX;
                for (int c = 0; c < 3; ++c)
                {
                    const std::uint32_t uVertex = b.m_pMesh->m_pIndices[i + c];
                    float afUV[2];
                    CTreeGeometry::GetUnshiftedUV(b, uVertex, afUV);
                    for (int k = 0; k < 2; ++k)
                    {
                        chart.m_vUvMin[k] = std::min(chart.m_vUvMin[k], afUV[k]);
                        chart.m_vUvMax[k] = std::max(chart.m_vUvMax[k], afUV[k]);
                    }
                    avCorner[c] = b.m_pMesh->m_pVertices[uVertex].m_vecPosition;
                    // A triangle is as high as its highest corner, measured along the up direction
                    // whichever axis that is.
                    fHeight = std::max(fHeight, avCorner[c].x * afUp[0] + avCorner[c].y * afUp[1] + avCorner[c].z * afUp[2]);
                }
                // Half the length of the cross product of two edges is the triangle's area:
                // perpendicular edges of 3 and 4 give 0.5 * 12 = 6.
                const SVector3 a = avCorner[2] - avCorner[1];
                const SVector3 d = avCorner[0] - avCorner[1];
                const SVector3 n(a.y * d.z - a.z * d.y, a.z * d.x - a.x * d.z, a.x * d.y - a.y * d.x);
                fBatchArea += 0.5f * std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
                // The highest triangle: billboards take their lightmap coordinates from a real one.
                if (reference.m_pBatch == nullptr || fHeight > reference.m_fHeight)
                    reference = {pBatch, i, fHeight};
            }
            // Batches of one chart lie over each other in the same cell, so the largest one counts
            // and not the sum: areas 2 and 3 give 3.
            chart.m_fArea = std::max(chart.m_fArea, fBatchArea);
        }
    }
    const SGeometryBatch* pReferenceBatch = nullptr;
    int nReferenceIndex = 0;
    float fReferenceHeight = 0.0f;
    float fMaxArea = -FLT_MAX;
    for (std::size_t n = 0; n < apMeasured.size(); ++n)
    {
        const SLightmapReference& reference = aReferences[n];
        if (reference.m_pBatch != nullptr && (pReferenceBatch == nullptr || reference.m_fHeight > fReferenceHeight))
        {
            pReferenceBatch = reference.m_pBatch;
            nReferenceIndex = reference.m_nIndex;
            fReferenceHeight = reference.m_fHeight;
        }
        fMaxArea = std::max(fMaxArea, apMeasured[n]->m_fArea);
    }

    for (auto& [key, chart] : m_mapBakedMaterials)
    {
        const float du = chart.m_vUvMax[0] - chart.m_vUvMin[0];
        const float dv = chart.m_vUvMax[1] - chart.m_vUvMin[1];
        const float m = std::max(du, dv);
        // Bounds still at the float limits mean that no triangle has moved them. Such a chart,
        // like one whose UVs have next to no extent, gets size 0 but is still packed, in the
        // smallest cell.
        const bool bUnbounded = chart.m_vUvMin[0] == FLT_MAX || chart.m_vUvMin[1] == FLT_MAX
                                || chart.m_vUvMax[0] == -FLT_MAX || chart.m_vUvMax[1] == -FLT_MAX;
        if (bUnbounded || du < 0.0f || dv < 0.0f || m < 1e-5f)
        {
            chart.m_vSize[0] = chart.m_vSize[1] = chart.m_vBaseSize[0] = chart.m_vBaseSize[1] = 0.0f;
            continue;
        }
        // Taking the root and adding 1 softens the aspect ratio to at most 2 to 1. With du = 1 and
        // dv = 0.25, a is 2 and b is 1.5.
        const float a = std::sqrt(du / m) + 1.0f;
        const float b = std::sqrt(dv / m) + 1.0f;
        // This factor makes the two sides multiply to 1, about 1.155 by 0.866 in that example, so
        // that only the two factors below decide the area.
        const float s = 1.0f / std::sqrt(a * b);
        // The weight runs from 1 to 2: a chart with a sixteenth of the largest area gets 0.5 + 1 =
        // 1.5. If every area is 0 the division gives NaN, which PackLightmapCharts turns into size
        // 0.
        const float w = std::pow(chart.m_fArea / fMaxArea, 0.25f) + 1.0f;
        const float k = chart.m_fLightmapScale;
        chart.m_vSize[0] = chart.m_vBaseSize[0] = s * a * w * k;
        chart.m_vSize[1] = chart.m_vBaseSize[1] = s * b * w * k;
    }

    // Must come before any corner is mapped, since the mapping reads the offsets and extents that
    // packing leaves behind.
    PackLightmapCharts(*pnResolution);

    std::vector<std::array<float, 2>>* paModelUVs = m_pTreeModel != nullptr ? &m_pTreeModel->GetLightmapCornerUVs() : nullptr;
    std::vector<const void*>* paModelSources =
        m_pTreeModel != nullptr ? &m_pTreeModel->GetLightmapTriangleSources() : nullptr;
    // The charts first, in turn: looking one up makes it. Then the corners of every batch on their
    // own, their density curves readied beforehand, and what they write back in turn again.
    const std::vector<SNodeEdit> aNoEdits;
    std::vector<SUnwrapChart*> apCharts(m_aBatches.size());
    // Running totals give each batch its own stretch of the corner array: counts of 6, 0 and 9
    // become 0, 6, 6, 15, and batch n owns the places from entry n up to entry n + 1.
    std::vector<std::size_t> auFirst(m_aBatches.size() + 1, 0);
    for (std::size_t n = 0; n < m_aBatches.size(); ++n)
    {
        const SGeometryBatch& b = m_aBatches[n];
        // The pointer is kept while later lookups may still insert, so the map has to be one that
        // leaves its values in place.
        apCharts[n] = &m_mapBakedMaterials[LightmapChartKey(b)];
        std::size_t uCorners = 0;
        if (LightmapBatchUsable(b))
        {
            const int nEnd = std::min(b.m_nEndIndex, int(b.m_pMesh->m_uiNumIndices));
            uCorners = std::size_t(std::max(0, nEnd - std::max(0, b.m_nFirstIndex)));
            // The value itself is thrown away; the call is made here because only one thread is
            // running yet.
            if (const auto* pParameter = static_cast<const SNodeParameter*>(b.m_pLightmapParameter))
                pParameter->EvaluateCurveAt(0.5f, static_cast<const ZelBezierSpline*>(b.m_pLightmapCurve),
                                            b.m_pNode != nullptr ? b.m_pNode->GetEdits() : aNoEdits);
        }
        auFirst[n + 1] = auFirst[n] + uCorners;
    }
    std::vector<std::array<float, 2>> aUVs(auFirst.back());
#pragma omp parallel for schedule(dynamic, 16)
    // Threads write to separate stretches of the array and only read the charts, so they need no
    // lock.
    for (int n = 0; n < int(m_aBatches.size()); ++n)
    {
        const SGeometryBatch& b = m_aBatches[std::size_t(n)];
        const std::size_t uCorners = auFirst[std::size_t(n) + 1] - auFirst[std::size_t(n)];
        if (uCorners == 0)
            continue;
        const SUnwrapChart& chart = *apCharts[std::size_t(n)];
        const float du = chart.m_vUvMax[0] - chart.m_vUvMin[0];
        const float dv = chart.m_vUvMax[1] - chart.m_vUvMin[1];
        const auto* pParameter = static_cast<const SNodeParameter*>(b.m_pLightmapParameter);
        const auto* pCurve = static_cast<const ZelBezierSpline*>(b.m_pLightmapCurve);
        const std::vector<SNodeEdit>& aEdits = b.m_pNode != nullptr ? b.m_pNode->GetEdits() : aNoEdits;
        const int nFirst = std::max(0, b.m_nFirstIndex);
        // Made anew for each batch, because the remembered values hold for one parameter, curve
        // and set of edits only.
        CLightmapCurveMemo memo;
        for (std::size_t c = 0; c < uCorners; ++c)
        {
            const std::uint32_t uVertex = b.m_pMesh->m_pIndices[std::size_t(nFirst) + c];
            float afUV[2];
            CTreeGeometry::GetUnshiftedUV(b, uVertex, afUV);
            // An axis without extent maps to the chart's lower edge: never NaN.
            const float u = du > 0.0f ? (afUV[0] - chart.m_vUvMin[0]) / du : 0.0f;
            float v = dv > 0.0f ? (afUV[1] - chart.m_vUvMin[1]) / dv : 0.0f;
            // The curve is read from the opposite end: v = 0.25 is looked up at 0.75, and the
            // result takes the place of v. Without a parameter v stays as it is.
            if (pParameter != nullptr)
                v = memo.Evaluate(1.0f - v, [&](float fX) { return pParameter->EvaluateCurveAt(fX, pCurve, aEdits); });
            // Scales the chart's 0 to 1 range into its cell: u = 0.5 with extent 0.2 and offset
            // 0.4 lands at 0.5.
            aUVs[auFirst[std::size_t(n)] + c] = {u * chart.m_vAtlasExtent[0] + chart.m_vAtlasOffset[0],
                                                 v * chart.m_vAtlasExtent[1] + chart.m_vAtlasOffset[1]};
        }
    }
    std::vector<const void*> aSources;
    for (std::size_t n = 0; n < m_aBatches.size(); ++n)
    {
        SGeometryBatch& b = m_aBatches[n];
        const int nFirst = std::max(0, b.m_nFirstIndex);
        // Done in turn because corners can share a vertex: the last corner written decides the
        // vertex's value, and a fixed order keeps that the same on every run.
        for (std::size_t c = 0; c < auFirst[n + 1] - auFirst[n]; ++c)
        {
            const int i = nFirst + int(c);
            const std::uint32_t uVertex = b.m_pMesh->m_pIndices[i];
            const std::array<float, 2>& afLightmap = aUVs[auFirst[n] + c];
            // A mesh without extras still gets its coordinates into the model's corner list.
            if (b.m_pMesh->m_pVertexExtras != nullptr)
            {
                b.m_pMesh->m_pVertexExtras[uVertex].m_afValues7[5] = afLightmap[0];
                b.m_pMesh->m_pVertexExtras[uVertex].m_afValues7[6] = afLightmap[1];
            }
            // Keeps the three corners of the highest triangle. If no triangle was found the
            // pointer is null, no batch matches, and the stored values stay untouched.
            if (&b == pReferenceBatch && i >= nReferenceIndex && i < nReferenceIndex + 3)
            {
                m_avLightmapReferenceUVs[i - nReferenceIndex][0] = afLightmap[0];
                m_avLightmapReferenceUVs[i - nReferenceIndex][1] = afLightmap[1];
            }
        }
        // Adds one source for every three corners, so that triangle t of the whole list owns
        // corners 3t to 3t + 2.
        while (aSources.size() * 3 < auFirst[n + 1])
            aSources.push_back(LightmapTriangleSource(b));
    }
    // Both lists are replaced together, as their indices belong to each other; without a model
    // they are dropped.
    if (paModelUVs != nullptr)
    {
        *paModelUVs = std::move(aUVs);
        *paModelSources = std::move(aSources);
    }
}

// Expects a resolution of at least 1, because doubling 0 below would never end.
void CTreeGeometry::PackLightmapCharts(int& nResolution)
{
    std::vector<SUnwrapChart*> apCharts;
    for (auto& [key, chart] : m_mapBakedMaterials)
    {
        for (int i = 0; i < 2; ++i)
        {
            // NaN would break the ordering the sort relies on, and an infinite size could never
            // fit.
            if (!std::isfinite(chart.m_vSize[i]))
                chart.m_vSize[i] = 0.0f;
            if (!std::isfinite(chart.m_vBaseSize[i]))
                chart.m_vBaseSize[i] = 0.0f;
        }
        chart.m_bWrapV = false;
        apCharts.push_back(&chart);
    }
    // Tallest charts go first, then the widest. A larger base never gets a smaller cell, so the
    // order by height holds for every exponent tried and one sort is enough.
    std::stable_sort(apCharts.begin(), apCharts.end(), [](const SUnwrapChart* a, const SUnwrapChart* b) {
        if (a->m_bWrapV != b->m_bWrapV)
            return a->m_bWrapV;
        if (a->m_vSize[1] != b->m_vSize[1])
            return a->m_vSize[1] > b->m_vSize[1];
        return a->m_vSize[0] > b->m_vSize[0];
    });
    // The smallest cell is 2 pixels, so a square grid with f cells a side needs 2 * f pixels. For
    // 100 charts f is 10, and a resolution of 16 is doubled once to 32.
    const int f = int(std::ceil(std::sqrt(double(apCharts.size()))));
    while (2 * f > nResolution)
        nResolution *= 2;

    const double dCanvasArea = double(nResolution) * double(nResolution);
    float h = 1.0f;
    // Doubles the exponent until the cells' summed area reaches the canvas, a cheap estimate made
    // without packing. Nine rounds take h to 512 at most.
    for (int nEvaluation = 0; nEvaluation < 9; ++nEvaluation)
    {
        double dTotal = 0.0;
        for (const SUnwrapChart* pChart : apCharts)
        {
            float afCell[2];
            LightmapCell(*pChart, h, afCell);
            dTotal += double(afCell[0]) * double(afCell[1]);
        }
        if (dCanvasArea <= dTotal)
            break;
        h *= 2.0f;
    }

    float fUpper = h;
    SAtlasNodePool pool;
    // If even this estimate packs, the limit is doubled further until an attempt fails or the
    // exponent has reached 100.
    if (TryPackLightmapCharts(pool, apCharts, nResolution, h))
    {
        fUpper = h;
        while (fUpper < 100.0f)
        {
            fUpper *= 2.0f;
            if (!TryPackLightmapCharts(pool, apCharts, nResolution, fUpper))
                break;
        }
    }
    float fLower = 0.0f;
    bool bLastSucceeded = false;
    // Five halvings narrow the range to a 32nd of the upper limit. With a limit of 8, where only
    // exponents up to 5.2 fit, it tries 4, 6, 5, 5.5 and 5.25 and ends with a lower bound of 5.
    for (int nStep = 0; nStep < 5; ++nStep)
    {
        const float fMid = 0.5f * (fLower + fUpper);
        const std::int64_t nStart = ZelMonotonicNanoseconds();
        bLastSucceeded = TryPackLightmapCharts(pool, apCharts, nResolution, fMid);
        if (bLastSucceeded)
        {
            fLower = fMid;
            // A huge tree: one more good-enough layout is not worth another long attempt.
            if (ZelMonotonicNanoseconds() - nStart > 20'000'000'000LL)
                break;
        }
        else
        {
            fUpper = fMid;
        }
    }
    // The charts hold the state of the latest attempt, so after a failed one the best exponent is
    // packed again. After a success, or the early stop, they already hold it.
    if (!bLastSucceeded)
        TryPackLightmapCharts(pool, apCharts, nResolution, fLower);
    ReleaseAtlasNodePool(pool);
}

// Overwrites the charts' sizes and placement even when it fails, so a caller has to end on a
// successful attempt. The base sizes stay untouched and serve every exponent.
bool CTreeGeometry::TryPackLightmapCharts(SAtlasNodePool& pool, const std::vector<SUnwrapChart*>& apCharts,
                                         int nResolution, float fExponent)
{
    pool.m_fSizeBase = -1.0f;
    SAtlasNode* pRoot = BeginAtlasAttempt(pool, float(nResolution), float(nResolution));
    const int nCharts = int(apCharts.size());
#pragma omp parallel for schedule(static) if (nCharts >= 256)
    for (int i = 0; i < nCharts; ++i)
        LightmapCell(*apCharts[i], fExponent, apCharts[i]->m_vSize);
    ZelSysApp* pApp = ZelSysApp::Get();
    // A cancelled operation ends the attempt just like a chart that does not fit.
    for (SUnwrapChart* pChart : apCharts)
        if (!pRoot->Insert(pool, *pChart) || (pApp != nullptr && !pApp->ContinueOperation(0, QString())))
            return false;
    const float px = 1.0f / float(nResolution);
#pragma omp parallel for schedule(static) if (nCharts >= 256)
    for (int i = 0; i < nCharts; ++i)
        for (int k = 0; k < 2; ++k)
        {
            // Pulls the used area inside its cell: 6 pixels become 4.8, starting 0.1 pixel in and
            // leaving 1.1 free at the far side. It changes the values in place, so each attempt
            // must have placed the charts afresh.
            apCharts[i]->m_vAtlasExtent[k] -= 1.2f * px;
            apCharts[i]->m_vAtlasOffset[k] += 0.1f * px;
        }
    return true;
}
