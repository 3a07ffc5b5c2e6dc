#include "framework/PhotoProcessing.h"

#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>
#include <omp.h>

namespace
{
constexpr int knWidth = 1920;
constexpr int knHeight = 1080;

// A full-HD render: smooth colours below the bloom's cutoff, and with bHighlights a few pixels far
// above it, as sun on leaves gives.
std::vector<float> FullHdColour(bool bHighlights)
{
    std::vector<float> afColour(std::size_t(knWidth) * knHeight * 3);
    for (std::size_t i = 0; i < afColour.size(); ++i)
        afColour[i] = bHighlights && i % 997 == 0 ? 40.0f : float(i % 977) / 300.0f;
    return afColour;
}

// The grading of a full-HD photo with the dialog's defaults (bloom on, ACES, vignette) on the
// given number of threads; the preview regrades on every wheel step, so it must stay well under
// a tenth of a second on eight. With highlights the bloom's five box blurs run too.
void ProcessFullHd(benchmark::State& state, bool bHighlights)
{
    const std::vector<float> afColour = FullHdColour(bHighlights);
    std::vector<std::uint8_t> aOutput(std::size_t(knWidth) * knHeight * 3);
    const SPhotoProcessSettings settings;
    const int nThreadsWere = omp_get_max_threads();
    omp_set_num_threads(int(state.range(0)));
    for (auto _ : state)
    {
        ProcessPhoto(afColour.data(), knWidth, knHeight, knWidth * 12, settings, false, aOutput.data(), knWidth * 3);
        benchmark::DoNotOptimize(aOutput.data());
    }
    omp_set_num_threads(nThreadsWere);
}

void BM_ProcessPhotoFullHd(benchmark::State& state)
{
    ProcessFullHd(state, false);
}
BENCHMARK(BM_ProcessPhotoFullHd)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ProcessPhotoFullHdHighlights(benchmark::State& state)
{
    ProcessFullHd(state, true);
}
BENCHMARK(BM_ProcessPhotoFullHdHighlights)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
