#pragma once

#include "gui/treewindow/CTreeWindow.h"
#include "model/CTreeModel.h"
#include "model/document/CDocumentConsoleApp.h"
#include "model/generators/GeneratorRowProperty.h"
#include "render/COffscreenGLContext.h"
#include "render/GLEntryPoints.h"

#include <QApplication>
#include <QDir>

#include <benchmark/benchmark.h>

// The tree-window benchmarks' console application, with the generators' asset rows.
class CTreeWindowBenchApp : public CDocumentConsoleApp
{
public:
    ZelProperty* CreateCustomProperty(int nKind, ZelPropertyContainer* pContainer, const QString& strKey,
                                      bool /*bSaved*/) override
    {
        return CreateGeneratorRowProperty(nKind, pContainer, strKey);
    }
};

// The oak in an offscreen window of nWidth x nHeight (1280 x 720 unless told), computed first
// when bComputed.
inline bool SetUpTreeWindowBench(CTreeWindowBenchApp& app, CTreeWindow& window, bool bComputed,
                                 benchmark::State& state, int nWidth = 1280, int nHeight = 720)
{
    app.SetDocument(&window);
    app.SetOpenGLAllowed(true);
    const QString strOak = QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../samples/VFX/Oak.avp");
    if (!COffscreenGLContext::Get().MakeCurrent() || !InitializeGLEntryPoints() || !window.LoadModel(strOak, false) ||
        (bComputed && !window.GetModel().ComputeHeadless(0)) ||
        !COffscreenGLContext::Get().BindFramebuffer(nWidth, nHeight))
    {
        state.SkipWithError("the oak could not be drawn");
        app.SetDocument(nullptr);
        return false;
    }
    window.InitializeGL();
    window.LoadResources();
    window.SetWindowSize(nWidth, nHeight);
    return true;
}

// One application for every benchmark of the run: the offscreen context lives as long as the first.
inline void MakeTreeWindowBenchApplication()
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
