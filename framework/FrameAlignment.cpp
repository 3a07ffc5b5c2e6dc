#include "framework/FrameAlignment.h"

#include "framework/MathConstants.h"
#include "framework/SMatrix3x3.h"
#include "framework/SVector3.h"

#include <cmath>

void AlignFrameToDirection(const SVector3& vecDirection, const SVector3& vecReference, SMatrix3x3& matFrame)
{
    const SVector3 vecImage = matFrame.Transform(vecReference);
    const float fLengths = vecImage.Length() * vecDirection.Length();
    if (fLengths == 0.0f)
        return;
    const float fDot = vecImage.Dot(vecDirection);
    const float fCosine = fDot / fLengths;
    if (fCosine >= 1.0f)
        return;
    SVector3 vecAxis = vecImage.Cross(vecDirection);
    // The angle from both sine and cosine: acos alone loses small angles to rounding.
    const float fDegrees =
        fCosine <= -1.0f ? 180.0f : std::atan2(vecAxis.Length(), fDot) * kfRadiansToDegrees;
    if (fDegrees <= 0.001f)
        return;

    if (vecAxis.LengthSquared() < 1e-12f * fLengths * fLengths)
    {
        // Opposite directions have no cross product: any axis perpendicular to the image will do,
        // taken from the world axis least aligned with it.
        const SVector3 vecAbs(std::fabs(vecImage.x), std::fabs(vecImage.y), std::fabs(vecImage.z));
        const SVector3 vecHelper = vecAbs.x <= vecAbs.y && vecAbs.x <= vecAbs.z ? SVector3(1.0f, 0.0f, 0.0f)
                                   : vecAbs.y <= vecAbs.z                       ? SVector3(0.0f, 1.0f, 0.0f)
                                                                                : SVector3(0.0f, 0.0f, 1.0f);
        vecAxis = vecImage.Cross(vecHelper);
    }
    vecAxis.Normalize();

    const float s = std::sin(fDegrees * kfDegreesToRadians);
    const float c = std::cos(fDegrees * kfDegreesToRadians);
    const float k = 1.0f - c;
    const float x = vecAxis.x;
    const float y = vecAxis.y;
    const float z = vecAxis.z;
    SMatrix3x3 matRotation;
    matRotation.SetRow(0, SVector3(x * x * k + c, x * y * k + z * s, x * z * k - y * s));
    matRotation.SetRow(1, SVector3(x * y * k - z * s, y * y * k + c, y * z * k + x * s));
    matRotation.SetRow(2, SVector3(x * z * k + y * s, y * z * k - x * s, z * z * k + c));

    // frame := frame · R, with rows as row vectors.
    SMatrix3x3 matResult;
    for (int nRow = 0; nRow < 3; ++nRow)
        matResult.SetRow(nRow, matRotation.Transform(matFrame.GetRow(nRow)));
    matFrame = matResult;
}
