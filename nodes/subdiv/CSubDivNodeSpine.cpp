/*
 * Builds the spine of a subdivision limb, a row of points that each carry a position and a frame.
 * ComputeSpine clears the old state, attaches the limb to its parent and then chooses between a
 * procedural walk and one that follows drawn control points. Both walks start from
 * m_vecStartPosition and m_matStartFrame, so attachment has to come first, and both bend their
 * direction through SumForces. NS_VALID_POSITION carries the verdict: if it is clear at the end,
 * ComputeSpine empties the spine and gives the covered quads back to the parent.
 */
#include "nodes/subdiv/CSubDivNode.h"

#include "framework/CSplineProperty.h"
#include "framework/RandomTable.h"
#include "framework/ZelProperty.h"
#include "nodes/SHandDrawnRecord.h"
#include "nodes/ForceEvaluation.h"
#include "nodes/MatrixProduct.h"
#include "nodes/SpineFrameTurns.h"
#include "nodes/SpineWalkSteps.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <utility>

namespace
{
constexpr int knSubDivDeprecatedMessage = 105;

// X and Y mix by the angle; Z stays.
void SubDivRoll(SMatrix3x3& F, float fDegrees)
{
    // The factor is pi/180. Both rows are copied before either is written, because the second
    // assignment still needs the old X. At 90 degrees row 0 becomes the old Y and row 1 becomes
    // the negated old X.
    const float b = fDegrees * 0.017453292f;
    const SVector3 X = F.GetRow(0);
    const SVector3 Y = F.GetRow(1);
    F.SetRow(0, X * std::cos(b) + Y * std::sin(b));
    F.SetRow(1, Y * std::cos(b) - X * std::sin(b));
}

// Z turns toward Y by the angle; X stays.
void SubDivTurnByStartAngle(SMatrix3x3& F, float fDegrees)
{
    // At 0 degrees the limb grows along the start frame's Z axis; at 90 degrees row 2 becomes the
    // old Y and row 1 the negated old Z.
    const float a = fDegrees * 0.017453292f;
    const SVector3 Y = F.GetRow(1);
    const SVector3 Z = F.GetRow(2);
    F.SetRow(2, Z * std::cos(a) + Y * std::sin(a));
    F.SetRow(1, Y * std::cos(a) - Z * std::sin(a));
}

// The frame turned so that its Z axis becomes d.
void SubDivTurnOnto(SMatrix3x3& F, const SVector3& d)
{
    const SVector3 Z = F.GetRow(2);
    const float fAngle = SpineAngleBetween(Z, d);
    // For so small an angle the cross product below is too short to give a dependable axis, so the
    // frame is left as it is.
    if (fAngle <= 0.0001f)
        return;
    // A zero cross product at a real angle means that d points against Z. Any axis perpendicular
    // to Z then serves, and row 0 is one.
    SVector3 vecAxis = Z.Cross(d);
    if (vecAxis.Length() == 0.0f)
        vecAxis = F.GetRow(0);
    TurnFrameAboutWorldAxis(F, vecAxis.Normalized(), fAngle);
    // The walks turn the same frame at point after point, so rounding errors would add up without
    // this.
    F.Orthonormalize();
}
} // namespace

// Adds this node's override to the record's raw seed, for example 12 and 5 give 17. The sum is
// unsigned, so a negative override or an overflow wraps instead of being undefined. nRecord must
// be a valid index; it is not checked.
std::uint32_t CSubDivNode::SeedValue(int nRecord) const
{
    std::int32_t nOverride = 0;
    m_aParameters[std::size_t(nRecord)].GetOverride(m_vecEdits, nOverride);
    return std::uint32_t(m_aParameters[std::size_t(nRecord)].GetRaw()) + std::uint32_t(nOverride);
}

float CSubDivNode::RadiusCurve(float t) const
{
    // The style record selects which of the two radius records supplies the profile; callers
    // multiply the result by the base radius themselves.
    return ParamCurve(t, ParamEnum(R_BRANCH_RADIUS_STYLE) != 0 ? R_BRANCH_RELATIVE_RADIUS : R_BRANCH_ABSOLUTE_RADIUS);
}

SVector3 CSubDivNode::SumForces(const SVector3& vecDirection, const SMatrix3x3& matFrame, const SVector3& vecPosition,
                                float t) const
{
    // Once a collision has cut the spine, the direction passes through unchanged, so the callers
    // need no test of their own.
    if (m_bStoppedReacting)
        return vecDirection;
    SForceQuery query;
    // The query mixes two moments of the walk: position, side and direction describe the start of
    // the limb, while the frame and the sample position belong to the current point.
    query.m_vecPosition = m_vecStartPosition;
    query.m_matFrame = matFrame;
    query.m_vecSide = m_matStartFrame.GetRow(0);
    query.m_vecDirection = m_matStartFrame.GetRow(2);
    query.m_bAlongSpine = true;
    query.m_vecSamplePosition = vecPosition;
    query.m_matWalkStart = m_matStartFrame;
    return SumSpineForceEntries(*this, m_vecForceParameters, query, vecDirection, t);
}

void CSubDivNode::ComputeSpine()
{
    ReportMessage(knSubDivDeprecatedMessage);
    SetState(NS_VALID_POSITION, false);
    SetState(NS_HAS_SKIN, false);
    // These flags describe the last build only. m_bStoppedReacting in particular must be cleared
    // before a walk, or a cut in the previous build would switch the forces off for the whole new
    // one.
    m_bFaultyQuads = false;
    m_bIntersectionFailed = false;
    m_bStoppedReacting = false;
    m_boxBounds.Reset();

    CNode* pParent = GetParentNode();
    std::array<std::uint8_t, 256> auDetails{};
    bool bGrow = false;
    if (pParent != nullptr && pParent->GetNodeTypeIndex() == NODE_TYPE_CAGE)
    {
        if (ComputeStartFrame(auDetails.data(), nullptr, 0.0f))
        {
            SetState(NS_VALID_POSITION, true);
            bGrow = true;
        }
    }
    else if (pParent != nullptr && pParent->GetNodeTypeIndex() == NODE_TYPE_SUBDIV && FindOwningCage() != nullptr &&
             ComputeStartFrame(auDetails.data(), nullptr, 0.0f) && !TestState(NS_CULLED))
    {
        m_fRadius = GetBaseRadius();
        const float a = GetStartAngleDegrees();
        float fUpper = ParamFloat(R_BRANCH_INTERSECTION_UPPER_SPREAD);
        float fLower = ParamFloat(R_BRANCH_INTERSECTION_LOWER_SPREAD);
        // The further the start angle is from 90 degrees, the wider one side of the intersection
        // spreads: 90 gives a factor of 1, 45 gives 3 and 0 gives 5. Angles below 90 widen the
        // lower side, angles above 90 the upper one.
        const float f = std::fabs(a - 90.0f) / 90.0f * 4.0f + 1.0f;
        if (a < 90.0f)
            fLower *= f;
        else if (a > 90.0f)
            fUpper *= f;
        float fParentValue = 0.0f;
        // The parent receives the start position, frame, ring and covered quads as arguments and
        // answers 0 for success. The quads it lists here are what ResetSpine later hands back.
        const int nResult = pParent->AttachSubdivisionChild(m_vecStartPosition, m_fAttachRoll, fParentValue,
                                                            m_matStartFrame, m_fRadius, fUpper, fLower,
                                                            m_vecIntersectionRing, m_vecCoveredParentQuads, false);
        m_fParentUTiles = fParentValue;
        if (nResult == 0)
            SetState(NS_VALID_POSITION, true);
        else
            m_bIntersectionFailed = true;
        // The walk also runs after a failed attachment. NS_VALID_POSITION is still clear in that
        // case, so ResetSpine below discards the points again.
        bGrow = true;
    }
    if (bGrow)
    {
        if (GetHandDrawnRecord() != nullptr)
            GrowHandDrawnSpine();
        else
            GrowSpine();
    }
    if (!TestState(NS_VALID_POSITION))
        ResetSpine();
    SetBoundingBox(m_boxBounds);
}

void CSubDivNode::ResetSpine()
{
    // The quads are released before the list is cleared, since the list tells the parent which
    // ones they are. A second call finds it empty and releases nothing, which matters because
    // GrowSpine can reset the spine before ComputeSpine does.
    if (CNode* pParent = GetParentNode(); pParent != nullptr && !m_vecCoveredParentQuads.empty())
        pParent->ReleaseSubdivisionChild(m_vecCoveredParentQuads);
    m_vecCoveredParentQuads.clear();
    m_vecSpine.clear();
    m_vecRings.clear();
    SetState(NS_VALID_POSITION, false);
    m_boxBounds.Reset();
    m_fSpineLength = 0.0f;
}

void CSubDivNode::GrowSpine()
{
    // At least two points are needed, as the step length and the fractions divide by n - 1.
    const int n = std::max(ParamInt(R_SEGMENTS_ACCURACY), 2);
    m_fRadius = GetBaseRadius();
    const float fTipRadius = std::max(m_fRadius * RadiusCurve(1.0f), 0.0f);

    CNode* pParent = GetParentNode();
    float L = 0.0f;
    if (ParamEnum(R_SPINE_LENGTH_STYLE) == 1 && pParent != nullptr)
    {
        const float fParentScalar = pParent->GetSizeScalar();
        // The parent's size scalar is divided out here and the limb's own is multiplied in below.
        // A parent of length 10 and scalar 2, at 0.5 percent value and an own scalar of 1.5, gives
        // 10 * 0.5 / 2 * 1.5 = 3.75.
        L = fParentScalar != 0.0f
                ? std::max(std::fabs(ParamFloat(R_SPINE_LENGTH_PERCENT)) * pParent->GetLength(), 0.0f) / fParentScalar
                : 0.0f;
    }
    else
    {
        L = std::fabs(ParamFloat(R_SPINE_LENGTH));
    }
    L *= GetSizeScalar();
    m_fSpineLength = L;
    // Leaving here keeps the step s from being zero, which would make the jink gap below 0 / 0.
    if (L == 0.0f)
    {
        SetState(NS_VALID_POSITION, false);
        return;
    }
    const float s = L / float(n - 1);
    SVector3 p = m_vecStartPosition;
    SMatrix3x3 F = m_matStartFrame;
    const float a = GetStartAngleDegrees();
    // Shifts the start along the frame's Y axis before the frame is turned. The shift is zero at a
    // start angle of 90 degrees and one full radius at 0.
    if (pParent != nullptr && pParent->IsSubdivisionParticipant())
        p += F.GetRow(1).Normalized() * (std::fabs(std::cos(a * 0.017453292f)) * m_fRadius);
    SubDivTurnByStartAngle(F, a);
    const float R = ParamFloat(R_SPINE_ROLL);
    // The profile's start value is rolled in once here. Each point then adds only the profile's
    // difference from c0, so a flat profile gives one fixed roll and no further twist.
    const float c0 = ParamCurve(0.0f, R_SPINE_ROLL);
    if (R != 0.0f)
        SubDivRoll(F, c0 * R * 180.0f);

    const bool bPerturb = ParamBool(R_PERTURBANCE_ENABLED);
    const float D = bPerturb ? ParamFloat(R_PERTURBANCE_DISTURBANCE) * 45.0f : 0.0f;
    const std::uint32_t uiSeed = SeedValue(R_PERTURBANCE_SEED);
    std::uint32_t uiA = 0;
    std::uint32_t uiB = 0;
    // Two separate random sequences: uiA drives the disturbance, uiB the jinks. Changing how one
    // is drawn leaves the other's numbers alone.
    SeedRandomIndex(uiA, uiSeed);
    SeedRandomIndex(uiB, 7u * uiSeed);
    const float J = bPerturb ? ParamFloat(R_PERTURBANCE_JINK_AMOUNT) * 90.0f : 0.0f;
    // The fourth power makes low frequencies much rarer: a setting of 0.5 becomes 0.0625. The
    // hand-drawn walk uses the setting unaltered.
    const float Q = bPerturb ? std::pow(ParamFloat(R_PERTURBANCE_JINK_FREQUENCY), 4.0f) : 0.0f;
    const float fReturn = ParamFloat(R_PERTURBANCE_RETURN);
    // Jinks stay about a tenth of the limb apart. With n = 26 the gap is int(2.5 + 1) = 3, and as
    // nLastJink starts at 0, the first jink can come at point 4.
    const int nGap = int(L * 0.1f / s + 1.0f);
    // The frame has already been turned, so the start sinks back along the growth direction and
    // not along the parent's frame.
    p -= F.GetRow(2) * GetSink();
    const SVector3 Zs = F.GetRow(2);

    m_vecSpine.assign(std::size_t(n), SSpinePoint());
    int nLastJink = 0;
    for (int i = 0; i < n; ++i)
    {
        const float m = float(i) / float(n - 1);
        SSpinePoint& point = m_vecSpine[std::size_t(i)];
        point.m_vecPosition = p;
        float j = 0.0f;
        // Drawn at each point, even with perturbance off, so that the number of draws does not
        // depend on the settings.
        const float r = DrawRandom(uiB);
        if (ParamCurve(m, R_PERTURBANCE_JINK_FREQUENCY) * Q > r && i > nLastJink + nGap)
        {
            j = J * ParamCurve(m, R_PERTURBANCE_JINK_AMOUNT);
            nLastJink = i;
        }
        // Zs is the direction at the start, so a positive return value pulls a wandering limb back
        // toward it. The pull continues after a cut, as it is added outside SumForces.
        SVector3 d = F.GetRow(2) + Zs * (fReturn * ParamCurve(m, R_PERTURBANCE_RETURN));
        d = SumForces(d, F, p, m).Normalized();
        SubDivTurnOnto(F, d);
        if (R != 0.0f)
            SubDivRoll(F, (ParamCurve(m, R_SPINE_ROLL) - c0) * R * 180.0f);
        // The frame is stored before the random turns, which therefore show from the next point
        // on.
        point.m_mFrame = F;
        point.m_fPositionFraction = m;
        point.m_fLength = s * float(i);
        const float e = ParamCurve(m, R_PERTURBANCE_DISTURBANCE);
        // A draw of 0.5 means no turn. The two draws in each expression use different indices, so
        // their evaluation order does not matter; the order of ry and rx does.
        const float ry = e * D * (2.0f * DrawRandom(uiA) - 1.0f) + j * (2.0f * DrawRandom(uiB) - 1.0f);
        const float rx = e * D * (2.0f * DrawRandom(uiA) - 1.0f) + j * (2.0f * DrawRandom(uiB) - 1.0f);
        F.RotateY(ry);
        F.RotateX(rx);
        const SVector3 q = p + F.GetRow(2) * s;
        if (!m_bStoppedReacting)
        {
            const float fRadius = ParamCurve(m, R_BRANCH_COLLISION_RADIUS_SCALE) *
                                  ParamFloat(R_BRANCH_COLLISION_RADIUS_SCALE) * m_fRadius * RadiusCurve(m);
            const SSpineCollideOutcome outcome =
                TestSpineStepCollisions(*this, m_vecForceParameters, p, F.GetRow(2), s, fRadius, fTipRadius);
            // ResetSpine clears m_vecSpine, which leaves the reference "point" dangling, so the
            // loop must end at once.
            if (outcome.m_bDestroyed)
            {
                ResetSpine();
                return;
            }
            // A cut spine keeps growing but feels no force or collision any more.
            if (outcome.m_bCut)
                m_bStoppedReacting = true;
        }
        p = q;
    }
}

// Needs a non-null record, which ComputeSpine checks. It places the control points in the world,
// resamples them evenly, derives one frame per point and passes the turns between frames to
// WalkHandDrawnFrames.
void CSubDivNode::GrowHandDrawnSpine()
{
    SHandDrawnRecord& record = *GetHandDrawnRecord();
    const std::vector<SVector3>& aControl = record.m_vTransformedControlPoints;
    const int G = int(aControl.size());
    if (G < 2)
    {
        GrowSpine();
        return;
    }
    SMatrix3x3 S = m_matStartFrame;
    SubDivTurnByStartAngle(S, GetStartAngleDegrees());
    // Scales the drawing by how much the limb's size has changed since it was drawn: scalar 1 then
    // and 2 now doubles it. A recorded 0 leaves it unscaled.
    const float w = record.m_fStartSizeScalar != 0.0f ? GetSizeScalar() / record.m_fStartSizeScalar : 1.0f;
    const bool bOffsets = record.m_vControlPointOffsets.size() == aControl.size();
    std::vector<SVector3> aWorld(static_cast<std::size_t>(G));
    for (int i = 0; i < G; ++i)
    {
        SVector3 c = aControl[std::size_t(i)];
        if (bOffsets)
            c += record.m_vControlPointOffsets[std::size_t(i)];
        aWorld[std::size_t(i)] = S.Transform(c) * w + m_vecStartPosition;
    }

    const int k = std::max(ParamInt(R_SEGMENTS_ACCURACY), 2);
    std::vector<SVector3> aSamples(static_cast<std::size_t>(k));
    for (int j = 0; j < k; ++j)
        aSamples[std::size_t(j)] = DrawnChainPoint(aWorld, float(j) / float(k - 1));
    // Equal arc lengths.
    std::vector<float> afLength(std::size_t(k), 0.0f);
    for (int j = 1; j < k; ++j)
        afLength[std::size_t(j)] = afLength[std::size_t(j - 1)] + (aSamples[std::size_t(j)] - aSamples[std::size_t(j - 1)]).Length();
    const float fTotal = afLength.back();
    std::vector<SVector3> aPoints(static_cast<std::size_t>(k));
    std::size_t uiSeg = 0;
    for (int j = 0; j < k; ++j)
    {
        const float fAt = fTotal * float(j) / float(k - 1);
        // fAt only grows, so the search continues from the last segment. The bound keeps uiSeg + 1
        // inside the array. With lengths 0, 1, 4 and k = 3, the middle point lies at 2, in the
        // second segment, a third of the way along.
        while (uiSeg + 2 < std::size_t(k) && afLength[uiSeg + 1] < fAt)
            ++uiSeg;
        const float fSpan = afLength[uiSeg + 1] - afLength[uiSeg];
        const float f = fSpan > 0.0f ? std::clamp((fAt - afLength[uiSeg]) / fSpan, 0.0f, 1.0f) : 0.0f;
        aPoints[std::size_t(j)] = aSamples[uiSeg] + (aSamples[uiSeg + 1] - aSamples[uiSeg]) * f;
    }
    m_fSpineLength = fTotal;
    m_fRadius = GetBaseRadius();
    if (fTotal <= 0.0f)
    {
        SetState(NS_VALID_POSITION, false);
        return;
    }

    // Frames along the points, starting from the parent's frame at the attachment.
    SMatrix3x3 matPrevious;
    if (CNode* pParent = GetParentNode())
    {
        SVector3 vecAt;
        SMatrix3x3 matAt;
        SMatrix3x3 matSecond;
        float fValue = 0.0f;
        float fRadius = 0.0f;
        std::array<std::uint8_t, 256> auDetails{};
        if (pParent->GetAttachmentFrame(GetPositionAlong(), GetAngleAlong(), -1, vecAt, matAt, matSecond, fValue,
                                        fRadius, auDetails.data(), m_uiSeedId, m_pGenerator, false))
            matPrevious = matAt;
    }
    std::vector<SMatrix3x3> aFrames(static_cast<std::size_t>(k));
    for (int i = 0; i + 1 < k; ++i)
    {
        const SVector3 z = (aPoints[std::size_t(i + 1)] - aPoints[std::size_t(i)]).Normalized();
        const SVector3 t = matPrevious.GetRow(2);
        SMatrix3x3 F = matPrevious;
        // A zero-length or nearly straight segment has no usable cross product, so it keeps the
        // previous frame.
        if (z.Length() > 0.0f && t.Length() > 0.0f && SpineAngleBetween(z, t) >= 0.001f)
        {
            const SVector3 Y = z.Cross(t).Normalized();
            F.SetRow(0, Y.Cross(z).Normalized());
            F.SetRow(1, Y);
            F.SetRow(2, z);
            // When the curve bends the other way, the cross product changes sign and the frame
            // would flip. Half a turn about Z undoes that. The first frame is exempt, as its
            // predecessor belongs to the parent.
            if (i > 0 && SpineAngleBetween(F.GetRow(0), matPrevious.GetRow(0)) > 90.0f)
                F.RotateZ(180.0f);
        }
        aFrames[std::size_t(i)] = F;
        matPrevious = F;
    }
    // The last point starts no segment and so repeats the frame before it.
    aFrames[std::size_t(k - 1)] = aFrames[std::size_t(k - 2)];
    // The turn from each frame to the next: R[i]·frame[i-1] = frame[i].
    std::vector<SMatrix3x3> aTurns(static_cast<std::size_t>(k));
    for (int i = 1; i < k; ++i)
    {
        SMatrix3x3 matInverse = aFrames[std::size_t(i - 1)];
        matInverse.Invert();
        aTurns[std::size_t(i)] = Multiply(aFrames[std::size_t(i)], matInverse);
        aTurns[std::size_t(i)].Orthonormalize();
    }
    WalkHandDrawnFrames(aFrames.front(), aTurns, aPoints);
    record.m_bBuilt = true;

    if (!m_pHandDrawnCurve)
        m_pHandDrawnCurve = std::make_unique<SHandDrawnCurve>();
    // aWorld is given away only now, after its last read. All three fields must be current before
    // CreateControlPoints runs below.
    m_pHandDrawnCurve->m_vecSampledPoints = std::move(aWorld);
    m_pHandDrawnCurve->m_matStartFrame = S;
    m_pHandDrawnCurve->m_matFirstFrame = aFrames.front();
    // Listed objects follow the new walk in place; new ones are made on the GUI thread only.
    if (!m_pHandDrawnCurve->m_apControlPoints.empty() &&
        m_pHandDrawnCurve->m_apControlPoints.size() == m_pHandDrawnCurve->m_vecSampledPoints.size())
        CreateControlPoints();
}

// Replays the drawn shape with disturbance, jinks and forces added on top. Unlike GrowSpine it has
// no return pull, no jink gap and no collision test.
void CSubDivNode::WalkHandDrawnFrames(const SMatrix3x3& matFirst, const std::vector<SMatrix3x3>& aTurns,
                                      const std::vector<SVector3>& aPoints)
{
    const int k = int(aPoints.size());
    m_fRadius = GetBaseRadius();
    const bool bPerturb = ParamBool(R_PERTURBANCE_ENABLED);
    const float D = bPerturb ? ParamFloat(R_PERTURBANCE_DISTURBANCE) * 45.0f : 0.0f;
    const std::uint32_t uiSeed = SeedValue(R_PERTURBANCE_SEED);
    std::uint32_t uiA = 0;
    std::uint32_t uiB = 0;
    SeedRandomIndex(uiA, uiSeed);
    SeedRandomIndex(uiB, 7u * uiSeed);
    const float J = bPerturb ? ParamFloat(R_PERTURBANCE_JINK_AMOUNT) * 90.0f : 0.0f;
    const float Q = bPerturb ? ParamFloat(R_PERTURBANCE_JINK_FREQUENCY) : 0.0f;
    const float R0 = ParamFloat(R_SPINE_ROLL);
    const float c0 = ParamCurve(0.0f, R_SPINE_ROLL);

    m_vecSpine.assign(static_cast<std::size_t>(k), SSpinePoint());
    SVector3 p = m_vecStartPosition;
    SMatrix3x3 F = matFirst;
    for (int i = 0; i < k; ++i)
    {
        const float m = float(i) / float(k - 1);
        SSpinePoint& point = m_vecSpine[std::size_t(i)];
        point.m_vecPosition = p;
        point.m_fPositionFraction = m;
        float j = 0.0f;
        if (DrawRandom(uiB) < ParamCurve(m, R_PERTURBANCE_JINK_FREQUENCY) * Q)
            j = J * ParamCurve(m, R_PERTURBANCE_JINK_AMOUNT);
        SubDivTurnOnto(F, SumForces(F.GetRow(2), F, p, m).Normalized());
        point.m_mFrame = F;
        const float e = ParamCurve(m, R_PERTURBANCE_DISTURBANCE);
        const float ry = e * D * (2.0f * DrawRandom(uiA) - 1.0f) + j * (2.0f * DrawRandom(uiB) - 1.0f);
        const float rx = e * D * (2.0f * DrawRandom(uiA) - 1.0f) + j * (2.0f * DrawRandom(uiB) - 1.0f);
        F.RotateY(ry);
        F.RotateX(rx);
        // Turn i leads from frame i - 1 to frame i, and it is applied before the step so that the
        // step to point i + 1 follows drawn segment i. Earlier disturbances stay in F and are
        // carried on.
        F = Multiply(aTurns[std::size_t(i)], F);
        if (i + 1 < k)
            p += F.GetRow(2) * (aPoints[std::size_t(i + 1)] - aPoints[std::size_t(i)]).Length();
    }

    // Lengths are measured on the walked positions, since forces and disturbance have changed the
    // path.
    float fLength = 0.0f;
    for (int i = 0; i + 1 < k; ++i)
    {
        m_vecSpine[std::size_t(i)].m_fLength = fLength;
        fLength += (m_vecSpine[std::size_t(i + 1)].m_vecPosition - m_vecSpine[std::size_t(i)].m_vecPosition).Length();
    }
    m_vecSpine.back().m_fLength = fLength;
    CarryFramesAlongPath(m_vecSpine, [&](SMatrix3x3& G, int i) {
        if (R0 != 0.0f)
        {
            const float fAlong = m_vecSpine[std::size_t(i)].m_fPositionFraction;
            // Relative to the profile's start, so the first point gets no roll. With R0 = 1, a
            // profile of 0.5 at the start and 1 here gives 90 degrees.
            SubDivRoll(G, (ParamCurve(fAlong, R_SPINE_ROLL) - c0) * R0 * 180.0f);
        }
    });
}

void CSubDivNode::SetHandDrawn(bool bOn, const SVector3& vecStart, const SMatrix3x3& matBasis, float fCurveFit,
                               bool bKeepForces)
{
    if (bOn)
    {
        if (!bKeepForces)
        {
            // 2: "False".
            if (ZelProperty* pPerturbance = GetOwnEditProperty(R_PERTURBANCE_ENABLED))
                pPerturbance->SetInt(2);
            SetHandDrawnFlag();
        }
        if (ZelProperty* pRoll = GetOwnEditProperty(R_SPINE_ROLL))
        {
            // The cast is valid only for a spline property; a plain one takes the value directly.
            if (pRoll->IsSplineProperty())
                static_cast<CSplineProperty*>(pRoll)->SetValue(0.0f);
            else
                pRoll->SetReal(0.0);
        }
        for (const ECommonEdit eSlot : {CE_ROTATION, CE_POSITION})
        {
            // The edit index can be negative, so it is tested before it is converted to an
            // unsigned index.
            const std::int16_t nEdit = GetCommonEditIndex(eSlot);
            if (nEdit >= 0 && std::size_t(nEdit) < m_vecEdits.size())
                m_vecEdits[std::size_t(nEdit)].m_value.SetFloat(0.0f);
        }
    }
    else
    {
        ForgetHandDrawnCurve();
    }
    CNode::SetHandDrawn(bOn, vecStart, matBasis, fCurveFit, bKeepForces);
}

bool CSubDivNode::ClearHandDrawn()
{
    CNode::ClearHandDrawn();
    ForgetHandDrawnCurve();
    // "Generated": the limb follows its generator's perturbance again.
    if (ZelProperty* pPerturbance = GetOwnEditProperty(R_PERTURBANCE_ENABLED))
        pPerturbance->SetInt(0);
    ClearHandDrawnProperties();
    return true;
}
