/*
 * Traces a spine of cross-sections through a limb of a mesh and answers where points lie relative
 * to it. The capture marches forward from a start point, and at each trial casts rays to both
 * sides to find the middle and radius of the limb there. The resulting points carry a plane,
 * frame, radius and running length, which the point queries use to pick a segment and a V
 * coordinate. Relaxing moves the centres afterwards, so it also rebuilds the planes, frames and
 * lengths that depend on them.
 */
#include "nodes/MeshLimbCapture.h"

#include "framework/FrameAlignment.h"
#include "mesh/CRayCast.h"
#include "mesh/SRayHit.h"
#include "nodes/CNode.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

namespace
{
// Signed distance, positive on the side the normal points to; the normal must have unit length.
// Spine planes use the tangent as normal, so positive means further along the spine.
float LimbPlaneDistance(const SPlane& plane, const SVector3& vecPoint)
{
    return plane.m_vecNormal.Dot(vecPoint) + plane.m_fDistance;
}

float LimbPointSegmentDistance(const SVector3& vecPoint, const SVector3& vecA, const SVector3& vecB)
{
    const SVector3 vecAB = vecB - vecA;
    const float fLengthSquared = vecAB.LengthSquared();
    // A segment of zero length would divide by zero; parameter 0 measures to vecA instead. The
    // clamp below makes points beyond an end measure to that end.
    float fT = fLengthSquared > 0.0f ? (vecPoint - vecA).Dot(vecAB) / fLengthSquared : 0.0f;
    fT = std::clamp(fT, 0.0f, 1.0f);
    return (vecPoint - (vecA + vecAB * fT)).Length();
}

bool LimbCastRay(const CNode& node, const CRayCast* pRayCaster, const SVector3& vecOrigin, const SVector3& vecDirection,
                 SVector3& vecHit)
{
    SRayHit hit;
    // A given ray caster takes precedence over the node's own ray cast. vecHit is written only on
    // a hit.
    const bool bHit = pRayCaster != nullptr ? pRayCaster->Intersect(vecOrigin, vecDirection, hit, FLT_MAX)
                                            : node.CastRay(vecOrigin, vecDirection, hit);
    if (bHit)
        vecHit = hit.m_vPoint;
    return bHit;
}
} // namespace

// Aligning to the tangent alone leaves the roll to the fixed up vector. Turning row 0 towards
// vecTwist afterwards lets callers pass the previous frame's row 0 and carry the roll from one
// sample to the next.
SMatrix3x3 FrameAlongTangent(const SVector3& vecTangent, const SVector3& vecTwist)
{
    SMatrix3x3 matFrame;
    AlignFrameToDirection(vecTangent, SVector3(0.0f, 0.0f, 1.0f), matFrame);
    RotateFrameTowards(vecTwist, matFrame.GetRow(0), vecTangent, matFrame);
    return matFrame;
}

// Moves a point to the middle of the limb by repeated averaging of chord midpoints, in the plane
// across the line from vecReference to the point. Five outer rounds re-aim that plane at the
// improved centre, and each runs five averaging passes. bFailed is only ever raised here, never
// cleared, so the caller must initialise it and can gather several calls in one flag.
SVector3 CenterInCrossSection(const SVector3& vecStart, const SVector3& vecReference, const CNode& node, bool& bFailed,
                              float& fMeanHalfChord, const CRayCast* pRayCaster, float* pfMinimum, float* pfMaximum)
{
    SVector3 vecCentre = vecStart;
    float fAngleOffset = 0.0f;
    bool bSuccess = false;
    float fMinimum = FLT_MAX;
    float fMaximum = -FLT_MAX;
    float fLastSum = 0.0f;
    int nLastCount = 0;
    for (int nOuter = 0; nOuter < 5; ++nOuter)
    {
        SVector3 vecAxis = vecCentre - vecReference;
        vecAxis.Normalize();
        SMatrix3x3 matFrame;
        AlignFrameToDirection(vecAxis, SVector3(0.0f, 0.0f, 1.0f), matFrame);
        for (int k = 0; k < 5; ++k)
        {
            int nChords = 0;
            float fChordSum = 0.0f;
            SVector3 vecMidSum;
            int nHits = 0;
            // Ten directions over a half-turn; each ray pair covers both sides.
            for (float w = 0.0f; w < 1.0f; w += 0.1f)
            {
                const float fPhi = w * std::numbers::pi_v<float> + fAngleOffset;
                const SVector3 vecDirection = matFrame.GetRow(0) * std::cos(fPhi) + matFrame.GetRow(1) * std::sin(fPhi);
                SVector3 vecHit1;
                SVector3 vecHit2;
                // A chord needs a hit on both sides, so a direction that leaves the mesh through
                // an opening on one side is ignored. Hits 3 ahead and 1 behind put the midpoint 1
                // ahead and give a half chord of 2.
                if (!LimbCastRay(node, pRayCaster, vecCentre, vecDirection, vecHit1) ||
                    !LimbCastRay(node, pRayCaster, vecCentre, -vecDirection, vecHit2))
                    continue;
                ++nHits;
                vecMidSum += (vecHit1 + vecHit2) * 0.5f;
                // Only the last pass of a round is measured, once the centre has had four passes
                // to settle. The minimum and maximum gather over all five rounds, while the sum
                // and count restart each time.
                if (k == 4)
                {
                    const float fHalf = (vecHit1 - vecHit2).Length() * 0.5f;
                    ++nChords;
                    fChordSum += fHalf;
                    fMinimum = std::min(fMinimum, fHalf);
                    fMaximum = std::max(fMaximum, fHalf);
                }
            }
            if (k == 4)
            {
                // Overwritten by each round, so the mean comes from the final round alone.
                fLastSum = fChordSum;
                nLastCount = nChords;
            }
            if (nHits > 0)
            {
                // The centre moves only after all directions are cast, so the chords of one pass
                // share one origin. A pass without chords leaves it where it was.
                vecCentre = vecMidSum / float(nHits);
                bSuccess = true;
            }
            // A small turn (in radians) per pass makes the next rays sample between the earlier
            // ones, which lie a tenth of a half-turn apart.
            fAngleOffset += 0.0333f;
        }
    }
    // Without a single chord in any pass the start point is returned unchanged, and the minimum
    // and maximum of the caller are left unwritten.
    if (!bSuccess)
    {
        bFailed = true;
        fMeanHalfChord = 0.0f;
        return vecStart;
    }
    fMeanHalfChord = nLastCount > 0 ? fLastSum / float(nLastCount) : 0.0f;
    if (pfMinimum != nullptr)
        *pfMinimum = fMinimum;
    if (pfMaximum != nullptr)
        *pfMaximum = fMaximum;
    return vecCentre;
}

// Returns true on failure, and aSpine may still hold the points gathered until then. The list
// should be empty on entry, because its front is taken as the start of this spine. vecDirection is
// used as a unit vector, both as plane normal and to measure distance along the straight line from
// vecStart.
bool CaptureFixedLengthSpine(const CNode& meshNode, const SVector3& vecStart, const SVector3& vecDirection,
                             const SVector3& vecTwist, float fLength, float fStepHint, int nIterationLimit,
                             std::vector<SRegionSpinePoint>& aSpine, float fVScale, float& fMeanRadius,
                             const CNode* pCurveNode, int nCurveRecord)
{
    // The base step is at most a quarter of the length: length 2 with a hint of 1 steps by 0.5.
    const float fStep = std::min(fLength * 0.25f, fStepHint);
    fMeanRadius = 0.0f;
    SRegionSpinePoint first;
    first.m_vecCentre = vecStart;
    first.m_vecTangent = vecDirection;
    first.m_plane = SPlane::FromNormalAndPoint(vecDirection, vecStart);
    first.m_matFrame = FrameAlongTangent(vecDirection, vecTwist);
    aSpine.push_back(first);

    // Only kept steps count toward the length, so a spine that reports success covers it.
    float fTravelled = 0.0f;
    float fMultiplier = 1.0f;
    int nTrials = 0;
    int nKept = 0;
    float fRadiusSum = 0.0f;
    bool bFailed = fLength <= 0.0f;
    bool bCentringFailed = false;
    while (!bFailed && fTravelled < fLength)
    {
        // Rejected trials count as well, so the limit also ends a march that no longer gets ahead.
        if (nTrials >= nIterationLimit)
        {
            bFailed = true;
            break;
        }
        // The trial whose centring failed may still have added its point; the march stops here
        // before building on it, and the failure is reported at the end.
        if (bCentringFailed)
            break;
        ++nTrials;
        // A copy, not a reference, since push_back below can reallocate the list.
        const SRegionSpinePoint last = aSpine.back();
        // Thick limbs take longer steps: a radius of 8 gives at least 2, whatever the base step.
        const float fTrialStep = std::max(last.m_fRadius * 0.25f, fStep);
        const SVector3 vecGuess = last.m_vecCentre + last.m_vecTangent * (fTrialStep * fMultiplier);
        float fRadius = 0.0f;
        float fMinimum = 0.0f;
        float fMaximum = 0.0f;
        const SVector3 vecCentred = CenterInCrossSection(vecGuess, last.m_vecCentre, meshNode, bCentringFailed, fRadius,
                                                         nullptr, &fMinimum, &fMaximum);
        SVector3 vecNext = vecGuess;
        // The first trial keeps the uncentred guess, so the spine leaves the start exactly along
        // vecDirection; its centring supplies only the radius and its bounds.
        if (nTrials > 1)
        {
            const float fDistance = (vecCentred - last.m_vecCentre).Length() + fTravelled;
            float fWeight = 0.0f;
            if (pCurveNode != nullptr && fLength - fStep > 0.0f)
                fWeight = pCurveNode->EvaluateParameterCurve(
                    std::clamp((fDistance - fStep) / (fLength - fStep), 0.0f, 1.0f), nCurveRecord);
            // Weight 0 follows the middle of the mesh and weight 1 the straight line from the
            // start. The curve is read from the base step onwards: with length 10, step 1 and
            // distance 5.5 it is evaluated at 4.5 / 9 = 0.5.
            vecNext = vecCentred + ((vecStart + vecDirection * fDistance) - vecCentred) * fWeight;
        }
        SVector3 vecTangent = vecNext - last.m_vecCentre;
        const float fStepLength = vecTangent.Length();
        // Coinciding points have no direction, so the last tangent stands in and the division by
        // zero is avoided.
        if (fStepLength == 0.0f)
            vecTangent = last.m_vecTangent;
        else
            vecTangent = vecTangent / fStepLength;
        const bool bAhead = LimbPlaneDistance(last.m_plane, vecNext) > 0.0f;
        // Centring can pull the point back or barely past the last one, which would fold the
        // spine. Such a trial is dropped and the next reaches one step further from the same last
        // point.
        if (!bAhead || fStepLength < last.m_fRadius * 0.25f)
        {
            fMultiplier += 1.0f;
            continue;
        }
        fMultiplier = 1.0f;
        fTravelled += fStepLength;
        fRadiusSum += fRadius;
        if (nTrials == 1)
        {
            SRegionSpinePoint& start = aSpine.front();
            float fStartRadius = 0.0f;
            // The start is measured only now, when a tangent is known; a reference one tangent
            // behind makes the section lie across it. The returned centre is ignored, so the start
            // stays where the caller put it.
            CenterInCrossSection(start.m_vecCentre, start.m_vecCentre - vecTangent, meshNode, bCentringFailed,
                                 fStartRadius, nullptr, &start.m_fMinimum, &start.m_fMaximum);
            start.m_fRadius = fStartRadius;
            fRadiusSum += fStartRadius;
            ++nKept;
        }
        SRegionSpinePoint sample;
        sample.m_vecCentre = vecNext;
        sample.m_vecTangent = vecTangent;
        sample.m_plane = SPlane::FromNormalAndPoint(vecTangent, vecNext);
        sample.m_fRadius = fRadius;
        sample.m_fLength = fTravelled;
        sample.m_matFrame = FrameAlongTangent(vecTangent, last.m_matFrame.GetRow(0));
        sample.m_fMinimum = fMinimum;
        sample.m_fMaximum = fMaximum;
        aSpine.push_back(sample);
        ++nKept;
    }
    if (nTrials >= nIterationLimit && fTravelled < fLength)
        bFailed = true;
    if (bCentringFailed)
        bFailed = true;

    const std::size_t uCount = aSpine.size();
    // A single point or a last step without length leaves nothing to interpolate, and the trimming
    // below would divide by zero. This also catches a length of 0 or less; the mean radius is
    // still 0 then.
    if (uCount < 2 || aSpine[uCount - 1].m_fLength <= aSpine[uCount - 2].m_fLength)
        return true;
    SRegionSpinePoint& last = aSpine[uCount - 1];
    const SRegionSpinePoint& previous = aSpine[uCount - 2];
    // The march usually oversteps, so the last point is pulled back to the exact length: with
    // lengths 8 and 11 and a target of 10, u is 2/3. The tangent and frame stay, but the plane
    // must move with the centre.
    if (fLength < last.m_fLength)
    {
        const float u = (fLength - previous.m_fLength) / (last.m_fLength - previous.m_fLength);
        last.m_vecCentre = previous.m_vecCentre + (last.m_vecCentre - previous.m_vecCentre) * u;
        last.m_plane = SPlane::FromNormalAndPoint(last.m_vecTangent, last.m_vecCentre);
        fTravelled -= last.m_fLength - fLength;
        last.m_fLength = fLength;
        last.m_fRadius = previous.m_fRadius + (last.m_fRadius - previous.m_fRadius) * u;
    }
    // Divides by the length covered, not the one asked for, so V reaches 1 at the last point even
    // when the march ended early.
    for (SRegionSpinePoint& sample : aSpine)
        sample.m_fV = fTravelled > 0.0f ? sample.m_fLength / fTravelled : 0.0f;
    // fVScale affects only this returned mean, not the radii stored in the spine.
    fMeanRadius = nKept >= 1 ? fRadiusSum / float(nKept) * fVScale : 0.0f;
    return bFailed;
}

bool IsInsideRegion(const SVector3& vecPoint, float fClearance, const std::vector<SRegionSpinePoint>& aSpine)
{
    for (std::size_t i = 0; i + 1 < aSpine.size(); ++i)
    {
        const SRegionSpinePoint& s0 = aSpine[i];
        const SRegionSpinePoint& s1 = aSpine[i + 1];
        // A segment owns the points after its first plane up to and including its second, so a
        // point on a shared plane belongs to the earlier segment.
        if (LimbPlaneDistance(s1.m_plane, vecPoint) > 0.0f || LimbPlaneDistance(s0.m_plane, vecPoint) <= 0.0f)
            continue;
        const float fDistance = LimbPointSegmentDistance(vecPoint, s0.m_vecCentre, s1.m_vecCentre);
        // Being within the scaled radius of either end of the segment is enough. With fewer than
        // two spine points the answer is false.
        if (fDistance < fClearance * s0.m_fRadius || fDistance < fClearance * s1.m_fRadius)
            return true;
    }
    return false;
}

void LocateOnRegionSpine(const SVector3& vecPoint, float fClearance, const std::vector<SRegionSpinePoint>& aSpine,
                         SVector3& vecSegmentStart, SVector3& vecSegmentEnd, float& fV, SMatrix3x3& matFrame,
                         float* pfMinimum, float* pfMaximum)
{
    // V stays 1 when no case below applies, and the other outputs then keep the caller's values,
    // so callers should initialise them.
    fV = 1.0f;
    const std::size_t uCount = aSpine.size();
    if (uCount < 2)
        return;
    for (std::size_t i = 0; i + 1 < uCount; ++i)
    {
        const SRegionSpinePoint& s0 = aSpine[i];
        const SRegionSpinePoint& s1 = aSpine[i + 1];
        const float fAbove0 = LimbPlaneDistance(s0.m_plane, vecPoint);
        const float fAbove1 = LimbPlaneDistance(s1.m_plane, vecPoint);
        if (fAbove1 > 0.0f || fAbove0 <= 0.0f)
            continue;
        const float fDistance = LimbPointSegmentDistance(vecPoint, s0.m_vecCentre, s1.m_vecCentre);
        // The point must lie within the scaled radius of both ends of the segment.
        if (fDistance >= fClearance * s0.m_fRadius || fDistance >= fClearance * s1.m_fRadius)
            continue;
        // Dropping the point onto both planes gives its place between them even when they are not
        // parallel. With parallel planes 4 apart and the point 1 past the first, t is 0.25, so V
        // from 0.2 to 0.4 gives 0.25.
        const SVector3 vecOn0 = vecPoint - s0.m_plane.m_vecNormal * fAbove0;
        const SVector3 vecOn1 = vecPoint - s1.m_plane.m_vecNormal * fAbove1;
        const float fSpan = (vecOn1 - vecOn0).Length();
        const float t = fSpan > 0.0f ? std::clamp(fAbove0 / fSpan, 0.0f, 1.0f) : 0.0f;
        fV = s0.m_fV + t * (s1.m_fV - s0.m_fV);
        vecSegmentStart = s0.m_vecCentre;
        vecSegmentEnd = s1.m_vecCentre;
        // The frame is that of the segment's first point and is not interpolated, unlike V and the
        // radius bounds.
        matFrame = s0.m_matFrame;
        if (pfMinimum != nullptr)
            *pfMinimum = s0.m_fMinimum + t * (s1.m_fMinimum - s0.m_fMinimum);
        if (pfMaximum != nullptr)
            *pfMaximum = s0.m_fMaximum + t * (s1.m_fMaximum - s0.m_fMaximum);
        return;
    }
    const float fTotal = aSpine.back().m_fLength;
    const float fPastLast = LimbPlaneDistance(aSpine.back().m_plane, vecPoint);
    const float fBeforeFirst = LimbPlaneDistance(aSpine.front().m_plane, vecPoint);
    const SRegionSpinePoint* pEnd = nullptr;
    // Beyond the ends V continues past [0, 1] in units of the total length: with total 10, a point
    // 2 past the last plane gets 1.2 and one 3 before the first gets -0.3. The far end is tested
    // first, so it wins when a bent spine puts a point outside both planes.
    if (fPastLast > 0.0f)
    {
        fV = 1.0f + (fTotal > 0.0f ? fPastLast / fTotal : 0.0f);
        vecSegmentStart = aSpine[uCount - 2].m_vecCentre;
        vecSegmentEnd = aSpine[uCount - 1].m_vecCentre;
        pEnd = &aSpine.back();
    }
    else if (fBeforeFirst <= 0.0f)
    {
        fV = fTotal > 0.0f ? fBeforeFirst / fTotal : 0.0f;
        vecSegmentStart = aSpine[0].m_vecCentre;
        vecSegmentEnd = aSpine[1].m_vecCentre;
        pEnd = &aSpine.front();
    }
    if (pEnd == nullptr)
        return;
    matFrame = pEnd->m_matFrame;
    if (pfMinimum != nullptr)
        *pfMinimum = pEnd->m_fMinimum;
    if (pfMaximum != nullptr)
        *pfMaximum = pEnd->m_fMaximum;
}

void RelaxSpine(std::vector<SRegionSpinePoint>& aSpine, int nPasses, int nStart)
{
    // Only inner points move, so with fewer than three there is nothing to relax, and the frames
    // are not refreshed either.
    if (aSpine.size() < 3)
        return;
    for (int nPass = 0; nPass < nPasses; ++nPass)
    {
        // Neighbours are read from a copy, so a pass does not depend on the order in which points
        // are moved.
        const std::vector<SRegionSpinePoint> aCopy = aSpine;
        for (std::size_t i = 1; i + 1 < aSpine.size(); ++i)
        {
            const SVector3 vecMean = (aCopy[i - 1].m_vecCentre + aCopy[i + 1].m_vecCentre) * 0.5f;
            // Halfway to the neighbours' mean: a point 4 off the line between them is 2 off after
            // one pass if they stay put.
            aSpine[i].m_vecCentre += (vecMean - aSpine[i].m_vecCentre) * 0.5f;
        }
    }
    UpdateSpineFrames(aSpine, nStart);
}

// Rebuilds tangents, planes and frames from the centres, starting at nStart (negative counts as
// 0). Radii and their bounds are left alone.
void UpdateSpineFrames(std::vector<SRegionSpinePoint>& aSpine, int nStart)
{
    const std::size_t uCount = aSpine.size();
    if (uCount < 2)
        return;
    for (std::size_t i = std::size_t(std::max(nStart, 0)); i < uCount; ++i)
    {
        SRegionSpinePoint& sample = aSpine[i];
        // The last point has no successor and takes the direction of the segment that leads to it.
        SVector3 vecTangent = i + 1 < uCount ? aSpine[i + 1].m_vecCentre - sample.m_vecCentre
                                             : sample.m_vecCentre - aSpine[i - 1].m_vecCentre;
        vecTangent.Normalize();
        sample.m_vecTangent = vecTangent;
        sample.m_plane = SPlane::FromNormalAndPoint(vecTangent, sample.m_vecCentre);
        // The sample's old row 0 serves as twist, so the frame keeps its roll while it follows the
        // new tangent.
        sample.m_matFrame = FrameAlongTangent(vecTangent, sample.m_matFrame.GetRow(0));
    }
    // Lengths add up from the first point, so they are redone for the whole spine whatever nStart
    // is.
    UpdateSpineLengths(aSpine);
}

void UpdateSpineLengths(std::vector<SRegionSpinePoint>& aSpine)
{
    if (aSpine.empty())
        return;
    aSpine.front().m_fLength = 0.0f;
    aSpine.front().m_fV = 0.0f;
    // Each length builds on the one before, so the order matters. Segments of 3 and 1 give lengths
    // 0, 3 and 4, and V 0, 0.75 and 1.
    for (std::size_t i = 1; i < aSpine.size(); ++i)
        aSpine[i].m_fLength = aSpine[i - 1].m_fLength + (aSpine[i].m_vecCentre - aSpine[i - 1].m_vecCentre).Length();
    const float fTotal = aSpine.back().m_fLength;
    // If all centres coincide the division is skipped, and V past the first point keeps its old
    // values.
    if (fTotal > 0.0f)
    {
        for (std::size_t i = 1; i < aSpine.size(); ++i)
            aSpine[i].m_fV = aSpine[i].m_fLength / fTotal;
    }
}
