/*
 * Converts a rotation given by its rows into a unit quaternion, and a quaternion into an axis with
 * an angle in degrees.
 */
#include "framework/SQuaternion.h"

#include "framework/MathConstants.h"

#include <cmath>

SQuaternion SQuaternion::FromRows(const SVector3& vecRow0, const SVector3& vecRow1, const SVector3& vecRow2)
{
    const float m00 = vecRow0.x, m01 = vecRow0.y, m02 = vecRow0.z;
    const float m10 = vecRow1.x, m11 = vecRow1.y, m12 = vecRow1.z;
    const float m20 = vecRow2.x, m21 = vecRow2.y, m22 = vecRow2.z;

    SQuaternion q;
    // For a rotation this sum is 4w², so r is 2|w|. The identity gives 4, r = 2, w = 1 and x, y, z
    // = 0.
    const float fTrace = m00 + m11 + m22 + 1.0f;
    if (fTrace > 0.0f)
    {
        const float r = std::sqrt(fTrace);
        q.w = r / 2.0f;
        q.x = (m12 - m21) / (2.0f * r);
        q.y = (m20 - m02) / (2.0f * r);
        q.z = (m01 - m10) / (2.0f * r);
    }
    else if (m00 > m11 && m00 > m22)
    {
        // Here w is near 0 and unfit as a divisor, so the largest diagonal element picks the
        // component to divide by. A half turn about X has the diagonal (1, -1, -1): l = 2 ·
        // sqrt(4) = 4 and x = 1.
        const float l = 2.0f * std::sqrt(1.0f + m00 - m11 - m22);
        q.x = l / 4.0f;
        q.y = (m01 + m10) / l;
        q.z = (m02 + m20) / l;
        q.w = (m12 - m21) / l;
    }
    else if (m11 > m22)
    {
        const float l = 2.0f * std::sqrt(1.0f + m11 - m00 - m22);
        q.y = l / 4.0f;
        q.x = (m01 + m10) / l;
        q.z = (m12 + m21) / l;
        q.w = (m20 - m02) / l;
    }
    else
    {
        const float l = 2.0f * std::sqrt(1.0f + m22 - m00 - m11);
        q.z = l / 4.0f;
        q.x = (m02 + m20) / l;
        q.y = (m12 + m21) / l;
        q.w = (m01 - m10) / l;
    }

    // Rows that are not quite orthonormal give a length other than 1.
    const float fLength = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (fLength != 0.0f)
    {
        q.x /= fLength;
        q.y /= fLength;
        q.z /= fLength;
        q.w /= fLength;
    }
    return q;
}

SAxisAngle SQuaternion::ToAxisAngle() const
{
    // Rounding can push w a hair past 1; acos would then give NaN for what is no rotation.
    const float fW = std::fmax(-1.0f, std::fmin(1.0f, w));
    float fAngle = 2.0f * std::acos(fW) * kfRadiansToDegrees;
    float k = std::sqrt(1.0f - fW * fW);
    // k is the sine of half the angle. Near 0 it cannot be divided by, so the divisor 1 passes x,
    // y, z through.
    if (std::fabs(k) < 1e-6f)
        k = 1.0f;
    if (fAngle > 180.0f)
        fAngle = 360.0f - fAngle;
    else if (fAngle < -180.0f)
        fAngle += 360.0f;
    return SAxisAngle(x / k, y / k, z / k, fAngle);
}
