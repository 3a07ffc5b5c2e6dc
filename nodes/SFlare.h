#pragma once

class ZelBezierSpline;

// One flare of a skin: a bulge around the ring at the base of a spine.
struct SFlare
{
    float m_fCenterAngle = 0.0f;    // radians around the ring
    float m_fHalfWidth = 0.0f;      // radians
    float m_fLength = 0.0f;         // along the spine
    float m_fStrength = 0.0f;
};

// The weight the flare gives a skin vertex at fAngle around the ring (radians, plus fTurns full
// turns) and fDistance along the spine. curveA shapes the weight across the flare's width and
// curveB along its length; pEditCurveA and pEditCurveB are the node's own edit curves of the two
// parameters, added to the generator's curves, or null.
float ComputeFlareWeight(const SFlare& sFlare, float fAngle, float fDistance, const ZelBezierSpline& curveA,
                         const ZelBezierSpline* pEditCurveA, const ZelBezierSpline& curveB,
                         const ZelBezierSpline* pEditCurveB, float fOffset, float fTurns);
