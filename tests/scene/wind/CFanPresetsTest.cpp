/*
 * Checks what a reset, a style preset and a gust preset write into a fan's properties. The small
 * readers at the top look a property up by key and return it as a curve, number, switch or
 * integer. The mode, style and algorithm are set first, since ResetToDefaults and ApplyStylePreset
 * act on the values they find there. Table cases build a fresh SWindTestScene inside the loop,
 * which keeps one preset's output from being mistaken for the next one's.
 */
#include "scene/wind/CFan.h"

#include "framework/CSplineProperty.h"
#include "framework/SAxisAngle.h"
#include "framework/ZelProperty.h"
#include "tests/scene/wind/WindTestHost.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace
{
// Records a failure for an unknown key but still returns null. The number, switch and integer
// readers below use the result at once, so their keys have to exist.
ZelProperty* PresetProperty(CFan& fan, const char* pKey)
{
    ZelProperty* pProperty = fan.FindProperty(QLatin1String(pKey));
    EXPECT_NE(pProperty, nullptr) << pKey;
    return pProperty;
}

// Gives null if the key belongs to a property that is not a curve.
CSplineProperty* PresetCurve(CFan& fan, const char* pKey)
{
    return dynamic_cast<CSplineProperty*>(PresetProperty(fan, pKey));
}

float PresetReal(CFan& fan, const char* pKey)
{
    return float(PresetProperty(fan, pKey)->GetReal());
}

bool PresetBool(CFan& fan, const char* pKey)
{
    return PresetProperty(fan, pKey)->GetBool();
}

int PresetInt(CFan& fan, const char* pKey)
{
    return PresetProperty(fan, pKey)->GetInt();
}
} // namespace

// The strength's default and its upper limit both depend on the mode at the time of the reset. One
// fan goes through both modes, so the second half also shows that the unlimited range is taken
// back.
TEST(CFan, ResetInLumberyardModeUnboundsTheStrength)
{
    SWindTestScene scene;
    CFan& fan = scene.fan;
    PresetProperty(fan, "Settings:Mode")->SetInt(CFan::knModeLumberyard);
    fan.ResetToDefaults();
    EXPECT_EQ(PresetReal(fan, "Settings:Strength"), 1.0f);
    float fMinimum = 0.0f;
    float fMaximum = 0.0f;
    // GetClamp returns its two limits through the arguments, so the same pair of variables serves
    // again after the second reset.
    PresetProperty(fan, "Settings:Strength")->GetClamp(fMinimum, fMaximum);
    EXPECT_EQ(fMaximum, FLT_MAX);

    PresetProperty(fan, "Settings:Mode")->SetInt(CFan::knModeGames);
    fan.ResetToDefaults();
    EXPECT_FLOAT_EQ(PresetReal(fan, "Settings:Strength"), 0.25f);
    PresetProperty(fan, "Settings:Strength")->GetClamp(fMinimum, fMaximum);
    EXPECT_EQ(fMaximum, 1.0f);
    EXPECT_EQ(PresetReal(fan, "Settings:Strength response time"), 14.0f);
    EXPECT_EQ(PresetReal(fan, "Settings:Direction response time"), 14.0f);
}

// Sets values of two kinds and then resets: the choices of mode, style and direction must stay,
// while switches, curves and numbers must go back.
TEST(CFan, ResetRestoresValuesButNotModePresetOrDirection)
{
    SWindTestScene scene;
    CFan& fan = scene.fan;
    PresetProperty(fan, "Settings:Mode")->SetInt(CFan::knModeLegacy);
    PresetProperty(fan, "Presets:Style")->SetInt(CFan::knStyleBetter);
    fan.SetRotation(SVector3(0.0f, 0.0f, 1.0f), 90.0f);
    // Switched on so that the reset has to switch it off again; a fan that was never enabled would
    // pass the later check without proof.
    PresetProperty(fan, "Settings:Enabled")->SetBool(true);
    PresetCurve(fan, "Branch Motion:Level 1:Turbulence")->SetValue(0.9f);
    PresetProperty(fan, "Gusting:Frequency")->SetReal(0.1);
    PresetProperty(fan, "Branch Motion:Level 2:Style")->SetInt(2);

    fan.ResetToDefaults();

    EXPECT_FALSE(fan.IsEnabled());
    EXPECT_EQ(fan.GetMode(), CFan::knModeLegacy);
    EXPECT_EQ(PresetInt(fan, "Presets:Style"), CFan::knStyleBetter);
    EXPECT_FLOAT_EQ(fan.GetRotation().m_fAngle, 90.0f);
    EXPECT_FLOAT_EQ(PresetCurve(fan, "Branch Motion:Level 1:Turbulence")->GetBaseValue(), 0.3f);
    // Whip was not touched above, nor was the gusting strength's variance, so these two lines
    // check plain defaults and not a restored change.
    EXPECT_FALSE(PresetCurve(fan, "Branch Motion:Level 1:Whip")->HasOption(CSplineProperty::kEnableState));
    EXPECT_EQ(PresetInt(fan, "Branch Motion:Level 2:Style"), 0);
    EXPECT_EQ(PresetReal(fan, "Gusting:Frequency"), 0.5f);
    EXPECT_FLOAT_EQ(PresetCurve(fan, "Gusting:Strength")->GetVariance(), 0.25f);
}

TEST(CFan, StylePresetSwitchesTheLegacyFeatures)
{
    // One row per style, with the feature states expected after the preset. The integer fields are
    // values of Style properties and the bool fields are Enabled switches.
    struct SCase
    {
        std::int32_t m_nStyle;
        bool m_bGlobal;
        int m_nLevel1;
        bool m_bLeaves;
        int m_nRipple;
        bool m_bTumble;
        int m_nFrond;
    };
    const SCase aCases[] = {
        {CFan::knStyleNoWind, false, 0, false, 0, false, 0}, {CFan::knStyleFastest, true, 0, false, 0, false, 0},
        {CFan::knStyleFast, true, 0, true, 1, false, 0},     {CFan::knStyleBetter, true, 1, true, 1, false, 0},
        {CFan::knStyleBest, true, 1, true, 1, true, 0},      {CFan::knStylePalm, true, 3, true, 1, true, 1},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_nStyle);
        SWindTestScene scene;
        CFan& fan = scene.fan;
        // This and the level 2 style are switched on beforehand because the expected result is off
        // for all six styles, even the richest. Without this, a preset that ignored them would
        // also pass.
        PresetProperty(fan, "Leaf Motion:Occlusion 2:Enabled")->SetBool(true);
        PresetProperty(fan, "Branch Motion:Level 2:Style")->SetInt(1);
        // Outside the legacy mode nothing forces the features again after the preset.
        PresetProperty(fan, "Presets:Style")->SetInt(c.m_nStyle);
        fan.Refresh();
        // The style property alone is just a choice; this call writes the features that belong to
        // it.
        fan.ApplyStylePreset();
        EXPECT_EQ(PresetBool(fan, "Global Motion:Enabled"), c.m_bGlobal);
        EXPECT_EQ(PresetInt(fan, "Branch Motion:Level 1:Style"), c.m_nLevel1);
        EXPECT_EQ(PresetInt(fan, "Branch Motion:Level 2:Style"), 0);
        EXPECT_EQ(PresetBool(fan, "Leaf Motion:Enabled"), c.m_bLeaves);
        EXPECT_EQ(PresetInt(fan, "Leaf Motion:Ripple 2:Style"), c.m_nRipple);
        EXPECT_EQ(PresetBool(fan, "Leaf Motion:Tumble 1:Twitch:Enabled"), c.m_bTumble);
        EXPECT_FALSE(PresetBool(fan, "Leaf Motion:Occlusion 2:Enabled"));
        EXPECT_EQ(PresetInt(fan, "Frond Motion:Ripple:Style"), c.m_nFrond);
        // Turbulence does not simply grow with the style. Better and best enable it with base 0.7,
        // while palm leaves it off at 0.3 although palm has the highest level 1 style, 3.
        const bool bTurbulence = c.m_nStyle == CFan::knStyleBetter || c.m_nStyle == CFan::knStyleBest;
        EXPECT_EQ(PresetCurve(fan, "Branch Motion:Level 1:Turbulence")->HasOption(CSplineProperty::kEnableState),
                  bTurbulence);
        EXPECT_FLOAT_EQ(PresetCurve(fan, "Branch Motion:Level 1:Turbulence")->GetBaseValue(), bTurbulence ? 0.7f : 0.3f);
    }
}

// With algorithm 3 or 4 the no-wind style must leave global motion on, although the same style
// switches it off in the table test above. What the preset still changes is the permitted
// strength.
TEST(CFan, StylePresetOfOtherAlgorithmsOnlySetsTheStrengthRange)
{
    SWindTestScene scene;
    CFan& fan = scene.fan;
    PresetProperty(fan, "Settings:Algorithm")->SetInt(3);
    PresetProperty(fan, "Presets:Style")->SetInt(CFan::knStyleNoWind);
    fan.ApplyStylePreset();
    EXPECT_TRUE(PresetBool(fan, "Global Motion:Enabled"));
    // Writing 5 works as a probe of the range: it reads back as 5 under algorithm 3 and as 1 under
    // algorithm 4.
    PresetProperty(fan, "Settings:Strength")->SetReal(5.0);
    EXPECT_EQ(PresetReal(fan, "Settings:Strength"), 5.0f);

    PresetProperty(fan, "Settings:Algorithm")->SetInt(4);
    fan.ApplyStylePreset();
    EXPECT_TRUE(PresetBool(fan, "Global Motion:Enabled"));
    // Written again after the second preset, so the result shows how a new value is limited and
    // not what became of the old 5.
    PresetProperty(fan, "Settings:Strength")->SetReal(5.0);
    EXPECT_EQ(PresetReal(fan, "Settings:Strength"), 1.0f);
}

// The wind strength is part of a gust preset too: preset 4 sets it to 0.65, while preset 3
// switches gusting off and still sets 0.15.
TEST(CFan, GustPresetsWriteTheirConditions)
{
    struct SCase
    {
        int m_nPreset;
        bool m_bGusting;
        float m_fFrequency;
        float m_fStrengthVariance;
        float m_fRise;
        float m_fWindStrength;
    };
    const SCase aCases[] = {
        {0, true, 1.0f, 0.25f, 1.0f, 0.25f},  {1, true, 0.35f, 0.15f, 0.75f, 0.15f},
        {2, true, 0.35f, 0.075f, 1.0f, 0.15f}, {3, false, 0.5f, 0.25f, 1.0f, 0.15f},
        {4, true, 1.0f, 0.25f, 0.75f, 0.65f}, {5, true, 0.5f, 0.25f, 1.0f, 0.25f},
    };
    for (const SCase& c : aCases)
    {
        // Names the preset in failure messages, as the checks below are the same for each row.
        SCOPED_TRACE(c.m_nPreset);
        SWindTestScene scene;
        CFan& fan = scene.fan;
        fan.ApplyGustPreset(c.m_nPreset);
        EXPECT_EQ(PresetBool(fan, "Gusting:Enabled"), c.m_bGusting);
        EXPECT_FLOAT_EQ(PresetReal(fan, "Gusting:Frequency"), c.m_fFrequency);
        EXPECT_FLOAT_EQ(PresetCurve(fan, "Gusting:Strength")->GetVariance(), c.m_fStrengthVariance);
        EXPECT_FLOAT_EQ(PresetReal(fan, "Gusting:Response Scalars:Rise"), c.m_fRise);
        EXPECT_FLOAT_EQ(PresetReal(fan, "Settings:Strength"), c.m_fWindStrength);
    }
}

TEST(CFan, GustPresetSwitchesInactiveWindOnAndNeverOff)
{
    struct SCase
    {
        bool m_bEnabled;
        bool m_bActive;
    };
    // An enabled wind object that is hidden is not active: the preset must not turn it off.
    for (const SCase c : {SCase{false, false}, SCase{true, false}, SCase{true, true}})
    {
        SCOPED_TRACE(testing::Message() << c.m_bEnabled << c.m_bActive);
        SWindTestScene scene;
        PresetProperty(scene.fan, "Settings:Enabled")->SetBool(c.m_bEnabled);
        // The activity is set on the host, apart from the fan's own Enabled property, so the two
        // can disagree as in the hidden case.
        scene.host.m_bActive = c.m_bActive;
        // Traced for {true, false}: the wind is inactive but already enabled. A preset that
        // toggled the switch would turn it off here, so it has to end at on.
        scene.fan.ApplyGustPreset(4);
        EXPECT_TRUE(scene.fan.IsEnabled());
    }
}
