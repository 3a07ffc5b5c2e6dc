#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "assets/CAssets.h"
#include "framework/SBox.h"
#include "framework/SCameraView.h"
#include "framework/SVector3.h"
#include "framework/ZelProperty.h"
#include "gui/assets/CAssetMaterialPane.h"
#include "gui/kit/CDisplaySystemGroupWidget.h"
#include "gui/kit/CDisplaySystemWidget.h"
#include "gui/kit/CScrollableToolbox.h"
#include "gui/kit/CScrollableToolboxItem.h"
#include "gui/properties/CAviNumber.h"
#include "gui/properties/CPropertyBar.h"
#include "gui/treewindow/CTreeWindow.h"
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
#include <memory>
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
