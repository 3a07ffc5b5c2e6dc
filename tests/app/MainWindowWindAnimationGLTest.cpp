#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "gui/kit/CDisplaySystemGroupWidget.h"
#include "gui/kit/CDisplaySystemWidget.h"
#include "gui/treewindow/CTreeWindow.h"
#include "model/CTreeModel.h"
#include "scene/wind/CFan.h"
#include "tests/support/InstalledSamplePath.h"
#include "tests/support/WidgetTestApp.h"

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace
{
// The middle of the view, where the tree stands, clear of the overlays and their changing figures.
QImage TreeRegion(CDisplaySystemWidget& view)
{
    const QImage frame = view.grabFramebuffer();
    return frame.copy(frame.width() / 4, frame.height() / 5, frame.width() / 2, frame.height() / 2);
}
} // namespace

// Wind switched on in the running window moves the tree in the viewport from frame to frame by
// itself; switched off, the same frames stay still.
TEST(MainWindowWindAnimation, TheTreeMovesInTheViewportWhileTheWindBlows)
{
    GLWidgetTestApp();
    ClearTestSettings();
    MainWindow window;
    window.resize(1000, 760);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(window.OpenTree(InstalledSamplePath("Learning/Hazel.avp")));
    CTreeSubWindow* pSubWindow = window.GetActiveTreeWindow();
    ASSERT_NE(pSubWindow, nullptr);
    CTreeWindow& tree = pSubWindow->GetTreeWindow();
    CTreeModel& model = tree.GetModel();
    CDisplaySystemWidget* pView = pSubWindow->GetFrame()->GetDisplayWidget();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pView));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            pView->grabFramebuffer();
            return model.IsComputeFinished() && !model.NeedsCompute() && !tree.IsOcclusionRunning();
        },
        120000));
    CFan* pFan = model.GetFan();
    ASSERT_NE(pFan, nullptr);
    const auto press = [&](Qt::Key eKey) {
        QKeyEvent key(QEvent::KeyPress, eKey, Qt::NoModifier);
        tree.KeyPressEvent(&key);
    };
    if (pFan->IsEnabled())
        press(Qt::Key_8);
    ASSERT_FALSE(pFan->IsEnabled());

    // Still air: the picture stays the same from frame to frame.
    const QImage still = TreeRegion(*pView);
    for (int i = 0; i < 10; ++i)
    {
        QCoreApplication::processEvents();
        EXPECT_TRUE(TreeRegion(*pView) == still) << "frame " << i;
    }

    press(Qt::Key_8);
    ASSERT_TRUE(pFan->IsEnabled());
    const QImage first = TreeRegion(*pView);
    EXPECT_TRUE(QTest::qWaitFor([&] { return TreeRegion(*pView) != first; }, 10000))
        << "the tree did not move with the wind on";
}

// The legacy presets move the tree too, each with the switches of its own preset, and a change of
// preset while the wind blows keeps it moving.
TEST(MainWindowWindAnimation, TheTreeMovesInTheViewportWithEveryLegacyPreset)
{
    GLWidgetTestApp();
    ClearTestSettings();
    MainWindow window;
    window.resize(1000, 760);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(window.OpenTree(InstalledSamplePath("Learning/Hazel.avp")));
    CTreeSubWindow* pSubWindow = window.GetActiveTreeWindow();
    ASSERT_NE(pSubWindow, nullptr);
    CTreeWindow& tree = pSubWindow->GetTreeWindow();
    CTreeModel& model = tree.GetModel();
    CDisplaySystemWidget* pView = pSubWindow->GetFrame()->GetDisplayWidget();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pView));
    CFan* pFan = model.GetFan();
    ASSERT_NE(pFan, nullptr);
    const auto settle = [&] {
        return QTest::qWaitFor(
            [&] {
                pView->grabFramebuffer();
                return model.IsComputeFinished() && !model.NeedsCompute() && !tree.IsOcclusionRunning();
            },
            120000);
    };
    ASSERT_TRUE(settle());
    // As the property bar's edit sets a property of the wind object.
    const auto edit = [&](const char* szKey, int nValue) {
        pFan->FindProperty(QString::fromLatin1(szKey))->SetInt(nValue);
        pFan->Update();
    };
    edit("Settings:Mode", CFan::knModeLegacy);
    if (!pFan->IsEnabled())
    {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_8, Qt::NoModifier);
        tree.KeyPressEvent(&key);
    }
    ASSERT_TRUE(pFan->IsEnabled());
    for (const int nStyle : {CFan::knStyleBest, CFan::knStyleFast, CFan::knStylePalm})
    {
        edit("Presets:Style", nStyle);
        ASSERT_TRUE(settle()) << "style " << nStyle;
        ASSERT_GE(pFan->GetWindKind(), WIND_KIND_LEGACY_BEST);
        ASSERT_LE(pFan->GetWindKind(), WIND_KIND_LEGACY_PALM);
        const QImage first = TreeRegion(*pView);
        EXPECT_TRUE(QTest::qWaitFor([&] { return TreeRegion(*pView) != first; }, 10000))
            << "the tree did not move with legacy style " << nStyle;
    }
}
