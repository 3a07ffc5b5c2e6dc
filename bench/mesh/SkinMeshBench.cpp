/*
 * Times the smoothing, ray and nearest-triangle functions of skin meshes on generated tubes. One
 * function fills every mesh before the timed loop, with a ring count chosen per benchmark. The
 * smoothing benchmarks work on the same meshes in every iteration, so later iterations start from
 * already smoothed data. The two query benchmarks move their ray or point around and along the
 * tube from one iteration to the next.
 */
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/SVector3.h"
#include "mesh/SSkinMesh.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{

// A branch-like tube of nRings rings of nSides vertices, with a texture seam where the last
// column repeats the first position; about what a long trunk skin holds at high resolution.
void FillTube(SSkinMesh& cMesh, int nRings, int nSides)
{
    std::vector<SMeshVertex> aVertices;
    std::vector<std::uint32_t> aIndices;
    const int nColumns = nSides + 1;
    for (int r = 0; r < nRings; ++r)
        for (int s = 0; s < nColumns; ++s)
        {
            // The modulo brings the last column back to angle 0, so its position equals the first
            // column's exactly, while its texture coordinate is 1 instead of 0.
            const float fAngle = 6.2831853f * float(s % nSides) / float(nSides);
            // The radius stays between 0.43 and 0.57; the query benchmarks rely on this to start
            // outside the tube.
            const float fRadius = 0.5f + 0.05f * std::sin(0.3f * float(r)) + 0.02f * std::cos(3.0f * fAngle);
            SMeshVertex v;
            v.m_vecPosition = SVector3(fRadius * std::cos(fAngle), fRadius * std::sin(fAngle), 0.02f * float(r));
            v.m_afTexCoords[0] = float(s) / float(nSides);
            v.m_afTexCoords[1] = 0.05f * float(r);
            aVertices.push_back(v);
        }
    // Quads join a ring to the next, so the last ring starts none and a single ring gives no
    // triangles.
    for (int r = 0; r + 1 < nRings; ++r)
        for (int s = 0; s < nSides; ++s)
        {
            // With 128 sides a ring has 129 columns: r = 1, s = 2 gives a = 131, b = 132, c = 261
            // and d = 260.
            const auto a = std::uint32_t(r * nColumns + s);
            const auto b = a + 1;
            const auto c = a + std::uint32_t(nColumns) + 1;
            const auto d = a + std::uint32_t(nColumns);
            aIndices.insert(aIndices.end(), {a, b, c, a, c, d});
        }
    cMesh.AppendVertices(aVertices, aIndices);
}

// 1000 rings of 129 columns make 129,000 vertices and 999 x 128 x 2 = 255,744 triangles.
constexpr int knRings = 1000;
constexpr int knSides = 128;

} // namespace

static void BM_SmoothVertices(benchmark::State& state)
{
    SSkinMesh cMesh;
    FillTube(cMesh, knRings, knSides);
    for (auto _ : state)
    {
        cMesh.SmoothVertices(1.0f, false);
        benchmark::DoNotOptimize(cMesh.m_pVertices[0].m_vecNormal);
    }
    state.SetItemsProcessed(state.iterations() * cMesh.m_uiNumVertices);
}
BENCHMARK(BM_SmoothVertices)->Unit(benchmark::kMillisecond);

// Uses the same tube and arguments as the vertex smoothing above, so the two times compare
// directly.
static void BM_SmoothGroups(benchmark::State& state)
{
    SSkinMesh cMesh;
    FillTube(cMesh, knRings, knSides);
    for (auto _ : state)
    {
        cMesh.SmoothGroups(1.0f, false);
        benchmark::DoNotOptimize(cMesh.m_pVertices[0].m_vecNormal);
    }
    state.SetItemsProcessed(state.iterations() * cMesh.m_uiNumVertices);
}
BENCHMARK(BM_SmoothGroups)->Unit(benchmark::kMillisecond);

// Four pieces of one branch smoothed together, as a branch with its unions does.
static void BM_SmoothSkinMeshes(benchmark::State& state)
{
    // Sized once and never resized, so the pointers collected below stay valid.
    std::vector<SSkinMesh> aMeshes(4);
    std::vector<SSkinMesh*> apMeshes;
    for (SSkinMesh& cMesh : aMeshes)
    {
        // Each piece gets 250 rings from identical arguments, so the four lie exactly on one
        // another and every position recurs in all of them.
        FillTube(cMesh, knRings / 4, knSides);
        apMeshes.push_back(&cMesh);
    }
    for (auto _ : state)
    {
        SmoothSkinMeshes(apMeshes, 0.8f, false);
        benchmark::DoNotOptimize(aMeshes[0].m_pVertices[0].m_vecNormal);
    }
    state.SetItemsProcessed(state.iterations() * 4 * aMeshes[0].m_uiNumVertices);
}
BENCHMARK(BM_SmoothSkinMeshes)->Unit(benchmark::kMillisecond);

namespace
{

// About 100,000 triangles: 390 ring gaps of 128 quads.
constexpr int knQueryRings = 391;

} // namespace

// Brute-force ray query over every triangle, from outside the tube towards its axis.
static void BM_SkinIntersectRay(benchmark::State& state)
{
    SSkinMesh cMesh;
    FillTube(cMesh, knQueryRings, knSides);
    SMeshVertex sHit;
    SMeshVertexExtra sHitExtra;
    int nRay = 0;
    for (auto _ : state)
    {
        // Half a ring step up, so the ray passes between two rings: ray 0 at z = 0.01, ray 389 at
        // 7.79, just under the last ring at 7.80.
        const float fZ = 0.02f * float(nRay % (knQueryRings - 1)) + 0.01f;
        const float fAngle = 0.37f * float(nRay++);
        const SVector3 vOrigin(2.0f * std::cos(fAngle), 2.0f * std::sin(fAngle), fZ);
        // Unit length and straight at the axis, so the surface is met about 1.43 to 1.57 from the
        // origin.
        const SVector3 vDirection(-std::cos(fAngle), -std::sin(fAngle), 0.0f);
        float fT = 0.0f;
        benchmark::DoNotOptimize(
            cMesh.IntersectRay(vOrigin, vDirection, sHit, sHitExtra, fT, 10.0f, 0, false, false, 0.0f));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SkinIntersectRay)->Unit(benchmark::kMillisecond);

static void BM_SkinFindNearestTriangle(benchmark::State& state)
{
    SSkinMesh cMesh;
    FillTube(cMesh, knQueryRings, knSides);
    // Built once here, which keeps its cost out of the timed queries.
    cMesh.BuildTriangleNormals();
    int nQuery = 0;
    for (auto _ : state)
    {
        const float fAngle = 0.37f * float(nQuery);
        // At radius 0.8 the point is roughly 0.23 to 0.37 outside the surface. The counter
        // advances only here, after the angle has used it.
        const SVector3 vPoint(0.8f * std::cos(fAngle), 0.8f * std::sin(fAngle), 0.02f * float(nQuery++ % 390));
        SVector3 vClosest;
        float fDistance = 0.0f;
        benchmark::DoNotOptimize(cMesh.FindNearestTriangle(vPoint, vClosest, fDistance, true));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SkinFindNearestTriangle)->Unit(benchmark::kMillisecond);
