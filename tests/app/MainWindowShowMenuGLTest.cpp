#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "gui/kit/CDisplaySystemGroupWidget.h"
#include "gui/kit/CDisplaySystemWidget.h"
#include "gui/treewindow/CTreeWindow.h"
#include "model/CTreeModel.h"
#include "tests/support/FrameDifference.h"
#include "tests/support/ShownSampleWindow.h"
#include "tests/support/TreeSettled.h"

#include <QAction>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace
{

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
    std::unique_ptr<MainWindow> pWindow;
    CTreeSubWindow* pSubWindow = ShowSampleWindow(pWindow, "Learning/Hazel.avp", QSize(1000, 760));
    ASSERT_NE(pSubWindow, nullptr);
    MainWindow& window = *pWindow;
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
    EXPECT_GT(CountDifferentAboveStatusLine(whole, stems), 2000);
    // Hidden leaves cast no shadow: the map is drawn anew, and the frame is one of a fresh map.
    tree.SetShadowsEnabled(false);
    tree.SetShadowsEnabled(true);
    EXPECT_EQ(CountDifferentAboveStatusLine(stems, frame()), 0);

    pBranches->trigger();
    EXPECT_EQ(tree.GetModel().GetDrawFlags() & 0x4u, 0u);
    EXPECT_GT(CountDifferentAboveStatusLine(stems, frame()), 2000);

    pLeaves->trigger();
    pBranches->trigger();
    EXPECT_EQ(CountDifferentAboveStatusLine(whole, frame()), 0);
}
