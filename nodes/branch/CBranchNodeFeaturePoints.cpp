/*
 * Collects extra points for a branch skin as a flat list of x, y pairs, where x runs around the
 * skin from 0 to W and y is the fraction along the spine. DecideFeatureVertices flags a level's
 * record when some source of such points exists; the two append methods fill the list from feature
 * meshes mapped through the texture and from a painted density layer. Ring points and painted
 * points on the seam are stored twice, at 0 and at W, and aSeams records the index of the twin.
 * Random draws start from set seeds, so their order decides the result.
 */
#include "nodes/branch/CBranchNode.h"

#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "framework/RandomTable.h"
#include "framework/SMeshVertex.h"
#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"
#include "nodes/branch/SFeatureTile.h"
#include "nodes/SNodeFreehandData.h"
#include "nodes/SNodeVertexEdits.h"
#include "nodes/branch/SUvTileState.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
// Texture-space rectangle of a named UV area: U from corner 0 to corner 1, V from corner 1 to 2.
struct SFeatureArea
{
    // The defaults cover the whole texture, which is also the answer when the requested area does
    // not exist.
    float m_fU0 = 0.0f;
    float m_fU1 = 1.0f;
    float m_fV0 = 0.0f;
    float m_fV1 = 1.0f;
};

SFeatureArea FeatureAreaOf(const CAssets* pAssets, int nMaterial, int nArea)
{
    SFeatureArea area;
    if (pAssets == nullptr || nArea < 0)
        return area;
    std::vector<CAssets::SUvArea> aAreas;
    pAssets->GetMaterialUvAreas(nMaterial, aAreas);
    if (std::size_t(nArea) >= aAreas.size())
        return area;
    const CAssets::SUvArea& uv = aAreas[std::size_t(nArea)];
    area.m_fU0 = uv.Corner0X;
    area.m_fU1 = uv.Corner1X;
    area.m_fV0 = uv.Corner1Y;
    area.m_fV1 = uv.Corner2Y;
    return area;
}

// (a - start) / range, or a value outside [0, 1] when the range is empty.
float FeatureAreaFraction(float a, float fStart, float fEnd)
{
    // In an area from 0.25 to 0.75, 0.5 gives 0.5 and 0.1 gives -0.3, which the callers reject. An
    // area whose start lies above its end works too, since both signs flip.
    const float fRange = fEnd - fStart;
    return fRange != 0.0f ? (a - fStart) / fRange : -1.0f;
}

// Compares each axis on its own, so the zone around a point is a square, not a circle.
bool FeaturePointNear(const std::vector<double>& aPoints, double x, double y, double dTolerance)
{
    for (std::size_t i = 0; i + 1 < aPoints.size(); i += 2)
        if (std::fabs(aPoints[i] - x) <= dTolerance && std::fabs(aPoints[i + 1] - y) <= dTolerance)
            return true;
    return false;
}

// Repeats the first point instead of adding nothing, so later points keep the index they would
// have had. An empty list gets the origin.
void AppendFeaturePlaceholder(std::vector<double>& aPoints)
{
    const double x = aPoints.empty() ? 0.0 : aPoints[0];
    const double y = aPoints.size() < 2 ? 0.0 : aPoints[1];
    aPoints.push_back(x);
    aPoints.push_back(y);
}

// A ring of nPositions points around the skin at height y: point 0 and its seam twin at W, then
// the others unless a point already lies within a quarter step of them.
void AddFeatureStitchRing(double y, double W, int nPositions, std::vector<double>& aPoints,
                          std::vector<std::uint32_t>& aSeams)
{
    if (nPositions < 1)
        return;
    const double dTolerance = W / double(nPositions) * 0.25;
    aPoints.push_back(0.0);
    aPoints.push_back(y);
    // The index noted is that of the twin pushed next: with 5 points already in the list, the
    // ring's point 0 gets index 5, the list then holds 12 values, and 12 / 2 = 6 names the twin.
    aSeams.push_back(std::uint32_t(aPoints.size() / 2));
    aPoints.push_back(W);
    aPoints.push_back(y);
    for (int k = 1; k < nPositions; ++k)
    {
        const double x = double(k) / double(nPositions) * W;
        if (FeaturePointNear(aPoints, x, y, dTolerance))
            AppendFeaturePlaceholder(aPoints);
        else
        {
            aPoints.push_back(x);
            aPoints.push_back(y);
        }
    }
}

// Ring size between two rings by the fraction of the way from D0, rounded.
int FeatureRingCount(int k0, int k1, double y, double D0, double dSpan)
{
    // Going from 12 to 8 vertices, the halfway height gives 12 - 4 * 0.5 = 10. The caller has to
    // rule out a zero dSpan.
    return int(std::trunc(double(k0) + double(k1 - k0) * ((y - D0) / dSpan) + 0.5));
}
} // namespace

void CBranchNode::CollectCutoutMeshCandidates(std::vector<int>& aOut) const
{
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
    const CAssets* pAssets = pModel != nullptr ? pModel->GetAssets() : nullptr;
    if (pAssets == nullptr)
        return;
    // Where tiles carry their own materials, the branch's own material is not asked at all.
    if (m_pUvTileState && (!m_pUvTileState->m_aChoices.empty() || !m_pUvTileState->m_aDrops.empty()))
    {
        for (const SUvTileState::STileChoice& choice : m_pUvTileState->m_aChoices)
            pAssets->GetCutoutMeshCandidates(choice.m_iMaterial, CAssets::c_nCutoutAny, aOut);
        for (const SUvTileState::SDrop& drop : m_pUvTileState->m_aDrops)
            pAssets->GetCutoutMeshCandidates(drop.m_iMaterial, CAssets::c_nCutoutAny, aOut);
    }
    else
        pAssets->GetCutoutMeshCandidates(m_iMaterial, CAssets::c_nCutoutAny, aOut);
}

// Picks the mesh level that matches the tree's level, or -1 when there is no mesh or it has no
// levels. The result can still be an empty level 0, so callers must cope with a level that has no
// vertices.
int CBranchNode::ChooseFeatureMeshLod(const SMeshInfo* pMesh, int nLevel, int nOffset) const
{
    if (pMesh == nullptr)
        return -1;
    const int n = int(pMesh->m_vLods.size());
    if (n == 0)
        return -1;
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
    float h = 0.0f;
    // Runs from 0 at the first level to 1 at the last; a count of 1 would divide by zero. With
    // four mesh levels, three tree levels and no offset, level 1 gives h = 0.5 and mesh level 2,
    // while level 2 gives 4, which is cut to 3.
    if (pModel != nullptr && pModel->IsLodEnabled() && pModel->GetLodCount() > 1)
        h = std::clamp(float(nLevel) / float(pModel->GetLodCount() - 1), 0.0f, 1.0f);
    int i = std::min(nOffset + int(std::trunc(float(n) * h)), n - 1);
    i = std::max(i, 0);
    while (i > 0 && pMesh->m_vLods[std::size_t(i)].Vertices.empty())
        --i;
    return i;
}

// The setting, the resolution curve and the detail curve multiply, so a zero in one of them drops
// every mesh point. Without a model the resolution counts as 0.
float CBranchNode::GetFeatureKeepFraction(float fDetail) const
{
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
    const float fResolution = pModel != nullptr ? pModel->GetResolution() : 0.0f;
    return std::clamp(std::clamp(GetFloatSetting(R_SEGMENTS_FEATURES_MESH_SCALE), 0.0f, 1.0f) *
                          SkinCurveAt(R_SEGMENTS_RESOLUTION_FEATURES, fResolution) *
                          SkinCurveAt(R_DYNAMIC_LOD_FEATURES, fDetail),
                      0.0f, 1.0f);
}

// Uses the same candidates and level choice as AppendFeatureMeshPoints, so a level flagged through
// it has mesh vertices to draw from.
bool CBranchNode::HasFeatureMeshVertices(int nLevel) const
{
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
    CAssets* pAssets = pModel != nullptr ? const_cast<CTreeModel*>(pModel)->GetAssets() : nullptr;
    if (pAssets == nullptr)
        return false;
    std::vector<int> aCandidates;
    CollectCutoutMeshCandidates(aCandidates);
    const int nOffset = GetIntSetting(R_SEGMENTS_FEATURES_MESH_LOD_OFFSET);
    for (int nMesh : aCandidates)
    {
        if (nMesh == -3)
            continue;
        const SMeshInfo* pMesh = pAssets->GetMesh(nMesh);
        const int i = ChooseFeatureMeshLod(pMesh, nLevel, nOffset);
        if (i >= 0 && !pMesh->m_vLods[std::size_t(i)].Vertices.empty())
            return true;
    }
    return false;
}

void CBranchNode::DecideFeatureVertices(SBranchLodGeometry& record, int nLevel)
{
    // Cleared first, so each early return leaves the level without feature vertices.
    record.m_uiFlags &= std::uint8_t(~SBranchLodGeometry::kuFeatureVertices);
    if (GetIntSetting(R_SKIN_TYPE) != 0)
        return;
    bool bFeatures = false;
    if (const SNodeFreehandData* pFreehand = GetFreehandData())
    {
        for (int nLayer : {SNodeFreehandData::LAYER_FEATURE_VERTICES, SNodeFreehandData::LAYER_RED,
                           SNodeFreehandData::LAYER_GREEN, SNodeFreehandData::LAYER_BLUE})
            bFeatures = bFeatures || pFreehand->m_aLayers[std::size_t(nLayer)].HasData();
    }
    if (!bFeatures)
    {
        const SNodeVertexEdits* pEdits = const_cast<CBranchNode*>(this)->GetVertexEdits(0, nLevel, false);
        bFeatures = pEdits != nullptr && !pEdits->CustomVerts.empty();
    }
    if (!bFeatures)
        bFeatures = GetBoolSetting(R_SEGMENTS_FEATURES_MESH_ENABLED) && HasFeatureMeshVertices(nLevel);
    if (!bFeatures)
    {
        const CNode* pParent = GetParentNode();
        bFeatures = pParent != nullptr && pParent->HasStitchRing();
    }
    // A skin split into several parts takes no feature vertices: the message is reported and the
    // flag stays clear.
    if (bFeatures && m_nSplitParts > 1)
    {
        ReportMessage(82);
        return;
    }
    if (bFeatures)
        record.m_uiFlags |= SBranchLodGeometry::kuFeatureVertices;
}

// Appends the points of each candidate mesh, followed by that mesh's rings, before going on to the
// next. nDeletedCursor counts points across all meshes and is handed back to the caller, so edits
// find the same points only while the visiting order stays the same.
void CBranchNode::AppendFeatureMeshPoints(const SBranchLodGeometry& record, int nLevel, float fDetail, double W,
                                          const SNodeVertexEdits* pEdits, int& nDeletedCursor,
                                          std::vector<double>& aPoints, std::vector<std::uint32_t>& aSeams) const
{
    if (!GetBoolSetting(R_SEGMENTS_FEATURES_MESH_ENABLED))
        return;
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
    CAssets* pAssets = pModel != nullptr ? const_cast<CTreeModel*>(pModel)->GetAssets() : nullptr;
    const std::vector<SSpinePoint>& aSpine = record.m_vSpinePoints;
    const SSkinMesh& skin = record.m_sMainSkin;
    const int nSpine = int(aSpine.size());
    if (pAssets == nullptr || nSpine < 2 || skin.m_uiNumVertices == 0 || aSpine[0].m_nVertexCount <= 0)
        return;

    std::vector<int> aCandidates;
    CollectCutoutMeshCandidates(aCandidates);
    const float K = GetFeatureKeepFraction(fDetail);
    const int nOffset = GetIntSetting(R_SEGMENTS_FEATURES_MESH_LOD_OFFSET);
    std::uint32_t uiCursor = 0;
    // Seeded from the node, so the same node skips the same tiles each time.
    SeedRandomIndex(uiCursor, GetSeedId());

    // The texture's tile grid over the skin.
    const float U0 = skin.m_pVertices[0].m_afTexCoords[0];
    const float U1 = skin.m_pVertices[aSpine[0].m_nFirstVertex + aSpine[0].m_nVertexCount - 1].m_afTexCoords[0];
    const float fUSpan = U1 - U0;
    // Without a U span no column maps onto the skin.
    if (fUSpan == 0.0f)
        return;
    // One tile more than the rounded span, because the range need not start on a whole number: U
    // from 0.5 to 2.5 spans 2 but touches the tiles at 0, 1 and 2.
    const int nColumns = int(std::trunc(std::fabs(fUSpan) + 0.5f)) + 1;
    const float V0 = aSpine.front().m_fBaseTexV;
    const float V1 = aSpine.back().m_fBaseTexV;
    const int nRows = int(std::trunc(std::fabs(V1 - V0) + 0.5f)) + 1;
    const float fUDirection = U0 > U1 ? -1.0f : 1.0f;
    const float fVDirection = V0 > V1 ? -1.0f : 1.0f;
    const float fUFloor = std::floor(U0);
    const float fVFloor = std::floor(std::min(V0, V1));
    const bool bPreserve = GetIntSetting(R_SEGMENTS_FEATURES_MESH_STITCHING_STYLE) == 1;
    const float fScaleU = GetFloatSetting(R_SEGMENTS_FEATURES_MESH_STITCHING_SCALE_U);
    const float fScaleV = GetFloatSetting(R_SEGMENTS_FEATURES_MESH_STITCHING_SCALE_V);
    const float fKeep = GetFloatSetting(R_SEGMENTS_FEATURES_MESH_KEEP_CHANCE);

    // Where the feature meshes sit on the texture.
    bool bArea = false;
    bool bPerDrop = false;
    SFeatureArea area;
    const SUvTileState* pTiles = m_pUvTileState.get();
    if (pTiles != nullptr)
    {
        if (pTiles->m_bFixedArea)
        {
            bArea = true;
            area = FeatureAreaOf(pAssets, pTiles->m_iDropMaterial, pTiles->m_iFixedArea);
        }
        else if (!pTiles->m_aChoices.empty() || !pTiles->m_aDrops.empty())
            bPerDrop = true;
    }

    // The first spine segment whose V range holds t, and the fraction in it.
    const auto segmentOf = [&aSpine, nSpine](float t, float& d) -> int
    {
        // Only rising segments count, which also keeps the divisor above zero. A t on a shared
        // border belongs to the earlier segment: with V at 0, 0.5 and 1, t = 0.5 gives segment 0
        // and d = 1.
        for (int k = 0; k + 1 < nSpine; ++k)
        {
            const float fLow = aSpine[std::size_t(k)].m_fBaseTexV;
            const float fHigh = aSpine[std::size_t(k + 1)].m_fBaseTexV;
            if (fLow < fHigh && fLow <= t && t <= fHigh)
            {
                d = (t - fLow) / (fHigh - fLow);
                return k;
            }
        }
        return -1;
    };

    std::vector<SFeatureTile> aTiles;
    std::vector<int> aDropCandidates;
    for (int nMesh : aCandidates)
    {
        if (nMesh == -3)
            continue;
        const SMeshInfo* pMesh = pAssets->GetMesh(nMesh);
        const int nLod = ChooseFeatureMeshLod(pMesh, nLevel, nOffset);
        if (nLod < 0)
            continue;
        const std::vector<SMeshLodVertex>& aVertices = pMesh->m_vLods[std::size_t(nLod)].Vertices;
        // Keeps the leading vertices: ten at K = 0.25 give 2.5 + 0.5, so three. The min guards
        // against rounding past the end.
        const std::size_t uiCount =
            std::min(aVertices.size(), std::size_t(std::trunc(float(aVertices.size()) * K + 0.5f)));

        // Bounds belong to one mesh, so they start afresh. Without the preserving style the list
        // stays empty and the ring loop below has nothing to do.
        aTiles.clear();
        if (bPreserve)
        {
            aTiles.resize(std::size_t(nColumns) * std::size_t(nRows));
            // A keep chance of 1 or more draws no random numbers. Otherwise there is one draw per
            // tile, column by column, and a draw above the chance leaves the tile out.
            if (fKeep < 1.0f)
                for (int c = 0; c < nColumns; ++c)
                    for (int r = 0; r < nRows; ++r)
                        if (DrawRandom(uiCursor) > fKeep)
                            aTiles[std::size_t(c + r * nColumns)].m_ucSkipped = 1;
        }

        // One feature point at texture coordinates (X, t) of tile (Q, l).
        const auto place = [&](int Q, int l, float X, float t)
        {
            SFeatureTile* pTile = bPreserve ? &aTiles[std::size_t(Q + l * nColumns)] : nullptr;
            if (pTile != nullptr && pTile->m_ucSkipped != 0)
                return;
            const bool bDeleted = pEdits != nullptr && pEdits->IsDeleted(nDeletedCursor);
            // Counted for deleted and kept points alike, and before the spine lookup can reject
            // one, so the numbering does not depend on what was deleted. Points of tiles skipped
            // by chance are not counted.
            ++nDeletedCursor;
            if (bDeleted)
            {
                AppendFeaturePlaceholder(aPoints);
                return;
            }
            if (fVDirection != 1.0f)
                return;
            float d = 0.0f;
            const int k = segmentOf(t, d);
            if (k < 0)
                return;
            const float fLow = aSpine[std::size_t(k)].m_fPositionFraction;
            // Turns the place within the segment into a fraction of the spine: from 0.2 to 0.4
            // with d = 0.25, y is 0.25.
            const float y = fLow + (aSpine[std::size_t(k + 1)].m_fPositionFraction - fLow) * d;
            aPoints.push_back(double(X));
            aPoints.push_back(double(y));
            if (pTile == nullptr)
                return;
            pTile->m_fMinX = std::min(pTile->m_fMinX, X);
            pTile->m_fMaxX = std::max(pTile->m_fMaxX, X);
            pTile->m_fMinY = std::min(pTile->m_fMinY, y);
            pTile->m_fMaxY = std::max(pTile->m_fMaxY, y);
            pTile->m_nFirstSegment = std::min(pTile->m_nFirstSegment, k);
            pTile->m_nLastSegment = std::max(pTile->m_nLastSegment, k);
            if (k == pTile->m_nFirstSegment)
                pTile->m_fFirstFraction = std::min(pTile->m_fFirstFraction, d);
            if (k == pTile->m_nLastSegment)
                pTile->m_fLastFraction = std::max(pTile->m_fLastFraction, d);
            pTile->m_afY.push_back(y);
        };

        for (std::size_t v = 0; v < uiCount; ++v)
        {
            const float a = aVertices[v].TexCoord[0];
            const float b = aVertices[v].TexCoord[1];
            float fA = a;
            float fB = b;
            if (bArea)
            {
                fA = FeatureAreaFraction(a, area.m_fU0, area.m_fU1);
                fB = FeatureAreaFraction(b, area.m_fV0, area.m_fV1);
                if (fA < 0.0f || fA > 1.0f || fB < 0.0f || fB > 1.0f)
                    continue;
            }
            for (int Q = 0; Q < nColumns; ++Q)
            {
                if (!bPerDrop)
                {
                    const float c = fA + fUFloor + float(Q) * fUDirection;
                    // R is the place across the skin. With U from 2 to 0, fA = 0.5 and Q = 1, c is
                    // 1.5 and R is -0.5 / -2 = 0.25. Both borders are excluded, so no point placed
                    // here lands on the seam, where it would need a twin.
                    const float R = (c - U0) / fUSpan;
                    if (!(R > 0.0f && R < 1.0f))
                        continue;
                    for (int l = 0; l < nRows; ++l)
                        place(Q, l, float(double(R) * W), fB + fVFloor + float(l) * fVDirection);
                    continue;
                }
                const int nStride = pTiles->m_nLastIndex - pTiles->m_nFirstIndex + 1;
                for (int l = 0; l < nRows; ++l)
                {
                    // Row l reads the choice at l times the stride, so a stride of 3 puts row 2 at
                    // choice 6; the wide type keeps the product from overflowing.
                    const long long nDrop = (long long)l * (long long)nStride;
                    // Tiles past the record's choices have nothing to place.
                    if (nDrop < 0 || nDrop >= (long long)pTiles->m_aChoices.size())
                        continue;
                    const SUvTileState::STileChoice& drop = pTiles->m_aChoices[std::size_t(nDrop)];
                    aDropCandidates.clear();
                    pAssets->GetCutoutMeshCandidates(drop.m_iMaterial, CAssets::c_nCutoutAny, aDropCandidates);
                    // The candidate list joins the meshes of all tile materials, so this tile's
                    // own material has to offer the mesh too.
                    if (std::find(aDropCandidates.begin(), aDropCandidates.end(), nMesh) == aDropCandidates.end())
                        continue;
                    const SFeatureArea dropArea = FeatureAreaOf(pAssets, drop.m_iMaterial, drop.m_iUvArea);
                    const float fA2 = FeatureAreaFraction(a, dropArea.m_fU0, dropArea.m_fU1);
                    const float fB2 = FeatureAreaFraction(b, dropArea.m_fV0, dropArea.m_fV1);
                    if (fA2 < 0.0f || fA2 > 1.0f || !(fB2 > 0.0f) || fB2 > 1.0f)
                        continue;
                    const float c = fUFloor + fA2 + float(Q) * fUDirection;
                    if (c - U0 > U1)
                        continue;
                    place(Q, l, float((c - U0) / fUSpan * W), fB2 + fVFloor + float(l) * fVDirection);
                }
            }
        }

        // Rings around each tile's features keep the cross section round there.
        for (const SFeatureTile& tile : aTiles)
        {
            if (!tile.HasValidBounds() || tile.m_nLastSegment + 1 >= nSpine)
                continue;
            const SSpinePoint& first = aSpine[std::size_t(tile.m_nFirstSegment)];
            const SSpinePoint& after = aSpine[std::size_t(tile.m_nLastSegment + 1)];
            const double D0 = first.m_fPositionFraction;
            const double dSpan = double(after.m_fPositionFraction) - D0;
            const int k0 = first.m_nVertexCount;
            const int k1 = after.m_nVertexCount;
            // A zero span or vertex count would become a divisor below.
            if (dSpan == 0.0 || std::min(k0, k1) <= 0)
                continue;
            const double dExtent = double(tile.m_fMaxY) - double(tile.m_fMinY);
            const double dSpacing = W / double(std::min(k0, k1));
            // Matches the spacing of rings to that of vertices around the skin. W = 1 with 8
            // vertices gives 0.125, so an extent of 0.5 takes 4, and a V scale of 0.5 turns that
            // into 2.
            const int nRings = int(std::trunc(std::trunc(dExtent / dSpacing + 0.5) * double(fScaleV) + 0.5));
            if (nRings <= 0 || (nRings == 1 && dSpacing >= dExtent))
            {
                const double y = (double(tile.m_fMinY) + double(tile.m_fMaxY)) * 0.5;
                const int m = int(std::trunc(double(FeatureRingCount(k0, k1, y, D0, dSpan)) * double(fScaleU) + 0.5));
                // AddFeatureStitchRing adds the seam twin itself, so m - 1 positions make m
                // points, and a ring never has fewer than four.
                AddFeatureStitchRing(y, W, m > 3 ? m - 1 : 3, aPoints, aSeams);
                continue;
            }
            const double dHalf = dExtent / double(nRings) / 2.0;
            // Both ends are included, so nRings intervals give up to nRings + 1 rings. A height
            // with no feature within half an interval is left out, which keeps gaps in the mesh
            // free of rings.
            for (int k = 0; k <= nRings; ++k)
            {
                const double y = double(tile.m_fMinY) + dExtent * double(k) / double(nRings);
                const bool bNear = std::any_of(tile.m_afY.begin(), tile.m_afY.end(),
                                               [y, dHalf](float f) { return std::fabs(double(f) - y) <= dHalf; });
                if (!bNear)
                    continue;
                const int nCount = FeatureRingCount(k0, k1, y, D0, dSpan);
                const int g = std::max(4, int(std::trunc(double(nCount) * double(fScaleU) + 0.5)));
                AddFeatureStitchRing(y, W, g - 1, aPoints, aSeams);
            }
        }
    }
}

void CBranchNode::AppendPaintedFeaturePoints(float fDetail, double W, std::vector<double>& aPoints,
                                             std::vector<std::uint32_t>& aSeams) const
{
    const SNodeFreehandData* pFreehand = GetFreehandData();
    if (pFreehand == nullptr)
        return;
    const SRamChunk& layer = pFreehand->m_aLayers[SNodeFreehandData::LAYER_FEATURE_VERTICES];
    if (!layer.HasData())
        return;
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
    const float fResolution = pModel != nullptr ? pModel->GetResolution() : 0.0f;
    const float fDensity = GetFloatSetting(R_SEGMENTS_FEATURES_FREEHAND_DENSITY) *
                           SkinCurveAt(R_SEGMENTS_RESOLUTION_FEATURES, fResolution) *
                           SkinCurveAt(R_DYNAMIC_LOD_FEATURES, fDetail);
    // A density of 0 would divide by zero below; the negated test turns away NaN as well.
    if (!(fDensity > 0.0f))
        return;
    std::uint32_t uiCursor = 0;
    SeedRandomIndex(uiCursor, std::uint32_t(GetIntSetting(R_SEGMENTS_FEATURES_FREEHAND_SEED)));
    const double dStep = std::max(0.001, 1.0 / double(fDensity));
    // Dividing by W, or scaling V by it, gives equal spacing in x and y: W = 4 at density 1 steps
    // U by 0.25 and V by 1, and both move the point by 0.01.
    double dUStep = W > 1.0 ? dStep / W : dStep;
    double dVStep = W > 1.0 ? dStep : dStep * W;
    // A dense brush or a thin skin would sample the 100 x 100 grid billions of times; the layer
    // holds no finer detail than this many samples per axis.
    constexpr double kdMaxFeatureSamples = 4096.0;
    // This floor of about 0.024 also gives a W of 0 a step with which the V loop can finish.
    dUStep = std::max(dUStep, 100.0 / kdMaxFeatureSamples);
    dVStep = std::max(dVStep, 100.0 / kdMaxFeatureSamples);
    for (double U = 0.0; U <= 100.0; U += dUStep)
    {
        for (double V = 0.0; V <= 100.0; V += dVStep)
        {
            const float p = layer.Sample(float(U / 100.0), float(V / 100.0));
            // One number is drawn for each sample, kept or not, so painting in one place does not
            // shift the choices elsewhere. The higher the painted value, the more draws it beats.
            if (!(p > DrawRandom(uiCursor)))
                continue;
            const double y = V / 100.0;
            aPoints.push_back(U / 100.0 * W);
            aPoints.push_back(y);
            if (U < 0.0001)
            {
                aSeams.push_back(std::uint32_t(aPoints.size() / 2));
                aPoints.push_back(W);
                aPoints.push_back(y);
            }
            else if (std::fabs(U - 100.0) < 0.0001)
            {
                // The tolerance covers rounding in the repeated additions. This point already lies
                // at W, so its twin goes to 0.
                aSeams.push_back(std::uint32_t(aPoints.size() / 2));
                aPoints.push_back(0.0);
                aPoints.push_back(y);
            }
        }
    }
}
