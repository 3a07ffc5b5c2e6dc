#include "nodes/leafmesh/CLeafMeshNode.h"

#include "framework/SMeshVertex.h"
#include "mesh/SSkinMesh.h"
#include "nodes/SAmbientOcclusionStats.h"
#include "nodes/LeafLodMorph.h"

#include <numbers>

const SLodSkinPair* CLeafMeshNode::GetLodLevel(int nLod) const
{
    if (nLod == 0)
        return &m_aLod0;
    if (nLod < 0 || std::size_t(nLod) > m_aExtraLods.size())
        return nullptr;
    return m_aExtraLods[std::size_t(nLod - 1)].get();
}

SSkinMesh* CLeafMeshNode::GetGeometryPartBuffer(int nPart, int nLod)
{
    SLodSkinPair* pLevel = const_cast<SLodSkinPair*>(GetLodLevel(nLod));
    if (pLevel == nullptr)
        return nullptr;
    if (nPart == 0)
        return &pLevel->m_main;
    if (nPart == 1)
        return &pLevel->m_back;
    return nullptr;
}

void CLeafMeshNode::CollectLodParts(int nLod, std::vector<SSkinMesh*>& apParts)
{
    SLodSkinPair* pLevel = const_cast<SLodSkinPair*>(GetLodLevel(nLod));
    if (pLevel == nullptr || pLevel->IsEmpty() || IsRemoved())
        return;
    for (SSkinMesh* pSkin : {&pLevel->m_main, &pLevel->m_back})
    {
        if (pSkin->m_uiNumVertices > 0 && pSkin->m_uiNumIndices > 0)
            apParts.push_back(pSkin);
    }
}

void CLeafMeshNode::SetLodCount(int nCount)
{
    m_aExtraLods.clear();
    for (int i = 1; i < nCount; ++i)
        m_aExtraLods.push_back(std::make_unique<SLodSkinPair>());
    m_aLod0.SetEmpty(false);
}

float CLeafMeshNode::GetLeafArea() const
{
    const float fHalf = m_fSize * 0.5f;
    return std::numbers::pi_v<float> * fHalf * fHalf;
}

float CLeafMeshNode::GetLodWeight() const
{
    return ParamFloat(R_DYNAMIC_LOD_WEIGHT);
}

void CLeafMeshNode::BuildLodGeometry(int nLod, float fFraction, bool bCollapse, const SVector3& vecCollapsePoint,
                                     float fCurrentSize, float fNextSize)
{
    SLodSkinPair* pLevel = const_cast<SLodSkinPair*>(GetLodLevel(nLod));
    if (pLevel == nullptr)
        return;
    const SSkinMesh& lod0 = m_aLod0.m_main;
    const bool bBuilt = lod0.m_uiNumVertices > 0 && lod0.m_pVertices[0].m_vecNormal.LengthSquared() > 0.0f;
    if (!bBuilt)
    {
        pLevel->SetEmpty(true);
        return;
    }
    if (nLod >= 1)
        BuildLeafMesh(m_nMesh, *pLevel, fFraction, m_matLeaf, m_fSeasonPhase, m_vecHitNormal, SVector3());

    if (!bCollapse)
    {
        pLevel->SetEmpty(false);
        ScaleLeafLodAboutCollapsePoint(pLevel->m_main, vecCollapsePoint, ParamFloat(R_DYNAMIC_LOD_SCALE_FACTOR),
                                       fCurrentSize, fNextSize);
        return;
    }

    pLevel->SetEmpty(true);
    if (nLod < 1)
        return;
    SLodSkinPair* pPrevious = const_cast<SLodSkinPair*>(GetLodLevel(nLod - 1));
    if (pPrevious == nullptr || pPrevious->IsEmpty())
        return;
    // The coarser level is gone: the finer one morphs toward the collapse point.
    MorphLeafLodTowardCollapsePoint(pPrevious->m_main, vecCollapsePoint);
}

void CLeafMeshNode::BuildLodGeometry(int nLod, float fFraction, bool bCulled, const SAmbientOcclusionStats& frame, float fScale,
                          float fNextScale, bool /*bFirstPass*/)
{
    BuildLodGeometry(nLod, fFraction, bCulled, frame.m_vecCentre, fScale, fNextScale);
}
