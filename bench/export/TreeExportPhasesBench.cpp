#include "app/CHeadlessApp.h"
#include "export/ExportOptionKeys.h"
#include "geometry/CRayOcclusionDepthRenderer.h"
#include "geometry/CTreeGeometry.h"
#include "geometry/CTreeGeometryExporter.h"
#include "geometry/GeometryExporterRegistry.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"
#include "nodes/SExportOptions.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

namespace
{
// The process's resident memory now, in MiB, from the kernel's own count.
double ResidentMebibytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0.0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0.0;
}

double PhasesMilliseconds(std::chrono::steady_clock::time_point tStart)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - tStart).count();
}

QString SamplePath(const char* pSample)
{
    const QString strFolder = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    return QDir::cleanPath(strFolder + "/../samples/" + QLatin1String(pSample) + ".avp");
}

// An installed sample from its file to an OBJ on disk, the steps of a headless export one by one:
// load, compute, gather the export geometry, build it and write it (export), and the writer alone
// once more. A large tree (the Oak) and a small one (Meadow grass, where fixed costs show).
void BM_TreeExportPhases(benchmark::State& state, const char* pSample)
{
    const QString strSample = SamplePath(pSample);
    QTemporaryDir dir;
    const std::string strPath = (dir.path() + "/" + QFileInfo(strSample).baseName() + ".obj").toStdString();
    double adTotals[6] = {};
    // Resident memory after the compute, the gathering and the export geometry's build and write.
    double adResident[3] = {};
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
            state.SkipWithError("the sample could not be loaded");
            return;
        }
        adTotals[0] += PhasesMilliseconds(t);
        t = std::chrono::steady_clock::now();
        // The occlusion cast on the processor, as the command line attaches it.
        CRayOcclusionDepthRenderer::AttachTo(document.GetModel());
        if (!document.GetModel().ComputeHeadless(0))
        {
            state.SkipWithError("the sample could not be computed");
            return;
        }
        adTotals[1] += PhasesMilliseconds(t);
        adResident[0] += ResidentMebibytes();
        t = std::chrono::steady_clock::now();
        CTreeGeometry geometry(document.GetModel(), ExportOptionKeys::DefaultOptions(false));
        document.GetModel().PrepareForExport(geometry);
        adTotals[2] += PhasesMilliseconds(t);
        adResident[1] += ResidentMebibytes();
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
        adResident[2] += ResidentMebibytes();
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
    state.counters["MiB_computed"] = adResident[0] / dRuns;
    state.counters["MiB_gathered"] = adResident[1] / dRuns;
    state.counters["MiB_exported"] = adResident[2] / dRuns;
}
BENCHMARK_CAPTURE(BM_TreeExportPhases, Oak, "VFX/Oak")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_TreeExportPhases, Meadow_grass, "Games/Meadow_grass")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// A headless run's document made and its sample loaded, before any compute: the model's default
// objects, reading, parsing, the records, the seeds and the finishing steps. Taking it down is not timed.
void BM_TreeLoad(benchmark::State& state, const char* pSample)
{
    const QString strSample = SamplePath(pSample);
    for (auto _ : state)
    {
        auto pApp = std::make_unique<CHeadlessApp>();
        pApp->SetHeadless(true);
        auto pDocument = std::make_unique<CTreeDocument>();
        pApp->SetDocument(pDocument.get());
        if (!pDocument->LoadModel(strSample, false))
        {
            state.SkipWithError("the sample could not be loaded");
            return;
        }
        state.PauseTiming();
        pApp->SetDocument(nullptr);
        pDocument.reset();
        pApp.reset();
        state.ResumeTiming();
    }
}
BENCHMARK_CAPTURE(BM_TreeLoad, Oak, "VFX/Oak")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_TreeLoad, Meadow_grass, "Games/Meadow_grass")->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
