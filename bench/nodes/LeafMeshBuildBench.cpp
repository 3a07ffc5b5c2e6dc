/*
 * Measures how many separate leaf meshes can be built per second, on one thread and on as many
 * threads as there are processors. Both benchmarks go through BuildLeaves, which places a pool of
 * leaves on one limb and then rebuilds them over and over, running the spine step and then the
 * geometry step for each. Every thread works only on its own slice of the pool, so the leaves need
 * no locking between threads. The links to the limb and the OpenMP thread setting are undone after
 * the loop.
 */
#include "nodes/CLeafMeshNode.h"

#include "framework/SMatrix3x3.h"
#include "framework/SVector3.h"
#include "nodes/SNodeParameter.h"
#include "nodes/SPropertyTemplate.h"

#include <omp.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

namespace
{

// 100,000 leaves per iteration, placed and built with the built-in square mesh, a little curl and
// sky influence. Leaves are reused from a pool per thread, so after the first iteration they
// rebuild into storage they already own.
constexpr int knLeaves = 100000;
// With one thread, an iteration of 100,000 builds goes over these 256 leaves about 390 times.
constexpr int knPoolPerThread = 256;

// An upright limb of length 10: a child sits at height 10 x position, facing out at its angle.
class CBenchLimb : public CNode
{
public:
    CNode* Clone() const override { return new CBenchLimb; }
    const std::vector<QString>& GetSeedNames() const override
    {
        static const std::vector<QString> s_astrNames;
        return s_astrNames;
    }
    const std::vector<SPropertyTemplate>& GetPropertyTemplates() const override
    {
        static const std::vector<SPropertyTemplate> s_aRecords;
        return s_aRecords;
    }
    const std::vector<int>& GetPropertyOrder() const override
    {
        static const std::vector<int> s_anOrder;
        return s_anOrder;
    }
    std::map<QString, int>& GetPropertyNameMap() const override
    {
        static std::map<QString, int> s_mapNames;
        return s_mapNames;
    }
    float GetLength() const override { return 10.0f; }
    bool GetAttachmentFrame(float fPosition, float fAngle, int, SVector3& vecPosition, SMatrix3x3& matFrame,
                            SMatrix3x3& matParentFrame, float& fAttachValue, float& fAttachRadius, void*, std::uint32_t,
                            CGenerator*, bool) override
    {
        // Turns the angle from a fraction of a turn into radians. At 0.5 the outward row points
        // along -X and the sideways row along -Y, while the up row stays +Z.
        const float a = fAngle * 6.2831855f;
        vecPosition = SVector3(0.0f, 0.0f, 10.0f * fPosition);
        matFrame.SetRow(0, SVector3(-std::sin(a), std::cos(a), 0.0f));
        matFrame.SetRow(1, SVector3(0.0f, 0.0f, 1.0f));
        matFrame.SetRow(2, SVector3(std::cos(a), std::sin(a), 0.0f));
        matParentFrame = matFrame;
        fAttachValue = fPosition;
        fAttachRadius = 0.0f;
        return true;
    }
};

// A leaf mesh whose placement the benchmark sets.
class CBenchLeaf : public CLeafMeshNode
{
public:
    void Place(int nIndex)
    {
        // Both fractions stay below 1, and since 97 and 13 share no factor the pair repeats only
        // after 1,261 leaves. Index 100 gives 3/97 along the limb and 9/13 of a turn.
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
    CBenchLimb limb;
    std::vector<std::unique_ptr<CBenchLeaf>> apPool;
    // The pool has to hold a full slice for each thread, because the loop below computes its index
    // from the thread number.
    for (int i = 0; i < nThreads * knPoolPerThread; ++i)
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
            // Slices do not overlap: thread 2 at i = 300 takes leaf 2 * 256 + 44 = 556. The
            // num_threads clause keeps the thread number below nThreads, and so the index inside
            // the pool.
            CBenchLeaf& leaf = *apPool[std::size_t(omp_get_thread_num() * knPoolPerThread + i % knPoolPerThread)];
            leaf.ComputeSpine();
            leaf.BuildGeometry(0xff);
            // Only a leaf that ended up with vertices is counted, so empty builds do not raise the
            // rate. The reduction gives each thread a private sum.
            uiRound += leaf.GetLod0().m_main.m_uiNumVertices > 0 ? 1u : 0u;
        }
        uiLeaves += uiRound;
    }
    omp_set_num_threads(nWas);
    // The pool is destroyed before the limb, so the leaves are unlinked while both still exist.
    for (auto& pLeaf : apPool)
        limb.RemoveChild(pLeaf.get(), true);
    // The total covers all iterations, and the library divides it by the elapsed time, which is
    // wall-clock time for these benchmarks.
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
