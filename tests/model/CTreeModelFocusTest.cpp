/*
 * Checks how the model keeps track of the edited node and the hovered object, and how focus is
 * derived from the edited node and the selection. The fixture builds a chain of three generators,
 * tree to branches to stitches, then deselects everything and clears the app's counters, so a test
 * starts without focus and with counts at zero. Tests change the selection or call SetEditedNode
 * and read the focus back, while the recording app counts the redraws. Hover tests set the app's
 * manipulator mode first, because it decides which objects are accepted.
 */
#include "model/CTreeModel.h"

#include "mesh/SRayHit.h"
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
// A tree generator with its start node, branches with two nodes and stitches on the first branch.
class CTreeModelFocusTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A new model already owns the tree generator and its start node, so only the branches and
        // stitches are added here.
        m_pTree = m_model.GetGenerators().front();
        m_pBranches = AddTestGenerator(m_model, m_model.GetNodeTemplate(NODE_TYPE_BRANCH), m_pTree);
        m_pStitches = AddTestGenerator(m_model, &m_stitchTemplate, m_pBranches);
        m_pBranch1 = AddTestNode(m_pBranches, m_model.GetStartNode());
        m_pBranch2 = AddTestNode(m_pBranches, m_model.GetStartNode());
        m_pStitch = AddTestNode(m_pStitches, m_pBranch1);
        // Needs all three generators to be linked already, or the order would not cover them.
        m_model.BuildComputeOrder();
        m_model.SetAllSelected(false, true);
        m_app.ClearCounts();
    }

    // Members are constructed in this order and destroyed in reverse, so the app, the registered
    // node types and the stitch template exist before the model and outlive it.
    CRecordingApp m_app;
    CScopedNodeType m_startType{"CStartNode", &MakeTestNode<CTestStartNode>};
    CScopedNodeType m_branchType{"CBranchNode", &MakeTestNode<CTestBranchNode>};
    CTestStitchNode m_stitchTemplate;
    CTreeModel m_model;
    CGenerator* m_pTree = nullptr;
    CGenerator* m_pBranches = nullptr;
    CGenerator* m_pStitches = nullptr;
    CNode* m_pBranch1 = nullptr;
    CNode* m_pBranch2 = nullptr;
    CNode* m_pStitch = nullptr;
};
} // namespace

TEST_F(CTreeModelFocusTest, ComputeOrderPutsTheTreeFirst)
{
    ASSERT_EQ(m_model.GetComputeOrder().size(), 3u);
    EXPECT_EQ(m_model.GetComputeOrder().front(), m_pTree);
}

TEST_F(CTreeModelFocusTest, FocusNodeIsTheEditedNodeOrTheFirstNodeOfASelectedGenerator)
{
    EXPECT_EQ(m_model.GetFocusNode(), nullptr);
    m_pBranches->SetSelected(true);
    EXPECT_EQ(m_model.GetFocusNode(), m_pBranch1);
    // The branches are still selected and would give the first branch, so this shows that the
    // edited node takes precedence over the selection.
    m_model.SetEditedNode(m_pBranch2);
    EXPECT_EQ(m_model.GetFocusNode(), m_pBranch2);
}

TEST_F(CTreeModelFocusTest, FocusGeneratorIsTheEditedNodesOrTheFirstWithSelectedNodes)
{
    EXPECT_EQ(m_model.GetFocusGenerator(), nullptr);
    m_pStitch->SetSelected(true);
    EXPECT_EQ(m_model.GetFocusGenerator(), m_pStitches);
    // Both generators now have a selected node. The branches win because they come earlier among
    // the generators, although the stitch was selected first.
    m_pBranch2->SetSelected(true);
    EXPECT_EQ(m_model.GetFocusGenerator(), m_pBranches);
    m_model.SetEditedNode(m_pStitch);
    EXPECT_EQ(m_model.GetFocusGenerator(), m_pStitches);
}

TEST_F(CTreeModelFocusTest, SetEditedNodeRedrawsOnlyOnAChange)
{
    // No node is edited yet, so setting null changes nothing and must not redraw.
    m_model.SetEditedNode(nullptr);
    EXPECT_EQ(m_app.m_nRedraws, 0);

    m_model.SetEditedNode(m_pBranch1);
    EXPECT_EQ(m_model.GetEditedNode(), m_pBranch1);
    EXPECT_EQ(m_app.m_nRedraws, 1);
    // Without an open document there is no property bar to refresh.
    EXPECT_EQ(m_app.m_nPropertyBarRefreshes, 0);

    m_model.SetEditedNode(m_pBranch1);
    EXPECT_EQ(m_app.m_nRedraws, 1);

    // Clearing the edited node counts as a change: redraws go from 1 to 2, and with a document
    // open the first property bar refresh follows.
    m_app.m_bDocumentOpen = true;
    m_model.SetEditedNode(nullptr);
    EXPECT_EQ(m_model.GetEditedNode(), nullptr);
    EXPECT_EQ(m_app.m_nRedraws, 2);
    EXPECT_EQ(m_app.m_nPropertyBarRefreshes, 1);
}

TEST_F(CTreeModelFocusTest, RayCastWithoutACasterMisses)
{
    const float afRay[6] = {0.0f, 0.0f, -10.0f, 0.0f, 0.0f, 1.0f};
    SRayHit hit;
    EXPECT_FALSE(m_model.RayCast(afRay, hit));
    // The test nodes have no geometry, so the edited node gives no caster either.
    m_model.SetEditedNode(m_pBranch1);
    EXPECT_FALSE(m_model.RayCast(afRay, hit));
}

TEST_F(CTreeModelFocusTest, DeletingTheEditedNodeForgetsIt)
{
    m_model.SetEditedNode(m_pStitch);
    // The model must drop its pointer here, or GetEditedNode would return a deleted node. With
    // nothing selected, no focus node remains either.
    m_pStitches->DeleteAllNodes();
    EXPECT_EQ(m_model.GetEditedNode(), nullptr);
    EXPECT_EQ(m_model.GetFocusNode(), nullptr);
}

TEST_F(CTreeModelFocusTest, HoverTakesAnyObjectOutsideNodeEditing)
{
    CTestDisplayObject helper("Helper");
    m_app.m_bDocumentOpen = true;
    m_app.m_nManipulatorMode = 0;
    m_model.SetHoverObject(&helper);
    EXPECT_EQ(m_model.GetHoverObject(), &helper);
    m_model.SetHoverObject(m_pBranch1);
    EXPECT_EQ(m_model.GetHoverObject(), m_pBranch1);
    // Also keeps the model from pointing at the helper, which is destroyed at the end of the test
    // body, before the model.
    m_model.SetHoverObject(nullptr);
    EXPECT_EQ(m_model.GetHoverObject(), nullptr);
}

TEST_F(CTreeModelFocusTest, NodeEditingHoversOnlyNodesOfHandDrawnSources)
{
    CTestDisplayObject helper("Helper");
    m_app.m_bDocumentOpen = true;
    m_app.m_nManipulatorMode = 1;

    m_model.SetHoverObject(m_pBranch1);
    EXPECT_EQ(m_model.GetHoverObject(), m_pBranch1);
    // A refused object clears the hover instead of leaving the previous node, the first branch, in
    // place.
    m_model.SetHoverObject(&helper);
    EXPECT_EQ(m_model.GetHoverObject(), nullptr);

    // A locked generator's nodes cannot be hovered.
    m_pBranches->SetHandDrawnSource(false);
    m_model.SetHoverObject(m_pBranch2);
    EXPECT_EQ(m_model.GetHoverObject(), nullptr);
}

TEST_F(CTreeModelFocusTest, SelectionChangeDropsAnEditedNodeThatLostItsSelection)
{
    m_pBranch1->SetSelected(true);
    m_model.SetEditedNode(m_pBranch1);
    m_model.OnSelectionChanged();
    EXPECT_EQ(m_model.GetEditedNode(), m_pBranch1);

    // The generator's selection keeps it too.
    m_pBranch1->SetSelected(false);
    m_pBranches->SetSelected(true);
    m_model.OnSelectionChanged();
    EXPECT_EQ(m_model.GetEditedNode(), m_pBranch1);

    // Now neither the node nor its generator is selected, so nothing keeps the node edited.
    m_pBranches->SetSelected(false);
    m_model.OnSelectionChanged();
    EXPECT_EQ(m_model.GetEditedNode(), nullptr);
}
