/*
 * Keeps a leaf mesh's detail levels, each a pair of meshes, and prepares their vertices for
 * morphing from one level to the next. Level 0 is a member and the coarser ones live in a
 * resizable list; GetLodLevel hides that split from the other methods. SetLodCount must create the
 * levels before BuildLodGeometry fills them. Build in ascending order, because collapsing a level
 * rewrites the morph targets of the level before it.
 */
#include "nodes/CLeafMeshNode.h"

#include "framework/SMeshVertex.h"
#include "mesh/SSkinMesh.h"

#include <numbers>

const SLodSkinPair* CLeafMeshNode::GetLodLevel(int nLod) const
{
    if (nLod == 0)
        return &m_aLod0;
    // With two extra levels, 1 and 2 are valid and 3 gives null; the negative test must precede
    // the unsigned cast.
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
    // Parts are appended, so entries already in the list stay.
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
    // Destroys the old extra levels, so pointers to them or their meshes dangle. A count of 3
    // creates two; 1 or less leaves just level 0.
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
    // A zero first normal counts as not built yet.
    const bool bBuilt = lod0.m_uiNumVertices > 0 && lod0.m_pVertices[0].m_vecNormal.LengthSquared() > 0.0f;
    if (!bBuilt)
    {
        pLevel->SetEmpty(true);
        return;
    }
    // Level 0 is not rebuilt here, so the scaling below acts on its existing positions.
    if (nLod >= 1)
        BuildLeafMesh(m_nMesh, *pLevel, fFraction, m_matLeaf, m_fSeasonPhase, m_vecHitNormal, SVector3());

    if (!bCollapse)
    {
        pLevel->SetEmpty(false);
        const float f = ParamFloat(R_DYNAMIC_LOD_SCALE_FACTOR);
        // With f = 0.5, sizes 1.5 and 2 give h = 1.25 and g = 1.5; f = 0 gives 1 for both, so
        // nothing scales.
        const float h = (fCurrentSize - 1.0f) * f + 1.0f;
        const float g = (fNextSize - 1.0f) * f + 1.0f;
        SSkinMesh& main = pLevel->m_main;
        for (std::uint32_t i = 0; i < main.m_uiNumVertices; ++i)
        {
            SMeshVertex& vertex = main.m_pVertices[i];
            const SVector3 vecFrom = vertex.m_vecPosition - vecCollapsePoint;
            // Computed from the unscaled position, which is overwritten below.
            const SVector3 vecLod = g <= 0.0f ? vertex.m_vecPosition : vecCollapsePoint + vecFrom * g;
            vertex.m_afLodData[0] = vecLod.x;
            vertex.m_afLodData[1] = vecLod.y;
            vertex.m_afLodData[2] = vecLod.z;
            if (g > 0.0f)
                vertex.m_vecPosition = vecCollapsePoint + vecFrom * h;
        }
        return;
    }

    pLevel->SetEmpty(true);
    if (nLod < 1)
        return;
    SLodSkinPair* pPrevious = const_cast<SLodSkinPair*>(GetLodLevel(nLod - 1));
    if (pPrevious == nullptr || pPrevious->IsEmpty())
        return;
    // The coarser level is gone: the finer one morphs toward the collapse point.
    SSkinMesh& previous = pPrevious->m_main;
    for (std::uint32_t i = 0; i < previous.m_uiNumVertices; ++i)
    {
        SMeshVertex& vertex = previous.m_pVertices[i];
        const SVector3 vecPivot(vertex.m_afAnchor[0], vertex.m_afAnchor[1], vertex.m_afAnchor[2]);
        // Vertices sharing an anchor shrink to one point, three quarters of the way to the
        // collapse point: from 0 towards 4 gives 3.
        const SVector3 vecLod = vecPivot + (vecCollapsePoint - vecPivot) * 0.75f;
        vertex.m_afLodData[0] = vecLod.x;
        vertex.m_afLodData[1] = vecLod.y;
        vertex.m_afLodData[2] = vecLod.z;
    }
}
