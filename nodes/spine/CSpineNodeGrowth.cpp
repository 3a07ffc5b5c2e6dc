/*
 * Builds the node's point paths, one per arm, from its settings, random seeds and the parent's
 * size. ComputeSpine drives it: it finds the start frame, then either fits the drawn spine or runs
 * GrowSpine, and ends by updating the bounding box. GrowSpine fixes radius and length first, then
 * the weld distance and fork that depend on them, and walks the main arm before the fork arms,
 * which copy its lower points. ComputeBreaks comes last, since it needs the cuts found on the
 * walk. The fork flag is shared state that several steps may still clear.
 */
#include "nodes/spine/CSpineNode.h"

#include "framework/RandomTable.h"
#include "framework/SBox.h"
#include "framework/ZelSysApp.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/MatrixProduct.h"
#include "nodes/SpineFrameTurns.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace
{
// Catalogue entry "No longer supported".
constexpr int knSpineDeprecatedMessage = 105;
} // namespace

// ---- Structure pass ----

void CSpineNode::ComputeSpine()
{
    ReportMessage(knSpineDeprecatedMessage);
    SetState(NS_VALID_POSITION, false);
    SetState(NS_HAS_SKIN, false);
    // The anchor buffer is made on first need and reused by later passes. While it is absent,
    // ComputeStartFrame gets a null pointer instead.
    if (!m_pWeldAnchor && GetBoolSetting(R_WELDING_ENABLED))
        m_pWeldAnchor = std::make_unique<std::array<std::uint8_t, 12>>();

    if (!ComputeStartFrame(m_pWeldAnchor ? m_pWeldAnchor->data() : nullptr, nullptr, 0.0f))
    {
        // Without a start frame there is nothing to grow from, so the points of an earlier pass
        // are dropped instead of being left at an old place.
        ClearSpine();
    }
    else
    {
        // The lengths are zeroed before either path runs, because both can return early and would
        // otherwise leave the values of the last pass.
        m_fLength = 0.0f;
        m_fSampledLength = 0.0f;
        m_fTotalLength = 0.0f;
        m_vUp = m_matStartFrame.GetRow(1);
        if (m_pHandDrawn)
            FitHandDrawnSpine();
        else
            GrowSpine();
    }
    SBox box;
    GetBoundingBox(box);
    SetBoundingBox(box);
}

// Gives the number of points per arm, held between 2 and knMaxSpinePoints. The lower bound
// matters: the callers divide by the count minus one, so a setting of 1 or less would give a zero
// or negative divisor.
int CSpineNode::GetArmPointCount()
{
    const std::int32_t nAsked = GetIntSetting(R_SEGMENTS_ACCURACY);
    if (nAsked > knMaxSpinePoints)
    {
        // The flag limits the warning to one per node, as this runs again on each structure pass.
        if (!m_bPointCapReported)
        {
            m_bPointCapReported = true;
            ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                    "<warning>[%s] asks for %d spine points; %d are used.\n",
                                    qPrintable(GetName()), int(nAsked), knMaxSpinePoints);
        }
        return knMaxSpinePoints;
    }
    return std::max(nAsked, 2);
}

// Creates the path on first use, so it does not return null, unlike GetArmPath. The index is not
// checked and must lie between 0 and ARM_COUNT - 1.
std::vector<SSpinePoint>& CSpineNode::ArmPath(int nArm)
{
    std::unique_ptr<std::vector<SSpinePoint>>& pPath = m_apArmPaths[std::size_t(nArm)];
    if (!pPath)
        pPath = std::make_unique<std::vector<SSpinePoint>>();
    return *pPath;
}

// Read-only counterpart of ArmPath: it creates nothing and gives null for an index out of range or
// an arm that was never made. A path that exists may still be empty.
const std::vector<SSpinePoint>* CSpineNode::GetArmPath(int nArm) const
{
    if (nArm < 0 || nArm >= ARM_COUNT)
        return nullptr;
    return m_apArmPaths[std::size_t(nArm)].get();
}

// The value -1 means there is no parent radius and is passed on undivided, so callers can still
// test for it. A reported 1.7 becomes 2.
float CSpineNode::GetParentRadius() const
{
    // Parents report 0.85 of their skin radius; the spine works with the skin radius.
    return m_fAttachRadius == -1.0f ? -1.0f : m_fAttachRadius / 0.85f;
}

// Walks each arm point by point: a point takes the current position, forces and roll turn the
// frame, and the frame's third row gives the direction of the next step. The start frame and start
// position must already be set. A removed node, a zero length or a collision that destroys the
// spine ends it early.
void CSpineNode::GrowSpine()
{
    m_nForkIndex = -1;
    m_ucSpineFlags = std::uint8_t((m_ucSpineFlags & ~(kuForked | kuForkDrawn)) | kuGrown);
    for (int k = 0; k < ARM_COUNT; ++k)
    {
        ArmPath(k).clear();
        m_afStopFraction[std::size_t(k)] = -1.0f;
    }
    if (IsRemoved())
        return;

    const int N = GetArmPointCount();

    // Fork decision and the fork's random offsets.
    std::uint32_t uiForkCursor = 0;
    // One cursor serves the fork chance, the four offsets and the two break draws at the end.
    // Adding, removing or reordering a draw changes the shape that an existing seed gives.
    SeedRandomIndex(uiForkCursor, GetSeedSetting(R_BIFURCATION_SEED));
    const std::int32_t nForkOverride = GetOverrideSetting(R_BIFURCATION_BIFURCATED);
    bool bForked = false;
    // An override of 0 leaves the fork to chance, 1 forces it and other values prevent it. The
    // chance draw is taken for 0 only, so forcing a fork also shifts the offsets that follow.
    if (nForkOverride == 0)
        bForked = DrawRandom(uiForkCursor) < GetFloatSetting(R_BIFURCATION_CHANCE);
    else
        bForked = nForkOverride == 1;
    if (bForked)
        m_ucSpineFlags |= kuForked | kuForkDrawn;
    std::array<float, 2> afAngleOffset{0.0f, 0.0f};
    if (bForked)
    {
        const float fRadiusVariance = GetCustomFloat(2);
        const float fAngleVariance = GetCustomFloat(1);
        // Maps a draw from 0..1 to -1..1 before scaling: 0.75 with a variance of 0.2 gives +0.1.
        m_afForkRadiusOffset[0] = (2.0f * DrawRandom(uiForkCursor) - 1.0f) * fRadiusVariance;
        m_afForkRadiusOffset[1] = (2.0f * DrawRandom(uiForkCursor) - 1.0f) * fRadiusVariance;
        afAngleOffset[0] = (2.0f * DrawRandom(uiForkCursor) - 1.0f) * fAngleVariance;
        afAngleOffset[1] = (2.0f * DrawRandom(uiForkCursor) - 1.0f) * fAngleVariance;
    }

    m_fBaseRadius = ComputeBaseRadius();
    float L = GetSizeScalar() * ComputeBaseLength();
    m_fTotalLength = L;
    // A zero length would make all points coincide and leave no direction to work with, so the
    // pass stops here with the arm paths still empty.
    if (L == 0.0f)
    {
        SetState(NS_VALID_POSITION, false);
        ClearLodRecords();
        return;
    }
    m_fLength = L;
    // The part of the spine inside the parent is added to the walked length but not to m_fLength.
    // With a length of 9 and a parent inner radius of 0.85, the total is 10, and 11 points lie 1
    // apart.
    if (GetParentInnerRadius() != -1.0f)
        L += GetParentInnerRadius() / 0.85f;
    m_fTotalLength = L;
    const float fStep = L / float(N - 1);

    SMatrix3x3 F = m_matStartFrame;
    SVector3 P = m_vecStartPosition;
    F.RotateX(-(GetFloatSetting(R_SPINE_START_ANGLE) * 180.0f));

    m_ucSpineFlags &= std::uint8_t(~kuOrientationFlipped);
    if (GetBoolSetting(R_SPINE_UNIFY_ORIENTATION))
    {
        // Undoes the turn around the parent on a copy of the start frame, to get a reference that
        // does not depend on the angle along it. If its second row points against the growth
        // direction, the spine is turned by half and fSign mirrors the alignment and starting roll
        // below.
        SMatrix3x3 C = m_matStartFrame;
        C.RotateZ(-GetAngleAlong() * 360.0f);
        if (C.GetRow(1).Dot(F.GetRow(2)) < 0.0f)
        {
            m_ucSpineFlags |= kuOrientationFlipped;
            F.RotateZ(180.0f);
        }
    }
    F.RotateZ(180.0f);
    const float fSign = (m_ucSpineFlags & kuOrientationFlipped) ? -1.0f : 1.0f;

    const SVector3 vecWorldZ(0.0f, 0.0f, 1.0f);
    const float A = GetFloatSetting(R_SPINE_ALIGNMENT);
    if (A != 0.0f && SpineAngleBetween(F.GetRow(0), vecWorldZ) > 0.001f)
    {
        const SVector3 D = F.GetRow(2);
        // U is the direction at right angles to the spine that comes nearest to world Z. The angle
        // to it has no sign, so both turns are tried and the one ending nearer to world Z is kept.
        // An alignment of 0.5 goes half the way.
        const SVector3 S = D.Cross(vecWorldZ).Normalized();
        const SVector3 U = S.Cross(D).Normalized();
        const float b = SpineAngleBetween(U, F.GetRow(0));
        SMatrix3x3 F1 = F;
        F1.RotateZ(b * A * fSign);
        SMatrix3x3 F2 = F;
        F2.RotateZ(-b * A * fSign);
        F = SpineAngleBetween(F1.GetRow(0), vecWorldZ) > SpineAngleBetween(F2.GetRow(0), vecWorldZ) ? F2 : F1;
    }

    const float R = GetFloatSetting(R_SPINE_ROLL);
    const float r0 = EvaluateSpineCurve(0.0f, R_SPINE_ROLL);
    // The curve's starting value is applied once here. The walk then adds only the difference from
    // r0, so a flat curve causes no further roll.
    if (R != 0.0f)
        F.RotateZ(R * 180.0f * r0 * fSign);

    SSpineWalk walk;
    BeginSpineWalk(walk, F);

    // Needs m_fTotalLength and must run before the fork is placed, which reads the weld flag and
    // distance.
    ComputeWeldDistance();

    const float fForkAngle = GetFloatSetting(R_BIFURCATION_ANGLE);
    if (bForked)
    {
        float fSpot = GetFloatSetting(R_BIFURCATION_SPOT);
        // Keeps the fork clear of the weld by a quarter of its distance: with a weld distance of 4
        // on a total length of 10, the fork sits no lower than 0.5.
        if ((m_ucSpineFlags & kuWeldActive) && 1.25f * m_fWeldDistance > m_fTotalLength * fSpot)
            fSpot = 1.25f * m_fWeldDistance / m_fTotalLength;
        // With 20 points, a spot of 0.25 gives index 5, and 0.05 gives 1, which is raised to 2.
        // The upper bound keeps the index inside the path.
        m_nForkIndex = int(std::min(std::max(float(N) * fSpot, 2.0f), float(N - 1)));
        m_fForkSpot = fSpot;
    }
    SMatrix3x3 matForkFrame;

    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
    const int nForceIterations = pModel != nullptr ? pModel->GetTimelineData().m_nForceIterations : 1;
    const bool bForces = !m_vecForceParameters.empty();

    std::array<int, 3> anStopIndex{-1, -1, -1};
    // The main arm must come first: the fork arms take their lower points, starting position and
    // frame from it, and matForkFrame is filled during its walk.
    for (int k = 0; k < ARM_COUNT; ++k)
    {
        if (k > 0 && !(m_ucSpineFlags & kuForked))
            break;
        std::vector<SSpinePoint>& aPath = ArmPath(k);
        aPath.resize(std::size_t(N));
        const float w = k == ARM_RIGHT ? -1.0f : 1.0f;
        const SVector3 vecRememberedP = P;
        const SMatrix3x3 matRememberedF = F;
        int nFirst = 0;
        if (k > 0)
        {
            const std::vector<SSpinePoint>& aMain = ArmPath(ARM_MAIN);
            for (int i = 0; i < m_nForkIndex; ++i)
            {
                aPath[std::size_t(i)] = aMain[std::size_t(i)];
                // The copied points keep only the two lowest flag bits of the main arm's points.
                aPath[std::size_t(i)].m_ucFlags &= 0x03;
            }
            P = aMain[std::size_t(m_nForkIndex)].m_vecPosition;
            F = aMain[std::size_t(m_nForkIndex)].m_mFrame;
            nFirst = m_nForkIndex;
        }

        bool bCut = false;
        for (int i = nFirst; i < N; ++i)
        {
            const float t = float(i) / float(N - 1);
            if (k > 0 && i == m_nForkIndex)
            {
                m_fForkRadius = std::max(EvaluateSpineCurve(t, R_BRANCH_RADIUS) * m_fBaseRadius, 0.0f);
                const float fSide = k == ARM_LEFT ? GetFloatSetting(R_BIFURCATION_LEFT_ANGLE)
                                                  : GetFloatSetting(R_BIFURCATION_RIGHT_ANGLE);
                // The opening angle is shared equally by the two arms. A side angle of 0.1, a fork
                // angle of 0.4 and no offset give 0.3, so the left arm turns by 54 degrees and the
                // right by -54. The clamp limits the turn to 90 degrees.
                const float a = std::clamp(fSide + fForkAngle * 0.5f + afAngleOffset[std::size_t(k - 1)], 0.0f, 0.5f);
                F.RotateX(a * 180.0f * w);
            }
            aPath[std::size_t(i)].m_vecPosition = P;
            if (k == ARM_MAIN && i == m_nForkIndex)
                matForkFrame = F;

            const float J = DrawJinkAngle(walk, t);

            if (k > 0 && (m_ucSpineFlags & kuForked) && i >= m_nForkIndex)
            {
                // The curve runs from the fork towards the tip. A value of 1 leaves the arm's own
                // frame, 0 puts it back on the main arm's frame at the fork. Blending the matrices
                // entry by entry does not keep the axes perpendicular, hence the orthonormalizing.
                const float h = EvaluateSpineCurve(float(i - m_nForkIndex) / float(N - m_nForkIndex),
                                                   R_BIFURCATION_ANGLE);
                if (h != 1.0f)
                {
                    for (int a = 0; a < 3; ++a)
                        for (int b = 0; b < 3; ++b)
                            F(a, b) = matForkFrame(a, b) + (F(a, b) - matForkFrame(a, b)) * h;
                    F.Orthonormalize();
                }
            }

            const SVector3 D = F.GetRow(2);
            if (bForces && !bCut)
            {
                SVector3 vecSum;
                if (nForceIterations < 2)
                {
                    vecSum = SumSpineForces(walk, D, F, P, t);
                }
                else
                {
                    // The jitter restarts at every step, so each step sees the same spread.
                    std::uint32_t uiJitterCursor = 444;
                    // Averages the forces over several frames, each tilted by up to 25 degrees
                    // about two axes: a draw of 0 gives -25, 0.5 gives 0 and 1 gives 25. Only the
                    // probing frame is tilted, not F itself.
                    for (int n = 0; n < nForceIterations; ++n)
                    {
                        const float x = DrawRandom(uiJitterCursor);
                        const float y = DrawRandom(uiJitterCursor);
                        SMatrix3x3 matJitter;
                        matJitter.RotateX(x * 50.0f - 25.0f);
                        matJitter.RotateY(y * 50.0f - 25.0f);
                        vecSum += SumSpineForces(walk, D, Multiply(matJitter, F), P, t);
                    }
                    vecSum /= float(nForceIterations);
                }
                TurnToForces(D, vecSum, F);
            }

            if (R != 0.0f)
                F.RotateZ((EvaluateSpineCurve(t, R_SPINE_ROLL) - r0) * R * 180.0f);
            // Stored before DisturbFrame, so the point's frame lacks this step's disturbance,
            // while F carries it into the next position and the following points.
            aPath[std::size_t(i)].m_mFrame = F;

            DisturbFrame(walk, J, t, F);

            const SVector3 Pn = P + F.GetRow(2) * fStep;
            const float fRadiusHere = std::max(EvaluateSpineCurve(t, R_BRANCH_RADIUS) * m_fBaseRadius, 0.0f);

            bool bStopped = false;
            if (bForces && !bCut)
            {
                const SSpineCollideOutcome result = TestCollideActions(walk, P, F.GetRow(2), fStep, fRadiusHere);
                if (result.m_bDestroyed)
                {
                    ClearSpine();
                    return;
                }
                bStopped = result.m_bStopped;
                if (result.m_bCut)
                {
                    bCut = true;
                    // The cut falls at the next point, and -1 at the last one, where nothing
                    // remains to cut. The walk goes on to the full point count without forces;
                    // ComputeBreaks turns the index into a break.
                    anStopIndex[std::size_t(k)] = i + 1 < N ? i + 1 : -1;
                }
            }

            // Only the first stop of an arm is recorded, so the length is not scaled again at
            // later points of the same arm.
            if (bStopped && m_afStopFraction[std::size_t(k)] < 0.0f)
            {
                m_afStopFraction[std::size_t(k)] = t;
                m_fTotalLength *= t;
                m_fLength = k == ARM_RIGHT ? std::min(m_fLength, m_fTotalLength) : m_fTotalLength;
            }
            P = Pn;
        }
        P = vecRememberedP;
        F = matRememberedF;
    }

    // A fork that no longer stands: the main arm stopped below it, or both fork arms stopped
    // right behind it.
    const float fMainStop = m_afStopFraction[ARM_MAIN];
    // For the second case, a base radius of 0.1 and a total length of 10 drop the fork when the
    // earlier of the two stops lies less than 0.06 from the fork spot.
    if ((fMainStop > -1.0f && m_fForkSpot > fMainStop) ||
        (m_afStopFraction[ARM_LEFT] >= 0.0f && m_afStopFraction[ARM_RIGHT] >= 0.0f &&
         6.0f * m_fBaseRadius >
             std::fabs(std::min(m_afStopFraction[ARM_LEFT], m_afStopFraction[ARM_RIGHT]) - m_fForkSpot) *
                 m_fTotalLength))
        m_ucSpineFlags &= std::uint8_t(~kuForked);

    const float fDrawB = DrawRandom(uiForkCursor);
    const float fDrawA = DrawRandom(uiForkCursor);
    ComputeBreaks(anStopIndex, fDrawA, fDrawB);

    // Asked again because ComputeBreaks can also take the fork away. The cosines are worked out
    // only for a fork that still stands.
    if (m_ucSpineFlags & kuForked)
    {
        if (m_afStopFraction[ARM_MAIN] != -1.0f && m_afStopFraction[ARM_MAIN] < m_fForkSpot)
        {
            m_ucSpineFlags &= std::uint8_t(~kuForked);
        }
        else
        {
            m_afStopFraction[ARM_MAIN] = -1.0f;
            const std::vector<SSpinePoint>& aMain = ArmPath(ARM_MAIN);
            // A fork at the last point has no segment beyond it, and Direction would read past the
            // end of the path.
            if (int(aMain.size()) == m_nForkIndex + 1)
            {
                m_ucSpineFlags &= std::uint8_t(~kuForked);
            }
            else
            {
                auto Direction = [this](int nArm) {
                    const std::vector<SSpinePoint>& aPath = ArmPath(nArm);
                    return (aPath[std::size_t(m_nForkIndex + 1)].m_vecPosition -
                            aPath[std::size_t(m_nForkIndex)].m_vecPosition)
                        .Normalized();
                };
                const SVector3 vecLeft = Direction(ARM_LEFT);
                const SVector3 vecRight = Direction(ARM_RIGHT);
                const SVector3 vecMain = Direction(ARM_MAIN);
                // Cosines of the angles between the arms. Negative values become 0, so arms more
                // than 90 degrees apart count as perpendicular.
                m_afForkCosines = {std::max(vecLeft.Dot(vecRight), 0.0f), std::max(vecLeft.Dot(vecMain), 0.0f),
                                   std::max(vecRight.Dot(vecMain), 0.0f)};
            }
        }
    }
}

// ---- Length, radius, weld distance and breaks ----

float CSpineNode::ComputeBaseLength() const
{
    // Gives the length before this node's own size scalar, which GrowSpine multiplies in. The
    // absolute setting is used unless the style is 1 and there is a parent.
    const float fAbsolute = std::max(std::fabs(GetFloatSetting(R_SPINE_LENGTH)), 0.0f);
    const CNode* pParent = GetParentNode();
    if (GetIntSetting(R_SPINE_LENGTH_STYLE) != 1 || pParent == nullptr)
        return fAbsolute;
    const float p = std::fabs(GetFloatSetting(R_SPINE_LENGTH_PERCENT));
    const float g = pParent->GetLength();
    const float s = pParent->GetSizeScalar();
    // Dividing by the parent's scalar takes its scaling out again. A parent length of 20, a share
    // of 0.5 and a scalar of 2 give 5; with the limit on and an absolute length of 4, the result
    // is 4. A zero scalar gives 0.
    const float fValue = s != 0.0f ? std::max(g * p, 0.0f) / s : 0.0f;
    return GetBoolSetting(R_SPINE_LIMIT_LENGTH) ? std::min(fAbsolute, fValue) : fValue;
}

// Returns the outer radius and sets m_fInnerRadius on the way. Style 1 takes both from the parent,
// but needs a parent radius that is neither -1 nor 0; otherwise both are the setting times the
// size scalar.
float CSpineNode::ComputeBaseRadius()
{
    const float r = GetFloatSetting(R_BRANCH_RADIUS);
    const float fParentRadius = GetParentRadius();
    const float fParentInner = GetParentInnerRadius();
    float fResult = 0.0f;
    if (fParentRadius != -1.0f && fParentRadius != 0.0f && GetIntSetting(R_BRANCH_RADIUS_STYLE) == 1)
    {
        const float f = GetLocalSizeScalar() + GetCommonEditValue(CE_SIZE_SCALAR);
        fResult = r * fParentRadius * f;
        m_fInnerRadius = fParentInner * r * f;
    }
    else
    {
        fResult = r * GetSizeScalar();
        m_fInnerRadius = fResult;
    }
    if (GetBoolSetting(R_BRANCH_CLAMP_RADIUS))
    {
        // Negative parent values mean there is none, and clamping to -1 would turn the radius
        // negative.
        if (fParentRadius >= 0.0f)
            fResult = std::min(fResult, fParentRadius);
        if (fParentInner >= 0.0f)
            m_fInnerRadius = std::min(m_fInnerRadius, fParentInner);
    }
    return fResult;
}

// Sets the distance and the weld flag. The distance may be left from an earlier pass when welding
// is off, so check the flag before using it.
void CSpineNode::ComputeWeldDistance()
{
    bool bActive = GetBoolSetting(R_WELDING_ENABLED) && GetBoolSetting(R_GEOMETRY_TYPES_BRANCH);
    const float fParentInner = GetParentInnerRadius();
    const std::int32_t nStyle = GetIntSetting(R_WELDING_STYLE);
    if (nStyle == 0 && bActive)
    {
        m_fWeldDistance = GetSizeScalar() * GetFloatSetting(R_WELDING_DISTANCE) +
                          (fParentInner == -1.0f ? 0.0f : fParentInner / 0.85f);
        // A weld longer than the whole spine is switched off rather than shortened.
        if (m_fWeldDistance > m_fTotalLength)
            bActive = false;
    }
    else if (nStyle == 1 && bActive)
    {
        // m is 0 at a start angle of 0.5 and 1 at either 0 or 1, so the last factor grows from 1
        // to 2.5 as the spine leans.
        const float m = std::fabs(GetFloatSetting(R_SPINE_START_ANGLE) - 0.5f) * 2.0f;
        m_fWeldDistance = fParentInner * GetFloatSetting(R_WELDING_RATIO) * 2.0f * (m * m * 1.5f + 1.0f);
    }
    if (bActive)
        m_ucSpineFlags |= kuWeldActive;
    else
        m_ucSpineFlags &= std::uint8_t(~kuWeldActive);
}

// Combines the cuts found on the walk with the random break. A cut on the main arm below the fork,
// or on an unforked spine, settles the matter and no random break is looked for.
void CSpineNode::ComputeBreaks(const std::array<int, 3>& anStopIndex, float fDrawA, float fDrawB)
{
    for (SSpineBreak& sBreak : m_asBreaks)
        sBreak = SSpineBreak();
    auto BreakArm = [this](int nArm, float fPosition) {
        m_asBreaks[std::size_t(nArm)].m_fPosition = fPosition;
        m_asBreaks[std::size_t(nArm)].m_bBroken |= SSpineBreak::kuBroken;
    };
    auto PointCount = [this](int nArm) { return int(ArmPath(nArm).size()); };

    if (anStopIndex[ARM_MAIN] == m_nForkIndex)
        m_ucSpineFlags &= std::uint8_t(~kuForked);
    if (anStopIndex[ARM_MAIN] != -1 && (!IsForked() || anStopIndex[ARM_MAIN] < m_nForkIndex))
    {
        // Index 5 on a path of 11 points gives a position of 0.5.
        BreakArm(ARM_MAIN, float(anStopIndex[ARM_MAIN]) / float(PointCount(ARM_MAIN) - 1));
        m_ucSpineFlags &= std::uint8_t(~kuForked);
        return;
    }

    std::uint32_t uiBreakCursor = 0;
    SeedRandomIndex(uiBreakCursor, GetSeedSetting(R_SPINE_BREAK_SEED));
    const std::int32_t nBroken = GetOverrideSetting(R_SPINE_BROKEN);
    bool bBreaks = nBroken == 1;
    if (nBroken == 0)
        bBreaks = GetFloatSetting(R_SPINE_BREAK_CHANCE) > DrawRandom(uiBreakCursor);
    if (bBreaks)
    {
        float c = GetFloatSetting(R_SPINE_BREAK_SPOT);
        const float fParentRadius = GetParentRadius();
        // Holds the break at least one parent radius from the start: with a radius of 1 and a
        // total length of 10, no lower than 0.1.
        if (fParentRadius > 0.0f && m_fTotalLength != 0.0f)
            c = std::max(c, fParentRadius / m_fTotalLength);
        if (c > 0.0f)
        {
            if (!IsForked())
            {
                // Without a fork the break goes straight to the main arm.
                BreakArm(ARM_MAIN, c);
            }
            else if (int(float(PointCount(ARM_MAIN) - 1) * c) < m_nForkIndex)
            {
                // The break lies below the fork, so the part that carried the fork arms is gone.
                // With 11 points and a spot of 0.35 it falls on index 3, below a fork at index 5.
                m_ucSpineFlags &= std::uint8_t(~kuForked);
                BreakArm(ARM_MAIN, c);
            }
            else
            {
                const std::int32_t nStyle = GetIntSetting(R_BIFURCATION_BREAK_STYLE);
                // Style 1 breaks the left arm, 2 the right and 3 both. Style 0 decides by the
                // draws, and picks the right arm as well when the left one did not break.
                const bool bLeft = nStyle == 1 || nStyle == 3 || (nStyle == 0 && fDrawA < 0.5f);
                auto BreakForkArm = [&](int nArm, int nSpotRecord) {
                    const float u = GetFloatSetting(nSpotRecord) + c;
                    if (u <= 0.0f)
                        return;
                    // The arm's own spot is an offset to the common one, kept between the fork and
                    // the tip. With c at 0.6, an offset of 0.5 ends at 1, which is the tip and
                    // does not count as broken.
                    const float fPosition = std::min(std::max(u, m_fForkSpot), 1.0f);
                    m_asBreaks[std::size_t(nArm)].m_fPosition = fPosition;
                    if (fPosition < 1.0f)
                        m_asBreaks[std::size_t(nArm)].m_bBroken |= SSpineBreak::kuBroken;
                };
                if (bLeft)
                    BreakForkArm(ARM_LEFT, R_BIFURCATION_LEFT_BREAK_SPOT);
                const bool bRight = nStyle == 2 || nStyle == 3 ||
                                    (nStyle == 0 && (fDrawB < 0.5f || !m_asBreaks[ARM_LEFT].IsBroken()));
                if (bRight)
                    BreakForkArm(ARM_RIGHT, R_BIFURCATION_RIGHT_BREAK_SPOT);
            }
        }
    }

    if (IsForked() && !m_asBreaks[ARM_MAIN].IsBroken())
    {
        for (int k : {int(ARM_LEFT), int(ARM_RIGHT)})
        {
            if (anStopIndex[std::size_t(k)] == -1)
                continue;
            SSpineBreak& sBreak = m_asBreaks[std::size_t(k)];
            const float fCut = float(anStopIndex[std::size_t(k)]) / float(PointCount(k) - 1);
            sBreak.m_bBroken |= SSpineBreak::kuBroken;
            // The break nearer to the start wins: a random break at 0.8 and a cut at 0.6 give 0.6.
            // A negative position counts as not set.
            if (!(sBreak.m_fPosition >= 0.0f && sBreak.m_fPosition < fCut))
                sBreak.m_fPosition = fCut;
        }
    }
}

// Empties the paths but keeps the vectors, so a pointer from GetArmPath stays usable and shows an
// empty path.
void CSpineNode::ClearSpine()
{
    for (auto& pPath : m_apArmPaths)
    {
        if (pPath)
            pPath->clear();
    }
    ClearLodRecords();
    SetState(NS_VALID_POSITION, false);
    m_fTotalLength = 0.0f;
    SetBoundingBox(SBox());
}

void CSpineNode::ClearLodRecords()
{
    m_vecLodRecords.clear();
}
