#include "nodes/frond/CFrondNode.h"

#include "framework/SMatrix3x3.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "mesh/SSkinMesh.h"
#include "nodes/LeafParameters.h"

#include <algorithm>
#include <cmath>

namespace
{
// v in the frame's rows: how the local adjustment and the frame turns move a vector.
SVector3 FrondTurnByRows(const SMatrix3x3& M, const SVector3& v)
{
    return M.GetRow(0) * v.x + M.GetRow(1) * v.y + M.GetRow(2) * v.z;
}

// Rodrigues' turn of v about the unit axis k by fAngle radians, right-handed.
SVector3 FrondTurnAbout(const SVector3& v, const SVector3& k, float fAngle)
{
    const float c = std::cos(fAngle);
    const float s = std::sin(fAngle);
    return v * c + k.Cross(v) * s + k * (k.Dot(v) * (1.0f - c));
}
} // namespace

void CFrondNode::ApplyLightingAdjustments(SLodSkinPair& pair)
{
    if (ParamEnum(R_LIGHTING_STYLE) == 1)
        ApplyLocalLightingAdjustments(pair);
    else
        ApplyGlobalLightingAdjustments(pair.m_main);
}

void CFrondNode::ApplyLocalLightingAdjustments(SLodSkinPair& pair)
{
    const float fUp = ParamFloat(R_LIGHTING_ADJUSTMENTS_UP);
    const float fRight = ParamFloat(R_LIGHTING_ADJUSTMENTS_RIGHT);
    const float fOut = ParamFloat(R_LIGHTING_ADJUSTMENTS_OUT);
    if (fUp == 0.0f && fRight == 0.0f && fOut == 0.0f)
        return;
    SMatrix3x3 M;
    M.SetIdentity();
    M.RotateX(fUp * 180.0f);
    M.RotateZ(fOut * -180.0f);
    M.RotateY(fRight * 180.0f);
    for (SSkinMesh* pSkin : {&pair.m_main, &pair.m_back})
    {
        for (std::uint32_t i = 0; i < pSkin->m_uiNumVertices; ++i)
        {
            SMeshVertex& v = pSkin->m_pVertices[i];
            v.m_vecNormal = FrondTurnByRows(M, v.m_vecNormal);
            v.m_vecBinormal = FrondTurnByRows(M, v.m_vecBinormal);
            v.m_vecTangent = FrondTurnByRows(M, v.m_vecTangent);
        }
    }
}

void CFrondNode::ApplyGlobalLightingAdjustments(SSkinMesh& skin) const
{
    ApplyLeafGlobalLighting(*this, ReadLeafGlobalLightingOffsets(*this), skin);
}

void CFrondNode::ApplyParentPuffiness(SSkinMesh& skin) const
{
    float k = ParamFloat(R_LIGHTING_PARENT_PUFFINESS_AMOUNT);
    if (k == 0.0f || m_aPath.empty())
        return;
    const bool bReversed = k < 0.0f;
    k = std::fabs(k);
    SVector3 vecAnchor;
    if (!GetParentAnchorPoint(ParamEnum(R_LIGHTING_PARENT_PUFFINESS_ANCHOR), vecAnchor, 0.0f, 0.0f, false, false))
        return;
    const SVector3 z0 = m_aPath.front().m_point.m_mFrame.GetRow(2);
    const float fNear = 0.001f * m_fLargestWidth;
    for (std::uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
    {
        SMeshVertex& v = skin.m_pVertices[i];
        SVector3 D = v.m_vecPosition - vecAnchor;
        if (bReversed)
            D = D * -1.0f;
        // A vertex on the anchor has no direction of its own: it leans the way the frond starts.
        if (D.LengthSquared() < fNear)
            D = z0;
        else
            D.Normalize();
        const SVector3 n = v.m_vecNormal;
        SVector3 vecAxis = n.Cross(D);
        if (vecAxis.Normalize() == 0.0f)
            continue;
        const float fLengths = n.Length() * D.Length();
        float fAngle = 0.0f;
        if (fLengths != 0.0f)
            fAngle = std::acos(std::clamp(n.Dot(D) / fLengths, -1.0f, 1.0f));
        const float fAlong = skin.m_pVertexExtras != nullptr ? skin.m_pVertexExtras[i].m_afValues7[0] : 0.0f;
        const float fPhi = ParamCurve(fAlong, R_LIGHTING_PARENT_PUFFINESS_AMOUNT) * fAngle * k;
        v.m_vecNormal = FrondTurnAbout(v.m_vecNormal, vecAxis, fPhi);
        v.m_vecBinormal = FrondTurnAbout(v.m_vecBinormal, vecAxis, fPhi);
        v.m_vecTangent = FrondTurnAbout(v.m_vecTangent, vecAxis, fPhi);
    }
}
