#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "framework/ZelDataFolders.h"
#include "gui/kit/CDisplaySystemGroupWidget.h"
#include "gui/kit/CDisplaySystemWidget.h"
#include "gui/treewindow/CTreeWindow.h"
#include "model/CTreeModel.h"
#include "tests/support/TreeSettled.h"
#include "tests/support/WidgetTestApp.h"

#include <QDir>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

// A tree made new from a template and given its occlusion shows it in the occlusion view: the
// branches and leaves shade darker where they hide each other, not one flat white.
TEST(MainWindowNewTreeOcclusion, ANewTreesOcclusionViewShowsShading)
{
    GLWidgetTestApp();
    ClearTestSettings();
    MainWindow window;
    window.resize(1000, 760);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // What File > New makes of the template the user picks.
    const QString strTemplate = QDir(ZelFindDataFolder(QStringLiteral("tree_templates"))).filePath("VFX/Broadleaf.avp");
    ASSERT_TRUE(window.NewTreeFrom(strTemplate));
    CTreeSubWindow* pSubWindow = window.GetActiveTreeWindow();
    ASSERT_NE(pSubWindow, nullptr);
    CTreeWindow& tree = pSubWindow->GetTreeWindow();
    CDisplaySystemWidget* pView = pSubWindow->GetFrame()->GetDisplayWidget();
    const auto settle = [&] { return WaitTreeDrawnAndSettled(tree, *pView); };
    ASSERT_TRUE(settle());
    tree.SetRenderMode(QStringLiteral("___AO.fx"));
    window.ComputeAmbientOcclusion();
    ASSERT_TRUE(settle());
    const QImage frame = pView->grabFramebuffer();
    // Neutral greys are the tree in the occlusion view (the sky and the ground are tinted).
    int nGrey = 0;
    for (int y = 0; y < frame.height(); y += 2)
        for (int x = 0; x < frame.width(); x += 2)
        {
            const QRgb rgb = frame.pixel(x, y);
            if (qRed(rgb) == qGreen(rgb) && qGreen(rgb) == qBlue(rgb) && qRed(rgb) > 20 && qRed(rgb) < 200)
                ++nGrey;
        }
    EXPECT_GT(nGrey, 200);
}
