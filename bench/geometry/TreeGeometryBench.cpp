/*
 * Measures the time and memory a game export of about half a million triangles needs to gather,
 * build and finish its geometry. Synthetic branch tubes and leaf cards are made once, outside the
 * timed loop, and stay owned by the bench tree, which hands out raw pointers to them. Each
 * iteration submits them to a fresh geometry object, builds the LODs and then finishes the
 * hierarchy from its root, in that order.
 */
#include "geometry/CTreeGeometry.h"

#include "framework/SMeshVertex.h"
#include "mesh/SSkinMesh.h"
#include "model/CTreeModel.h"
#include "nodes/SExportOptions.h"
#include "nodes/SGeometryBatch.h"

#include <sys/resource.h>

#include <omp.h>

#include <cmath>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

namespace
{
// 150 branches of 50 x 25 quads (2,500 triangles each) and 150 leaf clusters of 417 cards:
// 375,000 + 125,100 = about 500,000 output triangles, quads split as for a game engine.
constexpr int knBenchBranches = 150;
constexpr int knBenchRingQuads = 50;
constexpr int knBenchRings = 25;
constexpr int knBenchCards = 417;
constexpr int knBenchMaterials = 16;

// Rolls a grid of 51 x 26 vertices into an open tube of radius 1. The last column repeats the
// first one's place on the circle but has u = 1 instead of 0, so the texture does not run
// backwards across the seam.
std::unique_ptr<SSkinMesh> MakeBenchBranch(float fOffset)
{
    auto pMesh = std::make_unique<SSkinMesh>();
    const int nx = knBenchRingQuads + 1;
    pMesh->ResizeVertices(std::uint32_t(nx * (knBenchRings + 1)));
    for (int y = 0; y <= knBenchRings; ++y)
        for (int x = 0; x < nx; ++x)
        {
            SMeshVertex& v = pMesh->m_pVertices[y * nx + x];
            v = SMeshVertex();
            const float a = 6.2831853f * float(x) / float(knBenchRingQuads);
            v.m_vecPosition = SVector3(std::cos(a) + fOffset, std::sin(a), float(y) * 0.2f);
            v.m_afTexCoords[0] = float(x) / float(knBenchRingQuads);
            v.m_afTexCoords[1] = float(y);
            v.m_afLodData[3] = 1.0f;
        }
    pMesh->ResizeQuadIndices(std::uint32_t(knBenchRingQuads * knBenchRings * 4));
    pMesh->ResizeIndices(std::uint32_t(knBenchRingQuads * knBenchRings * 6));
    std::uint32_t* pQuad = pMesh->m_pQuadIndices;
    std::uint32_t* pTri = pMesh->m_pIndices;
    for (int y = 0; y < knBenchRings; ++y)
        for (int x = 0; x < knBenchRingQuads; ++x)
        {
            // The corners run around the quad, and nx steps one ring up. For x = y = 0 they are 0,
            // 1, 52 and 51, giving triangles 0, 1, 52 and 0, 52, 51.
            const std::uint32_t a = std::uint32_t(y * nx + x), b = a + 1, c = b + std::uint32_t(nx), d = a + std::uint32_t(nx);
            for (std::uint32_t i : {a, b, c, d})
                *pQuad++ = i;
            for (std::uint32_t i : {a, b, c, a, c, d})
                *pTri++ = i;
        }
    return pMesh;
}

std::unique_ptr<SSkinMesh> MakeBenchCards(float fOffset)
{
    auto pMesh = std::make_unique<SSkinMesh>();
    pMesh->ResizeVertices(std::uint32_t(knBenchCards * 4));
    pMesh->ResizeQuadIndices(std::uint32_t(knBenchCards * 4));
    pMesh->ResizeIndices(std::uint32_t(knBenchCards * 6));
    for (int c = 0; c < knBenchCards; ++c)
    {
        // Twenty cards to a row, one unit apart: card 45 sits at column 5, row 2.
        const SVector3 vecCentre(fOffset + float(c % 20), float(c / 20), 5.0f);
        const float afCorners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int k = 0; k < 4; ++k)
        {
            SMeshVertex& v = pMesh->m_pVertices[c * 4 + k];
            v = SMeshVertex();
            v.m_vecPosition = vecCentre + SVector3(afCorners[k][0] * 0.3f, afCorners[k][1] * 0.3f, 0.0f);
            v.m_afTexCoords[0] = afCorners[k][0];
            v.m_afTexCoords[1] = afCorners[k][1];
            v.m_afLodData[3] = 1.0f;
            pMesh->m_pQuadIndices[c * 4 + k] = std::uint32_t(c * 4 + k);
        }
        const std::uint32_t b = std::uint32_t(c * 4);
        const std::uint32_t aTri[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
        std::copy(aTri, aTri + 6, pMesh->m_pIndices + c * 6);
    }
    return pMesh;
}

struct SBenchTree
{
    SBenchTree()
    {
        for (int i = 0; i < knBenchBranches; ++i)
        {
            m_apMeshes.push_back(MakeBenchBranch(float(i) * 3.0f));
            m_apMeshes.push_back(MakeBenchCards(float(i) * 3.0f));
        }
    }
    void Submit(CTreeGeometry& geometry) const
    {
        for (int i = 0; i < knBenchBranches; ++i)
            for (int k = 0; k < 2; ++k)
            {
                SGeometryBatch batch;
                batch.m_eGeometryType = k == 0 ? SGeometryBatch::Branches : SGeometryBatch::Leaves;
                // Branches get odd ids 1 to 15 and leaves even ids 2 to 16, so no material mixes
                // the two: i = 9 with k = 1 gives 1 + 1 * 2 + 1 = 4.
                batch.m_nMaterialId = 1 + (i % (knBenchMaterials / 2)) * 2 + k;
                batch.m_nPartIndex = i * 2 + k;
                batch.m_pMesh = m_apMeshes[std::size_t(i * 2 + k)].get();
                geometry.AddBatch(batch);
            }
    }
    std::vector<std::unique_ptr<SSkinMesh>> m_apMeshes;
};

// On Linux ru_maxrss is in kilobytes and is a high-water mark: it does not fall when memory is
// freed.
long PeakResidentKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Gathering, hierarchy build and finishing pass of a game export grouped by material.
void BM_TreeGeometryBuild(benchmark::State& state)
{
    const int nThreads = state.range(0) == 0 ? omp_get_num_procs() : int(state.range(0));
    // The thread count outlives this function, so the old one is kept and put back for the
    // benchmarks that follow.
    const int nOldThreads = omp_get_max_threads();
    omp_set_num_threads(nThreads);
    CTreeModel model;
    const SBenchTree tree;
    SExportOptions options;
    options.m_bGameExport = true;
    options.m_eAtlasInclude = 0;
    options.m_eGrouping = 1;
    // Read after the source meshes exist, so that they do not count as growth.
    const long nBefore = PeakResidentKilobytes();
    std::uint32_t uFaces = 0;
    for (auto _ : state)
    {
        CTreeGeometry geometry(model, options);
        tree.Submit(geometry);
        geometry.BuildLods();
        geometry.FinishHierarchy(geometry.m_sRoot, SVector3());
        uFaces = geometry.m_nFaceCount;
        benchmark::DoNotOptimize(uFaces);
    }
    const long nPeakGrowth = PeakResidentKilobytes() - nBefore;
    state.counters["threads"] = nThreads;
    state.counters["triangles"] = uFaces;
    // Growth of 50,000 kilobytes over 500,000 faces would give 102.4 bytes each; without faces the
    // counter is 0 instead of a division by zero.
    state.counters["peak_bytes_per_triangle"] = uFaces != 0 ? double(nPeakGrowth) * 1024.0 / uFaces : 0.0;
    omp_set_num_threads(nOldThreads);
}
BENCHMARK(BM_TreeGeometryBuild)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
