/*
 * Fills four octaves of noise values from one random cursor and later sums a linearly interpolated
 * sample of each, so a result depends only on the draws and the fraction of fX.
 */
#include "mesh/SPerturbationTable.h"

#include <cmath>

#include "framework/RandomTable.h"

void DrawRandomPerturbation(SPerturbationTable& table, std::uint32_t& uiCursor)
{
    for (int i = 0; i < SPerturbationTable::knOctave4; ++i)
    {
        if (i < SPerturbationTable::knOctave1)
            table.m_afOctave1[i] = 2.0f * DrawRandom(uiCursor) - 1.0f;
        if (i < SPerturbationTable::knOctave2)
            table.m_afOctave2[i] = (2.0f * DrawRandom(uiCursor) - 1.0f) * 0.5f;
        if (i < SPerturbationTable::knOctave3)
            table.m_afOctave3[i] = (2.0f * DrawRandom(uiCursor) - 1.0f) * 0.25f;
        table.m_afOctave4[i] = (2.0f * DrawRandom(uiCursor) - 1.0f) * 0.125f;
    }
}

float SampleOctaveNoise(const SPerturbationTable& table, float fX)
{
    // Negative positions read the table mirrored rather than before its start.
    const float f = std::fabs(fX - std::trunc(fX));
    // With f = 0.3 and 5 entries, f x 5 = 1.5 gives k = 1 and a weight of 0.5, halfway between
    // entries 1 and 2. With f = 0.9 it is 4.5, halfway between entry 4 and entry 0.
    const auto octave = [f](const float* pfValues, int nCount) {
        int k = int(f * float(nCount));
        if (k >= nCount)
            k = 0;
        const int k2 = k == nCount - 1 ? 0 : k + 1;
        return pfValues[k] + (pfValues[k2] - pfValues[k]) * (f * float(nCount) - float(k));
    };
    return octave(table.m_afOctave1, SPerturbationTable::knOctave1) +
           octave(table.m_afOctave2, SPerturbationTable::knOctave2) +
           octave(table.m_afOctave3, SPerturbationTable::knOctave3) +
           octave(table.m_afOctave4, SPerturbationTable::knOctave4);
}
