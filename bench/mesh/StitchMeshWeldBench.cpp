/*
 * Times the welding of duplicated vertices in a large tube and, separately, the gap search that
 * gives the weld its tolerance. The weld works in place on its arrays, so that benchmark keeps an
 * untouched source and copies it back before each iteration.
 */
#include "framework/SMeshVertex.h"
#include "mesh/StitchMesh.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
// A tube of 500 x 500 quads, each with its own four corners as a clipper leaves them: 1,000,000
// vertices that weld to about 250,000, with a texture seam kept apart by its coordinates.
void StitchWeldBenchTube(std::vector<SMeshVertex>& aVertices, std::vector<std::int32_t>& anIndices)
{
    constexpr int knRings = 500;
    constexpr int knSides = 500;
    // The result depends on r and s alone, so neighbouring quads get identical copies of a shared
    // corner: Corner(3, 4) is made by four quads. There are 501 x 501 = 251,001 distinct pairs.
    const auto Corner = [&](int r, int s) {
        const float fAngle = 6.2831853f * float(s % knSides) / float(knSides);
        const float fRadius = 0.5f + 0.05f * std::sin(0.3f * float(r)) + 0.02f * std::cos(3.0f * fAngle);
        SMeshVertex vertex;
        vertex.m_vecPosition = SVector3(fRadius * std::cos(fAngle), fRadius * std::sin(fAngle), 0.004f * float(r));
        vertex.m_afTexCoords[0] = float(s) / float(knSides);
        vertex.m_afTexCoords[1] = 0.01f * float(r);
        return vertex;
    };
    aVertices.clear();
    anIndices.clear();
    for (int r = 0; r < knRings; ++r)
    {
        for (int s = 0; s < knSides; ++s)
        {
            // Index of the quad's first corner, four per quad: r = 1, s = 2 is quad 502, so a =
            // 2008 and the triangles are (2008, 2009, 2010) and (2008, 2010, 2011).
            const auto a = std::int32_t(aVertices.size());
            aVertices.push_back(Corner(r, s));
            aVertices.push_back(Corner(r, s + 1));
            aVertices.push_back(Corner(r + 1, s + 1));
            aVertices.push_back(Corner(r + 1, s));
            anIndices.insert(anIndices.end(), {a, a + 1, a + 2, a, a + 2, a + 3});
        }
    }
}
} // namespace

// The stitch builders' weld: tolerance from the minimum gap (scale 1), texture coordinates 1e-6.
static void BM_WeldStitchVerticesMillion(benchmark::State& state)
{
    std::vector<SMeshVertex> aSource;
    std::vector<std::int32_t> anSourceIndices;
    StitchWeldBenchTube(aSource, anSourceIndices);
    std::vector<SMeshVertex> aVertices;
    std::vector<std::int32_t> anIndices;
    for (auto _ : state)
    {
        state.PauseTiming();
        // Without fresh copies, every iteration after the first would weld an already welded mesh.
        aVertices = aSource;
        anIndices = anSourceIndices;
        state.ResumeTiming();
        // The gap search is inside the timing, so this benchmark's time includes it.
        const float fTolerance = HalfMinimumVertexGap(aVertices);
        benchmark::DoNotOptimize(WeldStitchVertices(aVertices, anIndices, fTolerance, 1e-6f, nullptr));
    }
    // The array still holds the last iteration's result, so this is the vertex count after
    // welding.
    state.counters["welded"] = double(aVertices.size());
    // Counts the vertices going in, not those that remain.
    state.SetItemsProcessed(state.iterations() * std::int64_t(aSource.size()));
}
BENCHMARK(BM_WeldStitchVerticesMillion)->Unit(benchmark::kMillisecond);

static void BM_HalfMinimumVertexGapMillion(benchmark::State& state)
{
    std::vector<SMeshVertex> aVertices;
    std::vector<std::int32_t> anIndices;
    StitchWeldBenchTube(aVertices, anIndices);
    for (auto _ : state)
        benchmark::DoNotOptimize(HalfMinimumVertexGap(aVertices));
    state.SetItemsProcessed(state.iterations() * std::int64_t(aVertices.size()));
}
BENCHMARK(BM_HalfMinimumVertexGapMillion)->Unit(benchmark::kMillisecond);
