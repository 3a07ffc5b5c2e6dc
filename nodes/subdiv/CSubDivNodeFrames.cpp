/*
 * Reads the ring list m_vecRings to place children on the limb, to split the limb into bones and
 * to turn a picking ray into a position and an angle. GetAttachmentFrame does the placement, and
 * GetSurfaceCoordinates calls it for the frame at the spine point nearest the ray's origin.
 * BuildBones fills m_vecBones, which GetBoneIdAt searches; while that list is empty, bone ids come
 * from the parent node. Positions along the limb are compared with the rings' m_fPositionFraction.
 */
#include "nodes/subdiv/CSubDivNode.h"

#include "framework/ZelBezierSpline.h"
#include "model/generators/CGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace
{
// What a child learns about where on the limb it sits: the lower ring and the distance past it.
struct SSubDivSegment
{
    std::int32_t m_nRing = 0;
    float m_fDistance = 0.0f;
};

// Blending two rotations element by element does not give a rotation: halfway between frames 90
// degrees apart, the turned rows shrink to about 0.71 of unit length. Orthonormalize restores
// perpendicular unit rows.
SMatrix3x3 SubDivBlendFrames(const SMatrix3x3& a, const SMatrix3x3& b, float f)
{
    SMatrix3x3 m;
    for (int i = 0; i < 9; ++i)
        m.m_afData[i] = a.m_afData[i] + (b.m_afData[i] - a.m_afData[i]) * f;
    m.Orthonormalize();
    return m;
}
} // namespace

// Blends the two rings around fPosition by the share c from FindRingSpan, then turns the frame and
// applies the sink. When it returns false, none of the outputs has been written.
bool CSubDivNode::GetAttachmentFrame(float fPosition, float fAngle, int /*nAnchorIndex*/, SVector3& vecPosition,
                                     SMatrix3x3& matFrame, SMatrix3x3& matParentFrame, float& fAttachValue,
                                     float& fAttachRadius, void* pDetails, std::uint32_t /*uiSeedId*/,
                                     CGenerator* /*pGenerator*/, bool /*bFlag*/)
{
    if (m_bIntersectionFailed)
        return false;
    std::size_t j = 0;
    std::size_t k = 0;
    float c = 0.0f;
    if (!FindRingSpan(fPosition, j, k, c))
        return false;
    const SSpinePoint& a = m_vecRings[j];
    const SSpinePoint& b = m_vecRings[k];
    SSubDivSegment segment;
    segment.m_nRing = std::int32_t(j);
    segment.m_fDistance = (b.m_fLength - a.m_fLength) * c;
    vecPosition = a.m_vecPosition + (b.m_vecPosition - a.m_vecPosition) * c;
    matFrame = SubDivBlendFrames(a.m_mFrame, b.m_mFrame, c);
    const float e = fAngle * 360.0f * 0.017453292f;
    // Both rows are copied first, because row 0 is overwritten before row 1 is computed from the
    // pair. fAngle counts whole turns: 0.25 gives 90 degrees, so row 0 becomes the old row 1 and
    // row 1 becomes minus the old row 0. Row 2 keeps its direction.
    const SVector3 X = matFrame.GetRow(0);
    const SVector3 Y = matFrame.GetRow(1);
    matFrame.SetRow(0, X * std::cos(e) + Y * std::sin(e));
    matFrame.SetRow(1, Y * std::cos(e) - X * std::sin(e));
    matParentFrame = matFrame;
    fAttachValue = a.m_fLength + (b.m_fLength - a.m_fLength) * c + GetDistanceOffset();
    fAttachRadius = (a.m_fRadius + (b.m_fRadius - a.m_fRadius) * c) * 0.85f;
    const float s = GetSink();
    // The whole limb shifts along one axis, that of ring 1, whatever fPosition is. BuildBones
    // moves its bone ends by the same vector, so children and bones stay aligned.
    if (s != 0.0f && m_vecRings.size() >= 2)
        vecPosition -= m_vecRings[1].m_mFrame.GetRow(2) * s;
    // Callers hand in a zeroed record large enough for any node type's details.
    if (pDetails != nullptr)
        std::memcpy(pDetails, &segment, sizeof(segment));
    return true;
}

std::uint32_t CSubDivNode::GetBoneIdAt(float fPosition)
{
    if (fPosition > 0.0f && !m_vecBones.empty())
    {
        std::uint32_t uiId = 0;
        for (const SBoneRecord& bone : m_vecBones)
        {
            // Relies on bones sorted by start position, as BuildBones leaves them. With starts 0,
            // 0.3 and 0.6, position 0.5 stops at the third bone and yields the id of the second.
            if (fPosition < bone.m_fPosition)
                break;
            uiId = bone.m_uiID;
        }
        if (uiId != 0)
            return uiId;
    }
    // Positions at or below zero, and limbs without bones of their own, take the bone the parent
    // has where this node sits.
    CNode* pParent = GetParentNode();
    return pParent != nullptr ? pParent->GetChildBoneId(GetPositionAlong(), m_uiSeedId) : 0u;
}

void CSubDivNode::BuildBones(SBoneRecord& parentBone, std::uint32_t& uiNextId, float fValue, bool bFlag)
{
    // An inactive generator leaves the earlier m_vecBones in place and does not descend to the
    // children.
    if (m_pGenerator != nullptr && !m_pGenerator->IsActive())
        return;
    m_vecBones.clear();
    if (!IsActiveInHierarchy(false))
    {
        CNode::BuildBones(parentBone, uiNextId, fValue, bFlag);
        return;
    }
    int nBones = 0;
    if (ParamEnum(R_PHYSICS_BONE_STYLE) == 1)
    {
        const float fScalar = GetSizeScalar();
        // In this style the setting is a count per length, with the size scalar divided out so
        // that resizing does not change the number of bones. A setting of 2 on a length of 50
        // gives 2 * 50 * 0.04 = 4 bones.
        const float L = fScalar != 0.0f ? m_fSpineLength / fScalar : 0.0f;
        nBones = std::max(int(GetBonesSetting() * L * 0.04f + 0.5f), 0);
    }
    else
    {
        nBones = std::max(int(GetBonesSetting()), 0);
    }
    if (nBones == 0 || m_vecQuads.empty() || m_vecRings.empty())
    {
        CNode::BuildBones(parentBone, uiNextId, fValue, bFlag);
        return;
    }
    const float rs = ParamFloat(R_PHYSICS_RADIUS_SCALAR);
    const float ls = ParamFloat(R_PHYSICS_LENGTH_SCALAR);
    const float fDensity = ParamFloat(R_PHYSICS_DENSITY);
    const SVector3 o = m_vecRings.size() > 1 ? m_vecRings[1].m_mFrame.GetRow(2) * -GetSink() : SVector3();
    std::vector<float> afEnds;
    const ZelBezierSpline* pCurve = m_pGenerator != nullptr ? m_pGenerator->GetPropertyCurve(R_PHYSICS_BONES) : nullptr;
    if (pCurve != nullptr)
        m_aParameters[R_PHYSICS_BONES].EvaluateCurve(unsigned(nBones), afEnds, pCurve, m_vecEdits, false);
    // n bones need n + 1 ends. Without a curve result of that size the ends are spaced evenly, so
    // 4 bones get 0, 0.25, 0.5, 0.75 and 1.
    if (afEnds.size() != std::size_t(nBones) + 1)
    {
        afEnds.resize(std::size_t(nBones) + 1);
        for (int i = 0; i <= nBones; ++i)
            afEnds[std::size_t(i)] = float(i) / float(nBones);
    }
    for (float& f : afEnds)
        f *= ls;

    std::size_t g = 0;
    const SBoneRecord* pParent = &parentBone;
    // pParent points into m_vecBones, so the vector must not reallocate inside the loop. Each end
    // adds at most one bone, which makes this reserve sufficient.
    m_vecBones.reserve(afEnds.size());
    for (float p : afEnds)
    {
        // Bone ends snap to rings: the first ring at or past p is taken, or the last ring if none
        // reaches it. With rings every 0.25, an end at 0.3 lands on the ring at 0.5.
        std::size_t i = m_vecRings.size() - 1;
        for (std::size_t r = g; r < m_vecRings.size(); ++r)
        {
            if (m_vecRings[r].m_fPositionFraction >= p)
            {
                i = r;
                break;
            }
        }
        // The end at 0 normally lands on ring 0 and adds nothing, and ends that fall on the same
        // ring merge. There can therefore be fewer bones than were asked for.
        if (i == g)
            continue;
        float fMass = 0.0f;
        for (std::size_t k = g + 1; k <= i; ++k)
        {
            const SSpinePoint& a = m_vecRings[k - 1];
            const SSpinePoint& b = m_vecRings[k];
            // Each ring span counts as a cylinder with the mean of its two radii, and the curves
            // are read at the lower ring. Radii 1 and 0.5 over a length of 2 at density 1, with no
            // scaling, give pi * 0.75 * 0.75 * 2, about 3.53.
            const float r = (a.m_fRadius + b.m_fRadius) * 0.5f * (ParamCurve(a.m_fPositionFraction, R_PHYSICS_RADIUS_SCALAR) * rs);
            fMass += (b.m_vecPosition - a.m_vecPosition).Length() *
                     (ParamCurve(a.m_fPositionFraction, R_PHYSICS_DENSITY) * fDensity) * std::numbers::pi_v<float> * r * r;
        }
        SBoneRecord bone;
        bone.m_uiID = ++uiNextId;
        bone.m_nParentID = std::int32_t(pParent->m_uiID);
        bone.m_vecStart = m_vecRings[g].m_vecPosition + o;
        bone.m_vecEnd = m_vecRings[i].m_vecPosition + o;
        float fRadius = std::max(m_vecRings[i].m_fRadius, m_vecRings[g].m_fRadius);
        if (fRadius == 0.0f)
            fRadius = 0.05f * m_fRingSpineLength;
        bone.m_fRadius = fRadius * ParamCurve(m_vecRings[g].m_fPositionFraction, R_PHYSICS_RADIUS_SCALAR) * rs;
        bone.m_fMass = std::max(fMass, 0.0001f);
        bone.m_bBreakable = false;
        bone.m_fPosition = m_vecRings[g].m_fPositionFraction;
        m_vecBones.push_back(bone);
        pParent = &m_vecBones.back();
        g = i;
    }
    for (ZelDisplayObject* pChild : GetChildList())
    {
        CNode* pNode = CNode::AsNodeObject(pChild);
        if (pNode == nullptr)
            continue;
        const float x = pNode->GetPositionAlong();
        SBoneRecord* pBone = &parentBone;
        for (SBoneRecord& bone : m_vecBones)
        {
            // Chooses the last bone that starts at or before the child, and falls back to the
            // parent's bone if there is none. uiNextId is passed by reference, so numbering
            // continues through the children.
            if (bone.m_fPosition <= x)
                pBone = &bone;
        }
        pNode->BuildBones(*pBone, uiNextId, fValue, bFlag);
    }
}

void CSubDivNode::GatherWindStatistics(SVector3& vecSum, int& nCount, std::array<float, 4>& afMaxLengths)
{
    // Only level 1 nodes that are placed and neither removed nor culled count here. The base call
    // below runs regardless.
    if (TestState(NS_VALID_POSITION) && !TestState(NS_REMOVED) && !TestState(NS_CULLED) && m_nWindLevel == 1)
    {
        vecSum += m_vecStartPosition;
        ++nCount;
        afMaxLengths[0] = std::max(afMaxLengths[0], m_fSpineLength);
    }
    CNode::GatherWindStatistics(vecSum, nCount, afMaxLengths);
}

bool CSubDivNode::GetSurfaceCoordinates(const SVector3& vecPoint, float& fPosition, float& fAngle, int& nKind,
                                        const SVector3& vecAxis1, const SVector3& vecAxis2,
                                        const SVector3& vecDirection) const
{
    nKind = 0;
    if (m_vecRings.empty())
        return false;
    // The ring spine's point nearest to the ray's origin.
    float fBest = -1.0f;
    float t = 0.0f;
    // The second half of the condition lets a single ring through once. Both ends are then the
    // same ring, l2 is 0 and f stays 0.
    for (std::size_t r = 0; r + 1 < m_vecRings.size() || (r == 0 && m_vecRings.size() == 1); ++r)
    {
        const SSpinePoint& a = m_vecRings[r];
        const SSpinePoint& b = m_vecRings[std::min(r + 1, m_vecRings.size() - 1)];
        const SVector3 ab = b.m_vecPosition - a.m_vecPosition;
        const float l2 = ab.Dot(ab);
        const float f = l2 > 0.0f ? std::clamp((vecPoint - a.m_vecPosition).Dot(ab) / l2, 0.0f, 1.0f) : 0.0f;
        const float fDistance = (a.m_vecPosition + ab * f - vecPoint).Length();
        if (fBest < 0.0f || fDistance < fBest)
        {
            fBest = fDistance;
            t = a.m_fPositionFraction + (b.m_fPositionFraction - a.m_fPositionFraction) * f;
        }
    }
    SVector3 S;
    SMatrix3x3 F;
    SMatrix3x3 matSecond;
    float fValue = 0.0f;
    float fRadius = 0.0f;
    if (!const_cast<CSubDivNode*>(this)->GetAttachmentFrame(t, 0.0f, -1, S, F, matSecond, fValue, fRadius, nullptr,
                                                            0u, nullptr, false))
        return false;
    fPosition = t;
    const SVector3 n = vecAxis2.Cross(vecAxis1).Normalized();
    const float fOffset = -n.Dot(S);
    const float fFacing = n.Dot(vecDirection);
    // The ray has to run against the plane's normal; a parallel ray would also divide by zero
    // below.
    if (fFacing >= 0.0f)
        return false;
    // Starting 100 direction lengths back lets a point already past the plane still meet it at a
    // positive s.
    const SVector3 B = vecPoint - vecDirection * 100.0f;
    const float s = -(n.Dot(B) + fOffset) / fFacing;
    if (s < 0.0f)
        return false;
    const SVector3 H = B + vecDirection * s;
    SMatrix3x3 matInverse = F;
    matInverse.Invert();
    const SVector3 l = matInverse.Transform(H - S);
    // The angle comes out in turns from -0.5 to 0.5: a hit along local Y gives 0, one along local
    // X gives -0.25.
    fAngle = -std::atan2(l.x, l.y) / 6.2831855f;
    return true;
}
