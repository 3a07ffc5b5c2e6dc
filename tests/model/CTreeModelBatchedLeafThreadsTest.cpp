/*
 * Builds batched leaves on the branches of a small tree and checks how they are spread over
 * buckets. The fixture adds a leaf generator to the trunk and branches set up by its base class,
 * so AddLeaves has to run before a test uses m_pLeaves. One test flattens the vertices of the
 * buckets into a list of floats and compares builds on one and eight threads; the other recomputes
 * once and checks each placement's bucket against its parent's index.
 */
#include "model/CTreeModel.h"

#include "framework/SMeshVertex.h"
#include "framework/ZelMultiProperty.h"
#include "mesh/SSkinMesh.h"
#include "model/generators/CGenerator.h"
#include "nodes/batchedleaf/CBatchedLeafNode.h"
#include "tests/model/BranchModelSetup.h"
#include "tests/support/ThreadCountRuns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// The vertex words of every bucket's leaves, bucket by bucket, and how many buckets hold leaves.
struct SLeafThreadsWords
{
    std::vector<float> m_afWords;
    int m_nFilledBuckets = 0;
};

SLeafThreadsWords LeafThreadsWords(const CGenerator& leaves)
{
    SLeafThreadsWords result;
    const auto* pBatch = dynamic_cast<const CBatchedLeafNode*>(leaves.GetBatchNode());
    // A fatal assertion cannot be used in a function that returns a value, so a failed cast yields
    // an empty result, which the caller's emptiness check then rejects.
    EXPECT_NE(pBatch, nullptr);
    if (pBatch == nullptr)
        return result;
    for (const SLeafBucket& bucket : pBatch->GetBuckets())
    {
        bool bFilled = false;
        for (const SLeafTypeBatch& typeBatch : bucket.m_aTypeBatches)
        {
            const SSkinMesh& mesh = typeBatch.m_main.m_mesh;
            const auto* pWords = reinterpret_cast<const float*>(mesh.m_pVertices);
            result.m_afWords.insert(result.m_afWords.end(), pWords,
                                    pWords + std::size_t(mesh.m_uiNumVertices) * SMeshVertex::knWords);
            // One non-empty type batch is enough, and a bucket with several still counts once.
            bFilled = bFilled || mesh.m_uiNumVertices > 0;
        }
        result.m_nFilledBuckets += bFilled ? 1 : 0;
    }
    return result;
}
// The trunk and branches with batched leaves on the branches.
class CBatchedLeafThreadsTest : public CTrunkAndBranchesTest
{
protected:
    void AddLeaves(float fBranches, float fLeavesPerBranch)
    {
        ASSERT_NO_FATAL_FAILURE(SetGeneratorNumber(m_pBranches, u"Generation:Absolute:Number", fBranches));
        m_assets.AddMaterial("Leaf", 2);
        m_pLeaves = AddTestGenerator(m_document.GetModel(),
                                     SGeneratorSetup(QStringLiteral("BatchedLeaf"), m_pBranches, 3, 40));
        ASSERT_NE(m_pLeaves, nullptr);
        ASSERT_NO_FATAL_FAILURE(SetGeneratorNumber(m_pLeaves, u"Generation:Absolute:Number", fLeavesPerBranch));
    }

    CGenerator* m_pLeaves = nullptr;
};
} // namespace

// Leaves spread over many branches land in the same buckets, in the same order, on any thread count.
TEST_F(CBatchedLeafThreadsTest, BatchedLeavesOnManyBranchesDoNotDependOnTheThreadCount)
{
    ASSERT_NO_FATAL_FAILURE(AddLeaves(24.0f, 5.0f));
    CGenerator* pLeaves = m_pLeaves;
    ASSERT_NO_FATAL_FAILURE(SetGeneratorNumber(pLeaves, u"Season:Drop time", 1.0f));
    auto* pRows = dynamic_cast<ZelMultiProperty*>(pLeaves->FindProperty(u"Leaves:Type"));
    ASSERT_NE(pRows, nullptr);
    // Row 0 must exist before its cell is fetched below.
    if (pRows->GetRowCount() == 0)
        pRows->AddRow();
    // 2 is the id AddLeaves gave the "Leaf" material.
    pRows->GetChild(0, 0)->SetInt(2);
    const auto [one, eight] = BuildOnOneAndEightThreads([&] {
        EXPECT_TRUE(RecomputeAll());
        return LeafThreadsWords(*pLeaves);
    });
    // With a single filled bucket, the order across buckets would go untested.
    EXPECT_GT(one.m_nFilledBuckets, 1);
    EXPECT_EQ(one.m_nFilledBuckets, eight.m_nFilledBuckets);
    // Equal sizes keep memcmp within both arrays; it compares bits, so even 0.0 and -0.0 would
    // differ.
    ASSERT_EQ(one.m_afWords.size(), eight.m_afWords.size());
    ASSERT_FALSE(one.m_afWords.empty());
    EXPECT_EQ(std::memcmp(one.m_afWords.data(), eight.m_afWords.data(), one.m_afWords.size() * sizeof(float)), 0);
}

// The parents are cut into eight runs; the k-th parent of a run (from 0) fills the run's bucket
// (k + 1) modulo the buckets per run, and a bucket holds its parents' leaves in the parents' order.
TEST_F(CBatchedLeafThreadsTest, BatchedLeavesFillTheBucketsOfTheirParentsRunInOrder)
{
    ASSERT_NO_FATAL_FAILURE(AddLeaves(21.0f, 3.0f));
    CGenerator* pLeaves = m_pLeaves;
    EXPECT_TRUE(RecomputeAll());
    const auto* pBatch = dynamic_cast<const CBatchedLeafNode*>(pLeaves->GetBatchNode());
    ASSERT_NE(pBatch, nullptr);

    constexpr int knRuns = 8;
    int nPerRun = 0;
    int nBuckets = 0;
    CBatchedLeafNode::BucketLayout(knRuns, nPerRun, nBuckets);
    const std::vector<CNode*>& apParents = m_pBranches->GetNodes();
    const int nParents = int(apParents.size());
    // More parents than buckets means at least one run wraps round and puts two parents in one
    // bucket.
    ASSERT_GT(nParents, knRuns * nPerRun);
    ASSERT_EQ(int(pBatch->GetBuckets().size()), nBuckets);
    std::size_t uPlacements = 0;
    for (int b = 0; b < nBuckets; ++b)
    {
        SCOPED_TRACE(b);
        const int r = b / nPerRun;
        // The first nParents % knRuns runs take one extra parent. With 21 parents, runs 0 to 4
        // hold three and runs 5 to 7 two, so run 5 starts at 5 * 2 + 5 = 15.
        const int nFirst = r * (nParents / knRuns) + std::min(r, nParents % knRuns);
        int nLast = -1;
        for (const SLeafPlacement& placement : pBatch->GetBuckets()[std::size_t(b)].m_aPlacements)
        {
            const auto it = std::find(apParents.begin(), apParents.end(), placement.m_pParent);
            ASSERT_NE(it, apParents.end());
            const int nParent = int(it - apParents.begin());
            // With two buckets per run, a run's parents 0, 1 and 2 go to its buckets 1, 0 and 1.
            EXPECT_EQ(b, r * nPerRun + (nParent - nFirst + 1) % nPerRun) << nParent;
            // Equality is allowed because one parent can place several leaves in a row.
            EXPECT_GE(nParent, nLast);
            nLast = nParent;
            ++uPlacements;
        }
    }
    // Shows that the loops did check placements, and that some parent carries more than one leaf.
    EXPECT_GT(uPlacements, std::size_t(nParents));
}
