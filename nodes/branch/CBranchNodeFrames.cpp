/*
 * Answers where something can sit on a branch, and the reverse: which spine position and turn
 * belong to a point in space. Forward queries find the two spine points around a position fraction
 * and blend position, frame, length and radius between them. They read either the polygon spine of
 * level 0 or the smoothed spine of the subdivided skin, and the frame queries that take a
 * generator end with its masks. Reverse queries project the point onto the spine's segments and
 * keep the closest hit. The forward search relies on position fractions that rise along the spine.
 */
#include "nodes/branch/CBranchNode.h"

#include "assets/CAssets.h"
#include "framework/ZelSysApp.h"
#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"
#include "nodes/branch/SSubdivisionSkin.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <numbers>

namespace
{
// Queries compare against a position a hair below the one asked for, so that a point lying exactly
// at the position is found despite rounding.
constexpr float kfFrameLocateSlack = 0.0000001f;
// A child sits a little inside the skin it grows from.
constexpr float kfFrameRadiusShare = 0.85f;

// The first point at or beyond fPosition, its predecessor (the point itself for the first one) and
// the fraction between them.
bool LocateOnSpine(const std::vector<SSpinePoint>& aPoints, float fPosition, int& nBefore, int& nAt, float& fLocal)
{
    // With fractions 0, 0.25 and 0.5, position 0.3 gives nAt 2, nBefore 1 and fLocal 0.2. A
    // position past the last point, or an empty spine, falls out of the loop and answers false.
    for (std::size_t i = 0; i < aPoints.size(); ++i)
    {
        if (aPoints[i].m_fPositionFraction < fPosition - kfFrameLocateSlack)
            continue;
        nAt = int(i);
        nBefore = i == 0 ? 0 : int(i) - 1;
        const float fFrom = aPoints[std::size_t(nBefore)].m_fPositionFraction;
        const float fTo = aPoints[i].m_fPositionFraction;
        // Only the first point is paired with itself, and a share of 1 then avoids dividing by
        // zero. Any other predecessor has failed the test above while this point passed it, so the
        // two fractions differ.
        fLocal = fTo == fFrom ? 1.0f : (fPosition - fFrom) / (fTo - fFrom);
        return true;
    }
    return false;
}

SMatrix3x3 BlendFrames(const SMatrix3x3& a, const SMatrix3x3& b, float fT)
{
    SMatrix3x3 result;
    for (int k = 0; k < 9; ++k)
        result.m_afData[k] = a.m_afData[k] + (b.m_afData[k] - a.m_afData[k]) * fT;
    // A blend of two rotations, element by element, is no rotation: halfway between frames 90
    // degrees apart about Z, the X and Y rows shrink to about 0.707. This restores unit,
    // perpendicular axes.
    result.Orthonormalize();
    return result;
}

float LerpFrameValue(float fA, float fB, float fT)
{
    return fA + (fB - fA) * fT;
}
} // namespace

bool CBranchNode::LocateOnSkinSpine(float fPosition, int& nBefore, int& nAt, float& fLocal) const
{
    return m_pSubdivision && LocateOnSpine(m_pSubdivision->m_vSmoothedSpine, fPosition, nBefore, nAt, fLocal);
}

bool CBranchNode::PassesGeneratorMasks(CGenerator* pGenerator, const SVector3& vecPosition,
                                       const SMatrix3x3& matFrame)
{
    // Masks can only reject. Without a generator, a model, assets or mask ids, the placement
    // passes.
    if (pGenerator == nullptr)
        return true;
    const CTreeModel* pModel = pGenerator->GetModel();
    if (pModel == nullptr || pModel->GetAssets() == nullptr)
        return true;
    std::vector<std::int32_t> anMaskIds;
    pGenerator->GetMaskIds(anMaskIds);
    return anMaskIds.empty() || PassesMasks(vecPosition, matFrame, anMaskIds, *pModel->GetAssets());
}

void CBranchNode::ApplySinkAlongSecondPoint(SVector3& vecPosition) const
{
    const float fSink = GetSink();
    // The shift runs along the second point's Z axis whatever position was asked for, so all
    // attachments on the branch sink by the same vector.
    if (fSink != 0.0f && m_sLod0.m_vSpinePoints.size() >= 2)
        vecPosition -= m_sLod0.m_vSpinePoints[1].m_mFrame.GetRow(2) * fSink;
}

bool CBranchNode::GetFrameAt(float fPosition, float fTurn, SVector3& vecPosition, SMatrix3x3& matFrame,
                             float& fDistance, float& fRadius, SSpineLocation* pLocation, CGenerator* pGenerator)
{
    const std::vector<SSpinePoint>& aPoints = m_sLod0.m_vSpinePoints;
    // A branch without a valid position places nothing, even if its points are still there.
    if (aPoints.empty() || !TestState(NS_VALID_POSITION))
        return false;
    int nBefore = 0;
    int nAt = 0;
    float fLocal = 0.0f;
    if (!LocateOnSpine(aPoints, fPosition, nBefore, nAt, fLocal))
        return false;
    const SSpinePoint& a = aPoints[std::size_t(nBefore)];
    const SSpinePoint& b = aPoints[std::size_t(nAt)];
    vecPosition = a.m_vecPosition + (b.m_vecPosition - a.m_vecPosition) * fLocal;
    matFrame = BlendFrames(a.m_mFrame, b.m_mFrame, fLocal);
    matFrame.RotateZ(fTurn * 360.0f);
    fDistance = LerpFrameValue(a.m_fLength, b.m_fLength, fLocal) + GetDistanceOffset();
    // Radii 2 and 1 at the halfway point give 1.5 * 0.85 = 1.275.
    fRadius = LerpFrameValue(a.m_fRadius, b.m_fRadius, fLocal) * kfFrameRadiusShare;
    if (pLocation != nullptr)
    {
        // The segment is named by the index of its end point, so 0 occurs only at the first spine
        // point.
        pLocation->m_nSegment = nAt;
        pLocation->m_fOffset = fLocal;
    }
    // The masks judge the turned frame. The outputs are already filled when they reject, so
    // callers must go by the returned value.
    return PassesGeneratorMasks(pGenerator, vecPosition, matFrame);
}

bool CBranchNode::GetAttachmentFrame(float fPosition, float fAngle, int /*nAnchorIndex*/, SVector3& vecPosition,
                                     SMatrix3x3& matFrame, SMatrix3x3& matParentFrame, float& fAttachValue,
                                     float& fAttachRadius, void* pDetails, std::uint32_t /*uiSeedId*/,
                                     CGenerator* pGenerator, bool /*bFlag*/)
{
    SSpineLocation location;
    const bool bFound =
        GetFrameAt(fPosition, fAngle, vecPosition, matFrame, fAttachValue, fAttachRadius, &location, pGenerator);
    // The parent frame is a copy that includes the turn by fAngle.
    matParentFrame = matFrame;
    // Callers hand in a zeroed record large enough for any node type's details.
    if (pDetails != nullptr)
        std::memcpy(pDetails, &location, sizeof(location));
    return bFound;
}

bool CBranchNode::GetSubdivisionFrameAt(float fPosition, float fTurn, SVector3& vecPosition, SMatrix3x3& matFrame,
                                        float& fDistance, CGenerator* pGenerator)
{
    if (!m_pSubdivision || m_pSubdivision->m_bIntersectionFailed)
        return false;
    // The cage this branch hands its faces to: the tree's, or the nearest cage node's above it.
    const CNode* pCage = FindOwningCage();
    const std::vector<SSpinePoint>& aSmoothed = m_pSubdivision->m_vSmoothedSpine;
    if (pCage == nullptr || aSmoothed.empty())
        return false;

    const int nLevel = pCage->GetSubdivisionLevel();
    float fRadius = 0.0f;
    // Level 0 has no subdivided surface, so the polygon spine answers. Leaving here also keeps the
    // pull below from dividing by zero.
    if (nLevel == 0)
        return GetFrameAt(fPosition, fTurn, vecPosition, matFrame, fDistance, fRadius, nullptr, pGenerator);

    int nBefore = 0;
    int nAt = 0;
    float fLocal = 0.0f;
    if (!LocateOnSkinSpine(fPosition, nBefore, nAt, fLocal))
        return false;
    const SSpinePoint& a = aSmoothed[std::size_t(nBefore)];
    const SSpinePoint& b = aSmoothed[std::size_t(nAt)];
    const SVector3 vecSmoothed = a.m_vecPosition + (b.m_vecPosition - a.m_vecPosition) * fLocal;

    // The subdivided surface shrinks toward the smoothed spine as the level rises.
    SVector3 vecPolygon;
    SMatrix3x3 matPolygon;
    float fPolygonDistance = 0.0f;
    vecPosition = vecSmoothed;
    // Only the position is used, so no turn is passed. The masks here are those of the branch's
    // own generator; the caller's are tested at the end. If this query fails, the smoothed
    // position set above stands.
    if (GetFrameAt(fPosition, 0.0f, vecPolygon, matPolygon, fPolygonDistance, fRadius, nullptr, m_pGenerator))
    {
        // The pull toward the smoothed spine is 1 - 1/4 = 0.75 at level 1, 1 - 1/10 = 0.9 at level
        // 2 and nears 1 beyond that.
        const float fPull = 1.0f - 1.0f / (float(nLevel + 3) * float(nLevel));
        vecPosition = vecPolygon + (vecSmoothed - vecPolygon) * fPull;
    }
    matFrame = BlendFrames(a.m_mFrame, b.m_mFrame, fLocal);
    matFrame.RotateZ(fTurn * 360.0f);
    fDistance = LerpFrameValue(a.m_fLength, b.m_fLength, fLocal) + GetDistanceOffset();
    // Sinking comes before the masks, so they judge the final position.
    ApplySinkAlongSecondPoint(vecPosition);
    return PassesGeneratorMasks(pGenerator, vecPosition, matFrame);
}

bool CBranchNode::AttachesChildrenAtTip() const
{
    return true;
}

bool CBranchNode::AttachAtEnd(float fPosition, float fAngle, SVector3& vecPosition, SMatrix3x3& matFrame,
                              float& fAttachValue, std::uint32_t /*uiSeedId*/, CGenerator* pGenerator)
{
    // An end attachment thus needs a subdivision whose intersection did not fail, even when the
    // cage's level is 0.
    return GetSubdivisionFrameAt(fPosition, fAngle, vecPosition, matFrame, fAttachValue, pGenerator);
}

float CBranchNode::GetRadiusAt(float fPosition, std::uint32_t /*uiSeed*/, float& fDepth) const
{
    if (m_sLod0.HasNoSkin())
    {
        fDepth = 0.0f;
        return 0.0f;
    }
    int nBefore = 0;
    int nAt = 0;
    float fLocal = 0.0f;
    // Past the last point the radius is 0 and fDepth keeps the caller's value.
    if (!LocateOnSpine(m_sLod0.m_vSpinePoints, fPosition, nBefore, nAt, fLocal))
        return 0.0f;
    const SSpinePoint& a = m_sLod0.m_vSpinePoints[std::size_t(nBefore)];
    const SSpinePoint& b = m_sLod0.m_vSpinePoints[std::size_t(nAt)];
    fDepth = kfFrameRadiusShare * LerpFrameValue(a.m_fBaseRadius, b.m_fBaseRadius, fLocal);
    return kfFrameRadiusShare * LerpFrameValue(a.m_fRadius, b.m_fRadius, fLocal);
}

bool CBranchNode::GetAttachFrameAt(float fPosition, SVector3& vecPosition, SMatrix3x3& matFrame, int& nKind,
                                   float& fRadius) const
{
    // The kind is set before the search, so it is also written when the answer is false.
    nKind = 16;
    int nBefore = 0;
    int nAt = 0;
    float fLocal = 0.0f;
    if (!LocateOnSpine(m_sLod0.m_vSpinePoints, fPosition, nBefore, nAt, fLocal))
        return false;
    const SSpinePoint& a = m_sLod0.m_vSpinePoints[std::size_t(nBefore)];
    const SSpinePoint& b = m_sLod0.m_vSpinePoints[std::size_t(nAt)];
    vecPosition = a.m_vecPosition + (b.m_vecPosition - a.m_vecPosition) * fLocal;
    matFrame = BlendFrames(a.m_mFrame, b.m_mFrame, fLocal);
    // Unlike GetFrameAt, this takes the full spine radius and adds half of m_fRadius: 0.4 there
    // and 1 on the spine give 1.2.
    fRadius = m_fRadius * 0.5f + LerpFrameValue(a.m_fRadius, b.m_fRadius, fLocal);
    ApplySinkAlongSecondPoint(vecPosition);
    return true;
}

bool CBranchNode::SampleSpinePoint(int nLevel, const SVector3& vecPoint, SSpinePoint& point, float& fDistance) const
{
    const SBranchLodGeometry* pLevel = GetLevel(nLevel);
    if (pLevel == nullptr || pLevel->m_vSpinePoints.size() < 2)
        return false;
    const std::vector<SSpinePoint>& aPoints = pLevel->m_vSpinePoints;
    std::size_t nBest = 1;
    SVector3 vecBest;
    float fBestSquared = std::numeric_limits<float>::max();
    for (std::size_t i = 1; i < aPoints.size(); ++i)
    {
        const SVector3& vecFrom = aPoints[i - 1].m_vecPosition;
        const SVector3 vecSegment = aPoints[i].m_vecPosition - vecFrom;
        const float fSegmentSquared = vecSegment.LengthSquared();
        // The clamp keeps the projection within the segment, and a segment without length stands
        // for its first point.
        const float fT =
            fSegmentSquared > 0.0f ? std::clamp((vecPoint - vecFrom).Dot(vecSegment) / fSegmentSquared, 0.0f, 1.0f) : 0.0f;
        const SVector3 vecProjection = vecFrom + vecSegment * fT;
        const float fSquared = (vecPoint - vecProjection).LengthSquared();
        // The strict comparison keeps the earliest of equally close segments.
        if (fSquared < fBestSquared)
        {
            fBestSquared = fSquared;
            nBest = i;
            vecBest = vecProjection;
        }
    }
    const SSpinePoint& a = aPoints[nBest - 1];
    const SSpinePoint& b = aPoints[nBest];
    const float fSpan = b.m_fLength - a.m_fLength;
    // A segment of no length along the spine gives its first point.
    const float fT = fSpan != 0.0f ? (vecBest - a.m_vecPosition).Length() / fSpan : 0.0f;
    ZelSysApp* pApp = ZelSysApp::Get();
    point = SSpinePoint::Lerp(a, b, fT, pApp != nullptr ? pApp->GetVertexAttributeLayout() : 9);
    fDistance = (vecPoint - point.m_vecPosition).Length();
    return true;
}

bool CBranchNode::GetSurfaceCoordinates(const SVector3& vecPoint, float& fPosition, float& fAngle, int& nKind,
                                        const SVector3& vecAxis1, const SVector3& vecAxis2,
                                        const SVector3& vecDirection) const
{
    // These values mark a miss, but a failure further down can leave fPosition set while fAngle is
    // still -1, so only the returned value tells success.
    fPosition = -1.0f;
    fAngle = -1.0f;
    nKind = 0;
    const std::vector<SSpinePoint>& aPoints = m_sLod0.m_vSpinePoints;
    if (aPoints.size() < 2)
        return false;
    // The closest point of the spine, the first of equally close ones.
    SVector3 vecClosest;
    float fBestSquared = std::numeric_limits<float>::max();
    for (std::size_t k = 1; k < aPoints.size(); ++k)
    {
        const SSpinePoint& a = aPoints[k - 1];
        const SSpinePoint& b = aPoints[k];
        const SVector3 vecSegment = b.m_vecPosition - a.m_vecPosition;
        const float fSegmentSquared = vecSegment.LengthSquared();
        const float t = (vecPoint - a.m_vecPosition).Dot(vecSegment);
        // The dot product is compared with the squared length, so the division waits until the
        // point falls inside the segment. A segment without length has t = 0 and takes the first
        // case, never dividing.
        const SVector3 c = t <= 0.0f                ? a.m_vecPosition
                           : t >= fSegmentSquared ? b.m_vecPosition
                                                  : a.m_vecPosition + vecSegment * (t / fSegmentSquared);
        const float fSquared = (vecPoint - c).LengthSquared();
        if (fSquared < fBestSquared)
        {
            fBestSquared = fSquared;
            vecClosest = c;
            const float fSpan = b.m_fLength - a.m_fLength;
            // With fractions 0.2 to 0.4 over lengths 1 to 2, a hit 0.5 past the start gives 0.5 *
            // 0.2 + 0.2 = 0.3.
            fPosition = fSpan != 0.0f ? (c - a.m_vecPosition).Length() / fSpan *
                                                (b.m_fPositionFraction - a.m_fPositionFraction) +
                                            a.m_fPositionFraction
                                      : a.m_fPositionFraction;
        }
    }
    if (fBestSquared == std::numeric_limits<float>::max())
        return false;
    SVector3 vecSurface;
    SMatrix3x3 matFrame;
    float fDistance = 0.0f;
    float fRadius = 0.0f;
    // No turn is passed, so the angle is measured from the spine's own frame, and without a
    // generator no masks apply.
    if (!const_cast<CBranchNode*>(this)->GetFrameAt(fPosition, 0.0f, vecSurface, matFrame, fDistance, fRadius,
                                                    nullptr, nullptr))
        return false;
    // Only a view that looks along its own forward direction places anything.
    if (!(vecAxis1.Cross(vecAxis2).Dot(vecDirection) > 0.0f))
        return false;
    // The turn from the frame's Y axis to the point, signed about the frame's Z axis.
    const SVector3 y = matFrame.GetRow(1);
    const SVector3 z = matFrame.GetRow(2);
    const SVector3 u = (vecPoint - vecClosest).Normalized();
    const float fCos = u.Dot(y);
    // Rounding can push the cosine just past 1 or -1, where acos gives no number, so both ends are
    // answered directly.
    const float fDegrees = fCos >= 1.0f ? 0.0f : fCos <= -1.0f ? 180.0f : std::acos(fCos) * 180.0f / std::numbers::pi_v<float>;
    fAngle = 0.0f;
    // With Y at (0, 1, 0) and Z at (0, 0, 1), a point toward (1, 0, 0) gives 0.25 and one toward
    // (-1, 0, 0) gives -0.25. Turns of 0.001 degrees or less count as zero.
    if (fDegrees > 0.001f)
        fAngle = (u.Cross(y).Dot(z) < 0.0f ? -fDegrees : fDegrees) / 360.0f;
    return true;
}
