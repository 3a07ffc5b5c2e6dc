#include "framework/PhotoProcessing.h"

#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>
#include <omp.h>

namespace
{
constexpr int knWidth = 1920;
constexpr int knHeight = 1080;

// The grading of a full-HD photo with the dialog's defaults (bloom on, ACES, vignette) on the
// given number of threads; the preview regrades on every wheel step, so it must stay well under
// a tenth of a second on eight.
void BM_ProcessPhotoFullHd(benchmark::State& state)
{
    std::vector<float> afColour(std::size_t(knWidth) * knHeight * 3);
    for (std::size_t i = 0; i < afColour.size(); ++i)
        afColour[i] = float(i % 977) / 300.0f;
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
BENCHMARK(BM_ProcessPhotoFullHd)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
