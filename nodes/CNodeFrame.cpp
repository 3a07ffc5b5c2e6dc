#include "nodes/CNode.h"

#include "framework/MathConstants.h"
#include "framework/SAxisAngle.h"
#include "model/generators/CGenerator.h"
#include "nodes/ForceEvaluation.h"
#include "nodes/MatrixProduct.h"
#include "scene/forces/CForceObject.h"

#include <algorithm>
#include <cmath>

namespace
{
// Turns below this many degrees are noise of the dot product, not a change of direction.
constexpr float kfSmallestTurn = 0.001f;

// The rotation by fDegrees about a unit axis, as a matrix that turns row vectors: p' = p x R.
SMatrix3x3 AxisRotation(const SVector3& vecAxis, float fDegrees)
{
    SMatrix3x3 matRotation;
    matRotation.RotateAxis(SAxisAngle(vecAxis, fDegrees));
    return matRotation;
}

// The angle between two directions in degrees: 180 when they are opposite.
float AngleBetween(float fCos)
{
    return fCos <= -1.0f ? 180.0f : std::acos(fCos) * kfRadiansToDegrees;
}

// A unit axis at right angles to v: v crossed with the coordinate axis v leans on least.
SVector3 PerpendicularAxis(const SVector3& v)
{
    const float ax = std::fabs(v.x);
    const float ay = std::fabs(v.y);
    const float az = std::fabs(v.z);
    SVector3 vecAxis;
    if (ax <= ay && ax <= az)
        vecAxis = v.Cross(SVector3(1.0f, 0.0f, 0.0f));
    else if (ay <= az)
        vecAxis = v.Cross(SVector3(0.0f, 1.0f, 0.0f));
    else
        vecAxis = v.Cross(SVector3(0.0f, 0.0f, 1.0f));
    vecAxis.Normalize();
    return vecAxis;
}
} // namespace

// ---- Hooks of the node types ----

bool CNode::IsBranchLike() const
{
    return false;
}

bool CNode::AllowsConstrainedBending() const
{
    return false;
}

void CNode::DeflectByObstruction(const SVector3& /*vecPosition*/, const SVector3& /*vecSide*/,
                                 SVector3& /*vecDirection*/)
{
}

// ---- Offset, anchor and force adjustments of the start frame ----

void CNode::ApplyCommonTransform(SVector3& vecPosition, SMatrix3x3& matFrame) const
{
    const SVector3 r0 = matFrame.GetRow(0);
    const SVector3 r1 = matFrame.GetRow(1);
    const SVector3 r2 = matFrame.GetRow(2);
    vecPosition += r0 * GetCommonEditValue(CE_X) + r1 * GetCommonEditValue(CE_Y) + r2 * GetCommonEditValue(CE_Z);

    const float fAnchorX = GetCommonEditValue(CE_ANCHOR_X);
    const float fAnchorY = GetCommonEditValue(CE_ANCHOR_Y);
    const float fAnchorZ = GetCommonEditValue(CE_ANCHOR_Z);
    const float fAngle = GetCommonEditValue(CE_ANCHOR_ANGLE);
    if (fAnchorX == 0.0f && fAnchorY == 0.0f && fAnchorZ == 0.0f && fAngle == 0.0f)
        return;
    vecPosition += r0 * fAnchorX + r1 * fAnchorY + r2 * fAnchorZ;
    if (fAngle == 0.0f)
        return;

    SVector3 vecAxis(GetCommonEditValue(CE_ANCHOR_AXIS_X), GetCommonEditValue(CE_ANCHOR_AXIS_Y),
                     GetCommonEditValue(CE_ANCHOR_AXIS_Z));
    // An axis without a direction names no turn; "turning" about it would only scale the frame.
    if (vecAxis.Normalize() == 0.0f)
        return;
    // The frame's own axes mix; the position stays where the anchor put it.
    matFrame.RotateAxis(SAxisAngle(vecAxis, fAngle));
}

bool CNode::ApplyForcesToFrame(bool bUseSecondFrame, float fWeight, CNode* pParent, SMatrix3x3& matFrame,
                               SMatrix3x3& matSecondFrame)
{
    if (fWeight == 0.0f)
        return true;

    // The two frames may be one object: everything read from them is read before either turns.
    const SMatrix3x3 matBefore = matFrame;
    SVector3 vecGrowthAxis;
    SVector3 vecSideAxis;
    int nMode = 2;
    GetDefaultMeshAxes(vecGrowthAxis, vecSideAxis, nMode);
    const SVector3 vecGrowth = matSecondFrame.Transform(vecGrowthAxis);
    const SVector3 vecSide = matSecondFrame.Transform(vecSideAxis);

    SMatrix3x3 matWorking = bUseSecondFrame ? matSecondFrame : matFrame;
    if (IsBranchLike())
        matWorking.RotateAxis(SAxisAngle(-1.0f, 0.0f, 0.0f, 90.0f));

    const std::vector<SGeneratorForceEntry>* pEntries =
        m_pGenerator != nullptr ? &m_pGenerator->GetForceEntries() : nullptr;
    SVector3 vecSum;
    bool bEvaluated = false;
    bool bPostForce = false;
    for (size_t i = 0; i < m_vecForceParameters.size(); ++i)
    {
        const SCurveParameter& parameter = m_vecForceParameters[i];
        if (!parameter.IsActiveForNode(*this, false))
            continue;
        SForceQuery query;
        query.m_fStrength = parameter.Evaluate(0.0f, *this, -1.0f);
        if (query.m_fStrength <= 0.0f)
            continue;
        query.m_nMode = nMode;
        query.m_vecPosition = m_vecStartPosition;
        query.m_matFrame = matWorking;
        query.m_vecSide = vecSide;
        query.m_vecDirection = vecGrowth;
        if (pEntries != nullptr && i < pEntries->size())
            query.m_nBehaviorIndex = (*pEntries)[i].m_nBehaviorIndex;
        bool bAsksPostForce = false;
        vecSum += EvaluateForce(*parameter.m_pForce, query, bAsksPostForce);
        if (bAsksPostForce && parameter.m_pForce->GetForceType() == knForceTypeGeometry)
            bPostForce = true;
        bEvaluated = true;
    }
    if (!bEvaluated)
        return true;

    vecSum.Normalize();
    const float fBlend = std::clamp(fWeight, 0.0f, 1.0f);
    SVector3 vecTarget = vecGrowth + (vecSum - vecGrowth) * fBlend;
    vecTarget.Normalize();
    if (bPostForce)
        DeflectByObstruction(m_vecStartPosition, vecSide, vecTarget);

    const bool bConstrained = pParent != nullptr && pParent->IsBranchLike() && AllowsConstrainedBending();
    SMatrix3x3& matTurned = bUseSecondFrame ? matSecondFrame : matFrame;
    const SMatrix3x3 matTurnedBefore = matTurned;
    if (bConstrained)
        RotateFrameTowards(vecTarget, vecGrowth, vecSide, matTurned);
    else
        RotateFrameBetweenVectors(vecTarget, vecGrowth, matTurned);
    if (bUseSecondFrame)
    {
        // The start frame follows the second frame's turn: before^-1 x after, applied to its rows.
        SMatrix3x3 matInverse = matTurnedBefore;
        if (matInverse.Invert())
            matFrame = Multiply(matFrame, Multiply(matInverse, matSecondFrame));
    }

    SMatrix3x3 matInverseBefore = matBefore;
    m_matForceRotation = matInverseBefore.Invert() ? Multiply(matFrame, matInverseBefore) : SMatrix3x3();
    return true;
}

// ---- Frame turning shared by the node types ----

void RotateFrameBetweenVectors(const SVector3& vecA, const SVector3& vecB, SMatrix3x3& matFrame)
{
    const float fLengths = vecA.Length() * vecB.Length();
    if (fLengths == 0.0f)
        return;
    const float fCos = vecA.Dot(vecB) / fLengths;
    if (fCos >= 1.0f)
        return;
    const float fAngle = AngleBetween(fCos);
    if (fAngle <= kfSmallestTurn)
        return;

    SVector3 vecAxis = vecA.Cross(vecB);
    // Opposite vectors span no plane: any axis at right angles to b turns it onto a. Turning
    // about the zero vector instead would negate the rows, a mirror rather than a rotation.
    if (vecAxis.Normalize() == 0.0f)
        vecAxis = PerpendicularAxis(vecB);
    // Turning b about a x b by minus the angle brings it onto a.
    matFrame = Multiply(matFrame, AxisRotation(vecAxis, -fAngle));
}

void RotateFrameTowards(const SVector3& vecA, const SVector3& vecB, const SVector3& vecC, SMatrix3x3& matFrame)
{
    SVector3 vecP = vecC.Cross(vecA);
    vecP.Normalize();
    // a seen in the plane at right angles to c.
    SVector3 vecQ = vecP.Cross(vecC);
    vecQ.Normalize();
    const float fLengthQ = vecQ.Length();
    const float fLengths = vecB.Length() * fLengthQ;
    if (fLengths == 0.0f)
        return;
    const float fCos = vecB.Dot(vecQ) / fLengths;
    if (fCos >= 1.0f)
        return;
    const float fAngle = AngleBetween(fCos);
    if (fAngle <= kfSmallestTurn)
        return;

    const SVector3 vecAxis = vecC.Normalized();
    const SMatrix3x3 matPlus = AxisRotation(vecAxis, fAngle);
    const SMatrix3x3 matMinus = AxisRotation(vecAxis, -fAngle);
    const SVector3 vecPlus = matPlus.Transform(vecB);
    const SVector3 vecMinus = matMinus.Transform(vecB);
    // The turn that leaves b farther from q is the wrong way round; on a tie the minus turn stays.
    const float fCosPlus = vecPlus.Dot(vecQ) / (vecPlus.Length() * fLengthQ);
    const float fCosMinus = vecMinus.Dot(vecQ) / (vecMinus.Length() * fLengthQ);
    matFrame = Multiply(matFrame, fCosMinus < fCosPlus ? matPlus : matMinus);
}
