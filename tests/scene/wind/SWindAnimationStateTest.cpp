/*
 * Drives SWindAnimationState through its public calls and compares its transitions, gusts, phases
 * and output rows with values worked out by hand. Most tests start from MakeWindState, which
 * selects the parameter block, sets the response times and brings the clock to 0; they then set a
 * target and call Advance with absolute times, not steps. The gust test runs a second random
 * generator beside the state's own, so it depends on the seed and on the order of the draws. Tests
 * of fresh states and resting outputs construct the state directly, because there the skipped
 * selection or update is what matters.
 */
#include "scene/wind/SWindAnimationState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace
{
// A state of the kind with its block active and the response times given.
SWindAnimationState MakeWindState(std::int32_t nKind, float fStrengthResponse, float fDirectionResponse)
{
    SWindAnimationState state(nKind);
    // Has to come before the two writes below: a new state's m_pActiveParams is null until a block
    // is selected.
    state.SelectActiveParams();
    state.m_pActiveParams->m_fStrengthResponseTime = fStrengthResponse;
    state.m_pActiveParams->m_fDirectionResponseTime = fDirectionResponse;
    // Moves the clock from its initial -1 to 0, so a transition requested next starts at 0 and its
    // end time equals its duration.
    state.Advance(0.0f, true);
    return state;
}

float DirectionLength(const SWindAnimationState& state)
{
    const float* d = state.m_vDirection;
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

// The gust generator as the gusting rules define it, for checking the state's draws.
struct SReferenceXorShift
{
    // The same seed that a new state holds in m_uRandom. It must not be zero, since a xorshift
    // state of zero stays zero.
    std::uint32_t m_uState = 137;
    float Next()
    {
        m_uState ^= m_uState << 13;
        m_uState ^= m_uState >> 17;
        m_uState ^= m_uState << 5;
        // Scales the 32-bit state by 2^-32 into 0 to 1. Rounding to float can give exactly 1 for
        // the highest states.
        return float(m_uState) * (1.0f / 4294967296.0f);
    }
};
} // namespace

TEST(SWindAnimationState, ConstructionHoldsTheDefaults)
{
    const SWindAnimationState state(WIND_KIND_VFX);
    EXPECT_EQ(state.m_fTime, -1.0f);
    EXPECT_EQ(state.m_pActiveParams, nullptr);
    EXPECT_EQ(state.m_sLegacy.m_sCommon.m_fStrengthResponseTime, 5.0f);
    EXPECT_EQ(state.m_sLegacy.m_sCommon.m_fGustDurationMax, 4.0f);
    EXPECT_EQ(state.m_sLegacy.m_fTreeHeight, 50.0f);
    EXPECT_EQ(state.m_sLegacy.m_asLeafGroup[1].m_fTwitchSharpness, 20.0f);
    EXPECT_EQ(state.m_sGames.m_afStretchLimit[1], 1.0f);
    EXPECT_EQ(state.m_uRandom, 137u);
    EXPECT_EQ(state.m_fGustStartValue, 1.0f);
}

TEST(SWindAnimationState, StrengthTransitionTakesItsTimeAndLandsOnTheTarget)
{
    SWindAnimationState state = MakeWindState(WIND_KIND_VFX, 5.0f, 2.5f);
    state.m_bGustsAllowed = 0;
    state.SetTargetStrength(1.0f);
    // A change over the full range from 0 to 1 takes the whole response time, 5 seconds.
    EXPECT_FLOAT_EQ(state.m_fStrengthEndTime, 5.0f);
    state.Advance(2.5f, true);
    EXPECT_NEAR(state.m_fStrength, 0.5f, 1e-6f);
    state.Advance(4.99f, true);
    EXPECT_LT(state.m_fStrength, 1.0f);
    state.Advance(5.0f, true);
    // Exact equality is intended: at the end time the strength must be the target itself, not an
    // interpolation close to it.
    EXPECT_EQ(state.m_fStrength, 1.0f);
}

TEST(SWindAnimationState, SameTargetDoesNotRestartARunningTransition)
{
    SWindAnimationState state = MakeWindState(WIND_KIND_VFX, 5.0f, 2.5f);
    state.SetTargetStrength(1.0f);
    state.Advance(2.0f, true);
    const float fEnd = state.m_fStrengthEndTime;
    state.SetTargetStrength(1.0f);
    // Restarting at 2 would have moved the end past 5, and a caller repeating its target on each
    // update would never arrive.
    EXPECT_EQ(state.m_fStrengthEndTime, fEnd);
    EXPECT_EQ(state.m_fStrengthStartTime, 0.0f);

    // A small change takes half the response time.
    state.Advance(10.0f, true);
    state.SetTargetStrength(0.99f);
    // The duration is half the response time plus the other half scaled by the size of the change:
    // 2.5 + 0.01 x 2.5 = 2.525 seconds.
    EXPECT_NEAR(state.m_fStrengthEndTime - state.m_fStrengthStartTime, 2.5f + 0.01f * 2.5f, 1e-5f);
}

TEST(SWindAnimationState, DirectionTransitionTimesFollowTheTurn)
{
    struct SCase
    {
        const char* m_pName;
        float m_afTarget[3];
        float m_fDuration;
    };
    // With a response time of 2.5, half of it is always spent and the other half grows with the
    // turn from the initial +X: 1.25 + 1.25 for a reversal, 1.25 + 0.625 for a quarter turn, and
    // 1.25 alone for no turn.
    const SCase aCases[] = {
        {"reversal", {-1.0f, 0.0f, 0.0f}, 2.5f},
        {"quarter turn", {0.0f, 1.0f, 0.0f}, 1.875f},
        {"same direction", {1.0f, 0.0f, 0.0f}, 1.25f},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pName);
        SWindAnimationState state = MakeWindState(WIND_KIND_LEGACY_BEST, 5.0f, 2.5f);
        state.StartDirectionTransition(c.m_afTarget);
        EXPECT_FLOAT_EQ(state.m_fDirectionEndTime - state.m_fDirectionStartTime, c.m_fDuration);
        state.Advance(c.m_fDuration, true);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(state.m_vDirection[i], c.m_afTarget[i]);
    }
}

TEST(SWindAnimationState, ReversalNeverPassesThroughZero)
{
    SWindAnimationState state = MakeWindState(WIND_KIND_VFX, 5.0f, 2.5f);
    const float afBack[3] = {-1.0f, 0.0f, 0.0f};
    state.StartDirectionTransition(afBack);
    for (int i = 0; i <= 100; ++i)
    {
        // Steps of 0.025 cover the 2.5 seconds of a full reversal, both ends included. A straight
        // blend of the two opposite vectors would shrink to length 0 in the middle.
        state.Advance(float(i) * 0.025f, true);
        EXPECT_NEAR(DirectionLength(state), 1.0f, 1e-5f) << "at " << float(i) * 0.025f;
    }
    // Halfway the wind blows sideways, not nowhere.
    state.Advance(1.25f, true);
    // The clock goes back from 2.5 to 1.25 here, so the direction has to follow from the time
    // given, not from the previous direction. Either side is accepted, hence the absolute value.
    EXPECT_NEAR(std::fabs(state.m_vDirection[1]), 1.0f, 1e-5f);
}

TEST(SWindAnimationState, TablePositionClampsAtBothEnds)
{
    // Response times of 0.01 finish each transition long before the next Advance, so the checks
    // see settled strengths.
    SWindAnimationState state = MakeWindState(WIND_KIND_LUMBERYARD, 0.01f, 0.01f);
    // Lumberyard takes the plain strength, even above 1.
    state.SetTargetStrength(3.0f);
    state.Advance(100.0f, true);
    EXPECT_EQ(state.m_fEffectiveStrength, 3.0f);

    SWindAnimationState vfx = MakeWindState(WIND_KIND_VFX, 0.01f, 0.01f);
    vfx.m_bGustsAllowed = 0;
    // Each sample holds its own index, so the output row shows the table position that was read:
    // strength 1 gives 99, and 0.5 gives 49.5, halfway between samples 49 and 50.
    for (int i = 0; i < knWindVfxSamples; ++i)
        vfx.m_sVfx.m_asLeafGroup[0].m_afBend[i] = float(i);
    vfx.SetTargetStrength(1.0f);
    vfx.Advance(10.0f, true);
    EXPECT_EQ(vfx.m_sVfxOutput.m_aafRows[16][3], 99.0f);
    vfx.SetTargetStrength(0.5f);
    vfx.Advance(20.0f, true);
    EXPECT_FLOAT_EQ(vfx.m_sVfxOutput.m_aafRows[16][3], 49.5f);
    vfx.SetTargetStrength(0.0f);
    vfx.Advance(30.0f, true);
    EXPECT_EQ(vfx.m_sVfxOutput.m_aafRows[16][3], 0.0f);
}

TEST(SWindAnimationState, SameTimeTwiceMovesNoPhase)
{
    SWindAnimationState state = MakeWindState(WIND_KIND_LEGACY_BEST, 5.0f, 2.5f);
    for (float& f : state.m_sLegacy.m_afGlobalFrequency)
        f = 2.0f;
    state.Advance(1.0f, true);
    EXPECT_FLOAT_EQ(state.m_afPhase[0], 2.0f);
    state.Advance(1.0f, true);
    // The phase grows by frequency times elapsed time, 2 x 1 = 2. The repeated time has a step of
    // 0 and adds nothing.
    EXPECT_FLOAT_EQ(state.m_afPhase[0], 2.0f);
    EXPECT_FLOAT_EQ(state.m_sLegacyOutput.m_aafRows[2][0], 2.0f);
}

TEST(SWindAnimationState, RestValuesWithoutUpdate)
{
    SWindAnimationState legacy(WIND_KIND_LEGACY_FAST);
    legacy.Advance(1.0f, false);
    // Points into the state's own output, so it is valid only as long as legacy lives.
    const float(*aRows)[4] = legacy.m_sLegacyOutput.m_aafRows;
    EXPECT_EQ(aRows[0][0], 1.0f);
    EXPECT_EQ(aRows[3][1], -1.0f);
    EXPECT_EQ(aRows[5][3], -1.0f);
    EXPECT_EQ(aRows[10][2], -1.0f);
    EXPECT_EQ(aRows[14][3], 1.0f);

    SWindAnimationState games(WIND_KIND_GAMES);
    games.Advance(1.0f, false);
    EXPECT_EQ(games.m_sGamesOutput.m_aafRows[1][0], -0.5f);
    EXPECT_EQ(games.m_sGamesOutput.m_aafRows[2][2], 0.5f);

    SWindAnimationState vfx(WIND_KIND_VFX);
    vfx.m_sVfx.m_afModelScalars[3] = 7.0f;
    vfx.Advance(1.0f, false);
    EXPECT_EQ(vfx.m_sVfxOutput.m_aafRows[1][0], 1.0f);
    // The model scalars reach the output even when the update flag is false.
    EXPECT_EQ(vfx.m_sVfxOutput.m_aafRows[2][3], 7.0f);
}

TEST(SWindAnimationState, FlatTreeGivesFiniteOutputs)
{
    SWindAnimationState state = MakeWindState(WIND_KIND_VFX, 5.0f, 2.5f);
    // A height of 0 must not turn into a division by zero: the rows below have to stay finite,
    // with the branch start of 3 coming out as 0.15.
    state.m_sVfx.m_fTreeHeight = 0.0f;
    state.m_sVfx.m_asBranch[2].m_fStartOrIndependence = 3.0f;
    state.Advance(1.0f, true);
    EXPECT_EQ(state.m_sVfxOutput.m_aafRows[1][0], 1.0f);
    EXPECT_FLOAT_EQ(state.m_sVfxOutput.m_aafRows[7][3], 3.0f * 0.05f);
}

TEST(SWindAnimationState, GustSequenceFollowsTheSeed)
{
    SWindAnimationState state = MakeWindState(WIND_KIND_VFX, 6.0f, 2.5f);
    // A reference into the state's own block, so the settings below take effect in the state
    // directly.
    SWindCommonParams& common = *state.m_pActiveParams;
    common.m_fGustFrequency = 0.5f;
    common.m_fGustStrengthMin = 0.25f;
    common.m_fGustStrengthMax = 0.75f;
    common.m_fGustDurationMin = 1.0f;
    common.m_fGustDurationMax = 2.0f;
    common.m_fGustRiseScalar = 1.0f;
    common.m_fGustFallScalar = 0.5f;

    // The first draw decides; the default frequency starts a gust when it is below 0.025.
    SReferenceXorShift reference;
    // The draws must be taken in the state's order: decision, target, rise, hold, fall. The
    // Advance to 0 in MakeWindState must not use one up, or the sequences would be shifted. From
    // seed 137 the first draw is about 0.0086.
    const float fU0 = reference.Next();
    ASSERT_LT(fU0, 0.025f);
    const float fU1 = reference.Next();
    const float fU2 = reference.Next();
    const float fU3 = reference.Next();
    const float fU4 = reference.Next();

    state.Advance(0.5f, true);
    const float fTarget = 0.25f + fU1 * 0.5f;
    // Half the response time of 6 plus the other half scaled by the target. The second draw, about
    // 0.125, gives a target near 0.313 and a base near 3.94, so the rise ends near 5.70.
    const float fBase = 3.0f + fTarget * 3.0f;
    EXPECT_FLOAT_EQ(state.m_fGustTarget, fTarget);
    EXPECT_FLOAT_EQ(state.m_fGustRiseEnd, 0.5f + fBase + fU2 * fBase);
    EXPECT_FLOAT_EQ(state.m_fGustHoldEnd, state.m_fGustRiseEnd + 1.0f + fU3);
    EXPECT_FLOAT_EQ(state.m_fGustFallEnd, state.m_fGustHoldEnd + (2.0f * fBase + fU4 * fBase) * 0.5f);

    // Holding, it stays at its peak.
    state.Advance(state.m_fGustRiseEnd - 0.0001f, true);
    state.Advance(state.m_fGustRiseEnd + 0.001f, true);
    EXPECT_NEAR(state.m_fGust, fTarget, 0.01f);
    // No target strength was set, so the gust is all there is of the effective strength.
    EXPECT_NEAR(state.m_fEffectiveStrength, state.m_fGust, 1e-6f);

    SWindAnimationState twin = MakeWindState(WIND_KIND_VFX, 6.0f, 2.5f);
    *twin.m_pActiveParams = common;
    SWindAnimationState copy = MakeWindState(WIND_KIND_VFX, 6.0f, 2.5f);
    *copy.m_pActiveParams = common;
    for (int i = 1; i < 400; ++i)
    {
        twin.Advance(float(i) * 0.1f, true);
        copy.Advance(float(i) * 0.1f, true);
        // Equal seeds, settings and times must give bit-identical gusts over 399 updates, so no
        // tolerance is used.
        ASSERT_EQ(twin.m_fGust, copy.m_fGust) << i;
    }
}

TEST(SWindAnimationState, GustNeverLiftsStrengthAboveOne)
{
    SWindAnimationState state = MakeWindState(WIND_KIND_GAMES, 0.01f, 2.5f);
    state.m_bGustsAllowed = 0;
    state.SetTargetStrength(1.0f);
    state.Advance(0.5f, true);
    // Gusts are allowed only after the strength has settled at 1, so the first draw falls in the
    // next Advance.
    state.m_bGustsAllowed = 1;
    state.m_pActiveParams->m_fGustFrequency = 1.0f;
    state.Advance(1.0f, true);
    // Shows that a gust did start; without this the two checks below could pass with no gust at
    // all.
    ASSERT_GT(state.m_fGustFallEnd, 1.0f);
    EXPECT_EQ(state.m_fGustTarget, 0.0f);
    EXPECT_EQ(state.m_fEffectiveStrength, 1.0f);
}

TEST(SWindAnimationState, CopyAdvancesOnItsOwnBlock)
{
    SWindAnimationState state = MakeWindState(WIND_KIND_GAMES, 5.0f, 2.5f);
    const SWindAnimationState copy(state);
    // A pointer copied as it stands would still refer to the source's block, and would dangle once
    // the source is gone.
    EXPECT_EQ(copy.m_pActiveParams, &copy.m_sGames.m_sCommon);
    SWindAnimationState assigned;
    assigned = state;
    EXPECT_EQ(assigned.m_pActiveParams, &assigned.m_sGames.m_sCommon);
}

// A state never updated by a wind object points nowhere; its copies still point at their own
// block of their kind, so they read their own gust settings.
TEST(SWindAnimationState, CopyOfAFreshStatePointsAtItsOwnBlock)
{
    for (const std::int32_t nKind : {WIND_KIND_VFX, WIND_KIND_GAMES, WIND_KIND_LUMBERYARD, WIND_KIND_LEGACY_BEST})
    {
        const SWindAnimationState fresh(nKind);
        const SWindAnimationState copy(fresh);
        SWindAnimationState assigned;
        assigned = fresh;
        const SWindCommonParams* apExpected[2] = {};
        for (int i = 0; i < 2; ++i)
        {
            const SWindAnimationState& state = i == 0 ? copy : assigned;
            // The expected block is picked by kind; the last branch serves the legacy kind in the
            // list.
            apExpected[i] = nKind == WIND_KIND_VFX          ? &state.m_sVfx.m_sCommon
                            : nKind == WIND_KIND_GAMES      ? &state.m_sGames.m_sCommon
                            : nKind == WIND_KIND_LUMBERYARD ? &state.m_sLumberyard.m_sCommon
                                                            : &state.m_sLegacy.m_sCommon;
        }
        EXPECT_EQ(copy.m_pActiveParams, apExpected[0]) << nKind;
        EXPECT_EQ(assigned.m_pActiveParams, apExpected[1]) << nKind;
    }
}

TEST(SWindAnimationState, WarmUpAdvancesFromAReset)
{
    SWindAnimationState state = MakeWindState(WIND_KIND_LEGACY_BEST, 5.0f, 2.5f);
    for (float& f : state.m_sLegacy.m_afGlobalFrequency)
        f = 1.0f;
    state.Advance(5.0f, true);
    // Phase and clock stand at 5 before this call, so a phase of 1 afterwards shows that the
    // warm-up starts over. Four steps of 0.25 add up exactly in float, which lets the clock be
    // compared for equality.
    state.WarmUp(0.0f, 1.0f, 0.25f);
    EXPECT_EQ(state.m_fTime, 1.0f);
    EXPECT_FLOAT_EQ(state.m_afPhase[0], 1.0f);
    // A step that never moves forward still ends.
    state.WarmUp(2.0f, 1.0f, 0.0f);
    EXPECT_EQ(state.m_fTime, 2.0f);
}
