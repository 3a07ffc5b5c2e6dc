// Frames of a tree window on the largest sample at 1280 by 720 offscreen: the whole frame (kept, or
// drawn anew), its overlay pass, frames during a compute, and orbit frames with and without
// low-detail navigation or with a selection, in one view or in a layout of four. Run under Xvfb:
//   xvfb-run -a build/release/bin/gui_bench --benchmark_filter=TreeWindow
#include "bench/gui/OakTreeWindowBench.h"
#include "gui/treewindow/CTreeWindow.h"
#include "model/CTreeModel.h"
#include "model/document/CDocumentConsoleApp.h"
#include "model/generators/CGenerator.h"
#include "model/generators/GeneratorRowProperty.h"
#include "nodes/CNode.h"
#include "render/C3dDisplaySystem.h"
#include "render/CModelRenderer.h"
#include "render/views/CProjection.h"
#include "render/COffscreenGLContext.h"
#include "render/GLEntryPoints.h"

#include <QApplication>
#include <QDir>

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>

namespace
{
// Still frames of the settled oak in the window's layout nLayout; bAnew lets go of the kept passes
// before each, as a frame whose tree or settings changed draws them.
void TreeWindowStillFrames(benchmark::State& state, int nLayout, bool bAnew = false)
{
    MakeTreeWindowBenchApplication();
    CTreeWindowBenchApp app;
    CTreeWindow window;
    if (!SetUpTreeWindowBench(app, window, true, state))
        return;
    window.GetDisplaySystem().SetLayout(nLayout);
    // The first frame uploads every batch and loads the textures.
    window.Draw();
    glFinish();
    auto* pRenderer = dynamic_cast<CModelRenderer*>(window.GetModel().GetRenderer());
    const std::uint64_t uKeptBefore = pRenderer != nullptr ? pRenderer->GetKeptPassesShown() : 0;
    double dOverlayMs = 0.0;
    for (auto _ : state)
    {
        if (bAnew && pRenderer != nullptr)
            pRenderer->ReleaseKeptPass();
        window.Draw();
        glFinish();
        dOverlayMs += double(window.GetLastOverlayMs());
    }
    const double dFrames = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["overlay_ms"] = dOverlayMs / dFrames;
    if (pRenderer != nullptr)
        state.counters["kept_passes"] = double(pRenderer->GetKeptPassesShown() - uKeptBefore) / dFrames;
    COffscreenGLContext::Get().ReleaseFramebuffer();
    app.SetDocument(nullptr);
}

void BM_TreeWindowFrame(benchmark::State& state)
{
    TreeWindowStillFrames(state, C3dDisplaySystem::LO_SINGLE);
}
BENCHMARK(BM_TreeWindowFrame)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_TreeWindowFrameFourViews(benchmark::State& state)
{
    TreeWindowStillFrames(state, C3dDisplaySystem::LO_FOUR);
}
BENCHMARK(BM_TreeWindowFrameFourViews)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_TreeWindowFrameDrawnAnew(benchmark::State& state)
{
    TreeWindowStillFrames(state, int(state.range(0)), true);
}
BENCHMARK(BM_TreeWindowFrameDrawnAnew)
    ->Arg(C3dDisplaySystem::LO_SINGLE)
    ->Arg(C3dDisplaySystem::LO_FOUR)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50);

// Frames while the oak computes: each runs one slice of the compute and draws what is done so far.
// A finished compute is started again outside the timing.
void BM_TreeWindowFrameDuringCompute(benchmark::State& state)
{
    MakeTreeWindowBenchApplication();
    CTreeWindowBenchApp app;
    CTreeWindow window;
    if (!SetUpTreeWindowBench(app, window, false, state))
        return;
    CTreeModel& model = window.GetModel();
    double dSliceMs = 0.0;
    double dDrawMs = 0.0;
    for (auto _ : state)
    {
        if (!model.NeedsCompute() && !model.IsComputing() && !model.IsComputePending())
        {
            state.PauseTiming();
            model.RequestFullRecompute();
            state.ResumeTiming();
        }
        window.Draw();
        glFinish();
        dSliceMs += double(window.GetComputeSliceMs());
        dDrawMs += double(window.GetLastDrawMs() + window.GetLastOverlayMs());
    }
    const double dFrames = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["slice_ms"] = dSliceMs / dFrames;
    state.counters["draw_ms"] = dDrawMs / dFrames;
    COffscreenGLContext::Get().ReleaseFramebuffer();
    app.SetDocument(nullptr);
}
BENCHMARK(BM_TreeWindowFrameDuringCompute)->Unit(benchmark::kMillisecond)->Iterations(100);

// Orbit frames of the oak: the camera turns a little each frame while the view counts as moved by
// the mouse, as during a drag. With low-detail navigation (argument 1) the degraded tree is
// computed first, outside the timing; the frames then draw it. Argument 2 orbits the whole tree
// with its largest leaf generator selected, whose outline each frame draws anew; argument 3 with
// the shadows switched off, which shows what they cost. In a layout of four views the active one
// turns while the other three stay.
void TreeWindowOrbitFrames(benchmark::State& state, int nLayout)
{
    MakeTreeWindowBenchApplication();
    CTreeWindowBenchApp app;
    CTreeWindow window;
    if (!SetUpTreeWindowBench(app, window, true, state))
        return;
    window.GetDisplaySystem().SetLayout(nLayout);
    CTreeModel& model = window.GetModel();
    CTreeModel::SDegradationSettings sSettings;
    sSettings.m_bLowDetailNavigation = state.range(0) == 1;
    CGenerator* pSelected = nullptr;
    if (state.range(0) == 2)
    {
        for (CGenerator* pGenerator : model.GetComputeOrder())
        {
            const CNode* pBatch = pGenerator != nullptr ? pGenerator->GetBatchNode() : nullptr;
            if (pBatch != nullptr &&
                (pSelected == nullptr || pBatch->GetBatchLeafCount() > pSelected->GetBatchNode()->GetBatchLeafCount()))
                pSelected = pGenerator;
        }
        if (pSelected != nullptr)
            pSelected->SetSelected(true);
        model.SetSelectionBuffersDirty();
    }
    // The shadows' draw flag, as the window's toolbar switches it.
    constexpr std::uint32_t kuShadowsDrawFlag = 0x800;
    const std::uint32_t uDrawFlags = model.GetDrawFlags();
    if (state.range(0) == 3)
        model.SetDrawFlags(uDrawFlags & ~kuShadowsDrawFlag);
    model.SetDegradationMode(sSettings, false);
    model.SetViewNavigating(true);
    CProjection* pProjection = window.GetDisplaySystem().GetActiveProjection();
    for (int i = 0; i < 400 && (i < 2 || model.NeedsCompute() || model.IsComputePending()); ++i)
    {
        window.Draw();
        glFinish();
    }
    const auto* pRenderer = dynamic_cast<const CModelRenderer*>(model.GetRenderer());
    const std::uint64_t uKeptBefore = pRenderer != nullptr ? pRenderer->GetKeptPassesShown() : 0;
    const std::uint64_t uSettledBefore = window.GetDisplaySystem().GetSettledViewsShown();
    for (auto _ : state)
    {
        pProjection->MoveBy(4.0f, 0.0f, 0.0f, 0.0f);
        window.Draw();
        glFinish();
    }
    if (pRenderer != nullptr)
    {
        state.counters["triangles"] = double(pRenderer->GetDrawnPrimitiveCount());
        state.counters["kept_passes"] = double(pRenderer->GetKeptPassesShown() - uKeptBefore) /
                                        double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    }
    state.counters["kept_views"] = double(window.GetDisplaySystem().GetSettledViewsShown() - uSettledBefore) /
                                   double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    model.SetViewNavigating(false);
    model.SetDrawFlags(uDrawFlags);
    if (pSelected != nullptr)
        pSelected->SetSelected(false);
    COffscreenGLContext::Get().ReleaseFramebuffer();
    app.SetDocument(nullptr);
}

void BM_TreeWindowOrbitFrame(benchmark::State& state)
{
    TreeWindowOrbitFrames(state, C3dDisplaySystem::LO_SINGLE);
}
BENCHMARK(BM_TreeWindowOrbitFrame)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(100);

void BM_TreeWindowOrbitFrameFourViews(benchmark::State& state)
{
    TreeWindowOrbitFrames(state, C3dDisplaySystem::LO_FOUR);
}
BENCHMARK(BM_TreeWindowOrbitFrameFourViews)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(100);
} // namespace
