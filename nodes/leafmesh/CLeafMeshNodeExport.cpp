/*
 * Carries a built leaf out to its users: the document's XML, the renderer, the exporter and the
 * collision clusters. The skins are only read from the level pairs here, so a level must be built
 * before a call has an effect; an absent or empty one is skipped. Batches and part lists hold
 * pointers into those pairs, which the leaf keeps owning.
 */
#include "nodes/leafmesh/CLeafMeshNode.h"

#include "framework/SBox.h"
#include "framework/SMeshVertex.h"
#include "framework/SVertexAttributes.h"
#include "framework/ZelMasterXMLInterface.h"
#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"
#include "nodes/IExportGeometrySink.h"
#include "nodes/LeafClusterRegistration.h"
#include "nodes/LeafExport.h"
#include "nodes/SExportOptions.h"
#include "nodes/SGeometryBatch.h"

#include <algorithm>

// ---- Document data ----

void CLeafMeshNode::WriteExtraXml(ZelMasterXMLInterface& xml)
{
    CNode::WriteExtraXml(xml);
    // Zero is also what ReadExtraXml falls back on, so leaving it out loses nothing.
    if (m_nAltOffset != 0)
        xml.SetChildInt("AltOffset", m_nAltOffset);
}

void CLeafMeshNode::ReadExtraXml(ZelMasterXMLInterface& xml)
{
    CNode::ReadExtraXml(xml);
    m_nAltOffset = xml.GetChildInt("AltOffset", 0);
    Invalidate();
}

// Closes two gaps in the old numbering: 8 stays 8, 9 and 10 give -1, 11 becomes 9, 23 becomes 21,
// 24 and 25 give -1, and 26 becomes 22. Negative input comes back unchanged.
int CLeafMeshNode::MapLegacyTemplateIndex(int nIndex) const
{
    if (nIndex <= 8)
        return nIndex;
    if (nIndex <= 10)
        return -1;
    if (nIndex <= 23)
        return nIndex - 2;
    if (nIndex <= 25)
        return -1;
    return nIndex - 4;
}

// ---- Queries ----

void CLeafMeshNode::GetBoundingSphere(SVector3& vecCentre, float& fRadius) const
{
    vecCentre = m_vecPosition;
    fRadius = m_fSize / 3.0f;
}

int CLeafMeshNode::GetWindGroupCount() const
{
    // The parameter counts from zero, so in mode 7 a value of 1 means two groups, which
    // AddGeometryBatches tests for.
    return SVertexAttributes::CurrentMode() == 7 ? ParamInt(R_WIND_VFX_GROUP) + 1 : 1;
}

// ---- Render batches ----

void CLeafMeshNode::SubmitRenderBatches(int nKey, int nRow, int nBucket, int nBucketCount, bool bForce)
{
    // bForce lifts only this test; the state checks below still apply.
    if (TestState(NS_BATCHES_SUBMITTED) && !bForce)
        return;
    if (TestState(NS_DELETED) || IsCulled() || TestState(NS_STRUCTURE_DIRTY) || TestState(NS_GEOMETRY_DIRTY) ||
        !IsDrawable(false) || IsHidden() || m_pGenerator == nullptr || m_pGenerator->IsHidden())
        return;
    // Spreads leaves over the buckets by remainder: random bucket 7 with 4 buckets is submitted in
    // bucket 3. The max keeps a count of 0 from dividing by zero and treats it as one bucket.
    if (nBucket != m_nRandomBucket % std::max(nBucketCount, 1))
        return;
    SLodSkinPair* pLevel = const_cast<SLodSkinPair*>(GetLodLevel(nRow));
    if (pLevel == nullptr || pLevel->IsEmpty())
        return;
    SBox box;
    GetBoundingBox(box);
    pLevel->m_main.SetBounds(box);
    const std::int32_t nShaderClass = GetWindGroupCount() != 1 ? 10 : 8;
    m_pGenerator->AddRenderBatch(nShaderClass, nKey, 4, nRow, nBucket, std::uint32_t(m_nMaterial), &pLevel->m_main,
                                 0, 0, 0);
    if ((m_uLeafFlags & LF_BACK_SIDE) != 0)
        m_pGenerator->AddRenderBatch(nShaderClass, nKey, 4, nRow, nBucket, std::uint32_t(m_nBackMaterial),
                                     &pLevel->m_back, 0, 0, 0);
    // Set only once the batches are in, so a leaf turned away above can still be submitted by a
    // later call.
    SetState(NS_BATCHES_SUBMITTED, true);
}

void CLeafMeshNode::CollectRenderParts(std::vector<SSkinMesh*>& apParts)
{
    if (TestState(NS_DELETED) || IsCulled() || IsHidden() || (m_pGenerator != nullptr && m_pGenerator->IsHidden()))
        return;
    if (m_aLod0.IsEmpty() || m_aLod0.m_main.m_uiNumVertices == 0)
        return;
    apParts.push_back(&m_aLod0.m_main);
    if ((m_uLeafFlags & LF_BACK_SIDE) != 0 && m_aLod0.m_back.m_uiNumVertices > 0)
        apParts.push_back(&m_aLod0.m_back);
}

// ---- Export ----

void CLeafMeshNode::AddGeometryBatches(IExportGeometrySink& geometry)
{
    const SExportOptions& options = geometry.GetExportOptions();
    if (!IsLeafInExportGrouping(*this, options))
        return;
    SLodSkinPair* pLevel = const_cast<SLodSkinPair*>(GetLodLevel(options.m_nCurrentLod));
    if (pLevel == nullptr || pLevel->IsEmpty())
        return;
    SSkinMesh& main = pLevel->m_main;
    // Only the first vertex's normal is tested, and a zero length there drops the whole leaf, back
    // skin included.
    if (main.m_uiNumIndices == 0 || main.m_uiNumVertices == 0 ||
        main.m_pVertices[0].m_vecNormal.LengthSquared() == 0.0f)
        return;

    CNode* pParent = GetParentNode();
    const std::int32_t nBone = pParent != nullptr ? std::int32_t(pParent->GetChildBoneId(GetPositionAlong(), m_uiSeedId)) : 0;

    SVector3 vecCentre;
    float fRadius = 0.0f;
    GetBoundingSphere(vecCentre, fRadius);
    SGeometryBatch batch;
    FillSingleLeafBatch(*this, options, R_LIGHTMAP_WEIGHT, vecCentre, fRadius, m_matFrame, batch);
    batch.m_eGeometryType = SGeometryBatch::Leaves;
    batch.m_bWindLeaf2 = GetWindGroupCount() == 2;
    batch.m_nMaterialId = m_nMaterial;
    batch.m_nMeshLod = pLevel->m_nLodValue;
    batch.m_nMeshAssetId = m_nMesh;

    // The parent's bone id is written into the skin itself, since the batch carries no more than a
    // pointer to it.
    main.SetVertexId(nBone);
    batch.m_pMesh = &main;
    geometry.AddBatch(batch);
    if (pLevel->m_back.m_uiNumVertices > 0 && pLevel->m_back.m_uiNumIndices > 0)
    {
        pLevel->m_back.SetVertexId(nBone);
        // The batch is reused for the back skin: material and mesh change, while the bounds, wind
        // and level settings filled in above carry over.
        batch.m_nMaterialId = m_nBackMaterial;
        batch.m_pMesh = &pLevel->m_back;
        geometry.AddBatch(batch);
    }
}

// ---- Collision clusters ----

void CLeafMeshNode::AddToLeafCluster(std::map<std::array<float, 3>, SLeafCluster>& clusters, bool bRestore)
{
    if (!IsShownForLeafClusters(*this))
        return;
    const CTreeModel* pModel = LeafModel();
    const SSingleLeafCollision settings = ReadSingleLeafCollision(*this);
    if (!TakesPartInLeafClusters(settings, pModel != nullptr && pModel->IsShadePruning()) || m_aLod0.IsEmpty())
        return;
    SLeafClusterMember member;
    if (!MakeSingleLeafMember(*this, m_aLod0.m_main, settings, bRestore, member))
        return;
    member.m_uSkipParent = ParamBool(R_COLLISION_IGNORE_PARENT) ? 1 : 0;
    FitLeafClusterBox(member);
    // The threshold is a share of the largest box edge, taken after the box is fitted: 0.25 on an
    // edge of 4 gives 1.
    member.m_fEdgeThreshold = ParamFloat(R_COLLISION_PIVOT_THRESHOLD) * LargestBoxEdge(member);
    // Leaves whose parents yield the same key gather in one cluster; the map creates it when the
    // first member arrives.
    clusters[LeafClusterKey(GetParentNode())].AddMember(member, settings.m_nStyle, 0);
}

// The arguments are ignored because a single leaf has no members to pick from: the whole leaf is
// marked.
void CLeafMeshNode::RemoveCollisionMember(int /*nCount*/, int /*nIndex*/, bool /*bFlag*/)
{
    MarkCollided();
    ClearMeshVertexAttributes();
}
