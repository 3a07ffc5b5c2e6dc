#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "gui/kit/CDisplaySystemGroupWidget.h"
#include "gui/kit/CDisplaySystemWidget.h"
#include "gui/treewindow/CTreeWindow.h"
#include "model/CTreeModel.h"
#include "scene/wind/CFan.h"
#include "tests/support/InstalledSamplePath.h"
#include "tests/support/TreeSettled.h"
#include "tests/support/WidgetTestApp.h"

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace
{
// The middle of the view, where the tree stands, clear of the overlays and their changing figures.
QImage TreeRegion(CDisplaySystemWidget& view)
{
    const QImage frame = view.grabFramebuffer();
    return frame.copy(frame.width() / 4, frame.height() / 5, frame.width() / 2, frame.height() / 2);
}

// The real main window shown with the Hazel sample open, drawn and settled.
class MainWindowWindAnimation : public testing::Test
{
protected:
    void SetUp() override
    {
        GLWidgetTestApp();
        ClearTestSettings();
        m_pWindow = std::make_unique<MainWindow>();
        m_pWindow->resize(1000, 760);
        m_pWindow->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pWindow.get()));
        ASSERT_TRUE(m_pWindow->OpenTree(InstalledSamplePath("Learning/Hazel.avp")));
        CTreeSubWindow* pSubWindow = m_pWindow->GetActiveTreeWindow();
        ASSERT_NE(pSubWindow, nullptr);
        m_pTree = &pSubWindow->GetTreeWindow();
        m_pView = pSubWindow->GetFrame()->GetDisplayWidget();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pView));
        ASSERT_TRUE(Settle());
        m_pFan = m_pTree->GetModel().GetFan();
        ASSERT_NE(m_pFan, nullptr);
    }

    bool Settle() { return WaitTreeDrawnAndSettled(*m_pTree, *m_pView, 120000); }

    // The wind's key in the tree window, which switches it on or off.
    void PressWindKey()
    {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_8, Qt::NoModifier);
        m_pTree->KeyPressEvent(&key);
    }

    // Whether the tree region changes within a few seconds.
    bool TreeMoves()
    {
        const QImage first = TreeRegion(*m_pView);
        return QTest::qWaitFor([&] { return TreeRegion(*m_pView) != first; }, 10000);
    }

    std::unique_ptr<MainWindow> m_pWindow;
    CTreeWindow* m_pTree = nullptr;
    CDisplaySystemWidget* m_pView = nullptr;
    CFan* m_pFan = nullptr;
};
} // namespace

// Wind switched on in the running window moves the tree in the viewport from frame to frame by
// itself; switched off, the same frames stay still.
TEST_F(MainWindowWindAnimation, TheTreeMovesInTheViewportWhileTheWindBlows)
{
    if (m_pFan->IsEnabled())
        PressWindKey();
    ASSERT_FALSE(m_pFan->IsEnabled());

    // Still air: the picture stays the same from frame to frame.
    const QImage still = TreeRegion(*m_pView);
    for (int i = 0; i < 10; ++i)
    {
        QCoreApplication::processEvents();
        EXPECT_TRUE(TreeRegion(*m_pView) == still) << "frame " << i;
    }

    PressWindKey();
    ASSERT_TRUE(m_pFan->IsEnabled());
    EXPECT_TRUE(TreeMoves()) << "the tree did not move with the wind on";
}

// The legacy presets move the tree too, each with the switches of its own preset, and a change of
// preset while the wind blows keeps it moving.
TEST_F(MainWindowWindAnimation, TheTreeMovesInTheViewportWithEveryLegacyPreset)
{
    // As the property bar's edit sets a property of the wind object.
    const auto edit = [&](const char* szKey, int nValue) {
        m_pFan->FindProperty(QString::fromLatin1(szKey))->SetInt(nValue);
        m_pFan->Update();
    };
    edit("Settings:Mode", CFan::knModeLegacy);
    if (!m_pFan->IsEnabled())
        PressWindKey();
    ASSERT_TRUE(m_pFan->IsEnabled());
    for (const int nStyle : {CFan::knStyleBest, CFan::knStyleFast, CFan::knStylePalm})
    {
        edit("Presets:Style", nStyle);
        ASSERT_TRUE(Settle()) << "style " << nStyle;
        ASSERT_GE(m_pFan->GetWindKind(), WIND_KIND_LEGACY_BEST);
        ASSERT_LE(m_pFan->GetWindKind(), WIND_KIND_LEGACY_PALM);
        EXPECT_TRUE(TreeMoves()) << "the tree did not move with legacy style " << nStyle;
    }
}
