/*
 * Times ray queries against a caster built over a procedural height field. Each benchmark makes
 * its own scene, which fills the mesh, builds the caster over it and prepares a fixed set of rays,
 * before its timed loop starts. The two single-ray benchmarks take one ray per iteration and cycle
 * through the set, while the parallel one casts the full set per iteration from OpenMP threads.
 */
#include "mesh/CRayCast.h"

#include "framework/RandomTable.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/SVector3.h"
#include "framework/ZelConsoleApp.h"
#include "mesh/SRayHit.h"
#include "mesh/SSkinMesh.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

namespace
{

// 250 x 200 quads: 100,000 triangles of a gently rolling height field over [0, 250] x [0, 200].
constexpr int knQuadsX = 250;
constexpr int knQuadsY = 200;
constexpr int knRays = 4096;

void MakeHeightField(SSkinMesh& cMesh)
{
    std::vector<SMeshVertex> aVertices;
    // One more vertex than quads each way: 251 x 201 = 50,451.
    aVertices.reserve(size_t(knQuadsX + 1) * (knQuadsY + 1));
    for (int y = 0; y <= knQuadsY; ++y)
    {
        for (int x = 0; x <= knQuadsX; ++x)
        {
            SMeshVertex sVertex;
            const float fHeight = 3.0f * std::sin(0.11f * float(x)) * std::cos(0.07f * float(y));
            sVertex.m_vecPosition = SVector3(float(x), float(y), fHeight);
            sVertex.m_afTexCoords[0] = float(x) / knQuadsX;
            sVertex.m_afTexCoords[1] = float(y) / knQuadsY;
            aVertices.push_back(sVertex);
        }
    }
    std::vector<std::uint32_t> aIndices;
    aIndices.reserve(size_t(knQuadsX) * knQuadsY * 6);
    const std::uint32_t uiRow = knQuadsX + 1;
    for (std::uint32_t y = 0; y < std::uint32_t(knQuadsY); ++y)
    {
        for (std::uint32_t x = 0; x < std::uint32_t(knQuadsX); ++x)
        {
            const std::uint32_t a = y * uiRow + x;
            // Two triangles share the diagonal from a to a + uiRow + 1. With uiRow = 251, the quad
            // at x = 2, y = 1 has a = 253 and gives (253, 254, 505) and (253, 505, 504).
            aIndices.insert(aIndices.end(), {a, a + 1, a + uiRow + 1, a, a + uiRow + 1, a + uiRow});
        }
    }
    cMesh.AppendVertices(aVertices, aIndices);
}

struct SRay
{
    SVector3 m_vOrigin;
    SVector3 m_vDirection;
};

// Slanted rays from above the field, spread over it by the shared random table so every run casts
// the same ones.
std::vector<SRay> MakeRays()
{
    std::vector<SRay> aRays(knRays);
    std::uint32_t uiCursor = 0;
    for (SRay& sRay : aRays)
    {
        const float x = DrawRandom(uiCursor) * knQuadsX;
        const float y = DrawRandom(uiCursor) * knQuadsY;
        // The field's heights stay within [-3, 3], so a start at z = 20 is above all of it.
        sRay.m_vOrigin = SVector3(x, y, 20.0f);
        sRay.m_vDirection = SVector3(DrawRandom(uiCursor) - 0.5f, DrawRandom(uiCursor) - 0.5f, -1.0f);
    }
    return aRays;
}

// What every benchmark casts against; built outside the timed loop.
struct SRayCastScene
{
    // Members are constructed in declaration order, so the application exists before the mesh, the
    // caster and the rays, and is destroyed after them.
    ZelConsoleApp app;
    SSkinMesh cMesh;
    CRayCast cCaster;
    std::vector<SRay> aRays = MakeRays();

    SRayCastScene()
    {
        MakeHeightField(cMesh);
        // The caster is built from the mesh's triangles, so the field has to be filled first.
        cCaster.Build(&cMesh, CRayCast::knClosestPoint);
    }
};

void BM_RayCastIntersect(benchmark::State& state)
{
    SRayCastScene scene;
    int nHits = 0;
    size_t i = 0;
    for (auto _ : state)
    {
        // The index wraps: iteration 4096 casts ray 0 again, so any number of iterations works.
        const SRay& sRay = scene.aRays[i++ % knRays];
        SRayHit sHit;
        nHits += scene.cCaster.Intersect(sRay.m_vOrigin, sRay.m_vDirection, sHit, FLT_MAX) ? 1 : 0;
        benchmark::DoNotOptimize(sHit);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["hit fraction"] = benchmark::Counter(double(nHits) / double(state.iterations()));
}
BENCHMARK(BM_RayCastIntersect);

void BM_RayCastIntersectInterpolated(benchmark::State& state)
{
    SRayCastScene scene;
    size_t i = 0;
    for (auto _ : state)
    {
        const SRay& sRay = scene.aRays[i++ % knRays];
        SRayHit sHit;
        SMeshVertex sVertex;
        SMeshVertexExtra sExtra;
        benchmark::DoNotOptimize(scene.cCaster.IntersectInterpolated(sRay.m_vOrigin, sRay.m_vDirection, sHit,
                                                                     sVertex, &sExtra, FLT_MAX));
        // Both interpolated outputs count as used, so the compiler cannot drop the work of filling
        // them.
        benchmark::DoNotOptimize(sVertex);
        benchmark::DoNotOptimize(sExtra);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RayCastIntersectInterpolated);

// All threads cast against one shared caster, as the projector does.
void BM_RayCastIntersectParallel(benchmark::State& state)
{
    SRayCastScene scene;
    for (auto _ : state)
    {
        int nHits = 0;
#pragma omp parallel for schedule(static) reduction(+ : nHits)
        // Each thread counts hits in its own copy of nHits, summed when the loop ends; sHit is
        // local to the body, so no two threads write the same one.
        for (int i = 0; i < knRays; ++i)
        {
            SRayHit sHit;
            if (scene.cCaster.Intersect(scene.aRays[i].m_vOrigin, scene.aRays[i].m_vDirection, sHit, FLT_MAX))
                ++nHits;
        }
        benchmark::DoNotOptimize(nHits);
    }
    // One iteration casts all 4096 rays, so the rate is still per ray.
    state.SetItemsProcessed(state.iterations() * knRays);
}
// Wall time is what shows the gain from threads; the default CPU time covers the main thread
// alone.
BENCHMARK(BM_RayCastIntersectParallel)->UseRealTime();

} // namespace
