/*
 * Runs a generator's node compute without a model and checks its results, its message lists and
 * its dirty state. A compute goes through ResetForCompute, PrepareCompute and then ComputeNodes,
 * called until it reports finished, while a box and a changed flag gather the outcome. The tests
 * vary the OpenMP thread count; unless the generator is skipped, each node must be computed once,
 * whether the nodes run serially, in parallel or with stops in between. Thread settings outlast a
 * test, so each test that changes them puts them back.
 */
#include "model/generators/CGenerator.h"

#include "framework/SBox.h"
#include "framework/ZelTimer.h"
#include "model/SGenerationMessageQueue.h"
#include "scene/forces/CForceObject.h"
#include "tests/model/GeneratorTestNode.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <chrono>
#include <vector>

namespace
{
// Sets the OpenMP thread count for one test and restores it.
class CScopedThreadCount
{
public:
    // The old count is read in the initializer, before the body changes it. Objects may be nested:
    // they are destroyed in reverse order, so a later one first brings back the count of the
    // earlier one.
    explicit CScopedThreadCount(int nThreads) : m_nSaved(omp_get_max_threads()) { omp_set_num_threads(nThreads); }
    ~CScopedThreadCount() { omp_set_num_threads(m_nSaved); }
    CScopedThreadCount(const CScopedThreadCount&) = delete;
    CScopedThreadCount& operator=(const CScopedThreadCount&) = delete;

private:
    int m_nSaved;
};

// One whole compute without slicing: ComputeNodes until it reports finished.
void ComputeAll(CGenerator& generator, SBox& boxBounds, bool& bChanged, int* pCalls = nullptr)
{
    const std::vector<CForceObject*> apForces;
    ZelTimer sliceTimer;
    ZelTimer computeTimer;
    computeTimer.Start();
    generator.ResetForCompute();
    generator.PrepareCompute(true);
    bool bFinished = false;
    int nCalls = 0;
    // The call limit keeps a compute that never finishes from hanging the test run.
    while (!bFinished && nCalls < 100000)
    {
        generator.ComputeNodes(boxBounds, apForces, bChanged, sliceTimer, bFinished, computeTimer, false);
        ++nCalls;
    }
    if (pCalls != nullptr)
        *pCalls = nCalls;
}

// What one run leaves behind, in a form two runs can be compared by. A message is kept as its
// number and how many objects it names; the objects themselves belong to one run's nodes, so their
// pointers would differ.
struct SComputeResult
{
    SBox m_box;
    bool m_bChanged = false;
    std::vector<int> m_anComputes;
    std::vector<std::pair<int, std::size_t>> m_aMessages;
};

// The thread count is set before the generator exists, so construction and compute both see it.
// The clean-up object is declared after the generator and is therefore destroyed before it.
SComputeResult ComputeWithThreads(int nThreads, int nNodes)
{
    CScopedThreadCount threads(nThreads);
    CGeneratorTestApp app;
    STestNodeClass nodeClass;
    nodeClass.m_uPostEvery = 7;
    CGeneratorTestNode templateNode(&nodeClass);
    CGenerator generator(nullptr, &templateNode);
    EnsureGeneratorProperties(generator);
    CScopedNodeCleanup cleanup(generator);
    const std::vector<CGeneratorTestNode*> apNodes = AddTestNodes(generator, nNodes);
    SComputeResult result;
    ComputeAll(generator, result.m_box, result.m_bChanged);
    for (const CGeneratorTestNode* pNode : apNodes)
        result.m_anComputes.push_back(pNode->m_nComputes);
    SGenerationMessageQueue& queue = *generator.GetMessageQueue();
    // Posts wait in lists per thread until Merge gathers them, so m_merged is read after this
    // call.
    queue.Merge();
    for (const SGenerationMessageEntry& entry : queue.m_merged.m_aEntries)
        result.m_aMessages.emplace_back(entry.m_nMessage, entry.m_setObjects.size());
    return result;
}
} // namespace

TEST(CGenerator, TakesPartInPassesFromItsPassLimitOn)
{
    struct SCase
    {
        int m_nPassValue;
        std::int32_t m_nPass;
        bool m_bExpected;
    };
    // "Generation:Shared:Pass" 1 takes part in every pass; 3 waits for pass 2.
    const SCase aCases[] = {{1, -1, true}, {1, 0, true}, {1, 5, true}, {3, -1, false},
                            {3, 0, false}, {3, 1, false}, {3, 2, true}, {3, 4, true}};
    // The first pass is the property value minus one: with 3, pass 1 is refused and pass 2
    // accepted. Pass -1 is the edge case: value 1 lets it in although its first pass would be 0,
    // and value 3 does not.
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.m_nPassValue << " / " << c.m_nPass);
        CGeneratorTestApp app;
        STestNodeClass nodeClass;
        CGeneratorTestNode templateNode(&nodeClass);
        CGenerator generator(nullptr, &templateNode);
        EnsureGeneratorProperties(generator);
        generator.FindProperty(u"Generation:Shared:Pass")->SetInt(c.m_nPassValue);
        generator.ResetForCompute();
        EXPECT_EQ(generator.BeginPass(c.m_nPass), c.m_bExpected);
    }
}

TEST(CGenerator, IsNotPreparedAgainWhileItsNodesAreClean)
{
    CGeneratorTestApp app;
    STestNodeClass nodeClass;
    CGeneratorTestNode templateNode(&nodeClass);
    CGenerator generator(nullptr, &templateNode);
    EnsureGeneratorProperties(generator);
    CScopedNodeCleanup cleanup(generator);
    const std::vector<CGeneratorTestNode*> apNodes = AddTestNodes(generator, 2);
    // A new generator is dirty and has a recompute request.
    EXPECT_TRUE(generator.PrepareCompute(false));
    SBox box;
    bool bChanged = false;
    const std::vector<CForceObject*> apForces;
    ZelTimer sliceTimer;
    ZelTimer computeTimer;
    computeTimer.Start();
    bool bFinished = false;
    for (CGeneratorTestNode* pNode : apNodes)
    {
        // The flags are cleared by hand, because the later PrepareCompute(false) has to find clean
        // nodes to answer false.
        pNode->SetState(CNode::NS_STRUCTURE_DIRTY, false);
        pNode->SetState(CNode::NS_GEOMETRY_DIRTY, false);
    }
    generator.ComputeNodes(box, apForces, bChanged, sliceTimer, bFinished, computeTimer, false);
    ASSERT_TRUE(bFinished);
    for (int nRow = 0; nRow < 1; ++nRow)
        generator.RefreshRenderRow(nRow, 1, true);
    EXPECT_FALSE(generator.IsDirty());
    EXPECT_FALSE(generator.IsRecomputeRequested());
    // Clean nodes, not dirty, no request: the previous answer stands.
    EXPECT_FALSE(generator.PrepareCompute(false));
    EXPECT_TRUE(generator.PrepareCompute(true));
}

TEST(CGenerator, FinishesAtOnceWhenSkipped)
{
    CGeneratorTestApp app;
    STestNodeClass nodeClass;
    CGeneratorTestNode templateNode(&nodeClass);
    CGenerator generator(nullptr, &templateNode);
    EnsureGeneratorProperties(generator);
    CScopedNodeCleanup cleanup(generator);
    const std::vector<CGeneratorTestNode*> apNodes = AddTestNodes(generator, 5);
    generator.SetSkipped(true);
    SBox box;
    bool bChanged = false;
    int nCalls = 0;
    ComputeAll(generator, box, bChanged, &nCalls);
    // A skipped generator still has to report finished, or the loop in ComputeAll would run on to
    // its limit. The default box stays invalid because no node adds to it.
    EXPECT_EQ(nCalls, 1);
    EXPECT_FALSE(bChanged);
    EXPECT_FALSE(box.IsValid());
    for (const CGeneratorTestNode* pNode : apNodes)
        EXPECT_EQ(pNode->m_nComputes, 0);
    EXPECT_EQ(generator.GetLastComputeTime(), 0.0f);
}

TEST(CGenerator, ComputesFewNodesSeriallyInListOrderAndMoreInParallel)
{
    struct SCase
    {
        int m_nThreads;
        int m_nNodes;
        bool m_bParallel;
    };
    // At most a quarter as many nodes as threads run serially; with three threads or fewer every
    // generator takes the parallel path.
    const SCase aCases[] = {{8, 2, false}, {8, 3, true}, {3, 1, true}, {1, 1, true}};
    // The quarter is a whole number: 8 / 4 = 2, so two nodes run serially and three do not; 3 / 4
    // = 0, so even a single node goes the parallel way.
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.m_nThreads << " threads, " << c.m_nNodes << " nodes");
        CScopedThreadCount threads(c.m_nThreads);
        CGeneratorTestApp app;
        STestNodeClass nodeClass;
        CGeneratorTestNode templateNode(&nodeClass);
        CGenerator generator(nullptr, &templateNode);
        EnsureGeneratorProperties(generator);
        CScopedNodeCleanup cleanup(generator);
        const std::vector<CGeneratorTestNode*> apNodes = AddTestNodes(generator, c.m_nNodes);
        SBox box;
        bool bChanged = false;
        ComputeAll(generator, box, bChanged);
        EXPECT_TRUE(bChanged);
        for (int i = 0; i < c.m_nNodes; ++i)
        {
            EXPECT_EQ(apNodes[size_t(i)]->m_nComputes, 1);
            EXPECT_EQ(apNodes[size_t(i)]->m_bComputedInParallel, c.m_bParallel);
            if (!c.m_bParallel)
            {
                // The ticket tells when a node had its turn. It is compared for serial runs alone,
                // since threads may reach the nodes in any order.
                EXPECT_EQ(apNodes[size_t(i)]->m_nTicket, i);
            }
        }
        EXPECT_EQ(box, SBox(SVector3(0.0f, -1.0f, 0.0f), SVector3(float(c.m_nNodes) - 0.5f, 1.0f, 2.0f)));
    }
}

TEST(CGenerator, GivesTheSameResultWithOneOrManyThreads)
{
    const SComputeResult single = ComputeWithThreads(1, 240);
    const SComputeResult many = ComputeWithThreads(4, 240);
    EXPECT_EQ(single.m_box, many.m_box);
    EXPECT_EQ(single.m_bChanged, many.m_bChanged);
    EXPECT_EQ(single.m_anComputes, many.m_anComputes);
    EXPECT_EQ(single.m_aMessages, many.m_aMessages);
    // Every seventh node posted message 3.
    ASSERT_EQ(single.m_aMessages.size(), 1u);
    // 35 rather than 34, because the first node posts as well: counted from 0, the posting nodes
    // are 0, 7, 14 and so on up to 238, which is 34 steps of 7 plus the start.
    EXPECT_EQ(single.m_aMessages[0], (std::pair<int, std::size_t>(3, 35)));
}

TEST(CGenerator, KeepsAMessageListPerThreadAfterTheThreadCountIsRaised)
{
    CGeneratorTestApp app;
    STestNodeClass nodeClass;
    nodeClass.m_uPostEvery = 1;
    CGeneratorTestNode templateNode(&nodeClass);
    // One thread while the generator is built, so its queue starts with two lists. Raising the
    // count to 8 afterwards means the queue has to grow before the nodes post.
    CScopedThreadCount one(1);
    CGenerator generator(nullptr, &templateNode);
    EnsureGeneratorProperties(generator);
    CScopedNodeCleanup cleanup(generator);
    const std::vector<CGeneratorTestNode*> apNodes = AddTestNodes(generator, 64);
    // This reference is used again after the compute, so the queue must remain the same object
    // while its lists grow.
    SGenerationMessageQueue& queue = *generator.GetMessageQueue();
    ASSERT_EQ(queue.m_aThreadLists.size(), 2u);

    CScopedThreadCount eight(8);
    SBox box;
    bool bChanged = false;
    ComputeAll(generator, box, bChanged);
    EXPECT_GE(queue.m_aThreadLists.size(), 8u);
    // Every post found a list of its own thread.
    EXPECT_TRUE(queue.m_aOverflow.empty());
    queue.Merge();
    ASSERT_EQ(queue.m_merged.m_aEntries.size(), 1u);
    EXPECT_EQ(queue.m_merged.m_aEntries[0].m_setObjects.size(), apNodes.size());
}

TEST(CGenerator, ComputesEveryNodeWhenItsBudgetStopsItInTheLastBatch)
{
    CScopedThreadCount threads(4);
    // Without a model the compute must finish: its nodes go in one fork, here run by one thread,
    // and after a stop the rest of the fork is left out.
    const int nSavedLevels = omp_get_max_active_levels();
    // With no active levels allowed, OpenMP runs a parallel region on one thread while the thread
    // count setting stays 4. Eight nodes are more than 4 / 4 = 1, so the generator still takes the
    // parallel path.
    omp_set_max_active_levels(0);
    CGeneratorTestApp app;
    STestNodeClass nodeClass;
    CGeneratorTestNode templateNode(&nodeClass);
    CGenerator generator(nullptr, &templateNode);
    EnsureGeneratorProperties(generator);
    CScopedNodeCleanup cleanup(generator);
    const std::vector<CGeneratorTestNode*> apNodes = AddTestNodes(generator, 8);

    // A compute that has run past its limit stops after every node that changed; the stop may
    // leave nodes of a fork out, which the next call must compute, also in the last one.
    const std::vector<CForceObject*> apForces;
    // The clock is fixed before the timer starts and moved on afterwards, so the timer reads 310
    // ms from the first ComputeNodes call on, without any real waiting.
    app.FixClock(1700000000);
    ZelTimer sliceTimer;
    ZelTimer computeTimer;
    computeTimer.Start();
    app.AdvanceClock(std::chrono::milliseconds(310));
    generator.ResetForCompute();
    generator.PrepareCompute(true);
    SBox box;
    bool bChanged = false;
    bool bFinished = false;
    int nCalls = 0;
    while (!bFinished && nCalls < 1000)
    {
        generator.ComputeNodes(box, apForces, bChanged, sliceTimer, bFinished, computeTimer, false);
        ++nCalls;
    }
    // Restored before the ASSERT, which on failure would leave the test and skip this.
    omp_set_max_active_levels(nSavedLevels);
    ASSERT_TRUE(bFinished);
    // More than one call shows that the budget did stop the compute. The count of exactly 1 below
    // shows that a stop neither lost a node nor had it computed twice.
    EXPECT_GT(nCalls, 1);
    for (const CGeneratorTestNode* pNode : apNodes)
    {
        EXPECT_EQ(pNode->m_nComputes, 1);
        EXPECT_FALSE(pNode->TestState(CNode::NS_STRUCTURE_DIRTY));
    }
}

TEST(CGenerator, UpdatesItsActiveStateFromTheActiveCurve)
{
    struct SCase
    {
        int m_nPreset;
        bool m_bActive;
    };
    // Preset 1 "Max" is 1 everywhere, 2 "Min" 0, 3 "Half" exactly 0.5, which counts as active.
    const SCase aCases[] = {{1, true}, {2, false}, {3, true}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_nPreset);
        CGeneratorTestApp app;
        STestNodeClass nodeClass;
        CGeneratorTestNode templateNode(&nodeClass);
        CGenerator generator(nullptr, &templateNode);
        EnsureGeneratorProperties(generator);
        auto* pActive = static_cast<CSplineProperty*>(generator.FindProperty(u"Generation:Shared:Active"));
        // Comes first because the next line uses the curve pointer without a check.
        pActive->EnsureProfileCurve();
        pActive->GetProfileCurve()->SetPreset(c.m_nPreset);
        generator.UpdateActiveState();
        EXPECT_EQ(generator.IsActive(), c.m_bActive);
    }
}

TEST(CGenerator, RestartsItsComputeFromTheFirstNode)
{
    CGeneratorTestApp app;
    STestNodeClass nodeClass;
    CGeneratorTestNode templateNode(&nodeClass);
    CGenerator generator(nullptr, &templateNode);
    EnsureGeneratorProperties(generator);
    CScopedNodeCleanup cleanup(generator);
    AddTestNodes(generator, 3);
    SBox box;
    bool bChanged = false;
    ComputeAll(generator, box, bChanged);
    // Called after a complete compute, so the dirty flag and the progress of 0 must come from the
    // reset and not from a generator that has yet to run.
    generator.ResetComputeState();
    EXPECT_TRUE(generator.IsDirty());
    EXPECT_EQ(generator.GetProgress(), 0.0f);
    generator.RequestCompute();
    EXPECT_TRUE(generator.IsRecomputeRequested());
}
