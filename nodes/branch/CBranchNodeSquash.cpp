/*
 * Flattens a skin vertex towards the line that runs through the given centre along a turned cross
 * axis of the spine sample's frame.
 */
#include "nodes/branch/CBranchNode.h"

#include "framework/SMatrix3x3.h"
#include "framework/SSpinePoint.h"

bool CBranchNode::ComputeSquash(SVector3& vecVertex, float fAmount, float fAngleScale, const SVector3& vecCentre,
                                const SSpinePoint& point, float fPosition, float fWeight) const
{
    // False means that squash is off and the vertex is untouched.
    if (!(fAmount > 0.0f))
        return false;
    SMatrix3x3 matFrame = point.m_mFrame;
    matFrame.RotateZ(SkinCurveAt(R_SKIN_SQUASH_ROTATE, fPosition) * fAngleScale);
    const SVector3 A = matFrame.GetRow(0);
    // An axis too short to move the centre gives nothing to project onto.
    if (vecCentre + A == vecCentre)
        return true;
    const SVector3 P = vecCentre + A * ((vecVertex - vecCentre).Dot(A) / A.Dot(A));
    const float s = SkinCurveAt(R_SKIN_SQUASH_AMOUNT, fPosition) * fWeight * fAmount;
    // At s 0.5 the distance to the line halves, and at 1 the vertex lies on it.
    vecVertex += (P - vecVertex) * s;
    return true;
}
