#include "model/document/CTreeDocument.h"

#include "framework/SBox.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "tests/support/SampleTree.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <cstdint>
#include <vector>

namespace
{

// Every node's seed counters, generator by generator in the model's order.
std::vector<std::uint32_t> SeedCounters(CTreeModel& model)
{
    std::vector<std::uint32_t> auCounters;
    for (CGenerator* pGenerator : model.GetGenerators())
    {
        const int nSeeds = int(pGenerator->GetSeedRecords().size());
        for (CNode* pNode : pGenerator->GetNodes())
        {
            if (pNode == nullptr)
                continue;
            for (int s = 0; s < nSeeds; ++s)
            {
                const std::uint32_t* pCounter = pNode->GetSeedCounter(s);
                auCounters.push_back(pCounter != nullptr ? *pCounter : 0u);
            }
        }
    }
    return auCounters;
}

// Every node's bounds after the compute, generator by generator.
std::vector<SBox> NodeBounds(CTreeModel& model)
{
    std::vector<SBox> aBoxes;
    for (CGenerator* pGenerator : model.GetGenerators())
    {
        for (CNode* pNode : pGenerator->GetNodes())
        {
            if (pNode == nullptr)
                continue;
            SBox box;
            pNode->GetBoundingBox(box);
            aBoxes.push_back(box);
        }
    }
    return aBoxes;
}

struct SThreadsRun
{
    std::vector<std::uint32_t> m_auLoadedSeeds;
    std::vector<std::uint32_t> m_auComputedSeeds;
    std::vector<SBox> m_aBounds;
};

} // namespace

// The nodes read from a file draw their seeds together, and the children a compute places draw
// theirs after all their parents are placed, on as many threads as there are: one thread or
// eight, the seeds and the computed tree are the same.
TEST(CTreeDocumentThreads, ASampleReadsAndComputesAlikeOnOneAndEightThreads)
{
    const int nPrevious = omp_get_max_threads();
    const int nPreviousDynamic = omp_get_dynamic();
    // Teams of the size asked for, whatever the machine's load.
    omp_set_dynamic(0);
    std::vector<SThreadsRun> aRuns;
    for (const int nThreads : {1, 8})
    {
        omp_set_num_threads(nThreads);
        SSampleTree tree;
        ASSERT_TRUE(tree.Load("VFX/Oak.avp"));
        SThreadsRun run;
        run.m_auLoadedSeeds = SeedCounters(tree.Model());
        tree.Model().SetComputeDisabled(false);
        ASSERT_TRUE(tree.Model().ComputeHeadless(0));
        run.m_auComputedSeeds = SeedCounters(tree.Model());
        run.m_aBounds = NodeBounds(tree.Model());
        aRuns.push_back(run);
    }
    omp_set_num_threads(nPrevious);
    omp_set_dynamic(nPreviousDynamic);
    ASSERT_EQ(aRuns.size(), 2u);
    EXPECT_FALSE(aRuns[0].m_auLoadedSeeds.empty());
    // The compute placed children anew, which drew seeds of their own.
    EXPECT_NE(aRuns[0].m_auComputedSeeds, aRuns[0].m_auLoadedSeeds);
    EXPECT_EQ(aRuns[0].m_auLoadedSeeds, aRuns[1].m_auLoadedSeeds);
    EXPECT_EQ(aRuns[0].m_auComputedSeeds, aRuns[1].m_auComputedSeeds);
    EXPECT_EQ(aRuns[0].m_aBounds, aRuns[1].m_aBounds);
}
