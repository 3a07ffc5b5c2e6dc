#include "export/fbx/CTreeGeometryFBXExporter.h"

#include "app/CHeadlessApp.h"
#include "geometry/CTreeGeometry.h"
#include "geometry/GeometryExporterRegistry.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"
#include "nodes/SExportOptions.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

#include <benchmark/benchmark.h>

namespace
{
// The Oak sample, about half a million triangles, as the build installs it beside the program.
struct SOakExport
{
    SOakExport()
    {
        m_app.SetDocument(&m_document);
        const QString strFolder = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
        const QString strSample = QDir::cleanPath(strFolder + "/../samples/VFX/Oak.avp");
        m_bReady = m_document.LoadModel(strSample, false) && m_document.GetModel().ComputeHeadless(0);
        SExportOptions options;
        options.m_bTextureSkipWriting = true;
        m_pGeometry = std::make_unique<CTreeGeometry>(m_document.GetModel(), options);
        m_document.GetModel().PrepareForExport(*m_pGeometry);
        m_pGeometry->BuildMaterials(nullptr);
    }
    CTreeDocument m_document;
    CHeadlessApp m_app;
    bool m_bReady = false;
    std::unique_ptr<CTreeGeometry> m_pGeometry;
};

// One format written from the prepared geometry of the Oak, the rate in bytes of output.
void WriteOak(benchmark::State& state, const char* pExtension)
{
    SOakExport oak;
    QTemporaryDir dir;
    const std::string strPath = (dir.path() + "/oak." + pExtension).toStdString();
    // The first export builds the hierarchy; the loop writes it again.
    if (!oak.m_bReady || !oak.m_pGeometry->Export(strPath))
    {
        state.SkipWithError("the Oak sample could not be exported");
        return;
    }
    CTreeGeometryExporter* pExporter = FindGeometryExporter(strPath);
    double dBytes = 0.0;
    for (auto _ : state)
    {
        if (!pExporter->Export(*oak.m_pGeometry, strPath))
            state.SkipWithError("the export failed");
        dBytes += double(QFileInfo(QString::fromStdString(strPath)).size());
    }
    state.counters["faces"] = oak.m_pGeometry->m_nFaceCount;
    state.counters["bytes_per_second"] = benchmark::Counter(dBytes, benchmark::Counter::kIsRate);
}

void BM_FbxWriteOak(benchmark::State& state)
{
    WriteOak(state, "fbx");
}
BENCHMARK(BM_FbxWriteOak)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The same geometry as OBJ text, the rate to compare with.
void BM_ObjWriteOak(benchmark::State& state)
{
    WriteOak(state, "obj");
}
BENCHMARK(BM_ObjWriteOak)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
} // namespace
