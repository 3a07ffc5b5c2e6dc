#include "app/CHeadlessApp.h"
#include "export/ExportOptionKeys.h"
#include "geometry/CTreeGeometry.h"
#include "geometry/CTreeGeometryExporter.h"
#include "geometry/GeometryExporterRegistry.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"
#include "nodes/SExportOptions.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <string>

#include <benchmark/benchmark.h>

namespace
{
double PhasesMilliseconds(std::chrono::steady_clock::time_point tStart)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - tStart).count();
}

// The Oak sample from its file to an OBJ on disk, the steps of a headless export one by one: load,
// compute, gather the export geometry, build it and write it (export), and the writer alone once more.
void BM_TreeExportPhases(benchmark::State& state)
{
    const QString strFolder = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    const QString strSample = QDir::cleanPath(strFolder + "/../samples/VFX/Oak.avp");
    QTemporaryDir dir;
    const std::string strPath = (dir.path() + "/oak.obj").toStdString();
    double adTotals[6] = {};
    for (auto _ : state)
    {
        CTreeDocument document;
        CHeadlessApp app;
        // As the program's own headless run: render buffers wait for a first draw that never comes.
        app.SetHeadless(true);
        app.SetDocument(&document);
        auto t = std::chrono::steady_clock::now();
        if (!document.LoadModel(strSample, false))
        {
            state.SkipWithError("the Oak sample could not be loaded");
            return;
        }
        adTotals[0] += PhasesMilliseconds(t);
        t = std::chrono::steady_clock::now();
        if (!document.GetModel().ComputeHeadless(0))
        {
            state.SkipWithError("the Oak sample could not be computed");
            return;
        }
        adTotals[1] += PhasesMilliseconds(t);
        t = std::chrono::steady_clock::now();
        CTreeGeometry geometry(document.GetModel(), ExportOptionKeys::DefaultOptions(false));
        document.GetModel().PrepareForExport(geometry);
        adTotals[2] += PhasesMilliseconds(t);
        t = std::chrono::steady_clock::now();
        geometry.BuildMaterials(nullptr);
        adTotals[3] += PhasesMilliseconds(t);
        t = std::chrono::steady_clock::now();
        if (!geometry.Export(strPath))
        {
            state.SkipWithError("the export failed");
            return;
        }
        adTotals[4] += PhasesMilliseconds(t);
        t = std::chrono::steady_clock::now();
        FindGeometryExporter(strPath)->Export(geometry, strPath);
        adTotals[5] += PhasesMilliseconds(t);
    }
    const double dRuns = double(state.iterations());
    state.counters["load"] = adTotals[0] / dRuns;
    state.counters["compute"] = adTotals[1] / dRuns;
    state.counters["gather"] = adTotals[2] / dRuns;
    state.counters["materials"] = adTotals[3] / dRuns;
    state.counters["geometry+write"] = adTotals[4] / dRuns;
    state.counters["write"] = adTotals[5] / dRuns;
}
BENCHMARK(BM_TreeExportPhases)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
} // namespace
