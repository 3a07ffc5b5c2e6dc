/*
 * Checks how calls on the tree model turn into flags for pending work and into redraw requests,
 * which a recording app counts. The fixture builds a start node, two branches and four twigs by
 * hand for the tests of visibility and editing. Tests that need a model with nothing pending make
 * a local one and bring it to rest first. The same app counts the redraws of both models, so
 * counts left by earlier steps have to be cleared before the call under test.
 */
#include "model/CTreeModel.h"

#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "nodes/NodeTypes.h"
#include "tests/framework/TestDisplayObject.h"
#include "tests/model/ModelTestScene.h"
#include "tests/model/RecordingApp.h"
#include "tests/model/TestNodeTypes.h"
#include "tests/support/GeneratorSetup.h"

#include <vector>

#include <gtest/gtest.h>

namespace
{
// Branches with two nodes on the start node, each with two twigs.
class CTreeModelRequestsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pBranches = AddTestGenerator(m_model, m_model.GetNodeTemplate(NODE_TYPE_BRANCH));
        m_pTwigs = AddTestGenerator(m_model, m_model.GetNodeTemplate(NODE_TYPE_BRANCH), m_pBranches);
        for (int i = 0; i < 2; ++i)
        {
            CNode* pBranch = AddTestNode(m_pBranches, m_model.GetStartNode());
            m_apBranches.push_back(pBranch);
            // Twig j of branch i ends up at index 2 * i + j, so twigs 0 and 1 hang on branch 0 and
            // twigs 2 and 3 on branch 1. The expected lists of the focus test rely on this.
            for (int j = 0; j < 2; ++j)
                m_apTwigs.push_back(AddTestNode(m_pTwigs, pBranch));
        }
        m_model.BuildComputeOrder();
        // Building the scene may ask for redraws itself; the tests count from zero.
        m_app.ClearCounts();
    }

    // Runs the update step of a model without hand-made nodes, so that no request is left over
    // from building it. (A compute would replace the hand-made nodes of the fixture's model.)
    void Settle(CTreeModel& model)
    {
        // One step is expected to use up the requests a new model starts with. A failed ASSERT
        // leaves only this helper, not the test that called it.
        model.ContinueCompute(nullptr);
        ASSERT_FALSE(model.IsRebuildAllRequested());
        ASSERT_FALSE(model.NeedsCompute());
        m_app.ClearCounts();
    }

    // The nodes that are not hidden, start node first, then branches and twigs in order.
    std::vector<CNode*> ShownNodes() const
    {
        // The order comes from the fixture's own lists, not from a walk of the model, so a
        // comparison with an expected list tests which nodes are shown and not how the model sorts
        // them. With nothing hidden the result has 1 + 2 + 4 = 7 nodes.
        std::vector<CNode*> apShown;
        if (!m_model.GetStartNode()->IsHidden())
            apShown.push_back(m_model.GetStartNode());
        for (CNode* pNode : m_apBranches)
            if (!pNode->IsHidden())
                apShown.push_back(pNode);
        for (CNode* pNode : m_apTwigs)
            if (!pNode->IsHidden())
                apShown.push_back(pNode);
        return apShown;
    }

    // Members are built from top to bottom and destroyed in reverse, so the app and both node
    // types are in place before the model is made and outlive it. Keep the model below them.
    CRecordingApp m_app;
    CScopedNodeType m_startType{"CStartNode", &MakeTestNode<CTestStartNode>};
    CScopedNodeType m_branchType{"CBranchNode", &MakeTestNode<CTestBranchNode>};
    CTreeModel m_model;
    CGenerator* m_pBranches = nullptr;
    CGenerator* m_pTwigs = nullptr;
    std::vector<CNode*> m_apBranches;
    std::vector<CNode*> m_apTwigs;
};
} // namespace

TEST_F(CTreeModelRequestsTest, FlagRequestsDoNotRedrawButRebuildDoes)
{
    CTreeModel model;
    Settle(model);
    model.SetNeedsCompute();
    EXPECT_TRUE(model.NeedsCompute());
    EXPECT_EQ(m_app.m_nRedraws, 0);

    model.RequestFullRecompute();
    EXPECT_TRUE(model.IsRebuildAllRequested());
    EXPECT_EQ(m_app.m_nRedraws, 0);

    // The count was still 0 after the two flag requests, so this single redraw belongs to the
    // rebuild request.
    model.RequestRebuild();
    EXPECT_EQ(m_app.m_nRedraws, 1);
}

TEST_F(CTreeModelRequestsTest, CancelWithoutAPendingComputeDoesNothing)
{
    // Without this precondition the checks below would say nothing about the case where no compute
    // is pending.
    ASSERT_FALSE(m_model.IsComputePending());
    m_model.CancelPendingCompute();
    EXPECT_FALSE(m_model.IsComputePending());
    EXPECT_EQ(m_app.m_nRedraws, 0);
}

TEST_F(CTreeModelRequestsTest, SetResolutionWithTheCurrentValueChangesNothing)
{
    CTreeModel model;
    Settle(model);
    // Setting the value already held must return without side effects: no redraw, no change of
    // selection and no rebuild.
    model.SetResolution(model.GetResolution());
    EXPECT_EQ(m_app.m_nRedraws, 0);
    EXPECT_TRUE(m_app.m_abSetAllSelected.empty());
    EXPECT_FALSE(model.IsRebuildAllRequested());
}

TEST_F(CTreeModelRequestsTest, SetResolutionEndsEditingAndAsksForAFullRecompute)
{
    m_model.SetEditedNode(m_apBranches[0]);
    // Starting to edit a node may reach the app as well; what is recorded from here on comes from
    // the change of resolution.
    m_app.ClearCounts();
    m_model.SetResolution(0.5f);
    EXPECT_EQ(m_model.GetResolution(), 0.5f);
    EXPECT_EQ(m_model.GetEditedNode(), nullptr);
    // Exactly one selection call is expected, and it deselects. The redraws are only checked for a
    // lower bound, so several steps of the change may each ask for one.
    EXPECT_EQ(m_app.m_abSetAllSelected, std::vector<bool>{false});
    EXPECT_TRUE(m_model.IsRebuildAllRequested());
    EXPECT_GE(m_app.m_nRedraws, 1);
}

TEST_F(CTreeModelRequestsTest, ComputeStyleToggleSwitchesBetweenTheTwoStyles)
{
    ASSERT_EQ(m_model.GetComputeStyle(), 0);
    // The call takes no value: it flips the style, 0 to 1 and then back to 0, and asks for one
    // redraw each time, which gives the 2 at the end.
    m_model.SetComputeStyle();
    EXPECT_EQ(m_model.GetComputeStyle(), 1);
    EXPECT_TRUE(m_model.IsRebuildAllRequested());
    m_model.SetComputeStyle();
    EXPECT_EQ(m_model.GetComputeStyle(), 0);
    EXPECT_EQ(m_app.m_nRedraws, 2);
}

TEST_F(CTreeModelRequestsTest, QueuedUpdatesAndIdleStepAskForARedraw)
{
    CTestDisplayObject object("Mesh force");
    m_model.QueueObjectUpdate(&object);
    // The same object is queued twice on purpose: a redraw is requested per call, not per distinct
    // object.
    m_model.QueueObjectUpdate(&object);
    EXPECT_EQ(m_app.m_nRedraws, 2);

    m_model.SetNeedsCompute();
    // Clears the two redraws from the queue, so the 1 below is the idle step's own.
    m_app.ClearCounts();
    m_model.IdleStep(false);
    EXPECT_EQ(m_app.m_nRedraws, 1);
}

TEST_F(CTreeModelRequestsTest, CurrentFrameRecomputesOnlyInGrowth)
{
    CTreeModel model;
    Settle(model);
    // Outside growth the new frame is stored and redrawn, but the tree does not depend on it and
    // no compute is requested.
    model.SetCurrentFrame(25);
    EXPECT_EQ(model.GetTimelineData().m_uiCurrentFrame, 25u);
    EXPECT_FALSE(model.NeedsCompute());
    EXPECT_EQ(m_app.m_nRedraws, 1);

    STimelineData data = model.GetTimelineData();
    data.m_bGrowth = true;
    model.SetTimelineData(data);
    // Changing the timeline data may leave requests of its own. Settling again makes sure that the
    // compute flag seen below comes from the step to frame 26.
    Settle(model);
    model.SetCurrentFrame(26);
    EXPECT_EQ(model.GetTimelineData().m_uiCurrentFrame, 26u);
    EXPECT_TRUE(model.NeedsCompute());
    EXPECT_EQ(m_app.m_nRedraws, 1);
}

TEST_F(CTreeModelRequestsTest, DegradationSwitchesRebuildOnlyWhenAsked)
{
    CTreeModel model;
    Settle(model);
    // The second argument decides about the rebuild: with false the switches change and one redraw
    // follows, with true the full rebuild is requested as well.
    model.SetDegradationMode(CTreeModel::SDegradationSettings{true, true}, false);
    EXPECT_FALSE(model.IsRebuildAllRequested());
    EXPECT_EQ(m_app.m_nRedraws, 1);
    model.SetDegradationMode(CTreeModel::SDegradationSettings{}, true);
    EXPECT_TRUE(model.IsRebuildAllRequested());
}

TEST_F(CTreeModelRequestsTest, ComputeFocusShowsWhatBelongsToTheNodesInEachMode)
{
    CNode* pStart = m_model.GetStartNode();
    CNode* pFocus = m_apTwigs[1]; // second twig of the first branch
    struct SCase
    {
        int m_nMode;
        std::vector<CNode*> m_apShown;
    };
    // Both cases focus the same twig. Mode 2 shows the path down to it, three nodes; mode 1 adds
    // its sibling, twig 0, which makes four. Branch 1 and its twigs stay hidden in both.
    const SCase aCases[] = {
        // Ancestors only.
        {2, {pStart, m_apBranches[0], pFocus}},
        // Ancestors and every child of the parent.
        {1, {pStart, m_apBranches[0], m_apTwigs[0], pFocus}},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_nMode);
        m_model.SetComputeFocus({pFocus}, sCase.m_nMode);
        EXPECT_EQ(ShownNodes(), sCase.m_apShown);
        // A focus asks for a full rebuild through its own flag; the plain compute flag stays clear
        // and computing stays enabled.
        EXPECT_FALSE(m_model.NeedsCompute());
        EXPECT_TRUE(m_model.IsRebuildAllRequested());
        EXPECT_FALSE(m_model.IsComputeDisabled());
        // Ending the focus shows all seven nodes again, which the next case needs as its starting
        // point.
        m_model.EndComputeFocus();
        EXPECT_EQ(ShownNodes().size(), 7u);
    }

    // Mode 0: the node's ancestors and its whole subtree.
    m_model.SetComputeFocus({m_apBranches[1]}, 0);
    EXPECT_EQ(ShownNodes(), (std::vector<CNode*>{pStart, m_apBranches[1], m_apTwigs[2], m_apTwigs[3]}));
    // The generator's visible count follows the hiding: two of the four twigs belong to branch 1,
    // and all four count again once the focus ends.
    EXPECT_EQ(m_pTwigs->GetVisibleNodeCount(), 2);
    m_model.EndComputeFocus();
    EXPECT_EQ(m_pTwigs->GetVisibleNodeCount(), 4);
}

TEST_F(CTreeModelRequestsTest, EditedNodeFocusNeverFocuses)
{
    // Neither refreshing the focus of an edited twig nor showing everything afterwards may hide a
    // node, so all seven remain.
    m_model.SetEditedNode(m_apTwigs[0]);
    m_model.RefreshEditedNodeFocus();
    m_model.ShowAllNodesAfterEdit();
    EXPECT_EQ(ShownNodes().size(), 7u);
}

TEST_F(CTreeModelRequestsTest, CageGeneratorsAboveASubdivisionGeneratorAreMarked)
{
    // The templates are declared before the model, so they are still alive when the model and the
    // generators made from them are destroyed.
    CTestCageNode cageTemplate;
    CTestSubdivisionNode subdivisionTemplate;
    CTreeModel model;
    CGenerator* pCages = AddTestGenerator(model, &cageTemplate);
    CGenerator* pSkins = AddTestGenerator(model, &subdivisionTemplate, pCages);
    CGenerator* pPlain = AddTestGenerator(model, model.GetNodeTemplate(NODE_TYPE_BRANCH));
    CNode* pCage = AddTestNode(pCages, model.GetStartNode());
    CNode* pSkin = AddTestNode(pSkins, pCage);
    CNode* pPlainNode = AddTestNode(pPlain, model.GetStartNode());
    const std::vector<CNode*> apNodes = {model.GetStartNode(), pCage, pSkin, pPlainNode};

    struct SCase
    {
        CGenerator* m_pGiven;
        bool m_bCagesMarked;
    };
    // The plain generator has no cage above it, so nothing is marked. The skin generator sits
    // below the cages and marks them. A null generator stands for no restriction, and the cages
    // are found again.
    const SCase aCases[] = {{pPlain, false}, {pSkins, true}, {nullptr, true}};
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_pGiven != nullptr ? sCase.m_pGiven->GetName().toStdString() : "none");
        // Flags are cleared for each case; otherwise the mark set by the second case would let the
        // third one pass on its own.
        for (CNode* pNode : apNodes)
            pNode->SetState(CNode::NS_STRUCTURE_DIRTY, false);
        model.InvalidateCageGenerators(sCase.m_pGiven);
        EXPECT_EQ(pCage->TestState(CNode::NS_STRUCTURE_DIRTY), sCase.m_bCagesMarked);
        EXPECT_FALSE(model.GetStartNode()->TestState(CNode::NS_STRUCTURE_DIRTY));
        EXPECT_FALSE(pSkin->TestState(CNode::NS_STRUCTURE_DIRTY));
        EXPECT_FALSE(pPlainNode->TestState(CNode::NS_STRUCTURE_DIRTY));
    }
}

TEST_F(CTreeModelRequestsTest, BaseGeneratorsAreMarkedAgain)
{
    CTestBaseNode baseTemplate;
    CTreeModel model;
    CGenerator* pBases = AddTestGenerator(model, &baseTemplate);
    // Branches on the bases give them descendants.
    AddTestGenerator(model, model.GetNodeTemplate(NODE_TYPE_BRANCH), pBases);
    CGenerator* pOther = AddTestGenerator(model, model.GetNodeTemplate(NODE_TYPE_BRANCH));
    // The order is built after the last generator is linked, so that it covers the branches below
    // the bases.
    model.BuildComputeOrder();
    CNode* pBase = AddTestNode(pBases, model.GetStartNode());
    CNode* pOtherNode = AddTestNode(pOther, model.GetStartNode());
    const auto ClearStates = [&]() {
        for (CNode* pNode : {model.GetStartNode(), pBase, pOtherNode})
            pNode->SetState(CNode::NS_STRUCTURE_DIRTY, false);
    };

    // Without "all", only base generators whose pass is still to come: none at pass 0.
    ClearStates();
    model.InvalidateBaseGenerators(false);
    EXPECT_FALSE(pBase->TestState(CNode::NS_STRUCTURE_DIRTY));

    // The check above found the base node unmarked, so the mark seen next can only come from this
    // call.
    model.InvalidateBaseGenerators(true);
    EXPECT_TRUE(pBase->TestState(CNode::NS_STRUCTURE_DIRTY));
    EXPECT_TRUE(pBases->HasDescendants());
    EXPECT_FALSE(pOtherNode->TestState(CNode::NS_STRUCTURE_DIRTY));
    EXPECT_FALSE(model.GetStartNode()->TestState(CNode::NS_STRUCTURE_DIRTY));
}

TEST_F(CTreeModelRequestsTest, HeadlessComputeRunsToTheEnd)
{
    for (std::int32_t nQuality : {0, 2})
    {
        SCOPED_TRACE(nQuality);
        CTreeModel model;
        model.SetCollisionQuality(nQuality);
        // A finished compute clears this flag, so each quality gets a new model that still has
        // work to do.
        ASSERT_TRUE(model.NeedsCompute());
        EXPECT_TRUE(model.ComputeHeadless(1));
        EXPECT_FALSE(model.NeedsCompute());
        EXPECT_FALSE(model.IsComputePending());
    }
}
