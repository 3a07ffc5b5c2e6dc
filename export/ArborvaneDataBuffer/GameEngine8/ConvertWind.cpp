#include "export/ArborvaneDataBuffer/GameEngine8/ConvertWind.h"

#include "export/ArborvaneDataBuffer/GameEngine8/SWindParameters.h"
#include "framework/SMatrix3x3.h"
#include "scene/wind/SWindAnimationState.h"

#include <cstring>

namespace ArborvaneDataBuffer::GameEngine8
{

namespace
{
// The legacy section begins right after the state's kind word.
constexpr std::size_t knSectionOffset = 4;
static_assert(sizeof(SWindLegacyParams) >= SWindParameters::knBytes - knSectionOffset);

// Offsets of the real runs that carry distances, each with its length.
constexpr std::size_t kanScaledRuns[][2] = {{448, 1}, {456, 10}, {536, 10}, {668, 10}, {812, 1},
                                            {816, 10}, {1024, 10}, {1232, 10}};
} // namespace

void ConvertWind(const SWindAnimationState& state, float fScale, const SMatrix3x3& matAxes, SWindParameters& wind)
{
    std::memcpy(wind.m_aBytes.data() + knSectionOffset, &state.m_sLegacy, SWindParameters::knBytes - knSectionOffset);
    // The block lists the legacy kinds from the fastest to the best; other winds have type 0.
    std::uint32_t uType = 0;
    switch (state.m_nKind)
    {
    case 1: uType = 4; break;
    case 2: uType = 3; break;
    case 3: uType = 2; break;
    case 4: uType = 1; break;
    case 5: uType = 5; break;
    default: break;
    }
    wind.SetU32(0, uType);
    // The state keeps the gust values before the anchor values; the block keeps them after.
    const float fAnchorOffset = wind.GetReal(40);
    const float fAnchorScale = wind.GetReal(44);
    float afGust[7];
    for (int i = 0; i < 7; ++i)
        afGust[i] = wind.GetReal(12 + 4 * std::size_t(i));
    wind.SetReal(12, fAnchorOffset);
    wind.SetReal(16, fAnchorScale);
    for (int i = 0; i < 7; ++i)
        wind.SetReal(20 + 4 * std::size_t(i), afGust[i]);

    const SVector3 vecDirection =
        matAxes.Transform(SVector3(wind.GetReal(800), wind.GetReal(804), wind.GetReal(808)));
    wind.SetReal(800, vecDirection.x);
    wind.SetReal(804, vecDirection.y);
    wind.SetReal(808, vecDirection.z);
    for (const auto& anRun : kanScaledRuns)
        for (std::size_t i = 0; i < anRun[1]; ++i)
            wind.SetReal(anRun[0] + 4 * i, wind.GetReal(anRun[0] + 4 * i) * fScale);
    wind.m_aBytes[1307] = 0;
}

} // namespace ArborvaneDataBuffer::GameEngine8
