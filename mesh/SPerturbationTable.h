#pragma once

#include <cstdint>

// Four octaves of random perturbation values that noisy growth samples along a parameter and sums.
// Each octave has twice the samples and half the amplitude of the one before.
struct SPerturbationTable
{
    static constexpr int knOctave1 = 5;
    static constexpr int knOctave2 = 10;
    static constexpr int knOctave3 = 20;
    static constexpr int knOctave4 = 40;

    float m_afOctave1[knOctave1] = {};   // [-1, 1)
    float m_afOctave2[knOctave2] = {};   // [-0.5, 0.5)
    float m_afOctave3[knOctave3] = {};   // [-0.25, 0.25)
    float m_afOctave4[knOctave4] = {};   // [-0.125, 0.125)
};

static_assert(sizeof(SPerturbationTable) == 75 * sizeof(float));

// Fills the whole table with 75 draws from the shared random table, advancing the cursor by 75.
// The draws interleave the octaves (sample i of every octave that has one, for i = 0 to 39), so
// the order is part of what a seed gives and must not change.
void DrawRandomPerturbation(SPerturbationTable& table, std::uint32_t& uiCursor);
// Four-octave periodic value noise at the fractional part of fX: each octave interpolates its
// table linearly and wraps from its last entry to its first.
float SampleOctaveNoise(const SPerturbationTable& table, float fX);
