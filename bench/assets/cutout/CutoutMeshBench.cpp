/*
 * Times the cutout mesh builder and the outline point generator on synthetic ellipses, so no image
 * files are needed. The inputs are built once before each timed loop, and the loops only call the
 * function under test and keep its output from being optimised away.
 */
#include "assets/cutout/CutoutMeshBuilder.h"
#include "assets/cutout/CutoutPointGeneration.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace
{
// 100 outline points round a leaf-like ellipse, with the full mask; the editor rebuilds this on every drag move.
SCutoutBuildInput BenchOutline(ECutoutStyle eStyle)
{
    SCutoutBuildInput input;
    for (int i = 0; i < 100; ++i)
    {
        // Dividing by 100 leaves the last point at 356.4 degrees, so the first is not repeated.
        // Point 0 is (0.85, 0.5) and point 25 is (0.5, 0.95), which keeps the outline inside the
        // unit square.
        const float f = 2.0f * std::numbers::pi_v<float> * float(i) / 100.0f;
        input.m_aOutline.push_back(SVector3(0.5f + 0.35f * std::cos(f), 0.5f + 0.45f * std::sin(f), 0.0f));
    }
    input.m_nMaskBits = 256 * 256;
    // One bit per mask cell: 65536 bits fill 2048 words, all set.
    input.m_auiMask.assign(256 * 256 / 32, 0xFFFFFFFFu);
    input.m_nTessellation = 10000;
    input.m_nRefineEdges = 10000;
    input.m_eStyle = eStyle;
    return input;
}

// Rasterises a centred ellipse with half-axes 0.3 and 0.4 of the side, testing cell centres, so
// grids of different sizes show the same shape.
SCutoutGrid BenchEllipseGrid(int nSide)
{
    SCutoutGrid grid;
    grid.m_nWidth = grid.m_nHeight = nSide;
    grid.m_auiBits.assign(std::size_t(nSide * nSide + 31) / 32, 0u);
    for (int y = 0; y < nSide; ++y)
        for (int x = 0; x < nSide; ++x)
        {
            const float u = (float(x) + 0.5f) / float(nSide) - 0.5f;
            const float v = (float(y) + 0.5f) / float(nSide) - 0.5f;
            if (u * u / 0.09f + v * v / 0.16f <= 1.0f)
            {
                // Row by row, lowest bit first: on a side of 128, cell (5, 1) is index 133, which
                // is bit 5 of word 4.
                const std::size_t i = std::size_t(x + nSide * y);
                grid.m_auiBits[i / 32] |= 1u << (i % 32);
            }
        }
    return grid;
}
} // namespace

static void BM_BuildCutoutMeshFullTessellation(benchmark::State& state)
{
    const SCutoutBuildInput input = BenchOutline(ECutoutStyle(state.range(0)));
    SCutoutBuildResult result;
    for (auto _ : state)
    {
        BuildCutoutMesh(input, result);
        benchmark::DoNotOptimize(result.m_anIndices.data());
    }
    state.counters["triangles"] = double(result.m_anIndices.size() / 3);
}
BENCHMARK(BM_BuildCutoutMeshFullTessellation)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

static void BM_GenerateAdaptivePointsTopDensity(benchmark::State& state)
{
    const SCutoutGrid coarse = BenchEllipseGrid(128);
    // Four times the side of the coarse grid, hence sixteen times the cells.
    const SCutoutGrid fine = BenchEllipseGrid(512);
    for (auto _ : state)
    {
        SVector3 vecPivot;
        std::vector<SVector3> aOutline;
        GenerateCutoutPoints(coarse, fine, fine, false, false, 20, vecPivot, aOutline);
        benchmark::DoNotOptimize(aOutline.data());
    }
}
BENCHMARK(BM_GenerateAdaptivePointsTopDensity)->Unit(benchmark::kMillisecond);
