/*
 * Changes a few fan properties, calls ResetToDefaults and compares the outcome with literal
 * tables. Curves go through ExpectFanCurveRows, which reads the base value and the control points,
 * while plain numbers go through FanDefaultReal; both find a property by its key text. Each test
 * builds its own SWindTestScene, so no setting carries over from one test to the next. The changes
 * have to come before the reset, because they are what shows whether it puts a value back or
 * leaves it alone.
 */
#include "scene/wind/CFan.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelProperty.h"
#include "tests/scene/wind/WindTestHost.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace
{
// A curve row: base value, number of control points, the last point's height and its first point's.
struct SFanCurveRow
{
    // Rows are filled by position, so the field order here fixes the meaning of the table columns.
    // The text must match a property key exactly, as it is also the lookup argument.
    const char* m_pKey;
    float m_fBase;
    int m_nPoints;
    // The first height comes before the last one: a row ending in 0.0529f, 0.4504f starts at
    // 0.0529 and rises to 0.4504.
    float m_fFirstY;
    float m_fLastY;
};

// Checks nRows curves in table order. A failed ASSERT returns from this helper alone: the rows
// after it go unchecked, but the calling test carries on with its remaining checks.
void ExpectFanCurveRows(CFan& fan, const SFanCurveRow* pRows, int nRows)
{
    for (int i = 0; i < nRows; ++i)
    {
        const SFanCurveRow& row = pRows[i];
        SCOPED_TRACE(row.m_pKey);
        // The cast gives null both for an unknown key and for a property that is not a curve, so
        // the next assertion catches either mistake.
        auto* pCurve = dynamic_cast<CSplineProperty*>(fan.FindProperty(QLatin1String(row.m_pKey)));
        ASSERT_NE(pCurve, nullptr);
        EXPECT_FLOAT_EQ(pCurve->GetBaseValue(), row.m_fBase);
        ASSERT_NE(pCurve->GetProfileCurve(), nullptr);
        const auto& aPoints = pCurve->GetProfileCurve()->GetControlPoints();
        // This must stay fatal and come before front() and back(), which are undefined on an empty
        // vector. The tables expect 2 or 3 points, so passing here means both ends exist.
        ASSERT_EQ(int(aPoints.size()), row.m_nPoints);
        EXPECT_FLOAT_EQ(aPoints.front().m_fY, row.m_fFirstY);
        EXPECT_FLOAT_EQ(aPoints.back().m_fY, row.m_fLastY);
    }
}

// Reads a number as float so that it compares with the float tables. A missing key is recorded as
// a failure and then read as 0. ASSERT_NE cannot be used here, because it needs a function that
// returns void.
float FanDefaultReal(CFan& fan, const char* pKey)
{
    ZelProperty* pProperty = fan.FindProperty(QLatin1String(pKey));
    EXPECT_NE(pProperty, nullptr) << pKey;
    return pProperty != nullptr ? float(pProperty->GetReal()) : 0.0f;
}
} // namespace

// The reset is made without choosing a mode, and the expected values cover the shared, level, leaf
// and frond groups of the VFX keys.
TEST(CFan, VisualEffectsDefaultsFollowTheirTable)
{
    SWindTestScene scene;
    CFan& fan = scene.fan;
    // Disturb a few, so that the reset has something to put back.
    dynamic_cast<CSplineProperty*>(fan.FindProperty(QStringLiteral("VFX Branch Motion:Level 3:Turbulence")))
        ->SetProfileCurve(ZelBezierSpline(0.5f, 0.0f, 0.5f, 0.0f));
    // The table further down expects 1.5 for this key, so a reset that skipped plain numbers would
    // leave 9 and fail there.
    fan.FindProperty(QStringLiteral("VFX Branch Motion:Level 2:Independence"))->SetReal(9.0);
    fan.ResetToDefaults();

    // Base value and profile are separate: most rows have base 1 and put the shape into the end
    // heights, while the frond turbulence amount has base 1.5 over a plain 0 to 1 profile. Group 2
    // flutter amount is the one row with three points.
    const SFanCurveRow aRows[] = {
        {"VFX Branch Motion:Shared:Bend", 1, 2, 0, 0.1147f},
        {"VFX Branch Motion:Shared:Frequency", 1, 2, 0, 0.3281f},
        {"VFX Branch Motion:Shared:Turbulence", 1, 2, 0, 0.1942f},
        {"VFX Branch Motion:Shared:Twist", 1, 2, 0, 0.7955f},
        {"VFX Branch Motion:Level 1:Bend", 1, 2, 0, 0.1148f},
        {"VFX Branch Motion:Level 1:Frequency", 1, 2, 0, 0.3083f},
        {"VFX Branch Motion:Level 1:Turbulence", 1, 2, 0, 0.1384f},
        {"VFX Branch Motion:Level 1:Flexibility", 1, 2, 0, 0.2653f},
        {"VFX Branch Motion:Level 2:Bend", 1, 2, 0, 0.3221f},
        {"VFX Branch Motion:Level 2:Frequency", 1, 2, 0, 0.2995f},
        {"VFX Branch Motion:Level 2:Turbulence", 1, 2, 0.0529f, 0.4504f},
        {"VFX Branch Motion:Level 2:Flexibility", 1, 2, 0, 0.3527f},
        {"VFX Branch Motion:Level 3:Bend", 1, 2, 0, 0.2559f},
        {"VFX Branch Motion:Level 3:Frequency", 1, 2, 0.2111f, 0.6426f},
        {"VFX Branch Motion:Level 3:Turbulence", 1, 2, 0, 0.5996f},
        {"VFX Branch Motion:Level 3:Flexibility", 1, 2, 0, 0.3703f},
        {"VFX Branch Motion:Level 4:Bend", 1, 2, 0, 0.6615f},
        {"VFX Branch Motion:Level 4:Frequency", 1, 2, 0.2378f, 0.8147f},
        {"VFX Branch Motion:Level 4:Turbulence", 1, 2, 0, 0.5996f},
        {"VFX Branch Motion:Level 4:Flexibility", 1, 2, 0, 0.3968f},
        {"VFX Leaf Motion:Group 1:Bend", 1, 2, 0, 0.6787f},
        {"VFX Leaf Motion:Group 1:Turbulence:Frequency", 1, 2, 0.0273f, 0.2131f},
        {"VFX Leaf Motion:Group 1:Turbulence:Amount", 1, 2, 0, 0.9161f},
        {"VFX Leaf Motion:Group 1:Flutter:Frequency", 1, 2, 0.0886f, 0.7474f},
        {"VFX Leaf Motion:Group 1:Flutter:Amount", 1, 2, 0, 0.2248f},
        {"VFX Leaf Motion:Group 2:Bend", 1, 2, 1, 1},
        {"VFX Leaf Motion:Group 2:Turbulence:Frequency", 1, 2, 0.5f, 1},
        {"VFX Leaf Motion:Group 2:Turbulence:Amount", 1, 2, 0, 1},
        {"VFX Leaf Motion:Group 2:Flutter:Frequency", 1, 2, 0.5f, 1},
        {"VFX Leaf Motion:Group 2:Flutter:Amount", 1, 3, 0, 0.75f},
        {"VFX Frond Motion:Group 1:Bend", 1, 2, 0, 1},
        {"VFX Frond Motion:Group 1:Turbulence:Frequency", 1, 2, 0, 1},
        {"VFX Frond Motion:Group 1:Turbulence:Amount", 1.5f, 2, 0, 1},
    };
    ExpectFanCurveRows(fan, aRows, int(std::size(aRows)));

    const std::pair<const char*, float> aValues[] = {
        {"VFX Branch Motion:Shared:Start", 0},           {"VFX Branch Motion:Level 1:Independence", 2},
        {"VFX Branch Motion:Level 2:Independence", 1.5f}, {"VFX Branch Motion:Level 3:Independence", 3},
        {"VFX Branch Motion:Level 4:Independence", 4},    {"VFX Leaf Motion:Group 1:Turbulence:Independence", 3},
        {"VFX Leaf Motion:Group 2:Turbulence:Independence", 2}, {"VFX Leaf Motion:Group 1:Shimmer", 0.25f},
        {"VFX Frond Motion:Group 1:Turbulence:Independence", 2}, {"VFX Frond Motion:Group 1:Turbulence:Ripple", 0},
        {"VFX Branch Motion:Scalars:Chaos", 1},           {"VFX Leaf Motion:Scalars:Rotation", 1},
    };
    for (const auto& [pKey, fValue] : aValues)
        EXPECT_FLOAT_EQ(FanDefaultReal(fan, pKey), fValue) << pKey;
}

// Probes the limits by writing values outside them and reading back what was kept.
TEST(CFan, VisualEffectsDefaultsBoundChaosAndIndependence)
{
    SWindTestScene scene;
    CFan& fan = scene.fan;
    // Set before the reset on purpose: the last check of this test expects the switch to be still
    // on afterwards.
    fan.FindProperty(QStringLiteral("VFX Branch Motion:Level 3:Disable"))->SetBool(true);
    fan.ResetToDefaults();
    for (const char* pPrefix : {"VFX Branch Motion:Shared:", "VFX Branch Motion:Level 1:", "VFX Branch Motion:Level 4:"})
    {
        SCOPED_TRACE(pPrefix);
        ZelProperty* pChaos = fan.FindProperty(QLatin1String(pPrefix) + QLatin1String("Chaos"));
        // Writing 3 must read back as 1, and writing -1 as 0, so the property itself limits Chaos
        // to 0..1 and callers need not do it.
        pChaos->SetReal(3.0);
        EXPECT_EQ(pChaos->GetReal(), 1.0);
        pChaos->SetReal(-1.0);
        EXPECT_EQ(pChaos->GetReal(), 0.0);
        // The shared group has no Independence in these tables; its counterpart is Start. The key
        // therefore depends on the prefix, and both are expected to stop at 0 from below.
        const bool bShared = QLatin1String(pPrefix).contains(QLatin1String("Shared"));
        ZelProperty* pStart =
            fan.FindProperty(QLatin1String(pPrefix) + (bShared ? QLatin1String("Start") : QLatin1String("Independence")));
        pStart->SetReal(-2.0);
        EXPECT_EQ(pStart->GetReal(), 0.0);
    }
    // The wizard's switches survive a reset.
    EXPECT_TRUE(fan.FindProperty(QStringLiteral("VFX Branch Motion:Level 3:Disable"))->GetBool());
}

TEST(CFan, GamesDefaultsFollowTheirTable)
{
    SWindTestScene scene;
    CFan& fan = scene.fan;
    // In contrast to the VFX Disable switches, this one is expected to return to its default,
    // true, after the reset.
    fan.FindProperty(QStringLiteral("SDK Shared Motion:Enabled"))->SetBool(false);
    fan.ResetToDefaults();

    // Presets: 1 "Max" is constant 1, 4 "Linear growth" runs from 0 to 1.
    const SFanCurveRow aRows[] = {
        {"SDK Shared Motion:Bend", 0.1f, 2, 0, 1},
        {"SDK Shared Motion:Oscillation", 0.35f, 2, 0, 1},
        {"SDK Shared Motion:Speed", 2, 2, 1, 0.75f},
        {"SDK Branch Motion:Level 1:Oscillation", 0.5f, 2, 0, 1},
        {"SDK Branch Motion:Level 1:Speed", 2, 2, 0.2f, 1},
        {"SDK Branch Motion:Level 2:Speed", 4, 2, 0.4f, 1},
        {"SDK Ripple Motion:Planar", 0.2f, 2, 0, 1},
        {"SDK Ripple Motion:Directional", 0.2f, 2, 0.125f, 1},
        {"SDK Ripple Motion:Speed", 30, 2, 0.33f, 1},
    };
    // The fan is never switched to games mode here, so these SDK rows also show that the reset
    // covers settings of a mode that is not selected.
    ExpectFanCurveRows(fan, aRows, int(std::size(aRows)));

    // Describes curves that come from a preset. They are judged by evaluating the profile at both
    // ends, so the check does not depend on how many control points the preset uses.
    struct SPresetRow
    {
        const char* m_pKey;
        float m_fBase;
        bool m_bMax;
    };
    const SPresetRow aPresets[] = {
        {"SDK Shared Motion:Turbulence", 1, true},           {"SDK Shared Motion:Flexibility", 0, true},
        {"SDK Branch Motion:Level 1:Bend", 0.15f, false},    {"SDK Branch Motion:Level 1:Turbulence", 0.8f, true},
        {"SDK Branch Motion:Level 2:Bend", 0.45f, false},    {"SDK Branch Motion:Level 2:Oscillation", 0.37f, false},
        {"SDK Branch Motion:Level 2:Flexibility", 0, true},  {"SDK Ripple Motion:Flexibility", 0, true},
    };
    for (const SPresetRow& row : aPresets)
    {
        SCOPED_TRACE(row.m_pKey);
        auto* pCurve = dynamic_cast<CSplineProperty*>(fan.FindProperty(QLatin1String(row.m_pKey)));
        ASSERT_NE(pCurve, nullptr);
        EXPECT_FLOAT_EQ(pCurve->GetBaseValue(), row.m_fBase);
        // The start tells the two presets apart: Max gives 1 at 0, linear growth gives 0. Both
        // reach 1 at the end, so the second check is the same for either. The tolerance allows for
        // rounding in the evaluation.
        EXPECT_NEAR(pCurve->EvaluateProfile(0.0f), row.m_bMax ? 1.0f : 0.0f, 1e-4f);
        EXPECT_NEAR(pCurve->EvaluateProfile(1.0f), 1.0f, 1e-4f);
    }

    const std::pair<const char*, float> aValues[] = {
        {"Settings:Strength response time", 14},          {"Settings:Direction response time", 14},
        {"SDK Shared Motion:Start height %", 0.075f},     {"SDK Branch Motion:Level 1:Independence", 1},
        {"SDK Branch Motion:Level 1:Stretch limit", 0.8f}, {"SDK Branch Motion:Level 2:Stretch limit", 0.5f},
        {"SDK Ripple Motion:Independence", 3},            {"SDK Ripple Motion:Shimmer", 0.5f},
    };
    for (const auto& [pKey, fValue] : aValues)
        EXPECT_FLOAT_EQ(FanDefaultReal(fan, pKey), fValue) << pKey;
    EXPECT_TRUE(fan.FindProperty(QStringLiteral("SDK Shared Motion:Enabled"))->GetBool());
}
