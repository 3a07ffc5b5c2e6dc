#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "tests/support/InstalledSamplePath.h"
#include "tests/support/TestPicturePath.h"
#include "tests/support/WidgetTestApp.h"
#include "tests/support/WindowMenuAction.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

// Window > Tile lays the open trees side by side inside the window as it is: the window keeps its
// size however small the tiles' share, and the tab bar goes with the tabs. Maximising a tile
// brings the tabs back, as a newly opened tree does.
TEST(MainWindowTile, TileKeepsTheWindowsSizeAndTheTabsBelongToTheTabbedView)
{
    GLWidgetTestApp();
    ClearTestSettings();
    MainWindow window;
    window.resize(900, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (const char* pSample : {"Learning/Bare_tree.avp", "Learning/Hazel.avp", "Games/Linden.avp"})
        ASSERT_TRUE(window.OpenTree(InstalledSamplePath(pSample)));
    QCoreApplication::processEvents();
    auto* pArea = window.findChild<QMdiArea*>(QStringLiteral("DocumentArea"));
    ASSERT_NE(pArea, nullptr);
    const auto tabBarShown = [pArea] {
        const QTabBar* pTabs = pArea->findChild<QTabBar*>();
        return pTabs != nullptr && pTabs->isVisible();
    };
    EXPECT_TRUE(tabBarShown());
    const QSize size = window.size();

    QAction* pTile = WindowMenuAction(window, QStringLiteral("Tile"));
    ASSERT_NE(pTile, nullptr);
    pTile->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.size(), size);
    EXPECT_FALSE(tabBarShown());
    const QList<QMdiSubWindow*> apTiles = pArea->subWindowList();
    ASSERT_EQ(apTiles.size(), 3);
    for (QMdiSubWindow* pSubWindow : apTiles)
    {
        EXPECT_TRUE(pSubWindow->isVisible());
        EXPECT_FALSE(pSubWindow->isMaximized());
    }
    // Side by side, not stacked.
    EXPECT_NE(apTiles[0]->geometry().topLeft(), apTiles[1]->geometry().topLeft());
    window.grab().save(TestPicturePath(QStringLiteral("main_window_tiled.png")));

    apTiles[1]->showMaximized();
    QCoreApplication::processEvents();
    EXPECT_TRUE(tabBarShown());
    EXPECT_EQ(window.size(), size);
}
