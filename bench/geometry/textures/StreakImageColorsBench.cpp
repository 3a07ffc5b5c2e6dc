/*
 * Times the filling of uncovered pixels with colour from covered ones, on one synthetic leaf image
 * with 1 and with 8 threads. The mask and colours are built once; each iteration makes the
 * nearest-coverage table from the mask and then passes it to the colour fill, which needs it.
 */
#include "geometry/textures/EdgeStreaking.h"

#include <omp.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

namespace
{
constexpr int knStreakSide = 4096;

// A leaf card's opacity: a disc covering half the image with a soft rim, and its colour render.
struct SStreakBenchImages
{
    std::vector<std::uint8_t> m_auMask;
    std::vector<std::uint8_t> m_auColour;

    SStreakBenchImages()
        : m_auMask(std::size_t(knStreakSide) * knStreakSide * 4), m_auColour(std::size_t(knStreakSide) * knStreakSide * 3)
    {
        const float fCentre = knStreakSide * 0.5f;
        // A radius of 0.4 sides covers pi * 0.16, or about 0.503, of the image.
        const float fRadius = knStreakSide * 0.4f;
        for (int y = 0; y < knStreakSide; ++y)
            for (int x = 0; x < knStreakSide; ++x)
            {
                const float fDistance = std::hypot(float(x) - fCentre, float(y) - fCentre);
                // Coverage rises from 0 at the radius to 1 eight pixels further in: four pixels
                // inside gives 0.5, stored as 127 in the mask.
                const float fCoverage = std::fmin(std::fmax((fRadius - fDistance) / 8.0f, 0.0f), 1.0f);
                const std::size_t i = std::size_t(y) * knStreakSide + x;
                m_auMask[i * 4 + 1] = std::uint8_t(fCoverage * 255.0f);
                m_auColour[i * 3 + 0] = std::uint8_t(x & 0xFF);
                m_auColour[i * 3 + 1] = std::uint8_t(fCoverage * 200.0f);
                m_auColour[i * 3 + 2] = std::uint8_t(y & 0xFF);
            }
    }
};

// The streak of one material image of 4096 x 4096: the nearest-coverage table and the colour fill.
void BM_StreakMaterialImage(benchmark::State& state)
{
    const int nThreads = int(state.range(0));
    const int nWas = omp_get_max_threads();
    omp_set_num_threads(nThreads);
    SStreakBenchImages images;
    std::vector<std::int32_t> aTable;
    for (auto _ : state)
    {
        // The fill works on a copy, so each iteration starts from unstreaked colours. Copying
        // these 48 MiB is part of the measured time.
        std::vector<std::uint8_t> auColour = images.m_auColour;
        BuildNearestCoverageTable(images.m_auMask.data(), knStreakSide, knStreakSide, aTable);
        StreakImageColors({auColour.data(), knStreakSide, knStreakSide, knStreakSide * 3, 3, false},
                          images.m_auMask.data(), aTable);
        benchmark::DoNotOptimize(auColour.data());
    }
    omp_set_num_threads(nWas);
}
BENCHMARK(BM_StreakMaterialImage)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
