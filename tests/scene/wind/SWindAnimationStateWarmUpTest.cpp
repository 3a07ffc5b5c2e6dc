#include "scene/wind/SWindAnimationState.h"

#include <gtest/gtest.h>

// The warm-up sums its steps in single precision: the updates end where that sum first passes the
// end, which for these rates is exactly rate x 10 updates.
TEST(SWindAnimationState, WarmUpSumsItsStepsInSinglePrecision)
{
    struct SCase
    {
        float fRate;
        int nUpdates;
    };
    const SCase aCases[] = {{30.0f, 300}, {24.0f, 240}, {60.0f, 600}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.fRate);
        const float fStep = 1.0f / c.fRate;
        // The clock after n updates is the sum of n - 1 steps.
        float fLast = 0.0f;
        for (int i = 1; i < c.nUpdates; ++i)
            fLast += fStep;
        ASSERT_LE(fLast, 10.0f);
        ASSERT_GT(fLast + fStep, 10.0f);

        SWindAnimationState state(WIND_KIND_LEGACY_BEST);
        state.SelectActiveParams();
        // One phase per second of clock: the phase counts the time the updates covered.
        std::fill_n(state.m_sLegacy.m_afGlobalFrequency, knWindLegacySamples, 1.0f);
        state.WarmUp(0.0f, 10.0f, fStep);
        EXPECT_EQ(state.m_fTime, fLast);
        EXPECT_NEAR(state.m_afPhase[0], fLast, 1e-3f);
    }
}

TEST(SWindAnimationState, WarmUpOfNoDurationUpdatesOnceAtTheStart)
{
    SWindAnimationState state(WIND_KIND_LEGACY_BEST);
    state.SelectActiveParams();
    state.WarmUp(-2.0f, 0.0f, 0.1f);
    EXPECT_EQ(state.m_fTime, 0.0f);
    EXPECT_EQ(state.m_fTimeStep, 0.0f);
}
