/*
 * Times single calls of the noise generator, in 2D and 3D, and of the table-based random draw.
 * Setup stays outside the loops, and each result is kept from being optimised away.
 */
#include "framework/CNoiseGenerator.h"
#include "framework/RandomTable.h"

#include <benchmark/benchmark.h>

// Skin displacement samples the default generator once per vertex.
static void BM_NoiseValueCubic2D(benchmark::State& state)
{
    const CNoiseGenerator gen;
    float x = 0.0f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(gen.GetNoise2D(x, 0.37f));
        // Moving x gives successive calls different sample points, not one repeated input.
        x += 0.013f;
    }
}
BENCHMARK(BM_NoiseValueCubic2D);

// Mesh deformation: two octaves of 3D FBm per vertex.
static void BM_NoiseFBm3D(benchmark::State& state)
{
    CNoiseGenerator gen;
    gen.m_eFractalType = CNoiseGenerator::eFractalFBm;
    gen.SetOctaves(2);
    gen.m_fFrequency = 1.304f;
    float x = 0.0f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(gen.GetNoise3D(x, 0.37f, -1.1f));
        x += 0.013f;
    }
}
BENCHMARK(BM_NoiseFBm3D);

static void BM_RandomTableDraw(benchmark::State& state)
{
    std::uint32_t uiIndex = 0;
    // Seeded once, so the loop times the draws alone.
    SeedRandomIndex(uiIndex, 123456789u);
    for (auto _ : state)
        benchmark::DoNotOptimize(DrawRandom(uiIndex));
}
BENCHMARK(BM_RandomTableDraw);
