#include "nodes/batchedleaf/CBatchedLeafNode.h"

#include "bench/nodes/UprightBenchLimb.h"
#include "nodes/SNodeParameter.h"

#include <omp.h>

#include <cstdint>

#include <benchmark/benchmark.h>

namespace
{
// 1,000,000 leaves per iteration on one upright limb, built with the built-in square mesh over
// the buckets the thread count gives, into meshes that an untimed first build allocated.
constexpr int knBatchedLeaves = 1000000;

void BM_BuildBatchedLeaves(benchmark::State& state)
{
    CUprightBenchLimb limb;
    CBatchedLeafNode batch;
    batch.GetParameters()[CBatchedLeafNode::R_LOCAL_ORIENTATION_UNIFICATION].m_base.SetInt(4);
    batch.GetParameters()[CBatchedLeafNode::R_DEFORMATION_CURL].m_base.SetFloat(0.2f);
    batch.GetLeafTypes().resize(1);
    int nPerThread = 1;
    int nBuckets = 12;
    CBatchedLeafNode::BucketLayout(omp_get_max_threads(), nPerThread, nBuckets);
    batch.GetBuckets().resize(std::size_t(nBuckets));
    for (SLeafBucket& bucket : batch.GetBuckets())
        bucket.m_aTypeBatches.resize(1);
    for (int i = 0; i < knBatchedLeaves; ++i)
    {
        SLeafBucket& bucket = batch.GetBuckets()[std::size_t(i % nBuckets)];
        SLeafPlacement placement;
        placement.m_fPositionAlong = float(i % 1009) / 1009.0f;
        placement.m_fCurvePosition = placement.m_fPositionAlong;
        placement.m_fTurn = float(i % 37) / 37.0f;
        placement.m_pParent = &limb;
        placement.m_nSeedBase = i;
        bucket.m_aPlacements.push_back(placement);
        ++bucket.m_aTypeBatches[0].m_nLeafCount;
    }
    // The first build allocates the meshes; the timed ones rebuild into them.
    batch.BuildBatches(nullptr);
    for (auto _ : state)
    {
        batch.BuildBatches(nullptr);
        benchmark::DoNotOptimize(batch.GetBatchLeafCount());
    }
    state.SetItemsProcessed(state.iterations() * knBatchedLeaves);
}
BENCHMARK(BM_BuildBatchedLeaves)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
