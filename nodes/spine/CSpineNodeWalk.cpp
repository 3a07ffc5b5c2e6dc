/*
 * Supplies the steps used while a spine is walked from its start: setting up the walk state,
 * drawing random bends, summing forces, turning the frame toward them and testing collisions.
 * BeginSpineWalk must fill SSpineWalk first, because the other steps read its scales, directions
 * and end radius. The two random cursors in that state advance with each draw, so the order and
 * number of draws decide the spine's shape.
 */
#include "nodes/spine/CSpineNode.h"

#include "framework/RandomTable.h"
#include "nodes/ForceEvaluation.h"
#include "nodes/SpineFrameTurns.h"
#include "nodes/SpineWalkSteps.h"

#include <algorithm>

void CSpineNode::BeginSpineWalk(SSpineWalk& walk, const SMatrix3x3& matInitial) const
{
    // The settings become angle scales here; a disturbance of 0.5 gives 22.5 and a jink amount of
    // 0.5 gives 45.
    walk.m_fDisturbance = GetFloatSetting(R_SPINE_DISTURBANCE) * 45.0f;
    walk.m_fJinkAmount = GetFloatSetting(R_SPINE_JINK_AMOUNT) * 90.0f;
    walk.m_fJinkChance = GetFloatSetting(R_SPINE_JINK_FREQUENCY);
    // Without perturbance the cursors still advance, so the draws of later steps keep their places.
    if (!GetBoolSetting(R_SPINE_PERTURBANCE))
    {
        walk.m_fDisturbance = 0.0f;
        walk.m_fJinkAmount = 0.0f;
        walk.m_fJinkChance = 0.0f;
    }
    const std::uint32_t uiSeed = GetSeedSetting(R_SPINE_DISTURBANCE_SEED);
    SeedRandomIndex(walk.m_uiDisturbanceCursor, uiSeed);
    SeedRandomIndex(walk.m_uiJinkCursor, uiSeed * 7u);
    walk.m_matInitial = matInitial;
    walk.m_vecInitialDirection = matInitial.GetRow(2);
    walk.m_vecStartDirection = m_matStartFrame.GetRow(2);
    // A radius curve that goes negative at its end is clamped, so collision tests never receive a
    // negative end radius.
    walk.m_fEndRadius = std::max(EvaluateSpineCurve(1.0f, R_BRANCH_RADIUS) * m_fBaseRadius, 0.0f);
}

float CSpineNode::DrawJinkAngle(SSpineWalk& walk, float t) const
{
    // Drawn whether or not a jink follows, so the cursor moves by one per call whatever the chance
    // is.
    const float r = DrawRandom(walk.m_uiJinkCursor);
    return r < EvaluateSpineCurve(t, R_SPINE_JINK_FREQUENCY) * walk.m_fJinkChance
               ? EvaluateSpineCurve(t, R_SPINE_JINK_AMOUNT) * walk.m_fJinkAmount
               : 0.0f;
}

void CSpineNode::DisturbFrame(SSpineWalk& walk, float fJink, float t, SMatrix3x3& matFrame) const
{
    const float d = EvaluateSpineCurve(t, R_SPINE_DISTURBANCE);
    // Named locals fix the draw order, which C++ would leave open inside one expression. Both
    // cursors move twice even when the angles are zero. A draw of 0.75 maps to 2 * 0.75 - 1 = 0.5,
    // half the amount in the positive sense.
    const float da = DrawRandom(walk.m_uiDisturbanceCursor);
    const float ja = DrawRandom(walk.m_uiJinkCursor);
    const float db = DrawRandom(walk.m_uiDisturbanceCursor);
    const float jb = DrawRandom(walk.m_uiJinkCursor);
    matFrame.RotateY((2.0f * ja - 1.0f) * fJink + (2.0f * da - 1.0f) * walk.m_fDisturbance * d);
    matFrame.RotateX((2.0f * jb - 1.0f) * fJink + (2.0f * db - 1.0f) * walk.m_fDisturbance * d);
}

SVector3 CSpineNode::SumSpineForces(const SSpineWalk& walk, const SVector3& D, const SMatrix3x3& matFrame,
                                    const SVector3& vecPosition, float t) const
{
    SForceQuery query;
    // The query carries the spine's start position here; the point reached by the walk goes in
    // separately as the sample position.
    query.m_vecPosition = m_vecStartPosition;
    query.m_matFrame = matFrame;
    query.m_vecSide = walk.m_vecInitialDirection;
    query.m_vecDirection = walk.m_vecStartDirection;
    query.m_bAlongSpine = true;
    query.m_vecSamplePosition = vecPosition;
    query.m_matWalkStart = walk.m_matInitial;
    return SumSpineForceEntries(*this, m_vecForceParameters, query, D, t);
}

void CSpineNode::TurnToForces(const SVector3& D, SVector3 vecSum, SMatrix3x3& matFrame)
{
    vecSum.Normalize();
    const float fTurn = SpineAngleBetween(D, vecSum);
    // Nearly parallel vectors have a cross product close to zero, which gives no usable turning
    // axis, so the frame stays as it is.
    if (fTurn <= 0.0001f)
        return;
    TurnFrameAboutWorldAxis(matFrame, D.Cross(vecSum).Normalized(), fTurn);
    matFrame.Orthonormalize();
}

SSpineCollideOutcome CSpineNode::TestCollideActions(const SSpineWalk& walk, const SVector3& vecPosition,
                                                    const SVector3& vecDirection, float fStep, float fRadius) const
{
    return TestSpineStepCollisions(*this, m_vecForceParameters, vecPosition, vecDirection, fStep, fRadius,
                                   walk.m_fEndRadius);
}
