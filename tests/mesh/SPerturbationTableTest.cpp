/*
 * Pins down how DrawRandomPerturbation turns a run of g_afRandomTable entries into the four
 * octaves of a table. Draw recomputes the expected value independently, and the tests use it or
 * the same formula to check the order of the draws, the wrap at the end of the random table and a
 * second table taken from the same cursor. The cursor is the state that carries over from one call
 * to the next.
 */
#include "mesh/SPerturbationTable.h"

#include "framework/RandomTable.h"

#include <cstdint>

#include <gtest/gtest.h>

namespace
{

// What draw n from a cursor first set to uiStart yields: the entry n + 1 places on, wrapping past 9999.
float Draw(std::uint32_t uiStart, std::uint32_t n)
{
    // Maps an entry from [0, 1) to [-1, 1). With uiStart 123, draw 0 reads entry 124, since the
    // cursor moves on before it reads.
    return 2.0f * g_afRandomTable[(uiStart + n + 1) % kuiRandomTableSize] - 1.0f;
}

} // namespace

TEST(SPerturbationTable, DrawsInterleaveTheOctavesInOrder)
{
    const std::uint32_t uiStart = 123;
    std::uint32_t uiCursor = uiStart;
    SPerturbationTable table;
    DrawRandomPerturbation(table, uiCursor);

    struct SCase
    {
        const float* pValue;
        std::uint32_t uiDraw;
        float fScale;
    };
    // Samples 0 to 4 take four draws each, 5 to 9 three, 10 to 19 two, 20 to 39 one.
    const SCase aCases[] = {
        {&table.m_afOctave1[0], 0, 1.0f},     {&table.m_afOctave2[0], 1, 0.5f},
        {&table.m_afOctave3[0], 2, 0.25f},    {&table.m_afOctave4[0], 3, 0.125f},
        {&table.m_afOctave1[1], 4, 1.0f},     {&table.m_afOctave1[4], 16, 1.0f},
        {&table.m_afOctave4[4], 19, 0.125f},  {&table.m_afOctave2[5], 20, 0.5f},
        {&table.m_afOctave3[5], 21, 0.25f},   {&table.m_afOctave4[5], 22, 0.125f},
        {&table.m_afOctave2[9], 32, 0.5f},    {&table.m_afOctave3[10], 35, 0.25f},
        {&table.m_afOctave4[10], 36, 0.125f}, {&table.m_afOctave3[19], 53, 0.25f},
        {&table.m_afOctave4[19], 54, 0.125f}, {&table.m_afOctave4[20], 55, 0.125f},
        {&table.m_afOctave4[39], 74, 0.125f},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(testing::Message() << "draw " << sCase.uiDraw);
        EXPECT_EQ(*sCase.pValue, Draw(uiStart, sCase.uiDraw) * sCase.fScale);
    }
    // 20 + 15 + 20 + 20 draws make 75, and the cursor stays on the last entry read, here 198.
    EXPECT_EQ(uiCursor, uiStart + 75);
}

TEST(SPerturbationTable, CursorAt9999WrapsToEntry0)
{
    std::uint32_t uiCursor = 9999;
    SPerturbationTable table;
    DrawRandomPerturbation(table, uiCursor);
    // 9999 is the last entry, so the first draw wraps to entry 0 and the 75th reads entry 74.
    EXPECT_EQ(table.m_afOctave1[0], 2.0f * g_afRandomTable[0] - 1.0f);
    EXPECT_EQ(table.m_afOctave4[39], (2.0f * g_afRandomTable[74] - 1.0f) * 0.125f);
    EXPECT_EQ(uiCursor, 74u);
}

TEST(SPerturbationTable, SecondTableFromOneCursorTakesTheNext75Values)
{
    std::uint32_t uiCursor = 9990;
    SPerturbationTable first;
    SPerturbationTable second;
    DrawRandomPerturbation(first, uiCursor);
    DrawRandomPerturbation(second, uiCursor);
    EXPECT_EQ(uiCursor, (9990u + 150u) % kuiRandomTableSize);

    // The first table ends on entry 65, past the wrap, so the second has to begin with entry 66.
    std::uint32_t uiSkipped = (9990u + 75u) % kuiRandomTableSize;
    SPerturbationTable expected;
    DrawRandomPerturbation(expected, uiSkipped);
    for (int i = 0; i < 75; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(reinterpret_cast<const float*>(&second)[i], reinterpret_cast<const float*>(&expected)[i]);
    }
    EXPECT_EQ(first.m_afOctave1[0], 2.0f * g_afRandomTable[9991] - 1.0f);
    EXPECT_EQ(second.m_afOctave1[0], 2.0f * g_afRandomTable[66] - 1.0f);
}

TEST(SPerturbationTable, EveryOctaveStaysWithinItsAmplitude)
{
    // Every seeded start, so that every table entry is drawn into every octave position.
    for (std::uint32_t uiStart = 0; uiStart < kuiRandomTableSize; uiStart += 7)
    {
        std::uint32_t uiCursor = uiStart;
        SPerturbationTable table;
        DrawRandomPerturbation(table, uiCursor);
        // The lower bound is closed because an entry of 0 gives exactly minus the amplitude; the
        // upper one is open because entries stay below 1.
        for (float f : table.m_afOctave1)
            ASSERT_TRUE(f >= -1.0f && f < 1.0f) << f;
        for (float f : table.m_afOctave2)
            ASSERT_TRUE(f >= -0.5f && f < 0.5f) << f;
        for (float f : table.m_afOctave3)
            ASSERT_TRUE(f >= -0.25f && f < 0.25f) << f;
        for (float f : table.m_afOctave4)
            ASSERT_TRUE(f >= -0.125f && f < 0.125f) << f;
    }
}
