/*
 * Turns a chain of drawn control points into a main arm and manages the control point objects that
 * go with it. FitHandDrawnSpine places the points in the world, samples them and reduces the
 * samples to a first frame plus the turn from each frame to the next. GrowHandDrawnSpine replays
 * those turns, so that forces and disturbance can bend the drawn shape. The fit object holds the
 * results between calls, and the control point methods read it later.
 */
#include "nodes/spine/CSpineNode.h"

#include "framework/SMeshVertex.h"
#include "mesh/PolylineFitting.h"
#include "mesh/SSkinMesh.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/DrawnChainControlPoints.h"
#include "nodes/MatrixProduct.h"
#include "nodes/SHandDrawnRecord.h"
#include "nodes/SpineFrameTurns.h"
#include "nodes/SpineWalkSteps.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Degrees in one radian; dividing by it gives the radians that std::sin and std::cos take.
constexpr float kfDrawnDegrees = 57.2957795f;
} // namespace

// Both settings are fractions of a half turn, so a start angle of 0.5 is 90 degrees. The order of
// the final product matters, since turns about different axes do not commute.
SMatrix3x3 CSpineNode::GetHandDrawnRotation() const
{
    const float a = GetFloatSetting(R_SPINE_START_ANGLE) * 180.0f / kfDrawnDegrees;
    const float b = GetFloatSetting(R_SPINE_ROLL) * 180.0f / kfDrawnDegrees;
    SMatrix3x3 matX;
    matX.SetRow(0, SVector3(1.0f, 0.0f, 0.0f));
    matX.SetRow(1, SVector3(0.0f, std::cos(a), -std::sin(a)));
    matX.SetRow(2, SVector3(0.0f, std::sin(a), std::cos(a)));
    SMatrix3x3 matY;
    matY.SetRow(0, SVector3(std::cos(b), 0.0f, std::sin(b)));
    matY.SetRow(1, SVector3(0.0f, 1.0f, 0.0f));
    matY.SetRow(2, SVector3(-std::sin(b), 0.0f, std::cos(b)));
    return Multiply(matY, matX);
}

void CSpineNode::FitHandDrawnSpine()
{
    SHandDrawnRecord& record = *m_pHandDrawn;
    const std::vector<SVector3>& aControl = record.m_vTransformedControlPoints;
    // A single point has no direction, so nothing is fitted and the lengths stay at the zero set
    // by ComputeSpine.
    if (aControl.size() < 2)
        return;

    const SMatrix3x3 M = Multiply(GetHandDrawnRotation(), m_matStartFrame);
    SMatrix3x3 T;
    if (CNode* pParent = GetParentNode())
    {
        SVector3 vecPosition;
        SMatrix3x3 matFrame;
        SMatrix3x3 matSecond;
        float fValue = 0.0f;
        float fRadius = 0.0f;
        // T is the reference for the first frame. Without a parent, or when the parent gives no
        // frame, it keeps its default value.
        if (pParent->GetAttachmentFrame(GetPositionAlong(), GetAngleAlong(), m_nAnchorIndex, vecPosition, matFrame,
                                        matSecond, fValue, fRadius, nullptr, m_uiSeedId, nullptr, true))
            T = matFrame;
    }
    if (!m_pHandDrawnFit)
        m_pHandDrawnFit = std::make_unique<SHandDrawnFit>();
    SHandDrawnFit& fit = *m_pHandDrawnFit;
    fit.m_matControlPointTransform = M;

    float s = GetSizeScalar();
    // Scales by the growth since drawing: a scalar of 2 at that time and 3 now give 1.5. A stored
    // 0 means there is nothing to compare with, and the plain scalar is used.
    if (record.m_fStartSizeScalar != 0.0f)
        s /= record.m_fStartSizeScalar;
    // Offsets count only when there is one per control point; a list of another size is ignored as
    // a whole.
    const bool bOffsets = record.m_vControlPointOffsets.size() == aControl.size();
    fit.m_vecWorldControlPoints.resize(aControl.size());
    for (std::size_t i = 0; i < aControl.size(); ++i)
    {
        const SVector3 p = bOffsets ? aControl[i] + record.m_vControlPointOffsets[i] : aControl[i];
        fit.m_vecWorldControlPoints[i] =
            (M.GetRow(0) * p.x + M.GetRow(1) * p.y + M.GetRow(2) * p.z) * s + m_vecStartPosition;
    }

    const int N = GetArmPointCount();
    std::vector<SVector3> aSamples(static_cast<std::size_t>(N));
    for (int j = 0; j < N; ++j)
        aSamples[std::size_t(j)] = DrawnChainPoint(fit.m_vecWorldControlPoints, float(j) / float(N - 1));
    m_fTotalLength = ResamplePolyline(aSamples, fit.m_vecSamples, -1);
    m_fLength = m_fTotalLength;
    // The loops below index N samples, so the unevenly spaced ones are used when resampling
    // returns another number.
    if (int(fit.m_vecSamples.size()) != N)
        fit.m_vecSamples = aSamples;

    float A = GetFloatSetting(R_SPINE_ALIGNMENT);
    const float r0 = EvaluateSpineCurve(0.0f, R_SPINE_ROLL);
    const SVector3 vecWorldZ(0.0f, 0.0f, 1.0f);
    std::vector<SMatrix3x3> aFrames(static_cast<std::size_t>(N));
    for (int j = 0; j + 1 < N; ++j)
    {
        const SVector3 d = (fit.m_vecSamples[std::size_t(j + 1)] - fit.m_vecSamples[std::size_t(j)]).Normalized();
        SMatrix3x3& frame = aFrames[std::size_t(j)];
        // For nearly parallel directions the cross product below is close to zero and gives no
        // usable side axis. The previous frame is taken over unchanged, without alignment or roll.
        if (SpineAngleBetween(T.GetRow(2), d) < 0.001f)
        {
            frame = T;
            continue;
        }
        frame.SetRow(2, d);
        frame.SetRow(1, d.Cross(T.GetRow(2)).Normalized());
        frame.SetRow(0, frame.GetRow(1).Cross(d).Normalized());
        // The side axis can switch sides where the curve bends the other way. Half a turn about
        // the spine's direction keeps the first row from flipping between neighbours.
        if (j > 0 && SpineAngleBetween(aFrames[std::size_t(j - 1)].GetRow(0), frame.GetRow(0)) > 90.0f)
            frame.RotateZ(180.0f);
        if (A != 0.0f && SpineAngleBetween(frame.GetRow(0), vecWorldZ) > 0.001f)
        {
            // Only the first frame is aligned to world Z by the setting. Later ones are turned
            // fully towards their predecessor's first row, which passes the choice on along the
            // spine without twisting.
            const SVector3 R = j == 0 ? vecWorldZ : aFrames[std::size_t(j - 1)].GetRow(0);
            if (j > 0)
                A = 1.0f;
            const SVector3 D = frame.GetRow(2);
            const SVector3 S = D.Cross(R).Normalized();
            const SVector3 U = S.Cross(D).Normalized();
            const float b = SpineAngleBetween(U, frame.GetRow(0));
            SMatrix3x3 F1 = frame;
            F1.RotateZ(b * A);
            SMatrix3x3 F2 = frame;
            F2.RotateZ(-b * A);
            frame = SpineAngleBetween(F1.GetRow(0), R) > SpineAngleBetween(F2.GetRow(0), R) ? F2 : F1;
        }
        // Old models were drawn with this fixed factor of five rather than the roll property.
        frame.RotateZ((EvaluateSpineCurve(float(j) / float(N - 1), R_SPINE_ROLL) - r0) * 5.0f);
        T = frame;
    }
    // The last point starts no segment of its own and takes the frame of the one before.
    aFrames[std::size_t(N - 1)] = aFrames[std::size_t(N - 2)];
    fit.m_matFirstFrame = aFrames[0];

    std::vector<SMatrix3x3> aRelative(static_cast<std::size_t>(N));
    for (int j = 1; j + 1 < N; ++j)
    {
        SMatrix3x3 matInverse = aFrames[std::size_t(j - 1)];
        matInverse.Invert();
        // The turn that leads from the previous frame to this one. Kept relative, it can be
        // applied to a frame that forces have already bent. The first and last entries keep their
        // default value.
        aRelative[std::size_t(j)] = Multiply(aFrames[std::size_t(j)], matInverse);
        aRelative[std::size_t(j)].Orthonormalize();
    }
    GrowHandDrawnSpine(aRelative);
    record.m_bBuilt = true;
}

// Refreshes the control point objects from the last fit. Needs FitHandDrawnSpine to have run, and
// does nothing for hidden or deleted nodes.
void CSpineNode::CreateControlPoints()
{
    SHandDrawnRecord* pRecord = GetHandDrawnRecord();
    if (!m_pHandDrawnFit || pRecord == nullptr || IsHidden() || TestState(NS_DELETED))
        return;
    SHandDrawnFit& fit = *m_pHandDrawnFit;
    const std::vector<SVector3>& aEntries = pRecord->m_vTransformedControlPoints;
    // A different count means the record changed after the fit, and the lambda below would pair
    // entries with the wrong world points.
    if (aEntries.size() != fit.m_vecWorldControlPoints.size())
        return;
    fit.m_bControlPointsRemoved = false;
    const SMatrix3x3& T = fit.m_matControlPointTransform;
    // Must stay the same scale as in FitHandDrawnSpine, or the origins would drift away from the
    // placed points.
    const float k = pRecord->m_fStartSizeScalar != 0.0f ? GetSizeScalar() / pRecord->m_fStartSizeScalar
                                                       : GetSizeScalar();
    // The objects are drawn where the sunk spine starts.
    SVector3 vecSink;
    const std::vector<SSpinePoint>* pPath = GetArmPath(ARM_MAIN);
    if (pPath != nullptr && pPath->size() >= 2)
        vecSink = (*pPath)[1].m_mFrame.GetRow(2) * -GetSink();
    UpdateDrawnChainControlPoints(*this, *pRecord, fit.m_apControlPoints, T, vecSink,
                                  [&](std::size_t i, SVector3& vecPlaced, SVector3& vecOrigin) {
                                      const SVector3& q = aEntries[i];
                                      // The origin is worked out without the offset, while the
                                      // placed point includes it, so the two differ by what the
                                      // user moved.
                                      vecOrigin = (T.GetRow(0) * q.x + T.GetRow(1) * q.y + T.GetRow(2) * q.z) * k +
                                                  m_vecStartPosition;
                                      vecPlaced = fit.m_vecWorldControlPoints[i];
                                  });
}

void CSpineNode::ReleaseControlPoints()
{
    // The removed flag is set only if the call reports success; CreateControlPoints clears it
    // again.
    if (m_pHandDrawnFit && DeleteDrawnChainControlPoints(m_pHandDrawnFit->m_apControlPoints))
        m_pHandDrawnFit->m_bControlPointsRemoved = true;
}

void CSpineNode::ForgetHandDrawnFit()
{
    if (!m_pHandDrawnFit)
        return;
    if (!m_pHandDrawnFit->m_apControlPoints.empty())
    {
        // The model drops its control points for this node first, before the objects are deleted
        // and the fit that lists them is freed.
        if (CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr)
            pModel->RemoveControlPoints(this, true);
        ReleaseControlPoints();
    }
    m_pHandDrawnFit.reset();
}

// The arguments are written only when there is something to report, so callers must set them
// beforehand. An empty path changes none, and fValue needs a skin with at least one vertex.
void CSpineNode::GetSpineStartHint(SVector3& vecPosition, float& fValue, SVector3& vecDirection) const
{
    const std::vector<SSpinePoint>* pPath = GetArmPath(0);
    if (pPath == nullptr || pPath->empty())
        return;
    vecPosition = pPath->front().m_vecPosition;
    vecDirection = pPath->front().m_mFrame.GetRow(0);
    const SSpineArmGeometry* pArm = m_vecLodRecords.empty() ? nullptr : m_vecLodRecords.front().m_apArms[0].get();
    const SSkinMesh* pSkin = pArm != nullptr ? pArm->m_pSkin.get() : nullptr;
    if (pSkin != nullptr && pSkin->m_uiNumVertices > 0)
    {
        // The first skin vertex replaces the centre line's position, while the direction still
        // comes from the path.
        vecPosition = pSkin->m_pVertices[0].m_vecPosition;
        fValue = pSkin->m_pVertices[0].m_afTexCoords[0];
    }
}

void CSpineNode::ComputeHandDrawnRoll()
{
    if (!m_pHandDrawn || !m_pHandDrawn->m_bStartHintSet || !m_pHandDrawnFit)
        return;
    const SVector3 E = m_pHandDrawn->m_vecStartHintDir;
    const SVector3 X0 = m_pHandDrawnFit->m_matFirstFrame.GetRow(0).Normalized();
    float fRoll = SpineAngleBetween(E, X0);
    // The angle itself has no sign. If the cross product points against the spine's direction, the
    // hint lies on the other side and the roll is negative.
    if (SpineAngleBetween(X0.Cross(E).Normalized(), m_pHandDrawnFit->m_matFirstFrame.GetRow(2)) > 90.0f)
        fRoll = -fRoll;
    m_pHandDrawn->m_fStartHintAngle = fRoll;
}

// Rebuilds the main arm from the fit; drawn spines do not fork. Needs a finished fit and
// m_fTotalLength, which ComputeWeldDistance compares with.
void CSpineNode::GrowHandDrawnSpine(const std::vector<SMatrix3x3>& aRelativeFrames)
{
    m_nForkIndex = -1;
    m_ucSpineFlags &= std::uint8_t(~(kuForked | kuForkDrawn));
    for (int k = 0; k < ARM_COUNT; ++k)
    {
        ArmPath(k).clear();
        m_afStopFraction[std::size_t(k)] = -1.0f;
    }
    const SHandDrawnFit& fit = *m_pHandDrawnFit;
    const int N = int(fit.m_vecSamples.size());
    if (N == 0)
        return;

    m_fBaseRadius = ComputeBaseRadius();
    SVector3 P = m_vecStartPosition;
    SMatrix3x3 F = fit.m_matFirstFrame;
    SSpineWalk walk;
    BeginSpineWalk(walk, F);

    ComputeWeldDistance();
    const float R = GetFloatSetting(R_SPINE_ROLL);
    const float r0 = EvaluateSpineCurve(0.0f, R_SPINE_ROLL);
    ComputeHandDrawnRoll();
    const float fReferenceRoll = m_pHandDrawn ? m_pHandDrawn->m_fStartHintAngle : 0.0f;
    const bool bForces = !m_vecForceParameters.empty();

    std::vector<SSpinePoint>& aPath = ArmPath(ARM_MAIN);
    aPath.resize(std::size_t(N));
    bool bCut = false;
    for (int i = 0; i < N; ++i)
    {
        const float t = N > 1 ? float(i) / float(N - 1) : 0.0f;
        aPath[std::size_t(i)].m_vecPosition = P;
        const float J = DrawJinkAngle(walk, t);
        // One evaluation per force: drawn spines take no jitter.
        const SVector3 D = F.GetRow(2);
        if (bForces && !bCut)
            TurnToForces(D, SumSpineForces(walk, D, F, P, t), F);

        aPath[std::size_t(i)].m_mFrame = F;
        // The hint's roll goes on the stored copy only, so it does not build up in F from point to
        // point.
        aPath[std::size_t(i)].m_mFrame.RotateZ(fReferenceRoll);

        DisturbFrame(walk, J, t, F);
        // Applied after storing, so a point holds the frame of the segment that reaches it, and
        // the step below already follows the drawn direction of the next one.
        F = Multiply(aRelativeFrames[std::size_t(i)], F);

        // Steps take the length of the sampled segments, and the last point takes none.
        const float fStep =
            i + 1 < N ? (fit.m_vecSamples[std::size_t(i + 1)] - fit.m_vecSamples[std::size_t(i)]).Length() : 0.0f;
        const SVector3 Pn = P + F.GetRow(2) * fStep;

        if (bForces && !bCut)
        {
            const float fRadiusHere = std::max(EvaluateSpineCurve(t, R_BRANCH_RADIUS) * m_fBaseRadius, 0.0f);
            const SSpineCollideOutcome result = TestCollideActions(walk, P, F.GetRow(2), fStep, fRadiusHere);
            if (result.m_bDestroyed)
            {
                ClearSpine();
                return;
            }
            // A drawn spine keeps its drawn length: a cut only ends the forces on it.
            bCut = result.m_bCut;
            if (result.m_bStopped)
                m_afStopFraction[ARM_MAIN] = t;
        }
        P = Pn;
    }

    // The roll is added in a separate pass after the walk, so it has no influence on the forces or
    // positions. As r0 is subtracted, a flat curve adds nothing.
    CarryFramesAlongPath(aPath, [&](SMatrix3x3& frame, int i) {
        if (R != 0.0f)
            frame.RotateZ((EvaluateSpineCurve(float(i) / float(N - 1), R_SPINE_ROLL) - r0) * R * 180.0f);
    });
}
