/*
 * Gathers the batches of one or more trees into charts, lays those charts out in atlases or UDIM
 * tiles and has the images rendered. Batches are grouped by key in m_mapBakedMaterials; a chart is
 * then measured in UV space, possibly dropped, sized against the largest values found, placed, and
 * handed on to RenderUnwrapped. The order matters: sizes need the maxima over the charts that
 * remain, and margins need the packed extents. The helpers that walk triangles take their range
 * from GetBatchIndexRange, so they agree on which indices belong to a batch. RenderObjectImage
 * shares the same chart map and canvas members but skips measuring and packing, and places its
 * charts over the whole image.
 */
#include "geometry/CTreeGeometry.h"

#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/ZelSysApp.h"
#include "geometry/textures/IUnwrapSettings.h"
#include "mesh/SSkinMesh.h"
#include "model/CTreeModel.h"

#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>

#include <omp.h>

namespace
{

// The two button values are joined with a bitwise or for ShowQuestion, and its answer is compared
// with one of them, so they must stay separate bits.
constexpr int c_nUnwrapButtonYes = 16;
constexpr int c_nUnwrapButtonNo = 64;
constexpr float c_fUnwrapDegrees = 3.14159265f / 180.0f;

// Without an application object nothing can ask for a stop, so the work then runs to its end.
bool UnwrapCancelled()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr && pApp->IsExportCancelled();
}

// Calls f(vertex index) for every corner of the batch's triangles.
template <typename F> void ForEachUnwrapCorner(const SGeometryBatch& b, F&& f)
{
    int nBegin = 0;
    int nEnd = 0;
    if (!CTreeGeometry::GetBatchIndexRange(b, nBegin, nEnd))
        return;
    for (int i = nBegin; i < nEnd; ++i)
    {
        // An index past the vertex array is skipped alone, not with its triangle, so a callback
        // may read m_pVertices without a check of its own.
        const std::uint32_t uVertex = b.m_pMesh->m_pIndices[i];
        if (uVertex < b.m_pMesh->m_uiNumVertices)
            f(uVertex);
    }
}

// The lowest vertex index of the batch's triangles and how many indices from it to the highest.
std::array<std::uint32_t, 2> UnwrapVertexSpan(const SGeometryBatch& b)
{
    // Indices 7, 5 and 9 give {5, 5}: start at 5, five flags for 5 to 9. A batch without indices
    // gives {0, 0}, since minmax_element on an empty range has nothing to point at.
    int nBegin = 0;
    int nEnd = 0;
    if (!CTreeGeometry::GetBatchIndexRange(b, nBegin, nEnd) || nBegin >= nEnd)
        return {0, 0};
    const auto [itLow, itHigh] = std::minmax_element(b.m_pMesh->m_pIndices + nBegin, b.m_pMesh->m_pIndices + nEnd);
    return {*itLow, *itHigh - *itLow + 1};
}

// Calls f(vertex index) once for each vertex of the batch's triangles, in the order of the first
// corner that uses it; pSeen holds a flag for each index of the batch's span. A chart's bounds are
// the same over these as over every corner: a repeated corner repeats a value already met.
template <typename F>
void ForEachUnwrapVertexOnce(const SGeometryBatch& b, const std::array<std::uint32_t, 2>& auSpan, std::uint8_t* pSeen,
                             F&& f)
{
    // The flags are cleared here and not by the caller, so one buffer can serve batch after batch.
    // It must hold at least auSpan[1] entries, and auSpan must come from the same batch, because
    // the span's start is subtracted from the vertex index.
    std::fill(pSeen, pSeen + auSpan[1], std::uint8_t(0));
    ForEachUnwrapCorner(b, [&](std::uint32_t uVertex) {
        if (pSeen[uVertex - auSpan[0]] == 0)
        {
            pSeen[uVertex - auSpan[0]] = 1;
            f(uVertex);
        }
    });
}

// Sums half the length of the cross product of two edges over the triangles, in position units and
// not in UV units. One or two indices left over at the end are ignored, and a triangle with an
// index out of range is left out whole.
float UnwrapBatchArea(const SGeometryBatch& b)
{
    int nBegin = 0;
    int nEnd = 0;
    if (!CTreeGeometry::GetBatchIndexRange(b, nBegin, nEnd))
        return 0.0f;
    float fArea = 0.0f;
    for (int i = nBegin; i + 2 < nEnd; i += 3)
    {
        const std::uint32_t* p = b.m_pMesh->m_pIndices + i;
        if (p[0] >= b.m_pMesh->m_uiNumVertices || p[1] >= b.m_pMesh->m_uiNumVertices ||
            p[2] >= b.m_pMesh->m_uiNumVertices)
            continue;
        const SVector3& v0 = b.m_pMesh->m_pVertices[p[0]].m_vecPosition;
        const SVector3& v1 = b.m_pMesh->m_pVertices[p[1]].m_vecPosition;
        const SVector3& v2 = b.m_pMesh->m_pVertices[p[2]].m_vecPosition;
        fArea += 0.5f * (v2 - v1).Cross(v0 - v1).Length();
    }
    return fArea;
}

// Whole-tile steps that bring [fMin, fMax] into tile 0, and the range moved with them.
float UnwrapTileShift(float& fMin, float& fMax)
{
    // A range that is not finite or is more than a million tiles wide gets no shift and keeps its
    // values; the stepping below relies on whole steps that still change the numbers.
    if (!std::isfinite(fMin) || !std::isfinite(fMax) || fMax - fMin > 1.0e6f)
        return 0.0f;
    // Traced for [3.2, 3.9]: the jump subtracts floor(2.9) = 2 and gives [1.2, 1.9], one more step
    // gives [0.2, 0.9], and the result is -3. Whole tiles are used because a repeating texture
    // looks the same after such a move.
    float fShift = 0.0f;
    const auto move = [&](float d) {
        fShift += d;
        fMin += d;
        fMax += d;
    };
    // A range far from tile 0 jumps most of the way at once.
    if (fMax > 2.0f)
        move(-std::floor(fMax - 1.0f));
    while (fMax > 1.0f)
        move(-1.0f);
    if (fMin < -1.0f)
        move(std::floor(-fMin));
    while (fMin < 0.0f)
        move(1.0f);
    // A range that crosses the tile's edge is put where more of it lies inside. [0.6, 1.8] reaches
    // 0.8 past 1 but has just 0.4 before it, so it moves to [-0.4, 0.8]; [0.3, 1.5] stays.
    if (fMax - 1.0f > 1.0f - fMin)
        move(-1.0f);
    else if (-fMin > fMax)
        move(1.0f);
    return fShift;
}

// Turns each point by the angle whose cosine and sine are c and s, and widens afBounds, ordered
// min U, min V, max U, max V. The bounds are not reset here, so the caller must start them at
// inverted extremes.
void UnwrapCornerBounds(const std::array<float, 2>* pBegin, const std::array<float, 2>* pEnd, float c, float s,
                        std::array<float, 4>& afBounds)
{
    for (const std::array<float, 2>* p = pBegin; p != pEnd; ++p)
    {
        const float u = c * (*p)[0] - s * (*p)[1];
        const float v = s * (*p)[0] + c * (*p)[1];
        afBounds[0] = std::min(afBounds[0], u);
        afBounds[1] = std::min(afBounds[1], v);
        afBounds[2] = std::max(afBounds[2], u);
        afBounds[3] = std::max(afBounds[3], v);
    }
}

// Bounds of the points after a turn by fAngle, in radians. An empty list leaves the minimum at
// FLT_MAX and the maximum at -FLT_MAX, so callers need at least one point for a usable box.
void UnwrapBounds(const std::vector<std::array<float, 2>>& aUVs, float fAngle, float afMin[2], float afMax[2])
{
    // Once for the chart, not for each corner.
    const float c = std::cos(fAngle);
    const float s = std::sin(fAngle);
    std::array<float, 4> afBounds = {FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
    // Parts of a fixed size, joined in order: each keeps its first extreme, as one pass would.
    // Inside another region (one box per angle) the corners go in one pass and allocate nothing.
    constexpr std::size_t kuPart = 2048;
    // Rounds up: 5000 points make 3 parts and stay in a single pass, 6145 make 4 and are shared
    // among threads.
    const int nParts = int((aUVs.size() + kuPart - 1) / kuPart);
    if (nParts < 4 || omp_in_parallel())
    {
        UnwrapCornerBounds(aUVs.data(), aUVs.data() + aUVs.size(), c, s, afBounds);
    }
    else
    {
        // Each part starts from the inverted extremes and writes to its own entry, so the threads
        // need no lock.
        std::vector<std::array<float, 4>> aafParts(std::size_t(nParts), afBounds);
#pragma omp parallel for schedule(static)
        for (int p = 0; p < nParts; ++p)
        {
            const std::size_t uEnd = std::min(aUVs.size(), std::size_t(p + 1) * kuPart);
            UnwrapCornerBounds(aUVs.data() + std::size_t(p) * kuPart, aUVs.data() + uEnd, c, s,
                               aafParts[std::size_t(p)]);
        }
        for (const std::array<float, 4>& afPart : aafParts)
        {
            afBounds[0] = std::min(afBounds[0], afPart[0]);
            afBounds[1] = std::min(afBounds[1], afPart[1]);
            afBounds[2] = std::max(afBounds[2], afPart[2]);
            afBounds[3] = std::max(afBounds[3], afPart[3]);
        }
    }
    afMin[0] = afBounds[0];
    afMin[1] = afBounds[1];
    afMax[0] = afBounds[2];
    afMax[1] = afBounds[3];
}

// The fraction is cut first, then the value rises to a power of two: 700 gives 1024, 1024 stays,
// and anything below 1 gives 1. The limit of 1 << 30 keeps the shift from overflowing an int.
int NextUnwrapPowerOfTwo(float fValue)
{
    const int n = std::max(1, int(fValue));
    int p = 1;
    while (p < n && p < (1 << 30))
        p <<= 1;
    return p;
}

} // namespace

// A negative first index means the start of the mesh and a negative end index means its end, so -1
// and -1 select the whole mesh. The end is cut to the index count, but the start is not, so nBegin
// may lie past nEnd; callers must loop with a less-than test. On false the outputs are untouched.
bool CTreeGeometry::GetBatchIndexRange(const SGeometryBatch& b, int& nBegin, int& nEnd)
{
    if (b.m_pMesh == nullptr || b.m_pMesh->m_pVertices == nullptr || b.m_pMesh->m_pIndices == nullptr)
        return false;
    nBegin = b.m_nFirstIndex < 0 ? 0 : b.m_nFirstIndex;
    const int nMeshEnd = int(b.m_pMesh->m_uiNumIndices);
    nEnd = b.m_nEndIndex < 0 ? nMeshEnd : std::min(b.m_nEndIndex, nMeshEnd);
    return true;
}

// For the two branch types the first of the vertex's m_afValues7 is taken off U; other types, and
// meshes without extras, give the stored coordinates. Mesh and index are not checked, so the
// caller must have done that, as ForEachUnwrapCorner does.
void CTreeGeometry::GetUnshiftedUV(const SGeometryBatch& b, std::uint32_t uVertex, float afUV[2])
{
    const SMeshVertex& v = b.m_pMesh->m_pVertices[uVertex];
    afUV[0] = v.m_afTexCoords[0];
    afUV[1] = v.m_afTexCoords[1];
    if ((b.m_eGeometryType == SGeometryBatch::Branches || b.m_eGeometryType == SGeometryBatch::SubDivBranches) &&
        b.m_pMesh->m_pVertexExtras != nullptr)
        afUV[0] -= b.m_pMesh->m_pVertexExtras[uVertex].m_afValues7[0];
}

// Ids of zero or below mean the default material, which is null when there is no model or no
// assets. A positive id is looked up tree by tree and the first match wins, so for these the
// result is not null.
const CAssets::SMaterial* CTreeGeometry::FindUnwrapMaterial(int nId, const std::vector<CTreeGeometry*>& apTrees)
{
    if (nId <= 0)
    {
        const CAssets* pAssets = m_pTreeModel != nullptr ? m_pTreeModel->GetAssets() : nullptr;
        return pAssets != nullptr ? &pAssets->GetDefaultMaterial() : nullptr;
    }
    for (CTreeGeometry* pTree : apTrees)
    {
        const auto it = pTree->m_mapMaterials.find(nId);
        if (it != pTree->m_mapMaterials.end())
            return &it->second;
    }
    // Missing: made with default contents.
    CAssets::SMaterial& material = m_mapMaterials[nId];
    material.ID = nId;
    return &material;
}

// False means that the user cancelled. A layout without rendering, a declined tile question and a
// render that baked nothing return true, so the result doesn't tell whether images exist.
bool CTreeGeometry::UnwrapGeometry(const std::string& strFile, const std::vector<CTreeGeometry*>* pOthers,
                                   bool bDisplacement, bool bLayoutOnly,
                                   const std::map<std::string, SAtlasAdjustment>* pAdjustments)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pApp != nullptr)
        pApp->ReportExportProgress(QStringLiteral("Unwrapping geometry"), 0.0f);
    // Charts, colours and atlas numbers from an earlier run must go first, because the batches
    // below are entered into these same maps.
    m_mapBakedMaterials.clear();
    m_mapUniformBakedColors.clear();
    m_mapAtlasIndices.clear();
    m_nMaxUdimTiles = 0;
    const IUnwrapSettings* pSettings = m_pUnwrapSettings;
    const SExportOptions& o = m_sOptions;
    // Without the dialog a game atlas takes the export's atlas resolution, as File > Export gives it.
    const int nDefaultSize = o.m_bGameExport ? o.m_nAtlasResolution : 1024;
    const int nSize = std::max(1, pSettings != nullptr ? pSettings->GetBakeSize() : nDefaultSize);
    const bool bUdim = pSettings != nullptr && pSettings->UsesUdimLayout();
    const int nFavorSlider = pSettings != nullptr ? pSettings->GetFavorArea() : 0;
    const bool bNonWrappingOnly = o.m_bGameExport && o.m_eAtlasInclude == 1;
    const bool bAllowVWrap = o.m_bGameExport && o.m_bAtlasAllowVWrapping;

    // This tree comes first, so its materials win in FindUnwrapMaterial. It is left out of
    // pOthers, because having it twice would enter its batches twice.
    std::vector<CTreeGeometry*> apTrees = {this};
    if (pOthers != nullptr)
        for (CTreeGeometry* pOther : *pOthers)
            if (pOther != nullptr && pOther != this)
                apTrees.push_back(pOther);

    // Material actions and atlas names of every tree.
    m_mapMaterialUnwrapActions.clear();
    m_mapMaterialAtlasNames.clear();
    for (CTreeGeometry* pTree : apTrees)
    {
        std::size_t uBlends = 0;
        for (const SGeometryBatch& b : pTree->m_aBatches)
            uBlends += b.m_pBlendMesh != nullptr ? 1 : 0;
        // Blend batches are appended below; chart pointers into the list must stay valid.
        pTree->m_aBatches.reserve(pTree->m_aBatches.size() + uBlends + 1);
        if (m_bObjectImageMode)
            continue;
        for (const auto& [nId, material] : pTree->m_mapMaterials)
        {
            // When several trees use the same id, the entry of the last tree read stays.
            m_mapMaterialUnwrapActions[nId] = material.UnwrapAction;
            if (o.m_bAtlasAllowSeparate)
            {
                m_mapMaterialAtlasNames[nId] = material.AtlasName;
                if (m_mapAtlasIndices.count(material.AtlasName) == 0)
                {
                    // The number is read before the name is inserted, so atlases count 0, 1, 2 in
                    // the order their names are met.
                    const int nNext = int(m_mapAtlasIndices.size());
                    m_mapAtlasIndices[material.AtlasName] = nNext;
                }
            }
        }
    }
    // Charts of the default material land in atlas 0, which must exist.
    if (m_mapAtlasIndices.empty() || (m_mapAtlasIndices.count(std::string()) == 0 && !o.m_bAtlasAllowSeparate))
        m_mapAtlasIndices[std::string()] = 0;

    // Charts; a stacked chart's blend mesh becomes a batch of its own.
    for (CTreeGeometry* pTree : apTrees)
    {
        // The count is fixed before the loop because blend batches are appended during it; they
        // get their key where they are appended and are not split again.
        const std::size_t uCount = pTree->m_aBatches.size();
        for (std::size_t i = 0; i < uCount; ++i)
        {
            // Making the key comes first because it also enters the batch into its chart, and the
            // test below reads that chart. Nothing else in this function fills the charts' batch
            // lists.
            const SBatchMaterialKey key = MakeBatchMaterialKey(pTree->m_aBatches[i], true, o.m_bGameExport, 0);
            SGeometryBatch& b = pTree->m_aBatches[i];
            if (b.m_pBlendMesh == nullptr || m_mapBakedMaterials[key].m_bUnwrapped)
                continue;
            SGeometryBatch blend = b;
            blend.m_nMaterialId = b.m_nBlendMaterialId;
            blend.m_pMesh = b.m_pBlendMesh;
            // The range of the original batch belongs to its own mesh. The blend mesh is used
            // whole, which -1 means to GetBatchIndexRange.
            blend.m_nFirstIndex = blend.m_nEndIndex = -1;
            blend.m_nFirstQuadIndex = blend.m_nEndQuadIndex = -1;
            blend.m_nPartIndex = -1;
            blend.m_pSpineData = nullptr;
            blend.m_nBlendMaterialId = 0;
            blend.m_pBlendMesh = nullptr;
            // The original gives up its blend mesh, so the same triangles aren't handled both here
            // and as the new batch, and a second run finds nothing left to split.
            b.m_nBlendMaterialId = -1;
            b.m_pBlendMesh = nullptr;
            pTree->m_aBatches.push_back(blend);
            MakeBatchMaterialKey(pTree->m_aBatches.back(), true, o.m_bGameExport, 0);
        }
    }

    // Layout and sizes are worked out even when this is false; it is tested just before the first
    // render step.
    bool bRender = !bLayoutOnly;
    if (bUdim && m_mapBakedMaterials.size() >= 9999)
    {
        const QString strQuestion = QStringLiteral("Your settings will create >9999 UDIM tiles, which many apps will not "
                                                   "support.\n\nDo you wish to continue rendering the tiles?");
        // Nobody to ask in a headless run: the default answer, and the question as a warning.
        if (pApp == nullptr || pApp->IsHeadless())
            ZelSysApp::PrintMessage(pApp, "<warning>%s\n", strQuestion.toUtf8().constData());
        else if (pApp->ShowQuestion(strQuestion, c_nUnwrapButtonYes | c_nUnwrapButtonNo, c_nUnwrapButtonYes) ==
                 c_nUnwrapButtonNo)
            bRender = false;
    }

    // Measure every chart.
    const bool bSeveral = m_mapBakedMaterials.size() > 1;
    // The three maxima start above zero because the sizes are later divided by them.
    float fMaxArea = 0.001f;
    float fMaxExtent = 0.001f;
    float fMaxRes = 1.0f;
    std::vector<SBatchMaterialKey> aDropped;
    for (auto& [key, chart] : m_mapBakedMaterials)
    {
        const CAssets::SMaterial* pMaterial = FindUnwrapMaterial(key.m_nMaterialId, apTrees);
        const bool bOpacityMap = pMaterial != nullptr && pMaterial->Maps[CAssets::SLOT_OPACITY].TexEnabled &&
                                 !pMaterial->Maps[CAssets::SLOT_OPACITY].TexFilename.empty();
        // A chart with an opacity map, or with an instance other than 0, doesn't fill its bounds;
        // such charts are the ones the angle search below may turn.
        chart.m_bFillBounds = key.m_nInstance == 0 && !bOpacityMap;
        // Only unwrapped charts drop a branch skin's U shift, as the export places them.
        const auto chartUV = [&chart](const SGeometryBatch& b, std::uint32_t uVertex, float afUV[2]) {
            if (chart.m_bUnwrapped)
                GetUnshiftedUV(b, uVertex, afUV);
            else
            {
                afUV[0] = b.m_pMesh->m_pVertices[uVertex].m_afTexCoords[0];
                afUV[1] = b.m_pMesh->m_pVertices[uVertex].m_afTexCoords[1];
            }
        };
        // Batches are independent: each shifts and measures only itself. Their vertices land in
        // batch order and the maxima are taken in turn afterwards. Workers allocate nothing: the
        // flags each thread marks vertices with are made here.
        const int nBatches = int(chart.m_aBatches.size());
        std::vector<std::array<std::uint32_t, 2>> aauSpans(static_cast<std::size_t>(nBatches));
        std::vector<float> afBatchAreas(std::size_t(nBatches), 0.0f);
#pragma omp parallel for schedule(dynamic, 64) if (nBatches >= 256)
        for (int n = 0; n < nBatches; ++n)
        {
            SGeometryBatch* pBatch = chart.m_aBatches[std::size_t(n)];
            if (bSeveral)
                for (int a = 0; a < 2; ++a)
                {
                    float fMin = FLT_MAX;
                    float fMax = -FLT_MAX;
                    ForEachUnwrapCorner(*pBatch, [&](std::uint32_t uVertex) {
                        float afUV[2];
                        chartUV(*pBatch, uVertex, afUV);
                        // The shift the batch already has is counted in, so the result is what is
                        // still to be added. A batch that already lies in place gets 0 on a second
                        // run.
                        fMin = std::min(fMin, afUV[a] + pBatch->m_vecTileShift[a]);
                        fMax = std::max(fMax, afUV[a] + pBatch->m_vecTileShift[a]);
                    });
                    // With no usable corner the minimum is still above the maximum, and the batch
                    // keeps its shift.
                    if (fMin <= fMax)
                        pBatch->m_vecTileShift[a] += UnwrapTileShift(fMin, fMax);
                }
            aauSpans[std::size_t(n)] = UnwrapVertexSpan(*pBatch);
            afBatchAreas[std::size_t(n)] = UnwrapBatchArea(*pBatch);
        }
        std::uint32_t uWidestSpan = 0;
        for (const std::array<std::uint32_t, 2>& auSpan : aauSpans)
            uWidestSpan = std::max(uWidestSpan, auSpan[1]);
        // One block of flags per thread, wide enough for the widest batch, so a thread can take
        // any batch without sharing flags with another.
        std::vector<std::uint8_t> abSeen(std::size_t(omp_get_max_threads()) * uWidestSpan);
        std::vector<std::size_t> auFirstVertex(std::size_t(nBatches) + 1, 0);
#pragma omp parallel for schedule(dynamic, 64) if (nBatches >= 256)
        for (int n = 0; n < nBatches; ++n)
        {
            std::uint8_t* pSeen = abSeen.data() + std::size_t(omp_get_thread_num()) * uWidestSpan;
            std::size_t uVertices = 0;
            ForEachUnwrapVertexOnce(*chart.m_aBatches[std::size_t(n)], aauSpans[std::size_t(n)], pSeen,
                                    [&](std::uint32_t) { ++uVertices; });
            // Stored one place further on, so entry 0 stays 0 and the running sum below turns
            // counts into starting positions.
            auFirstVertex[std::size_t(n) + 1] = uVertices;
        }
        // Counts of 3, 0 and 4 become 0, 3, 3, 7: the third batch writes from 3, and the last
        // entry is the total.
        for (std::size_t n = 0; n < std::size_t(nBatches); ++n)
            auFirstVertex[n + 1] += auFirstVertex[n];
        std::vector<std::array<float, 2>> aUVs(auFirstVertex.back());
#pragma omp parallel for schedule(dynamic, 64) if (nBatches >= 256)
        for (int n = 0; n < nBatches; ++n)
        {
            const SGeometryBatch* pBatch = chart.m_aBatches[std::size_t(n)];
            std::uint8_t* pSeen = abSeen.data() + std::size_t(omp_get_thread_num()) * uWidestSpan;
            // Batches write to separate stretches of aUVs, so they can run in parallel, and the
            // order of the points doesn't depend on the threads. This pass must visit the same
            // vertices as the counting pass, or the stretches would overlap.
            std::size_t uNext = auFirstVertex[std::size_t(n)];
            ForEachUnwrapVertexOnce(*pBatch, aauSpans[std::size_t(n)], pSeen, [&](std::uint32_t uVertex) {
                float afUV[2];
                chartUV(*pBatch, uVertex, afUV);
                aUVs[uNext++] = {afUV[0] + pBatch->m_vecTileShift[0], afUV[1] + pBatch->m_vecTileShift[1]};
            });
        }
        // Assigning an empty vector gives the memory back before the angle search; clear() would
        // keep it.
        abSeen = std::vector<std::uint8_t>();
        float fArea = 0.0f;
        chart.m_fLightmapScale = 0.0f;
        for (std::size_t n = 0; n < std::size_t(nBatches); ++n)
        {
            chart.m_fLightmapScale = std::max(chart.m_fLightmapScale, chart.m_aBatches[n]->m_fLightmapScale);
            // The chart's area is that of its largest batch and not the sum, so many batches
            // sharing one texture don't enlarge it.
            fArea = std::max(fArea, afBatchAreas[n]);
        }
        // A chart without vertices gets one point at the origin, so its bounds are finite.
        if (aUVs.empty())
            aUVs.push_back({0.0f, 0.0f});
        chart.m_fAngle = 0.0f;
        // Tries whole degrees from -50 to 49 and keeps the one with the smallest box.
        if (bSeveral && !chart.m_bFillBounds && !m_bAtlasMakerMode && !m_bObjectImageMode)
        {
            float fBest = FLT_MAX;
            float afMin[2];
            float afMax[2];
            // Each angle's box on its own; the first smallest wins, as in turn.
            constexpr int knFirstDegrees = -50;
            constexpr int knAngles = 100;
            std::array<float, knAngles> afBoxes;
#pragma omp parallel for schedule(static) if (aUVs.size() > 4096)
            for (int i = 0; i < knAngles; ++i)
            {
                float afAngleMin[2];
                float afAngleMax[2];
                UnwrapBounds(aUVs, float(knFirstDegrees + i) * c_fUnwrapDegrees, afAngleMin, afAngleMax);
                afBoxes[std::size_t(i)] = (afAngleMax[0] - afAngleMin[0]) * (afAngleMax[1] - afAngleMin[1]);
            }
            for (int i = 0; i < knAngles; ++i)
                if (afBoxes[std::size_t(i)] < fBest)
                {
                    fBest = afBoxes[std::size_t(i)];
                    chart.m_fAngle = float(knFirstDegrees + i) * c_fUnwrapDegrees;
                }
            UnwrapBounds(aUVs, chart.m_fAngle, afMin, afMax);
            // A chart that is wider than tall is turned a further quarter, so it stands upright: a
            // box of 4 by 1 becomes 1 by 4. The final angle can thus reach -140 degrees.
            if (afMax[0] - afMin[0] > afMax[1] - afMin[1])
                chart.m_fAngle -= 90.0f * c_fUnwrapDegrees;
        }
        float afPlain[2][2];
        // The unturned bounds are kept beside the turned ones because the tests for leaving tile 0
        // and for wrapping in V concern the UVs as the mesh has them.
        UnwrapBounds(aUVs, 0.0f, afPlain[0], afPlain[1]);
        UnwrapBounds(aUVs, chart.m_fAngle, chart.m_vUvMin, chart.m_vUvMax);
        // The root narrows the gap between charts in a game export: areas of 9 and 1 count as 3
        // and 1.
        chart.m_fArea = o.m_bGameExport ? std::sqrt(fArea) : fArea;
        // A chart flat along an axis still has an extent to place and divide by.
        for (int a = 0; a < 2; ++a)
            if (chart.m_vUvMax[a] - chart.m_vUvMin[a] < 1e-6f)
                chart.m_vUvMax[a] = chart.m_vUvMin[a] + 1e-6f;

        if (!m_bObjectImageMode && pMaterial != nullptr)
        {
            const bool bOutside = afPlain[0][0] < -0.001f || afPlain[0][1] < -0.001f || afPlain[1][0] > 1.001f ||
                                  afPlain[1][1] > 1.001f;
            // A material with Atlas 2 is left out in any case, one with Atlas 0 just when wrapping
            // charts are excluded and its UVs leave the tile by more than 0.001. Leaving the loop
            // pass here keeps a dropped chart out of the maxima below.
            if (pMaterial->Atlas == 2 || (pMaterial->Atlas == 0 && bNonWrappingOnly && bOutside))
            {
                aDropped.push_back(key);
                continue;
            }
        }
        if (bAllowVWrap && !chart.m_bUnwrapped && pMaterial != nullptr && pMaterial->Atlas == 0 &&
            afPlain[1][1] - afPlain[0][1] > 1.05f)
        {
            // A chart that repeats 4 times in V counts with half its area, since one repeat is
            // what gets stored. This must come before the bounds are set back to the unturned
            // ones.
            chart.m_fArea /= std::sqrt(std::max(chart.m_vUvMax[1] - chart.m_vUvMin[1], 1.0f));
            chart.m_bWrapV = true;
            chart.m_fAngle = 0.0f;
            for (int a = 0; a < 2; ++a)
            {
                chart.m_vUvMin[a] = afPlain[0][a];
                chart.m_vUvMax[a] = std::max(afPlain[1][a], afPlain[0][a] + 1e-6f);
            }
        }
        fMaxArea = std::max(fMaxArea, chart.m_fArea);
        fMaxExtent = std::max({fMaxExtent, chart.m_vUvMax[0] - chart.m_vUvMin[0], chart.m_vUvMax[1] - chart.m_vUvMin[1]});
        if (pMaterial != nullptr && key.m_nMaterialId > 0)
            fMaxRes = std::max({fMaxRes, pMaterial->m_aCombinedTextureSizes[0][0], pMaterial->m_aCombinedTextureSizes[0][1]});
    }
    // Erased after the loop, because removing the current entry would invalidate the iterator the
    // loop stands on.
    for (const SBatchMaterialKey& key : aDropped)
        m_mapBakedMaterials.erase(key);
    if (UnwrapCancelled())
        return false;

    // Weight between size by area (0) and size by texture (1). A game export uses 0.1 unless the
    // slider stands at 100, which gives 1; other exports take the slider directly, and object
    // images use 0.5.
    float fFavor = 0.1f;
    if (!o.m_bGameExport || nFavorSlider == 100)
        fFavor = float(nFavorSlider) / 100.0f;
    if (m_bObjectImageMode)
        fFavor = 0.5f;

    // Sizes.
    for (auto& [key, chart] : m_mapBakedMaterials)
    {
        const CAssets::SMaterial* pMaterial = FindUnwrapMaterial(key.m_nMaterialId, apTrees);
        const float e[2] = {(chart.m_vUvMax[0] - chart.m_vUvMin[0]) / (fMaxExtent * fMaxExtent),
                            (chart.m_vUvMax[1] - chart.m_vUvMin[1]) / (fMaxExtent * fMaxExtent)};
        // The V range becomes one tile only now, after e has taken the measured extent; done
        // earlier, the number of repeats would be lost from the size.
        if (chart.m_bWrapV)
        {
            chart.m_vUvMin[1] = 0.0f;
            chart.m_vUvMax[1] = 1.0f;
        }
        // A material without an id of its own has no texture size to compare, so it counts as very
        // small.
        float t[2] = {0.01f, 0.01f};
        if (key.m_nMaterialId > 0 && pMaterial != nullptr)
            for (int a = 0; a < 2; ++a)
                t[a] = pMaterial->m_aCombinedTextureSizes[0][std::size_t(a)] / fMaxRes;
        const float c = std::cos(chart.m_fAngle);
        const float s = std::sin(chart.m_fAngle);
        // The texture's own proportions, turned with the chart.
        const float eu = c * e[0] + s * e[1];
        const float ev = -s * e[0] + c * e[1];
        const float tu = eu * t[0];
        const float tv = ev * t[1];
        const float T[2] = {c * tu - s * tv, s * tu + c * tv};
        float afSize[2];
        for (int a = 0; a < 2; ++a)
        {
            const float A = e[a] * chart.m_fArea / fMaxArea;
            // A linear blend: with A = 0.2, a texture size of 0.6 and a weight of 0.1 the side is
            // 0.24.
            afSize[a] = (A + (std::fabs(T[a]) - A) * fFavor) * chart.m_fWeight;
            // Kept before the material's UnwrapScale and the doubling for wrapping charts are
            // applied.
            chart.m_vBaseSize[a] = afSize[a];
            afSize[a] *= pMaterial != nullptr ? pMaterial->UnwrapScale : 1.0f;
        }
        if (o.m_bGameExport && nFavorSlider == 100 && chart.m_bWrapV)
            afSize[0] *= 2.0f;
        if (!bUdim)
        {
            chart.m_vSize[0] = afSize[0] * float(nSize);
            chart.m_vSize[1] = afSize[1] * float(nSize);
        }
        else
        {
            const float fLarger = std::max({afSize[0], afSize[1], 1e-12f});
            for (int a = 0; a < 2; ++a)
            {
                // The larger side gets the full tile size, the other its share, at least 16 and
                // rounded up to a multiple of 16. Sides of 0.3 and 0.1 at 1024 give 1024 and 341,
                // which becomes 352.
                const int nPixels = std::max(16, int(afSize[a] / fLarger * float(nSize)));
                chart.m_vSize[a] = float((nPixels + 15) / 16 * 16);
            }
        }
    }
    if (UnwrapCancelled())
        return false;

    const QString strStem = QFileInfo(QString::fromStdString(strFile)).completeBaseName();
    // Run once before the render and again after it, so the steps that follow the render start
    // from this name too. If there is no temporary folder, the name has no path.
    const auto setBakeBaseName = [&]() {
        // The atlas maker's image is the caller's own file, named as the caller chose.
        if (m_bAtlasMakerMode && !strFile.empty())
        {
            const QFileInfo file(QString::fromStdString(strFile));
            m_strBakeBaseName = (file.path() + "/" + file.completeBaseName()).toStdString();
            return;
        }
        const std::string strFolder = GetTemporaryFolder();
        m_strBakeBaseName = (strFolder.empty() ? std::string() : strFolder + "/") + MakeSafeFileStem(strStem.toStdString());
    };
    m_vBakeCanvas[0] = m_vBakeCanvas[1] = 0.0f;
    // Pixels of every atlas that has charts.
    std::map<int, std::array<float, 2>> mapCanvases;
    if (m_bObjectImageMode && !m_mapBakedMaterials.empty())
    {
        // One image of the asked size; its batches place themselves in it.
        for (auto& [key, chart] : m_mapBakedMaterials)
        {
            chart.m_bFillBounds = false;
            for (int a = 0; a < 2; ++a)
            {
                chart.m_vAtlasOffset[a] = 0.0f;
                chart.m_vAtlasExtent[a] = 1.0f;
            }
        }
        m_vBakeCanvas[0] = m_vObjectImageSize[0];
        m_vBakeCanvas[1] = m_vObjectImageSize[1];
        mapCanvases[0] = {m_vBakeCanvas[0], m_vBakeCanvas[1]};
    }
    else if (!bUdim && m_mapBakedMaterials.size() == 1)
    {
        // The only chart covers the whole image, with its larger side at nSize. In a game export
        // both sides rise to a power of two, so 1024 by 300 becomes 1024 by 512.
        SUnwrapChart& chart = m_mapBakedMaterials.begin()->second;
        const float fLarger = std::max({chart.m_vSize[0], chart.m_vSize[1], 1e-12f});
        for (int a = 0; a < 2; ++a)
        {
            float fSide = float(nSize) * chart.m_vSize[a] / fLarger;
            if (o.m_bGameExport)
                fSide = float(NextUnwrapPowerOfTwo(fSide));
            m_vBakeCanvas[a] = m_bObjectImageMode ? m_vObjectImageSize[a] : fSide;
            chart.m_vAtlasOffset[a] = 0.0f;
            chart.m_vAtlasExtent[a] = 1.0f;
        }
        // Filed under the chart's own atlas number, which need not be 0, because the render loop
        // looks canvases up by that number.
        mapCanvases[m_mapBakedMaterials.begin()->first.m_nAtlas] = {m_vBakeCanvas[0], m_vBakeCanvas[1]};
    }
    else if (!bUdim)
    {
        std::map<std::string, int> mapAtlases = m_mapAtlasIndices;
        for (const auto& [strName, nAtlas] : mapAtlases)
        {
            // An atlas whose charts were all left out has nothing to lay out.
            const bool bUsed = std::any_of(m_mapBakedMaterials.begin(), m_mapBakedMaterials.end(),
                                           [nAtlas](const auto& entry) { return entry.first.m_nAtlas == nAtlas; });
            if (!bUsed)
                continue;
            float afScale[2] = {1.0f, 1.0f};
            // Must run before the margins, which divide by the extent each chart was given in the
            // atlas.
            PackAtlasCharts(afScale, nAtlas);
            const float S = float(nSize) * std::min(afScale[0], afScale[1]);
            // At S = 1024 this is 10 / 1024, about 0.0098 of the atlas. The lower limit of 2 keeps
            // the logarithm at 1 or more and the divisor away from zero.
            const float g = std::log2(std::max(S, 2.0f)) / std::max(S, 2.0f);
            // log2(S) pixels of margin around every chart's content.
            for (auto& [key, chart] : m_mapBakedMaterials)
            {
                if (key.m_nAtlas != nAtlas)
                    continue;
                for (int a = 0; a < 2; ++a)
                {
                    // A wrapping chart must fill the atlas height from 0 to 1 to repeat without a
                    // gap, so it has no margin in V.
                    if (a == 1 && chart.m_bWrapV)
                        continue;
                    const float fExtent = chart.m_vUvMax[a] - chart.m_vUvMin[a];
                    const float fPlaced = std::max(chart.m_vAtlasExtent[a], 1e-6f);
                    // Converts the margin from atlas units to the chart's UV units: a chart of
                    // extent 1 placed on a quarter of the atlas widens by about 0.039 on each
                    // side, or some 10 pixels at 1024.
                    const float fWiden = g * fExtent / fPlaced;
                    chart.m_vUvMin[a] -= fWiden;
                    chart.m_vUvMax[a] += fWiden;
                }
            }
            m_vBakeCanvas[0] = S * afScale[0];
            m_vBakeCanvas[1] = S * afScale[1];
            mapCanvases[nAtlas] = {m_vBakeCanvas[0], m_vBakeCanvas[1]};
        }
    }
    else
    {
        std::map<int, int> mapTilesPerAtlas;
        for (auto& [key, chart] : m_mapBakedMaterials)
        {
            int& nCount = mapTilesPerAtlas[key.m_nAtlas];
            // Tiles are numbered from 1001 within each atlas, so the first charts of two atlases
            // both get 1001. The count has already been raised when the maximum is taken.
            chart.m_nTile = 1001 + nCount++;
            m_nMaxUdimTiles = std::max(m_nMaxUdimTiles, nCount);
        }
    }
    // Done before the layout-only return, so a layout without rendering shows the adjustments as
    // well.
    if (pAdjustments != nullptr && !bUdim)
        ApplyAtlasAdjustments(*pAdjustments);
    setBakeBaseName();
    if (UnwrapCancelled())
        return false;
    // Layout only, or a refused tile count: the materials keep their own maps.
    if (!bRender)
        return true;

    if (!m_bObjectImageMode)
        BeginAskedExport(apTrees, bUdim, strStem.toStdString(), mapCanvases);
    // Holds the trees just for the duration of the RenderUnwrapped calls, and is cleared right
    // after them.
    m_apUnwrapTrees = apTrees;
    m_nBakeProgressStep = 0;
    // Twelve steps per image: one image per chart with UDIM, otherwise one per canvas, so three
    // atlases make 36.
    m_nBakeProgressTotal = 12 * int(bUdim ? m_mapBakedMaterials.size() : mapCanvases.size());
    bool bBaked = false;
    const std::string strSafeStem = MakeSafeFileStem(strStem.toStdString());
    for (const auto& [strName, nAtlas] : m_mapAtlasIndices)
    {
        // An object image is written at the caller's own path.
        std::string strAtlasFile =
            m_bObjectImageMode ? strFile
                               : strSafeStem + (strName.empty() ? std::string() : MakeSafeFileStem(strName)) + ".tif";
        // Relies on setBakeBaseName having run above.
        if (m_bAtlasMakerMode)
            strAtlasFile = m_strBakeBaseName + m_sOptions.GetTextureExtension();
        const float afNoCanvas[2] = {0.0f, 0.0f};
        const auto itCanvas = mapCanvases.find(nAtlas);
        // The call stands to the left of the or, so an atlas is still rendered after an earlier
        // one has set bBaked. With the operands swapped, rendering would stop at the first
        // success.
        if (bUdim)
            bBaked = RenderUnwrapped(false, afNoCanvas, strAtlasFile, nAtlas, bDisplacement) || bBaked;
        else if (itCanvas != mapCanvases.end())
            bBaked = RenderUnwrapped(true, itCanvas->second.data(), strAtlasFile, nAtlas, bDisplacement) || bBaked;
    }
    m_apUnwrapTrees.clear();
    setBakeBaseName();
    // Read once, so CheckBegunExport and the return value below act on the same answer.
    const bool bCancelled = UnwrapCancelled();
    // Comes before the return on cancel, so an export begun above passes through here in that case
    // too.
    CheckBegunExport(bBaked && !m_bObjectImageMode, bCancelled);
    if (bCancelled)
        return false;
    if (bBaked && !m_bObjectImageMode)
        RepointBakedMaterials(apTrees, bUdim, strStem.toStdString());
    else
        m_mapBakedMaterials.clear();   // nothing baked: the materials keep their maps, so the UVs keep theirs
    return true;
}

// Renders this tree's batches into one image of m_vObjectImageSize and returns what
// RenderUnwrapped returns. It doesn't measure, turn or pack, and leaves the batches' tile shifts
// as they are.
bool CTreeGeometry::RenderObjectImage(const std::string& strFile)
{
    m_mapBakedMaterials.clear();
    m_mapUniformBakedColors.clear();
    m_mapAtlasIndices.clear();
    m_mapAtlasIndices[std::string()] = 0;
    m_nMaxUdimTiles = 0;
    // The first batch is a chart of its own; the others share theirs by material.
    for (std::size_t i = 0; i < m_aBatches.size(); ++i)
        MakeBatchMaterialKey(m_aBatches[i], true, m_sOptions.m_bGameExport, i == 0 ? 1 : 2);
    for (auto& [key, chart] : m_mapBakedMaterials)
    {
        for (int a = 0; a < 2; ++a)
        {
            // Content range and atlas place both cover 0 to 1 at angle 0, so UVs map straight onto
            // the image. The flags below are reset so that the chart isn't treated as unwrapped,
            // wrapping or filling its bounds.
            chart.m_vUvMin[a] = 0.0f;
            chart.m_vUvMax[a] = 1.0f;
            chart.m_vAtlasOffset[a] = 0.0f;
            chart.m_vAtlasExtent[a] = 1.0f;
        }
        chart.m_fAngle = 0.0f;
        chart.m_bUnwrapped = false;
        chart.m_bWrapV = false;
        chart.m_bFillBounds = false;
    }
    m_vBakeCanvas[0] = m_vObjectImageSize[0];
    m_vBakeCanvas[1] = m_vObjectImageSize[1];
    // A single image takes the same twelve steps that UnwrapGeometry counts for one.
    m_nBakeProgressStep = 0;
    m_nBakeProgressTotal = 12;
    return RenderUnwrapped(true, m_vObjectImageSize, strFile, 0, true);
}
