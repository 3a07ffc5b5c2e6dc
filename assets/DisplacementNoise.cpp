/*
 * Computes the tiling noise table once, during static initialisation, by summing three octaves of
 * smoothed lattice noise per texel. Initialisers of globals in other source files must not rely on
 * the table being filled.
 */
#include "assets/DisplacementNoise.h"

#include <cmath>
#include <cstdint>

namespace
{

// Value noise on periodic lattices whose periods divide the picture's size, so the picture tiles.
struct SNoiseOctave
{
    int m_nCells;
    float m_fAmplitude;
};

// The amplitudes add up to 1, so the sum stays within [-1, 1]; each cell count divides the table
// size of 64.
constexpr SNoiseOctave kasOctaves[] = {{4, 0.5f}, {8, 0.3f}, {16, 0.2f}};

// A fixed hash of a lattice point and octave, in [-1, 1].
float LatticeValue(int x, int y, int nOctave)
{
    std::uint32_t h =
        std::uint32_t(x) * 374761393u + std::uint32_t(y) * 668265263u + std::uint32_t(nOctave) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // The low 16 bits map 0 to -1 and 65535 to 1.
    return float(h & 0xFFFFu) / 32767.5f - 1.0f;
}

float Smooth(float t)
{
    // The slope is 0 at both ends, so neighbouring cells join without a crease.
    return t * t * (3.0f - 2.0f * t);
}

float Octave(float u, float v, int nCells, int nOctave)
{
    const float x = u * float(nCells);
    const float y = v * float(nCells);
    const int x0 = int(std::floor(x));
    const int y0 = int(std::floor(y));
    const float tx = Smooth(x - float(x0));
    const float ty = Smooth(y - float(y0));
    const auto At = [&](int i, int j) {
        // Wraps the lattice: with 4 cells, point 4 reads point 0, which closes the seam. The
        // second modulo keeps negative indices in range.
        return LatticeValue((i % nCells + nCells) % nCells, (j % nCells + nCells) % nCells, nOctave);
    };
    const float fTop = At(x0, y0) + (At(x0 + 1, y0) - At(x0, y0)) * tx;
    const float fBottom = At(x0, y0 + 1) + (At(x0 + 1, y0 + 1) - At(x0, y0 + 1)) * tx;
    return fTop + (fBottom - fTop) * ty;
}

std::array<float, g_nDisplacementNoiseSize * g_nDisplacementNoiseSize> MakeDisplacementNoise()
{
    std::array<float, g_nDisplacementNoiseSize * g_nDisplacementNoiseSize> afNoise{};
    for (int y = 0; y < g_nDisplacementNoiseSize; ++y)
    {
        for (int x = 0; x < g_nDisplacementNoiseSize; ++x)
        {
            const float u = float(x) / float(g_nDisplacementNoiseSize);
            const float v = float(y) / float(g_nDisplacementNoiseSize);
            float fValue = 0.0f;
            int nOctave = 0;
            for (const SNoiseOctave& sOctave : kasOctaves)
                fValue += sOctave.m_fAmplitude * Octave(u, v, sOctave.m_nCells, nOctave++);
            // Quantised to 8 bits as the picture it stands for.
            const float fLevel = std::round(std::fmin(std::fmax(0.5f + 0.5f * fValue, 0.0f), 1.0f) * 255.0f);
            // Level 0 gives -0.5 and 255 gives 0.5. No level gives exactly 0: a sum of 0 rounds to
            // level 128, about 0.002.
            afNoise[std::size_t(y) * g_nDisplacementNoiseSize + x] = (fLevel - 127.5f) / 255.0f;
        }
    }
    return afNoise;
}

} // namespace

const std::array<float, g_nDisplacementNoiseSize * g_nDisplacementNoiseSize> g_afDisplacementNoise =
    MakeDisplacementNoise();
