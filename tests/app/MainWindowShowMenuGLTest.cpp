#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "gui/kit/CDisplaySystemGroupWidget.h"
#include "gui/kit/CDisplaySystemWidget.h"
#include "gui/treewindow/CTreeWindow.h"
#include "model/CTreeModel.h"
#include "tests/support/InstalledSamplePath.h"
#include "tests/support/TreeSettled.h"
#include "tests/support/WidgetTestApp.h"

#include <QAction>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace
{

// Pixels that differ between two frames, above the status line (it shows the last frame's time).
int CountDifferent(const QImage& a, const QImage& b)
{
    int nDifferent = 0;
    for (int y = 0; y < a.height() - 40; ++y)
        for (int x = 0; x < a.width(); ++x)
            nDifferent += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return nDifferent;
}

QAction* FindAction(QWidget& window, const QString& strText)
{
    for (QAction* pAction : window.findChildren<QAction*>())
        if (pAction->text() == strText)
            return pAction;
    return nullptr;
}

} // namespace

// The Show menu's geometry entries hide what they name: without leaves the Hazel's stems stay,
// without branches they go too, and both back draw the tree as before.
TEST(MainWindowShowMenu, GeometryEntriesHideAndShowWhatTheyName)
{
    GLWidgetTestApp();
    ClearTestSettings();
    MainWindow window;
    window.resize(1000, 760);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(window.OpenTree(InstalledSamplePath("Learning/Hazel.avp")));
    CTreeSubWindow* pSubWindow = window.GetActiveTreeWindow();
    CTreeWindow& tree = pSubWindow->GetTreeWindow();
    CDisplaySystemWidget* pView = pSubWindow->GetFrame()->GetDisplayWidget();
    const auto frame = [&] {
        EXPECT_TRUE(WaitTreeDrawnAndSettled(tree, *pView));
        pView->grabFramebuffer();
        return pView->grabFramebuffer();
    };
    QAction* pLeaves = FindAction(window, QStringLiteral("Leaves\t1"));
    QAction* pBranches = FindAction(window, QStringLiteral("Branches\t3"));
    ASSERT_NE(pLeaves, nullptr);
    ASSERT_NE(pBranches, nullptr);
    const QImage whole = frame();

    pLeaves->trigger();
    EXPECT_EQ(tree.GetModel().GetDrawFlags() & 0x3u, 0u);
    const QImage stems = frame();
    EXPECT_GT(CountDifferent(whole, stems), 2000);
    // Hidden leaves cast no shadow: the map is drawn anew, and the frame is one of a fresh map.
    tree.SetShadowsEnabled(false);
    tree.SetShadowsEnabled(true);
    EXPECT_EQ(CountDifferent(stems, frame()), 0);

    pBranches->trigger();
    EXPECT_EQ(tree.GetModel().GetDrawFlags() & 0x4u, 0u);
    EXPECT_GT(CountDifferent(stems, frame()), 2000);

    pLeaves->trigger();
    pBranches->trigger();
    EXPECT_EQ(CountDifferent(whole, frame()), 0);
}
