#pragma once

#include "framework/SVector3.h"

#include <array>
#include <cstdint>

class ZelBezierSpline;

// A property's curve as a leaf reads it: the generator's curve plus the node's own edited curve.
// A pair without a generator curve reads as 1, so a leaf built without curves is unscaled.
struct SLeafCurvePair
{
    const ZelBezierSpline* m_pGenerator = nullptr;
    const ZelBezierSpline* m_pNode = nullptr;

    bool IsSet() const { return m_pGenerator != nullptr; }
    bool operator==(const SLeafCurvePair&) const = default;
    // x is clamped to [0, 1].
    float Evaluate(float fX) const;
};

// The settings of one leaf that the shared vertex builder stamps a mesh-asset level with. Callers
// fill it from the leaf's properties; the builder only reads it.
struct SLeafMeshBuildParams
{
    // The parent's wind data at the leaf's attachment, copied into every vertex.
    std::array<float, 12> m_afWindRows = {};
    // Added to the fourth float of wind rows 1 and 2 in games wind mode only.
    std::array<float, 2> m_afWindExtras = {};
    float m_fScale = 1.0f;
    bool m_bUseActualSize = false;
    bool m_bQuads = false;
    // The point the leaf swings about.
    SVector3 m_vecWindAnchor;
    float m_fWindWeight = 1.0f;
    SLeafCurvePair m_weightCurve;
    SLeafCurvePair m_crossCurve;
    float m_fWindKey = 0.0f;
    std::array<float, 2> m_afRandoms = {};
    std::int32_t m_nNoiseSeed = 0;
    float m_fNoiseAmount = 0.0f;
    SLeafCurvePair m_noiseCurve;
    float m_fNoiseFrequency = 0.25f;
    float m_fCurl = 0.0f;
    float m_fFold = 0.0f;
    SLeafCurvePair m_foldCurve;
    bool m_bMirrored = false;
    SVector3 m_vecExtra;
    float m_fGrowthSpeed = 0.0f;
    // A dropped leaf carries no wind.
    bool m_bNoWind = false;
    SVector3 m_vecDeformScale{1.0f, 1.0f, 1.0f};
    float m_fTwist = 0.0f;
    SLeafCurvePair m_twistCurve;
    float m_fLeafRandom = 0.0f;
    std::array<float, 2> m_afWords = {0.5f, 0.0f};
    const void* m_pOwner = nullptr;
    // Turn the asset a quarter turn about its Y axis.
    bool m_bCross = false;
    SVector3 m_vecColorBase;
    SVector3 m_vecColorAmount;
    float m_fContribution = 0.0f;
    bool m_bAddColor = false;
    // Red, green, blue value curves, then the contribution's.
    std::array<SLeafCurvePair, 4> m_aColorCurves;
    // Leaf position minus wind anchor.
    SVector3 m_vecPositionOffset;
    float m_fHeight = 0.0f;
    float m_fHeightReference = 0.0f;
    SLeafCurvePair m_heightCurve;
    // False where nothing reads the target's extra records, which then stay untouched.
    bool m_bWriteExtras = true;
};

// The packed direction key of a unit direction: x in hundreds, y and z in the fractional digits.
float LeafDirectionKey(const SVector3& vecDirection);
