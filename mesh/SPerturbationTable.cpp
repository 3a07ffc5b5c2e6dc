#include "mesh/SPerturbationTable.h"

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
