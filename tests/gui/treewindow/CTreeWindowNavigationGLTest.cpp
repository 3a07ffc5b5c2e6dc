#include "gui/treewindow/CTreeWindow.h"

#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "framework/ZelProperty.h"
#include "gui/kit/CDisplaySystemGroupWidget.h"
#include "gui/kit/CDisplaySystemWidget.h"
#include "model/CTreeModel.h"
#include "render/CModelRenderer.h"
#include "tests/support/ShownSampleWindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

namespace
{
// The running program with one installed sample open, computed and drawn.
class CTreeWindowNavigationGL : public ::testing::Test
{
protected:
    void Open(const char* pSample)
    {
        CTreeSubWindow* pSubWindow = ShowSampleWindow(m_pWindow, pSample, QSize(1000, 800));
        ASSERT_NE(pSubWindow, nullptr);
        m_pWidget = pSubWindow->GetFrame()->GetDisplayWidget();
        m_pTree = &pSubWindow->GetTreeWindow();
        m_pRenderer = dynamic_cast<CModelRenderer*>(Model().GetRenderer());
        ASSERT_NE(m_pRenderer, nullptr);
        DrawComputed();
        for (int nTurn = 0; nTurn < 1000 && m_pTree->GetOcclusionProgress() >= 0.0f; ++nTurn)
            QCoreApplication::processEvents();
    }

    CTreeModel& Model() { return m_pTree->GetModel(); }

    // Draws until the model has nothing left to compute, then once more; the triangles of that frame.
    std::uint64_t DrawComputed()
    {
        for (int i = 0; i < 400 && (Model().NeedsCompute() || Model().IsComputePending()); ++i)
        {
            m_pWidget->grabFramebuffer();
            QCoreApplication::processEvents();
        }
        EXPECT_FALSE(Model().NeedsCompute() || Model().IsComputePending());
        // The level of detail follows the view of the frame before.
        m_pWidget->grabFramebuffer();
        m_pWidget->grabFramebuffer();
        return m_pRenderer->GetDrawnPrimitiveCount();
    }

    // A drag with the button from the middle of the view, in steps; the button stays down.
    void Drag(Qt::MouseButton eButton, QPoint step, int nSteps)
    {
        const QPoint centre = m_pWidget->rect().center();
        // The pointer is put there first and the display's own events are let through, so that
        // none of them lands inside the drag and reports the buttons up.
        m_pWindow->activateWindow();
        QTest::mouseMove(m_pWidget, centre);
        QTest::qWait(50);
        QTest::mousePress(m_pWidget, eButton, Qt::NoModifier, centre);
        for (int i = 1; i <= nSteps; ++i)
            QTest::mouseMove(m_pWidget, centre + step * i);
        m_dragEnd = centre + step * nSteps;
        m_eDragButton = eButton;
    }

    void Release()
    {
        QTest::mouseRelease(m_pWidget, m_eDragButton, Qt::NoModifier, m_dragEnd);
        // The full tree returns on a timer once the release is handled.
        QElapsedTimer timer;
        timer.start();
        while (Model().IsViewNavigating() && timer.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    void Set(const char16_t* pKey, bool bValue)
    {
        ZelProperty* pProperty = m_pTree->FindProperty(pKey);
        ASSERT_NE(pProperty, nullptr);
        pProperty->SetBool(bValue);
        m_pTree->Refresh();
    }

    std::unique_ptr<MainWindow> m_pWindow;
    CDisplaySystemWidget* m_pWidget = nullptr;
    CTreeWindow* m_pTree = nullptr;
    CModelRenderer* m_pRenderer = nullptr;
    QPoint m_dragEnd;
    Qt::MouseButton m_eDragButton = Qt::LeftButton;
};
} // namespace

// Orbiting the Oak with low-detail navigation on computes and draws its thinned leaves while the
// mouse moves, and the whole tree again once it stops; without the switch an orbit keeps it whole.
TEST_F(CTreeWindowNavigationGL, OrbitingTheOakWithLowDetailNavigationDrawsFewerTrianglesUntilTheMouseStops)
{
    Open("VFX/Oak.avp");
    const std::uint64_t uiRest = DrawComputed();
    ASSERT_GT(uiRest, 100000u);
    EXPECT_FALSE(Model().IsLowDetailNavigationOn());

    Drag(Qt::LeftButton, QPoint(6, 2), 5);
    EXPECT_FALSE(Model().IsLowDetailNavigationInForce());
    EXPECT_EQ(DrawComputed(), uiRest);
    Release();

    // Visibility > Low detail navigation.
    m_pTree->SlotToggleLowDetailNav();
    ASSERT_TRUE(Model().IsLowDetailNavigationOn());
    EXPECT_EQ(DrawComputed(), uiRest) << "switching it on at rest changes nothing";

    Drag(Qt::LeftButton, QPoint(6, 2), 5);
    EXPECT_TRUE(Model().IsViewNavigating());
    const std::uint64_t uiOrbit = DrawComputed();
    EXPECT_TRUE(Model().IsLowDetailNavigationInForce());
    EXPECT_LT(uiOrbit, uiRest / 2);
    EXPECT_GT(uiOrbit, 0u) << "the branches stay";

    Release();
    EXPECT_FALSE(Model().IsViewNavigating());
    EXPECT_EQ(DrawComputed(), uiRest);
    EXPECT_FALSE(Model().IsLowDetailNavigationInForce());
}

// "General Rendering:Frustum culling" leaves out what lies outside the view: a tree panned out of
// the view draws next to nothing with it on, and all of itself with it off.
TEST_F(CTreeWindowNavigationGL, FrustumCullingLeavesOutWhatTheViewDoesNotShow)
{
    Open("Games/Linden.avp");
    const std::uint64_t uiRest = DrawComputed();
    ASSERT_GT(uiRest, 1000u);

    // The middle button pans; far enough that the tree leaves the view.
    Drag(Qt::MiddleButton, QPoint(60, 0), 12);
    Release();
    const std::uint64_t uiAway = DrawComputed();
    EXPECT_LT(uiAway, uiRest / 10);

    Set(u"General Rendering:Frustum culling", false);
    EXPECT_EQ(DrawComputed(), uiRest);
    Set(u"General Rendering:Frustum culling", true);
    EXPECT_EQ(DrawComputed(), uiAway);
}

// With the LOD style that follows the tree's size on the screen, zooming far out draws a lower
// level of detail while "General Rendering:Level of detail" is on, and the highest one when off.
TEST_F(CTreeWindowNavigationGL, LevelOfDetailSwitchesTheDrawnLevelByScreenSize)
{
    Open("Games/Linden.avp");
    CTreeModel& model = Model();
    ASSERT_GT(model.GetLodCount(), 1);
    const std::uint64_t uiFull = DrawComputed();
    // The resolution selector's "by screen size" style.
    model.SetLodPreviewMode(1);
    EXPECT_EQ(DrawComputed(), uiFull) << "a tree filling the view keeps its full detail";
    EXPECT_EQ(model.GetPreviewLod(), 0);

    // Out, a notch at a time, until a lower level shows; the tree is still in the view then.
    const QPoint centre = m_pWidget->rect().center();
    std::uint64_t uiFar = uiFull;
    for (int i = 0; i < 40 && model.GetPreviewLod() == 0; ++i)
    {
        QWheelEvent wheel(centre, m_pWidget->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(m_pWidget, &wheel);
        uiFar = DrawComputed();
    }
    EXPECT_GT(model.GetPreviewLod(), 0);
    EXPECT_LT(uiFar, uiFull);
    EXPECT_GT(uiFar, 0u);

    Set(u"General Rendering:Level of detail", false);
    const std::uint64_t uiOff = DrawComputed();
    EXPECT_EQ(model.GetPreviewLod(), 0);
    EXPECT_EQ(uiOff, uiFull);
}
