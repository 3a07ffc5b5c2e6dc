/*
 * Turns a leaf's frame, three direction rows, toward its final pose. The steps edit the caller's
 * matrix in place and each reads the rows as the step before left them, so their order decides the
 * result. An angle toward a target is measured, scaled by the leaf's fraction, then applied about
 * an axis across both directions. Where the sense of a turn is open, both candidates are built and
 * the better one is kept.
 */
#include "nodes/LeafOrientation.h"

#include "framework/MathConstants.h"
#include "framework/SMatrix3x3.h"
#include "framework/SVector3.h"

#include <cmath>

namespace
{
constexpr float kfLeafTinyDegrees = 0.001f;
const SVector3 kvecLeafUp(0.0f, 0.0f, 1.0f);

// The angle of a turn that brings a onto the world up, or -1 when the step is to be skipped
// (a zero vector, already up, or a tiny angle).
float LeafAngleToUp(const SVector3& a)
{
    const float fLength = a.Length();
    if (fLength == 0.0f)
        return -1.0f;
    const float fCos = a.Dot(kvecLeafUp) / fLength;
    // Rounding can push the cosine just past 1 or -1, where acos gives NaN, so both ends are
    // decided before it is called.
    if (fCos >= 1.0f)
        return -1.0f;
    const float fAngle = fCos <= -1.0f ? 180.0f : std::acos(fCos) * kfRadiansToDegrees;
    return fAngle <= kfLeafTinyDegrees ? -1.0f : fAngle;
}

// a x b, or the frame's X row when the two are parallel: exactly opposite directions leave the
// axis of the half turn open, and X lies across both Y and Z.
SVector3 LeafTurnAxis(const SVector3& a, const SVector3& b, const SMatrix3x3& matFrame)
{
    const SVector3 vecAxis = a.Cross(b);
    return vecAxis.LengthSquared() > 0.0f ? vecAxis : matFrame.GetRow(0);
}
} // namespace

// Rodrigues' rotation, row by row: the part of a row along n stays and the rest swings round it. A
// quarter turn about Z has c = 0 and s = 1, so the row (1, 0, 0) becomes (0, 1, 0). The axis needs
// a length, for with a zero one only the cosine term remains.
void TurnLeafFrame(SMatrix3x3& matFrame, const SVector3& vecAxis, float fDegrees)
{
    SVector3 n = vecAxis;
    if (n.Length() != 0.0f)
        n.Normalize();
    const float fRadians = fDegrees * kfDegreesToRadians;
    const float c = std::cos(fRadians);
    const float s = std::sin(fRadians);
    for (int nRow = 0; nRow < 3; ++nRow)
    {
        const SVector3 v = matFrame.GetRow(nRow);
        matFrame.SetRow(nRow, v * c + n.Cross(v) * s + n * ((1.0f - c) * n.Dot(v)));
    }
}

float LeafAngleBetween(const SVector3& a, const SVector3& b)
{
    const float fLengths = a.Length() * b.Length();
    if (fLengths == 0.0f)
        return 0.0f;
    const float fCos = a.Dot(b) / fLengths;
    if (fCos >= 1.0f)
        return 0.0f;
    if (fCos <= -1.0f)
        return 180.0f;
    return std::acos(fCos) * kfRadiansToDegrees;
}

void ApplyLocalOrientation(SMatrix3x3& matFrame, float fSkyInfluence, float fFold, float fAlign, float fFace,
                           bool bTurned, const SVector3& vecReference)
{
    if (fSkyInfluence != 0.0f)
    {
        const SVector3 z = matFrame.GetRow(2);
        const float fAngle = LeafAngleToUp(z);
        if (fAngle > 0.0f)
            TurnLeafFrame(matFrame, LeafTurnAxis(z, kvecLeafUp, matFrame), fSkyInfluence * fAngle);
    }
    if (fFold != 0.0f)
    {
        // Y is read after the sky turn. The angle has no sign, so the sense of the fold comes from
        // fFold alone.
        const SVector3 y = matFrame.GetRow(1);
        const float fLengths = y.Length() * vecReference.Length();
        if (fLengths != 0.0f)
        {
            const float fCos = y.Dot(vecReference) / fLengths;
            if (fCos <= -1.0f)
                matFrame.RotateX(fFold * 180.0f);
            else if (fCos < 1.0f)
            {
                const float fAngle = std::acos(fCos) * kfRadiansToDegrees;
                if (fAngle > kfLeafTinyDegrees)
                    matFrame.RotateX(fFold * fAngle);
            }
        }
    }
    matFrame.RotateZ(bTurned ? -90.0f * fAlign : 90.0f * fAlign);
    matFrame.RotateY(bTurned ? 180.0f * fFace : -180.0f * fFace);
}

void ApplySensitivity(SMatrix3x3& matFrame, float fSkySensitivity, float fParentSensitivity,
                      const SVector3& vecLeafPosition, const SVector3& vecAnchor)
{
    // The parent turn comes first because the sky step measures from the Z it leaves. With an
    // amount of -1, a normal 60 degrees from d ends 120 degrees from it. A leaf on its anchor has
    // a zero d, hence an angle of 0 and no turn.
    if (fParentSensitivity != 0.0f)
    {
        SVector3 d = vecLeafPosition - vecAnchor;
        if (d.Length() != 0.0f)
            d.Normalize();
        const SVector3 z = matFrame.GetRow(2);
        const float fAngle = LeafAngleBetween(z, d);
        if (fAngle != 0.0f)
            TurnLeafFrame(matFrame, LeafTurnAxis(z, d, matFrame), fParentSensitivity * fAngle);
    }
    if (fSkySensitivity != 0.0f)
    {
        const SVector3 z = matFrame.GetRow(2);
        const float fLength = z.Length();
        if (fLength == 0.0f)
            return;
        const float fCos = z.Dot(kvecLeafUp) / fLength;
        if (fCos >= 1.0f)
            return;
        if (fCos > -1.0f && std::acos(fCos) * kfRadiansToDegrees <= kfLeafTinyDegrees)
            return;
        // The sky direction projected onto the plane across the leaf's length.
        const SVector3 n = -matFrame.GetRow(1);
        // Two cross products leave the part of up at right angles to n: for n = (1, 0, 0), a is
        // (0, -1, 0) and v is (0, 0, 1). If the leaf's length points straight up or down, v is
        // zero, the angle is 0 and the frame stays.
        SVector3 a = n.Cross(kvecLeafUp);
        if (a.Length() != 0.0f)
            a.Normalize();
        SVector3 v = a.Cross(n);
        if (v.Length() != 0.0f)
            v.Normalize();
        const float fTheta = fSkySensitivity * LeafAngleBetween(z, v);
        // Either sense of the turn about the leaf's own Y; the one that ends nearer the sky wins.
        auto TurnAboutY = [&matFrame](float fDegrees) {
            SMatrix3x3 mat = matFrame;
            const float c = std::cos(fDegrees * kfDegreesToRadians);
            const float s = std::sin(fDegrees * kfDegreesToRadians);
            const SVector3 x = matFrame.GetRow(0);
            const SVector3 zz = matFrame.GetRow(2);
            mat.SetRow(0, x * c + zz * s);
            mat.SetRow(2, zz * c - x * s);
            return mat;
        };
        const SMatrix3x3 matFirst = TurnAboutY(fTheta);
        const SMatrix3x3 matSecond = TurnAboutY(-fTheta);
        matFrame = LeafAngleBetween(matSecond.GetRow(2), kvecLeafUp) < LeafAngleBetween(matFirst.GetRow(2), kvecLeafUp)
                       ? matSecond
                       : matFirst;
    }
}

void BuildLeafOrientation(SMatrix3x3& matFrame, float fUp, float fRight, float fOut, float fDroop, bool bTurned)
{
    // Turns do not commute, so Up, Out, Right is a fixed order, although the parameters list Right
    // before Out.
    matFrame.RotateX(180.0f * fUp);
    if (!bTurned)
    {
        matFrame.RotateZ(180.0f * fOut);
        matFrame.RotateY(-180.0f * fRight);
    }
    else
    {
        matFrame.RotateZ(-180.0f * fOut);
        matFrame.RotateY(180.0f * fRight);
    }
    if (fDroop == 0.0f)
        return;
    const SVector3 w = -matFrame.GetRow(1);
    const float fAngle = LeafAngleToUp(w);
    if (fAngle < 0.0f)
        return;
    const SVector3 vecAxis = LeafTurnAxis(w, kvecLeafUp, matFrame);
    SMatrix3x3 matFirst = matFrame;
    // With the tip level, w is 90 degrees from up, and a droop of 0.5 leaves the tip 45 degrees
    // below level. The sense that brings -Y nearer the sky wins because it is the one that lowers
    // the tip; a tie keeps the first.
    TurnLeafFrame(matFirst, vecAxis, fDroop * fAngle);
    SMatrix3x3 matSecond = matFrame;
    TurnLeafFrame(matSecond, vecAxis, -fDroop * fAngle);
    matFrame = LeafAngleBetween(-matSecond.GetRow(1), kvecLeafUp) < LeafAngleBetween(-matFirst.GetRow(1), kvecLeafUp)
                   ? matSecond
                   : matFirst;
}
