/*
 * Times the box and Gaussian blurs of a 1024 x 1024 RGB float image at several sizes, which show
 * how the cost of each grows. Every pass blurs the same buffer again in place.
 */
#include "framework/BlurFilters.h"

#include <vector>

#include <benchmark/benchmark.h>

namespace
{
constexpr int knBlurSide = 1024;

// A box blur costs the same whatever its size: running sums, not a kernel per pixel.
void BM_BoxBlurBySize(benchmark::State& state)
{
    std::vector<float> afImage(std::size_t(knBlurSide) * knBlurSide * 3, 0.5f);
    for (auto _ : state)
    {
        // The row length is in bytes: three 4-byte floats a pixel, so 1024 * 12 = 12,288.
        BoxBlurRGBF(int(state.range(0)), afImage.data(), knBlurSide, knBlurSide, knBlurSide * 12, true, false);
        benchmark::DoNotOptimize(afImage.data());
    }
}
BENCHMARK(BM_BoxBlurBySize)->Arg(3)->Arg(31)->Arg(301)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GaussianBlurBySize(benchmark::State& state)
{
    std::vector<float> afImage(std::size_t(knBlurSide) * knBlurSide * 3, 0.5f);
    for (auto _ : state)
    {
        GaussianBlurRGBFAccurate(float(state.range(0)), afImage.data(), knBlurSide, knBlurSide, knBlurSide * 12, true,
                                 false);
        benchmark::DoNotOptimize(afImage.data());
    }
}
BENCHMARK(BM_GaussianBlurBySize)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
