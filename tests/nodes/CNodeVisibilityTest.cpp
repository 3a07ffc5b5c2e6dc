/*
 * Checks how CNode derives its visible flag, and with it the anchor handle test, message posting
 * and ray casting. Each test builds probe nodes on the stack, sets state bits or probe fields,
 * calls one update and reads the flags back. SFamily supplies a parent with linked children for
 * the tests that walk a tree. The nodes hold raw pointers to children, generators and meshes, so
 * the order of declaration and unlinking matters throughout.
 */
#include "nodes/CNode.h"

#include "model/generators/CGenerator.h"
#include "model/SGenerationMessageQueue.h"
#include "mesh/SRayHit.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/nodes/ProbeNode.h"
#include "tests/mesh/SkinMeshTestMeshes.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <memory>
#include <vector>

using NodeBaseTests::CProbeNode;

namespace
{
// A node and n children, all placed; the children are unlinked before they go.
struct SFamily
{
    // The vector owns the children while the parent is given raw pointers, so a child has to stay
    // in apChildren for as long as it is linked.
    explicit SFamily(int nChildren)
    {
        Place(parent);
        for (int i = 0; i < nChildren; ++i)
        {
            apChildren.push_back(std::make_unique<CProbeNode>());
            Place(*apChildren.back());
            parent.AddChild(apChildren.back().get(), true);
        }
    }
    // The destructor body runs before any member is destroyed, so parent and children are all
    // still alive while the links are taken apart.
    ~SFamily()
    {
        for (const std::unique_ptr<CProbeNode>& pChild : apChildren)
            parent.RemoveChild(pChild.get(), true);
    }
    // Without a valid position a node can't become visible, as the "no valid position" case below
    // shows, so every fixture node needs this bit first.
    static void Place(CNode& node) { node.SetState(CNode::NS_VALID_POSITION, true); }

    CProbeNode parent;
    std::vector<std::unique_ptr<CProbeNode>> apChildren;
};

// Runs a test with a team of four threads available, whatever the machine offers.
struct SFourThreads
{
    // The old limit is read in the initializer list, before the body changes it; in the other
    // order, 4 would be saved and later put back.
    SFourThreads() : nPrevious(omp_get_max_threads()) { omp_set_num_threads(4); }
    // The thread limit outlives the test, so it is put back for the tests that run later in the
    // same process.
    ~SFourThreads() { omp_set_num_threads(nPrevious); }
    int nPrevious;
};
} // namespace

// Each row departs from a placed node under a visible parent in one respect, so a failing row
// points at one condition. Any single one of them is enough to clear the flag.
TEST(CNode, UpdateVisibilityCombinesTheNodesOwnState)
{
    struct SCase
    {
        const char* pszName;
        // Lambdas without captures convert to plain function pointers, which keeps the table a
        // simple array. A row that needs a capture would not compile here.
        void (*pSetUp)(CProbeNode&);
        bool bParentVisible;
        bool bVisible;
    };
    const SCase aCases[] = {
        {"placed", [](CProbeNode&) {}, true, true},
        {"parent not visible", [](CProbeNode&) {}, false, false},
        {"removed", [](CProbeNode& n) { n.SetState(CNode::NS_REMOVED, true); }, true, false},
        {"deleted", [](CProbeNode& n) { n.SetState(CNode::NS_DELETED, true); }, true, false},
        {"no valid position", [](CProbeNode& n) { n.SetState(CNode::NS_VALID_POSITION, false); }, true, false},
        {"type reports no position", [](CProbeNode& n) { n.m_bReportsValidPosition = false; }, true, false},
        {"stopped", [](CProbeNode& n) { n.SetState(CNode::NS_STOPPED, true); }, true, false},
        {"culled", [](CProbeNode& n) { n.SetState(CNode::NS_CULLED, true); }, true, false},
        {"hidden", [](CProbeNode& n) { n.ZelNode::SetHidden(true); }, true, false},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        CProbeNode node;
        node.SetState(CNode::NS_VALID_POSITION, true);
        // Starts from the opposite of the expected flag, so an update that writes nothing fails.
        // The "placed" row starts at false and has to reach true.
        node.SetState(CNode::NS_VISIBLE, !c.bVisible);
        // Runs after the placing above, because the "no valid position" row takes that bit away
        // again.
        c.pSetUp(node);
        node.UpdateVisibility(c.bParentVisible);
        EXPECT_EQ(node.TestState(CNode::NS_VISIBLE), c.bVisible);
    }
}

// Covers the ancestor walk: a stopped parent normally hides its child, but one that is also an
// extension lets it through. Being an extension doesn't help a hidden parent.
TEST(CNode, UpdateVisibilityLetsStoppedExtensionsPassTheirSubtree)
{
    struct SCase
    {
        const char* pszName;
        void (*pSetUp)(CProbeNode&);
        bool bChildVisible;
    };
    const SCase aCases[] = {
        {"stopped extension", [](CProbeNode& n) {
             n.SetState(CNode::NS_STOPPED, true);
             n.SetState(CNode::NS_EXTENSION, true);
         }, true},
        {"stopped", [](CProbeNode& n) { n.SetState(CNode::NS_STOPPED, true); }, false},
        {"hidden extension", [](CProbeNode& n) {
             n.SetState(CNode::NS_EXTENSION, true);
             n.ZelNode::SetHidden(true);
         }, false},
        {"removed", [](CProbeNode& n) { n.SetState(CNode::NS_REMOVED, true); }, false},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        SFamily family(1);
        c.pSetUp(family.parent);
        // The child is updated as if its parent counted as visible: only the ancestor walk decides.
        family.apChildren[0]->UpdateVisibility(true);
        EXPECT_EQ(family.apChildren[0]->TestState(CNode::NS_VISIBLE), c.bChildVisible);
    }
}

// NS_REMOVED would clear the flag in an ordinary update. A flag still set after the first call
// shows that the fully hidden generator left it alone, and the same call clears it once the
// generator is shown.
TEST(CNode, UpdateVisibilityKeepsTheFlagsUnderAFullyHiddenGenerator)
{
    CProbeNode templateNode;
    CGenerator generator(nullptr, &templateNode);
    generator.SetFullyHidden(true);
    CProbeNode node;
    node.SetGenerator(&generator);
    node.SetState(CNode::NS_REMOVED, true);
    node.UpdateVisibility(true);
    EXPECT_TRUE(node.TestState(CNode::NS_VISIBLE));
    generator.SetFullyHidden(false);
    node.UpdateVisibility(true);
    EXPECT_FALSE(node.TestState(CNode::NS_VISIBLE));
}

// A wide family is walked on the calling thread: a team for each parent of many children cost
// more than the walk. A node under a fully hidden generator keeps its subtree's flags too.
TEST(CNode, UpdateVisibilityWalksAWideFamilyOnOneThread)
{
    SFourThreads threads;
    SFamily family(40);
    // Declared after the family and so destroyed before it. The grandchildren therefore have to be
    // unlinked by hand, which the last loop does.
    std::vector<std::unique_ptr<CProbeNode>> apGrandchildren;
    // Child i gets the grandchildren at i * 40 to i * 40 + 39, so the first forty of the 120
    // belong to child 0. The check against 40 further down relies on this order.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 40; ++j)
        {
            apGrandchildren.push_back(std::make_unique<CProbeNode>());
            SFamily::Place(*apGrandchildren.back());
            family.apChildren[size_t(i)]->AddChild(apGrandchildren.back().get(), true);
        }
    family.parent.UpdateVisibility(true);
    for (const std::unique_ptr<CProbeNode>& pChild : family.apChildren)
    {
        // With four threads available, a level of 0 shows that the wide walk didn't open a team.
        EXPECT_EQ(pChild->m_nParallelLevel, 0);
        EXPECT_TRUE(pChild->TestState(CNode::NS_VISIBLE));
    }
    for (const std::unique_ptr<CProbeNode>& pGrandchild : apGrandchildren)
    {
        EXPECT_EQ(pGrandchild->m_nParallelLevel, 0);
        EXPECT_TRUE(pGrandchild->TestState(CNode::NS_VISIBLE));
    }

    CProbeNode templateNode;
    CGenerator hidden(nullptr, &templateNode);
    hidden.SetFullyHidden(true);
    family.apChildren[0]->SetGenerator(&hidden);
    // A parent that is not visible hides the whole family but the hidden generator's subtree.
    family.parent.UpdateVisibility(false);
    for (std::size_t i = 0; i < apGrandchildren.size(); ++i)
    {
        // Indexes 0 to 39 keep the true flag from the first update, as their parent now has the
        // hidden generator; index 40, the first one under child 1, is cleared. The flag is read
        // before the node is unlinked.
        EXPECT_EQ(apGrandchildren[i]->TestState(CNode::NS_VISIBLE), i < 40) << i;
        apGrandchildren[i]->GetParentNode()->RemoveChild(apGrandchildren[i].get(), true);
    }
    EXPECT_TRUE(family.apChildren[0]->TestState(CNode::NS_VISIBLE));
    EXPECT_FALSE(family.apChildren[1]->TestState(CNode::NS_VISIBLE));
    // The generator is declared after the family and is destroyed first, so the child must let go
    // of it here.
    family.apChildren[0]->SetGenerator(nullptr);
}

TEST(CNode, UpdateVisibilityGivesTheSameFlagsWithAnyThreadCount)
{
    std::vector<bool> abFirst;
    for (const int nThreads : {1, 3})
    {
        const int nPrevious = omp_get_max_threads();
        omp_set_num_threads(nThreads);
        SFamily family(30);
        // Culls children 0, 4, 8 and so on up to 28, eight of the thirty, so that the flags
        // compared are a mix and not all equal.
        for (int i = 0; i < 30; i += 4)
            family.apChildren[size_t(i)]->SetState(CNode::NS_CULLED, true);
        family.parent.UpdateVisibility(true);
        std::vector<bool> abFlags;
        for (const std::unique_ptr<CProbeNode>& pChild : family.apChildren)
            abFlags.push_back(pChild->TestState(CNode::NS_VISIBLE));
        omp_set_num_threads(nPrevious);
        // Empty only in the single-threaded run, since each run pushes thirty flags. That run
        // becomes the reference for the one with three threads.
        if (abFirst.empty())
            abFirst = abFlags;
        else
        {
            EXPECT_EQ(abFlags, abFirst);
        }
    }
}

// Either the node's own anchor target flag or its parent's base reference is enough. The last
// check shows that a child's flag doesn't travel up to the parent.
TEST(CNode, WantsAnchorHandlesAsksTheNodeAndItsParent)
{
    SFamily family(1);
    CProbeNode& child = *family.apChildren[0];
    EXPECT_FALSE(child.WantsAnchorHandles());
    family.parent.m_bBaseReference = true;
    EXPECT_TRUE(child.WantsAnchorHandles());
    family.parent.m_bBaseReference = false;
    child.m_bAnchorTarget = true;
    EXPECT_TRUE(child.WantsAnchorHandles());
    EXPECT_FALSE(family.parent.WantsAnchorHandles());
}

TEST(CNode, ReportMessagePostsToTheGeneratorsQueue)
{
    CProbeNode templateNode;
    CGenerator generator(nullptr, &templateNode);
    CProbeNode node;
    // Reported while the node has no generator and so no queue to post to; the call has to get by
    // without one.
    node.ReportMessage(102);
    node.SetGenerator(&generator);
    node.ReportMessage(102);
    node.ReportMessage(-1);
    SGenerationMessageQueue& queue = *generator.GetMessageQueue();
    // Posted messages are read from m_merged, so a merge has to come between a report and its
    // check.
    queue.Merge();
    // Withdrawn again: -1 takes back every message of the node.
    for (const SGenerationMessageEntry& entry : queue.m_merged.m_aEntries)
        EXPECT_EQ(entry.m_setObjects.count(&node), 0u);
    // The loop above would also pass on an empty list. This second message proves that a report
    // does arrive in the queue.
    node.ReportMessage(103);
    queue.Merge();
    bool bFound = false;
    for (const SGenerationMessageEntry& entry : queue.m_merged.m_aEntries)
        bFound = bFound || (entry.m_nMessage == 103 && entry.m_setObjects.count(&node) == 1);
    EXPECT_TRUE(bFound);
    node.SetGenerator(nullptr);
}

TEST(CNode, CastRayHitsTheFirstGeometryPartOnceBuilt)
{
    CCaptureConsoleApp app;
    SSkinMesh mesh;
    FillUnitTriangle(mesh);
    CProbeNode node;
    node.m_pPart = &mesh;
    SRayHit hit;
    // The ray starts one unit above the triangle and points straight down, so it should meet the
    // plane z = 0 at (0.25, 0.25, 0).
    const SVector3 vecOrigin(0.25f, 0.25f, 1.0f);
    const SVector3 vecDown(0.0f, 0.0f, -1.0f);
    EXPECT_FALSE(node.CastRay(vecOrigin, vecDown, hit));

    // The flag is set before the update, so even an explicit update must leave the node without a
    // hit.
    node.SetState(CNode::NS_NO_RAY_CAST, true);
    node.UpdateRayCastMesh();
    EXPECT_FALSE(node.CastRay(vecOrigin, vecDown, hit));

    node.SetState(CNode::NS_NO_RAY_CAST, false);
    node.UpdateRayCastMesh();
    // Asserted and not just expected, because the fields of hit are worth reading only after a
    // hit.
    ASSERT_TRUE(node.CastRay(vecOrigin, vecDown, hit));
    EXPECT_NEAR(hit.m_vPoint.x, 0.25f, 1e-6f);
    EXPECT_NEAR(hit.m_vPoint.z, 0.0f, 1e-6f);
    EXPECT_EQ(hit.m_nFirstIndex, 0);

    // A refresh discards what the update built, so the same ray misses again.
    node.RefreshRayCast();
    EXPECT_FALSE(node.CastRay(vecOrigin, vecDown, hit));
}
