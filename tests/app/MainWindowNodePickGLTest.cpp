#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "assets/CAssets.h"
#include "framework/CSplineProperty.h"
#include "framework/SBox.h"
#include "framework/SCameraView.h"
#include "framework/SMeshVertex.h"
#include "framework/SVector3.h"
#include "framework/ZelProperty.h"
#include "gui/assets/CAssetMaterialPane.h"
#include "gui/generation/CGenerationEditor.h"
#include "gui/kit/CDisplaySystemGroupWidget.h"
#include "gui/kit/CDisplaySystemWidget.h"
#include "gui/kit/CScrollableToolbox.h"
#include "gui/kit/CScrollableToolboxItem.h"
#include "gui/properties/CAviNumber.h"
#include "gui/properties/CPropertyBar.h"
#include "gui/treewindow/CTreeWindow.h"
#include "mesh/SSkinMesh.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "nodes/SManipulatorHandle.h"
#include "nodes/branch/CBranchNode.h"
#include "render/C3dDisplaySystem.h"
#include "render/CNodeManipulator.h"
#include "render/SHandleScreenRecord.h"
#include "tests/support/GeneratorSetup.h"
#include "tests/support/MainWindowEditAction.h"
#include "tests/support/NextModal.h"
#include "tests/support/PointerOverPoint.h"
#include "tests/support/ShownSampleWindow.h"
#include "tests/support/TreeSettled.h"

#include <QAction>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMimeData>
#include <QPoint>
#include <QPushButton>
#include <QString>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
int HiddenNodes(const CGenerator& generator)
{
    return int(std::count_if(generator.GetNodes().begin(), generator.GetNodes().end(),
                             [](const CNode* pNode) { return pNode != nullptr && pNode->IsHidden(); }));
}
} // namespace

// In node editing the node clicked in the view is the one edited: its handles show and the focus
// commands act on it. A click once only selected it, and the focus commands, which need an edited node,
// did nothing. The click is the window's first: the first click in a new view once selected nothing.
TEST(MainWindowNodePick, TheNodeClickedInNodeEditingIsEditedAndTheFocusCommandsActOnIt)
{
    std::unique_ptr<MainWindow> pWindow;
    CTreeSubWindow* pSubWindow = ShowSampleWindow(pWindow, "Games/Linden.avp", QSize(1400, 1000));
    ASSERT_NE(pSubWindow, nullptr);
    CTreeWindow& tree = pSubWindow->GetTreeWindow();
    CDisplaySystemWidget* pView = pSubWindow->GetFrame()->GetDisplayWidget();
    ASSERT_TRUE(WaitTreeDrawnAndSettled(tree, *pView));
    CTreeModel& model = tree.GetModel();
    CGenerator* pTrunks = FindGeneratorByName(model, "Trunk");
    CGenerator* pLimbs = FindGeneratorByName(model, "Limbs");
    ASSERT_TRUE(pTrunks != nullptr && pLimbs != nullptr);
    ASSERT_FALSE(pTrunks->GetNodes().empty());
    ASSERT_GT(pLimbs->GetNodes().size(), 1u);

    // Node editing with nothing selected, then a click low on the trunk, the first in the view.
    tree.GetRibbonButton(CTreeWindow::RB_NODE)->click();
    ASSERT_EQ(tree.GetManipulatorMode(), 1);
    ASSERT_EQ(model.GetEditedNode(), nullptr);
    pWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pWindow.get()));
    SBox box;
    model.GetBoundingBox(box);
    ASSERT_TRUE(box.IsValid());
    QPoint trunk;
    ASSERT_TRUE(PointerOverPoint(tree.GetDisplaySystem(), *pView,
                                 SVector3(0.0f, 0.0f, box.m_vecMin.z + 0.08f * (box.m_vecMax.z - box.m_vecMin.z)), 0,
                                 trunk));
    QTest::mouseMove(pView, trunk);
    QTest::mouseClick(pView, Qt::LeftButton, Qt::NoModifier, trunk);
    pWindow->RequestRedraw();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return tree.GetDisplaySystem().GetPickRequest() == C3dDisplaySystem::PICK_NONE; }, 60000));
    ASSERT_TRUE(pTrunks->GetNodes().front()->IsSelected());
    EXPECT_EQ(model.GetEditedNode(), pTrunks->GetNodes().front());

    // The visibility menu's "Focus ancestors" shows the trunk and what it grows from alone; "Clear
    // focus" shows everything again.
    const auto chooseVisibility = [&](const QString& strEntry) {
        ActOnNextModal<QMenu>([strEntry](QMenu* pMenu) {
            for (QAction* pAction : pMenu->actions())
                if (pAction->text() == strEntry)
                    pAction->trigger();
            pMenu->close();
        });
        tree.GetRibbonButton(CTreeWindow::RB_VISIBILITY)->click();
    };
    chooseVisibility("Focus ancestors");
    EXPECT_EQ(HiddenNodes(*pLimbs), int(pLimbs->GetNodes().size()));
    EXPECT_FALSE(pTrunks->GetNodes().front()->IsHidden());
    chooseVisibility("Clear focus\tCtrl+F");
    EXPECT_EQ(HiddenNodes(*pLimbs), 0);
}

namespace
{
// Bare_tree open in the real main window in node editing, with the limb that sits furthest right
// on the screen clicked as the user picks it.
struct SClickedLimb
{
    SClickedLimb()
    {
        m_pSubWindow = ShowSampleWindow(m_pWindow, "Learning/Bare_tree.avp", QSize(1400, 1000));
        if (m_pSubWindow == nullptr)
            return;
        m_pTree = &m_pSubWindow->GetTreeWindow();
        m_pView = m_pSubWindow->GetFrame()->GetDisplayWidget();
        if (!WaitTreeDrawnAndSettled(*m_pTree, *m_pView))
            return;
        m_pTree->GetRibbonButton(CTreeWindow::RB_NODE)->click();
        m_pWindow->activateWindow();
        if (!QTest::qWaitForWindowActive(m_pWindow.get()))
            return;
        CTreeModel& model = m_pTree->GetModel();
        C3dDisplaySystem& display = m_pTree->GetDisplaySystem();
        CBranchNode* pRightmost = nullptr;
        QPoint best;
        for (CGenerator* pGenerator : model.GetGenerators())
        {
            const CGenerator* pParent = model.GetParentGenerator(pGenerator);
            if (pParent == nullptr || model.GetParentGenerator(pParent) != model.GetTreeGenerator())
                continue;
            for (CNode* pNode : pGenerator->GetNodes())
            {
                auto* pBranch = dynamic_cast<CBranchNode*>(pNode);
                QPoint point;
                if (pBranch == nullptr || pBranch->GetSpine().size() < 3 ||
                    !PointerOverPoint(display, *m_pView,
                                      pBranch->GetSpine()[pBranch->GetSpine().size() * 2 / 3].m_vecPosition, 0,
                                      point))
                    continue;
                if (pRightmost == nullptr || point.x() > best.x())
                {
                    pRightmost = pBranch;
                    best = point;
                }
            }
        }
        if (pRightmost == nullptr)
            return;
        QTest::mouseMove(m_pView, best);
        QTest::mouseClick(m_pView, Qt::LeftButton, Qt::NoModifier, best);
        m_pWindow->RequestRedraw();
        if (!QTest::qWaitFor([&] { return display.GetPickRequest() == C3dDisplaySystem::PICK_NONE; }, 60000))
            return;
        m_pView->grabFramebuffer();
        if (model.GetEditedNode() == pRightmost)
            m_pLimb = pRightmost;
    }

    CNodeManipulator& Manipulator() const { return *m_pTree->GetNodeManipulator(); }

    // The widget pixel of a point of the active view (origin bottom-left).
    QPoint WidgetPixel(const SVector3& vecScreen) const
    {
        return QPoint(int(vecScreen.x + 0.5f), m_pView->height() - int(vecScreen.y + 0.5f));
    }

    // The pointer comes to rest on the point, and the frame shows what it hovers.
    void Hover(const QPoint& point)
    {
        QTest::mouseMove(m_pView, point + QPoint(2, 2));
        QTest::mouseMove(m_pView, point);
        m_pView->grabFramebuffer();
    }

    // A left-button drag through the points, each step drawn before the next.
    void Drag(const std::vector<QPoint>& aPoints)
    {
        QTest::mousePress(m_pView, Qt::LeftButton, Qt::NoModifier, aPoints.front());
        m_pView->grabFramebuffer();
        for (std::size_t i = 1; i < aPoints.size(); ++i)
        {
            QTest::mouseMove(m_pView, aPoints[i]);
            m_pView->grabFramebuffer();
        }
        QTest::mouseRelease(m_pView, Qt::LeftButton, Qt::NoModifier, aPoints.back());
        QCoreApplication::processEvents();
        m_pView->grabFramebuffer();
    }

    std::unique_ptr<MainWindow> m_pWindow;
    CTreeSubWindow* m_pSubWindow = nullptr;
    CTreeWindow* m_pTree = nullptr;
    CDisplaySystemWidget* m_pView = nullptr;
    CBranchNode* m_pLimb = nullptr;
};
} // namespace

// Dragging one of the clicked limb's property arcs edits that property and leaves the camera where
// it was. The press's manipulator refresh rebuilt the arcs and forgot the hovered one, so the drag
// orbited the view instead.
TEST(MainWindowNodePick, DraggingAPropertyArcOfTheClickedLimbEditsItAndLeavesTheCamera)
{
    SClickedLimb w;
    ASSERT_NE(w.m_pLimb, nullptr);
    CNodeManipulator& manipulator = w.Manipulator();

    // An arc with a property, hovered at the middle of its drawn outline.
    const SManipulatorHandle* pArc = nullptr;
    std::vector<SVector3> aOutline;
    for (const SManipulatorHandle& handle : manipulator.GetNodeHandles())
    {
        if (handle.m_pProperty == nullptr || handle.m_uReadOnly != 0)
            continue;
        const std::vector<SVector3>& aDrawn = manipulator.GetScreenRecord(handle).m_aScreenOutline;
        if (aDrawn.size() < 4)
            continue;
        const SVector3 vecMiddle = (aDrawn[1] + aDrawn[2] + aDrawn[3]) / 3.0f;
        w.Hover(w.WidgetPixel(vecMiddle));
        if (manipulator.GetHoveredHandle() != nullptr && manipulator.GetHoveredHandle()->m_pProperty != nullptr)
        {
            pArc = manipulator.GetHoveredHandle();
            aOutline = manipulator.GetScreenRecord(*pArc).m_aScreenOutline;
            break;
        }
    }
    ASSERT_NE(pArc, nullptr);
    const QString strProperty = pArc->m_pProperty->GetName();
    const QString strName = pArc->m_strName;
    ZelProperty* pProperty = w.m_pLimb->FindProperty(strProperty);
    ASSERT_NE(pProperty, nullptr);
    const double dBefore = pProperty->GetReal();
    const SCameraView viewBefore = *w.m_pTree->GetDisplaySystem().GetActiveView();

    // Along the arc, a few pixels a step.
    const SVector3 vecStart = (aOutline[1] + aOutline[2] + aOutline[3]) / 3.0f;
    const SVector3 vecAlong = (aOutline.back() - aOutline[1]).Normalized();
    std::vector<QPoint> aDrag;
    for (int i = 0; i <= 6; ++i)
        aDrag.push_back(w.WidgetPixel(vecStart + vecAlong * (6.0f * float(i))));
    QTest::mousePress(w.m_pView, Qt::LeftButton, Qt::NoModifier, aDrag.front());
    w.m_pView->grabFramebuffer();
    for (std::size_t i = 1; i < aDrag.size(); ++i)
    {
        QTest::mouseMove(w.m_pView, aDrag[i]);
        w.m_pView->grabFramebuffer();
    }
    // The status line shows the property as an offset while the button is held.
    bool bFlag = false;
    const QString strStatus = manipulator.GetStatusText(bFlag);
    QTest::mouseRelease(w.m_pView, Qt::LeftButton, Qt::NoModifier, aDrag.back());
    QCoreApplication::processEvents();

    pProperty = w.m_pLimb->FindProperty(strProperty);
    ASSERT_NE(pProperty, nullptr);
    EXPECT_NE(pProperty->GetReal(), dBefore);
    EXPECT_TRUE(strStatus.startsWith(strName + QStringLiteral(" (offset): "))) << strStatus.toStdString();
    const SCameraView& viewAfter = *w.m_pTree->GetDisplaySystem().GetActiveView();
    EXPECT_LT((viewAfter.m_vPosition - viewBefore.m_vPosition).Length(), 1e-5f);
    EXPECT_LT((viewAfter.m_vDirection - viewBefore.m_vDirection).Length(), 1e-5f);
}

namespace
{
// The value the property bar's row of the property shows, its widgets built as when scrolled to.
double ShownValue(MainWindow& window, const QString& strKey)
{
    CScrollableToolbox* pToolbox = window.GetPropertyBar()->GetToolbox();
    pToolbox->SetOption(false);
    pToolbox->grab();
    std::function<CAviNumber*(CScrollableToolboxItem*)> find = [&](CScrollableToolboxItem* pItem) -> CAviNumber* {
        auto* pRow = qobject_cast<CAviNumber*>(pItem);
        if (pRow != nullptr && pRow->GetProperty() != nullptr && pRow->GetProperty()->GetName() == strKey)
            return pRow;
        for (CScrollableToolboxItem* pChild : pItem->GetChildren())
            if (CAviNumber* pFound = find(pChild))
                return pFound;
        return nullptr;
    };
    for (CScrollableToolboxItem* pItem : pToolbox->GetItems())
    {
        if (CAviNumber* pRow = find(pItem))
        {
            pToolbox->ScrollToItem(pRow, true);
            pToolbox->grab();
            auto* pSpin = qobject_cast<QDoubleSpinBox*>(pRow->GetPrimaryWidget());
            return pSpin != nullptr ? pSpin->value() : pRow->GetProperty()->GetReal();
        }
    }
    ADD_FAILURE() << "no row for " << strKey.toStdString();
    return -1000.0;
}

void TriggerEditAction(MainWindow& window, QKeySequence::StandardKey eKey)
{
    QAction* pAction = MainWindowEditAction(window, eKey);
    ASSERT_NE(pAction, nullptr);
    pAction->trigger();
    // The bar's rows are made again as soon as the step's event is over.
    QCoreApplication::processEvents();
}
} // namespace

// Undo and redo of a move of the clicked limb show the limb's restored position and rotation in the
// property bar. The restored record cleared the shown edits and never filled them again, so the bar
// read 0 while the limb stood moved, until it was selected anew.
TEST(MainWindowNodePick, UndoAndRedoOfALimbMoveShowTheRestoredValuesInThePropertyBar)
{
    SClickedLimb w;
    ASSERT_NE(w.m_pLimb, nullptr);
    CNodeManipulator& manipulator = w.Manipulator();
    CTreeDocument& document = w.m_pSubWindow->GetDocument();
    const QString strPosition = QStringLiteral("Common:Position");
    const QString strRotation = QStringLiteral("Common:Rotation");
    CNode* pLimb = w.m_pLimb;

    // Two drags of the move dot: along its first direction, then along its second.
    const auto dragMoveDot = [&](bool bSecond) {
        const SManipulatorHandle* pMove = manipulator.GetBuiltInHandle(CNodeManipulator::knBitMoveRotate);
        ASSERT_NE(pMove, nullptr);
        const SHandleScreenRecord& record = manipulator.GetScreenRecord(*pMove);
        ASSERT_TRUE(!bSecond || record.m_bHasSecondDirection);
        const SVector3* pLine = bSecond ? record.m_avecSecondDirection : record.m_avecReference;
        const SVector3 vecDirection = (pLine[1] - pLine[0]).Normalized();
        float afCentre[3] = {};
        ASSERT_TRUE(w.m_pTree->GetDisplaySystem().GetActiveView()->Project(pMove->m_vecPosition, afCentre[0],
                                                                             afCentre[1], afCentre[2]));
        const SVector3 vecCentre(afCentre[0] + 1.0f, afCentre[1] + 1.0f, 0.0f);
        std::vector<QPoint> aDrag;
        for (int i = 0; i <= 5; ++i)
            aDrag.push_back(w.WidgetPixel(vecCentre + vecDirection * (4.0f * float(i))));
        w.Hover(aDrag.front());
        ASSERT_EQ(manipulator.GetHoveredHandle(), pMove);
        w.Drag(aDrag);
        document.FinalizeUndoStep();
        ASSERT_TRUE(QTest::qWaitFor([&] { return IsTreeSettled(*w.m_pTree); }, 60000));
    };
    const std::size_t nSteps = document.GetUndoSteps().size();
    dragMoveDot(false);
    const float fFirstPosition = pLimb->GetCommonEditValue(CNode::CE_POSITION);
    const float fFirstRotation = pLimb->GetCommonEditValue(CNode::CE_ROTATION);
    dragMoveDot(true);
    const float fSecondPosition = pLimb->GetCommonEditValue(CNode::CE_POSITION);
    const float fSecondRotation = pLimb->GetCommonEditValue(CNode::CE_ROTATION);
    ASSERT_EQ(document.GetUndoSteps().size(), nSteps + 2);
    ASSERT_NE(fFirstPosition, 0.0f);
    ASSERT_NE(fSecondRotation, fFirstRotation);
    EXPECT_NEAR(ShownValue(*w.m_pWindow, strPosition), fSecondPosition, 1e-3);
    EXPECT_NEAR(ShownValue(*w.m_pWindow, strRotation), fSecondRotation, 1e-3);

    // Undo: back to the first move, in the limb and in the bar.
    TriggerEditAction(*w.m_pWindow, QKeySequence::Undo);
    EXPECT_FLOAT_EQ(pLimb->GetCommonEditValue(CNode::CE_POSITION), fFirstPosition);
    EXPECT_FLOAT_EQ(pLimb->GetCommonEditValue(CNode::CE_ROTATION), fFirstRotation);
    EXPECT_NEAR(ShownValue(*w.m_pWindow, strPosition), fFirstPosition, 1e-3);
    EXPECT_NEAR(ShownValue(*w.m_pWindow, strRotation), fFirstRotation, 1e-3);

    // Redo: the second move again.
    TriggerEditAction(*w.m_pWindow, QKeySequence::Redo);
    EXPECT_FLOAT_EQ(pLimb->GetCommonEditValue(CNode::CE_POSITION), fSecondPosition);
    EXPECT_FLOAT_EQ(pLimb->GetCommonEditValue(CNode::CE_ROTATION), fSecondRotation);
    EXPECT_NEAR(ShownValue(*w.m_pWindow, strPosition), fSecondPosition, 1e-3);
    EXPECT_NEAR(ShownValue(*w.m_pWindow, strRotation), fSecondRotation, 1e-3);
}

// A material dragged from the Materials pane with its hand button onto the trunk in the view: the
// trunk is the hovered object while the drag is over it, and the drop gives it the material in one
// undo step; the trunk then draws with it. The view once ignored drags and drops.
TEST(MainWindowNodePick, AMaterialDroppedOnTheTrunkInTheViewIsApplied)
{
    std::unique_ptr<MainWindow> pWindow;
    CTreeSubWindow* pSubWindow = ShowSampleWindow(pWindow, "Games/Linden.avp", QSize(1400, 1000));
    ASSERT_NE(pSubWindow, nullptr);
    CTreeWindow& tree = pSubWindow->GetTreeWindow();
    CDisplaySystemWidget* pView = pSubWindow->GetFrame()->GetDisplayWidget();
    ASSERT_TRUE(WaitTreeDrawnAndSettled(tree, *pView));
    CTreeModel& model = tree.GetModel();
    C3dDisplaySystem& display = tree.GetDisplaySystem();
    CGenerator* pTrunks = FindGeneratorByName(model, "Trunk");
    ASSERT_TRUE(pTrunks != nullptr && !pTrunks->GetNodes().empty());
    CNode* pTrunk = pTrunks->GetNodes().front();

    int nLeaves = -1;
    for (const CAssets::SMaterial& material : model.GetAssets()->GetMaterials())
        if (material.Name == "Linden leaves")
            nLeaves = material.ID;
    ASSERT_GE(nLeaves, 0);
    auto* pMaterials = pWindow->findChild<CAssetMaterialPane*>();
    ASSERT_NE(pMaterials, nullptr);
    pMaterials->SelectRecord(pMaterials->FindRecord(nLeaves));
    std::unique_ptr<QMimeData> pData(pMaterials->MakeDragData());

    SBox box;
    model.GetBoundingBox(box);
    ASSERT_TRUE(box.IsValid());
    QPoint trunk;
    ASSERT_TRUE(PointerOverPoint(display, *pView,
                                 SVector3(0.0f, 0.0f, box.m_vecMin.z + 0.08f * (box.m_vecMax.z - box.m_vecMin.z)), 0,
                                 trunk));
    // A drag coming over the trunk, as Qt delivers it, until the frame that answers its pick.
    const auto hoverTrunk = [&] {
        QDragEnterEvent enter(trunk, Qt::MoveAction, pData.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(pView, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDragMoveEvent move(trunk, Qt::MoveAction, pData.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(pView, &move);
        EXPECT_TRUE(move.isAccepted());
        return QTest::qWaitFor(
            [&] {
                pView->grabFramebuffer();
                return display.GetPickRequest() == C3dDisplaySystem::PICK_NONE;
            },
            60000);
    };
    ASSERT_TRUE(hoverTrunk());
    EXPECT_EQ(model.GetHoverObject(), pTrunk);
    EXPECT_NE(model.GetPickedPart(), nLeaves);
    EXPECT_FALSE(display.IsNavigating());

    CTreeDocument& document = pSubWindow->GetDocument();
    document.FinalizeUndoStep();
    const std::size_t nSteps = document.GetUndoSteps().size();
    QDropEvent drop(QPointF(trunk), Qt::MoveAction, pData.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(pView, &drop);
    EXPECT_EQ(model.GetHoverObject(), nullptr);
    document.FinalizeUndoStep();
    ASSERT_EQ(document.GetUndoSteps().size(), nSteps + 1);
    EXPECT_EQ(document.GetUndoSteps().back().m_strDescription, QStringLiteral("dropped material"));
    EXPECT_TRUE(pTrunk->IsParameterOverridden(model.GetPickedRecord()));

    // Recomputed, the trunk under the pointer draws with the leaves' material.
    ASSERT_TRUE(WaitTreeDrawnAndSettled(tree, *pView));
    ASSERT_TRUE(hoverTrunk());
    EXPECT_EQ(model.GetHoverObject(), pTrunk);
    EXPECT_EQ(model.GetPickedPart(), nLeaves);
}

namespace
{
// The node's shape as its skins hold it: their vertex positions in order.
std::vector<SVector3> SkinPositions(CNode& node)
{
    std::vector<SSkinMesh*> apSkins;
    node.CollectRenderParts(apSkins);
    std::vector<SVector3> aPositions;
    for (const SSkinMesh* pSkin : apSkins)
        for (std::uint32_t i = 0; pSkin != nullptr && i < pSkin->m_uiNumVertices; ++i)
            aPositions.push_back(pSkin->m_pVertices[i].m_vecPosition);
    return aPositions;
}

// How far the furthest vertex moved between two shapes; infinite when their vertex counts differ.
float LargestMove(const std::vector<SVector3>& aBefore, const std::vector<SVector3>& aAfter)
{
    if (aBefore.size() != aAfter.size())
        return std::numeric_limits<float>::infinity();
    float fLargest = 0.0f;
    for (std::size_t i = 0; i < aBefore.size(); ++i)
        fLargest = std::max(fLargest, (aAfter[i] - aBefore[i]).Length());
    return fLargest;
}
} // namespace

// Fins, knots, fronds and caps clicked in node editing show the handles of their own values, and a
// drag of one changes the clicked node's value, its shape follows, and undo and redo take the
// change back and bring it again. Only the move dot showed, or nothing at all.
TEST(MainWindowNodePick, FinsKnotsFrondsAndCapsShowTheirHandlesInNodeEditingAndTheirDragsEditTheNode)
{
    struct SCase
    {
        const char* m_pszSample;
        const char* m_pszType;
        // Added under "Stems" with these values, unless the sample has such nodes.
        std::vector<std::pair<const char*, float>> m_aSetup;
        std::vector<std::string> m_astrHandles;
        // The arc dragged.
        const char* m_pszDrag;
        // Clicked in the view, or else chosen as the edited node.
        bool m_bClicked;
        // The generator the node type is added under, and its values set first.
        const char* m_pszParent = "Stems";
        std::vector<std::pair<const char*, float>> m_aParentSetup = {};
    };
    const SCase aCases[] = {
        {"Learning/Hazel.avp",
         "Fin",
         {{"Orientation:Style", 1.0f}, {"Orientation:Start angle", 0.3f}, {"Fins:Size", 0.6f}},
         {"Start angle", "Roll", "Size", "Fold", "Curl", "Position", "Rotation"},
         "Size",
         true},
        {"Learning/Hazel.avp",
         "Knot",
         {{"Outer:Size", 1.0f}},
         {"Outer size", "Outer rotation", "Outer offset", "Inner size %", "Core size %", "Position", "Rotation"},
         "Outer size",
         true},
        // A frond's thin blade lies along its stalk, under the stalk and the pinnae a click finds first.
        {"VFX/Fern.avp", "Frond", {}, {"Roll", "Width scale", "Fold", "Curl"}, "Roll", false},
        // Broken branches leave open ends for the caps to close.
        {"Learning/Bare_tree.avp",
         "Cap",
         {},
         {"Angle", "Slope", "Slope", "Displacement", "Offset", "Lip thickness", "Lip height"},
         "Angle",
         true,
         "Branches",
         {{"Spine:Break:Chance", 1.0f}}},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_pszType);
        std::unique_ptr<MainWindow> pWindow;
        CTreeSubWindow* pSubWindow = ShowSampleWindow(pWindow, sCase.m_pszSample, QSize(1400, 1000));
        ASSERT_NE(pSubWindow, nullptr);
        CTreeWindow& tree = pSubWindow->GetTreeWindow();
        CDisplaySystemWidget* pView = pSubWindow->GetFrame()->GetDisplayWidget();
        ASSERT_TRUE(WaitTreeDrawnAndSettled(tree, *pView));
        CTreeModel& model = tree.GetModel();
        C3dDisplaySystem& display = tree.GetDisplaySystem();
        CTreeDocument& document = pSubWindow->GetDocument();
        const QString strType = QString::fromLatin1(sCase.m_pszType);

        const auto setValues = [](CGenerator& generator, const std::vector<std::pair<const char*, float>>& aValues) {
            for (const auto& [pszKey, fValue] : aValues)
            {
                ZelProperty* pProperty = generator.FindProperty(QString::fromLatin1(pszKey));
                ASSERT_NE(pProperty, nullptr) << pszKey;
                if (pProperty->IsSplineProperty())
                    static_cast<CSplineProperty*>(pProperty)->SetValue(fValue);
                else
                    pProperty->SetInt(int(fValue));
                pProperty->Update();
            }
        };
        CGenerator* pGenerator = nullptr;
        if (sCase.m_aSetup.empty() && sCase.m_aParentSetup.empty())
        {
            for (CGenerator* pListed : model.GetGenerators())
                if (pListed->GetTemplateNode()->GetTypeKey() == strType)
                    pGenerator = pListed;
        }
        else
        {
            // Right-click the parent > Add geometry to selected > Default generator.
            CGenerator* pStems = FindGeneratorByName(model, sCase.m_pszParent);
            ASSERT_NE(pStems, nullptr);
            setValues(*pStems, sCase.m_aParentSetup);
            if (::testing::Test::HasFatalFailure())
                return;
            int nTemplate = -1;
            for (std::uint32_t i = 0; i < model.GetNodeTemplateCount(); ++i)
                if (model.GetNodeTemplate(i) != nullptr && model.GetNodeTemplate(i)->GetTypeKey() == strType)
                    nTemplate = int(i);
            model.SetAllSelected(false, false);
            pStems->SetSelected(true);
            // The new generator's seeds, as the program draws them, the same in every run.
            pWindow->SeedRandomValues(1);
            pWindow->GetGenerationEditor()->AddDefaultGeneratorUnderSelection(nTemplate);
            pGenerator = model.GetGenerators().back();
            setValues(*pGenerator, sCase.m_aSetup);
            if (::testing::Test::HasFatalFailure())
                return;
            document.FinalizeUndoStep();
            ASSERT_TRUE(WaitTreeDrawnAndSettled(tree, *pView));
        }
        ASSERT_NE(pGenerator, nullptr);
        ASSERT_EQ(pGenerator->GetTemplateNode()->GetTypeKey(), strType);
        // The built node that faces the camera most, as a user turns the view to see one.
        CNode* pNode = nullptr;
        float fFacing = -2.0f;
        const SVector3 vecLook = display.GetActiveView()->m_vDirection.Normalized();
        for (CNode* pListed : pGenerator->GetNodes())
        {
            const float fListed = -pListed->GetStartFrame().GetRow(1).Normalized().Dot(vecLook);
            if (pListed->TestState(CNode::NS_VALID_POSITION) && pListed->TestState(CNode::NS_HAS_SKIN) &&
                fListed > fFacing)
            {
                pNode = pListed;
                fFacing = fListed;
            }
        }
        ASSERT_NE(pNode, nullptr);

        // Node editing, the node brought into view and clicked.
        tree.GetRibbonButton(CTreeWindow::RB_NODE)->click();
        pWindow->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(pWindow.get()));
        model.SetAllSelected(false, false);
        pNode->SetSelected(true);
        // A frond's handles lie beyond its tip: the whole tree keeps them in the view.
        if (sCase.m_bClicked)
            display.ZoomSelected(true);
        else
            display.ZoomAll(true);
        pNode->SetSelected(false);
        pView->grabFramebuffer();
        // Clicked on its box's middle, or else on triangles of its skin: a bent blade may leave the
        // middle empty, and a click may find another node of the type in front of this one.
        std::vector<SVector3> aAims;
        SBox box;
        pNode->GetBoundingBox(box);
        aAims.push_back((box.m_vecMin + box.m_vecMax) * 0.5f);
        std::vector<SSkinMesh*> apSkins;
        pNode->CollectRenderParts(apSkins);
        ASSERT_FALSE(apSkins.empty());
        const SSkinMesh& skin = *apSkins.front();
        const SVector3 vecAnchor = skin.m_bAnchorValid ? skin.m_vAnchor : SVector3();
        const std::uint32_t uiTriangles = skin.m_uiNumIndices / 3;
        for (std::uint32_t k = 0; k < 48 && uiTriangles > 0; ++k)
        {
            const std::uint32_t* puCorners = skin.m_pIndices + 3 * (uiTriangles * k / 48);
            aAims.push_back(vecAnchor + (skin.m_pVertices[puCorners[0]].m_vecPosition +
                                         skin.m_pVertices[puCorners[1]].m_vecPosition +
                                         skin.m_pVertices[puCorners[2]].m_vecPosition) /
                                            3.0f);
        }
        QPoint click;
        if (!sCase.m_bClicked)
        {
            ASSERT_TRUE(PointerOverPoint(display, *pView, aAims.back(), 0, click));
            pNode->SetSelected(true);
            model.SetEditedNode(pNode);
            // As a pick of the node in the view attaches the manipulator to it.
            tree.GetNodeManipulator()->Attach();
            pView->grabFramebuffer();
        }
        for (const SVector3& vecAim : aAims)
        {
            if (!sCase.m_bClicked)
                break;
            if (!PointerOverPoint(display, *pView, vecAim, 0, click))
                continue;
            QTest::mouseMove(pView, click);
            QTest::mouseClick(pView, Qt::LeftButton, Qt::NoModifier, click);
            pWindow->RequestRedraw();
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return display.GetPickRequest() == C3dDisplaySystem::PICK_NONE; }, 60000));
            ASSERT_TRUE(WaitTreeDrawnAndSettled(tree, *pView));
            if (model.GetEditedNode() != nullptr && model.GetEditedNode()->GetTypeKey() == strType)
                break;
        }
        ASSERT_NE(model.GetEditedNode(), nullptr);
        ASSERT_EQ(model.GetEditedNode()->GetTypeKey(), strType);
        pNode = model.GetEditedNode();
        EXPECT_TRUE(pNode->IsSelected());

        // Its own handles, each drawn and bound to a value of the node.
        CNodeManipulator& manipulator = *tree.GetNodeManipulator();
        QTest::mouseMove(pView, click + QPoint(3, 3));
        pView->grabFramebuffer();
        std::vector<std::string> astrHandles;
        for (const SManipulatorHandle& handle : manipulator.GetNodeHandles())
        {
            SCOPED_TRACE(handle.m_strName.toStdString());
            astrHandles.push_back(handle.m_strName.toStdString());
            EXPECT_EQ(handle.m_pNode, pNode);
            ASSERT_NE(handle.m_pProperty, nullptr);
            EXPECT_EQ(pNode->FindProperty(handle.m_pProperty->GetName()), handle.m_pProperty);
            EXPECT_TRUE(manipulator.IsHandleVisible(handle));
            EXPECT_FALSE(manipulator.GetScreenRecord(handle).m_aScreenOutline.empty());
        }
        EXPECT_EQ(astrHandles, sCase.m_astrHandles);

        // The arc hovered at a point of its outline where no other handle lies over it.
        const auto pixel = [&](const SVector3& vecWindow) {
            return QPoint(int(vecWindow.x + 0.5f), pView->height() - int(vecWindow.y + 0.5f));
        };
        const SManipulatorHandle* pArc = nullptr;
        SVector3 vecStart;
        SVector3 vecAlong;
        for (const SManipulatorHandle& handle : manipulator.GetNodeHandles())
        {
            if (handle.m_strName != QLatin1String(sCase.m_pszDrag))
                continue;
            const std::vector<SVector3> aOutline = manipulator.GetScreenRecord(handle).m_aScreenOutline;
            // Points of the outline a little inside it, towards its middle.
            const std::size_t n = aOutline.size();
            SVector3 vecMiddle;
            for (const SVector3& vecPoint : aOutline)
                vecMiddle = vecMiddle + vecPoint / float(n);
            for (std::size_t k = 1; k + 1 < n && pArc == nullptr; ++k)
            {
                const SVector3 vecAcross = aOutline[k] + (vecMiddle - aOutline[k]) * 0.25f;
                QTest::mouseMove(pView, pixel(vecAcross) + QPoint(2, 2));
                QTest::mouseMove(pView, pixel(vecAcross));
                pView->grabFramebuffer();
                const SManipulatorHandle* pHovered = manipulator.GetHoveredHandle();
                if (pHovered == nullptr || pHovered->m_strName != handle.m_strName)
                    continue;
                pArc = pHovered;
                vecStart = vecAcross;
                vecAlong = (aOutline[k + 1] - aOutline[k - 1]).Normalized();
            }
        }
        ASSERT_NE(pArc, nullptr);
        SCOPED_TRACE(pArc->m_strName.toStdString());
        const QString strKey = pArc->m_pProperty->GetName();
        const auto value = [&] {
            ZelProperty* pProperty = pNode->FindProperty(strKey);
            if (pProperty != nullptr && pProperty->IsSplineProperty())
                return double(static_cast<CSplineProperty*>(pProperty)->GetBaseValue());
            return pProperty != nullptr ? pProperty->GetReal() : -1000.0;
        };
        const double dBefore = value();
        const std::vector<SVector3> aShapeBefore = SkinPositions(*pNode);
        document.FinalizeUndoStep();
        const std::size_t nSteps = document.GetUndoSteps().size();
        QTest::mousePress(pView, Qt::LeftButton, Qt::NoModifier, pixel(vecStart));
        pView->grabFramebuffer();
        for (int i = 1; i <= 6; ++i)
        {
            QTest::mouseMove(pView, pixel(vecStart + vecAlong * (6.0f * float(i))));
            pView->grabFramebuffer();
        }
        QTest::mouseRelease(pView, Qt::LeftButton, Qt::NoModifier, pixel(vecStart + vecAlong * 36.0f));
        QCoreApplication::processEvents();
        ASSERT_TRUE(WaitTreeDrawnAndSettled(tree, *pView));
        // The shape first: reading the value might itself bring the node up to date.
        EXPECT_GT(LargestMove(aShapeBefore, SkinPositions(*pNode)), 1e-5f) << "the node is rebuilt with its new value";
        const double dDragged = value();
        EXPECT_NE(dDragged, dBefore);
        document.FinalizeUndoStep();
        EXPECT_EQ(document.GetUndoSteps().size(), nSteps + 1);

        TriggerEditAction(*pWindow, QKeySequence::Undo);
        ASSERT_TRUE(WaitTreeDrawnAndSettled(tree, *pView));
        EXPECT_DOUBLE_EQ(value(), dBefore);
        EXPECT_LT(LargestMove(aShapeBefore, SkinPositions(*pNode)), 1e-5f);
        TriggerEditAction(*pWindow, QKeySequence::Redo);
        ASSERT_TRUE(WaitTreeDrawnAndSettled(tree, *pView));
        EXPECT_DOUBLE_EQ(value(), dDragged);
    }
}
