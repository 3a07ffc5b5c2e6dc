#include "gui/treewindow/CTreeWindow.h"

#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "assets/CAssets.h"
#include "gui/kit/CDisplaySystemGroupWidget.h"
#include "model/CTreeModel.h"
#include "tests/support/InstalledSamplePath.h"
#include "tests/support/WidgetTestApp.h"

#include <QAction>
#include <QCoreApplication>
#include <QEventLoop>
#include <QImage>
#include <QKeySequence>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

// The textured Oak in a shown main window; its viewport widget.
CDisplaySystemWidget* OpenOak(MainWindow& window)
{
    window.resize(900, 700);
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(window.OpenTree(InstalledSamplePath("VFX/Oak.avp")));
    CTreeSubWindow* pSubWindow = window.GetActiveTreeWindow();
    if (pSubWindow == nullptr)
        return nullptr;
    CDisplaySystemWidget* pWidget = pSubWindow->GetFrame()->GetDisplayWidget();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(pWidget));
    return pWidget;
}

// Whether every colour texture the views asked for has its real picture rather than the 16 x 16
// stand-in, and at least one did.
bool AllMapsArrived(const CAssets& assets)
{
    int nArrived = 0;
    for (const CAssets::SMaterial& material : assets.GetMaterials())
    {
        const CAssets::STextureSlot& colour = material.Maps[0];
        if (material.IsGroup || material.m_aCombinedTextures[0] == 0 || !colour.TexEnabled ||
            colour.TexFilename.empty() || colour.m_bLoadFailed)
            continue;
        if (material.m_aCombinedTextureSizes[0][0] <= 16.0f)
            return false;
        ++nArrived;
    }
    return nArrived > 0;
}

} // namespace

TEST(CTreeWindowTextureStreaming, ATexturedSampleDrawsFirstAndItsMapsArriveFromTheThread)
{
    GLWidgetTestApp();
    MainWindow window;
    CDisplaySystemWidget* pWidget = OpenOak(window);
    ASSERT_NE(pWidget, nullptr);
    CTreeWindow& tree = window.GetActiveTreeWindow()->GetTreeWindow();
    const CAssets& assets = *tree.GetModel().GetAssets();
    // The first frame comes before the maps: they are still on their way (or their stand-ins show).
    ASSERT_FALSE(pWidget->grabFramebuffer().isNull());
    EXPECT_TRUE(assets.IsStreamingTextures() || !AllMapsArrived(assets));

    // Each finished load asks for a redraw, whose update step takes it up.
    for (int nTurns = 0; nTurns < 1200 && (assets.IsStreamingTextures() || !AllMapsArrived(assets)); ++nTurns)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_FALSE(assets.IsStreamingTextures());
    EXPECT_TRUE(AllMapsArrived(assets));
    float fProgress = 0.0f;
    assets.IsStreamingTextures(&fProgress);
    EXPECT_EQ(fProgress, 1.0f);
    window.close();
}

TEST(CTreeWindowTextureStreaming, ClosingTheWindowWhileItsMapsLoadIsClean)
{
    GLWidgetTestApp();
    MainWindow window;
    CDisplaySystemWidget* pWidget = OpenOak(window);
    ASSERT_NE(pWidget, nullptr);
    // The first frame queues the maps; the window closes before they are all in.
    pWidget->grabFramebuffer();
    QAction* pClose = nullptr;
    for (QAction* pAction : window.findChildren<QAction*>())
        if (pAction->shortcut() == QKeySequence(QKeySequence::Close))
            pClose = pAction;
    ASSERT_NE(pClose, nullptr);
    pClose->trigger();
    // The closed window goes as the event loop would delete it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window.GetActiveTreeWindow(), nullptr);
    // The program goes on: the same tree opens again and draws.
    pWidget = OpenOak(window);
    ASSERT_NE(pWidget, nullptr);
    EXPECT_FALSE(pWidget->grabFramebuffer().isNull());
    window.close();
}
