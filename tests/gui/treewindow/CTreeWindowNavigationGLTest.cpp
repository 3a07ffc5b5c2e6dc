#include "gui/treewindow/CTreeWindow.h"

#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "framework/CSplineProperty.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSoftwareRenderer.h"
#include "gui/kit/CDisplaySystemGroupWidget.h"
#include "gui/kit/CDisplaySystemWidget.h"
#include "gui/kit/CLodSlider.h"
#include "gui/treewindow/CResolutionSelector.h"
#include "mesh/CTreeBuffer.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "render/C3dDisplaySystem.h"
#include "render/CModelRenderer.h"
#include "tests/support/FrameDifference.h"
#include "tests/support/ShownSampleWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace
{
// Sees the window system's own report of the pointer at a point of the screen, whichever window
// or widget it goes to.
class CPointerArrival : public QObject
{
public:
    explicit CPointerArrival(QPoint global) : m_global(global) { qApp->installEventFilter(this); }
    ~CPointerArrival() override { qApp->removeEventFilter(this); }
    bool HasArrived() const { return m_bArrived; }

protected:
    bool eventFilter(QObject*, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::MouseMove &&
            static_cast<QMouseEvent*>(pEvent)->globalPosition().toPoint() == m_global)
            m_bArrived = true;
        return false;
    }

private:
    QPoint m_global;
    bool m_bArrived = false;
};

// The running program with one installed sample open, computed and drawn.
class CTreeWindowNavigationGL : public ::testing::Test
{
protected:
    void Open(const char* pSample)
    {
        // Wide enough that the docks, in the program's font, leave the views some room.
        CTreeSubWindow* pSubWindow = ShowSampleWindow(m_pWindow, pSample, QSize(1400, 900));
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
        const QPoint global = m_pWidget->mapToGlobal(centre);
        if (QCursor::pos() != global)
        {
            const CPointerArrival arrival(global);
            QTest::mouseMove(m_pWidget, centre);
            ASSERT_TRUE(QTest::qWaitFor([&arrival] { return arrival.HasArrived(); }, 10000));
        }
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

    // The branches alone: the batched leaves, which thin themselves while navigating, hidden.
    void HideLeaves()
    {
        for (CGenerator* pGenerator : Model().GetComputeOrder())
            if (pGenerator != nullptr && pGenerator->GetBatchNode() != nullptr)
                pGenerator->SetHidden(true);
    }

    // The triangles of the full-detail branch batches of a generator, or of all: whole, and as
    // drawn while navigating at low detail (the lighter list where a batch has a current one).
    struct SBranchTriangles
    {
        std::uint64_t m_uWhole = 0;
        std::uint64_t m_uLighter = 0;
        int m_nBatches = 0;
        int m_nWithLighter = 0;
    };
    static void AddBranchTriangles(const CGenerator& generator, SBranchTriangles& triangles)
    {
        if (generator.GetBatchNode() != nullptr || generator.IsHidden() || generator.GetRenderRows().empty())
            return;
        for (const CGenerator::RenderBucket& bucket : generator.GetRenderRows().front())
            for (const auto& [key, pBatch] : bucket)
            {
                if (!pBatch || key.first != 0 || !pBatch->HasGeometry())
                    continue;
                ++triangles.m_nBatches;
                triangles.m_uWhole += pBatch->GetPrimitiveCount();
                const bool bLighter = pBatch->HasLowDetail();
                triangles.m_nWithLighter += bLighter ? 1 : 0;
                triangles.m_uLighter += bLighter ? pBatch->GetLowDetailPrimitiveCount() : pBatch->GetPrimitiveCount();
            }
    }
    SBranchTriangles BranchTriangles()
    {
        SBranchTriangles triangles;
        for (const CGenerator* pGenerator : Model().GetComputeOrder())
            if (pGenerator != nullptr)
                AddBranchTriangles(*pGenerator, triangles);
        return triangles;
    }

    // The frame of the view as it stands, drawn anew (a moved view keeps no pass) with the
    // full tree: low-detail navigation switched off for it, and on again after.
    QImage FullFrame()
    {
        const bool bLowDetail = Model().IsLowDetailNavigationOn();
        const bool bNavigating = Model().IsViewNavigating();
        if (bLowDetail)
            m_pTree->SlotToggleLowDetailNav();
        Model().SetViewNavigating(true);
        DrawComputed();
        EXPECT_FALSE(Model().IsLowDetailNavigationInForce());
        const QImage image = m_pWidget->grabFramebuffer();
        Model().SetViewNavigating(bNavigating);
        if (bLowDetail)
            m_pTree->SlotToggleLowDetailNav();
        DrawComputed();
        return image;
    }

    // The pixels of the tree in a frame: those that differ from the view drawn without it.
    int TreePixels(const QImage& frame)
    {
        std::vector<CGenerator*> apShown;
        for (CGenerator* pGenerator : Model().GetComputeOrder())
            if (pGenerator != nullptr && !pGenerator->IsHidden())
            {
                pGenerator->SetHidden(true);
                apShown.push_back(pGenerator);
            }
        const bool bNavigating = Model().IsViewNavigating();
        Model().SetViewNavigating(true);
        DrawComputed();
        const QImage empty = m_pWidget->grabFramebuffer();
        Model().SetViewNavigating(bNavigating);
        for (CGenerator* pGenerator : apShown)
            pGenerator->SetHidden(false);
        DrawComputed();
        return CountDifferentAboveStatusLine(frame, empty);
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

// On a software driver an orbit of the Oak draws each frame's main pass from two contexts at once,
// and the window shows, pixel for pixel, what one context drawing it alone shows. Once it rests in
// four views, whose frames may keep their passes, the other contexts draw all but the few draws
// around each view's run, begun before the frame, and the window shows what one context draws.
TEST_F(CTreeWindowNavigationGL, OrbitingTheOakDrawsItsPassFromTwoContextsAsFromOne)
{
    Open("VFX/Oak.avp");
    Drag(Qt::LeftButton, QPoint(6, 2), 5);
    ASSERT_TRUE(Model().IsViewNavigating());
    m_pWidget->grabFramebuffer();
    const QImage split = m_pWidget->grabFramebuffer();
    const std::uint64_t uShared = m_pRenderer->GetSplitPrimitiveCount();
    m_pRenderer->SetPassSplitting(false);
    const QImage alone = m_pWidget->grabFramebuffer();
    EXPECT_EQ(m_pRenderer->GetSplitPrimitiveCount(), 0u);
    m_pRenderer->SetPassSplitting(true);
    EXPECT_EQ(CountDifferentAboveStatusLine(split, alone), 0);
    EXPECT_EQ(CountDifferentAboveStatusLine(m_pWidget->grabFramebuffer(), alone), 0);
    m_pWidget->makeCurrent();
    if (ZelIsSoftwareRenderer() && std::thread::hardware_concurrency() >= 4)
        EXPECT_GT(uShared, m_pRenderer->GetDrawnPrimitiveCount() / 20);
    else
        EXPECT_EQ(uShared, 0u);
    m_pWidget->doneCurrent();
    Release();

    m_pTree->GetDisplaySystem().SetLayout(C3dDisplaySystem::LO_FOUR);
    // The first frame in the layout draws each view's pass anew; the frames after it show them kept.
    const QImage four = m_pWidget->grabFramebuffer();
    m_pWidget->makeCurrent();
    const std::uint64_t uFourShared = m_pRenderer->GetSplitPrimitiveCount();
    const std::uint64_t uFourDrawn = m_pRenderer->GetDrawnPrimitiveCount();
    const bool bSplits = ZelIsSoftwareRenderer() && std::thread::hardware_concurrency() >= 4;
    m_pWidget->doneCurrent();
    EXPECT_GT(uFourDrawn, 0u);
    if (bSplits)
        EXPECT_GT(uFourShared, uFourDrawn * 9 / 10);
    else
        EXPECT_EQ(uFourShared, 0u);
    m_pRenderer->SetPassSplitting(false);
    m_pRenderer->ReleaseKeptPass();
    const QImage fourAlone = m_pWidget->grabFramebuffer();
    m_pRenderer->SetPassSplitting(true);
    EXPECT_EQ(CountDifferentAboveStatusLine(four, fourAlone), 0);
}

// While the Oak orbits with low-detail navigation its branches draw half their triangles or fewer,
// the picture still the tree's, and once the mouse stops the full tree is back pixel for pixel.
TEST_F(CTreeWindowNavigationGL, OrbitingTheOakWithLowDetailNavigationDrawsLighterBranchesUntilTheMouseStops)
{
    Open("VFX/Oak.avp");
    HideLeaves();
    const std::uint64_t uiRest = DrawComputed();
    const SBranchTriangles rest = BranchTriangles();
    ASSERT_GT(rest.m_uWhole, 100000u);
    EXPECT_EQ(rest.m_nWithLighter, 0) << "no lighter form before a navigation";
    m_pTree->SlotToggleLowDetailNav();
    ASSERT_TRUE(Model().IsLowDetailNavigationOn());

    Drag(Qt::LeftButton, QPoint(6, 2), 5);
    const std::uint64_t uiOrbit = DrawComputed();
    ASSERT_TRUE(Model().IsLowDetailNavigationInForce());
    const QImage orbit = m_pWidget->grabFramebuffer();
    const SBranchTriangles lighter = BranchTriangles();
    EXPECT_EQ(lighter.m_uWhole, rest.m_uWhole);
    EXPECT_GT(lighter.m_nWithLighter, lighter.m_nBatches / 2);
    EXPECT_LE(lighter.m_uLighter * 2, lighter.m_uWhole);
    EXPECT_EQ(uiOrbit, uiRest - (lighter.m_uWhole - lighter.m_uLighter)) << "the frame draws the lighter lists";

    Release();
    EXPECT_EQ(DrawComputed(), uiRest);
    const QImage after = m_pWidget->grabFramebuffer();
    const QImage full = FullFrame();
    EXPECT_EQ(CountDifferentAboveStatusLine(after, full), 0) << "the full tree is back";
    // Thinner outlines and flatter rings, no limb missing: a small share of the view changes.
    const int nChanged = CountDifferentAboveStatusLine(orbit, full);
    const int nTree = TreePixels(full);
    const int nOrbitTree = TreePixels(orbit);
    EXPECT_GT(nChanged, 0);
    EXPECT_NEAR(nOrbitTree, nTree, nTree / 33);
}

// An edit while the view orbits with low-detail navigation computes the tree anew: its refilled
// branch batches get lighter lists of their own, made from the edited tree, which the frames draw.
TEST_F(CTreeWindowNavigationGL, AnEditWhileTheOakOrbitsShowsInItsLighterBranches)
{
    Open("VFX/Oak.avp");
    HideLeaves();
    DrawComputed();
    // The generator of the most branch triangles is edited: its branches are made half as long.
    CGenerator* pEdited = nullptr;
    std::uint64_t uMost = 0;
    for (CGenerator* pGenerator : Model().GetComputeOrder())
    {
        SBranchTriangles triangles;
        if (pGenerator != nullptr)
            AddBranchTriangles(*pGenerator, triangles);
        if (triangles.m_uWhole > uMost)
        {
            uMost = triangles.m_uWhole;
            pEdited = pGenerator;
        }
    }
    ASSERT_NE(pEdited, nullptr);
    auto* pLength = dynamic_cast<CSplineProperty*>(pEdited->FindProperty(u"Spine:Length:Shape scale"));
    ASSERT_NE(pLength, nullptr);
    auto revisions = [pEdited] {
        std::vector<std::uint32_t> auiRevisions;
        for (const CGenerator::RenderBucket& bucket : pEdited->GetRenderRows().front())
            for (const auto& [key, pBatch] : bucket)
                if (pBatch && key.first == 0)
                    auiRevisions.push_back(pBatch->GetRevision());
        return auiRevisions;
    };
    m_pTree->SlotToggleLowDetailNav();

    Drag(Qt::LeftButton, QPoint(6, 2), 5);
    const std::uint64_t uiBefore = DrawComputed();
    const SBranchTriangles lighterBefore = BranchTriangles();
    const std::vector<std::uint32_t> auiBefore = revisions();
    ASSERT_GT(lighterBefore.m_nWithLighter, 0);

    const float fLength = pLength->GetBaseValue();
    pLength->SetValue(0.5f * fLength);
    pEdited->Refresh();
    const std::uint64_t uiEdited = DrawComputed();
    EXPECT_TRUE(Model().IsViewNavigating());
    EXPECT_TRUE(Model().IsLowDetailNavigationInForce());
    EXPECT_NE(revisions(), auiBefore) << "the edit refills the batches";
    const SBranchTriangles lighterEdited = BranchTriangles();
    EXPECT_EQ(lighterEdited.m_nWithLighter, lighterBefore.m_nWithLighter);
    EXPECT_LE(lighterEdited.m_uLighter * 2, lighterEdited.m_uWhole);
    EXPECT_EQ(uiEdited - lighterEdited.m_uLighter, uiBefore - lighterBefore.m_uLighter)
        << "the frame draws the edited tree's lighter lists";
    Release();
    pLength->SetValue(fLength);
    pEdited->Refresh();
    DrawComputed();
}

// "General Rendering:Frustum culling" leaves out what lies outside the view: a tree panned out of
// the view draws next to nothing with it on, and all of itself with it off.
TEST_F(CTreeWindowNavigationGL, FrustumCullingLeavesOutWhatTheViewDoesNotShow)
{
    Open("Games/Linden.avp");
    const std::uint64_t uiRest = DrawComputed();
    ASSERT_GT(uiRest, 1000u);

    // The middle button pans; far enough that the tree leaves the view. A pan's world distance per
    // pixel does not follow the view's size, and a view made short by a wrapped ribbon shows more
    // of the world's width: twice the view's width leaves room for that.
    Drag(Qt::MiddleButton, QPoint(m_pWidget->width() / 6, 0), 12);
    Release();
    const std::uint64_t uiAway = DrawComputed();
    EXPECT_LT(uiAway, uiRest / 10);

    Set(u"General Rendering:Frustum culling", false);
    EXPECT_EQ(DrawComputed(), uiRest);
    Set(u"General Rendering:Frustum culling", true);
    EXPECT_EQ(DrawComputed(), uiAway);
}

// In the screen-area LOD styles the viewport's LOD handle sits at the value the view draws with, not
// at the manual value the user left it at: zoomed out, the Linden's handle went down with its level.
TEST_F(CTreeWindowNavigationGL, TheLodHandleFollowsTheLevelDrawnByScreenSize)
{
    Open("Games/Linden.avp");
    CTreeModel& model = Model();
    const int nLods = int(model.GetLodCount());
    ASSERT_GT(nLods, 2);
    // The handle left at the second level, then the "Screen area" > "Close" style.
    model.SetManualLod(1.0f / float(nLods - 1));
    DrawComputed();
    EXPECT_EQ(model.GetPreviewLod(), 1);
    model.SetLodPreviewMode(1);

    const QPoint centre = m_pWidget->rect().center();
    for (int i = 0; i < 60 && model.GetPreviewLod() < nLods - 1; ++i)
    {
        QWheelEvent wheel(centre, m_pWidget->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(m_pWidget, &wheel);
        DrawComputed();
    }
    ASSERT_EQ(model.GetPreviewLod(), nLods - 1);
    const float fDrawn = model.GetLodPreviewAmount();
    EXPECT_GT(fDrawn, model.GetManualLod());

    const CTreeWindow::SLodSlider& lod = m_pTree->GetLodSlider();
    ASSERT_GT(lod.m_fTop, lod.m_fBottom);
    EXPECT_FLOAT_EQ(lod.m_fHandleY, lod.m_fBottom + (lod.m_fTop - lod.m_fBottom) * (1.0f - fDrawn));
    // Within the lowest band, where the drawn level is.
    EXPECT_LE(lod.m_fHandleY, lod.m_fBottom + (lod.m_fTop - lod.m_fBottom) / float(nLods - 1));
    EXPECT_FLOAT_EQ(0.5f * (lod.m_rectHandle[1] + lod.m_rectHandle[3]), lod.m_fHandleY);
}

// The Resolution/LOD pop-up's slider follows the level the screen-area style draws, and switching
// the style back to "Manual" keeps that level instead of jumping back to the old manual value.
TEST_F(CTreeWindowNavigationGL, SwitchingBackToManualKeepsTheLastAutomaticLevel)
{
    Open("Games/Linden.avp");
    CTreeModel& model = Model();
    const int nLast = int(model.GetLodCount()) - 1;
    ASSERT_GT(nLast, 0);
    ASSERT_EQ(model.GetManualLod(), 0.0f);
    QPushButton* pLodButton = m_pTree->GetRibbonButton(CTreeWindow::RB_LOD);
    CResolutionSelector* pSelector = m_pTree->GetResolutionSelector();
    pLodButton->click();
    ASSERT_TRUE(pSelector->isVisible());
    pSelector->GetLodStyleBox()->setCurrentIndex(1);
    ASSERT_EQ(model.GetLodPreviewMode(), 1);
    pSelector->hide();

    const QPoint centre = m_pWidget->rect().center();
    for (int i = 0; i < 60 && model.GetPreviewLod() < nLast; ++i)
    {
        QWheelEvent wheel(centre, m_pWidget->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(m_pWidget, &wheel);
        DrawComputed();
    }
    ASSERT_EQ(model.GetPreviewLod(), nLast);
    const float fDrawn = model.GetLodPreviewAmount();
    ASSERT_GT(fDrawn, 0.0f);

    // Shown again, the pop-up's slider is at the drawn value; then the style goes back to Manual.
    pLodButton->click();
    ASSERT_TRUE(pSelector->isVisible());
    CLodSlider* pSlider = pSelector->GetLodSlider();
    EXPECT_EQ(pSlider->value(), int(float(pSlider->maximum()) * fDrawn));
    pSelector->GetLodStyleBox()->setCurrentIndex(0);
    pSelector->hide();
    EXPECT_EQ(model.GetLodPreviewMode(), 0);
    EXPECT_NEAR(model.GetManualLod(), fDrawn, 1.0f / float(pSlider->maximum()));
    DrawComputed();
    EXPECT_EQ(model.GetPreviewLod(), nLast);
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
