/*
 * Builds the spine of a branch from a curve drawn by hand. The stored control points are placed in
 * the branch's frame, sampled as a chain of cubic Bezier segments and resampled into a path. That
 * path becomes one rotation per step, so the walk can replay its bends while forces and
 * obstructions push it aside. The path and its first frame live in m_pHandDrawnSpine and must be
 * set before the walk, which also reads the roll hint from m_pHandDrawn. The walk fills m_vSpine,
 * then derives the inner frames again from the positions it reached.
 */
#include "nodes/branch/CBranchNode.h"

#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "mesh/PolylineFitting.h"
#include "model/generators/CGenerator.h"
#include "nodes/ForceEvaluation.h"
#include "nodes/MatrixProduct.h"
#include "nodes/branch/ObstructionQueries.h"
#include "nodes/branch/SHandDrawnPath.h"
#include "nodes/SHandDrawnRecord.h"
#include "nodes/SNodeEdit.h"
#include "nodes/SpineFrameTurns.h"
#include "scene/forces/CForceObject.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// The weights sum to one, so t = 0 gives p0, t = 1 gives p3, and t = 0.5 mixes the four points by
// 0.125, 0.375, 0.375 and 0.125.
SVector3 HandDrawnBezier(const SVector3& p0, const SVector3& p1, const SVector3& p2, const SVector3& p3, float t)
{
    const float s = 1.0f - t;
    return p0 * (s * s * s) + p1 * (3.0f * s * s * t) + p2 * (3.0f * s * t * t) + p3 * (t * t * t);
}

// Force k of the node is paired with entry k of its generator by position alone. Without a
// generator, or past the end of its list, the behavior is 0.
std::int32_t HandDrawnBehavior(const CGenerator* pGenerator, std::size_t nEntry)
{
    if (pGenerator == nullptr || nEntry >= pGenerator->GetForceEntries().size())
        return 0;
    return pGenerator->GetForceEntries()[nEntry].m_nBehaviorIndex;
}
} // namespace

// Switching on zeroes the node's own roll and its rotation and position edits before the base
// class takes over. Switching off goes straight to the base class.
void CBranchNode::SetHandDrawn(bool bOn, const SVector3& vecStart, const SMatrix3x3& matBasis, float fCurveFit,
                               bool bKeepForces)
{
    if (bOn)
    {
        if (!bKeepForces)
            SetHandDrawnFlag();
        if (ZelProperty* pRoll = OwnEditProperty(R_SPINE_ORIENTATION_ROLL))
            pRoll->SetReal(0.0);
        for (const ECommonEdit eSlot : {CE_ROTATION, CE_POSITION})
        {
            // The index may be negative or past the end of m_vecEdits; such a slot is left alone.
            const int nIndex = m_anCommonEditIndex[eSlot];
            if (nIndex >= 0 && std::size_t(nIndex) < m_vecEdits.size())
                m_vecEdits[std::size_t(nIndex)].m_value.SetFloat(0.0f);
        }
    }
    CNode::SetHandDrawn(bOn, vecStart, matBasis, fCurveFit, bKeepForces);
}

// Hands out the same roll frame that BuildHandDrawnSpine combines with the start frame.
void CBranchNode::GetSurfaceFrame(SMatrix3x3& matFrame) const
{
    matFrame = GetRollFrame();
}

// Needs a record with at least two control points; with fewer it returns and leaves the present
// spine untouched. The path object is made on first use and reused by later builds.
void CBranchNode::BuildHandDrawnSpine()
{
    if (!m_pHandDrawn || m_pHandDrawn->m_vTransformedControlPoints.size() < 2)
        return;
    const SHandDrawnRecord& record = *m_pHandDrawn;
    if (!m_pHandDrawnSpine)
        m_pHandDrawnSpine = std::make_unique<SHandDrawnPath>();
    SHandDrawnPath& path = *m_pHandDrawnSpine;

    // E takes drawn coordinates into the branch's space. The record's offset is turned by E but
    // not scaled, unlike the control points below.
    const SMatrix3x3 E = Multiply(GetRollFrame(), m_matStartFrame);
    const SVector3 vecStart = m_vecStartPosition + E.Transform(record.m_vecOffset);
    path.m_matDrawingFrame = E;
    path.m_vecStartPoint = vecStart;

    // Scales the drawing by the growth since it was made: a size of 3 against a stored 2 gives
    // 1.5. A stored size of zero cannot be divided by, so the current size is used as it is.
    const float s = record.m_fStartSizeScalar != 0.0f ? GetSizeScalar() / record.m_fStartSizeScalar : GetSizeScalar();
    const std::vector<SVector3>& aDrawn = record.m_vTransformedControlPoints;
    // Offsets count only when there is one for each control point. They are added after the turn
    // and the scale, so they are neither rotated nor resized with the branch.
    const bool bOffsets = record.m_vControlPointOffsets.size() == aDrawn.size();
    path.m_vControlPoints.resize(aDrawn.size());
    for (std::size_t i = 0; i < aDrawn.size(); ++i)
    {
        path.m_vControlPoints[i] = vecStart + E.Transform(aDrawn[i]) * s;
        if (bOffsets)
            path.m_vControlPoints[i] += record.m_vControlPointOffsets[i];
    }

    // Files may hold a polygon that is not whole cubic segments (3k + 1 points): the last point is
    // repeated until it is, so the chain ends on it and no segment reads past the list.
    std::vector<SVector3> aChain = path.m_vControlPoints;
    // Five points grow to seven, which is two segments; the minimum of two grows to four, which is
    // one.
    while (aChain.size() % 3 != 1)
        aChain.push_back(aChain.back());
    const int N = int(aChain.size());
    const int k = (N - 1) / 3;

    // At least two samples keep the divisor u - 1 below from being zero.
    const int u = std::max(2, int(GetIntSetting(R_SEGMENTS_ACCURACY)) + 3 * int(record.m_vHandDrawnPoints.size()));
    std::vector<SVector3> aSamples(static_cast<std::size_t>(u));
    for (int j = 0; j < u; ++j)
    {
        const float w = float(j) / float(u - 1);
        // Finds the first control point of the segment that holds w. With seven points (k = 2), w
        // = 0.75 gives floor(1.5) = 1 and b = 3; then fFrom = 0.5, fTo = 1 and fLocal = 0.5, the
        // middle of the second segment.
        const int b = std::min(3 * int(std::floor(w * float(k))), N - 1);
        // At w = 1 the index lands on the last point, where no segment starts, so the end point is
        // taken directly.
        if (b + 1 >= N)
        {
            aSamples[std::size_t(j)] = aChain.back();
            continue;
        }
        const float fFrom = float(b) / float(N - 1);
        const float fTo = float(b + 3) / float(N - 1);
        const float fLocal = std::clamp((w - fFrom) / (fTo - fFrom), 0.0f, 1.0f);
        aSamples[std::size_t(j)] = HandDrawnBezier(aChain[std::size_t(b)], aChain[std::size_t(b + 1)],
                                                   aChain[std::size_t(b + 2)], aChain[std::size_t(b + 3)], fLocal);
    }
    const float fPathLength = ResamplePolyline(aSamples, path.m_vPath, u);
    m_fLength = fPathLength;
    m_fReportedLength = fPathLength;
    const int nPath = int(path.m_vPath.size());
    // A single point gives no direction to build a frame from.
    if (nPath < 2)
    {
        ResetComputedData();
        return;
    }

    std::vector<SMatrix3x3> aFrames(static_cast<std::size_t>(nPath));
    SMatrix3x3 matRunning = E;
    matRunning.RotateZ(180.0f);
    const float fRollAtStart = EvaluateSpineCurve(0.0f, R_SPINE_ORIENTATION_ROLL);
    for (int j = 0; j + 1 < nPath; ++j)
    {
        const SVector3 d = (path.m_vPath[std::size_t(j + 1)] - path.m_vPath[std::size_t(j)]).Normalized();
        SMatrix3x3 matFrame = matRunning;
        // A nearly straight step keeps the running frame as it is, roll included: the cross
        // product of two almost parallel axes has no dependable direction.
        if (SpineAngleBetween(d, matRunning.GetRow(2)) >= 0.001f)
        {
            const SVector3 n = d.Cross(matRunning.GetRow(2)).Normalized();
            matFrame.SetRow(0, n.Cross(d));
            matFrame.SetRow(1, n);
            matFrame.SetRow(2, d);
            // The side axis follows the direction of the bend, so it can jump to the opposite side
            // where the curve changes its turn. Half a turn about the path keeps neighbouring
            // frames on the same side.
            if (j >= 1 && SpineAngleBetween(matFrame.GetRow(0), aFrames[std::size_t(j - 1)].GetRow(0)) > 90.0f)
                matFrame.RotateZ(180.0f);
            matFrame.RotateZ((EvaluateSpineCurve(float(j) / float(nPath - 1), R_SPINE_ORIENTATION_ROLL) - fRollAtStart) *
                             5.0f);
        }
        aFrames[std::size_t(j)] = matFrame;
        matRunning = matFrame;
    }
    // The last point has no step after it and borrows the frame before it.
    aFrames.back() = aFrames[std::size_t(nPath - 2)];
    path.m_matFirstFrame = aFrames.front();

    std::vector<SMatrix3x3> aRotations(static_cast<std::size_t>(nPath));
    for (int j = 1; j + 1 < nPath; ++j)
    {
        SMatrix3x3 matInverse = aFrames[std::size_t(j - 1)];
        // Without an inverse the entry stays as it was constructed.
        if (!matInverse.Invert())
            continue;
        // Entry j carries frame j - 1 onto frame j, so it can bend whatever frame the walk holds
        // by then, even one that forces have turned. Entry 0 is not filled, since the walk already
        // begins in frame 0.
        aRotations[std::size_t(j)] = Multiply(aFrames[std::size_t(j)], matInverse);
        aRotations[std::size_t(j)].Orthonormalize();
    }
    WalkHandDrawnSpine(aRotations);
    if (m_pHandDrawn)
    {
        m_pHandDrawn->m_bBuilt = true;
        // Listed objects follow the new path in place; new ones are made on the GUI thread only.
        if (!path.m_apControlPointObjects.empty() &&
            path.m_apControlPointObjects.size() == m_pHandDrawn->m_vTransformedControlPoints.size())
            CreateControlPoints();
    }
}

// Measures the roll, in degrees, from the path's first side axis to the stored hint. It reads
// m_matFirstFrame, so that must be up to date. With no hint set, the angle already in the record
// stays and the walk still applies it.
void CBranchNode::AlignHandDrawnRoll()
{
    if (!m_pHandDrawn || !m_pHandDrawnSpine || !m_pHandDrawn->m_bStartHintSet)
        return;
    const SVector3 X0 = m_pHandDrawnSpine->m_matFirstFrame.GetRow(0).Normalized();
    // A roll turns about the spine: the hint counts only across it. A drawn path may leave its start
    // steeper or flatter than the grown spine did, and that tilt is no roll.
    const SVector3 Z0 = m_pHandDrawnSpine->m_matFirstFrame.GetRow(2).Normalized();
    const SVector3& vecHint = m_pHandDrawn->m_vecStartHintDir;
    const SVector3 r = vecHint - Z0 * vecHint.Dot(Z0);
    float fRoll = SpineAngleBetween(X0, r);
    // The angle alone has no sign; the cross product supplies it. With X0 = (1, 0, 0) and Z0 = (0,
    // 0, 1), a hint across of (0, 1, 0) gives +90 and (0, -1, 0) gives -90.
    if (SpineAngleBetween(m_pHandDrawnSpine->m_matFirstFrame.GetRow(2), X0.Cross(r)) > 90.0f)
        fRoll = -fRoll;
    m_pHandDrawn->m_fStartHintAngle = fRoll;
}

// Each round stores P, bends F by the forces, stores F, applies the path's rotation, tests the
// step against obstacles and moves on by the path's own segment length. The frame rebuild at the
// end relies on all positions being final.
void CBranchNode::WalkHandDrawnSpine(const std::vector<SMatrix3x3>& aRotations)
{
    const SHandDrawnPath& path = *m_pHandDrawnSpine;
    const int n = int(path.m_vPath.size());
    m_vSpine.clear();
    // A negative fraction means no cut; the first OBSTRUCTION_STOP of this walk replaces it.
    m_fCutFraction = -1.0f;
    m_vSpine.resize(std::size_t(n));
    m_fRadius = ComputeRadius();
    SVector3 P = path.m_vecStartPoint;
    SMatrix3x3 F = path.m_matFirstFrame;
    const SMatrix3x3 matSaved = F;

    SSpineObstruction settings;
    bool bFailed = false;
    CForceObject* pObstruction = PrepareObstruction(settings, 0, bFailed);
    IObstructionHandler* pHandler = GetObstructionHandler();
    AlignHandDrawnRoll();
    const float fRoll = m_pHandDrawn ? m_pHandDrawn->m_fStartHintAngle : 0.0f;
    const SVector3 vecStartDirection = m_matStartFrame.GetRow(2);
    const SVector3 vecPathDirection = F.GetRow(2);
    const std::size_t nForces = m_vecForceParameters.size();

    bool bPruned = false;
    bool bKeepArmed = false;
    bool bHitOnce = false;
    int nFirstHit = -1;
    float d = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        const float t = n > 1 ? float(i) / float(n - 1) : 0.0f;
        SSpinePoint& point = m_vSpine[std::size_t(i)];
        point.m_vecPosition = P;
        if (nForces > 0 && !bPruned)
        {
            // The sum starts with the current unit direction, so force vectors are weighed against
            // a length of one: a force of length 1 at right angles turns the spine by 45 degrees.
            SVector3 vecSum = F.GetRow(2);
            for (std::size_t k = 0; k < nForces; ++k)
            {
                const SCurveParameter& entry = m_vecForceParameters[k];
                if (!entry.IsActiveForNode(*this, false))
                    continue;
                SForceQuery query;
                query.m_fStrength = entry.Evaluate(t, *this, -1.0f);
                query.m_vecPosition = m_vecStartPosition;
                query.m_matFrame = F;
                query.m_vecSide = vecStartDirection;
                query.m_vecDirection = vecPathDirection;
                query.m_nBehaviorIndex = HandDrawnBehavior(m_pGenerator, k);
                query.m_bAlongSpine = true;
                query.m_vecSamplePosition = P;
                query.m_matWalkStart = matSaved;
                bool bPostForce = false;
                vecSum += EvaluateForce(*entry.m_pForce, query, bPostForce);
            }
            vecSum.Normalize();
            if (SpineAngleBetween(F.GetRow(2), vecSum) > 0.0001f)
            {
                TurnFrameFromTo(F, F.GetRow(2), vecSum);
                F.Orthonormalize();
            }
        }
        point.m_mFrame = F;
        // The hint roll goes into the stored copy only. F stays unrolled, so the path's rotations
        // still fit it.
        point.m_mFrame.RotateZ(fRoll);

        const SVector3 vecBefore = F.GetRow(2);
        if (std::size_t(i) < aRotations.size())
            F = Multiply(aRotations[std::size_t(i)], F);
        if (i + 1 < n)
            d = (path.m_vPath[std::size_t(i + 1)] - path.m_vPath[std::size_t(i)]).Length();
        SVector3 Q = P + F.GetRow(2) * d;

        // After a prune neither forces nor obstacles are consulted; the remaining points just
        // replay the path's rotations from the direction reached.
        if ((nForces > 0 || pObstruction != nullptr) && !bPruned && pHandler != nullptr)
        {
            const float r0 = std::max(EvaluateRadiusProfile(t) * m_fRadius, 0.0f);
            const float t1 = i + 1 < n ? float(i + 1) / float(n - 1) : t;
            const float r1 = std::max(EvaluateRadiusProfile(t1) * m_fRadius, 0.0f);
            // The obstruction object, if there is one, is tested last, as the entry after the
            // forces, and so sees the direction they left.
            const std::size_t nEntries = nForces + (pObstruction != nullptr ? 1 : 0);
            bool bDeflected = false;
            for (std::size_t k = 0; k < nEntries && !bPruned; ++k)
            {
                SObstructionStep step;
                step.m_vecStartDirection = vecBefore;
                step.m_vecPosition = P;
                step.m_vecDirection = F.GetRow(2);
                step.m_fStep = d;
                step.m_fStartRadius = r0;
                step.m_fEndRadius = r1;
                step.m_fDistance = float(i) * d;
                const SVector3 vecWanted = step.m_vecDirection;
                bool bHit = false;
                bool bTooBent = false;
                std::int32_t nKind = OBSTRUCTION_PASS;
                if (k < nForces)
                {
                    const SCurveParameter& entry = m_vecForceParameters[k];
                    const std::int32_t nBehavior = HandDrawnBehavior(m_pGenerator, k);
                    // Inactive forces are skipped. So are geometry forces whose action is to
                    // obstruct while an obstruction object is present, so that they are not tested
                    // singly as well.
                    if (!entry.IsActiveForNode(*this, false) ||
                        (pObstruction != nullptr && entry.m_pForce->GetForceType() == knForceTypeGeometry &&
                         pHandler->GetCollideAction(*entry.m_pForce, nBehavior) == knCollideActionObstruct))
                        continue;
                    nKind = pHandler->TestCollideAction(*entry.m_pForce, step, nBehavior, bHit, bKeepArmed);
                }
                else
                {
                    // Until the first hit the curves are read by position on the spine, afterwards
                    // by progress since the hit: with n = 11 and a hit at 5, point 8 reads at 3 /
                    // 6 = 0.5. The last point reads at t, which is 1, so the curve's end is
                    // reached.
                    const float x = (nFirstHit < 0 || i == n - 1) ? t : float(i - nFirstHit) / float(n - nFirstHit);
                    settings.m_fNoiseAmountFactor = EvaluateSpineCurve(x, R_FORCES_OBSTRUCTION_FOLLOW_NOISE_AMOUNT);
                    settings.m_fNoiseTurbulenceFactor =
                        EvaluateSpineCurve(x, R_FORCES_OBSTRUCTION_FOLLOW_NOISE_TURBULENCE);
                    settings.m_fBounceChanceFactor = EvaluateSpineCurve(x, R_FORCES_OBSTRUCTION_BOUNCE_CHANCE);
                    settings.m_fBounceStrengthFactor = EvaluateSpineCurve(x, R_FORCES_OBSTRUCTION_BOUNCE_STRENGTH);
                    settings.m_fBounceRecoveryFactor = EvaluateSpineCurve(x, R_FORCES_OBSTRUCTION_BOUNCE_RECOVERY);
                    settings.m_fPositionFraction = t;
                    settings.m_nCurrentStep = i;
                    nKind = pHandler->ComputeObstruction(*pObstruction, step, settings, bHit, bTooBent, nullptr);
                    bKeepArmed = true;
                }
                switch (nKind)
                {
                case OBSTRUCTION_PASS:
                    break;
                case OBSTRUCTION_DEFLECT:
                    // The handler has changed the step's direction. F is turned by the same
                    // amount, so the next entry starts from the deflected direction, and Q is
                    // computed anew after the loop.
                    TurnFrameFromTo(F, vecWanted, step.m_vecDirection);
                    bDeflected = true;
                    break;
                case OBSTRUCTION_PRUNE:
                    ReportMessage(bTooBent ? 45 : 44);
                    m_uiBranchFlags2 &= std::uint8_t(~kuIntact);
                    // Ends this loop and later tests, but sets no cut: the walk still fills the
                    // remaining points.
                    bPruned = true;
                    break;
                case OBSTRUCTION_STOP:
                    ReportMessage(bTooBent ? 43 : 42);
                    m_uiBranchFlags2 &= std::uint8_t(~kuIntact);
                    // Only the earliest stop sets the cut. The walk goes on, so m_vSpine keeps its
                    // full number of points.
                    if (m_fCutFraction < 0.0f)
                        m_fCutFraction = t;
                    break;
                case OBSTRUCTION_REMOVE:
                    ReportMessage(bTooBent ? 37 : 38);
                    // This return bypasses the release after the loop, so the scene has to be
                    // released here.
                    if (pObstruction != nullptr)
                        pHandler->ReleaseScene(settings);
                    ResetComputedData();
                    return;
                default:
                    ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>[INTERNAL ERROR - '%s']Invalid collision type.\n",
                                            GetName().toUtf8().constData());
                    break;
                }
                if (bHit)
                {
                    bHitOnce = true;
                    if (nFirstHit < 0)
                        nFirstHit = i;
                    point.m_ucFlags |= 0x02;
                    m_uiBranchFlags |= kuHitObstacle;
                }
            }
            if (bDeflected)
                Q = P + F.GetRow(2) * d;
        }
        P = Q;
    }
    if (pObstruction != nullptr && pHandler != nullptr)
        pHandler->ReleaseScene(settings);

    const std::int32_t nKeepAction = GetIntSetting(R_FORCES_OBSTRUCTION_KEEP_ACTION);
    // Action 1 empties a branch that hit nothing, action 2 one that did hit. Neither applies
    // unless bKeepArmed is set, as it is after an obstruction test.
    if (bKeepArmed && ((nKeepAction == 1 && !bHitOnce) || (nKeepAction == 2 && bHitOnce)))
    {
        ResetComputedData();
        return;
    }

    const float fRollValue = GetFloatSetting(R_SPINE_ORIENTATION_ROLL);
    const float fRollAtStart = EvaluateSpineCurve(0.0f, R_SPINE_ORIENTATION_ROLL);
    // The first frame is kept with its hint roll, and its side axis is carried from point to
    // point, which passes that roll along the spine.
    SVector3 vecPreviousX = m_vSpine.front().m_mFrame.GetRow(0);
    for (int i = 1; i + 1 < n; ++i)
    {
        SMatrix3x3& matFrame = m_vSpine[std::size_t(i)].m_mFrame;
        const SVector3 Z = (m_vSpine[std::size_t(i + 1)].m_vecPosition - m_vSpine[std::size_t(i)].m_vecPosition).Normalized();
        const SVector3 Y = Z.Cross(vecPreviousX).Normalized();
        matFrame.SetRow(0, Y.Cross(Z).Normalized());
        matFrame.SetRow(1, Y);
        matFrame.SetRow(2, Z);
        // The turn is relative to the curve's value at the start: a setting of 0.5 and a curve
        // difference of 1 give 90 degrees. The rolled side axis is handed on, so the turns add up.
        if (fRollValue != 0.0f)
            matFrame.RotateZ((EvaluateSpineCurve(float(i) / float(n - 1), R_SPINE_ORIENTATION_ROLL) - fRollAtStart) *
                             fRollValue * 180.0f);
        vecPreviousX = matFrame.GetRow(0);
    }
    if (n >= 2)
        m_vSpine[std::size_t(n - 1)].m_mFrame = m_vSpine[std::size_t(n - 2)].m_mFrame;
}
