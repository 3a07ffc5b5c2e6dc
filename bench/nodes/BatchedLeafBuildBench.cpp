/*
 * Times CBatchedLeafNode::BuildBatches on a million leaves that all hang on one simple limb. The
 * setup fills the node's buckets directly with placements, spreading them evenly, so the timed
 * loop contains only the batch build. CBatchBenchLimb supplies the position and frame of a leaf
 * from a closed formula, which keeps the parent's part of the work small.
 */
#include "nodes/CBatchedLeafNode.h"

#include "framework/SMatrix3x3.h"
#include "framework/SVector3.h"
#include "nodes/SNodeParameter.h"
#include "nodes/SPropertyTemplate.h"

#include <omp.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include <benchmark/benchmark.h>

namespace
{
// 1,000,000 leaves per iteration on one upright limb, built with the built-in square mesh over
// the buckets the thread count gives, into meshes that an untimed first build allocated.
constexpr int knBatchedLeaves = 1000000;

class CBatchBenchLimb : public CNode
{
public:
    CNode* Clone() const override { return new CBatchBenchLimb; }
    const std::vector<QString>& GetSeedNames() const override
    {
        // The four empty tables are function statics because the interface returns references,
        // which must stay valid after the call. All limbs share them.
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
        // The angle is a fraction of a full turn. The rows are the sideways, upward and outward
        // directions, at right angles to each other: angle 0 gives (0, 1, 0), (0, 0, 1) and (1, 0,
        // 0), and a quarter turn points outward along +Y.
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

void BM_BuildBatchedLeaves(benchmark::State& state)
{
    CBatchBenchLimb limb;
    CBatchedLeafNode batch;
    batch.GetParameters()[CBatchedLeafNode::R_LOCAL_ORIENTATION_UNIFICATION].m_base.SetInt(4);
    batch.GetParameters()[CBatchedLeafNode::R_DEFORMATION_CURL].m_base.SetFloat(0.2f);
    batch.GetLeafTypes().resize(1);
    int nPerThread = 1;
    int nBuckets = 12;
    // The bucket list is sized from nBuckets after this call, and the modulo below uses the same
    // value, so every index stays inside the list.
    CBatchedLeafNode::BucketLayout(omp_get_max_threads(), nPerThread, nBuckets);
    batch.GetBuckets().resize(std::size_t(nBuckets));
    for (SLeafBucket& bucket : batch.GetBuckets())
        bucket.m_aTypeBatches.resize(1);
    for (int i = 0; i < knBatchedLeaves; ++i)
    {
        // Dealing the leaves out in turn keeps bucket sizes within one of each other. With 12
        // buckets, leaf 25 goes to bucket 1.
        SLeafBucket& bucket = batch.GetBuckets()[std::size_t(i % nBuckets)];
        SLeafPlacement placement;
        // The divisors 1009 and 37 share no factor, so a pair of position and turn repeats only
        // after 37,333 leaves. Leaf 1010 sits at 1/1009 with a turn of 11/37.
        placement.m_fPositionAlong = float(i % 1009) / 1009.0f;
        placement.m_fCurvePosition = placement.m_fPositionAlong;
        placement.m_fTurn = float(i % 37) / 37.0f;
        placement.m_pParent = &limb;
        placement.m_nSeedBase = i;
        bucket.m_aPlacements.push_back(placement);
        // The count must rise with each placement added, so that the bucket's single type batch
        // matches its list.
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
// Real time is used because the CPU time of the main thread alone would not show what other
// threads do.
BENCHMARK(BM_BuildBatchedLeaves)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
