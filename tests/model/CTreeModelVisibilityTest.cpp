/*
 * Drives the actions that hide, isolate, show, select and retarget the objects of a tree model.
 * The fixture builds a small tree of generators with nodes and two forces, then clears the
 * selection and the counts. Tests pick node or generator editing through the app's manipulator
 * mode, since the same action works on different objects in each. Results are read as state
 * strings, as the set of selected objects and from the app's counters. Hidden and isolate-hidden
 * are separate flags, and ending an isolation leaves plain hiding in place.
 */
#include "model/CTreeModel.h"

#include "framework/ZelProperty.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "scene/forces/CForceObject.h"
#include "tests/framework/TestDisplayObject.h"
#include "tests/model/ModelTestScene.h"
#include "tests/model/RecordingApp.h"
#include "tests/model/TestNodeTypes.h"
#include "tests/support/GeneratorSetup.h"

#include <QString>

#include <gtest/gtest.h>

#include <initializer_list>
#include <set>
#include <string>
#include <vector>

namespace
{
// Counts the refresh requests of the visibility actions and lets "deselect everything" reach the
// model, as the main window does.
class CVisibilityApp : public CRecordingApp
{
public:
    void SetAllSelected(bool bSelected) override
    {
        CRecordingApp::SetAllSelected(bSelected);
        // The model is attached in SetUp only, so a call that arrives while the fixture's members
        // are being built is recorded but not forwarded.
        if (m_pModel != nullptr)
            m_pModel->SetAllSelected(bSelected, false);
    }
    void RequestGenerationEditorRefresh(bool bFull, bool /*bLayoutNow*/) override
    {
        ++(bFull ? m_nFullEditorRefreshes : m_nEditorRefreshes);
    }
    void RequestSelectionUpdate() override { ++m_nSelectionUpdates; }
    void SelectionChanged(bool /*bRebuild*/) override { ++m_nSelectionChanges; }

    CTreeModel* m_pModel = nullptr;
    // ClearCounts comes from the base class and does not reach these counters, so a test that
    // needs a fresh count sets them to zero itself.
    int m_nFullEditorRefreshes = 0;
    int m_nEditorRefreshes = 0;
    int m_nSelectionUpdates = 0;
    int m_nSelectionChanges = 0;
};

// A wind fan with its "Settings:Enabled" switch.
class CTestFan : public CTestDisplayObject
{
public:
    CTestFan() { m_pEnabled = CreateProperty(QStringLiteral("Settings:Enabled"), PT_BOOLEAN, 1); }
    ZelProperty* m_pEnabled = nullptr;
};

// One letter per object: '-' shown, 'H' hidden, 'I' isolate-hidden, 'B' both.
std::string States(std::initializer_list<const ZelDisplayObject*> apObjects)
{
    std::string strStates;
    for (const ZelDisplayObject* pObject : apObjects)
    {
        // The two flags are read apart and can both be set. Letters stand in argument order, so
        // "--H--" means that the third object passed in is hidden.
        const bool bHidden = pObject->IsHidden();
        const bool bIsolated = pObject->IsIsolateHidden();
        strStates += bHidden ? (bIsolated ? 'B' : 'H') : (bIsolated ? 'I' : '-');
    }
    return strStates;
}

// Generators: tree (level 0) -> branches (1) -> twigs (2) -> leaves (3), and branches -> fronds (2).
// Nodes: start node S; branches B1, B2 below S; below B1 the twig T1, the frond F1 and the twig
// T2, in this order; the leaf L1 below T1.
class CTreeModelVisibilityTest : public ::testing::Test
{
protected:
    // The order matters: the app must know the model before it can forward a deselection, the
    // compute order needs the finished links, and nodes need their parents. Deselecting and
    // clearing the counts come last so that building leaves no trace in the results.
    void SetUp() override
    {
        m_app.m_pModel = &m_model;
        m_pTree = m_model.GetTreeGenerator();
        m_pS = m_model.GetStartNode();
        m_pBranches = AddGenerator(m_pTree, 1);
        m_pTwigs = AddGenerator(m_pBranches, 2);
        m_pFronds = AddGenerator(m_pBranches, 2);
        m_pLeaves = AddGenerator(m_pTwigs, 3);
        m_model.BuildComputeOrder();

        m_pB1 = AddTestNode(m_pBranches, m_pS);
        m_pB2 = AddTestNode(m_pBranches, m_pS);
        // B1's children alternate between two generators: twig, frond, twig. That lets the tests
        // tell the next sibling in the node tree from the next node of the same generator.
        m_pT1 = AddTestNode(m_pTwigs, m_pB1);
        m_pF1 = AddTestNode(m_pFronds, m_pB1);
        m_pT2 = AddTestNode(m_pTwigs, m_pB1);
        m_pL1 = AddTestNode(m_pLeaves, m_pT1);

        m_pForce = new CTestTypedForce(&m_model, 0);
        m_pMeshForce = new CTestTypedForce(&m_model, CForceObject::knTypeGeometry);
        m_model.AddForce(m_pForce, QStringLiteral("Force"));
        m_model.AddForce(m_pMeshForce, QStringLiteral("Force"));

        m_model.SetAllSelected(false, true);
        m_app.ClearCounts();
    }

    // "Branch" serves for twigs, fronds and leaves too, as it is the one type registered besides
    // the start node. The level is set by hand and has to match the depth below the tree, because
    // the level actions are checked against it.
    CGenerator* AddGenerator(CGenerator* pParent, std::int32_t nLevel)
    {
        CGenerator* pGenerator = AddTestGenerator(m_model, {QStringLiteral("Branch"), pParent});
        EnsureGeneratorProperties(pGenerator);
        pGenerator->SetLevel(nLevel);
        return pGenerator;
    }

    std::string GeneratorStates() const
    {
        return States({m_pTree, m_pBranches, m_pTwigs, m_pFronds, m_pLeaves});
    }
    std::string NodeStates() const { return States({m_pS, m_pB1, m_pB2, m_pT1, m_pF1, m_pT2, m_pL1}); }
    std::string ForceStates() const { return States({m_pForce, m_pMeshForce}); }

    std::set<const ZelDisplayObject*> SelectedObjects() const
    {
        std::set<const ZelDisplayObject*> setSelected;
        const std::initializer_list<const ZelDisplayObject*> apAll = {
            m_pTree, m_pBranches, m_pTwigs, m_pFronds, m_pLeaves, m_pS, m_pB1, m_pB2, m_pT1, m_pF1, m_pT2, m_pL1};
        for (const ZelDisplayObject* pObject : apAll)
        {
            if (pObject->IsSelected())
                setSelected.insert(pObject);
        }
        return setSelected;
    }

    void EditNodes() { m_app.m_nManipulatorMode = 1; }
    void EditGenerators() { m_app.m_nManipulatorMode = 0; }

    // The app and the registered types are declared before the model so that they exist while its
    // constructor runs; destruction goes in reverse order, so they also outlive it.
    CVisibilityApp m_app;
    CScopedNodeTypeSet m_types{{"CStartNode", &MakeTestNode<CTestStartNode>},
                               {"CBranchNode", &MakeTestNode<CTestBranchNode>}};
    CTreeModel m_model;
    CGenerator* m_pTree = nullptr;
    CGenerator* m_pBranches = nullptr;
    CGenerator* m_pTwigs = nullptr;
    CGenerator* m_pFronds = nullptr;
    CGenerator* m_pLeaves = nullptr;
    CNode* m_pS = nullptr;
    CNode* m_pB1 = nullptr;
    CNode* m_pB2 = nullptr;
    CNode* m_pT1 = nullptr;
    CNode* m_pF1 = nullptr;
    CNode* m_pT2 = nullptr;
    CNode* m_pL1 = nullptr;
    CForceObject* m_pForce = nullptr;
    CForceObject* m_pMeshForce = nullptr;
};
} // namespace

// Modes 0, 1 and 2 hide the selection, isolate it and show everything; 3 and -1 change no state.
// Each call still refreshes the editor fully and redraws, once.
TEST_F(CTreeModelVisibilityTest, VisibilityModeRunsOneActionAndAlwaysRefreshes)
{
    struct SCase
    {
        int m_nMode;
        const char* m_pGenerators;
    };
    const SCase aCases[] = {
        {0, "-IH--"},
        {1, "II-II"},
        {2, "-----"},
        {3, "-I---"},
        {-1, "-I---"},
    };
    EditGenerators();
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_nMode);
        m_model.ShowAll();
        m_pBranches->SetIsolateHidden(true);
        m_model.SetAllSelected(false, true);
        m_pTwigs->SetSelected(true);
        m_app.ClearCounts();
        m_app.m_nFullEditorRefreshes = 0;
        m_model.SetVisibilityMode(c.m_nMode);
        EXPECT_EQ(GeneratorStates(), c.m_pGenerators);
        EXPECT_EQ(m_app.m_nFullEditorRefreshes, 1);
        EXPECT_EQ(m_app.m_nRedraws, 1);
    }
}

TEST_F(CTreeModelVisibilityTest, VisibilityModeRebuildsVisibleNodeListsAndProjections)
{
    EditNodes();
    // The model owns its projectors.
    m_model.AddProjector(new CTestDisplayObject("Projector"), QStringLiteral("Projector"));
    m_model.SetAllSelected(false, true);
    m_pB2->SetSelected(true);
    // The selection stays on B2, so the second call toggles it back: the visible list goes from B1
    // alone to B1 and B2.
    m_model.SetVisibilityMode(0);
    EXPECT_EQ(m_pBranches->GetVisibleNodes(), std::vector<CNode*>{m_pB1});
    EXPECT_TRUE(m_model.IsRebuildAllRequested());
    m_model.SetVisibilityMode(0);
    EXPECT_EQ(m_pBranches->GetVisibleNodes(), (std::vector<CNode*>{m_pB1, m_pB2}));
}

// In generator editing the selected generators and forces toggle, while the nodes keep their
// state. The selection survives the call, so a second call undoes the first.
TEST_F(CTreeModelVisibilityTest, HidingTheSelectionTogglesGeneratorsInGeneratorEditing)
{
    EditGenerators();
    m_pTwigs->SetSelected(true);
    m_pMeshForce->SetSelected(true);
    m_model.ToggleSelectionHidden();
    EXPECT_EQ(GeneratorStates(), "--H--");
    EXPECT_EQ(ForceStates(), "-H");
    EXPECT_EQ(NodeStates(), "-------");

    m_model.ToggleSelectionHidden();
    EXPECT_EQ(GeneratorStates(), "-----");
    EXPECT_EQ(ForceStates(), "--");
}

// The selected twigs generator is ignored in node editing; only B2 and L1 change.
TEST_F(CTreeModelVisibilityTest, HidingTheSelectionTogglesNodesInNodeEditing)
{
    EditNodes();
    m_pTwigs->SetSelected(true);
    m_pB2->SetSelected(true);
    m_pL1->SetSelected(true);
    m_model.ToggleSelectionHidden();
    EXPECT_EQ(NodeStates(), "--H---H");
    EXPECT_EQ(GeneratorStates(), "-----");
    m_model.ToggleSelectionHidden();
    EXPECT_EQ(NodeStates(), "-------");
}

// The selected force stays visible next to the selected generator. Generators and forces outside
// the selection get the isolate flag, not the hidden one.
TEST_F(CTreeModelVisibilityTest, IsolatingGeneratorsHidesEveryOtherGeneratorAndTheForces)
{
    EditGenerators();
    m_pTwigs->SetSelected(true);
    m_pForce->SetSelected(true);
    m_model.ToggleIsolateSelection();
    EXPECT_EQ(GeneratorStates(), "II-II");
    EXPECT_EQ(ForceStates(), "-I");
    EXPECT_EQ(NodeStates(), "-------");
    EXPECT_TRUE(m_model.IsIsolationActive());
}

// Isolation follows the selection strictly: with T1 selected, its parent B1, its child L1 and the
// start node are flagged too.
TEST_F(CTreeModelVisibilityTest, IsolatingNodesHidesEveryOtherNodeBelowTheStartNode)
{
    EditNodes();
    m_pT1->SetSelected(true);
    m_model.ToggleIsolateSelection();
    EXPECT_EQ(NodeStates(), "III-III");
    EXPECT_EQ(ForceStates(), "II");
    EXPECT_EQ(GeneratorStates(), "-----");
    EXPECT_TRUE(m_model.IsIsolationActive());
}

// Two isolations are stacked here, one over nodes and one over generators, and a single call ends
// both.
TEST_F(CTreeModelVisibilityTest, IsolatingAgainOrWithNothingSelectedEndsIsolationEverywhere)
{
    struct SCase
    {
        const char* m_pName;
        bool m_bKeepSelection;
    };
    for (const SCase& c : {SCase{"same selection", true}, SCase{"nothing selected", false}})
    {
        SCOPED_TRACE(c.m_pName);
        m_model.ShowAll();
        m_model.SetAllSelected(false, true);
        EditNodes();
        m_pT1->SetSelected(true);
        m_model.ToggleIsolateSelection();
        EditGenerators();
        m_model.SetAllSelected(false, true);
        m_pTwigs->SetSelected(true);
        // Isolation is already active through the nodes, yet this call adds one for the
        // generators, so an active isolation alone does not make the call end it.
        m_model.ToggleIsolateSelection();
        ASSERT_EQ(GeneratorStates(), "II-II");
        ASSERT_EQ(NodeStates(), "III-III");
        // Leaves carry both flags now, which reads as 'B'; ending the isolation must leave the
        // 'H'.
        m_pLeaves->SetHidden(true);

        if (!c.m_bKeepSelection)
            m_pTwigs->SetSelected(false);
        m_model.ToggleIsolateSelection();
        // Isolation ends for nodes as well; a plain hidden state stays.
        EXPECT_EQ(GeneratorStates(), "----H");
        EXPECT_EQ(NodeStates(), "-------");
        EXPECT_EQ(ForceStates(), "--");
        EXPECT_FALSE(m_model.IsIsolationActive());
    }
}

// Leaves start with both flags set, so clearing just one of them would leave a letter behind.
TEST_F(CTreeModelVisibilityTest, ShowAllClearsEveryHiddenAndIsolatedState)
{
    m_pTwigs->SetHidden(true);
    m_pFronds->SetIsolateHidden(true);
    m_pLeaves->SetHidden(true);
    m_pLeaves->SetIsolateHidden(true);
    m_pB2->SetHidden(true);
    m_pL1->SetIsolateHidden(true);
    m_pForce->SetHidden(true);
    m_pMeshForce->SetIsolateHidden(true);
    m_model.ShowAll();
    EXPECT_EQ(GeneratorStates(), "-----");
    EXPECT_EQ(NodeStates(), "-------");
    EXPECT_EQ(ForceStates(), "--");
    EXPECT_FALSE(m_model.IsIsolationActive());
}

// The first call hides level 3, the second level 2 with twigs and fronds together. Level 1 is the
// floor: the third call hides nothing more but still refreshes the editor.
TEST_F(CTreeModelVisibilityTest, HideDeepestLevelHidesOneLevelPerCallDownToLevelOne)
{
    const char* const apExpected[] = {"----H", "--HHH", "--HHH"};
    for (const char* pExpected : apExpected)
    {
        m_model.HideDeepestLevel();
        EXPECT_EQ(GeneratorStates(), pExpected);
    }
    EXPECT_EQ(m_app.m_nFullEditorRefreshes, 3);
}

// Fronds are at level 2, so only level 3 may go; the second call must not hide the selection.
TEST_F(CTreeModelVisibilityTest, HideDeepestLevelStaysBelowTheDeepestSelection)
{
    m_pFronds->SetSelected(true);
    m_model.HideDeepestLevel();
    EXPECT_EQ(GeneratorStates(), "----H");
    m_model.HideDeepestLevel();
    EXPECT_EQ(GeneratorStates(), "----H");
}

// A level appears as a whole: the first call shows twigs and fronds, the second the leaves.
TEST_F(CTreeModelVisibilityTest, ShowNextLevelShowsTheShallowestHiddenLevel)
{
    m_pTwigs->SetHidden(true);
    m_pFronds->SetHidden(true);
    m_pLeaves->SetHidden(true);
    const char* const apExpected[] = {"-----", "-----"};
    m_model.ShowNextLevel();
    EXPECT_EQ(GeneratorStates(), "----H");
    for (const char* pExpected : apExpected)
    {
        m_model.ShowNextLevel();
        EXPECT_EQ(GeneratorStates(), pExpected);
    }
    // Nothing was left to show the last time, yet the editor was refreshed.
    EXPECT_EQ(m_app.m_nFullEditorRefreshes, 3);
}

// With the leaves selected the search begins at level 3, so they appear although the twigs at
// level 2 are still hidden.
TEST_F(CTreeModelVisibilityTest, ShowNextLevelStartsFromTheSelectionAndStopsWithNothingShown)
{
    m_pTwigs->SetHidden(true);
    m_pLeaves->SetHidden(true);
    m_pLeaves->SetSelected(true);
    m_model.ShowNextLevel();
    EXPECT_EQ(GeneratorStates(), "--H--");

    m_model.SetAllSelected(false, true);
    // The tree generator is hidden too, which leaves no shown generator to start from; the call
    // then changes nothing and asks for no refresh.
    for (CGenerator* pGenerator : m_model.GetGenerators())
        pGenerator->SetHidden(true);
    m_app.m_nFullEditorRefreshes = 0;
    m_model.ShowNextLevel();
    EXPECT_EQ(GeneratorStates(), "HHHHH");
    EXPECT_EQ(m_app.m_nFullEditorRefreshes, 0);
}

// Actions 0 to 6 replace the selection with the parent, next sibling, previous sibling, the whole
// sibling group, first child, all children or the subtree. Siblings wrap around: the one after
// fronds is twigs. If nothing is found the old selection stays, as for leaves with action 4.
TEST_F(CTreeModelVisibilityTest, SelectRelatedFollowsTheGeneratorGraph)
{
    struct SCase
    {
        CGenerator* m_pSelected;
        int m_nAction;
        std::set<const ZelDisplayObject*> m_setExpected;
    };
    const SCase aCases[] = {
        {m_pTwigs, 0, {m_pBranches}},
        {m_pTwigs, 1, {m_pFronds}},
        {m_pFronds, 1, {m_pTwigs}},
        {m_pTwigs, 2, {m_pFronds}},
        {m_pFronds, 2, {m_pTwigs}},
        {m_pFronds, 3, {m_pTwigs, m_pFronds}},
        {m_pBranches, 4, {m_pTwigs}},
        {m_pBranches, 5, {m_pTwigs, m_pFronds}},
        {m_pBranches, 6, {m_pBranches, m_pTwigs, m_pFronds, m_pLeaves}},
        // An only child is its own next sibling.
        {m_pLeaves, 1, {m_pLeaves}},
        // Without a parent nothing is added and the selection stays.
        {m_pTree, 1, {m_pTree}},
        {m_pLeaves, 4, {m_pLeaves}},
    };
    EditGenerators();
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.m_pSelected->GetName().toStdString() << " action " << c.m_nAction);
        m_model.SetAllSelected(false, true);
        c.m_pSelected->SetSelected(true);
        m_app.ClearCounts();
        m_app.m_nSelectionChanges = 0;
        m_model.SelectRelated(c.m_nAction);
        EXPECT_EQ(SelectedObjects(), c.m_setExpected);
        EXPECT_EQ(m_model.GetEditedNode(), nullptr);
        EXPECT_EQ(m_app.m_nSelectionChanges, 1);
        EXPECT_EQ(m_app.m_nRedraws, 1);
    }
    EXPECT_TRUE(m_pBranches->HasDescendants());
}

// Nodes differ from generators in two places: action 4 takes the children that share the first
// child's generator, T1 and T2 but not F1, and a search that finds nothing leaves the selection
// empty. The first node of the new selection becomes the edited one, except after a subtree
// selection, which leaves none.
TEST_F(CTreeModelVisibilityTest, SelectRelatedFollowsTheNodeTree)
{
    struct SCase
    {
        CNode* m_pSelected;
        int m_nAction;
        std::set<const ZelDisplayObject*> m_setExpected;
        CNode* m_pEdited;
    };
    const SCase aCases[] = {
        {m_pT1, 0, {m_pB1}, m_pB1},
        // The start node is never taken as a parent.
        {m_pB1, 0, {}, nullptr},
        {m_pT1, 1, {m_pF1}, m_pF1},
        {m_pT2, 1, {m_pT1}, m_pT1},
        {m_pT1, 2, {m_pT2}, m_pT2},
        {m_pF1, 3, {m_pT1, m_pF1, m_pT2}, m_pT1},
        // The children of the first child's generator, in that generator's order.
        {m_pB1, 4, {m_pT1, m_pT2}, m_pT1},
        {m_pB1, 5, {m_pT1, m_pF1, m_pT2}, m_pT1},
        {m_pB1, 6, {m_pB1, m_pT1, m_pF1, m_pT2}, nullptr},
        {m_pL1, 5, {}, nullptr},
    };
    EditNodes();
    // Hidden objects are left out of a subtree selection.
    m_pL1->SetHidden(true);
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << "node " << int(&c - aCases) << " action " << c.m_nAction);
        m_model.SetAllSelected(false, true);
        c.m_pSelected->SetSelected(true);
        m_model.SelectRelated(c.m_nAction);
        EXPECT_EQ(SelectedObjects(), c.m_setExpected);
        EXPECT_EQ(m_model.GetEditedNode(), c.m_pEdited);
    }
}

// One shown force is enough for the whole class to be hidden; only when none is shown does the
// call show them. With one shown and one hidden the result is therefore "HH".
TEST_F(CTreeModelVisibilityTest, ForceClassesToggleAsAWhole)
{
    auto* pSecondForce = new CTestTypedForce(&m_model, 0);
    m_model.AddForce(pSecondForce, QStringLiteral("Force"));
    pSecondForce->SetHidden(true);
    m_app.ClearCounts();

    m_model.ToggleForceVisibility();
    EXPECT_EQ(States({m_pForce, pSecondForce, m_pMeshForce}), "HH-");
    m_model.ToggleForceVisibility();
    EXPECT_EQ(States({m_pForce, pSecondForce, m_pMeshForce}), "---");
    m_model.ToggleMeshForceVisibility();
    EXPECT_EQ(States({m_pForce, pSecondForce, m_pMeshForce}), "--H");
    // An isolated force counts as not shown.
    m_pForce->SetIsolateHidden(true);
    pSecondForce->SetIsolateHidden(true);
    m_model.ToggleForceVisibility();
    // The call took both as not shown and tried to show them, which leaves the isolate flag in
    // place. Taking them as shown would have given "BBH".
    EXPECT_EQ(States({m_pForce, pSecondForce, m_pMeshForce}), "IIH");
    EXPECT_EQ(m_app.m_nSelectionUpdates, 4);
    EXPECT_EQ(m_app.m_nRedraws, 4);

    m_model.ToggleCollisionObjectVisibility();
    EXPECT_EQ(m_app.m_nSelectionUpdates, 5);
}

// Each selected generator flips on its own, so a mixed selection stays mixed: twigs go from true
// to false while fronds go from false to true. The unselected leaves do not change.
TEST_F(CTreeModelVisibilityTest, LockFlipsTheHandDrawingSourceOfSelectedGenerators)
{
    m_pFronds->SetHandDrawnSource(false);
    m_pTwigs->SetSelected(true);
    m_pFronds->SetSelected(true);
    m_model.ToggleLockSelectedGenerators();
    EXPECT_FALSE(m_pTwigs->IsHandDrawnSource());
    EXPECT_TRUE(m_pFronds->IsHandDrawnSource());
    EXPECT_TRUE(m_pLeaves->IsHandDrawnSource());
    EXPECT_EQ(m_app.m_nEditorRefreshes, 1);
}

// Siblings share one target: giving it to fronds takes it from twigs. When the selected one
// already is the target, the call clears it and does not hand it back to twigs.
TEST_F(CTreeModelVisibilityTest, TargetMovesAmongSiblingsAndClearsOnASecondCall)
{
    m_pTwigs->SetHandDrawn(true);
    m_pFronds->SetHandDrawn(true);
    m_pTwigs->SetHandDrawnTarget(true);
    m_pFronds->SetSelected(true);
    m_pLeaves->SetSelected(true);
    m_model.TargetSelectedGenerators();
    EXPECT_FALSE(m_pTwigs->IsHandDrawnTarget());
    EXPECT_TRUE(m_pFronds->IsHandDrawnTarget());
    // Not hand drawn: left alone.
    EXPECT_FALSE(m_pLeaves->IsHandDrawnTarget());

    m_model.TargetSelectedGenerators();
    EXPECT_FALSE(m_pTwigs->IsHandDrawnTarget());
    EXPECT_FALSE(m_pFronds->IsHandDrawnTarget());
    EXPECT_EQ(m_app.m_nEditorRefreshes, 2);
}

// Switching computing back on requests a full rebuild, so results left from before the pause are
// not kept. Two calls make two redraws.
TEST_F(CTreeModelVisibilityTest, SwitchingComputeBackOnRebuildsEverything)
{
    m_model.ToggleComputeDisabled();
    EXPECT_TRUE(m_model.IsComputeDisabled());
    m_model.ToggleComputeDisabled();
    EXPECT_FALSE(m_model.IsComputeDisabled());
    EXPECT_TRUE(m_model.IsRebuildAllRequested());
    EXPECT_EQ(m_app.m_nRedraws, 2);
}

// The answer needs a fan, its switch on, a timeline that does not drive the wind and no image
// rendering. The timeline and rendering conditions are each broken alone and restored before the
// next step, so a false answer has a single cause.
TEST_F(CTreeModelVisibilityTest, LiveWindNeedsAnEnabledFanTheTimelineDoesNotDrive)
{
    EXPECT_FALSE(m_model.IsLiveWindOn());
    auto* pFan = new CTestFan;
    m_model.SetFan(pFan);
    pFan->m_pEnabled->SetBool(true);
    EXPECT_TRUE(m_model.IsLiveWindOn());

    STimelineData timeline = m_model.GetTimelineData();
    timeline.m_bWind = true;
    m_model.SetTimelineData(timeline);
    EXPECT_FALSE(m_model.IsLiveWindOn());
    timeline.m_bWind = false;
    m_model.SetTimelineData(timeline);
    EXPECT_TRUE(m_model.IsLiveWindOn());

    m_model.SetImageRender(true);
    EXPECT_FALSE(m_model.IsLiveWindOn());
    m_model.SetImageRender(false);
    pFan->m_pEnabled->SetBool(false);
    EXPECT_FALSE(m_model.IsLiveWindOn());
}
