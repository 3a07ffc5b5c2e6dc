#include "geometry/CTreeGeometry.h"
#include "geometry/CTreeGeometryExporter.h"
#include "geometry/GeometryExporterRegistry.h"
#include "model/CTreeModel.h"
#include "model/document/CDocumentConsoleApp.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/GeneratorRowProperty.h"
#include "nodes/SExportOptions.h"

#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

namespace
{
// A run without windows that can load a model's generator rows, as the program's own does.
class CUsdBenchApp : public CDocumentConsoleApp
{
public:
    ZelProperty* CreateCustomProperty(int nKind, ZelPropertyContainer* pContainer, const QString& strKey,
                                      bool /*bSaved*/) override
    {
        return CreateGeneratorRowProperty(nKind, pContainer, strKey);
    }
};

// The big installed sample, computed and gathered once into export geometry.
struct SOakExport
{
    SOakExport()
    {
        m_app.SetDocument(&m_document);
        const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
        const QString strSample = QString::fromStdString((exe.parent_path() / "../samples/VFX/Oak.avp").string());
        if (!m_document.LoadModel(strSample, false) || !m_document.GetModel().ComputeHeadless(0))
            return;
        SExportOptions options;
        options.m_bCacheExtraAttributes = true;
        m_pGeometry = std::make_unique<CTreeGeometry>(m_document.GetModel(), options);
        m_document.GetModel().PrepareForExport(*m_pGeometry);
        m_pGeometry->BuildMaterials(nullptr);
    }

    CTreeDocument m_document;
    CUsdBenchApp m_app;
    std::unique_ptr<CTreeGeometry> m_pGeometry;
};

SOakExport& Oak()
{
    static SOakExport oak;
    return oak;
}

// Writes the prepared Oak geometry through the exporter of the extension; the first export
// finishes the geometry's hierarchy, so only the writer is timed.
void RunWriter(benchmark::State& state, const char* szExtension)
{
    SOakExport& oak = Oak();
    if (!oak.m_pGeometry)
    {
        state.SkipWithError("the Oak sample could not be loaded");
        return;
    }
    QTemporaryDir dir;
    const std::string strPath = (dir.path() + "/Oak." + szExtension).toStdString();
    oak.m_pGeometry->Export(strPath);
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

void BM_UsdWriteOak(benchmark::State& state)
{
    RunWriter(state, "usd");
}
BENCHMARK(BM_UsdWriteOak)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The same geometry as OBJ, the rate the USD writer is measured against.
void BM_ObjWriteOak(benchmark::State& state)
{
    RunWriter(state, "obj");
}
BENCHMARK(BM_ObjWriteOak)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
} // namespace
