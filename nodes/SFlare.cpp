#include "nodes/SFlare.h"

#include "framework/ZelBezierSpline.h"

#include <algorithm>
#include <cmath>
#include <numbers>

float ComputeFlareWeight(const SFlare& sFlare, float fAngle, float fDistance, const ZelBezierSpline& curveA,
                         const ZelBezierSpline* pEditCurveA, const ZelBezierSpline& curveB,
                         const ZelBezierSpline* pEditCurveB, float fOffset, float fTurns)
{
    constexpr float kfTwoPi = 2.0f * std::numbers::pi_v<float>;
    constexpr float kfPi = std::numbers::pi_v<float>;

    fAngle += fTurns * kfTwoPi;
    float fCenter = sFlare.m_fCenterAngle;
    if (!std::isfinite(fAngle) || !std::isfinite(fCenter))
        return 0.0f;
    // The short way around the circle: raise the smaller angle a full turn at a time. Far-apart
    // angles skip most of the turns at once, so nonsense input cannot keep this busy.
    while (std::fabs(fAngle - fCenter) > kfPi)
    {
        float& fSmaller = fAngle < fCenter ? fAngle : fCenter;
        const float fTurnsApart = std::fabs(fAngle - fCenter) / kfTwoPi;
        const float fRaised = fSmaller + (fTurnsApart > 64.0f ? std::floor(fTurnsApart) - 1.0f : 1.0f) * kfTwoPi;
        // Beyond float precision a turn no longer changes the angle.
        if (fRaised == fSmaller)
            break;
        fSmaller = fRaised;
    }

    const float fDelta = std::fabs(fAngle - fCenter);
    if (fDelta >= sFlare.m_fHalfWidth || sFlare.m_fLength == 0.0f)
        return 0.0f;
    const float fAlong = 1.0f - fDistance / sFlare.m_fLength;
    if (fAlong <= 0.0f)
        return 0.0f;

    const float fAcross = fDelta / sFlare.m_fHalfWidth;
    const float fAngular = (1.0f - fAcross) * curveA.Evaluate(fAcross, pEditCurveA);
    const float fRadial = curveB.Evaluate(std::clamp(1.0f - fAlong, 0.0f, 1.0f), pEditCurveB) * fAlong;
    return (fAngular - fOffset) * sFlare.m_fStrength * fRadial;
}
