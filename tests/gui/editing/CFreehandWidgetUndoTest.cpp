/*
 * Runs a table of freehand panel commands, each against a newly built tree, and checks the undo
 * step that each one leaves. A case puts the trunk node into a starting state, discards the steps
 * made on the way, reads one number from the node, runs the command and expects one new step with
 * the right label and a changed number. It then undoes, recomputes and reads the number again from
 * a newly looked-up node, because the old pointer no longer counts after an undo. The small
 * readers at the top all return float, so one function pointer type in the table fits them.
 */
#include "gui/editing/CFreehandWidget.h"

#include "app/CTreeSubWindow.h"
#include "framework/SSpinePoint.h"
#include "framework/ZelProperty.h"
#include "gui/editing/CFreehandPaintWidget.h"
#include "gui/properties/CPropertyBar.h"
#include "gui/treewindow/CTreeWindow.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "nodes/SNodeFreehandData.h"
#include "nodes/branch/CBranchNode.h"
#include "render/CNodeManipulator.h"
#include "tests/support/PropertyBarTree.h"

#include <QAbstractButton>
#include <QListWidget>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
// The trunk's first node as the model holds it now: an undo replaces the objects.
CBranchNode* UndoTrunkNode(SPropertyBarTree& tree)
{
    // A trunk generator without nodes is skipped, since front() on an empty list is undefined. The
    // result is null then, and also when the first node is not a branch, so callers check it.
    for (CGenerator* pGenerator : tree.m_pDocument->GetModel().GetGenerators())
        if (pGenerator->GetName() == QStringLiteral("Trunk") && !pGenerator->GetNodes().empty())
            return dynamic_cast<CBranchNode*>(pGenerator->GetNodes().front());
    return nullptr;
}

QAbstractButton* UndoButton(QWidget* pParent, const char* pszName)
{
    // findChild searches the whole subtree by object name, so these strings must match the names
    // the widgets are given.
    auto* pButton = pParent->findChild<QAbstractButton*>(QString::fromLatin1(pszName));
    // ASSERT_NE cannot be used in a function that returns a value, so a missing button is recorded
    // here by name.
    EXPECT_NE(pButton, nullptr) << pszName;
    return pButton;
}

float UndoCurveFit(CNode& node)
{
    // A missing property reads as -1 both before and after a command, so the check for a change
    // fails instead of passing unnoticed.
    ZelProperty* pProperty =
        node.FindPropertyByEditorName(QStringLiteral("Hand Drawn:Resample:Curve fit scalar"));
    return pProperty != nullptr ? float(pProperty->GetReal()) : -1.0f;
}

float UndoSpots(CNode& node)
{
    // A node without freehand data counts as one with no spots, so it makes no difference whether
    // an undo empties the data or removes it.
    return node.GetFreehandData() != nullptr ? float(node.GetFreehandData()->m_aSpots.size()) : 0.0f;
}

float UndoTrimStyle(CNode& node)
{
    return node.GetFreehandData() != nullptr ? float(node.GetFreehandData()->m_nTrimStyle)
                                             : float(SNodeFreehandData::knTrimNone);
}

float UndoDisplacement(CNode& node)
{
    // Tells only whether the layer holds data, not what was painted: fill is expected to go from 0
    // to 1, and clear from 1 to 0.
    return node.GetFreehandData() != nullptr &&
                   node.GetFreehandData()->m_aLayers[SNodeFreehandData::LAYER_DISPLACEMENT].HasData()
               ? 1.0f
               : 0.0f;
}

void UndoSelectAllVertices(CFreehandWidget& panel, SPropertyBarTree& tree)
{
    // The mode is entered before its select-all button is used, and the panel is updated last,
    // after the selection has changed. Order matters because click() does nothing on a disabled
    // button.
    UndoButton(&panel, "m_pVertexEdit")->click();
    UndoButton(&panel, "m_pwVertexSelectAll")->click();
    tree.m_pWindow->UpdateFreehandPanel();
}
} // namespace

// Every command of the freehand panel that changes the edited node is one step of Edit > Undo,
// which gives the node back as it was.
TEST(CFreehandWidgetUndo, EachPanelCommandIsOneUndoStepThatGivesTheNodeBack)
{
    struct SCase
    {
        // Names the case in failure output; the two untrim cases share one undo label and differ
        // only here.
        const char* m_pszName;
        const char* m_pszLabel;
        // Brings the node into the state the command acts on; its own steps are not counted.
        std::function<void(CFreehandWidget&, SPropertyBarTree&, CBranchNode&)> m_setUp;
        std::function<void(CFreehandWidget&)> m_command;
        // What the command changes, or null when only the step is checked.
        float (*m_pState)(CNode&);
    };
    const std::vector<SCase> aCases = {
        {"clear bends", "Clear bends",
         [](CFreehandWidget& panel, SPropertyBarTree&, CBranchNode& node) {
             UndoButton(&panel, "m_pBend")->click();
             const std::vector<SSpinePoint>& aSpine = node.GetSpine();
             // The index is integer arithmetic: 20 spine points give 20 * 6 / 10 = 12. The
             // position is copied, so it stays the same even if the bend moves the spine.
             const SVector3 vecGrab = aSpine[aSpine.size() * 6 / 10].m_vecPosition;
             node.ApplyBend(0.4f, 0.6f, vecGrab, vecGrab + SVector3(0.5f, 0.0f, 0.0f), true, 0.25f, false);
         },
         [](CFreehandWidget& panel) { UndoButton(&panel, "m_pwBendClear")->click(); },
         [](CNode& node) { return float(node.GetBendCount()); }},
        {"fill paint", "Fill paint", [](CFreehandWidget& panel, SPropertyBarTree&, CBranchNode&) {
             UndoButton(&panel, "m_pPaintDisplacement")->click();
         },
         [](CFreehandWidget& panel) { UndoButton(panel.GetPaintWidget(0), "m_pwFill")->click(); }, &UndoDisplacement},
        {"clear paint", "Clear paint",
         [](CFreehandWidget& panel, SPropertyBarTree&, CBranchNode&) {
             UndoButton(&panel, "m_pPaintDisplacement")->click();
             // Filling first gives the clear command something to remove; otherwise the state
             // would not change.
             UndoButton(panel.GetPaintWidget(0), "m_pwFill")->click();
         },
         [](CFreehandWidget& panel) { UndoButton(panel.GetPaintWidget(0), "m_pwClear")->click(); }, &UndoDisplacement},
        {"make stationary", "Make stationary",
         [](CFreehandWidget& panel, SPropertyBarTree& tree, CBranchNode&) { UndoSelectAllVertices(panel, tree); },
         [](CFreehandWidget& panel) { UndoButton(&panel, "m_pwVertexMakeStationary")->click(); }, nullptr},
        {"forget spine", "Forget spine",
         [](CFreehandWidget& panel, SPropertyBarTree& tree, CBranchNode&) { UndoSelectAllVertices(panel, tree); },
         [](CFreehandWidget& panel) { UndoButton(&panel, "m_pwVertexForgetSpine")->click(); }, nullptr},
        {"update lower LODs", "Update lower LODs",
         [](CFreehandWidget& panel, SPropertyBarTree& tree, CBranchNode&) { UndoSelectAllVertices(panel, tree); },
         [](CFreehandWidget& panel) { UndoButton(&panel, "m_pwVertexTransferRigging")->click(); }, nullptr},
        {"remove all edits", "Remove all vertex edits",
         [](CFreehandWidget& panel, SPropertyBarTree& tree, CBranchNode&) { UndoSelectAllVertices(panel, tree); },
         [](CFreehandWidget& panel) { panel.VertexRemoveEditsForAll(); }, nullptr},
        {"clear clicks", "Clear clicks",
         [](CFreehandWidget& panel, SPropertyBarTree&, CBranchNode& node) {
             // Places three spots, at 0.2, 0.4 and 0.6 with ids 1 to 3, so clearing takes a node
             // that had none from 3 to 0.
             for (int nId = 1; nId <= 3; ++nId)
                 node.AddClickSpotAt(0.2f * float(nId), 0.0f, nId);
             UndoButton(&panel, "m_pClickPlacement")->click();
         },
         [](CFreehandWidget& panel) { UndoButton(&panel, "m_pwClearClicks")->click(); }, &UndoSpots},
        {"remove click", "Remove click",
         [](CFreehandWidget& panel, SPropertyBarTree&, CBranchNode& node) {
             for (int nId = 1; nId <= 3; ++nId)
                 node.AddClickSpotAt(0.2f * float(nId), 0.0f, nId);
             UndoButton(&panel, "m_pClickPlacement")->click();
             // Rows count from zero, so this selects the second of the three clicks, and removing
             // it should leave two. item() returns null for a row that does not exist, so the list
             // must be filled by now.
             panel.findChild<QListWidget*>(QStringLiteral("m_pwClickList"))->item(1)->setSelected(true);
         },
         [](CFreehandWidget& panel) { UndoButton(&panel, "m_pwRemoveClick")->click(); }, &UndoSpots},
        {"untrim selected", "Untrim",
         [](CFreehandWidget& panel, SPropertyBarTree&, CBranchNode& node) {
             // Trims the node directly, so that its trim style differs from knTrimNone before the
             // untrim command runs.
             node.Trim(0.5f, 0, -1.0f, 0);
             UndoButton(&panel, "m_pTrimMode")->click();
         },
         [](CFreehandWidget& panel) { UndoButton(&panel, "m_pwTrimUntrimSelectedDescendants")->click(); },
         &UndoTrimStyle},
        {"untrim all", "Untrim",
         [](CFreehandWidget& panel, SPropertyBarTree&, CBranchNode& node) {
             node.Trim(0.5f, 0, -1.0f, 0);
             UndoButton(&panel, "m_pTrimMode")->click();
         },
         [](CFreehandWidget& panel) { UndoButton(&panel, "m_pwTrimUntrimAll")->click(); }, &UndoTrimStyle},
        {"more control points", "More control points",
         [](CFreehandWidget& panel, SPropertyBarTree&, CBranchNode&) { UndoButton(&panel, "m_pHandDraw")->click(); },
         [](CFreehandWidget& panel) { panel.MoreControlPoints(); }, &UndoCurveFit},
        {"fewer control points", "Fewer control points",
         [](CFreehandWidget& panel, SPropertyBarTree&, CBranchNode&) { UndoButton(&panel, "m_pHandDraw")->click(); },
         [](CFreehandWidget& panel) { panel.FewerControlPoints(); }, &UndoCurveFit},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_pszName);
        // A tree for each case keeps undo steps and node edits from carrying over into the next
        // one.
        SPropertyBarTree tree;
        CTreeWindow& window = tree.m_pWindow->GetActiveTreeWindow()->GetTreeWindow();
        CTreeModel& model = window.GetModel();
        // Must come before the lookup, which finds only a generator that already has nodes.
        tree.Compute();
        CBranchNode* pNode = UndoTrunkNode(tree);
        ASSERT_NE(pNode, nullptr);
        model.SetEditedNode(pNode);
        CNodeManipulator& manipulator = *window.GetNodeManipulator();
        manipulator.EnterFreehandMode();
        // The panel is fetched only after the edited node and the mode are set and the bar is
        // rebuilt, so the pointer belongs to the current bar.
        tree.m_pWindow->RebuildPropertyBar();
        auto* pPanel = qobject_cast<CFreehandWidget*>(tree.m_pWindow->GetPropertyBar()->GetFreehandPanel());
        ASSERT_NE(pPanel, nullptr);

        sCase.m_setUp(*pPanel, tree, *pNode);
        // Called for its side effect: it uses up the steps made by the set-up, so the next call
        // counts the command's alone.
        tree.NewUndoSteps();
        const float fBefore = sCase.m_pState != nullptr ? sCase.m_pState(*pNode) : 0.0f;
        sCase.m_command(*pPanel);
        EXPECT_EQ(tree.NewUndoSteps(), 1u);
        EXPECT_EQ(tree.LastUndoLabel().toStdString(), sCase.m_pszLabel);
        if (sCase.m_pState != nullptr)
        {
            // Without this, a command that did nothing to the node would still pass the comparison
            // after the undo.
            EXPECT_NE(sCase.m_pState(*pNode), fBefore);
        }

        tree.Undo();
        tree.Compute();
        // pNode must not be used past the undo, so the node is looked up again.
        CBranchNode* pRestored = UndoTrunkNode(tree);
        ASSERT_NE(pRestored, nullptr);
        if (sCase.m_pState != nullptr)
        {
            EXPECT_EQ(sCase.m_pState(*pRestored), fBefore);
        }
    }
}
