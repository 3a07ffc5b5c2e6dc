/*
 * Records bends and twists on a branch's freehand data and answers the geometric questions that
 * editing asks of the spine and skin. ApplyBend and ApplyTwist share one history, m_aBends, with
 * m_nCurrentBendIndex marking how many records are in force. Each either refreshes the last
 * record, as during a continuing drag, or cuts the tail beyond the index and appends a new one,
 * then invalidates the node. The const queries turn a picked line into a spine fraction, a
 * fraction range into line segments, and a skin triangle into paint coordinates.
 */
#include "nodes/branch/CBranchNode.h"

#include "framework/FrameAlignment.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/ZelSysApp.h"
#include "nodes/SFreehandBend.h"
#include "nodes/SNodeFreehandData.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// The closest points of the line through a0, a1 and the segment s0, s1; the segment point is
// clamped to the segment's nearer end afterwards, the line point is not recomputed.
void BendClosestPointsOnLineAndSegment(const SVector3& a0, const SVector3& a1, const SVector3& s0, const SVector3& s1,
                                       SVector3& vecLine, SVector3& vecSegment)
{
    const SVector3 a = (a1 - a0).Normalized();
    const SVector3 s = (s1 - s0).Normalized();
    // Parallel directions have a zero cross product and no single closest pair, so the two
    // starting points stand in.
    if (a == s || a == -s)
    {
        vecLine = a0;
        vecSegment = s0;
        return;
    }
    const SVector3 n = a.Cross(s);
    const float fDenominator = n.LengthSquared();
    const SVector3 w = s0 - a0;
    // Solves a0 + a*x and s0 + s*y for the shortest connection. With a0 = (0,0,0), a = (1,0,0), s0
    // = (2,-1,3) and s = (0,1,0), n is (0,0,1), x is 2 and y is 1, giving (2,0,0) and (2,0,3).
    const float x = fDenominator != 0.0f ? w.Cross(s).Dot(n) / fDenominator : 0.0f;
    const float y = fDenominator != 0.0f ? w.Cross(a).Dot(n) / fDenominator : 0.0f;
    vecLine = a0 + a * x;
    SVector3 q = s0 + s * y;
    const float fLength = (s1 - s0).Length();
    // q lies on the segment's own line, so it is outside the segment exactly when it is further
    // from one end than the segment is long.
    if ((q - s0).Length() > fLength || (q - s1).Length() > fLength)
        q = (q - s0).Length() < (q - s1).Length() ? s0 : s1;
    vecSegment = q;
}

int BendPivotIndex(int n, float fPivot)
{
    // Rounds to the nearest spine point: with 11 points a pivot of 0.34 gives 3 and 0.36 gives 4.
    // A pivot of 1 gives the last point, which the callers reject.
    return int(float(n - 1) * fPivot + 0.5f);
}
} // namespace

void CBranchNode::ApplyBend(float fPivot, float fGrab, const SVector3& vecGrabPoint, const SVector3& vecTarget,
                            bool bNewRecord, float fCurvature, bool bShift)
{
    SNodeFreehandData* pData = m_pFreehand.get();
    bool bContinue = false;
    // The last record is updated in place only if nothing was stepped back and every parameter
    // except the target is unchanged. The comparisons are exact, so any other pivot, grab point or
    // start position begins a new record with its own undo entry.
    if (!bNewRecord && pData != nullptr && !pData->m_aBends.empty() &&
        pData->m_nCurrentBendIndex == int(pData->m_aBends.size()))
    {
        const SFreehandBend& last = pData->m_aBends.back();
        bContinue = last.m_fPivot == fPivot && last.m_fGrab == fGrab && last.m_fCurvature == fCurvature &&
                    last.m_vecGrabAtBend == vecGrabPoint && last.m_bShift == bShift &&
                    last.m_vecStartPos == m_vecStartPosition;
    }
    ZelSysApp* pApp = ZelSysApp::Get();
    if (!bContinue && pApp != nullptr)
        pApp->AddUndo(this, QStringLiteral("Bend"), false);
    if (pData == nullptr)
    {
        CreateFreehandData();
        pData = m_pFreehand.get();
    }
    const SMatrix3x3 S = m_matStartFrame;
    SMatrix3x3 Si = S;
    // A start frame that cannot be inverted is stored as its own inverse.
    if (!Si.Invert())
        Si = S;
    // A new bend replaces whatever lay beyond the current index: with five records and an index of
    // 3, records 3 and 4 are dropped and the new one becomes record 3.
    if (pData->m_nCurrentBendIndex >= 0 && pData->m_nCurrentBendIndex < int(pData->m_aBends.size()))
        pData->m_aBends.erase(pData->m_aBends.begin() + pData->m_nCurrentBendIndex, pData->m_aBends.end());

    if (!bContinue)
    {
        const int n = int(m_vSpine.size());
        const int v = BendPivotIndex(n, fPivot);
        // The pivot needs a following spine point, because the segment leaving it supplies the
        // direction of the pivot frame below.
        if (n < 2 || v < 0 || v >= n - 1)
            return;
        SFreehandBend bend;
        bend.m_fPivot = fPivot;
        bend.m_fGrab = fGrab;
        bend.m_fCurvature = fCurvature;
        bend.m_vecGrabAtBend = vecGrabPoint;
        bend.m_bShift = bShift;
        bend.m_matStartWhenApplied = S;
        bend.m_matInverseWhenApplied = Si;
        bend.m_vecStartPos = m_vecStartPosition;
        const SVector3 d =
            (m_vSpine[std::size_t(v + 1)].m_vecPosition - m_vSpine[std::size_t(v)].m_vecPosition).Normalized();
        // The pivot frame is aligned to the outgoing segment, then turned about it towards the
        // start frame's first row. Frame, inverse and position are stored as they stand before
        // this bend takes effect, since the spine changes afterwards.
        SMatrix3x3 M;
        AlignFrameToDirection(d, SVector3(0.0f, 0.0f, 1.0f), M);
        RotateFrameTowards(S.GetRow(0), M.GetRow(0), d, M);
        SMatrix3x3 Mi = M;
        if (!Mi.Invert())
            Mi = M;
        bend.m_matPivotWhenApplied = M;
        bend.m_matPivotInverseWhenApplied = Mi;
        bend.m_vecPivotPosWhenApplied = m_vSpine[std::size_t(v)].m_vecPosition;
        pData->m_aBends.push_back(bend);
    }
    pData->m_nCurrentBendIndex = int(pData->m_aBends.size());
    // Written for new and continued bends alike; during a drag this is the only field of the
    // record that changes.
    if (!pData->m_aBends.empty())
        pData->m_aBends.back().m_vecBendPos = vecTarget;
    Invalidate();
}

// Follows the same steps as ApplyBend, but the record holds an angle instead of a target and start
// or pivot frames, and continuation compares just pivot, grab and curvature.
void CBranchNode::ApplyTwist(float fPivot, float fGrab, float fAngle, bool bNewRecord, float fCurvature)
{
    SNodeFreehandData* pData = m_pFreehand.get();
    bool bContinue = false;
    if (!bNewRecord && pData != nullptr && !pData->m_aBends.empty() &&
        pData->m_nCurrentBendIndex == int(pData->m_aBends.size()))
    {
        const SFreehandBend& last = pData->m_aBends.back();
        bContinue = last.m_fPivot == fPivot && last.m_fGrab == fGrab && last.m_fCurvature == fCurvature;
    }
    ZelSysApp* pApp = ZelSysApp::Get();
    if (!bContinue && pApp != nullptr)
        pApp->AddUndo(this, QStringLiteral("Bend"), false);
    if (pData == nullptr)
    {
        CreateFreehandData();
        pData = m_pFreehand.get();
    }
    if (pData->m_nCurrentBendIndex >= 0 && pData->m_nCurrentBendIndex < int(pData->m_aBends.size()))
        pData->m_aBends.erase(pData->m_aBends.begin() + pData->m_nCurrentBendIndex, pData->m_aBends.end());
    if (!bContinue)
    {
        const int n = int(m_vSpine.size());
        const int v = BendPivotIndex(n, fPivot);
        if (n < 2 || v < 0 || v >= n - 1)
            return;
        SFreehandBend bend;
        bend.m_fPivot = fPivot;
        bend.m_fGrab = fGrab;
        bend.m_fCurvature = fCurvature;
        bend.m_fTwist = fAngle;
        bend.m_bTwist = true;
        pData->m_aBends.push_back(bend);
    }
    pData->m_nCurrentBendIndex = int(pData->m_aBends.size());
    // A continued twist replaces the angle rather than adding to it, so fAngle is the total since
    // the record began.
    if (!pData->m_aBends.empty())
        pData->m_aBends.back().m_fTwist = fAngle;
    Invalidate();
}

// The two points define an infinite line, so spine parts behind vecLineA can win as well. The
// result is a fraction by point index, not by length.
float CBranchNode::NearestSpineFractionToRay(const SVector3& vecLineA, const SVector3& vecLineB) const
{
    const int n = int(m_vSpine.size());
    if (n < 2)
        return 0.0f;
    int nBest = -1;
    float fBest = 0.0f;
    SVector3 vecBestPoint;
    for (int k = 0; k + 1 < n; ++k)
    {
        SVector3 vecLine;
        SVector3 vecSegment;
        BendClosestPointsOnLineAndSegment(vecLineA, vecLineB, m_vSpine[std::size_t(k)].m_vecPosition,
                                          m_vSpine[std::size_t(k + 1)].m_vecPosition, vecLine, vecSegment);
        const float fDistance = (vecLine - vecSegment).LengthSquared();
        // A NaN accepted as the first best would make every later comparison false, so non-finite
        // distances are passed over.
        if (!std::isfinite(fDistance))
            continue;
        if (nBest < 0 || fDistance < fBest)
        {
            nBest = k;
            fBest = fDistance;
            vecBestPoint = vecSegment;
        }
    }
    if (nBest < 0)
        return n == 2 ? 1.0f : 0.0f;
    // A hit anywhere on the last segment counts as the tip; with two points that is the whole
    // spine.
    if (nBest == n - 2)
        return 1.0f;
    const SVector3& p = m_vSpine[std::size_t(nBest)].m_vecPosition;
    const float h = (m_vSpine[std::size_t(nBest + 1)].m_vecPosition - p).Length();
    if (!(h > 0.0f))
        return 0.0f;
    // With five points, a hit a quarter of the way along segment 1 gives 1/4 + 0.25 * 1/4 =
    // 0.3125.
    return float(nBest) / float(n - 1) + (vecBestPoint - p).Length() / h * (1.0f / float(n - 1));
}

void CBranchNode::GetSpineSectionSegments(float fStart, float fEnd, std::vector<SVector3>& aSegments) const
{
    if (m_vSpine.empty())
        return;
    const int c = int(m_vSpine.size()) - 1;
    // Both ends round to the nearest point. With 11 points, 0.25 to 0.5 gives points 3 and 5, so
    // segments 3-4 and 4-5 are appended as four positions; aSegments is not cleared first.
    const int s = int(float(c) * fStart + 0.5f);
    const int e = int(float(c) * fEnd + 0.5f);
    for (int i = std::max(s, 0); i < e && i < c; ++i)
    {
        aSegments.push_back(m_vSpine[std::size_t(i)].m_vecPosition);
        aSegments.push_back(m_vSpine[std::size_t(i + 1)].m_vecPosition);
    }
}

bool CBranchNode::GetPaintTexCoord(int nTriangle, float fU, float fV, float& fTexU, float& fTexV, float& fAspect) const
{
    const SSkinMesh& skin = m_sLod0.m_sMainSkin;
    const std::uint32_t uiFirst = std::uint32_t(std::max(nTriangle, 0)) * 3u;
    if (nTriangle < 0 || skin.m_pIndices == nullptr || uiFirst + 2u >= skin.m_uiNumIndices)
        return false;
    // fU and fV weigh the triangle's second and third corners, and the first takes the remainder.
    const float afWeights[3] = {1.0f - fU - fV, fU, fV};
    const bool bReversed = TestState(NS_REVERSED_EXTENSION);
    float u = 0.0f;
    float v = 0.0f;
    for (int k = 0; k < 3; ++k)
    {
        const std::uint32_t uiVertex = skin.m_pIndices[uiFirst + std::uint32_t(k)];
        if (uiVertex >= skin.m_uiNumVertices)
            return false;
        const SMeshVertex& vertex = skin.m_pVertices[uiVertex];
        const SMeshVertexExtra& extra = skin.m_pVertexExtras[uiVertex];
        // The two extra values are the limits of the vertex's u range, and dividing by their span
        // brings u to 0..1 around the branch. An empty range cannot be normalised, so the lookup
        // fails with the outputs untouched.
        const float fSpan = extra.m_afValues7[1] - extra.m_afValues7[0];
        if (fSpan == 0.0f)
            return false;
        float r = (vertex.m_afTexCoords[0] - extra.m_afValues7[0]) / fSpan;
        if (bReversed)
            r = 1.0f - r;
        u += afWeights[k] * r;
        v += afWeights[k] * extra.m_afValues24[1];
    }
    // Rescales v by the part of the length that remains: with a full length of 10 and a sampled
    // length of 6, 0.5 becomes 0.3.
    if ((m_bBroken || m_bTrimmed) && m_fLength > 0.0f)
        v = v * m_fSampledLength / m_fLength;
    const std::vector<SSpinePoint>& aPoints = m_sLod0.m_vSpinePoints;
    if (aPoints.empty())
        return false;
    const int j = int(float(int(aPoints.size()) - 1) * v);
    const float R = j >= 0 && j < int(aPoints.size()) ? aPoints[std::size_t(j)].m_fRadius : aPoints.front().m_fRadius;
    fTexU = u;
    fTexV = v;
    // Length over circumference at that point: length 10 and radius 0.5 give about 3.18. A zero
    // radius gives 0 and a false result, although the outputs are written by then.
    fAspect = R != 0.0f ? m_fSampledLength / (R * 6.2831855f) : 0.0f;
    return fAspect > 0.0f;
}

float CBranchNode::GetSkinDirectionAt(float fFraction, const SVector3& vecPoint, SVector3& vecDirection) const
{
    const std::vector<SSpinePoint>& aPoints = m_sLod0.m_vSpinePoints;
    for (std::size_t i = 0; i < aPoints.size(); ++i)
    {
        // The tolerance lets a fraction that rounding has pushed just past the last point still
        // find it.
        if (aPoints[i].m_fPositionFraction < fFraction - 1e-7f)
            continue;
        const SSpinePoint& b = aPoints[i];
        const SSpinePoint& a = aPoints[i == 0 ? 0 : i - 1];
        const float fSpan = b.m_fPositionFraction - a.m_fPositionFraction;
        // At the first point, or between points of equal fraction, the span is zero and t = 1
        // selects b. Otherwise fractions 0.2 and 0.4 with fFraction 0.3 give t = 0.5, and radii
        // 1.0 and 0.6 return 0.8.
        const float t = fSpan != 0.0f ? (fFraction - a.m_fPositionFraction) / fSpan : 1.0f;
        vecDirection = vecPoint - (a.m_vecPosition + (b.m_vecPosition - a.m_vecPosition) * t);
        vecDirection.Normalize();
        return a.m_fRadius + (b.m_fRadius - a.m_fRadius) * t;
    }
    // No point reaches the fraction, or there are none; vecDirection keeps the caller's value.
    return 0.0f;
}
