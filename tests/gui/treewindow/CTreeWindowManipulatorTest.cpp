/*
 * Checks where the node manipulator places its handles and what a press or drag on them edits and
 * records. Each test computes a small tree, makes one node the edited node, brings up the
 * manipulator's handles and looks up the one it needs. Presses and drags are handed straight to
 * the manipulator with a camera view built here, so no mouse events are involved and the hovered
 * handle has to be set by hand.
 */
#include "gui/treewindow/CTreeWindow.h"

#include "app/CTreeSubWindow.h"
#include "framework/CSplineProperty.h"
#include "framework/SBox.h"
#include "framework/SCameraView.h"
#include "framework/SSpinePoint.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "nodes/SManipulatorHandle.h"
#include "render/CNodeManipulator.h"
#include "render/COffscreenModelView.h"
#include "scene/forces/CForceObject.h"
#include "tests/support/GeneratorSetup.h"
#include "tests/support/PropertyBarTree.h"

#include <gtest/gtest.h>

namespace
{
// Frames the model's bounding box from the front in an 800 by 600 view, so the tree must be
// computed first for the box to fit its nodes. The view is marked active here because it is built
// by hand and not taken from a display.
SCameraView ManipulatorFrontView(CTreeModel& model)
{
    SBox box;
    model.GetBoundingBox(box);
    SCameraView view = COffscreenModelView::FrameFront(box, 800, 600);
    view.m_bActiveView = true;
    return view;
}

// Adds a generator one level below its parent and sets its absolute number where it has that
// property; a type without it keeps its own count. Gives null when the generator could not be
// added. Nodes exist to be picked only after the caller computes the tree.
CGenerator* ManipulatorGenerator(CTreeModel& model, const QString& strType, CGenerator* pParent, int nSeed,
                                 float fNumber, int nMode = 3)
{
    CGenerator* pGenerator = AddTestGenerator(model, SGeneratorSetup(strType, pParent, nMode, nSeed));
    if (pGenerator == nullptr)
        return nullptr;
    pGenerator->SetLevel(pParent->GetLevel() + 1);
    if (ZelProperty* pNumber = pGenerator->FindProperty(u"Generation:Absolute:Number"))
        pNumber->SetReal(fNumber);
    return pGenerator;
}

// The first of the generator's nodes that grows on a parent node.
CNode* ManipulatorChild(const CGenerator& generator)
{
    // Null entries and nodes without a parent node are skipped; the result is null when nothing is
    // left.
    for (CNode* pNode : generator.GetNodes())
        if (pNode != nullptr && pNode->GetParentNode() != nullptr)
            return pNode;
    return nullptr;
}
} // namespace

// The node editor's move handle sits where the node grows on its parent, whatever the parent's
// type, and a press on it is the node's undo step.
TEST(CTreeWindowManipulator, MoveHandleSitsOnParentsOfEveryTypeAndTakesThePress)
{
    struct SCase
    {
        const char* m_pszParent;
        const char* m_pszChild;
    };
    const SCase aCases[] = {{"Branch", "Branch"}, {"Spine", "Branch"}, {"Spine", "Leaf"}, {"Branch", "Leaf"}};
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(std::string(sCase.m_pszParent) + " > " + sCase.m_pszChild);
        // A fresh tree for each case, so no generators, nodes or undo steps carry over from the
        // case before.
        SPropertyBarTree tree;
        CTreeWindow& window = tree.m_pWindow->GetActiveTreeWindow()->GetTreeWindow();
        CTreeModel& model = window.GetModel();
        CGenerator* pParents = ManipulatorGenerator(model, QString::fromLatin1(sCase.m_pszParent), tree.m_pTrunk, 40, 2.0f);
        ASSERT_NE(pParents, nullptr);
        CGenerator* pChildren = ManipulatorGenerator(model, QString::fromLatin1(sCase.m_pszChild), pParents, 50, 3.0f);
        ASSERT_NE(pChildren, nullptr);
        tree.Compute();
        CNode* pChild = ManipulatorChild(*pChildren);
        ASSERT_NE(pChild, nullptr);
        // Makes sure the node grows on the parent type named by the case, and not on the trunk.
        ASSERT_EQ(pChild->GetParentNode()->GetGenerator(), pParents);
        // The result is dropped on purpose: the call uses up the steps recorded during setup, so
        // the next call counts only those of the press.
        tree.NewUndoSteps();

        CNodeManipulator& manipulator = *window.GetNodeManipulator();
        // The order matters: the node is chosen first, then the mode is entered, and the layout
        // for this view comes before the handle's position and visibility are read.
        model.SetEditedNode(pChild);
        manipulator.EnterNodeEditMode(true);
        const SCameraView view = ManipulatorFrontView(model);
        manipulator.UpdateGizmoLayout(view, false);
        const SManipulatorHandle* pMove = manipulator.GetBuiltInHandle(CNodeManipulator::knBitMoveRotate);
        ASSERT_NE(pMove, nullptr);
        ASSERT_TRUE(manipulator.IsHandleVisible(*pMove));

        // On the parent: nearer its spine than the parent is long.
        SSpinePoint nearest;
        float fDistance = 0.0f;
        CNode* pParent = pChild->GetParentNode();
        // The distance is checked only when the parent's spine can be sampled at the handle.
        if (pParent->SampleSpinePoint(0, pMove->m_vecPosition, nearest, fDistance))
        {
            // The limit is a quarter of the parent's length: a parent 4 long allows less than 1.
            // The floor of 0.01 keeps the limit at 0.0025 for a parent of almost no length, where
            // it would otherwise shrink to zero.
            EXPECT_LT(fDistance, 0.25f * std::max(pParent->GetLength(), 0.01f));
        }

        float afWindow[3] = {};
        // Turns the handle's place in the world into window coordinates, so the press lands on the
        // handle itself.
        ASSERT_TRUE(view.Project(pMove->m_vecPosition, afWindow[0], afWindow[1], afWindow[2]));
        manipulator.SetHoveredHandle(pMove);
        ASSERT_TRUE(manipulator.MousePress(view, int(afWindow[0]), int(afWindow[1])));
        // Nothing was dragged between press and release, yet one step is expected: the press alone
        // records it.
        EXPECT_TRUE(manipulator.EndDrag());
        EXPECT_EQ(tree.NewUndoSteps(), 1u);
        EXPECT_EQ(tree.LastUndoLabel().toStdString(), "node manipulation");
        manipulator.LeaveEditMode();
    }
}

// A node grown from its parent's own start ("Parent" generation) stays there whatever its
// position edit, and so does its move handle.
TEST(CTreeWindowManipulator, MoveHandleOfANodeGrownFromItsParentsStartSitsThere)
{
    SPropertyBarTree tree;
    CTreeWindow& window = tree.m_pWindow->GetActiveTreeWindow()->GetTreeWindow();
    CTreeModel& model = window.GetModel();
    CGenerator* pParents = ManipulatorGenerator(model, QStringLiteral("Branch"), tree.m_pTrunk, 40, 2.0f);
    ASSERT_NE(pParents, nullptr);
    // Mode 9 is "Parent".
    CGenerator* pChildren = ManipulatorGenerator(model, QStringLiteral("Leaf Mesh"), pParents, 50, 1.0f, 9);
    ASSERT_NE(pChildren, nullptr);
    tree.Compute();
    CNode* pChild = ManipulatorChild(*pChildren);
    ASSERT_NE(pChild, nullptr);
    ASSERT_TRUE(pChild->TestState(CNode::NS_PARENT_GENERATION));
    ZelProperty* pPosition = pChild->PrepareForEditing(CNode::CE_POSITION);
    ASSERT_NE(pPosition, nullptr);
    // Moves the node's position edit, then refreshes and computes again. Without the second
    // compute the node would still stand where it first grew, and the checks below would pass
    // whatever the edit did.
    pPosition->SetReal(0.5);
    pChild->Refresh();
    tree.Compute();

    CNodeManipulator& manipulator = *window.GetNodeManipulator();
    model.SetEditedNode(pChild);
    manipulator.EnterNodeEditMode(true);
    manipulator.UpdateGizmoLayout(ManipulatorFrontView(model), false);
    const SManipulatorHandle* pMove = manipulator.GetBuiltInHandle(CNodeManipulator::knBitMoveRotate);
    ASSERT_NE(pMove, nullptr);
    ASSERT_TRUE(manipulator.IsHandleVisible(*pMove));
    // Node and handle are each compared with the parent's start, not with each other, so the two
    // drifting away together would still fail.
    const SVector3 vecParentStart = pChild->GetParentNode()->GetStartPosition();
    EXPECT_LT((pChild->GetStartPosition() - vecParentStart).Length(), 1e-5f);
    EXPECT_LT((pMove->m_vecPosition - vecParentStart).Length(), 1e-5f);
    manipulator.LeaveEditMode();
}

// A force's marker on a selected node edits the generator's curve of that force: a drag adds to
// its value, and the press is the generator's undo step.
TEST(CTreeWindowManipulator, ForceMarkerDragsEditTheGeneratorsForceCurve)
{
    SPropertyBarTree tree;
    CTreeWindow& window = tree.m_pWindow->GetActiveTreeWindow()->GetTreeWindow();
    CTreeModel& model = window.GetModel();
    CForceObject* pForce = model.CreateForce(CForceObject::knTypeMagnet);
    ASSERT_NE(pForce, nullptr);
    tree.Compute();
    CSplineProperty* pCurve = tree.m_pTrunk->GetForceProperty(0);
    ASSERT_NE(pCurve, nullptr);
    // The force's curve is switched on, and forces are allowed on the trunk where it has that
    // property, before the nodes take their force entries and the tree is computed again.
    pCurve->SetOption(CSplineProperty::kEnableState, true);
    pCurve->ValueChanged();
    if (ZelProperty* pAllow = tree.m_pTrunk->FindProperty(u"Forces:Allow forces"))
        pAllow->SetBool(true);
    // As the switch in the property bar does: the nodes take the generator's force entries again.
    for (CNode* pNode : tree.m_pTrunk->GetNodes())
        tree.m_pTrunk->InitNodeSeeds(pNode, true, false);
    tree.Compute();
    ASSERT_FALSE(tree.m_pTrunk->GetNodes().empty());
    CNode* pNode = tree.m_pTrunk->GetNodes().front();
    tree.NewUndoSteps();

    CNodeManipulator& manipulator = *window.GetNodeManipulator();
    // Leaves any editing mode first, then attaches to the chosen node, so that the node handles
    // searched below belong to it.
    manipulator.LeaveEditMode();
    model.SetEditedNode(pNode);
    manipulator.Attach();
    // Points into the manipulator's own handles, so it must not be used after they are rebuilt. If
    // several markers match, the last one is kept.
    const SManipulatorHandle* pMarker = nullptr;
    for (const SManipulatorHandle& handle : manipulator.GetNodeHandles())
        if (handle.m_nKind == SManipulatorHandle::knKindForceMarker && handle.m_nSecondTarget >= 0)
            pMarker = &handle;
    ASSERT_NE(pMarker, nullptr);
    EXPECT_EQ(manipulator.GetHandleProperty(*pMarker), pCurve);

    const SCameraView view = ManipulatorFrontView(model);
    manipulator.SetHoveredHandle(pMarker);
    // This is the middle of the 800 by 600 view, not the marker's place: the hovered handle set
    // above decides what is pressed.
    ASSERT_TRUE(manipulator.MousePress(view, 400, 300));
    const float fBefore = pCurve->GetBaseValue();
    // Both drag amounts are 0.5, yet the curve's base value must rise by 0.5 and not by their sum:
    // from 0.2, say, to 0.7.
    manipulator.DragPropertyHandle(*pMarker, 0.5f, 0.5f);
    EXPECT_NEAR(pCurve->GetBaseValue(), fBefore + 0.5f, 1e-5f);
    EXPECT_TRUE(manipulator.EndDrag());
    EXPECT_EQ(tree.NewUndoSteps(), 1u);
    // The step is labelled with the force's name, although the property edited belongs to the
    // trunk generator.
    EXPECT_EQ(tree.LastUndoLabel(), QStringLiteral("Edit '%1'").arg(pForce->GetName()));
}
