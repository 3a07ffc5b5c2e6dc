/*
 * Pins a fixed table of random floats and the two functions that walk it: SeedRandomIndex places
 * an index held by the caller, and DrawRandom moves that index on and returns the entry it lands
 * on.
 */
#include "framework/RandomTable.h"

#include <gtest/gtest.h>

TEST(RandomTable, HoldsTheProgramsValues)
{
    const float afFirst[] = {0.548814f, 0.592845f, 0.715189f, 0.844266f, 0.602763f, 0.857946f, 0.544883f, 0.847252f};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(g_afRandomTable[i], afFirst[i]) << i;
    const float afLast[] = {0.398687f, 0.809579f, 0.958593f, 0.359298f};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(g_afRandomTable[9996 + i], afLast[i]) << 9996 + i;
}

TEST(RandomTable, EveryValueInUnitInterval)
{
    double fSum = 0.0;
    for (float f : g_afRandomTable)
    {
        ASSERT_GE(f, 0.0f);
        ASSERT_LT(f, 1.0f);
        fSum += f;
    }
    EXPECT_NEAR(fSum / kuiRandomTableSize, 0.5, 0.01);
}

TEST(RandomTable, SeedTakesModulo9999)
{
    struct SCase
    {
        std::uint32_t uiSeed;
        std::uint32_t uiIndex;
    };
    // Seeding wraps at 9999, not at the table's 10000 entries, so seed 9999 gives index 0 and
    // index 9999 is reached only by drawing.
    const SCase aCases[] = {
        {0, 0}, {1, 1}, {9998, 9998}, {9999, 0}, {10000, 1}, {0xffffffffu, 0xffffffffu % 9999u},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.uiSeed);
        std::uint32_t uiIndex = 12345;
        SeedRandomIndex(uiIndex, c.uiSeed);
        EXPECT_EQ(uiIndex, c.uiIndex);
    }
}

TEST(RandomTable, DrawAdvancesBeforeReading)
{
    std::uint32_t uiIndex = 0;
    SeedRandomIndex(uiIndex, 0);
    EXPECT_EQ(DrawRandom(uiIndex), 0.592845f);
    EXPECT_EQ(uiIndex, 1u);
    EXPECT_EQ(DrawRandom(uiIndex), 0.715189f);
}

TEST(RandomTable, DrawWrapsFrom9999ToZero)
{
    // From 9998 the draw steps to 9999 and reads the last entry; the next step wraps to 0 and
    // reads the first.
    std::uint32_t uiIndex = 9998;
    EXPECT_EQ(DrawRandom(uiIndex), 0.359298f);
    EXPECT_EQ(uiIndex, 9999u);
    EXPECT_EQ(DrawRandom(uiIndex), 0.548814f);
    EXPECT_EQ(uiIndex, 0u);
}
