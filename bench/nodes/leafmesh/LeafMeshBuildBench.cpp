/*
 * Times the placing and building of leaf meshes on one limb, with one thread or with one per
 * processor. BuildLeaves fills a pool of leaves, attaches them to the limb and rebuilds them over
 * and over in the timed loop. Afterwards it restores the OpenMP thread count and detaches the
 * leaves.
 */
#include "nodes/leafmesh/CLeafMeshNode.h"

#include "bench/nodes/UprightBenchLimb.h"
#include "nodes/SNodeParameter.h"

#include <omp.h>

#include <cstdint>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

namespace
{

// 100,000 leaves per iteration, placed and built with the built-in square mesh, a little curl and
// sky influence. Leaves are reused from a pool per thread, so after the first iteration they
// rebuild into storage they already own.
constexpr int knLeaves = 100000;
constexpr int knLeavesPerThread = 256;

// A leaf mesh whose placement the benchmark sets.
class CBenchLeaf : public CLeafMeshNode
{
public:
    // Spreads the leaves over the limb by remainders, both results staying below 1. Index 100
    // gives 3 / 97, about 0.031, and 9 / 13, about 0.692. As 97 and 13 share no factor, a pair
    // repeats only after 1,261 leaves.
    void Place(int nIndex)
    {
        m_fAbsoluteStartPercent = float(nIndex % 97) / 97.0f;
        m_fAngleStartPercent = float(nIndex % 13) / 13.0f;
        SetSeedId(std::uint32_t(nIndex));
        m_aParameters[R_LOCAL_ORIENTATION_UNIFICATION].m_base.SetInt(4);
        m_aParameters[R_DEFORMATION_CURL].m_base.SetFloat(0.1f);
        m_aParameters[R_LOCAL_ORIENTATION_SKY_INFLUENCE].m_base.SetFloat(0.3f);
    }
};

void BuildLeaves(benchmark::State& state, int nThreads)
{
    CUprightBenchLimb limb;
    std::vector<std::unique_ptr<CBenchLeaf>> apPool;
    for (int i = 0; i < nThreads * knLeavesPerThread; ++i)
    {
        apPool.push_back(std::make_unique<CBenchLeaf>());
        apPool.back()->Place(i);
        limb.AddChild(apPool.back().get(), true);
    }
    const int nWas = omp_get_max_threads();
    omp_set_num_threads(nThreads);
    std::uint64_t uiLeaves = 0;
    for (auto _ : state)
    {
        std::uint64_t uiRound = 0;
#pragma omp parallel for schedule(static) reduction(+ : uiRound) num_threads(nThreads)
        for (int i = 0; i < knLeaves; ++i)
        {
            // Each thread has 256 leaves to itself, so no two threads build the same one. Thread 2
            // at i = 1000 takes 2 * 256 + 232 = 744. The pool must hold 256 leaves for each thread
            // in the team.
            CBenchLeaf& leaf = *apPool[std::size_t(omp_get_thread_num() * knLeavesPerThread + i % knLeavesPerThread)];
            leaf.ComputeSpine();
            leaf.BuildGeometry(0xff);
            // A leaf that ends up without vertices adds nothing to the rate.
            uiRound += leaf.GetLod0().m_main.m_uiNumVertices > 0 ? 1u : 0u;
        }
        uiLeaves += uiRound;
    }
    omp_set_num_threads(nWas);
    // The pool is destroyed before the limb, which was given plain pointers, so each leaf is
    // detached while it still exists.
    for (auto& pLeaf : apPool)
        limb.RemoveChild(pLeaf.get(), true);
    state.counters["leaves/s"] = benchmark::Counter(double(uiLeaves), benchmark::Counter::kIsRate);
}

void BM_BuildLeafMeshesOneThread(benchmark::State& state)
{
    BuildLeaves(state, 1);
}

void BM_BuildLeafMeshesAllThreads(benchmark::State& state)
{
    BuildLeaves(state, omp_get_num_procs());
}

} // namespace

BENCHMARK(BM_BuildLeafMeshesOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BuildLeafMeshesAllThreads)->Unit(benchmark::kMillisecond)->UseRealTime();
