#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "framework/SBox.h"
#include "framework/SVector3.h"
#include "gui/kit/CDisplaySystemGroupWidget.h"
#include "gui/kit/CDisplaySystemWidget.h"
#include "gui/treewindow/CTreeWindow.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "render/C3dDisplaySystem.h"
#include "tests/support/GeneratorSetup.h"
#include "tests/support/NextModal.h"
#include "tests/support/PointerOverPoint.h"
#include "tests/support/ShownSampleWindow.h"
#include "tests/support/TreeSettled.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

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
