/*
 * Follows settings from the fan's properties into SWindAnimationState, the numbers the wind
 * animation runs on. A test changes properties or the host's box, calls Refresh and reads the
 * parameter block of the chosen mode in scene.host.m_state. Refresh fills that state in place, so
 * references and pointers taken from it show the new values after a later call. Advance moves the
 * state's time, which matters for turns of the wind direction. Two tests pass a state straight to
 * the fan, through UpdateWindState and ApplyToWindState.
 */
#include "scene/wind/CFan.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelProperty.h"
#include "tests/scene/wind/WindTestHost.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
ZelProperty* StateProperty(CFan& fan, const char* pKey)
{
    ZelProperty* pProperty = fan.FindProperty(QLatin1String(pKey));
    EXPECT_NE(pProperty, nullptr) << pKey;
    return pProperty;
}

CSplineProperty* StateCurve(CFan& fan, const char* pKey)
{
    return dynamic_cast<CSplineProperty*>(StateProperty(fan, pKey));
}

// Preset 1 is constant 1, so profile times base value equals fValue at every position. That lets a
// whole sampled table be compared with a single number.
void SetConstantProfile(CSplineProperty* pCurve, float fValue)
{
    ZelBezierSpline one;
    one.SetPreset(1);
    pCurve->SetProfileCurve(one);
    pCurve->SetValue(fValue);
}
} // namespace

// Mode and style must both be set before Refresh, because the legacy block is filled for the best
// kind and the initial choice would give no wind.
TEST(CFan, LegacyTableOfAConstantCurveHoldsItsValue)
{
    SWindTestScene scene;
    CFan& fan = scene.fan;
    StateProperty(fan, "Settings:Mode")->SetInt(CFan::knModeLegacy);
    StateProperty(fan, "Presets:Style")->SetInt(CFan::knStyleBest);
    SetConstantProfile(StateCurve(fan, "Global Motion:Frequency"), 0.5f);
    SetConstantProfile(StateCurve(fan, "Leaf Motion:Tumble 2:Twist"), 10.0f);
    StateProperty(fan, "Settings:Scalars:Distance")->SetReal(2.0);
    fan.Refresh();

    const SWindAnimationState& state = scene.host.m_state;
    ASSERT_EQ(state.m_nKind, WIND_KIND_LEGACY_BEST);
    ASSERT_EQ(state.m_pActiveParams, &state.m_sLegacy.m_sCommon);
    for (int i = 0; i < knWindLegacySamples; ++i)
    {
        EXPECT_FLOAT_EQ(state.m_sLegacy.m_afGlobalFrequency[i], 0.5f) << i;
        // Leaf group 1 holds the settings named Tumble 2, as these groups count from 0. The stored
        // number is 10 x 2 x 0.017453292, about 0.349, and not the property's own 10.
        EXPECT_FLOAT_EQ(state.m_sLegacy.m_asLeafGroup[1].m_afTumbleTwist[i], 10.0f * 2.0f * 0.017453292f) << i;
    }
    EXPECT_FLOAT_EQ(state.m_sLegacy.m_asBranch[0].m_fSwayBias, 0.75f * 2.0f);
    EXPECT_FLOAT_EQ(state.m_sLegacy.m_asLeafGroup[0].m_fLeewardFactor, 0.5f);
    EXPECT_EQ(state.m_sLegacy.m_fTreeHeight, 10.0f);
    EXPECT_FLOAT_EQ(state.m_sLegacy.m_fHeightExponent, 1.75f);
}

// A disabled level has its four sampled tables filled with zeros, while its independence and chaos
// are still written.
TEST(CFan, DisabledVisualEffectsLevelKeepsOnlyItsValues)
{
    SWindTestScene scene;
    CFan& fan = scene.fan;
    StateProperty(fan, "VFX Branch Motion:Level 3:Disable")->SetBool(true);
    fan.Refresh();
    // In this block the index equals the level number, so level 3 is entry 3 and not entry 2.
    const SWindVfxBranchParams& level3 = scene.host.m_state.m_sVfx.m_asBranch[3];
    for (int i = 0; i < knWindVfxSamples; ++i)
    {
        ASSERT_EQ(level3.m_afFrequency[i], 0.0f);
        ASSERT_EQ(level3.m_afBend[i], 0.0f);
        ASSERT_EQ(level3.m_afTurbulence[i], 0.0f);
        ASSERT_EQ(level3.m_afTwistOrFlexibility[i], 0.0f);
    }
    EXPECT_FLOAT_EQ(level3.m_fStartOrIndependence, 3.0f);
    EXPECT_FLOAT_EQ(level3.m_fChaos, 1.0f);
    // The level beside it samples its default curves at full strength, frequency x 3.
    const SWindVfxBranchParams& level2 = scene.host.m_state.m_sVfx.m_asBranch[2];
    EXPECT_NEAR(level2.m_afBend[knWindVfxSamples - 1], 0.3221f, 1e-3f);
    // The end of the default curve is 0.2995, which the factor 3 turns into 0.8985. The tolerance
    // is three times that of the bend because the sampling error grows by the same factor.
    EXPECT_NEAR(level2.m_afFrequency[knWindVfxSamples - 1], 3.0f * 0.2995f, 3e-3f);
}

// A curve's value and variance become a range: the value 2 with variance 1 gives durations from 1
// to 3.
TEST(CFan, CommonHeaderCarriesTheGustRanges)
{
    SWindTestScene scene;
    CFan& fan = scene.fan;
    StateCurve(fan, "Gusting:Duration")->SetValue(2.0f);
    StateCurve(fan, "Gusting:Duration")->SetVariance(1.0f);
    fan.Refresh();
    // Bound once and read again after the second Refresh, which works because the block is
    // overwritten in place.
    const SWindCommonParams& common = scene.host.m_state.m_sVfx.m_sCommon;
    EXPECT_FLOAT_EQ(common.m_fGustFrequency, 0.5f);
    EXPECT_FLOAT_EQ(common.m_fGustStrengthMin, 0.25f);
    EXPECT_FLOAT_EQ(common.m_fGustStrengthMax, 0.75f);
    EXPECT_FLOAT_EQ(common.m_fGustDurationMin, 1.0f);
    EXPECT_FLOAT_EQ(common.m_fGustDurationMax, 3.0f);
    EXPECT_EQ(common.m_fStrengthResponseTime, 14.0f);

    StateProperty(fan, "Gusting:Enabled")->SetBool(false);
    fan.Refresh();
    // The block expresses disabled gusting as a frequency of 0.
    EXPECT_EQ(common.m_fGustFrequency, 0.0f);
}

// Trees with no height or no geometry must not lead to infinite or undefined numbers in the
// output, in any of the three modes tried.
TEST(CFan, FlatOrEmptyTreeGivesFiniteParameters)
{
    struct SCase
    {
        const char* m_pName;
        SBox m_box;
        float m_fHeight;
    };
    const SCase aCases[] = {
        {"flat", SBox(SVector3{-1.0f, -1.0f, 0.0f}, SVector3{1.0f, 1.0f, 0.0f}), 0.0f},
        {"empty", SBox(), 50.0f},
        {"below the ground", SBox(SVector3{-1.0f, -1.0f, -5.0f}, SVector3{1.0f, 1.0f, -1.0f}), 0.0f},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pName);
        for (const std::int32_t nMode : {CFan::knModeGames, CFan::knModeVfx, CFan::knModeLumberyard})
        {
            SWindTestScene scene;
            // The box is replaced before the mode is set and before Refresh, so the parameters
            // read below are computed from the unusual shape.
            scene.host.m_box = c.m_box;
            StateProperty(scene.fan, "Settings:Mode")->SetInt(nMode);
            StateProperty(scene.fan, "Settings:Enabled")->SetBool(true);
            scene.fan.Refresh();
            SWindAnimationState& state = scene.host.m_state;
            state.Advance(3.0f, true);
            const float* pOutput = state.GetParameters();
            ASSERT_NE(pOutput, nullptr);
            // The output is a bare pointer without a length, so the number of floats has to be
            // known for each mode. Too large a number here would read past the block.
            const int nFloats = nMode == CFan::knModeGames ? 48 : nMode == CFan::knModeVfx ? 84 : 10;
            for (int i = 0; i < nFloats; ++i)
                ASSERT_TRUE(std::isfinite(pOutput[i])) << "mode " << nMode << " float " << i;
            if (nMode == CFan::knModeGames)
            {
                // The expected independence is the same for all three boxes, so it does not depend
                // on the tree's height.
                EXPECT_FLOAT_EQ(state.m_sGames.m_asLevel[0].m_fIndependence, 1.0f * 0.05f);
            }
            if (nMode == CFan::knModeVfx)
            {
                // An empty box gets the replacement height 50, whereas a flat tree and one wholly
                // below the ground give 0.
                EXPECT_EQ(state.m_sVfx.m_fTreeHeight, c.m_fHeight);
            }
        }
    }
}

TEST(CFan, WindDirectionFollowsTheObjectsXAxis)
{
    SWindTestScene scene;
    CFan& fan = scene.fan;
    SWindAnimationState& state = scene.host.m_state;
    // Moves the time to 1 first, so that a turn started later has a start time different from 0.
    state.Advance(1.0f, true);

    // A roll about the wind's own axis changes nothing.
    fan.SetRotation(SVector3(1.0f, 0.0f, 0.0f), 45.0f);
    fan.Refresh();
    // An end time of 0 means that no turn has been started.
    EXPECT_EQ(state.m_fDirectionEndTime, 0.0f);

    fan.SetRotation(SVector3(0.0f, 0.0f, 1.0f), 180.0f);
    fan.Refresh();
    EXPECT_NEAR(state.m_vTargetDirection[0], -1.0f, 1e-6f);
    // The turn takes the direction response time, 14 by default: it starts at 1 and ends at 15.
    EXPECT_FLOAT_EQ(state.m_fDirectionEndTime - state.m_fDirectionStartTime, 14.0f);

    // Refilling with the same settings lets the turn go on.
    state.Advance(3.0f, true);
    fan.UpdateWindState(state);
    // The time is now 3, but the start must still be 1. If refilling restarted the turn, frequent
    // updates would keep the wind from ever arriving.
    EXPECT_EQ(state.m_fDirectionStartTime, 1.0f);
    state.Advance(15.0f, true);
    EXPECT_NEAR(state.m_vDirection[0], -1.0f, 1e-6f);
}

// The legacy mode with the initial style gives no wind. Later changes to strength and direction
// must then not reach the state's targets, and no parameters are offered.
TEST(CFan, NoWindLeavesTheTargetsAlone)
{
    SWindTestScene scene;
    CFan& fan = scene.fan;
    StateProperty(fan, "Settings:Mode")->SetInt(CFan::knModeLegacy);
    fan.Refresh();
    ASSERT_EQ(scene.host.m_state.m_nKind, WIND_KIND_NONE);
    // Taken after the first Refresh, so the comparison covers just the changes that follow.
    const float fTarget = scene.host.m_state.m_fTargetStrength;
    StateProperty(fan, "Settings:Strength")->SetReal(0.9);
    fan.SetRotation(SVector3(0.0f, 0.0f, 1.0f), 90.0f);
    fan.Refresh();
    EXPECT_EQ(scene.host.m_state.m_fTargetStrength, fTarget);
    EXPECT_EQ(scene.host.m_state.m_vTargetDirection[0], 1.0f);
    EXPECT_EQ(scene.host.m_state.GetParameters(), nullptr);
}

TEST(CFan, FastestTurnsLeafFeaturesOff)
{
    SWindTestScene scene;
    CFan& fan = scene.fan;
    StateProperty(fan, "Settings:Mode")->SetInt(CFan::knModeLegacy);
    StateProperty(fan, "Presets:Style")->SetInt(CFan::knStyleBest);
    fan.Refresh();
    // Points into the host's state and is read again after the style changes. Entries 14 and 16
    // are first seen as 1, which gives the later zeros their meaning.
    const std::uint8_t* pFlags = scene.host.m_state.m_sLegacy.m_abFeature;
    EXPECT_EQ(pFlags[14], 1);
    EXPECT_EQ(pFlags[16], 1);
    EXPECT_EQ(pFlags[5], 1);

    StateProperty(fan, "Presets:Style")->SetInt(CFan::knStyleFastest);
    fan.Refresh();
    // The fastest style also changes the property itself, not just the flags derived from it.
    EXPECT_FALSE(StateProperty(fan, "Leaf Motion:Enabled")->GetBool());
    EXPECT_EQ(pFlags[0], 1);
    for (int i = 14; i <= 23; ++i)
        EXPECT_EQ(pFlags[i], 0) << i;
    // The counters add up over both refreshes, so the test asks for at least one notification and
    // not for an exact number.
    EXPECT_GT(scene.host.m_nFeatureChanges, 0);
    EXPECT_GT(scene.host.m_nModeChanges, 0);
}

// The result tells whether the given state had no wind before the call. The first call changes its
// kind from none to VFX, so the second finds wind present and returns false.
TEST(CFan, ApplyToWindStateReportsWindThatWasOff)
{
    SWindTestScene scene;
    SWindAnimationState other(WIND_KIND_NONE);
    EXPECT_TRUE(scene.fan.ApplyToWindState(other));
    EXPECT_EQ(other.m_nKind, WIND_KIND_VFX);
    EXPECT_FALSE(scene.fan.ApplyToWindState(other));
}
