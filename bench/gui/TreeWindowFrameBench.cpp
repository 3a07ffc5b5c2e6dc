// Frames of a tree window on the largest sample at 1280 by 720 offscreen: the whole frame and its
// overlay pass. Run under Xvfb: xvfb-run -a build/release/bin/gui_bench --benchmark_filter=TreeWindow
#include "gui/treewindow/CTreeWindow.h"

#include "model/CTreeModel.h"
#include "model/document/CDocumentConsoleApp.h"
#include "model/generators/GeneratorRowProperty.h"
#include "render/COffscreenGLContext.h"
#include "render/GLEntryPoints.h"

#include <QApplication>
#include <QDir>

#include <GL/glew.h>
#include <benchmark/benchmark.h>

namespace
{
class CTreeWindowBenchApp : public CDocumentConsoleApp
{
public:
    ZelProperty* CreateCustomProperty(int nKind, ZelPropertyContainer* pContainer, const QString& strKey,
                                      bool /*bSaved*/) override
    {
        return CreateGeneratorRowProperty(nKind, pContainer, strKey);
    }
};

void BM_TreeWindowFrame(benchmark::State& state)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    int nArgc = 1;
    char szName[] = "gui_bench";
    char* apArgv[] = {szName, nullptr};
    QApplication application(nArgc, apArgv);
    CTreeWindowBenchApp app;
    CTreeWindow window;
    app.SetDocument(&window);
    app.SetOpenGLAllowed(true);
    const QString strOak = QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../samples/VFX/Oak.avp");
    if (!COffscreenGLContext::Get().MakeCurrent() || !InitializeGLEntryPoints() || !window.LoadModel(strOak, false) ||
        !window.GetModel().ComputeHeadless(0) || !COffscreenGLContext::Get().BindFramebuffer(1280, 720))
    {
        state.SkipWithError("the oak could not be drawn");
        app.SetDocument(nullptr);
        return;
    }
    window.InitializeGL();
    window.LoadResources();
    window.SetWindowSize(1280, 720);
    // The first frame uploads every batch and loads the textures.
    window.Draw();
    glFinish();
    double dOverlayMs = 0.0;
    for (auto _ : state)
    {
        window.Draw();
        glFinish();
        dOverlayMs += double(window.GetLastOverlayMs());
    }
    state.counters["overlay_ms"] = dOverlayMs / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    COffscreenGLContext::Get().ReleaseFramebuffer();
    app.SetDocument(nullptr);
}
BENCHMARK(BM_TreeWindowFrame)->Unit(benchmark::kMillisecond)->Iterations(200);
} // namespace
