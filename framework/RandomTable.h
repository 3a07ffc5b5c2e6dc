#pragma once

#include <cstdint>

// The shared table of 10,000 fixed random floats in [0, 1) and the cursors ("random indices")
// through which every consumer reads it. Which tree a seed gives depends on the exact values and
// on the order of draws, so neither may change. The table is read-only and cursors are plain
// integers owned by their consumers, so any thread may draw.

inline constexpr std::uint32_t kuiRandomTableSize = 10000;

extern const float g_afRandomTable[kuiRandomTableSize];

// Sets the cursor to seed modulo 9999, so a seeded cursor lies in 0 to 9998. Callers that combine
// a seed with a key multiply them in wrapping unsigned arithmetic first.
inline void SeedRandomIndex(std::uint32_t& uiIndex, std::uint32_t uiSeed)
{
    uiIndex = uiSeed % 9999u;
}

// One draw: advance the cursor, wrapping from past 9999 to 0, and read the entry there; the first
// draw after seeding therefore reads the entry behind the seeded one.
inline float DrawRandom(std::uint32_t& uiIndex)
{
    ++uiIndex;
    if (uiIndex > kuiRandomTableSize - 1)
        uiIndex = 0;
    return g_afRandomTable[uiIndex];
}
