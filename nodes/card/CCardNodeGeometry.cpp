/*
 * Turns a placed card into skin geometry per detail level and hands it to rendering, collision
 * clusters and export. Level 0 lives in the node itself and the coarser levels in a list sized by
 * SetLodCount; both are reached through GetLodLevel. BuildCardMesh fills one level from the mesh
 * asset, using the size, position and mirror flag that placement left behind, so placement has to
 * come first. BuildLodGeometry then fills, scales or collapses the coarser levels, and rendering,
 * clusters and export skip levels marked empty.
 */
#include "nodes/card/CCardNode.h"

#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "framework/RandomTable.h"
#include "framework/SBox.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/SVertexAttributes.h"
#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"
#include "nodes/IExportGeometrySink.h"
#include "nodes/LeafClusterRegistration.h"
#include "nodes/LeafExport.h"
#include "nodes/LeafLodMorph.h"
#include "nodes/LeafMeshVertexBuilder.h"
#include "nodes/LeafParameters.h"
#include "nodes/SAmbientOcclusionStats.h"
#include "nodes/SExportOptions.h"
#include "nodes/SGeometryBatch.h"
#include "nodes/SLeafMeshBuildParams.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
// Accepts a box stored as three minima, then three maxima. The usual empty box, minima at FLT_MAX
// and maxima at -FLT_MAX, fails on its first value, and a NaN or an inverted axis fails too.
bool CardExtentsValid(const std::array<float, 6>& af)
{
    for (const float f : af)
        if (f >= FLT_MAX || f <= -FLT_MAX || std::isnan(f))
            return false;
    return af[0] <= af[3] && af[1] <= af[4] && af[2] <= af[5];
}
} // namespace

// ---- Levels ----

const CCardNode::SCardLodGeometry* CCardNode::GetLodLevel(int nLod) const
{
    if (nLod == 0)
        return &m_sLod0;
    // Level n sits at index n - 1, so the list's size is itself a valid level: with three entries,
    // levels 1 to 3 exist and 4 returns null.
    if (nLod < 0 || std::size_t(nLod) > m_aLods.size())
        return nullptr;
    return m_aLods[std::size_t(nLod - 1)].get();
}

CCardNode::SCardLodGeometry* CCardNode::GetLodLevelForWrite(int nLod)
{
    return const_cast<SCardLodGeometry*>(GetLodLevel(nLod));
}

SSkinMesh* CCardNode::GetGeometryPartBuffer(int nPart, int nLod)
{
    SCardLodGeometry* pLevel = GetLodLevelForWrite(nLod);
    return pLevel != nullptr && nPart == 0 ? &pLevel->m_sSkin : nullptr;
}

void CCardNode::CollectLodParts(int nLod, std::vector<SSkinMesh*>& apParts)
{
    SCardLodGeometry* pLevel = GetLodLevelForWrite(nLod);
    if (pLevel == nullptr || pLevel->m_bEmpty || IsRemoved() || TestState(NS_DELETED))
        return;
    // These pointers stay owned by the card. SetLodCount and ComputeSpine destroy the coarser
    // levels, so a collected list must not be used after either.
    if (pLevel->m_sSkin.m_uiNumVertices > 0 && pLevel->m_sSkin.m_uiNumIndices > 0)
        apParts.push_back(&pLevel->m_sSkin);
}

void CCardNode::SetLodCount(int nCount)
{
    // nCount includes level 0: a count of 4 makes three coarser levels, while 0 or 1 leaves none.
    // Existing ones are dropped rather than reused, so each must be built again.
    m_aLods.clear();
    for (int i = 1; i < nCount; ++i)
        m_aLods.push_back(std::make_unique<SCardLodGeometry>());
    m_sLod0.m_bEmpty = false;
}

float CCardNode::GetLodWeight() const
{
    return ParamFloat(R_DYNAMIC_LOD_WEIGHT);
}

// ---- Mesh ----

int CCardNode::ChooseMeshLod(const SMeshInfo* pMesh, bool bFallbackAllowed, float fValue) const
{
    // The resolution curve and fValue pull the choice toward entry 0, and the offset then shifts
    // it. knUseBuiltInLod is the answer when the curve is at or below zero and the caller allows
    // the fallback, so callers must test for it before indexing.
    const CTreeModel* pModel = CardModel();
    const float fResolution = pModel != nullptr ? pModel->GetResolution() : 0.0f;
    const float b = ParamCurve(fResolution, R_LEAVES_RESOLUTION_MESH_LOD);
    const int nOffset = ParamInt(R_LEAVES_RESOLUTION_MESH_LOD_OFFSET);
    const int nLods = pMesh != nullptr ? int(pMesh->m_vLods.size()) : 0;
    if (pMesh == nullptr || nLods == 3)
    {
        if (b <= 0.0f && bFallbackAllowed)
            return knUseBuiltInLod;
        // With b = 0.5, fValue = 1 and no offset this is int(2 - 1 + 0.75) = 1; b = 1 gives 0 and
        // b = 0 gives 2. The offset is added after truncation, and the clamp keeps the result in 0
        // to 2, even for a null mesh.
        return std::clamp(int(2.0f - 2.0f * b * fValue + 0.75f) + nOffset, 0, 2);
    }
    if (b <= 0.0f && bFallbackAllowed)
        return knUseBuiltInLod;
    if (nLods == 0)
        return 0;
    // Five levels with b = 0.5, fValue = 1 and no offset give int(4 - 2 + 0.5) = 2. Only the upper
    // end is limited here; the test below handles anything under 1.
    int e = std::min(int(float(nLods - 1) - b * fValue * float(nLods - 1) + 0.5f) + nOffset, nLods - 1);
    if (e < 1)
        return 0;
    while (e > 0 && pMesh->m_vLods[std::size_t(e)].Vertices.empty())
        --e;
    return e;
}

void CCardNode::UpdateBounds()
{
    SBox box(m_vecPosition, m_vecPosition);
    if (m_nMeshId == 0)
    {
        // Half the diagonal of a square with side m_fSize, used on every axis so the box does not
        // depend on the card's orientation: size 2 gives 1.41.
        const float r = std::sqrt(2.0f * m_fSize * m_fSize) * 0.5f;
        const SVector3 vecHalf(r, r, r);
        box = SBox(m_vecPosition - vecHalf, m_vecPosition + vecHalf);
    }
    else if (const SMeshInfo* pMesh = ResolveCardMesh(m_nMeshId);
             pMesh != nullptr && !pMesh->m_vLods.empty() && !pMesh->m_vLods.front().Indices.empty() &&
             CardExtentsValid(pMesh->m_vLods.front().Extents))
    {
        const std::array<float, 6>& af = pMesh->m_vLods.front().Extents;
        // The farther of the two extent corners sets the radius, measured from the mesh origin:
        // corners (-1, -1, 0) and (1, 2, 0) at size 3 give 2.24 * 3 = 6.7. Without usable extents
        // the box stays a single point at the card's position.
        const float r = std::max(SVector3(af[0], af[1], af[2]).Length(), SVector3(af[3], af[4], af[5]).Length()) *
                        m_fSize;
        const SVector3 vecHalf(r, r, r);
        box = SBox(m_vecPosition - vecHalf, m_vecPosition + vecHalf);
    }
    SetBoundingBox(box);
}

void CCardNode::BuildCardMesh(std::int32_t nMesh, int nLod, float fFraction, const SMatrix3x3& matFrame)
{
    SCardLodGeometry* pLevel = GetLodLevelForWrite(nLod);
    if (pLevel == nullptr)
        return;
    SSkinMesh& skin = pLevel->m_sSkin;
    // Cleared before the mesh is looked up, so an unresolved mesh leaves the level without
    // vertices instead of with its previous shape.
    skin.ResetCounts();
    const SMeshInfo* pMesh = ResolveCardMesh(nMesh);
    if (pMesh == nullptr)
        return;
    const CTreeModel* pModel = CardModel();
    const int nWindMode = SVertexAttributes::CurrentMode();
    const bool bVertexColors = pModel == nullptr || pModel->IsComputingVertexColors();

    SLeafMeshBuildParams params;
    params.m_pOwner = this;
    if (CNode* pParent = GetParentNode())
    {
        SVertexAttributes attributes(nWindMode);
        int nCount = 0;
        pParent->GetVertexAttributesAt(attributes, GetPositionAlong(), m_nAnchorIndex, m_uiSeedId, nCount,
                                       IsCulled());
        std::copy(std::begin(attributes.m_afValues), std::end(attributes.m_afValues), params.m_afWindRows.begin());
    }
    params.m_fScale = m_fSize;
    params.m_bQuads = pModel != nullptr && pModel->IsLeafGeometryQuads();
    params.m_vecWindAnchor = m_vecPosition;
    params.m_fWindWeight = ParamFloat(R_WIND_SCALAR);
    params.m_weightCurve = ParamCurvePair(R_WIND_SCALAR);
    params.m_fWindKey = LeafDirectionKey(matFrame.Transform(SVector3(pMesh->WindX, pMesh->WindY, pMesh->WindZ)));
    std::uint32_t uiWindCursor = 0;
    // The three draws below share one cursor, so their order fixes which value each receives.
    // Reordering them would change the wind of existing models.
    SeedRandomIndex(uiWindCursor, std::uint32_t(ParamInt(R_WIND_SEED)));
    params.m_afRandoms[0] = DrawRandom(uiWindCursor) * 100.0f;
    params.m_afRandoms[1] = DrawRandom(uiWindCursor) * 100.0f;
    params.m_fLeafRandom = DrawRandom(uiWindCursor);
    params.m_nNoiseSeed = ParamInt(R_DEFORMATION_VERTEX_SEED);
    params.m_fNoiseAmount = ParamFloat(R_DEFORMATION_VERTEX_AMOUNT) * m_fSize;
    params.m_noiseCurve = ParamCurvePair(R_DEFORMATION_VERTEX_AMOUNT);
    params.m_fNoiseFrequency = ParamFloat(R_DEFORMATION_VERTEX_NOISE);
    params.m_bMirrored = (m_uiCardFlags & CF_MIRRORED) != 0;
    params.m_vecDeformScale = SVector3(ParamFloat(R_DEFORMATION_SCALE_X), ParamFloat(R_DEFORMATION_SCALE_Y),
                                       ParamFloat(R_DEFORMATION_SCALE_Z));
    if (bVertexColors)
        ReadLeafVertexColors(*this, m_vecParentColor, params);
    else if (nWindMode == 8)
    {
        params.m_vecColorBase = m_vecParentColor;
    }

    const SLeafCurvePair lodCurve = ParamCurvePair(R_DYNAMIC_LOD_MESH_INDEX);
    // An unset curve counts as 1, leaving the choice to resolution and offset. The compute passes
    // build level 0 with fFraction 0.
    int l = ChooseMeshLod(pMesh, pMesh->DraftIsSimple, lodCurve.IsSet() ? lodCurve.Evaluate(fFraction) : 1.0f);
    if (l == knUseBuiltInLod)
    {
        pMesh = ResolveCardMesh(knBuiltInCard);
        l = 0;
        params.m_vecDeformScale.x *= MaterialAspectRatio();
    }
    else
    {
        // The three-level branch of ChooseMeshLod does not check for vertices, so empty entries
        // are stepped over here.
        while (l > 0 && std::size_t(l) < pMesh->m_vLods.size() && pMesh->m_vLods[std::size_t(l)].Vertices.empty())
            --l;
        if (nMesh == knBuiltInCard)
            params.m_vecDeformScale.x *= MaterialAspectRatio();
    }
    if (pMesh == nullptr || l < 0 || std::size_t(l) >= pMesh->m_vLods.size())
        return;
    const CAssets::SMeshLod& lod = pMesh->m_vLods[std::size_t(l)];

    const std::uint32_t uiVertices = std::uint32_t(lod.Vertices.size());
    skin.ResizeVertices(uiVertices);
    CopyLeafMeshIndices(lod.Indices, uiVertices, 3, skin, false);
    if (params.m_bQuads)
        CopyLeafMeshIndices(lod.QuadIndices, uiVertices, 4, skin, true);
    else
        skin.ClearQuadIndices(true);
    // Has to follow both index copies, or the triangles would keep the asset's winding while
    // anchor lookups on a mirrored card count on the reversed order.
    if (params.m_bMirrored)
        skin.FlipWinding();
    skin.SetAnchor(SVector3(), false);
    // Each vertex pivots about the card's own anchor: the render buffers and exports keep it.
    skin.m_bVertexPivots = true;

    BuildLeafMeshVertices(*pMesh, 0, skin, l, matFrame, params, bVertexColors, nWindMode, nullptr, 0);

    // Normals are adjusted in a fixed order: puffed from the parent's anchor, then from the card's
    // centre, then turned. Each step works on the previous result, so swapping them changes the
    // shading.
    if (const float fPuff = ParamFloat(R_LIGHTING_PARENT_PUFFINESS_AMOUNT); fPuff > 0.0f)
    {
        SVector3 vecAnchor;
        if (GetParentAnchorPoint(ParamEnum(R_LIGHTING_PARENT_PUFFINESS_ANCHOR), vecAnchor, 0.0f, 0.0f, false, false))
            PuffNormalsFromPoint(fPuff, vecAnchor, m_fSize, skin, 0, skin.m_uiNumVertices);
    }
    if (const float fPuffiness = ParamFloat(R_LIGHTING_PUFFINESS); fPuffiness > 0.0f && skin.m_uiNumVertices > 0)
        PuffNormalsFromCentre(fPuffiness, skin, 0, skin.m_uiNumVertices);

    // A card turns its lighting the same way whether it is mirrored or not.
    TurnLeafLightingFrames(ParamFloat(R_LIGHTING_ADJUSTMENTS_UP), ParamFloat(R_LIGHTING_ADJUSTMENTS_OUT),
                           ParamFloat(R_LIGHTING_ADJUSTMENTS_RIGHT), false, skin, 0, skin.m_uiNumVertices);
}

void CCardNode::BuildLodGeometry(int nLod, float fFraction, bool bCollapse, const SVector3& vecCollapsePoint,
                                 float fCurrentSize, float fNextSize)
{
    SCardLodGeometry* pLevel = GetLodLevelForWrite(nLod);
    if (pLevel == nullptr)
        return;
    const SSkinMesh& lod0 = m_sLod0.m_sSkin;
    // Level 0 is the gauge for the whole card: if it has no vertices or its first normal is zero,
    // as after the collision pass, the requested level is marked empty too.
    if (lod0.m_uiNumVertices == 0 || lod0.m_pVertices[0].m_vecNormal.LengthSquared() == 0.0f)
    {
        pLevel->m_bEmpty = true;
        return;
    }
    if (nLod >= 1)
        BuildCardMesh(m_nMeshId, nLod, fFraction, m_matFrame);

    if (bCollapse)
    {
        pLevel->m_bEmpty = true;
        if (nLod < 1)
            return;
        // Only a direct neighbour that still has geometry is morphed. When levels 2 and 3 collapse
        // in ascending order, level 1 morphs for level 2 and nothing is left to do for level 3.
        SCardLodGeometry* pPrevious = GetLodLevelForWrite(nLod - 1);
        if (pPrevious == nullptr || pPrevious->m_bEmpty)
            return;
        // The coarser level is gone: the finer one morphs toward the collapse point.
        MorphLeafLodTowardCollapsePoint(pPrevious->m_sSkin, vecCollapsePoint);
        return;
    }

    pLevel->m_bEmpty = false;
    ScaleLeafLodAboutCollapsePoint(pLevel->m_sSkin, vecCollapsePoint, ParamFloat(R_DYNAMIC_LOD_SCALE_FACTOR),
                                   fCurrentSize, fNextSize);
}

// ---- Render batches and export ----

void CCardNode::SubmitRenderBatches(int nKey, int nRow, int nBucket, int nBucketCount, bool bForce)
{
    if (TestState(NS_BATCHES_SUBMITTED) && !bForce)
        return;
    if (IsRemoved() || IsCulled() || TestState(NS_DELETED) || TestState(NS_STRUCTURE_DIRTY) ||
        TestState(NS_GEOMETRY_DIRTY) || !TestState(NS_COMPUTED))
        return;
    // Spreads cards over the buckets: m_nRandomBucket 6 with 4 buckets answers only to bucket 2.
    // The lower limit of 1 avoids a division by zero when the count is 0.
    if (nBucket != m_nRandomBucket % std::max(nBucketCount, 1))
        return;
    if (IsHiddenOrIsolated() || m_pGenerator == nullptr || m_pGenerator->IsHiddenOrIsolated())
        return;
    SCardLodGeometry* pLevel = GetLodLevelForWrite(nRow);
    if (pLevel == nullptr || pLevel->m_bEmpty)
        return;
    SBox box;
    GetBoundingBox(box);
    pLevel->m_sSkin.SetBounds(box);
    const std::int32_t nShaderClass = ParamEnum(R_WIND_GROUP) == 1 ? 9 : 7;
    m_pGenerator->AddRenderBatch(nShaderClass, nKey, 3, nRow, nBucket, std::uint32_t(m_nMaterialId),
                                 &pLevel->m_sSkin, 0, 0, 0);
    SetState(NS_BATCHES_SUBMITTED, true);
}

void CCardNode::CollectRenderParts(std::vector<SSkinMesh*>& apParts)
{
    if (IsHiddenOrIsolated() || (m_pGenerator != nullptr && m_pGenerator->IsHiddenOrIsolated()))
        return;
    CollectLodParts(0, apParts);
}

void CCardNode::ClearMeshVertexAttributes()
{
    m_sLod0.m_sSkin.ClearVertexAttributes();
    CNode::ClearMeshVertexAttributes();
}

// ---- Collision clusters ----

void CCardNode::AddToLeafCluster(std::map<std::array<float, 3>, SLeafCluster>& clusters, bool bRestore)
{
    if (!IsShownForLeafClusters(*this))
        return;
    const CTreeModel* pModel = CardModel();
    const SSingleLeafCollision settings = ReadSingleLeafCollision(*this);
    if (!TakesPartInLeafClusters(settings, pModel != nullptr && pModel->IsShadePruning()) || m_sLod0.m_bEmpty)
        return;
    SLeafClusterMember member;
    if (!MakeSingleLeafMember(*this, m_sLod0.m_sSkin, settings, bRestore, member))
        return;
    // Cards meet by their spheres.
    FitLeafClusterSphereBox(member, m_vecPosition);
    clusters[LeafClusterKey(GetParentNode())].AddMember(member, settings.m_nStyle, 0);
}

void CCardNode::RemoveCollisionMember(int /*nCount*/, int /*nIndex*/, bool /*bFlag*/)
{
    // Nothing is erased from a cluster: the card is flagged and its level 0 attributes are
    // cleared, which BuildLodGeometry and AddGeometryBatches later recognise by the zero normal.
    MarkCollided();
    ClearMeshVertexAttributes();
}

void CCardNode::AddGeometryBatches(IExportGeometrySink& geometry)
{
    const SExportOptions& options = geometry.GetExportOptions();
    if (!IsLeafInExportGrouping(*this, options))
        return;
    SCardLodGeometry* pLevel = GetLodLevelForWrite(options.m_nCurrentLod);
    if (pLevel == nullptr || pLevel->m_bEmpty)
        return;
    SSkinMesh& skin = pLevel->m_sSkin;
    if (skin.m_uiNumIndices == 0 || skin.m_uiNumVertices == 0)
        return;
    // A card the collision pass cleared has a zero normal; one that was never drawn still exports.
    if (skin.m_pVertices[0].m_vecNormal.LengthSquared() == 0.0f)
        return;

    CNode* pParent = GetParentNode();
    skin.SetVertexId(pParent != nullptr ? std::int32_t(pParent->GetChildBoneId(GetPositionAlong(), m_uiSeedId)) : 0);

    SVector3 vecCentre;
    float fRadius = 0.0f;
    GetBoundingSphere(vecCentre, fRadius);
    SGeometryBatch batch;
    FillSingleLeafBatch(*this, options, R_LIGHTMAP_WEIGHT, vecCentre, fRadius, m_matStartFrame, batch);
    batch.m_eGeometryType = knExportGeometryType;
    batch.m_bWindLeaf2 = ParamEnum(R_WIND_GROUP) == 1;
    batch.m_nMaterialId = m_nMaterialId;
    batch.m_nMeshAssetId = m_nMeshId;
    // The batch borrows the level's skin, so the level must not be rebuilt or dropped while the
    // sink still reads it.
    batch.m_pMesh = &skin;
    geometry.AddBatch(batch);
}

void CCardNode::BuildLodGeometry(int nLod, float fFraction, bool bCulled, const SAmbientOcclusionStats& frame, float fScale,
                          float fNextScale, bool /*bFirstPass*/)
{
    // Adapts the wider signature: culled means collapsed, and the collapse point is the centre
    // held in the occlusion stats.
    BuildLodGeometry(nLod, fFraction, bCulled, frame.m_vecCentre, fScale, fNextScale);
}
