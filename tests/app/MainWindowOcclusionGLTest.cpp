#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "gui/treewindow/CTreeWindow.h"
#include "model/CTreeModel.h"
#include "tests/support/InstalledSamplePath.h"
#include "tests/support/WidgetTestApp.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

// Tools > Compute Ambient Occlusion in the running window: the command returns at once and the
// views are rendered between turns of the event loop, so the window answers meanwhile; Escape stops it.
TEST(MainWindowOcclusion, OcclusionRunsInStepsAndEscapeStopsIt)
{
    GLWidgetTestApp();
    ClearTestSettings();
    MainWindow window;
    window.resize(1280, 900);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(window.OpenTree(InstalledSamplePath("Games/Linden.avp")));
    CTreeWindow& tree = window.GetActiveTreeWindow()->GetTreeWindow();
    CTreeModel& model = tree.GetModel();
    // Opening computes the tree and then its occlusion on its own: let that finish first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.IsComputeFinished() && !tree.IsOcclusionRunning(); }, 60000));

    window.ComputeAmbientOcclusion();
    EXPECT_TRUE(tree.IsOcclusionRunning()) << "the command waited for the whole render";
    // The event loop turns while it runs: a zero timer fires before the render is done.
    bool bTurned = false;
    QTimer::singleShot(0, &window, [&] { bTurned = tree.IsOcclusionRunning(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return bTurned || !tree.IsOcclusionRunning(); }, 5000));
    EXPECT_TRUE(bTurned);

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    tree.KeyPressEvent(&escape);
    EXPECT_FALSE(tree.IsOcclusionRunning());

    // Run again to the end: it finishes on its own.
    window.ComputeAmbientOcclusion();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tree.IsOcclusionRunning(); }, 60000));
}

