#include "nodes/CNode.h"

#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "mesh/CSkinRayIndex.h"
#include "mesh/SSkinMesh.h"

#include <algorithm>
#include <cfloat>
#include <vector>

float CNode::GetStartPercent() const
{
    return std::clamp(m_fAbsoluteStartPercent + GetCommonEditValue(CE_POSITION), 0.0f, 1.0f);
}

CNode* CNode::GetSkinOwner()
{
    return this;
}

bool CNode::IntersectSkinRay(const SVector3& /*vecOrigin*/, const SVector3& /*vecDirection*/, float /*fMinDistance*/,
                             SMeshVertex& /*vertex*/, SMeshVertexExtra& /*extra*/, std::uint32_t /*uiKey*/,
                             float /*fMaxDistance*/, const void* /*pHint*/, std::int32_t& /*nTriangle*/)
{
    return false;
}

const SSkinMesh* CNode::GetSkinSearchedByRays()
{
    return nullptr;
}

bool CNode::CastRayAtSkin(const SSkinMesh& skin, const SVector3& vecOrigin, const SVector3& vecDirection,
                          float fMinDistance, float fMaxDistance, SMeshVertex& vertex, SMeshVertexExtra& extra,
                          std::int32_t& nTriangle)
{
    return CastRayAtSkin(skin, nullptr, vecOrigin, vecDirection, fMinDistance, fMaxDistance, vertex, extra, nTriangle);
}

bool CNode::CastRayAtSkin(const SSkinMesh& skin, const CSkinRayIndex* pIndex, const SVector3& vecOrigin,
                          const SVector3& vecDirection, float fMinDistance, float fMaxDistance, SMeshVertex& vertex,
                          SMeshVertexExtra& extra, std::int32_t& nTriangle)
{
    if (skin.m_uiNumIndices < 3 || skin.m_pVertices == nullptr || skin.m_pVertexExtras == nullptr ||
        vecDirection.LengthSquared() == 0.0f)
        return false;
    SMeshVertex hit;
    SMeshVertexExtra hitExtra;
    float t = 0.0f;
    if (pIndex != nullptr)
    {
        std::uint32_t uiFirstIndex = 0;
        float u = 0.0f;
        float v = 0.0f;
        if (!pIndex->FindNearest(vecOrigin, vecDirection, uiFirstIndex, t, u, v))
            return false;
        skin.InterpolateRayHit(uiFirstIndex, u, v, false, hit, hitExtra);
    }
    else if (!skin.IntersectRay(vecOrigin, vecDirection, hit, hitExtra, t, FLT_MAX, 0, false, false, 1.0f))
        return false;
    const float fDistance = t * vecDirection.Length();
    if (fDistance < fMinDistance || (fMaxDistance >= 0.0f && fDistance > fMaxDistance))
        return false;
    vertex = hit;
    extra.m_afValues7[0] = hitExtra.m_afValues7[0];
    extra.m_afValues7[1] = hitExtra.m_afValues7[1];
    nTriangle = 0;
    return true;
}

bool CNode::GetClosestSkinPoint(const SVector3& vecPoint, const SVector3& vecDirection, SMeshVertex& hit,
                                SMeshVertexExtra& extra)
{
    CNode* pOwner = GetSkinOwner();
    if (pOwner == nullptr || vecDirection.LengthSquared() == 0.0f)
        return false;
    const SVector3 vecUnit = vecDirection.Normalized();
    // The direction's length is how far from the point the skin is looked for.
    const float fReach = vecDirection.Length();
    bool bFound = false;
    float fBest = 0.0f;
    // Skins are hit from outside: each probe starts beyond the point and comes back toward it.
    for (const float fSide : {1.0f, -1.0f})
    {
        SMeshVertex vertex;
        SMeshVertexExtra vertexExtra;
        std::int32_t nTriangle = -1;
        const SVector3 vecOrigin = vecPoint + vecUnit * (fSide * fReach);
        if (!pOwner->IntersectSkinRay(vecOrigin, vecUnit * -fSide, 0.0f, vertex, vertexExtra, GetHierarchyKey(),
                                      fReach, nullptr, nTriangle))
            continue;
        const float fDistance = (vertex.m_vecPosition - vecPoint).LengthSquared();
        if (!bFound || fDistance < fBest)
        {
            bFound = true;
            fBest = fDistance;
            hit = vertex;
            extra = vertexExtra;
        }
    }
    return bFound;
}

SVector3 CNode::GetSurfaceColor(float fPosition, int nAnchorIndex, bool /*bFlag*/,
                                const SVector3& vecChildStart) const
{
    const std::array<float, 3> afColor = GetColorAt(fPosition, nAnchorIndex, false, vecChildStart);
    return SVector3(afColor[0], afColor[1], afColor[2]);
}

bool CNode::GetChildWindAnchor(int /*nAnchorIndex*/, bool /*bUseAnchor*/, SVector3& /*vecAnchor*/,
                               float& /*fWeight*/, float& /*fKey*/, float& /*fRandom*/) const
{
    return false;
}

SVector3 CNode::GetGamesWindValue(int /*nLevel*/, float /*fPosition*/) const
{
    return SVector3();
}

bool CNode::IsStartNode() const
{
    return IsTreeRoot();
}

bool CNode::HasStitchRing() const
{
    return false;
}

bool CNode::ShapesChildStart() const
{
    return false;
}

void CNode::GetStitchRing(int /*nLevel*/, std::vector<SMeshVertex>& /*aRing*/) const
{
}

float CNode::GetStitchRingAngle(int /*nLevel*/, int /*k*/, float /*fFraction*/, int /*n*/) const
{
    return 0.0f;
}

void CNode::PrepareStitchRays()
{
}

float CNode::CastStitchRay(const SVector3& /*vecOrigin*/, const SVector3& /*vecDirection*/,
                           const SVector3& /*vecSecond*/, SMeshVertex& /*hit*/)
{
    return 0.0f;
}

float CNode::GetStitchBlend(float /*fDistance*/) const
{
    return 0.0f;
}

bool CNode::HasStitchableGeometry() const
{
    return false;
}

bool CNode::GetStitchMeshes(int /*nLod*/, const SSkinMesh*& pSource, SSkinMesh*& pMesh)
{
    pSource = nullptr;
    pMesh = nullptr;
    return false;
}

std::int32_t CNode::GetStitchMaterial() const
{
    return -1;
}

bool CNode::NeedsStitchBake() const
{
    return false;
}

bool CNode::HasBandMesh() const
{
    return false;
}

void CNode::SetUseBakeTangentMesh(bool /*bUse*/)
{
}

bool CNode::ApplyConversionPlacement(const SVector3& /*vecPosition*/, const SMatrix3x3& /*matOrientation*/)
{
    return false;
}

void CNode::SetStitchedTriangleCount(std::int32_t /*nCount*/)
{
}

bool CNode::GetChildBlendSettings(float& /*fInset*/, float& /*fLength*/, float& /*fReach*/) const
{
    return false;
}

float CNode::GetChildShapingValue(float /*fPosition*/) const
{
    return 0.0f;
}

const CNode* CNode::GetExtensionRoot() const
{
    const CNode* pNode = this;
    while (pNode->TestState(NS_EXTENSION))
    {
        const CNode* pParent = pNode->GetParentNode();
        if (pParent == nullptr)
            break;
        pNode = pParent;
    }
    return pNode;
}

bool CNode::KeepsChildrenOnFailure() const
{
    return IsTargetOrConversionNode();
}

bool CNode::ConformsChildren(float& /*fInset*/, float& /*fBandLength*/, float& /*fReach*/) const
{
    return false;
}

float CNode::GetConformWeight(float /*fFraction*/) const
{
    return 0.0f;
}

bool CNode::ExtensionsUseBranchMaterial() const
{
    return false;
}
