#include "app/CIdleScheduler.h"
#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "framework/SBox.h"
#include "framework/SVector3.h"
#include "framework/ZelDisplayObject.h"
#include "framework/ZelSoftwareRenderer.h"
#include "framework/ZelSysApp.h"
#include "gui/kit/CDisplaySystemGroupWidget.h"
#include "gui/kit/CDisplaySystemWidget.h"
#include "gui/treewindow/CTreeWindow.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "render/C3dDisplaySystem.h"
#include "render/CModelRenderer.h"
#include "tests/support/FrameDifference.h"
#include "tests/support/InstalledSamplePath.h"
#include "tests/support/OutlineYellowPixels.h"
#include "tests/support/PointerOverPoint.h"
#include "tests/support/TreeSettled.h"
#include "tests/support/TrunkLength.h"
#include "tests/support/WidgetTestApp.h"

#include <QEvent>
#include <QKeyEvent>
#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Counts the viewport's paints and the turns of the event loop (a zero timer fires once a turn).
class CLoopWatch : public QObject
{
public:
    explicit CLoopWatch(QWidget* pView)
    {
        pView->installEventFilter(this);
        connect(&m_turn, &QTimer::timeout, this, [this] { ++m_nTurns; });
        m_turn.start(0);
    }

    // Turns the event loop until bDone or nTurns turns; the counts start from here.
    void Watch(const std::function<bool()>& bDone, int nTurns)
    {
        m_nTurns = 0;
        m_nFrames = 0;
        EXPECT_TRUE(QTest::qWaitFor([&] { return bDone() || m_nTurns >= nTurns; }, 60000));
    }

    int m_nTurns = 0;
    int m_nFrames = 0;

protected:
    bool eventFilter(QObject* /*pObject*/, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::Paint)
            ++m_nFrames;
        return false;
    }

private:
    QTimer m_turn;
};

// The largest sample opened in the running window, its occlusion stopped, the settled tree drawn.
void OpenSettledOak(MainWindow& window)
{
    window.resize(1280, 900);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(window.OpenTree(InstalledSamplePath("VFX/Oak.avp")));
    CTreeSubWindow* pSubWindow = window.GetActiveTreeWindow();
    CTreeWindow& tree = pSubWindow->GetTreeWindow();
    CDisplaySystemWidget* pView = pSubWindow->GetFrame()->GetDisplayWidget();
    // The opened tree's occlusion starts on its own after its first compute; it is stopped.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pView->isValid() && tree.IsOcclusionRunning(); }, 120000));
    tree.CancelOcclusion();
    ASSERT_TRUE(WaitTreeSettled(tree, 60000));
    const std::int64_t nSettled = tree.GetLastFrameEnd();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree.GetLastFrameEnd() > nSettled; }, 60000));
}

// The largest sample opened in the running window and settled in four multisampled views.
void OpenSettledOakInFourViews(MainWindow& window)
{
    ASSERT_NO_FATAL_FAILURE(OpenSettledOak(window));
    CTreeWindow& tree = window.GetActiveTreeWindow()->GetTreeWindow();
    tree.SetViewLayout(1);
    window.RequestRedraw();
    const std::int64_t nLaidOut = ZelMonotonicNanoseconds();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree.GetLastFrameEnd() > nLaidOut; }, 60000));
}

void OpenSettledOakInFourMultisampledViews(MainWindow& window)
{
    CAppPreferences preferences = window.GetPreferences();
    preferences.m_nViewportSamples = 4;
    window.SetPreferences(preferences);
    ASSERT_NO_FATAL_FAILURE(OpenSettledOakInFourViews(window));
}

// The tree of the active window in the layout (1 four views) with the wind on; returns once the
// tree recomputed for the wind's vertex layout is drawn.
void TurnWindOn(MainWindow& window, int nLayout)
{
    CTreeWindow& tree = window.GetActiveTreeWindow()->GetTreeWindow();
    CTreeModel& model = tree.GetModel();
    tree.SetViewLayout(nLayout);
    ASSERT_FALSE(model.IsWindEnabled());
    QKeyEvent key(QEvent::KeyPress, Qt::Key_8, Qt::NoModifier);
    tree.KeyPressEvent(&key);
    ASSERT_TRUE(model.IsWindEnabled());
    window.RequestRedraw();
    const std::int64_t nWindOn = ZelMonotonicNanoseconds();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !model.IsComputing() && !model.NeedsCompute() && !model.IsComputePending() &&
                   tree.GetLastFrameEnd() > nWindOn;
        },
        120000));
}

// The largest sample opened in the running window and settled, then in four views with the wind
// on; returns once the tree recomputed for the wind's vertex layout is drawn.
void OpenOakInWindInFourViews(MainWindow& window)
{
    ASSERT_NO_FATAL_FAILURE(OpenSettledOak(window));
    ASSERT_NO_FATAL_FAILURE(TurnWindOn(window, 1));
}

// The trunk made longer as the property bar hands an edit on; returns once its compute has ended.
void EditTrunkUntilComputed(MainWindow& window)
{
    CTreeModel& model = window.GetActiveTreeWindow()->GetTreeWindow().GetModel();
    const STrunkLength trunk = FindTrunkLength(model);
    CSplineProperty* pLength = trunk.m_pLength;
    ASSERT_NE(pLength, nullptr);
    const std::uint32_t uComputes = model.GetComputeCount();
    pLength->SetValue(pLength->GetBaseValue() * 1.1f);
    trunk.m_pTrunk->Refresh();
    window.RequestRedraw();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.GetComputeCount() != uComputes && !model.IsComputing() &&
                                             !model.NeedsCompute() && !model.IsComputePending(); },
                                120000));
}

// The same, returning once the work ahead of the new tree's frame has begun: where other contexts
// can draw, once they draw the views' passes.
void EditTrunkUntilWorkAhead(MainWindow& window)
{
    CTreeWindow& tree = window.GetActiveTreeWindow()->GetTreeWindow();
    auto* pRenderer = dynamic_cast<CModelRenderer*>(tree.GetModel().GetRenderer());
    ASSERT_NE(pRenderer, nullptr);
    CDisplaySystemWidget* pView = window.GetActiveTreeWindow()->GetFrame()->GetDisplayWidget();
    pView->makeCurrent();
    const bool bSplits = ZelIsSoftwareRenderer() && std::thread::hardware_concurrency() >= 4;
    pView->doneCurrent();
    ASSERT_NO_FATAL_FAILURE(EditTrunkUntilComputed(window));
    const std::int64_t nComputed = ZelMonotonicNanoseconds();
    const std::uint32_t uSteps = tree.GetSettleStepCount();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return bSplits ? pRenderer->HasPassesAhead() : tree.GetSettleStepCount() >= uSteps + 2; }, 60000));
    ASSERT_LT(tree.GetLastFrameEnd(), nComputed) << "the work ahead of the frame had begun";
}

// The same, returning once the recomputed tree is drawn.
void EditTrunkUntilDrawn(MainWindow& window)
{
    ASSERT_NO_FATAL_FAILURE(EditTrunkUntilComputed(window));
    const std::int64_t nComputed = ZelMonotonicNanoseconds();
    CTreeWindow& tree = window.GetActiveTreeWindow()->GetTreeWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree.GetLastFrameEnd() > nComputed; }, 60000));
}

// The window made active, where the viewport takes the pointer's moves; trunk low on the trunk and
// sky just over the top of the tree, as the active view shows them.
void PointsOverTrunkAndSky(MainWindow& window, QPoint& trunk, QPoint& sky)
{
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    CTreeWindow& tree = window.GetActiveTreeWindow()->GetTreeWindow();
    CDisplaySystemWidget* pView = window.GetActiveTreeWindow()->GetFrame()->GetDisplayWidget();
    SBox box;
    tree.GetModel().GetBoundingBox(box);
    ASSERT_TRUE(box.IsValid());
    const float fHeight = box.m_vecMax.z - box.m_vecMin.z;
    C3dDisplaySystem& display = tree.GetDisplaySystem();
    ASSERT_TRUE(PointerOverPoint(display, *pView, SVector3(0.0f, 0.0f, box.m_vecMin.z + 0.08f * fHeight), 0, trunk));
    ASSERT_TRUE(PointerOverPoint(display, *pView, SVector3(0.0f, 0.0f, box.m_vecMax.z + 0.02f * fHeight), 12, sky));
}

// A click over the sky, answered: it selects nothing.
void ClickSkyFirst(MainWindow& window, const QPoint& sky)
{
    CTreeWindow& tree = window.GetActiveTreeWindow()->GetTreeWindow();
    CDisplaySystemWidget* pView = window.GetActiveTreeWindow()->GetFrame()->GetDisplayWidget();
    QTest::mouseMove(pView, sky);
    QTest::mouseClick(pView, Qt::LeftButton, Qt::NoModifier, sky);
    window.RequestRedraw();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return tree.GetDisplaySystem().GetPickRequest() == C3dDisplaySystem::PICK_NONE; }, 60000));
}

// What happens as the loop turns: note() adds its letters to strEvents after each of the
// application's draw turns (where the slices run) and before each T, a turn of the loop.
class CTurnRecorder
{
public:
    CTurnRecorder(MainWindow& window, std::string& strEvents, const std::function<void()>& note)
    {
        QObject::connect(&m_turn, &QTimer::timeout, [&strEvents, note] {
            note();
            strEvents += 'T';
        });
        m_draw = QObject::connect(&window.GetScheduler(), &CIdleScheduler::Draw, &window, note, Qt::DirectConnection);
        m_turn.start(0);
    }
    ~CTurnRecorder() { QObject::disconnect(m_draw); }
    void Stop() { m_turn.stop(); }

private:
    QTimer m_turn;
    QMetaObject::Connection m_draw;
};

// The events with each run of turns noted once: repeated turns say nothing.
std::string TurnsOnce(const std::string& strEvents)
{
    std::string strOrder;
    for (char c : strEvents)
        if (c != 'T' || strOrder.empty() || strOrder.back() != 'T')
            strOrder += c;
    return strOrder;
}

// The trunk edited, and what happened until the recomputed tree is drawn. Repeated turns say
// nothing: strOrder has them once.
void RecordEdit(MainWindow& window, std::string& strEvents, const std::function<void()>& note, std::string& strOrder)
{
    CTurnRecorder recorder(window, strEvents, note);
    ASSERT_NO_FATAL_FAILURE(EditTrunkUntilDrawn(window));
    recorder.Stop();
    note();
    strOrder += TurnsOnce(strEvents);
}
// The view as the screen shows it against a frame drawn in one go now: the pixels that differ in
// every row above the status line, which tells how long the frames took.
void CountPixelsShownOtherwise(MainWindow& window, CTreeWindow& tree, CDisplaySystemWidget& view, int& nDiffering)
{
    const QRect rectView(view.mapTo(&window, QPoint(0, 0)), view.size());
    const QImage imageShown =
        window.screen()->grabWindow(window.winId()).toImage().copy(rectView).convertToFormat(QImage::Format_RGB32);
    const QImage imageWhole = view.grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(imageShown.size(), imageWhole.size());
    const COverlayPainter::SRect& panel = tree.GetStatusPanelRect();
    const int nRows = imageShown.height() - (panel[3] >= panel[1] ? int(std::ceil(panel[3])) + 2 : 0);
    ASSERT_GT(nRows, imageShown.height() * 9 / 10);
    nDiffering = 0;
    for (int y = 0; y < nRows; ++y)
        for (int x = 0; x < imageShown.width(); ++x)
            nDiffering += imageShown.pixel(x, y) != imageWhole.pixel(x, y) ? 1 : 0;
}
} // namespace

// The largest sample in the running window: while its occlusion renders, the event loop turns
// many times for each frame of the tree (a frame on software OpenGL costs a few hundred
// milliseconds), a timer posted during the work is served before the work ends, the status bar
// shows the progress, and Escape in the viewport stops the occlusion, whose end is drawn.
TEST(MainWindowResponsiveness, OcclusionLeavesTheLoopTurning)
{
    GLWidgetTestApp();
    ClearTestSettings();
    MainWindow window;
    window.resize(1280, 900);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // A timer posted at the first turn that finds the work running.
    bool bServed = false;
    bool bPosted = false;
    std::function<bool()> bRunning = [] { return false; };
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (bPosted || !bRunning())
            return;
        bPosted = true;
        QTimer::singleShot(0, &window, [&] { bServed = bRunning(); });
    });
    probe.start(0);

    ASSERT_TRUE(window.OpenTree(InstalledSamplePath("VFX/Oak.avp")));
    CTreeSubWindow* pSubWindow = window.GetActiveTreeWindow();
    CTreeWindow& tree = pSubWindow->GetTreeWindow();
    CDisplaySystemWidget* pView = pSubWindow->GetFrame()->GetDisplayWidget();
    CLoopWatch watch(pView);

    // The opened tree's first compute runs in one go; its occlusion starts on its own then.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pView->isValid(); }, 60000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree.IsOcclusionRunning(); }, 60000));
    // Its first turn draws only a share of the first of the 64 views: a view of the whole tree
    // may cost a software driver more than a turn may take.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree.GetOcclusionProgress() > 0.0f || !tree.IsOcclusionRunning(); }, 60000));
    EXPECT_GT(tree.GetOcclusionProgress(), 0.0f);
    EXPECT_LT(tree.GetOcclusionProgress(), 1.0f / 65.0f);
    bServed = false;
    bPosted = false;
    bool bStatus = false;
    bRunning = [&] {
        bStatus = bStatus ||
                  window.statusBar()->currentMessage().startsWith(QStringLiteral("Computing ambient occlusion"));
        return tree.IsOcclusionRunning();
    };
    // Cast on the processor, the Oak's occlusion takes a fraction of a second, still over several turns.
    watch.Watch([&] { return !tree.IsOcclusionRunning(); }, 1000000);
    EXPECT_FALSE(tree.IsOcclusionRunning());
    EXPECT_GE(watch.m_nTurns, 3) << "the occlusion ran in " << watch.m_nTurns << " turns";
    EXPECT_TRUE(bPosted && bServed);
    EXPECT_TRUE(bStatus);
    EXPECT_LE(watch.m_nFrames * 3, watch.m_nTurns) << watch.m_nFrames << " frames in " << watch.m_nTurns << " turns";

    // Started again, Escape in the viewport stops it.
    tree.StartOcclusion();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree.GetOcclusionProgress() > 0.0f || !tree.IsOcclusionRunning(); }, 60000));
    ASSERT_TRUE(tree.IsOcclusionRunning());
    QTest::keyClick(pView, Qt::Key_Escape);
    EXPECT_FALSE(tree.IsOcclusionRunning());

    // The end of the work is drawn.
    const int nFrames = watch.m_nFrames;
    EXPECT_TRUE(QTest::qWaitFor([&] { return watch.m_nFrames > nFrames; }, 60000));
}

// An edit of the largest sample in the running window: each slice of its recompute and each frame
// of the tree come in turns of the event loop of their own, and the whole tree is drawn after
// the compute, once the loop has turned.
TEST(MainWindowResponsiveness, SlicesAndFramesOfARecomputeTakeTurnsOfTheirOwn)
{
    GLWidgetTestApp();
    ClearTestSettings();
    MainWindow window;
    ASSERT_NO_FATAL_FAILURE(OpenSettledOak(window));
    CTreeWindow& tree = window.GetActiveTreeWindow()->GetTreeWindow();

    // What happened, in order: T a turn of the loop, S a slice of the compute outside a frame, F a
    // frame of the tree.
    std::string strEvents;
    float fSliceMs = tree.GetComputeSliceMs();
    std::int64_t nFrameEnd = tree.GetLastFrameEnd();
    const auto note = [&] {
        if (tree.GetLastFrameEnd() != nFrameEnd)
        {
            nFrameEnd = tree.GetLastFrameEnd();
            strEvents += 'F';
            // A slice inside the frame counts with it.
            if (tree.GetComputeSliceMs() != fSliceMs)
                strEvents += 'S';
        }
        if (tree.GetComputeSliceMs() != fSliceMs)
            strEvents += 'S';
        fSliceMs = tree.GetComputeSliceMs();
    };
    std::string strOrder;
    ASSERT_NO_FATAL_FAILURE(RecordEdit(window, strEvents, note, strOrder));
    EXPECT_NE(strOrder.find('S'), std::string::npos) << strOrder;
    EXPECT_EQ(strOrder.find("SF"), std::string::npos) << strOrder;
    EXPECT_EQ(strOrder.find("FS"), std::string::npos) << strOrder;
    // The frame after the compute.
    EXPECT_GT(strOrder.rfind('F'), strOrder.rfind('S')) << strOrder;
}

// An edit of the largest sample in the running window, in one view, in four and in four
// multisampled: the work of the first frame of the computed tree (the new batches' uploads, the
// light's shadow map and the views' main passes a share at a time) comes in turns of the event
// loop of its own, none with a frame, while the last frame stays on screen; the frame that follows
// shows the parts drawn ahead, and the picture a frame drawn in one go shows.
TEST(MainWindowResponsiveness, WorkOfTheFrameAfterARecomputeTakesTurnsOfItsOwn)
{
    struct SCase
    {
        const char* m_pName;
        int m_nLayout;
        int m_nSamples;
        // Where other contexts can draw, the views' passes go to them whole while the loop turns.
        bool m_bViewsAhead;
    };
    constexpr SCase kaCases[] = {
        {"one view", 0, 0, true}, {"four views", 1, 0, true}, {"four views multisampled", 1, 4, false}};
    GLWidgetTestApp();
    for (const SCase& test : kaCases)
    {
        SCOPED_TRACE(test.m_pName);
        ClearTestSettings();
        MainWindow window;
        CAppPreferences preferences = window.GetPreferences();
        preferences.m_nViewportSamples = test.m_nSamples;
        window.SetPreferences(preferences);
        ASSERT_NO_FATAL_FAILURE(OpenSettledOak(window));
        CTreeSubWindow* pSubWindow = window.GetActiveTreeWindow();
        CTreeWindow& tree = pSubWindow->GetTreeWindow();
        CDisplaySystemWidget* pView = pSubWindow->GetFrame()->GetDisplayWidget();
        // The samples the view's framebuffer was given, as the driver tells.
        pView->makeCurrent();
        GLint nSamples = 0;
        QOpenGLContext::currentContext()->functions()->glGetIntegerv(GL_SAMPLES, &nSamples);
        pView->doneCurrent();
        ASSERT_EQ(std::max(int(nSamples), 0) > 1 ? int(nSamples) : 0, test.m_nSamples);
        if (test.m_nLayout != tree.GetViewLayout())
        {
            tree.SetViewLayout(test.m_nLayout);
            window.RequestRedraw();
            const std::int64_t nLaidOut = ZelMonotonicNanoseconds();
            ASSERT_TRUE(QTest::qWaitFor([&] { return tree.GetLastFrameEnd() > nLaidOut; }, 60000));
        }

        // T a turn of the loop, S a slice of the compute, W a step of the frame's work, F a frame.
        std::string strEvents;
        float fSliceMs = tree.GetComputeSliceMs();
        std::int64_t nFrameEnd = tree.GetLastFrameEnd();
        std::uint32_t uSteps = tree.GetSettleStepCount();
        const auto note = [&] {
            for (; uSteps != tree.GetSettleStepCount(); ++uSteps)
                strEvents += 'W';
            if (tree.GetComputeSliceMs() != fSliceMs)
                strEvents += 'S';
            fSliceMs = tree.GetComputeSliceMs();
            if (tree.GetLastFrameEnd() != nFrameEnd)
            {
                nFrameEnd = tree.GetLastFrameEnd();
                strEvents += 'F';
            }
        };
        std::string strOrder;
        ASSERT_NO_FATAL_FAILURE(RecordEdit(window, strEvents, note, strOrder));
        // After the last slice: the work in several steps, each in a turn of its own, then the frame.
        const std::string strAfter = strOrder.substr(strOrder.rfind('S') + 1);
        EXPECT_GE(std::count(strAfter.begin(), strAfter.end(), 'W'), 3) << strOrder;
        EXPECT_EQ(strAfter.find("WW"), std::string::npos) << strOrder;
        EXPECT_EQ(strAfter.find("WF"), std::string::npos) << strOrder;
        EXPECT_EQ(strAfter.find("FW"), std::string::npos) << strOrder;
        EXPECT_GT(strAfter.rfind('F'), strAfter.rfind('W')) << strOrder;
        auto* pRenderer = dynamic_cast<CModelRenderer*>(tree.GetModel().GetRenderer());
        ASSERT_NE(pRenderer, nullptr);
        if (test.m_bViewsAhead && ZelIsSoftwareRenderer() && std::thread::hardware_concurrency() >= 4)
        {
            // The frame laid in the views' passes the side contexts drew, all but the few draws
            // around each view's run.
            EXPECT_EQ(tree.GetLastFrameViewParts(), 0) << strOrder;
            EXPECT_GT(pRenderer->GetSplitPrimitiveCount(), pRenderer->GetDrawnPrimitiveCount() * 9 / 10) << strOrder;
        }
        else
        {
            // The views' passes were drawn ahead in more than one share, not by the frame.
            EXPECT_GE(tree.GetLastFrameViewParts(), 2) << strOrder;
        }

        // The settled frame as the screen shows it, against a frame of the same tree drawn in one go
        // (not from the passes that frame kept).
        QCoreApplication::processEvents();
        // The status line's draw time counts the parts drawn ahead, not only the frame that showed
        // them: about what the same frame costs drawn in one go, far more than its copy of the parts.
        const float fShownDrawMs = tree.GetLastDrawMs();
        pRenderer->ReleaseKeptPass();
        int nDiffering = -1;
        ASSERT_NO_FATAL_FAILURE(CountPixelsShownOtherwise(window, tree, *pView, nDiffering));
        EXPECT_EQ(nDiffering, 0);
        EXPECT_GT(fShownDrawMs, tree.GetLastDrawMs() / 4.0f);
        preferences.m_nViewportSamples = 0;
        window.SetPreferences(preferences);
    }
}

// An edit of the largest sample in four views, and the wheel over a view once the work ahead of
// the new tree's frame has begun (where other contexts can draw, once they draw the views' passes):
// the frame shows the zoomed view as a frame drawn in one go does, not a pass drawn for the camera
// before.
TEST(MainWindowResponsiveness, AViewZoomedWhileItsPassIsDrawnAheadShowsZoomed)
{
    GLWidgetTestApp();
    ClearTestSettings();
    MainWindow window;
    ASSERT_NO_FATAL_FAILURE(OpenSettledOakInFourViews(window));
    CTreeWindow& tree = window.GetActiveTreeWindow()->GetTreeWindow();
    auto* pRenderer = dynamic_cast<CModelRenderer*>(tree.GetModel().GetRenderer());
    ASSERT_NE(pRenderer, nullptr);
    CDisplaySystemWidget* pView = window.GetActiveTreeWindow()->GetFrame()->GetDisplayWidget();
    ASSERT_NO_FATAL_FAILURE(EditTrunkUntilWorkAhead(window));

    // The wheel over the upper right view, the layout's first.
    const int nZoomed = C3dDisplaySystem::PT_UPPER_RIGHT;
    const SCameraView* pCamera = tree.GetDisplaySystem().GetView(nZoomed);
    ASSERT_NE(pCamera, nullptr);
    const std::vector<float> afBefore(pCamera->m_matView.m_afData, pCamera->m_matView.m_afData + 16);
    const QPoint point(pView->width() * 3 / 4, pView->height() / 4);
    QWheelEvent wheel(QPointF(point), QPointF(pView->mapToGlobal(point)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(pView, &wheel);
    const std::int64_t nZoomedAt = ZelMonotonicNanoseconds();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree.GetLastFrameEnd() > nZoomedAt && !pRenderer->HasPassesAhead(); },
                                60000));
    EXPECT_NE(std::vector<float>(pCamera->m_matView.m_afData, pCamera->m_matView.m_afData + 16), afBefore);

    QCoreApplication::processEvents();
    pRenderer->ReleaseKeptPass();
    int nDiffering = -1;
    ASSERT_NO_FATAL_FAILURE(CountPixelsShownOtherwise(window, tree, *pView, nDiffering));
    EXPECT_EQ(nDiffering, 0);
}

// The window closed while the side contexts draw the views' passes of a new tree ahead of its
// frame: it closes, and a window opened after it draws the tree as before.
TEST(MainWindowResponsiveness, AWindowClosedWhileItsPassesAreDrawnAheadClosesCleanly)
{
    GLWidgetTestApp();
    ClearTestSettings();
    QImage before;
    {
        MainWindow window;
        ASSERT_NO_FATAL_FAILURE(OpenSettledOakInFourViews(window));
        before = window.GetActiveTreeWindow()->GetFrame()->GetDisplayWidget()->grabFramebuffer();
        ASSERT_NO_FATAL_FAILURE(EditTrunkUntilWorkAhead(window));
    }
    MainWindow window;
    ASSERT_NO_FATAL_FAILURE(OpenSettledOakInFourViews(window));
    CDisplaySystemWidget* pView = window.GetActiveTreeWindow()->GetFrame()->GetDisplayWidget();
    EXPECT_EQ(CountDifferentAboveStatusLine(pView->grabFramebuffer(), before), 0);
}

// An edit of the largest sample in four multisampled views: what lies around the tree (the
// clears, ground, grid, helpers, overlays and splitters of every view) is drawn with the first
// share of the views' passes drawn ahead and by the frame that shows them, not with every share:
// a later share costs what its primitives cost.
TEST(MainWindowResponsiveness, SharesDrawnAheadDrawTheFrameAroundTheTreeOnce)
{
    GLWidgetTestApp();
    ClearTestSettings();
    MainWindow window;
    ASSERT_NO_FATAL_FAILURE(OpenSettledOakInFourMultisampledViews(window));
    CTreeWindow& tree = window.GetActiveTreeWindow()->GetTreeWindow();
    const C3dDisplaySystem& display = tree.GetDisplaySystem();

    // S a slice of the compute, W a step of the frame's work, F a frame, each with the whole
    // frames the display had drawn when it was noted.
    std::string strNoted;
    std::vector<std::uint64_t> auWholeFrames;
    float fSliceMs = tree.GetComputeSliceMs();
    std::int64_t nFrameEnd = tree.GetLastFrameEnd();
    std::uint32_t uSteps = tree.GetSettleStepCount();
    const auto add = [&](char c) {
        strNoted += c;
        auWholeFrames.push_back(display.GetWholeFrameCount());
    };
    const auto note = [&] {
        for (; uSteps != tree.GetSettleStepCount(); ++uSteps)
            add('W');
        if (tree.GetComputeSliceMs() != fSliceMs)
            add('S');
        fSliceMs = tree.GetComputeSliceMs();
        if (tree.GetLastFrameEnd() != nFrameEnd)
        {
            nFrameEnd = tree.GetLastFrameEnd();
            add('F');
        }
    };
    std::string strEvents;
    std::string strOrder;
    ASSERT_NO_FATAL_FAILURE(RecordEdit(window, strEvents, note, strOrder));
    const size_t nWork = strNoted.find('W', strNoted.rfind('S') + 1);
    const size_t nShown = strNoted.rfind('F');
    ASSERT_NE(nWork, std::string::npos) << strNoted;
    ASSERT_NE(nShown, std::string::npos) << strNoted;
    ASSERT_GT(nShown, nWork) << strNoted;
    ASSERT_GE(tree.GetLastFrameViewParts(), 2) << strNoted;
    // From the work's first step to the frame shown: the first share's and the frame's own.
    EXPECT_LE(auWholeFrames[nShown] - auWholeFrames[nWork], 2u)
        << strNoted << ", " << tree.GetLastFrameViewParts() << " shares";
    CAppPreferences preferences = window.GetPreferences();
    preferences.m_nViewportSamples = 0;
    window.SetPreferences(preferences);
}

// The largest sample in four views and in one in the running window with the wind on: the work
// of each frame of the animation (the light's shadow map and the views' main passes, at the wind
// time taken as it begins) comes in turns of the event loop of its own, none with a frame; the
// wind goes on from each frame shown to the next, and a frame shown is the one drawn in one go at
// its wind time.
TEST(MainWindowResponsiveness, WindFramesAreDrawnAheadInTurnsOfTheirOwn)
{
    GLWidgetTestApp();
    for (const int nLayout : {1, 0})
    {
        SCOPED_TRACE(nLayout == 1 ? "four views" : "one view");
        ClearTestSettings();
        MainWindow window;
        // The wind's vertex layout recomputes the tree, which is drawn before anything is noted.
        ASSERT_NO_FATAL_FAILURE(OpenSettledOak(window));
        ASSERT_NO_FATAL_FAILURE(TurnWindOn(window, nLayout));
        CTreeSubWindow* pSubWindow = window.GetActiveTreeWindow();
        CTreeWindow& tree = pSubWindow->GetTreeWindow();
        CTreeModel& model = tree.GetModel();
        CDisplaySystemWidget* pView = pSubWindow->GetFrame()->GetDisplayWidget();

        // T a turn of the loop, W a step of a frame's work, F a frame shown; per frame, its wind time
        // and the parts drawn ahead it showed.
        std::string strEvents;
        std::vector<double> adWindTimes;
        std::vector<int> anParts;
        // The primitives other contexts drew of the tree's passes until each frame shown.
        const auto* pRenderer = dynamic_cast<const CModelRenderer*>(model.GetRenderer());
        ASSERT_NE(pRenderer, nullptr);
        pView->makeCurrent();
        const bool bSplits = ZelIsSoftwareRenderer() && std::thread::hardware_concurrency() >= 4;
        pView->doneCurrent();
        std::vector<std::uint64_t> auSplit;
        // Of the frame's last pass: the primitives other contexts drew, and all drawn.
        std::vector<std::uint64_t> auLastSplit;
        std::vector<std::uint64_t> auLastDrawn;
        std::uint64_t uComparedSplit = 0;
        std::int64_t nFrameEnd = tree.GetLastFrameEnd();
        std::uint32_t uSteps = tree.GetSettleStepCount();
        double dStepWindTime = -1.0;
        int nCompared = 0;
        int nDiffering = -1;
        const auto note = [&] {
            for (; uSteps != tree.GetSettleStepCount(); ++uSteps)
            {
                strEvents += 'W';
                dStepWindTime = model.GetWindTime();
            }
            if (tree.GetLastFrameEnd() == nFrameEnd)
                return false;
            nFrameEnd = tree.GetLastFrameEnd();
            strEvents += 'F';
            adWindTimes.push_back(model.GetWindTime());
            anParts.push_back(tree.GetLastFrameViewParts());
            auSplit.push_back(pRenderer->GetSplitPrimitiveTotal());
            auLastSplit.push_back(pRenderer->GetSplitPrimitiveCount());
            auLastDrawn.push_back(pRenderer->GetDrawnPrimitiveCount());
            return true;
        };
        QTimer turn;
        QObject::connect(&turn, &QTimer::timeout, [&] {
            // Compared where the next frame's work has not begun yet: the wind is as the frame shows it.
            if (note() && nCompared == 0 && adWindTimes.size() >= 2 && model.GetWindTime() == dStepWindTime)
            {
                ++nCompared;
                uComparedSplit = auSplit.back() - auSplit[auSplit.size() - 2];
                CountPixelsShownOtherwise(window, tree, *pView, nDiffering);
                // The frame drawn in one go for the comparison is no frame of the animation.
                nFrameEnd = tree.GetLastFrameEnd();
            }
            strEvents += 'T';
        });
        QObject::connect(&window.GetScheduler(), &CIdleScheduler::Draw, &window, note, Qt::DirectConnection);
        turn.start(0);
        constexpr size_t knFrames = 5;
        EXPECT_TRUE(QTest::qWaitFor([&] { return adWindTimes.size() >= knFrames && nCompared > 0; }, 120000));
        turn.stop();
        const std::string strOrder = TurnsOnce(strEvents);

        // Between two frames shown, the work in several steps, each in a turn of its own.
        const size_t nFirst = strOrder.find('F');
        ASSERT_NE(nFirst, std::string::npos) << strOrder;
        const std::string strBetween = strOrder.substr(nFirst, strOrder.rfind('F') - nFirst + 1);
        for (size_t i = 0; i + 1 < strBetween.size();)
        {
            const size_t nNext = strBetween.find('F', i + 1);
            const std::string strWork = strBetween.substr(i + 1, nNext - i - 1);
            EXPECT_GE(std::count(strWork.begin(), strWork.end(), 'W'), 3) << strOrder;
            i = nNext;
        }
        EXPECT_EQ(strBetween.find("WW"), std::string::npos) << strOrder;
        EXPECT_EQ(strBetween.find("WF"), std::string::npos) << strOrder;
        EXPECT_EQ(strBetween.find("FW"), std::string::npos) << strOrder;
        // Each frame's views were drawn ahead, and the wind went on: where other contexts can draw,
        // by them, whole, all but the few draws around each view's run; else in more than one share.
        ASSERT_GE(adWindTimes.size(), knFrames);
        for (size_t i = 1; i < adWindTimes.size(); ++i)
        {
            if (bSplits)
            {
                EXPECT_EQ(anParts[i], 0) << "frame " << i << " of " << strOrder;
                EXPECT_GT(auLastSplit[i], auLastDrawn[i] * 9 / 10) << "frame " << i;
            }
            else
            {
                EXPECT_GE(anParts[i], 2) << "frame " << i << " of " << strOrder;
            }
            EXPECT_GT(adWindTimes[i], adWindTimes[i - 1]) << "frame " << i;
        }
        EXPECT_EQ(nCompared, 1);
        EXPECT_EQ(nDiffering, 0);
        // On a software driver other contexts drew some of the shares of the frame compared too.
        if (bSplits)
        {
            EXPECT_GT(uComparedSplit, 0u) << strOrder;
        }
    }
}

// The largest sample in four views with the wind on: a hover and a click over the trunk are each
// answered in a turn of the event loop of their own that draws no frame, with what a frame drawn
// in one go picks there, and the frame that shows the answer is still drawn ahead: by the other
// contexts while the loop turns where they can draw, else in parts.
TEST(MainWindowResponsiveness, PicksInWindAreAnsweredInTurnsWithoutAFrame)
{
    GLWidgetTestApp();
    ClearTestSettings();
    MainWindow window;
    ASSERT_NO_FATAL_FAILURE(OpenOakInWindInFourViews(window));
    CTreeWindow& tree = window.GetActiveTreeWindow()->GetTreeWindow();
    C3dDisplaySystem& display = tree.GetDisplaySystem();
    CTreeModel& model = tree.GetModel();
    CDisplaySystemWidget* pView = window.GetActiveTreeWindow()->GetFrame()->GetDisplayWidget();
    pView->makeCurrent();
    const bool bSplits = ZelIsSoftwareRenderer() && std::thread::hardware_concurrency() >= 4;
    pView->doneCurrent();
    QPoint trunk;
    QPoint sky;
    ASSERT_NO_FATAL_FAILURE(PointsOverTrunkAndSky(window, trunk, sky));
    const STrunkLength trunkLength = FindTrunkLength(model);
    ASSERT_NE(trunkLength.m_pTrunk, nullptr);

    // The pick due answered by a frame drawn in one go, as the viewport draws one.
    const auto PickInAFrame = [&] {
        pView->makeCurrent();
        tree.Draw();
        pView->doneCurrent();
        EXPECT_EQ(display.GetPickRequest(), C3dDisplaySystem::PICK_NONE);
    };
    // The selected generators, then the object and node the click picked.
    const auto SelectedNodes = [&] {
        std::vector<const ZelDisplayObject*> apSelected;
        for (CGenerator* pGenerator : model.GetGenerators())
            if (pGenerator != nullptr && pGenerator->IsSelected())
                apSelected.push_back(pGenerator);
        apSelected.push_back(display.GetPickedObject());
        apSelected.push_back(display.GetPickedNode());
        return apSelected;
    };
    // A click over the sky picks nothing.
    QTest::mouseMove(pView, sky);
    QTest::mouseClick(pView, Qt::LeftButton, Qt::NoModifier, sky);
    PickInAFrame();

    // What frames drawn in one go pick over the trunk.
    QTest::mouseMove(pView, trunk);
    display.RequestPick(C3dDisplaySystem::PICK_HOVER_NODE);
    PickInAFrame();
    const ZelDisplayObject* pHoverInFrame = model.GetHoverObject();
    auto* pHoveredNode = dynamic_cast<const CNode*>(pHoverInFrame);
    ASSERT_NE(pHoveredNode, nullptr);
    EXPECT_EQ(pHoveredNode->GetGenerator(), trunkLength.m_pTrunk);
    model.SetHoverObject(nullptr);
    QTest::mouseClick(pView, Qt::LeftButton, Qt::NoModifier, trunk);
    PickInAFrame();
    const std::vector<const ZelDisplayObject*> apSelectedInFrame = SelectedNodes();
    ASSERT_EQ(apSelectedInFrame.size(), 3u);
    EXPECT_EQ(apSelectedInFrame[0], trunkLength.m_pTrunk);
    QTest::mouseMove(pView, sky);
    QTest::mouseClick(pView, Qt::LeftButton, Qt::NoModifier, sky);
    PickInAFrame();
    ASSERT_EQ(SelectedNodes(), std::vector<const ZelDisplayObject*>(2, nullptr));
    QTest::mouseMove(pView, trunk);

    // T a turn of the loop, W a step of a frame's work, P a pick answered, F a frame shown.
    std::string strEvents;
    std::vector<int> anParts;
    std::int64_t nFrameEnd = tree.GetLastFrameEnd();
    std::uint32_t uSteps = tree.GetSettleStepCount();
    std::uint32_t uPicks = tree.GetPicksWithoutFrameCount();
    // Where in the events the pick was found answered.
    size_t nAnswered = std::string::npos;
    const auto note = [&] {
        for (; uSteps != tree.GetSettleStepCount(); ++uSteps)
            strEvents += 'W';
        for (; uPicks != tree.GetPicksWithoutFrameCount(); ++uPicks)
            strEvents += 'P';
        if (tree.GetLastFrameEnd() != nFrameEnd)
        {
            nFrameEnd = tree.GetLastFrameEnd();
            strEvents += 'F';
            anParts.push_back(tree.GetLastFrameViewParts());
        }
        if (nAnswered == std::string::npos && display.GetPickRequest() == C3dDisplaySystem::PICK_NONE)
            nAnswered = strEvents.size();
    };
    CTurnRecorder recorder(window, strEvents, note);
    // Until the pick is answered and a frame after it is shown.
    const auto PickAndFrames = [&](const std::function<void()>& pick) {
        // Asked for between two turns.
        strEvents = "T";
        anParts.clear();
        nAnswered = std::string::npos;
        pick();
        window.RequestRedraw();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return nAnswered != std::string::npos &&
                       std::find(strEvents.begin() + std::ptrdiff_t(nAnswered), strEvents.end(), 'F') != strEvents.end();
            },
            120000))
            << strEvents;
        const std::string strOrder = TurnsOnce(strEvents);
        const size_t nPick = strOrder.find('P');
        ASSERT_TRUE(nPick != std::string::npos && nPick > 0) << strOrder;
        // The pick's turn drew no frame and did no other work.
        EXPECT_EQ(std::count(strOrder.begin(), strOrder.end(), 'P'), 1) << strOrder;
        EXPECT_EQ(strOrder[nPick - 1], 'T') << strOrder;
        EXPECT_TRUE(nPick + 1 < strOrder.size() && strOrder[nPick + 1] == 'T') << strOrder;
        // The frame after it shows work drawn ahead in turns of their own.
        const size_t nFrame = strOrder.find('F', nPick);
        ASSERT_NE(nFrame, std::string::npos) << strOrder;
        EXPECT_EQ(strOrder.substr(nPick, nFrame - nPick).find("WW"), std::string::npos) << strOrder;
        const size_t nFramesBefore = size_t(std::count(strOrder.begin(), strOrder.begin() + std::ptrdiff_t(nPick), 'F'));
        ASSERT_GT(anParts.size(), nFramesBefore);
        if (bSplits)
            EXPECT_EQ(anParts[nFramesBefore], 0) << strOrder;
        else
            EXPECT_GE(anParts[nFramesBefore], 2) << strOrder;
    };

    PickAndFrames([&] { display.RequestPick(C3dDisplaySystem::PICK_HOVER_NODE); });
    EXPECT_EQ(model.GetHoverObject(), pHoverInFrame);
    model.SetHoverObject(nullptr);
    PickAndFrames([&] { QTest::mouseClick(pView, Qt::LeftButton, Qt::NoModifier, trunk); });
    EXPECT_EQ(SelectedNodes(), apSelectedInFrame);
}

// Two edits of the largest sample in four multisampled views: once a pass drawn ahead has shown
// what its primitives cost, no share of the next is bigger than its turn's budget pays for (a
// count the shares keep against their own measure, not a clock), and the frame is still drawn
// ahead in parts.
TEST(MainWindowResponsiveness, SharesDrawnAheadKeepToTheBudgetOfTheirTurn)
{
    GLWidgetTestApp();
    ClearTestSettings();
    MainWindow window;
    ASSERT_NO_FATAL_FAILURE(OpenSettledOakInFourMultisampledViews(window));
    CTreeWindow& tree = window.GetActiveTreeWindow()->GetTreeWindow();
    for (int nEdit = 0; nEdit < 2; ++nEdit)
    {
        SCOPED_TRACE(nEdit);
        ASSERT_NO_FATAL_FAILURE(EditTrunkUntilDrawn(window));
        EXPECT_GE(tree.GetLastFrameViewParts(), 2);
    }
    EXPECT_EQ(tree.GetPartsOverBudgetCount(), 0u);
    CAppPreferences preferences = window.GetPreferences();
    preferences.m_nViewportSamples = 0;
    window.SetPreferences(preferences);
}

// The largest sample while its occlusion renders: no slice changes the tree meanwhile, so a click
// over the trunk is answered in a turn of the event loop of its own, with no frame before it,
// and selects the trunk the screen shows.
TEST(MainWindowResponsiveness, AClickWhileTheTreeIsBusyIsAnsweredWithoutAFrame)
{
    GLWidgetTestApp();
    ClearTestSettings();
    MainWindow window;
    ASSERT_NO_FATAL_FAILURE(OpenSettledOak(window));
    QPoint trunk;
    QPoint sky;
    ASSERT_NO_FATAL_FAILURE(PointsOverTrunkAndSky(window, trunk, sky));
    CTreeWindow& tree = window.GetActiveTreeWindow()->GetTreeWindow();
    const CGenerator* pTrunk = FindTrunkLength(tree.GetModel()).m_pTrunk;
    ASSERT_NE(pTrunk, nullptr);
    C3dDisplaySystem& display = tree.GetDisplaySystem();
    CDisplaySystemWidget* pView = window.GetActiveTreeWindow()->GetFrame()->GetDisplayWidget();
    ASSERT_NO_FATAL_FAILURE(ClickSkyFirst(window, sky));
    QTest::mouseMove(pView, trunk);

    tree.StartOcclusion();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree.GetOcclusionProgress() > 0.0f || !tree.IsOcclusionRunning(); }, 60000));
    ASSERT_TRUE(tree.IsOcclusionRunning());
    // T a turn of the loop, P a pick answered while the occlusion runs, F a frame.
    std::string strEvents;
    std::int64_t nFrameEnd = tree.GetLastFrameEnd();
    std::uint32_t uPicks = tree.GetPicksWithoutFrameCount();
    const auto note = [&] {
        for (; uPicks != tree.GetPicksWithoutFrameCount(); ++uPicks)
            strEvents += tree.IsOcclusionRunning() ? 'P' : 'p';
        if (tree.GetLastFrameEnd() != nFrameEnd)
        {
            nFrameEnd = tree.GetLastFrameEnd();
            strEvents += 'F';
        }
    };
    CTurnRecorder recorder(window, strEvents, note);
    strEvents = "T";
    QTest::mouseClick(pView, Qt::LeftButton, Qt::NoModifier, trunk);
    window.RequestRedraw();
    ASSERT_NE(display.GetPickRequest(), C3dDisplaySystem::PICK_NONE);
    EXPECT_TRUE(QTest::qWaitFor([&] { return display.GetPickRequest() == C3dDisplaySystem::PICK_NONE; }, 120000));
    note();
    recorder.Stop();
    const std::string strOrder = TurnsOnce(strEvents);
    // Answered in a draw turn after a turn of the loop, before any frame.
    EXPECT_EQ(strOrder.substr(0, 2), "TP") << strOrder;
    EXPECT_EQ(strOrder.find_first_of("Fp"), std::string::npos) << strOrder;
    EXPECT_TRUE(pTrunk->IsSelected());
    tree.CancelOcclusion();
}

// The largest sample in four views with the wind on, before any click: with the frame of its
// settled tree, a click's pick pass is drawn ahead, again for the tree in wind, and it leaves
// nothing behind (no hover, no selection, no
// object picked, no pick due); the first click is answered in a turn without a frame, as later
// ones are, and selects the trunk.
TEST(MainWindowResponsiveness, AClickPickPassIsDrawnAheadOfTheFirstClick)
{
    GLWidgetTestApp();
    ClearTestSettings();
    MainWindow window;
    ASSERT_NO_FATAL_FAILURE(OpenSettledOak(window));
    CTreeWindow& tree = window.GetActiveTreeWindow()->GetTreeWindow();
    CTreeModel& model = tree.GetModel();
    C3dDisplaySystem& display = tree.GetDisplaySystem();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree.GetPickPassesAheadCount() >= 1; }, 60000));
    const std::uint32_t uSettled = tree.GetPickPassesAheadCount();
    EXPECT_EQ(uSettled, 1u);

    // T a turn of the loop, A a pass drawn ahead, F a frame, W a step of a frame's work.
    std::string strEvents;
    std::int64_t nFrameEnd = tree.GetLastFrameEnd();
    std::uint32_t uAhead = tree.GetPickPassesAheadCount();
    std::uint32_t uSteps = tree.GetSettleStepCount();
    const auto note = [&] {
        for (; uSteps != tree.GetSettleStepCount(); ++uSteps)
            strEvents += 'W';
        for (; uAhead != tree.GetPickPassesAheadCount(); ++uAhead)
            strEvents += 'A';
        if (tree.GetLastFrameEnd() != nFrameEnd)
        {
            nFrameEnd = tree.GetLastFrameEnd();
            strEvents += 'F';
        }
    };
    {
        CTurnRecorder recorder(window, strEvents, note);
        ASSERT_NO_FATAL_FAILURE(TurnWindOn(window, 1));
        EXPECT_TRUE(QTest::qWaitFor([&] { return tree.GetPickPassesAheadCount() > uSettled; }, 60000));
        note();
        recorder.Stop();
    }
    const std::string strOrder = TurnsOnce(strEvents);
    // Once for the tree in wind, with a frame shown.
    EXPECT_EQ(std::count(strOrder.begin(), strOrder.end(), 'A'), 1) << strOrder;
    const size_t nAhead = strOrder.find('A');
    ASSERT_NE(nAhead, std::string::npos) << strOrder;
    EXPECT_EQ(strOrder.substr(nAhead, 2), "AF") << strOrder;
    EXPECT_EQ(model.GetHoverObject(), nullptr);
    EXPECT_EQ(display.GetPickedObject(), nullptr);
    EXPECT_EQ(display.GetPickedNode(), nullptr);
    EXPECT_EQ(display.GetPickRequest(), C3dDisplaySystem::PICK_NONE);
    for (const CGenerator* pGenerator : model.GetGenerators())
        EXPECT_FALSE(pGenerator != nullptr && pGenerator->IsSelected());

    // The first click that picks, over the trunk, after one over the sky, which picks nothing.
    QPoint trunk;
    QPoint sky;
    ASSERT_NO_FATAL_FAILURE(PointsOverTrunkAndSky(window, trunk, sky));
    const CGenerator* pTrunk = FindTrunkLength(model).m_pTrunk;
    ASSERT_NE(pTrunk, nullptr);
    CDisplaySystemWidget* pView = window.GetActiveTreeWindow()->GetFrame()->GetDisplayWidget();
    ASSERT_NO_FATAL_FAILURE(ClickSkyFirst(window, sky));
    const std::uint32_t uPicks = tree.GetPicksWithoutFrameCount();
    QTest::mouseMove(pView, trunk);
    QTest::mouseClick(pView, Qt::LeftButton, Qt::NoModifier, trunk);
    window.RequestRedraw();
    EXPECT_TRUE(QTest::qWaitFor([&] { return display.GetPickRequest() == C3dDisplaySystem::PICK_NONE; }, 60000));
    EXPECT_EQ(tree.GetPicksWithoutFrameCount(), uPicks + 1);
    EXPECT_TRUE(pTrunk->IsSelected());
    EXPECT_EQ(tree.GetPickPassesAheadCount(), uSettled + 1);
}

// The largest sample, before any selection: with the frame of its settled tree the selection
// outline's passes are drawn ahead, once, and leave nothing yellow on the screen; the frame of
// the first selection (the trunk, by a click) then makes no program, and outlines the trunk.
TEST(MainWindowResponsiveness, TheSelectionOutlineIsDrawnAheadOfTheFirstSelection)
{
    GLWidgetTestApp();
    ClearTestSettings();
    MainWindow window;
    ASSERT_NO_FATAL_FAILURE(OpenSettledOak(window));
    CTreeWindow& tree = window.GetActiveTreeWindow()->GetTreeWindow();
    CTreeModel& model = tree.GetModel();
    const auto* pRenderer = dynamic_cast<const CModelRenderer*>(model.GetRenderer());
    ASSERT_NE(pRenderer, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree.GetOutlinesAheadCount() >= 1; }, 60000));
    EXPECT_EQ(tree.GetOutlinesAheadCount(), 1u);
    CDisplaySystemWidget* pView = window.GetActiveTreeWindow()->GetFrame()->GetDisplayWidget();
    const auto CountYellow = [pView] { return CountOutlineYellowPixels(pView->grabFramebuffer()); };
    EXPECT_EQ(CountYellow(), 0);

    QPoint trunk;
    QPoint sky;
    ASSERT_NO_FATAL_FAILURE(PointsOverTrunkAndSky(window, trunk, sky));
    const CGenerator* pTrunk = FindTrunkLength(model).m_pTrunk;
    ASSERT_NE(pTrunk, nullptr);
    ASSERT_NO_FATAL_FAILURE(ClickSkyFirst(window, sky));
    const int nPrograms = pRenderer->GetProgramsMadeOnUse();
    QTest::mouseMove(pView, trunk);
    QTest::mouseClick(pView, Qt::LeftButton, Qt::NoModifier, trunk);
    window.RequestRedraw();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pTrunk->IsSelected(); }, 60000));
    const std::int64_t nSelected = ZelMonotonicNanoseconds();
    window.RequestRedraw();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree.GetLastFrameEnd() > nSelected; }, 60000));
    EXPECT_EQ(pRenderer->GetProgramsMadeOnUse(), nPrograms);
    EXPECT_GT(CountYellow(), 100);
    EXPECT_EQ(tree.GetOutlinesAheadCount(), 1u);
}
