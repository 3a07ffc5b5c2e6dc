/*
 * Times CCageNode refining a closed torus of quads at subdivision level 2, for a large cage, a
 * small one and a large one whose connectivity keeps changing. The torus acts as the participant:
 * it hands out its face records and offers the skin from which the benchmarks read the result.
 * Each iteration calls ComputeSpine, AddParticipant and RefineCage in that order on the same cage.
 */
#include "nodes/cage/CCageNode.h"

#include "nodes/SCageFace.h"
#include "nodes/cap/CCapNode.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace
{
// A closed torus of control quads handed to the cage by one participant.
class CCageBenchTorus : public CCapNode
{
public:
    // Makes nAround * nAcross faces, each with its own copy of its four corners. Neighbouring
    // faces are tied together only by equal corner positions, not by shared indices.
    CCageBenchTorus(int nAround, int nAcross)
    {
        // The remainders close the torus exactly: i = nAround is computed as i = 0, so both sides
        // of the seam get identical floats. Without them the cosine and sine of a full turn could
        // differ slightly from those of zero. The distance from the axis runs from 7 to 13.
        const auto point = [&](int i, int j) {
            const float a = 2.0f * std::numbers::pi_v<float> * float(i % nAround) / float(nAround);
            const float b = 2.0f * std::numbers::pi_v<float> * float(j % nAcross) / float(nAcross);
            const float r = 10.0f + 3.0f * std::cos(b);
            return SVector3(r * std::cos(a), r * std::sin(a), 3.0f * std::sin(b));
        };
        for (int i = 0; i < nAround; ++i)
            for (int j = 0; j < nAcross; ++j)
            {
                SCageFace& face = m_aFaces.emplace_back();
                face.m_pOwner = this;
                // The corners go round the quad in order. An index may reach nAround or nAcross
                // here, which the point function wraps.
                const int aiCorners[4][2] = {{i, j}, {i + 1, j}, {i + 1, j + 1}, {i, j + 1}};
                for (int c = 0; c < 4; ++c)
                {
                    const SVector3 p = point(aiCorners[c][0], aiCorners[c][1]);
                    SCageFace::SCorner& corner = face.m_aCorners[c];
                    corner.m_afPosition[0] = p.x;
                    corner.m_afPosition[1] = p.y;
                    corner.m_afPosition[2] = p.z;
                    // Texture coordinates are not wrapped as positions are: with 200 quads around,
                    // the last one runs from 0.995 to 1 instead of back to 0.
                    corner.m_afTexCoords[0] = float(aiCorners[c][0]) / float(nAround);
                    corner.m_afTexCoords[1] = float(aiCorners[c][1]) / float(nAcross);
                    corner.m_fRelaxWeight = 1.0f;
                }
            }
    }
    bool IsSubdivisionParticipant() const override { return true; }
    // The pointer is to the torus's own list, so the torus must stay alive while a cage uses it.
    // The benchmarks declare the torus before the cage, so the cage is destroyed first.
    const std::vector<SCageFace>* GetCageRecords() const override { return &m_aFaces; }
    // Only channel 0 has a skin; other channels get null.
    SSkinMesh* GetSubdivisionSkin(int nChannel) override { return nChannel == 0 ? &m_skin : nullptr; }

    std::vector<SCageFace> m_aFaces;
    SSkinMesh m_skin;
};
} // namespace

// About 20,000 control quads refined twice, relaxed and written back.
static void BM_CageRefineLevelTwo(benchmark::State& state)
{
    CCageBenchTorus torus(200, 100);
    CCageNode cage;
    cage.GetParameters()[CCageNode::R_SUBDIVISION_LEVEL].m_base.SetInt(2);
    for (auto _ : state)
    {
        cage.ComputeSpine();
        cage.AddParticipant(&torus);
        cage.RefineCage();
        benchmark::DoNotOptimize(torus.m_skin.m_uiNumVertices);
    }
    // Four indices make one quad. The count is that of the last refinement.
    state.counters["quads"] = double(torus.m_skin.m_uiNumQuadIndices / 4);
}
BENCHMARK(BM_CageRefineLevelTwo)->Unit(benchmark::kMillisecond);

// A cage of 96 quads, as one small limb hands over: the refinement must not pay for threads it
// cannot use.
static void BM_CageRefineSmallCage(benchmark::State& state)
{
    CCageBenchTorus torus(12, 8);
    CCageNode cage;
    cage.GetParameters()[CCageNode::R_SUBDIVISION_LEVEL].m_base.SetInt(2);
    for (auto _ : state)
    {
        cage.ComputeSpine();
        cage.AddParticipant(&torus);
        cage.RefineCage();
        benchmark::DoNotOptimize(torus.m_skin.m_uiNumVertices);
    }
}
BENCHMARK(BM_CageRefineSmallCage)->Unit(benchmark::kMicrosecond);

// The same size of cage, its connectivity new at every refinement: the topology is built each time.
static void BM_CageRefineLevelTwoNewTopology(benchmark::State& state)
{
    // 20,000 and 19,900 quads: nearly the same work, but connectivity that differs.
    CCageBenchTorus first(200, 100);
    CCageBenchTorus second(199, 100);
    CCageNode cage;
    cage.GetParameters()[CCageNode::R_SUBDIVISION_LEVEL].m_base.SetInt(2);
    bool bFirst = true;
    for (auto _ : state)
    {
        // The two tori take turns, so no refinement gets the same torus as the one before it.
        CCageBenchTorus& torus = bFirst ? first : second;
        bFirst = !bFirst;
        cage.ComputeSpine();
        cage.AddParticipant(&torus);
        cage.RefineCage();
        benchmark::DoNotOptimize(torus.m_skin.m_uiNumVertices);
    }
}
BENCHMARK(BM_CageRefineLevelTwoNewTopology)->Unit(benchmark::kMillisecond);
