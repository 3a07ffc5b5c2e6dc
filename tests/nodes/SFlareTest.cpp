/*
 * Checks the weight a flare gives a point, from its angle around the centre and its distance along
 * the length. ComputeFlareWeight turns each into a fraction of the flare's extent, shapes both
 * with a base curve plus an optional edit curve, and multiplies the two falloffs with the
 * strength. Outside the extent the weight is exactly 0.
 */
#include "nodes/SFlare.h"

#include "framework/ZelBezierSpline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace
{

ZelBezierSpline Preset(int nPreset)
{
    ZelBezierSpline curve;
    curve.SetPreset(nPreset);
    return curve;
}

constexpr int knMax = 1;            // constant 1
constexpr int knLinearGrowth = 4;   // y = x

} // namespace

TEST(ComputeFlareWeight, NewFlareIsAllZero)
{
    const SFlare sFlare;
    EXPECT_EQ(sFlare.m_fCenterAngle, 0.0f);
    EXPECT_EQ(sFlare.m_fHalfWidth, 0.0f);
    EXPECT_EQ(sFlare.m_fLength, 0.0f);
    EXPECT_EQ(sFlare.m_fStrength, 0.0f);
    const ZelBezierSpline one = Preset(knMax);
    EXPECT_EQ(ComputeFlareWeight(sFlare, 0.0f, 0.0f, one, nullptr, one, nullptr, 0.0f, 0.0f), 0.0f);
}

TEST(ComputeFlareWeight, TakesTheAngleTheShortWayAround)
{
    const ZelBezierSpline one = Preset(knMax);
    // Members in order are centre angle, half width, length and strength. Angle 6.2 is 6.1 away
    // directly but about 0.183 across the wrap, so the weight is (1 - 0.366) * 2, about 1.267.
    const SFlare sFlare{0.1f, 0.5f, 1.0f, 2.0f};
    const float fDelta = 2.0f * std::numbers::pi_v<float> - 6.1f;   // about 0.18
    const float fExpected = (1.0f - fDelta / 0.5f) * 2.0f;
    EXPECT_NEAR(ComputeFlareWeight(sFlare, 6.2f, 0.0f, one, nullptr, one, nullptr, 0.0f, 0.0f), fExpected, 1e-5f);
    // The same angle reached through whole turns.
    EXPECT_NEAR(ComputeFlareWeight(sFlare, 6.2f - 2.0f * std::numbers::pi_v<float>, 0.0f, one, nullptr, one,
                                   nullptr, 0.0f, 1.0f),
                fExpected, 1e-5f);
    // The last argument is a twist in whole turns, here three backwards. Rounding grows with the
    // turns, hence the wider tolerance.
    EXPECT_NEAR(ComputeFlareWeight(sFlare, 6.2f, 0.0f, one, nullptr, one, nullptr, 0.0f, -3.0f), fExpected, 1e-4f);
}

TEST(ComputeFlareWeight, IsZeroAtOrBeyondItsExtent)
{
    const ZelBezierSpline one = Preset(knMax);
    const SFlare sFlare{0.0f, 0.5f, 2.0f, 1.0f};
    struct SCase
    {
        float fAngle;
        float fDistance;
    };
    const SCase aCases[] = {{0.5f, 0.0f}, {-0.5f, 0.0f}, {1.0f, 0.0f}, {0.0f, 2.0f}, {0.0f, 3.0f}};
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.fAngle);
        SCOPED_TRACE(sCase.fDistance);
        EXPECT_EQ(ComputeFlareWeight(sFlare, sCase.fAngle, sCase.fDistance, one, nullptr, one, nullptr, 0.0f, 0.0f),
                  0.0f);
    }
    // With length 0 the distance fraction would be 0 / 0, so the flare has to give 0 before
    // dividing.
    const SFlare sNoLength{0.0f, 0.5f, 0.0f, 1.0f};
    EXPECT_EQ(ComputeFlareWeight(sNoLength, 0.0f, 0.0f, one, nullptr, one, nullptr, 0.0f, 0.0f), 0.0f);
}

TEST(ComputeFlareWeight, CombinesBothCurvesOffsetAndStrength)
{
    const ZelBezierSpline growth = Preset(knLinearGrowth);
    // The offset 0.1 is taken from the across part before the strength applies: 0.15 * 3 * 0.1875
    // = 0.084. Lengthwise the curve is read at the distance fraction 0.25 and multiplied by the
    // falloff 0.75.
    const SFlare sFlare{1.0f, 0.5f, 4.0f, 3.0f};
    // Across: 0.25 / 0.5 = 0.5, g = 0.5 * 0.5. Along: a = 1 - 1 / 4 = 0.75, h = 0.25 * 0.75.
    const float fExpected = (0.25f - 0.1f) * 3.0f * (0.25f * 0.75f);
    EXPECT_NEAR(ComputeFlareWeight(sFlare, 1.25f, 1.0f, growth, nullptr, growth, nullptr, 0.1f, 0.0f), fExpected,
                1e-5f);
}

TEST(ComputeFlareWeight, AddsTheNodesEditCurves)
{
    const ZelBezierSpline growth = Preset(knLinearGrowth);
    const ZelBezierSpline one = Preset(knMax);
    // An edit curve is added to its base curve before the linear falloff, so both directions give
    // 1.5 * 0.5 = 0.75. A null edit curve adds nothing.
    const SFlare sFlare{0.0f, 1.0f, 2.0f, 1.0f};
    // Across 0.5: (1 - 0.5) * (0.5 + 1). Along a = 0.5: (0.5 + 1) * 0.5.
    EXPECT_NEAR(ComputeFlareWeight(sFlare, 0.5f, 1.0f, growth, &one, growth, &one, 0.0f, 0.0f), 0.75f * 0.75f,
                1e-5f);
}

TEST(ComputeFlareWeight, NonFiniteAngleGivesZeroAndFarTurnsStillWork)
{
    const ZelBezierSpline one = Preset(knMax);
    // At 1000 turns the angle is near 6283, where neighbouring floats lie about 0.0005 apart; the
    // tolerance of 0.01 leaves room for that. The exact result is 1 - 0.25 / 0.5 = 0.5.
    const SFlare sFlare{0.0f, 0.5f, 1.0f, 1.0f};
    EXPECT_EQ(ComputeFlareWeight(sFlare, std::numeric_limits<float>::infinity(), 0.0f, one, nullptr, one, nullptr,
                                 0.0f, 0.0f),
              0.0f);
    // Many turns away but still within float precision: the short way is found.
    EXPECT_NEAR(ComputeFlareWeight(sFlare, 0.25f, 0.0f, one, nullptr, one, nullptr, 0.0f, 1000.0f), 0.5f, 0.01f);
}
