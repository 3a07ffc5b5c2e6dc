// The photo dialog's preview of the oak at 500 by 400, as the dialog renders it after each change:
// every pass of the preview's sample grid with the default focus blur, then the grading. Run under
// Xvfb (on software OpenGL this takes some seconds per iteration):
//   xvfb-run -a build/release/bin/gui_bench --benchmark_filter=PhotoPreview
// On a shared machine the time follows the other work; the CPU column (every thread) and
// main_cpu_s (the thread that runs the driver's vertex stage) count only the preview's own work.
#include "gui/render/CRenderPhotoDialog.h"

#include "bench/gui/OakTreeWindowBench.h"
#include "framework/PhotoProcessing.h"
#include "gui/render/Ui_RenderPhotoDialog.h"
#include "gui/treewindow/CTreeWindow.h"
#include "render/COffscreenGLContext.h"

#include <FreeImage.h>

#include <benchmark/benchmark.h>

#include <ctime>

namespace
{
double ThreadCpuSeconds()
{
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return double(time.tv_sec) + double(time.tv_nsec) * 1.0e-9;
}

void BM_PhotoPreviewOak(benchmark::State& state)
{
    MakeTreeWindowBenchApplication();
    CTreeWindowBenchApp app;
    CTreeWindow window;
    if (!SetUpTreeWindowBench(app, window, true, state, 500, 400))
        return;
    window.Draw();
    CRenderPhotoDialog dialog;
    dialog.PrepareFor(&window, nullptr);
    // The first render only measures depth, for the focus.
    dialog.Render(500, 400, true);
    const float fFocusBlur = dialog.GetForm()->m_pFocusMaxBlur->GetValue() * 0.1f;
    const int nPasses = int(PhotoApertureSamples(dialog.GetForm()->m_pApertureShape->currentIndex(),
                                                 PhotoSampleGridSize(500, 400, fFocusBlur, true), 500, 400)
                                .size());
    const double dMainStart = ThreadCpuSeconds();
    for (auto _ : state)
    {
        const bool bRendered = dialog.Render(500, 400, true);
        FIBITMAP* pPreview = dialog.Process(true);
        if (!bRendered || pPreview == nullptr)
            state.SkipWithError("the preview was not rendered");
        if (pPreview != nullptr)
            FreeImage_Unload(pPreview);
    }
    state.counters["passes"] = double(nPasses);
    state.counters["main_cpu_s"] =
        benchmark::Counter((ThreadCpuSeconds() - dMainStart) / double(state.iterations()));
    COffscreenGLContext::Get().ReleaseFramebuffer();
    app.SetDocument(nullptr);
}
BENCHMARK(BM_PhotoPreviewOak)->Unit(benchmark::kMillisecond)->Iterations(2)->MeasureProcessCPUTime()->UseRealTime();
} // namespace

// The saved photo of the oak: the final render's sample grid, multisampled passes and the light's
// own shadow map, at the width and height given.
//   xvfb-run -a build/release/bin/gui_bench --benchmark_filter=PhotoFinal
void BM_PhotoFinalOak(benchmark::State& state)
{
    const int W = int(state.range(0));
    const int H = int(state.range(1));
    MakeTreeWindowBenchApplication();
    CTreeWindowBenchApp app;
    CTreeWindow window;
    if (!SetUpTreeWindowBench(app, window, true, state, W, H))
        return;
    window.Draw();
    CRenderPhotoDialog dialog;
    dialog.PrepareFor(&window, nullptr);
    dialog.Render(W, H, false);
    const float fFocusBlur = dialog.GetForm()->m_pFocusMaxBlur->GetValue() * 0.1f;
    const int nPasses = int(PhotoApertureSamples(dialog.GetForm()->m_pApertureShape->currentIndex(),
                                                 PhotoSampleGridSize(W, H, fFocusBlur, false), W, H)
                                .size());
    for (auto _ : state)
    {
        if (!dialog.Render(W, H, false))
            state.SkipWithError("the photo was not rendered");
    }
    state.counters["passes"] = double(nPasses);
    COffscreenGLContext::Get().ReleaseFramebuffer();
    app.SetDocument(nullptr);
}
BENCHMARK(BM_PhotoFinalOak)
    ->Args({240, 203})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
