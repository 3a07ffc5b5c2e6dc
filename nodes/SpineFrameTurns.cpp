/*
 * Rotates frames and vectors by angles in degrees. The two direction-driven frame turns share one
 * helper, which derives an angle and a unit axis and passes them to TurnFrameAboutWorldAxis to
 * rewrite the rows. TurnVectorAboutAxis instead goes through the framework's own axis-angle
 * rotation.
 */
#include "nodes/SpineFrameTurns.h"

#include "framework/SAxisAngle.h"

#include <cmath>

namespace
{
constexpr float kfSpineTurnDegrees = 57.2957795f;

// Turns the frame by the fraction of the turn that takes vecFrom onto vecTo.
void TurnFrameFromToBy(SMatrix3x3& matFrame, const SVector3& vecFrom, const SVector3& vecTo, float fFraction)
{
    const float fLengths = vecFrom.Length() * vecTo.Length();
    if (fLengths == 0.0f)
        return;
    const float fCos = vecFrom.Dot(vecTo) / fLengths;
    // Rounding can carry the quotient just past 1 or -1, where acos yields NaN, so both ends are
    // settled before it is called.
    if (fCos >= 1.0f)
        return;
    const float fAngle = fCos <= -1.0f ? 180.0f : std::acos(fCos) * kfSpineTurnDegrees;
    if (fAngle <= 0.0001f)
        return;
    SVector3 vecAxis = vecFrom.Cross(vecTo);
    if (vecAxis.Normalize() == 0.0f)
    {
        // Opposite directions have no common normal: turn about the frame's own X (or Y when X
        // runs along the direction), which a rotation keeps; scaling every axis by -1 would mirror it.
        const SVector3 vecFromUnit = vecFrom / vecFrom.Length();
        vecAxis = matFrame.GetRow(0);
        // Removing the part along vecFrom leaves an axis square to it: for direction (1, 0, 0),
        // row (0.6, 0.8, 0) becomes (0, 0.8, 0), then (0, 1, 0).
        vecAxis -= vecFromUnit * vecAxis.Dot(vecFromUnit);
        if (vecAxis.Normalize() == 0.0f)
        {
            vecAxis = matFrame.GetRow(1);
            vecAxis -= vecFromUnit * vecAxis.Dot(vecFromUnit);
            // Neither row offers a normal, so a world axis does; the 0.9 limit avoids one nearly
            // parallel to the direction, whose cross product would be close to zero.
            if (vecAxis.Normalize() == 0.0f)
                vecAxis = std::fabs(vecFromUnit.x) < 0.9f ? SVector3(1, 0, 0).Cross(vecFromUnit).Normalized()
                                                            : SVector3(0, 1, 0).Cross(vecFromUnit).Normalized();
        }
    }
    // The axis is that of the whole turn and only the angle is scaled: a quarter of 90 degrees
    // turns the frame by 22.5.
    TurnFrameAboutWorldAxis(matFrame, vecAxis, fAngle * fFraction);
}
} // namespace

float SpineAngleBetween(const SVector3& a, const SVector3& b)
{
    const float fLengths = a.Length() * b.Length();
    if (fLengths == 0.0f)
        return 0.0f;
    const float fCos = a.Dot(b) / fLengths;
    if (fCos >= 1.0f)
        return 0.0f;
    if (fCos <= -1.0f)
        return 180.0f;
    return std::acos(fCos) * kfSpineTurnDegrees;
}

void TurnFrameAboutWorldAxis(SMatrix3x3& matFrame, const SVector3& vecAxis, float fDegrees)
{
    const float fRadians = fDegrees / kfSpineTurnDegrees;
    const float c = std::cos(fRadians);
    const float s = std::sin(fRadians);
    // Each row is turned on its own by the same rotation, so angles between rows are kept; an axis
    // not of unit length would distort them.
    for (int nRow = 0; nRow < 3; ++nRow)
    {
        const SVector3 v = matFrame.GetRow(nRow);
        // Rodrigues: v cos + (k x v) sin + k (k . v)(1 - cos).
        matFrame.SetRow(nRow, v * c + vecAxis.Cross(v) * s + vecAxis * (vecAxis.Dot(v) * (1.0f - c)));
    }
}

void TurnFrameFromTo(SMatrix3x3& matFrame, const SVector3& vecFrom, const SVector3& vecTo)
{
    TurnFrameFromToBy(matFrame, vecFrom, vecTo, 1.0f);
}

void BlendFrameToDirection(const SVector3& vecDirection, int nAxis, float fFraction, SMatrix3x3& matFrame)
{
    if (nAxis < 0 || nAxis > 2)
        return;
    const SVector3 vecRow = matFrame.GetRow(nAxis);
    // With row (1, 0, 0), direction (0, 1, 0) and fraction 0.5, the row ends 45 degrees from both.
    TurnFrameFromToBy(matFrame, vecRow, vecDirection, fFraction);
}

SVector3 TurnVectorAboutAxis(const SVector3& v, const SVector3& vecAxis, float fDegrees)
{
    SVector3 vecUnit = vecAxis;
    if (vecUnit.Normalize() == 0.0f || fDegrees == 0.0f)
        return v;
    SMatrix3x3 matTurn;
    matTurn.SetIdentity();
    matTurn.RotateAxis(SAxisAngle(vecUnit, fDegrees));
    return matTurn.Transform(v);
}
