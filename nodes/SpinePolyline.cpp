/*
 * Finds the segment whose position fractions enclose the requested value and interpolates between
 * its end points, with separate handling for the exact ends and for values past 1.
 */
#include "nodes/SpinePolyline.h"

#include "framework/SSpinePoint.h"

bool SampleSpinePolyline(SSpinePoint& out, const std::vector<SSpinePoint>& aPoints, float fX, int nMode)
{
    const std::size_t nCount = aPoints.size();
    if (nCount < 2)
        return false;
    if (fX == 0.0f)
    {
        out = aPoints.front();
        return true;
    }
    if (fX == 1.0f)
    {
        out = aPoints.back();
        return true;
    }
    if (fX > 1.0f)
    {
        const SSpinePoint& p = aPoints[nCount - 2];
        const SSpinePoint& q = aPoints[nCount - 1];
        const float fSpan = q.m_fLength - p.m_fLength;
        // The overshoot is a share of the total length: with end lengths 8 and 10, fX 1.1 gives (1
        // + 2) / 2 = 1.5, which is length 11.
        const float fT = fSpan > 0.0f ? ((fX - 1.0f) * q.m_fLength + fSpan) / fSpan : 1.0f;
        out = SSpinePoint::Lerp(p, q, fT, nMode);
        return true;
    }
    for (std::size_t i = 0; i + 1 < nCount; ++i)
    {
        const float fA = aPoints[i].m_fPositionFraction;
        const float fB = aPoints[i + 1].m_fPositionFraction;
        // Segments with equal keys are skipped, which also keeps the division below from dividing
        // by zero.
        if (fA <= fX && fX <= fB && fA < fB)
        {
            out = SSpinePoint::Lerp(aPoints[i], aPoints[i + 1], (fX - fA) / (fB - fA), nMode);
            return true;
        }
    }
    return false;
}
