#include "export/sdk/CTreeGeometryCustomGameExporter.h"

#include "geometry/CTreeGeometry.h"
#include "model/CTreeModel.h"
#include "model/document/CDocumentConsoleApp.h"
#include "model/document/CTreeDocument.h"
#include "nodes/SExportOptions.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>
#include <string>

#include <benchmark/benchmark.h>

namespace
{
// The installed folders are found from the program's own folder, which Qt knows once it runs.
QCoreApplication& SdkBenchApplication()
{
    static int s_nArguments = 1;
    static char s_szName[] = "export_bench";
    static char* s_apszArguments[] = {s_szName, nullptr};
    static QCoreApplication s_application(s_nArguments, s_apszArguments);
    return s_application;
}

// The Oak sample, about 500,000 triangles, written through the game exporter of the extension:
// ".avsdk" with the installed packers against ".obj".
void ExportOakSample(benchmark::State& state, const char* szExtension)
{
    SdkBenchApplication();
    // As the command line runs it: the application answers for the one document.
    CDocumentConsoleApp app;
    CTreeDocument document;
    app.SetDocument(&document);
    const QString strOak = QCoreApplication::applicationDirPath() + "/../samples/VFX/Oak.avp";
    if (!document.LoadModel(strOak, false) || !document.GetModel().ComputeHeadless(0))
    {
        state.SkipWithError("the Oak sample could not be loaded");
        return;
    }
    SExportOptions options;
    options.m_bGameExport = true;
    options.m_eGrouping = 4;
    QTemporaryDir dir;
    const std::string strPath = (dir.path() + "/oak." + szExtension).toStdString();
    std::uint32_t uFaces = 0;
    for (auto _ : state)
    {
        CTreeGeometry geometry(document.GetModel(), options);
        document.GetModel().PrepareForExport(geometry);
        if (!geometry.BuildMaterials(nullptr) || !geometry.Export(strPath))
            state.SkipWithError("the export failed");
        uFaces = geometry.m_nFaceCount;
    }
    app.SetDocument(nullptr);
    state.counters["faces"] = uFaces;
    state.counters["file_mb"] = double(QFileInfo(QString::fromStdString(strPath)).size()) / 1048576.0;
}

void BM_RuntimeSdkExportOak(benchmark::State& state)
{
    ExportOakSample(state, "avsdk");
}
BENCHMARK(BM_RuntimeSdkExportOak)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ObjGameExportOak(benchmark::State& state)
{
    ExportOakSample(state, "obj");
}
BENCHMARK(BM_ObjGameExportOak)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
} // namespace
