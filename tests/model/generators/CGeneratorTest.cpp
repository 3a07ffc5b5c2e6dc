/*
 * Checks how CGenerator clones nodes from a template node, lists, hides and releases them, and
 * answers questions about its own type. Each generator is built with a null model, and in all but
 * one test with a template node on the stack, declared first so that it outlives the generator.
 * MakeNodes fills a generator's node list and visible list with clones, and the tests then steer
 * them through the public flags of CTestNode. A generator's destructor deletes no nodes, so a test
 * that adds some must end with DeleteAllNodes, Disconnect or a plain delete.
 */
#include "model/generators/CGenerator.h"

#include "framework/CSplineProperty.h"
#include "framework/SBox.h"
#include "nodes/branch/CBranchNode.h"
#include "nodes/CNode.h"
#include "nodes/SNodeParameter.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/nodes/TestNode.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace
{
CTestNode* CreateTestNode(CGenerator& generator)
{
    // The cast holds only for a generator whose template is a CTestNode, because clones have the
    // template's type. A null result stays null through the cast, so callers can still test for
    // it.
    return static_cast<CTestNode*>(generator.CreateNode());
}

// Returns the clones in creation order, so index i here is also the position in the generator's
// list until something is removed. The pointers are borrowed: after DeleteAllNodes they dangle.
// There is no null check, so the generator must have a template.
std::vector<CNode*> MakeNodes(CGenerator& generator, int nCount)
{
    std::vector<CNode*> apNodes;
    for (int i = 0; i < nCount; ++i)
    {
        CNode* pNode = generator.CreateNode();
        generator.AddNode(pNode);
        apNodes.push_back(pNode);
    }
    return apNodes;
}
} // namespace

TEST(CGenerator, TakesItsNameAndIdentityFromTheTemplateNode)
{
    CTestNode templateNode;
    CGenerator generator(nullptr, &templateNode);
    EXPECT_EQ(generator.GetName(), QStringLiteral("Test node"));
    EXPECT_EQ(generator.GetTypeKey(), QStringLiteral("TestNode"));
    EXPECT_EQ(generator.GetClassId(), templateNode.GetGeneratorClassId());
    // The generator keeps the address it was given and makes no copy, which is why the template
    // has to live at least as long.
    EXPECT_EQ(generator.GetTemplateNode(), &templateNode);
    EXPECT_EQ(generator.GetModel(), nullptr);
    EXPECT_FALSE(generator.IsRoot());
    EXPECT_EQ(generator.GetLevel(), 0);
    EXPECT_EQ(generator.GetNodeCount(), 0);
    EXPECT_FALSE(generator.HasTransform());
    std::array<std::uint8_t, 16> auValue;
    // Filled with ones first, so the all-zero result proves that GetReservedValue wrote each of
    // the 16 bytes.
    auValue.fill(0xff);
    generator.GetReservedValue(auValue);
    EXPECT_EQ(auValue, (std::array<std::uint8_t, 16>{}));
}

TEST(CGenerator, GeneratorOfTheStartNodeIsTheRoot)
{
    CTestNode templateNode;
    // Set before construction, so the result does not depend on whether the generator reads the
    // flag when it is built or when it is asked.
    templateNode.m_bTreeRoot = true;
    CGenerator generator(nullptr, &templateNode);
    EXPECT_TRUE(generator.IsRoot());
}

TEST(CGenerator, ClonesNodesFromItsTemplateAndReleasesThem)
{
    // One counter serves both templates and their clones. It is declared before them because the
    // nodes keep its address until they are destroyed.
    int nDestroyed = 0;
    CTestNode branchTemplate;
    branchTemplate.m_pDestroyed = &nDestroyed;
    CTestNode leafTemplate;
    leafTemplate.m_pDestroyed = &nDestroyed;
    CGenerator branches(nullptr, &branchTemplate);
    CGenerator leaves(nullptr, &leafTemplate);

    // Two branches, each with three leaves, placed as child placement places them.
    std::vector<CTestNode*> apBranches;
    std::vector<CTestNode*> apLeaves;
    for (std::uint32_t j = 0; j < 2; ++j)
    {
        CTestNode* pBranch = CreateTestNode(branches);
        ASSERT_NE(pBranch, nullptr);
        EXPECT_NE(pBranch, &branchTemplate);
        EXPECT_EQ(pBranch->GetGenerator(), &branches);
        pBranch->SetSeedId(j);
        branches.AddNode(pBranch);
        apBranches.push_back(pBranch);
        for (std::uint32_t k = 0; k < 3; ++k)
        {
            CTestNode* pLeaf = CreateTestNode(leaves);
            ASSERT_NE(pLeaf, nullptr);
            // The leaf gets its parent before it is added to its own generator. The key checked
            // further down mixes the seeds of leaf and branch, so both the parent link and the
            // seeds have to be in place by then.
            pBranch->AddChild(pLeaf, true);
            pLeaf->SetSeedId(k);
            leaves.AddNode(pLeaf);
            apLeaves.push_back(pLeaf);
        }
    }

    ASSERT_EQ(branches.GetNodeCount(), 2);
    ASSERT_EQ(branches.GetVisibleNodeCount(), 2);
    ASSERT_EQ(leaves.GetNodeCount(), 6);
    ASSERT_EQ(leaves.GetVisibleNodeCount(), 6);
    for (size_t i = 0; i < apLeaves.size(); ++i)
    {
        SCOPED_TRACE(i);
        CTestNode* pLeaf = apLeaves[i];
        EXPECT_EQ(leaves.GetNodes()[i], pLeaf);
        EXPECT_EQ(leaves.GetVisibleNodes()[i], pLeaf);
        EXPECT_EQ(pLeaf->GetTypeKey(), QStringLiteral("TestNode"));
        EXPECT_EQ(pLeaf->GetGenerator(), &leaves);
        // A fresh clone is fully dirty, with both cursors seeded at 0.
        EXPECT_EQ(pLeaf->GetStateByte(0), 0x0c);
        EXPECT_EQ(pLeaf->m_nRandomCursor, 0u);
        EXPECT_EQ(pLeaf->m_nForceRandomCursor, 0u);
        // Leaves were created branch by branch, three at a time, so the remainder is the seed and
        // the quotient the branch. For i = 4 that is k = 1 and j = 1, and the expected key is
        // 200000 + 66666 = 266666.
        const std::uint32_t k = std::uint32_t(i % 3);
        const std::uint32_t j = std::uint32_t(i / 3);
        EXPECT_EQ(pLeaf->GetSeedId(), k);
        EXPECT_EQ(pLeaf->GetHierarchyKey(), 100000u * (k + 1u) + 33333u * (j + 1u));
        EXPECT_EQ(pLeaf->GetParentNode(), apBranches[j]);
    }
    // A node without a parent has only its own share: 100000 * (1 + 1) for seed 1.
    EXPECT_EQ(apBranches[1]->GetHierarchyKey(), 200000u);

    // Adding and listing destroy nothing; releasing destroys every node exactly once.
    EXPECT_EQ(nDestroyed, 0);
    // Leaves are released while their parents still exist, so the child count of the branch can
    // show that a destroyed leaf also leaves its parent's list.
    leaves.DeleteAllNodes();
    EXPECT_EQ(nDestroyed, 6);
    EXPECT_EQ(apBranches[0]->GetChildCount(), 0);
    branches.DeleteAllNodes();
    // Six leaves plus two branches. The templates are still alive here, so they do not add to the
    // count.
    EXPECT_EQ(nDestroyed, 8);
    EXPECT_TRUE(leaves.GetNodes().empty());
    EXPECT_TRUE(leaves.GetVisibleNodes().empty());
    EXPECT_EQ(leaves.GetNodeCount(), 0);
    EXPECT_EQ(leaves.GetVisibleNodeCount(), 0);
    EXPECT_EQ(branches.GetNodeCount(), 0);
}

TEST(CGenerator, DestructorLeavesTheNodesToDeleteAllNodes)
{
    int nDestroyed = 0;
    CTestNode templateNode;
    templateNode.m_pDestroyed = &nDestroyed;
    std::vector<CNode*> apNodes;
    {
        CGenerator generator(nullptr, &templateNode);
        apNodes = MakeNodes(generator, 2);
        // The nodes outlive the generator, so their pointer back to it is cleared before the scope
        // ends and leaves it dangling.
        for (CNode* pNode : apNodes)
            pNode->SetGenerator(nullptr);
    }
    EXPECT_EQ(nDestroyed, 0);
    for (CNode* pNode : apNodes)
        delete pNode;
    // Reaches 2 only through the deletes above; the template is destroyed later, after the check.
    EXPECT_EQ(nDestroyed, 2);
}

TEST(CGenerator, DisconnectReleasesTheNodes)
{
    int nDestroyed = 0;
    CTestNode templateNode;
    templateNode.m_pDestroyed = &nDestroyed;
    CGenerator generator(nullptr, &templateNode);
    MakeNodes(generator, 3);
    // Disconnect empties the list as well as deleting the nodes, so no DeleteAllNodes has to
    // follow.
    generator.Disconnect();
    EXPECT_EQ(nDestroyed, 3);
    EXPECT_EQ(generator.GetNodeCount(), 0);
}

TEST(CGenerator, CreatingNodesWithoutATemplateReportsAnError)
{
    // The capturing application has to exist before the generator, because the constructor itself
    // already reports an error. TakeText also empties the buffer, so each check below sees only
    // the messages since the previous one.
    CCaptureConsoleApp app;
    CGenerator generator(nullptr, nullptr);
    // Construction already reports that no properties could be made from a template.
    EXPECT_EQ(app.TakeText(),
              "<error>[INTERNAL ERROR - 'undefined']No template node, computing for this generator disabled.\n");
    // The name appears in the later messages. The constructor ran before any name was set and
    // therefore reported 'undefined'.
    generator.SetName(QStringLiteral("Broken"));
    EXPECT_EQ(generator.CreateNode(), nullptr);
    EXPECT_EQ(app.TakeText(), "<error>Attempting to create nodes from an invalid generator Broken\n");
    generator.LoadIcon();
    EXPECT_EQ(app.TakeText(),
              "<error>[INTERNAL ERROR - 'Broken']No template node, computing for this generator disabled.\n");
    // Without a template the identity getters fall back to an empty key and a null id; they
    // neither crash nor report anything.
    EXPECT_EQ(generator.GetTypeKey(), QString());
    EXPECT_TRUE(generator.GetClassId().IsNull());
}

TEST(CGenerator, RemovingNodesKeepsTheListsTidy)
{
    struct SCase
    {
        const char* m_szName;
        // The removals run in this order, which matters: taking 3 and then 2 trims the end of the
        // list twice and leaves no hole.
        std::vector<int> m_anRemove;         // positions in the original list of four
        std::vector<int> m_anList;           // the list afterwards; -1 is an empty slot
        // The list after CompactNodes, which drops the holes and keeps the order: {1, -1, 2, 3}
        // becomes {1, 2, 3}.
        std::vector<int> m_anCompacted;
    };
    const SCase aCases[] = {
        {"the last node", {3}, {0, 1, 2}, {0, 1, 2}},
        {"the last two, in order", {3, 2}, {0, 1}, {0, 1}},
        {"the first node moves the next to the front", {0}, {1, -1, 2, 3}, {1, 2, 3}},
        {"a middle node leaves a hole", {1}, {0, -1, 2, 3}, {0, 2, 3}},
        {"every node", {0, 1, 2, 3}, {}, {}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        CTestNode templateNode;
        CGenerator generator(nullptr, &templateNode);
        const std::vector<CNode*> apNodes = MakeNodes(generator, 4);
        for (int nRemove : c.m_anRemove)
            generator.RemoveNode(apNodes[size_t(nRemove)]);
        // Compares a list slot by slot with positions in the creation order. The ASSERT leaves
        // only this lambda; it keeps the loop from indexing past a list of another length, while
        // the test itself goes on.
        auto Expect = [&](const std::vector<int>& anPositions, const std::vector<CNode*>& apList, int nCount) {
            ASSERT_EQ(apList.size(), anPositions.size());
            // The counts include holes: after one middle node is removed from four, both the count
            // and the list size are still 4.
            EXPECT_EQ(nCount, int(apList.size()));
            for (size_t i = 0; i < anPositions.size(); ++i)
                EXPECT_EQ(apList[i], anPositions[i] < 0 ? nullptr : apNodes[size_t(anPositions[i])]) << i;
        };
        Expect(c.m_anList, generator.GetNodes(), generator.GetNodeCount());
        Expect(c.m_anList, generator.GetVisibleNodes(), generator.GetVisibleNodeCount());
        // Holes stay until this call, so code that walks the lists earlier has to expect null
        // entries.
        generator.CompactNodes();
        Expect(c.m_anCompacted, generator.GetNodes(), generator.GetNodeCount());
        Expect(c.m_anCompacted, generator.GetVisibleNodes(), generator.GetVisibleNodeCount());
        // RemoveNode only takes a node off the lists and the generator's destructor deletes none,
        // so all four are deleted here, removed or not.
        for (CNode* pNode : apNodes)
            delete pNode;
    }
}

TEST(CGenerator, VisibleListHoldsTheShownNodes)
{
    CTestNode templateNode;
    CGenerator generator(nullptr, &templateNode);
    const std::vector<CNode*> apNodes = MakeNodes(generator, 3);
    // The qualified name calls the ZelNode version without virtual dispatch. The visible list is
    // then rebuilt by the explicit refresh, which keeps the remaining nodes in order.
    apNodes[1]->ZelNode::SetHidden(true);
    generator.RefreshVisibleNodes();
    ASSERT_EQ(generator.GetVisibleNodeCount(), 2);
    EXPECT_EQ(generator.GetVisibleNodes()[0], apNodes[0]);
    EXPECT_EQ(generator.GetVisibleNodes()[1], apNodes[2]);
    generator.DeleteAllNodes();
}

TEST(CGenerator, ExpandBoundsTakesOnlyValidNodeBoxes)
{
    CTestNode templateNode;
    CGenerator generator(nullptr, &templateNode);
    const std::vector<CNode*> apNodes = MakeNodes(generator, 3);
    const SBox boxStart(SVector3(0, 0, 0), SVector3(1, 1, 1));
    SBox box = boxStart;
    // No node has been given a box yet, so the incoming bounds must come back unchanged.
    generator.ExpandBounds(box);
    EXPECT_EQ(box, boxStart);
    apNodes[1]->SetBoundingBox(SBox(SVector3(-2, 0.5f, 0), SVector3(0, 3, 0.5f)));
    // The minimum of 5 lies above the maximum of 4, so this box is invalid and must be skipped;
    // otherwise the result would stretch to at least 4. The valid box of node 1 moves only the low
    // x to -2 and the high y to 3.
    apNodes[2]->SetBoundingBox(SBox(SVector3(5, 5, 5), SVector3(4, 4, 4)));
    generator.ExpandBounds(box);
    EXPECT_EQ(box, SBox(SVector3(-2, 0, 0), SVector3(1, 3, 1)));
    generator.DeleteAllNodes();
}

TEST(CGenerator, ForceLookupsOutsideTheEntriesFindNothing)
{
    CTestNode templateNode;
    CGenerator generator(nullptr, &templateNode);
    EXPECT_EQ(generator.GetForceProperty(-1), nullptr);
    // With no entries, index 0 is already one past the end, so both sides of the range check are
    // covered.
    EXPECT_EQ(generator.GetForceProperty(0), nullptr);
    EXPECT_EQ(generator.FindForceByName(QStringLiteral("Gravity")), nullptr);
}

TEST(CGenerator, ClearNodeStateBitClearsOnlyTheSubmittedFlag)
{
    CTestNode templateNode;
    CGenerator generator(nullptr, &templateNode);
    const std::vector<CNode*> apNodes = MakeNodes(generator, 40);
    for (CNode* pNode : apNodes)
    {
        // Two flags are set so that the test can tell clearing one bit from wiping the whole
        // state.
        pNode->SetState(CNode::NS_BATCHES_SUBMITTED, true);
        pNode->SetState(CNode::NS_DELETED, true);
    }
    generator.ClearNodeStateBit();
    for (CNode* pNode : apNodes)
    {
        EXPECT_FALSE(pNode->TestState(CNode::NS_BATCHES_SUBMITTED));
        // A user's deletion survives a redraw request.
        EXPECT_TRUE(pNode->TestState(CNode::NS_DELETED));
    }
    generator.DeleteAllNodes();
}

TEST(CGenerator, HideAndShowAllNodesSkipTheRootGenerator)
{
    // For the root generator HideAllNodes must change nothing, so its nodes still count as shown
    // afterwards.
    struct SCase
    {
        bool m_bRoot;
        bool m_bHiddenAfterHide;
    };
    const SCase aCases[] = {{false, true}, {true, false}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_bRoot);
        CTestNode templateNode;
        templateNode.m_bTreeRoot = c.m_bRoot;
        CGenerator generator(nullptr, &templateNode);
        const std::vector<CNode*> apNodes = MakeNodes(generator, 5);
        apNodes[0]->SetIsolateHidden(true);
        generator.HideAllNodes();
        for (CNode* pNode : apNodes)
            EXPECT_EQ(pNode->IsHidden(), c.m_bHiddenAfterHide);
        generator.ShowAllNodes();
        for (CNode* pNode : apNodes)
            EXPECT_EQ(pNode->IsHidden(), false);
        // ShowAllNodes also lifts isolation, but not for the root, whose node 0 keeps the flag. As
        // IsHidden is false for that node too, isolation is a separate state that IsHidden does
        // not report.
        EXPECT_EQ(apNodes[0]->IsIsolateHidden(), c.m_bRoot);
        generator.DeleteAllNodes();
    }
}

TEST(CGenerator, HidingTheGeneratorInvalidatesItsVisibleNodes)
{
    CTestNode templateNode;
    CGenerator generator(nullptr, &templateNode);
    const std::vector<CNode*> apNodes = MakeNodes(generator, 2);
    for (CNode* pNode : apNodes)
    {
        // Puts the nodes in the state they have after drawing: clean and submitted. A flag that
        // differs later can then come only from hiding the generator.
        pNode->SetState(CNode::NS_STRUCTURE_DIRTY, false);
        pNode->SetState(CNode::NS_BATCHES_SUBMITTED, true);
    }
    // The generator is already shown, so this call changes nothing and must not mark the nodes
    // dirty.
    generator.SetHidden(false);
    EXPECT_FALSE(apNodes[0]->TestState(CNode::NS_STRUCTURE_DIRTY));
    generator.SetHidden(true);
    EXPECT_TRUE(generator.IsHidden());
    EXPECT_TRUE(generator.AreRenderBuffersDirty());
    for (CNode* pNode : apNodes)
    {
        EXPECT_TRUE(pNode->TestState(CNode::NS_STRUCTURE_DIRTY));
        EXPECT_FALSE(pNode->TestState(CNode::NS_BATCHES_SUBMITTED));
    }
    generator.ToggleHidden();
    EXPECT_FALSE(generator.IsHidden());
    generator.DeleteAllNodes();
}

TEST(CGenerator, AffectsSubdivisionFollowsTheNodeType)
{
    // The order of the decisions is what the table fixes. A cage owner answers true at once and a
    // plain type false, even if its nodes take part. A participant type asks its nodes, and
    // answers true while it has none.
    struct SCase
    {
        const char* m_szName;
        bool m_bOwnsCage;
        bool m_bParticipant;
        int m_nNodes;
        bool m_bNodesTakePart;
        bool m_bExpected;
    };
    const SCase aCases[] = {
        {"cage owner", true, false, 0, false, true},
        {"participant type without nodes", false, true, 0, false, true},
        {"participant type, nodes take part", false, true, 2, true, true},
        {"participant type, no node takes part", false, true, 2, false, false},
        {"plain type", false, false, 2, true, false},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        CTestNode templateNode;
        templateNode.m_bOwnsCage = c.m_bOwnsCage;
        templateNode.m_bSubdivision = c.m_bParticipant;
        CGenerator generator(nullptr, &templateNode);
        // Sets the flag on each clone apart from the template, so the fourth case has a
        // participating template whose nodes all decline.
        for (CNode* pNode : MakeNodes(generator, c.m_nNodes))
            static_cast<CTestNode*>(pNode)->m_bSubdivision = c.m_bNodesTakePart;
        EXPECT_EQ(generator.AffectsSubdivision(), c.m_bExpected);
        generator.DeleteAllNodes();
    }
}

TEST(CGenerator, BranchGeneratorsAffectSubdivisionByTheirNodesNotTheSharedTemplate)
{
    // The template keeps the type's default "Skin:Type" (polygons) for every generator of the type.
    CBranchNode templateNode;
    CGenerator generator(nullptr, &templateNode);
    EXPECT_TRUE(generator.AffectsSubdivision());
    const std::vector<CNode*> apNodes = MakeNodes(generator, 2);
    // Once nodes exist their own values count and the template is no longer asked, so the answer
    // flips from true to false.
    EXPECT_FALSE(generator.AffectsSubdivision());
    // Changing one of the two nodes is enough to turn the answer back to true.
    apNodes[1]->GetParameters()[CBranchNode::R_SKIN_TYPE].m_base.SetInt(2);
    EXPECT_TRUE(generator.AffectsSubdivision());
    generator.DeleteAllNodes();
}

TEST(CGenerator, ForceDepthOfAGeneratorWithoutChildrenIsOne)
{
    CTestNode templateNode;
    CGenerator generator(nullptr, &templateNode);
    EXPECT_EQ(generator.GetForceDepth(true, false), 1);
    EXPECT_EQ(generator.GetForceDepth(false, true), 1);
    // Below the first call the node type's flags decide: the base answers depth 1.
    EXPECT_EQ(generator.GetForceDepth(false, false), 1);
}

TEST(CGenerator, HandDrawingIsStored)
{
    CTestNode templateNode;
    CGenerator generator(nullptr, &templateNode);
    EXPECT_FALSE(generator.IsHandDrawn());
    generator.SetHandDrawn(true);
    EXPECT_TRUE(generator.IsHandDrawn());
    generator.SetHandDrawn(false);
    EXPECT_FALSE(generator.IsHandDrawn());
}

TEST(CGenerator, PropertiesOfOthersAreNeitherActionsNorSeeds)
{
    CTestNode templateNode;
    CGenerator generator(nullptr, &templateNode);
    ZelProperty* pProperty = generator.CreateProperty(QStringLiteral("Example:Value"), 4, 1);
    ASSERT_NE(pProperty, nullptr);
    EXPECT_FALSE(generator.IsActionProperty(pProperty));
    EXPECT_FALSE(generator.IsRandomSeedProperty(pProperty));
    // Null is a legal argument here and is simply not a seed property.
    EXPECT_FALSE(generator.IsRandomSeedProperty(nullptr));
}

TEST(CGenerator, CreateSplinePropertyAddsItToTheContainer)
{
    CTestNode templateNode;
    CGenerator generator(nullptr, &templateNode);
    CSplineProperty* pSpline = CreateSplineProperty(&generator, QStringLiteral("Example:Curve"));
    ASSERT_NE(pSpline, nullptr);
    EXPECT_EQ(generator.FindProperty(QStringLiteral("Example:Curve")), static_cast<ZelProperty*>(pSpline));
    EXPECT_NE(generator.CreateUvPatchProperty(QStringLiteral("Example:Patch")), nullptr);
    // Without a container there is nothing to add the spline to, and the function returns null.
    EXPECT_EQ(CreateSplineProperty(nullptr, QStringLiteral("Example:Orphan")), nullptr);
}

TEST(CGenerator, CollectNodesCopiesTheNonEmptyEntries)
{
    CTestNode templateNode;
    CGenerator generator(nullptr, &templateNode);
    const std::vector<CNode*> apNodes = MakeNodes(generator, 3);
    generator.RemoveNode(apNodes[1]);
    std::vector<CNode*> apOut(5, nullptr);
    // The index is both input and output: writing starts at slot 1 and the index ends one past the
    // last entry written, 1 + 2 = 3. The hole left by the removed middle node takes no slot. The
    // caller must supply an array that is large enough.
    int nIndex = 1;
    generator.CollectNodes(nIndex, apOut.data());
    EXPECT_EQ(nIndex, 3);
    EXPECT_EQ(apOut[1], apNodes[0]);
    EXPECT_EQ(apOut[2], apNodes[2]);
    // The removed node no longer belongs to the generator, so DeleteAllNodes would not reach it.
    delete apNodes[1];
    generator.DeleteAllNodes();
}
