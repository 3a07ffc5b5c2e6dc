/*
 * Checks elapsed time for a timer that is new, stopped or still running, and that both units
 * agree.
 */
#include "framework/ZelTimer.h"

#include <gtest/gtest.h>

TEST(ZelTimer, NewTimerReportsZero)
{
    const ZelTimer timer;
    EXPECT_EQ(timer.GetElapsedMs(), 0.0f);
    EXPECT_EQ(timer.GetElapsedSeconds(), 0.0f);
}

TEST(ZelTimer, StoppedTimerReportsTheSameSpanInBothUnits)
{
    ZelTimer timer;
    timer.Start();
    timer.Stop();
    // Zero is accepted because Start and Stop may fall within the same clock tick.
    EXPECT_GE(timer.GetElapsedMs(), 0.0f);
    // Seconds are narrowed to float before scaling to milliseconds.
    EXPECT_EQ(timer.GetElapsedMs(), timer.GetElapsedSeconds() * 1000.0f);
    EXPECT_GE(timer.GetElapsedMsNow(), timer.GetElapsedMs());
}

TEST(ZelTimer, StartedTimerThatWasNotStoppedIsNegativeUntilStopped)
{
    ZelTimer timer;
    timer.Start();
    timer.Stop();
    timer.Start(); // clears the earlier stop
    EXPECT_LT(timer.GetElapsedMs(), 0.0f);
    EXPECT_LT(timer.GetElapsedSeconds(), 0.0f);
    EXPECT_GE(timer.GetElapsedMsNow(), 0.0f);
}
