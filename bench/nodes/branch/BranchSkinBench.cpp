/*
 * Measures how many skin triangles per second CBranchNode::BuildSkinGeometry produces, on one
 * thread and on as many as there are processors. MakeBenchBranch writes a finished spine straight
 * into level zero of each pooled node, so no spine has to be computed and the timed loop contains
 * only skinning. SkinBranches gives each thread its own slice of the pool and adds up the
 * triangles that the nodes report.
 */
#include "nodes/branch/CBranchNode.h"

#include "framework/SSpinePoint.h"
#include "nodes/SNodeParameter.h"

#include <omp.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

namespace
{

// 10,000 skins per iteration of branches with 16 spine points and 12 vertices per ring (330
// triangles each). Nodes are reused from a small pool per thread, so after the first iteration
// the skins rebuild into storage they already own.
constexpr int knSkins = 10000;
// The pool size should not be a multiple of 7 without thought for the bends: 32 nodes in a slice
// cover all seven of them.
constexpr int knPoolPerThread = 32;
constexpr int knPoints = 16;

std::unique_ptr<CBranchNode> MakeBenchBranch(int nIndex)
{
    auto pNode = std::make_unique<CBranchNode>();
    std::vector<SSpinePoint>& aPoints = pNode->GetLevelZero().m_vSpinePoints;
    aPoints.resize(knPoints);
    // Seven bends occur, from straight to 0.12. The sideways offset grows with the square of the
    // point index: node 3 has a bend of 0.06, so its last point lies at X = 13.5 and Z = 7.5.
    const float fBend = 0.02f * float(nIndex % 7);
    for (int i = 0; i < knPoints; ++i)
    {
        // Runs from exactly 0 to exactly 1, which needs at least two points. The radius tapers
        // with it from 0.3 at the base to 0.06 at the tip; point 3 has f = 0.2 and a radius of
        // 0.252.
        const float f = float(i) / float(knPoints - 1);
        SSpinePoint& point = aPoints[std::size_t(i)];
        point.m_vecPosition = SVector3(fBend * float(i * i), 0.0f, 0.5f * float(i));
        point.m_fLength = 0.5f * float(i);
        point.m_fPositionFraction = f;
        point.m_fRadius = 0.3f * (1.0f - 0.8f * f);
    }
    pNode->SetRadius(0.3f);
    // Eleven segments around and 15 spans along the spine, at two triangles per quad, make the 330
    // triangles of a skin.
    pNode->GetParameters()[CBranchNode::R_SEGMENTS_RADIAL_ABSOLUTE].m_base.SetInt(11);
    pNode->GetParameters()[CBranchNode::R_SEGMENTS_SCALAR].m_base.SetFloat(1.0f);
    pNode->GetParameters()[CBranchNode::R_UV_MAPPING_V_SCALE].m_base.SetFloat(1.0f);
    pNode->GetParameters()[CBranchNode::R_SKIN_SMOOTH].m_base.SetFloat(0.5f);
    return pNode;
}

void SkinBranches(benchmark::State& state, int nThreads)
{
    std::vector<std::unique_ptr<CBranchNode>> apPool;
    for (int i = 0; i < nThreads * knPoolPerThread; ++i)
        apPool.push_back(MakeBenchBranch(i));
    const int nWas = omp_get_max_threads();
    omp_set_num_threads(nThreads);
    std::uint64_t uiTriangles = 0;
    for (auto _ : state)
    {
        std::uint64_t uiRound = 0;
#pragma omp parallel for schedule(static) reduction(+ : uiRound) num_threads(nThreads)
        for (int i = 0; i < knSkins; ++i)
        {
            // Thread 3 at i = 70 uses node 3 * 32 + 6 = 102. No other thread reaches that slice,
            // so a node is never rebuilt by two threads at once.
            CBranchNode& node = *apPool[std::size_t(omp_get_thread_num() * knPoolPerThread + i % knPoolPerThread)];
            node.BuildSkinGeometry(node.GetLevelZero(), 0.0f, 0);
            uiRound += node.GetLevelZero().m_sMainSkin.GetTriangleCount();
        }
        uiTriangles += uiRound;
    }
    // Restores the process-wide setting, so that benchmarks run later do not inherit this thread
    // count.
    omp_set_num_threads(nWas);
    state.counters["triangles/s"] = benchmark::Counter(double(uiTriangles), benchmark::Counter::kIsRate);
}

void BM_SkinBranchesOneThread(benchmark::State& state)
{
    SkinBranches(state, 1);
}

void BM_SkinBranchesAllThreads(benchmark::State& state)
{
    SkinBranches(state, omp_get_num_procs());
}

} // namespace

BENCHMARK(BM_SkinBranchesOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SkinBranchesAllThreads)->Unit(benchmark::kMillisecond)->UseRealTime();
