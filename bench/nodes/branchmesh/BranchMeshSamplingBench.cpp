/*
 * Times surface sampling and mask testing on a generated branch mesh. The constructor of the mesh
 * class fills the vertex and index arrays and ends by building the surface table, all before
 * timing starts. The loop then asks for one frame per sample and passes its position and third row
 * to the terrain mask test, counting the samples that pass.
 */
#include "nodes/branchmesh/CBranchMeshNode.h"

#include "assets/SAssetMask.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"

#include <cmath>
#include <cstdint>

#include <benchmark/benchmark.h>

namespace
{
// A wavy sheet of 200,000 triangles as the sampling mesh of a placed branch mesh.
class CBenchBranchMesh : public CBranchMeshNode
{
public:
    CBenchBranchMesh()
    {
        constexpr std::uint32_t knSide = 317; // 316 x 316 quads, 199,712 triangles
        m_cMeshCopy.ResizeVertices(knSide * knSide);
        for (std::uint32_t y = 0; y < knSide; ++y)
        {
            for (std::uint32_t x = 0; x < knSide; ++x)
            {
                SMeshVertex& vertex = m_cMeshCopy.m_pVertices[y * knSide + x];
                vertex.Init();
                // A sine times a cosine stays within -1 and 1, which is the local Z range set
                // below; a taller wave needs a wider range there.
                vertex.m_vecPosition = SVector3(float(x), float(y), std::sin(float(x) * 0.1f) * std::cos(float(y) * 0.07f));
                // Dividing by 316, not 317, makes the last column exactly 1.
                vertex.m_afTexCoords[0] = float(x) / float(knSide - 1);
                vertex.m_afTexCoords[1] = float(y) / float(knSide - 1);
                m_cMeshCopy.m_pVertexExtras[y * knSide + x].Init();
            }
        }
        m_cMeshCopy.ResizeIndices((knSide - 1) * (knSide - 1) * 6);
        std::uint32_t* pIndex = m_cMeshCopy.m_pIndices;
        // Quads start only in rows and columns that have a neighbour after them, so the last row
        // and column are left out.
        for (std::uint32_t y = 0; y + 1 < knSide; ++y)
        {
            for (std::uint32_t x = 0; x + 1 < knSide; ++x)
            {
                // Corner a has b one row further on. For x = 2, y = 1, a is 319 and b is 636,
                // giving the triangles 319, 320, 636 and 320, 637, 636.
                const std::uint32_t a = y * knSide + x;
                const std::uint32_t b = a + knSide;
                for (const std::uint32_t i : {a, a + 1, b, a + 1, b + 1, b})
                    *pIndex++ = i;
            }
        }
        m_fMinLocalZ = -1.0f;
        m_fMaxLocalZ = 1.0f;
        SetState(NS_VALID_POSITION, true);
        BuildSurfaceTable();
    }
};

// One million child frames per iteration, each tested against a terrain mask with jitter.
void BM_BranchMeshSurfaceSampling(benchmark::State& state)
{
    CBenchBranchMesh mesh;
    SAssetMask mask;
    mask.MinElevation = 0.2f;
    mask.MaxElevation = 0.8f;
    mask.Fuzziness = 0.05f;
    constexpr int knSamples = 1000000;
    std::int64_t nPassed = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < knSamples; ++i)
        {
            SVector3 vecPosition;
            SMatrix3x3 matFrame;
            // The two divisors are different primes, so a pair of a and b repeats only after 9973
            // * 7919 = 78,976,187 samples, far more than one iteration takes. Both values stay
            // below 1.
            const float a = float(i % 9973) / 9973.0f;
            const float b = float(i % 7919) / 7919.0f;
            // A sample without a frame skips the mask test but still counts as an item in the
            // reported rate.
            if (!mesh.SampleSurfaceFrame(a, b, vecPosition, matFrame, std::uint32_t(i), nullptr, false))
                continue;
            // Each sample starts from its own cursor, 0 to 9998, so whatever the test does to it
            // is not carried to the next sample.
            std::uint32_t uiCursor = std::uint32_t(i) % 9999u;
            nPassed += mesh.PassesTerrainMask(vecPosition, matFrame.GetRow(2), SVector3(0.0f, 0.0f, 1.0f), mask,
                                              nullptr, &uiCursor)
                           ? 1
                           : 0;
        }
    }
    benchmark::DoNotOptimize(nPassed);
    state.SetItemsProcessed(state.iterations() * knSamples);
}
BENCHMARK(BM_BranchMeshSurfaceSampling)->Unit(benchmark::kMillisecond);
} // namespace
