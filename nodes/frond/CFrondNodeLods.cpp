#include "nodes/frond/CFrondNode.h"

#include "framework/SBox.h"
#include "framework/SMeshVertex.h"
#include "model/generators/CGenerator.h"
#include "nodes/IExportGeometrySink.h"
#include "nodes/LeafExport.h"
#include "nodes/SAmbientOcclusionStats.h"
#include "nodes/SExportOptions.h"
#include "nodes/SGeometryBatch.h"

#include <utility>

namespace
{
// Rest positions of a level's front skin: its own positions, or the spine points it hangs on
// (a coarser level dropped, so this one shrinks onto the path as it fades).
void FrondSetRestPositions(SSkinMesh& skin, bool bToSpine)
{
    for (std::uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
    {
        SMeshVertex& v = skin.m_pVertices[i];
        const SVector3 vecRest = bToSpine ? SVector3(v.m_afAnchor[0], v.m_afAnchor[1], v.m_afAnchor[2])
                                          : v.m_vecPosition;
        v.m_afLodData[0] = vecRest.x;
        v.m_afLodData[1] = vecRest.y;
        v.m_afLodData[2] = vecRest.z;
    }
}
} // namespace

SLodSkinPair* CFrondNode::GetLodLevel(int nLod)
{
    if (nLod == 0)
        return &m_lod0;
    if (nLod < 0 || std::size_t(nLod) > m_aLods.size())
        return nullptr;
    return m_aLods[std::size_t(nLod - 1)].get();
}

const SLodSkinPair* CFrondNode::GetLodLevel(int nLod) const
{
    return const_cast<CFrondNode*>(this)->GetLodLevel(nLod);
}

SSkinMesh* CFrondNode::GetGeometryPartBuffer(int nPart, int nLod)
{
    SLodSkinPair* pLevel = GetLodLevel(nLod);
    if (pLevel == nullptr)
        return nullptr;
    if (nPart == 0)
        return &pLevel->m_main;
    if (nPart == 1)
        return &pLevel->m_back;
    return nullptr;
}

void CFrondNode::CollectLodParts(int nLod, std::vector<SSkinMesh*>& apParts)
{
    SLodSkinPair* pLevel = GetLodLevel(nLod);
    if (pLevel == nullptr || pLevel->IsEmpty() || IsRemoved())
        return;
    for (SSkinMesh* pSkin : {&pLevel->m_main, &pLevel->m_back})
    {
        if (pSkin->m_uiNumVertices > 0 && pSkin->m_uiNumIndices > 0)
            apParts.push_back(pSkin);
    }
}

void CFrondNode::CollectRenderParts(std::vector<SSkinMesh*>& apParts)
{
    if (TestState(NS_DELETED) || IsHidden() || (m_pGenerator != nullptr && m_pGenerator->IsHidden()))
        return;
    CollectLodParts(0, apParts);
}

void CFrondNode::SetLodCount(int nCount)
{
    m_aLods.clear();
    for (int i = 1; i < nCount; ++i)
        m_aLods.push_back(std::make_unique<SLodSkinPair>());
    m_lod0.SetEmpty(false);
}

float CFrondNode::GetLodWeight() const
{
    return ParamFloat(R_DYNAMIC_LOD_WEIGHT);
}

void CFrondNode::BuildLodGeometry(int nLod, float fFraction, bool bDropped, const SAmbientOcclusionStats& /*frame*/,
                                  float /*fScale*/, float /*fNextScale*/, bool /*bFirstPass*/)
{
    BuildFrondLod(nLod, fFraction, bDropped);
}

void CFrondNode::BuildFrondLod(int nLod, float fX, bool bDropped)
{
    SLodSkinPair* pPair = GetLodLevel(nLod);
    if (pPair == nullptr)
        return;
    const SSkinMesh& full = m_lod0.m_main;
    const bool bBuilt = full.m_uiNumVertices > 0 && full.m_pVertices[0].m_vecNormal.LengthSquared() > 0.0f;
    if (!TestState(NS_VALID_POSITION) || !bBuilt)
    {
        pPair->SetEmpty(true);
        pPair->m_main.ResetCounts();
        return;
    }
    if (nLod > 0)
    {
        // The level's own path from the parent's level; the full-detail path stays for handles.
        std::vector<SFrondPathPoint> aFullPath = std::move(m_aPath);
        const float fFullWidth = m_fLargestWidth;
        ClearPath();
        // Mesh fronds on a parent with levels of its own keep to its full-detail spine.
        CNode* pParent = GetParentNode();
        const int nPathLevel = m_nMesh != 0 && pParent != nullptr && pParent->LodKind() != 0 ? 0 : nLod;
        if (BuildFrondPath(pParent, nPathLevel))
            BuildPair(*pPair, nLod, fX);
        else
            pPair->Reset();
        m_aPath = std::move(aFullPath);
        m_fLargestWidth = fFullWidth;
        SetState(NS_VALID_POSITION, true);
    }
    SLodSkinPair* pFiner = nLod > 0 ? GetLodLevel(nLod - 1) : nullptr;
    if (bDropped)
    {
        pPair->SetEmpty(true);
        if (pFiner != nullptr)
            FrondSetRestPositions(pFiner->m_main, true);
        return;
    }
    if (pFiner != nullptr)
        FrondSetRestPositions(pFiner->m_main, false);
    if (fX >= 1.0f)
    {
        pPair->SetEmpty(false);
        FrondSetRestPositions(pPair->m_main, false);
    }
}

void CFrondNode::SubmitRenderBatches(int nKey, int nRow, int nBucket, int nBucketCount, bool bForce)
{
    if (TestState(NS_BATCHES_SUBMITTED) && !bForce)
        return;
    if (TestState(NS_DELETED) || TestState(NS_STRUCTURE_DIRTY) || TestState(NS_GEOMETRY_DIRTY) ||
        !IsDrawable(false) || IsHidden() || m_pGenerator == nullptr || m_pGenerator->IsHidden())
        return;
    if (nBucket != m_nRandomBucket % std::max(nBucketCount, 1))
        return;
    SLodSkinPair* pLevel = GetLodLevel(nRow);
    if (pLevel == nullptr || pLevel->IsEmpty() || pLevel->m_main.m_uiNumIndices == 0)
        return;
    SBox box;
    GetBoundingBox(box);
    pLevel->m_main.SetBounds(box);
    constexpr std::int32_t knFrondShaderClass = 8;
    m_pGenerator->AddRenderBatch(knFrondShaderClass, nKey, 4, nRow, nBucket, std::uint32_t(m_nMaterial),
                                 &pLevel->m_main, 0, 0, 0);
    if ((m_uFrondFlags & FF_BACK_MATERIAL) != 0 && pLevel->m_back.m_uiNumIndices > 0)
        m_pGenerator->AddRenderBatch(knFrondShaderClass, nKey, 4, nRow, nBucket, std::uint32_t(m_nBackMaterial),
                                     &pLevel->m_back, 0, 0, 0);
    SetState(NS_BATCHES_SUBMITTED, true);
}

void CFrondNode::AddGeometryBatches(IExportGeometrySink& geometry)
{
    const SExportOptions& options = geometry.GetExportOptions();
    if (!IsLeafInExportGrouping(*this, options))
        return;
    SLodSkinPair* pLevel = GetLodLevel(options.m_nCurrentLod);
    if (pLevel == nullptr || pLevel->IsEmpty())
        return;
    SSkinMesh& front = pLevel->m_main;
    if (front.m_uiNumIndices == 0 || front.m_uiNumVertices == 0 ||
        front.m_pVertices[0].m_vecNormal.LengthSquared() == 0.0f)
        return;
    // The fronds bend with the bone of the branch they hang on.
    const std::uint32_t uiBone = GetBoneIdAt(GetPositionAlong());
    CGenerator* pGenerator = GetGenerator();
    SGeometryBatch batch;
    batch.m_nLod = options.m_nCurrentLod;
    batch.m_pNode = this;
    batch.m_pGenerator = pGenerator;
    batch.m_eGeometryType = SGeometryBatch::Fronds;
    batch.m_fLightmapScale = ParamFloat(R_LIGHTMAP_WEIGHT);
    batch.m_pLightmapParameter = &m_aParameters[std::size_t(R_LIGHTMAP_WEIGHT)];
    batch.m_pLightmapCurve = pGenerator != nullptr ? pGenerator->GetPropertyCurve(R_LIGHTMAP_WEIGHT) : nullptr;
    batch.m_nMaterialId = m_nMaterial;
    batch.m_nPartIndex = 0;
    front.SetVertexId(std::int32_t(uiBone));
    batch.m_pMesh = &front;
    geometry.AddBatch(batch);
    if ((m_uFrondFlags & FF_BACK_MATERIAL) != 0 && pLevel->m_back.m_uiNumIndices > 0)
    {
        pLevel->m_back.SetVertexId(std::int32_t(uiBone));
        batch.m_nMaterialId = m_nBackMaterial;
        batch.m_nPartIndex = 1;
        batch.m_pMesh = &pLevel->m_back;
        geometry.AddBatch(batch);
    }
}
