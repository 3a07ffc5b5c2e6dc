#include "gui/treewindow/CTreeWindow.h"

#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "gui/kit/CDisplaySystemGroupWidget.h"
#include "gui/kit/CDisplaySystemWidget.h"
#include "model/CTreeModel.h"
#include "model/SGenerationMessageQueue.h"
#include "model/generators/CGenerator.h"
#include "tests/support/InstalledSamplePath.h"
#include "tests/support/WidgetTestApp.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

namespace
{

// "Current wind mode unsupported": a cap in a cage under any wind but visual effects.
constexpr int knCapWindModeUnsupported = 100;

bool HasCapWindModeMessage(CTreeModel& model)
{
    for (CGenerator* pGenerator : model.GetGenerators())
    {
        for (const SGenerationMessageEntry& entry : pGenerator->GetMessageQueue()->m_merged.m_aEntries)
        {
            if (entry.m_nMessage == knCapWindModeUnsupported)
                return true;
        }
    }
    return false;
}

QAction* FindWindowMenuAction(MainWindow& window, const QString& strText)
{
    for (QAction* pMenu : window.menuBar()->actions())
    {
        if (pMenu->menu() == nullptr)
            continue;
        for (QAction* pAction : pMenu->menu()->actions())
        {
            if (pAction->text() == strText)
                return pAction;
        }
    }
    return nullptr;
}

} // namespace

TEST(CTreeWindowFrameGL, ATreeBesideAnActiveOneOfAnotherWindModeComputesOnceItsWindowIsActive)
{
    GLWidgetTestApp();
    ClearTestSettings();
    MainWindow window;
    window.resize(1200, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The willow (visual-effects wind) opens, and the linden (games wind) opens before the willow
    // has drawn a frame.
    ASSERT_TRUE(window.OpenTree(InstalledSamplePath("Learning/Smooth_willow.avp")));
    CTreeSubWindow* pWillow = window.GetActiveTreeWindow();
    ASSERT_NE(pWillow, nullptr);
    ASSERT_TRUE(window.OpenTree(InstalledSamplePath("Games/Linden.avp")));
    ASSERT_EQ(window.GetVertexAttributeLayout(), 6);
    CTreeModel& willow = pWillow->GetTreeWindow().GetModel();
    ASSERT_FALSE(willow.IsComputeFinished());

    // Window > Tile shows both; the willow's frames leave its tree for later.
    QAction* pTile = FindWindowMenuAction(window, QStringLiteral("Tile"));
    ASSERT_NE(pTile, nullptr);
    pTile->trigger();
    CDisplaySystemWidget* pView = pWillow->GetFrame()->GetDisplayWidget();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pView));
    for (int i = 0; i < 6; ++i)
        pView->grabFramebuffer();
    EXPECT_FALSE(willow.IsComputeFinished());
    EXPECT_FALSE(HasCapWindModeMessage(willow));

    // Its window active, the willow computes under its own wind: its caged caps are supported.
    ASSERT_TRUE(window.OpenTree(InstalledSamplePath("Learning/Smooth_willow.avp")));
    ASSERT_EQ(window.GetVertexAttributeLayout(), 7);
    for (int i = 0; i < 50 && (!willow.IsComputeFinished() || willow.NeedsCompute() || willow.IsComputePending()); ++i)
        pView->grabFramebuffer();
    EXPECT_TRUE(willow.IsComputeFinished());
    EXPECT_FALSE(HasCapWindModeMessage(willow));
}
