/*
 * Intersects rays with a plane and builds a plane from a direction and a point.
 */
#include "framework/SPlane.h"

bool SPlane::IntersectRay(const SVector3& vecOrigin, const SVector3& vecDirection, SVector3& vecHit, float& fT) const
{
    const float fDenominator = m_vecNormal.Dot(vecDirection);
    if (fDenominator == 0.0f)
        return false;
    // Solves n·(o + t·v) + d = 0 for t: n = (0, 0, 1), d = -2, o = 0, v = (0, 0, 4) give 2 / 4 =
    // 0.5.
    fT = -(m_vecNormal.Dot(vecOrigin) + m_fDistance) / fDenominator;
    // Written as a negation so that a NaN is refused too.
    if (!(fT > 0.0f))
        return false;
    vecHit = vecOrigin + vecDirection * fT;
    return true;
}

SPlane SPlane::FromNormalAndPoint(const SVector3& vecDirection, const SVector3& vecPoint)
{
    SVector3 vecNormal = vecDirection;
    if (vecNormal.LengthSquared() != 0.0f)
        vecNormal = vecNormal.Normalized();
    return SPlane(vecNormal, -vecNormal.Dot(vecPoint));
}
