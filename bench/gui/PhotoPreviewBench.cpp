// The photo dialog's preview of the oak at 500 by 400, as the dialog renders it after each change:
// every pass of the preview's sample grid with the default focus blur, then the grading. Run under
// Xvfb (on software OpenGL this takes some seconds per iteration):
//   xvfb-run -a build/release/bin/gui_bench --benchmark_filter=PhotoPreview
#include "gui/render/CRenderPhotoDialog.h"

#include "framework/PhotoProcessing.h"
#include "gui/render/Ui_RenderPhotoDialog.h"
#include "gui/treewindow/CTreeWindow.h"
#include "model/CTreeModel.h"
#include "model/document/CDocumentConsoleApp.h"
#include "model/generators/GeneratorRowProperty.h"
#include "render/COffscreenGLContext.h"
#include "render/GLEntryPoints.h"

#include <FreeImage.h>

#include <QApplication>
#include <QDir>

#include <benchmark/benchmark.h>

namespace
{
class CPhotoBenchApp : public CDocumentConsoleApp
{
public:
    ZelProperty* CreateCustomProperty(int nKind, ZelPropertyContainer* pContainer, const QString& strKey,
                                      bool /*bSaved*/) override
    {
        return CreateGeneratorRowProperty(nKind, pContainer, strKey);
    }
};

void MakePhotoBenchApplication()
{
    if (QCoreApplication::instance() != nullptr)
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    static int s_nArgc = 1;
    static char s_szName[] = "gui_bench";
    static char* s_apArgv[] = {s_szName, nullptr};
    new QApplication(s_nArgc, s_apArgv);
}

void BM_PhotoPreviewOak(benchmark::State& state)
{
    MakePhotoBenchApplication();
    CPhotoBenchApp app;
    CTreeWindow window;
    app.SetDocument(&window);
    app.SetOpenGLAllowed(true);
    const QString strOak = QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../samples/VFX/Oak.avp");
    if (!COffscreenGLContext::Get().MakeCurrent() || !InitializeGLEntryPoints() || !window.LoadModel(strOak, false) ||
        !window.GetModel().ComputeHeadless(0) || !COffscreenGLContext::Get().BindFramebuffer(500, 400))
    {
        state.SkipWithError("the oak could not be drawn");
        app.SetDocument(nullptr);
        return;
    }
    window.InitializeGL();
    window.LoadResources();
    window.SetWindowSize(500, 400);
    window.Draw();
    CRenderPhotoDialog dialog;
    dialog.PrepareFor(&window, nullptr);
    // The first render only measures depth, for the focus.
    dialog.Render(500, 400, true);
    const float fFocusBlur = dialog.GetForm()->m_pFocusMaxBlur->GetValue() * 0.1f;
    const int nPasses = int(PhotoApertureSamples(dialog.GetForm()->m_pApertureShape->currentIndex(),
                                                 PhotoSampleGridSize(500, 400, fFocusBlur, true), 500, 400)
                                .size());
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
    COffscreenGLContext::Get().ReleaseFramebuffer();
    app.SetDocument(nullptr);
}
BENCHMARK(BM_PhotoPreviewOak)->Unit(benchmark::kMillisecond)->Iterations(2);
} // namespace
