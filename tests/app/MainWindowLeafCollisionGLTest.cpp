#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "gui/kit/CDisplaySystemGroupWidget.h"
#include "gui/kit/CDisplaySystemWidget.h"
#include "gui/treewindow/CTreeWindow.h"
#include "model/CTreeModel.h"
#include "tests/support/ShownSampleWindow.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{

// Pixels of the tree that changed, below the view's counts and above its status line, which
// change with every compute.
int LeafCollisionChangedPixels(const QImage& before, const QImage& after)
{
    int nChanged = 0;
    const int nHeight = std::min(before.height(), after.height());
    for (int y = nHeight / 4; y < nHeight - 40; ++y)
        for (int x = 0; x < std::min(before.width(), after.width()); ++x)
        {
            const QRgb a = before.pixel(x, y);
            const QRgb b = after.pixel(x, y);
            const int nDifference =
                std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
            nChanged += nDifference > 30 ? 1 : 0;
        }
    return nChanged;
}

QAction* LeafCollisionAction(QMenu& menu, const char* pText)
{
    for (QAction* pAction : menu.actions())
        if (pAction->text() == QLatin1String(pText))
            return pAction;
    return nullptr;
}

} // namespace

// The Post group's leaf collision and shade pruning in the running window: once the tree has
// computed, the main window's idle step starts the pass, and the leaves it takes out leave the
// view. The pass never started in the window, and the cards it took out stayed drawn.
TEST(MainWindowLeafCollision, CollisionAndShadePruningTakeLeavesOutInTheRunningWindow)
{
    struct SCase
    {
        const char* m_pText;
        void (CTreeWindow::*m_pBuild)(QMenu*);
    };
    for (const SCase& c : {SCase{"Pruning", &CTreeWindow::BuildShadePruningMenu},
                           SCase{"High quality", &CTreeWindow::BuildCollisionMenu}})
    {
        SCOPED_TRACE(c.m_pText);
        std::unique_ptr<MainWindow> pWindow;
        CTreeSubWindow* pSubWindow = ShowSampleWindow(pWindow, "Games/Linden.avp", QSize(1280, 900));
        ASSERT_NE(pSubWindow, nullptr);
        CTreeWindow& tree = pSubWindow->GetTreeWindow();
        CTreeModel& model = tree.GetModel();
        const auto Settled = [&] {
            return model.IsComputeFinished() && !model.NeedsCompute() && !tree.IsOcclusionRunning() &&
                   !model.IsCollisionThreadRunning();
        };
        ASSERT_TRUE(QTest::qWaitFor(Settled, 60000));
        EXPECT_EQ(model.GetTriangleCount(), 0u);
        CDisplaySystemWidget* pView = pSubWindow->GetFrame()->GetDisplayWidget();
        const QImage before = pView->grabFramebuffer();

        QMenu menu;
        (tree.*c.m_pBuild)(&menu);
        QAction* pAction = LeafCollisionAction(menu, c.m_pText);
        ASSERT_NE(pAction, nullptr);
        pAction->trigger();
        // The pass ends on its thread and is taken in on the window's.
        EXPECT_TRUE(QTest::qWaitFor([&] { return Settled() && model.GetTriangleCount() > 0; }, 20000));
        const int nChanged = LeafCollisionChangedPixels(before, pView->grabFramebuffer());
        std::printf("%s: %u triangles out, %d pixels changed\n", c.m_pText, model.GetTriangleCount(), nChanged);
        EXPECT_GT(nChanged, 500);
    }
}
