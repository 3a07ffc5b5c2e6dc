// The longest wait of the running window's event loop while the largest sample recomputes after an
// edit, while its occlusion renders, while the wind blows and picks come: a menu opens only when the loop turns. Run under Xvfb:
//   xvfb-run -a -s "-screen 0 1600x1000x24" build/release/bin/app_bench --benchmark_filter=Responsiveness
#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "framework/CSplineProperty.h"
#include "framework/SBox.h"
#include "framework/SVector3.h"
#include "framework/ZelSysApp.h"
#include "gui/kit/CDisplaySystemGroupWidget.h"
#include "gui/kit/CDisplaySystemWidget.h"
#include "gui/treewindow/CTreeWindow.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "render/C3dDisplaySystem.h"
#include "tests/support/PointerOverPoint.h"
#include "tests/support/TrunkLength.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPoint>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>

namespace
{
// The program's application as it starts, with a settings store of its own.
void MakeApplication()
{
    if (QCoreApplication::instance() != nullptr)
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    static QTemporaryDir s_settings;
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, s_settings.path());
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    static int s_nArgc = 1;
    static char s_szName[] = "app_bench";
    static char* s_apArgv[] = {s_szName, nullptr};
    new QApplication(s_nArgc, s_apArgv);
}

// The longest time between two turns of the event loop until bDone, in milliseconds. The loop runs
// as the program's own does: QTest::qWaitFor sleeps 10 ms between its rounds of events, which
// would add to every frame drawn over several turns.
double LongestGapMs(const std::function<bool()>& bDone)
{
    QElapsedTimer clock;
    clock.start();
    qint64 nLast = 0;
    qint64 nLongest = 0;
    bool bEnded = false;
    QEventLoop loop;
    QTimer turn;
    QObject::connect(&turn, &QTimer::timeout, [&] {
        const qint64 nNow = clock.elapsed();
        nLongest = std::max(nLongest, nNow - nLast);
        nLast = nNow;
        if (bDone())
        {
            bEnded = true;
            loop.quit();
        }
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    turn.start(0);
    deadline.start(120000);
    loop.exec();
    // Below 0 when the work never ended.
    return bEnded ? double(nLongest) : -1.0;
}

bool IsComputing(const CTreeModel& model)
{
    return model.IsComputing() || model.NeedsCompute() || model.IsComputePending();
}

struct SOakWindow
{
    // nLayout as the window's Layout menu numbers them; nSamples the viewports' multisampling.
    explicit SOakWindow(int nLayout = 0, int nSamples = 0)
    {
        MakeApplication();
        m_pWindow = std::make_unique<MainWindow>();
        CAppPreferences preferences = m_pWindow->GetPreferences();
        preferences.m_nViewportSamples = nSamples;
        m_pWindow->SetPreferences(preferences);
        m_pWindow->resize(1280, 900);
        m_pWindow->show();
        if (!QTest::qWaitForWindowExposed(m_pWindow.get()))
            return;
        const QString strOak = QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../samples/VFX/Oak.avp");
        if (!m_pWindow->OpenTree(strOak))
            return;
        CTreeWindow& tree = m_pWindow->GetActiveTreeWindow()->GetTreeWindow();
        CTreeModel& model = tree.GetModel();
        if (!QTest::qWaitFor([&] { return model.IsComputeFinished() && !IsComputing(model); }, 1200000))
            return;
        tree.CancelOcclusion();
        tree.SetViewLayout(nLayout);
        // The view's first frame, which uploads the tree, is no part of the measure, nor are the
        // plain frames a new view paints before it.
        for (int nFrame = 0; nFrame < 6; ++nFrame)
        {
            QCoreApplication::processEvents();
            m_pWindow->GetActiveTreeWindow()->GetFrame()->GetDisplayWidget()->grabFramebuffer();
        }
        m_pTree = &tree;
    }
    std::unique_ptr<MainWindow> m_pWindow;
    CTreeWindow* m_pTree = nullptr;
};

// Each iteration is an edit's whole recompute of the oak, in one view or four, with or without
// multisampling; gap_ms is the longest wait of the loop,
// final_frame_gap_ms the longest from the compute's end until the whole tree's frame is shown,
// the turns of the work drawn ahead of that frame included, and final_frame_ms the mean time
// from the compute's end until that frame is shown.
void BM_ResponsivenessDuringRecompute(benchmark::State& state)
{
    SOakWindow oak(int(state.range(0)), int(state.range(1)));
    if (oak.m_pTree == nullptr)
    {
        state.SkipWithError("the oak could not be opened");
        return;
    }
    CTreeModel& model = oak.m_pTree->GetModel();
    const STrunkLength trunk = FindTrunkLength(model);
    CSplineProperty* pLength = trunk.m_pLength;
    CGenerator* pTrunk = trunk.m_pTrunk;
    if (pLength == nullptr)
    {
        state.SkipWithError("the oak has no trunk length");
        return;
    }
    const float fLength = pLength->GetBaseValue();
    double dLongest = 0.0;
    double dLongestFrame = 0.0;
    double dFramesMs = 0.0;
    int nEdit = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        const std::uint32_t uComputes = model.GetComputeCount();
        pLength->SetValue(fLength * (++nEdit % 2 == 1 ? 1.1f : 1.0f));
        // As the property bar hands the edit on, without waiting for whichever timer comes first.
        pTrunk->Refresh();
        oak.m_pWindow->RequestIdle(1.0f);
        oak.m_pWindow->RequestRedraw();
        state.ResumeTiming();
        // From the edit until its compute has ended.
        const double dGap =
            LongestGapMs([&] { return model.GetComputeCount() != uComputes && !IsComputing(model); });
        const std::int64_t nComputeEnd = ZelMonotonicNanoseconds();
        if (dGap < 0.0)
        {
            state.SkipWithError("the edit's compute never ended");
            return;
        }
        dLongest = std::max(dLongest, dGap);
        // The whole tree's frame after the compute is its own turn, no part of the compute's
        // waits; it is measured alone, and the next edit comes once it is drawn.
        state.PauseTiming();
        const double dFrame = LongestGapMs([&] { return oak.m_pTree->GetLastFrameEnd() > nComputeEnd; });
        if (dFrame >= 0.0)
            dLongestFrame = std::max(dLongestFrame, dFrame);
        dFramesMs += double(ZelMonotonicNanoseconds() - nComputeEnd) / 1.0e6;
        state.ResumeTiming();
    }
    state.counters["gap_ms"] = dLongest;
    state.counters["final_frame_gap_ms"] = dLongestFrame;
    state.counters["final_frame_ms"] = nEdit > 0 ? dFramesMs / double(nEdit) : 0.0;
}
BENCHMARK(BM_ResponsivenessDuringRecompute)
    ->ArgNames({"layout", "samples"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 4})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The oak in wind, in one view or four: each iteration waits for eight frames of the animation;
// gap_ms is the longest wait of the loop, frame_ms the mean time between two frames shown.
void BM_ResponsivenessInWind(benchmark::State& state)
{
    SOakWindow oak(int(state.range(0)));
    if (oak.m_pTree == nullptr)
    {
        state.SkipWithError("the oak could not be opened");
        return;
    }
    CTreeWindow& tree = *oak.m_pTree;
    CTreeModel& model = tree.GetModel();
    if (!model.IsWindEnabled())
        tree.SlotToggleWind();
    if (!model.IsWindEnabled())
    {
        state.SkipWithError("the wind could not be switched on");
        return;
    }
    // The wind's vertex layout recomputes the tree; its compute and first frame are no part of the measure.
    const std::int64_t nWindOn = ZelMonotonicNanoseconds();
    if (!QTest::qWaitFor([&] { return !IsComputing(model) && tree.GetLastFrameEnd() > nWindOn; }, 1200000))
    {
        state.SkipWithError("the tree in wind was never drawn");
        return;
    }
    constexpr int knFrames = 8;
    double dLongest = 0.0;
    double dFramesMs = 0.0;
    int nFrames = 0;
    for (auto _ : state)
    {
        int nShown = 0;
        std::int64_t nFrameEnd = tree.GetLastFrameEnd();
        const std::int64_t nStart = ZelMonotonicNanoseconds();
        const double dGap = LongestGapMs([&] {
            if (tree.GetLastFrameEnd() != nFrameEnd)
            {
                nFrameEnd = tree.GetLastFrameEnd();
                ++nShown;
            }
            return nShown >= knFrames;
        });
        if (dGap < 0.0)
        {
            state.SkipWithError("the animation stalled");
            return;
        }
        dLongest = std::max(dLongest, dGap);
        dFramesMs += double(ZelMonotonicNanoseconds() - nStart) / 1.0e6;
        nFrames += knFrames;
    }
    state.counters["gap_ms"] = dLongest;
    state.counters["frame_ms"] = nFrames > 0 ? dFramesMs / double(nFrames) : 0.0;
}
BENCHMARK(BM_ResponsivenessInWind)->ArgNames({"layout"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// The oak in wind in four views, the pointer over its trunk: each iteration a hover pick there,
// then a click that selects the trunk and one over the sky that deselects it. gap_ms is the longest
// wait of the loop from a pick until the frame after it is shown, answer_ms the mean time from a
// pick until it is answered.
void BM_ResponsivenessPicksInWind(benchmark::State& state)
{
    SOakWindow oak(1);
    if (oak.m_pTree == nullptr)
    {
        state.SkipWithError("the oak could not be opened");
        return;
    }
    CTreeWindow& tree = *oak.m_pTree;
    CTreeModel& model = tree.GetModel();
    C3dDisplaySystem& display = tree.GetDisplaySystem();
    QWidget* pView = oak.m_pWindow->GetActiveTreeWindow()->GetFrame()->GetDisplayWidget();
    tree.SlotToggleWind();
    const std::int64_t nWindOn = ZelMonotonicNanoseconds();
    if (!model.IsWindEnabled() ||
        !QTest::qWaitFor([&] { return !IsComputing(model) && tree.GetLastFrameEnd() > nWindOn; }, 1200000))
    {
        state.SkipWithError("the tree in wind was never drawn");
        return;
    }
    oak.m_pWindow->activateWindow();
    SBox box;
    model.GetBoundingBox(box);
    const float fHeight = box.m_vecMax.z - box.m_vecMin.z;
    QPoint trunk;
    QPoint sky;
    if (!QTest::qWaitForWindowActive(oak.m_pWindow.get()) ||
        !PointerOverPoint(display, *pView, SVector3(0.0f, 0.0f, box.m_vecMin.z + 0.08f * fHeight), 0, trunk) ||
        !PointerOverPoint(display, *pView, SVector3(0.0f, 0.0f, box.m_vecMax.z + 0.02f * fHeight), 12, sky))
    {
        state.SkipWithError("the trunk is not in the view");
        return;
    }
    double dLongest = 0.0;
    double dAnswersMs = 0.0;
    int nPicks = 0;
    // The longest wait until the pick is answered and a frame shown after it.
    const auto Measure = [&](const std::function<void()>& pick) {
        const std::int64_t nStart = ZelMonotonicNanoseconds();
        std::int64_t nAnswered = 0;
        pick();
        oak.m_pWindow->RequestRedraw();
        const double dGap = LongestGapMs([&] {
            if (nAnswered == 0 && display.GetPickRequest() == C3dDisplaySystem::PICK_NONE)
                nAnswered = ZelMonotonicNanoseconds();
            return nAnswered != 0 && tree.GetLastFrameEnd() > nAnswered;
        });
        dLongest = std::max(dLongest, dGap);
        dAnswersMs += double(nAnswered - nStart) / 1.0e6;
        ++nPicks;
        return dGap >= 0.0;
    };
    // The window's first click selects nothing.
    QTest::mouseMove(pView, sky);
    QTest::mouseClick(pView, Qt::LeftButton, Qt::NoModifier, sky);
    for (auto _ : state)
    {
        QTest::mouseMove(pView, trunk);
        if (!Measure([&] { display.RequestPick(C3dDisplaySystem::PICK_HOVER_NODE); }) ||
            !Measure([&] { QTest::mouseClick(pView, Qt::LeftButton, Qt::NoModifier, trunk); }) ||
            !Measure([&] {
                QTest::mouseMove(pView, sky);
                QTest::mouseClick(pView, Qt::LeftButton, Qt::NoModifier, sky);
            }))
        {
            state.SkipWithError("a pick was never answered");
            return;
        }
    }
    state.counters["gap_ms"] = dLongest;
    state.counters["answer_ms"] = nPicks > 0 ? dAnswersMs / double(nPicks) : 0.0;
}
BENCHMARK(BM_ResponsivenessPicksInWind)->Unit(benchmark::kMillisecond)->Iterations(3);

// The whole occlusion of the oak at its light's quality; gap_ms is the longest wait of the loop.
void BM_ResponsivenessDuringOcclusion(benchmark::State& state)
{
    SOakWindow oak;
    if (oak.m_pTree == nullptr)
    {
        state.SkipWithError("the oak could not be opened");
        return;
    }
    CTreeWindow& tree = *oak.m_pTree;
    double dLongest = 0.0;
    for (auto _ : state)
    {
        tree.StartOcclusion();
        dLongest = std::max(dLongest, LongestGapMs([&] { return !tree.IsOcclusionRunning(); }));
    }
    state.counters["gap_ms"] = dLongest;
}
BENCHMARK(BM_ResponsivenessDuringOcclusion)->Unit(benchmark::kMillisecond)->Iterations(1);
} // namespace
