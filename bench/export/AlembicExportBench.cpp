#include "export/alembic/CTreeGeometryAlembicExporter.h"

#include "geometry/CTreeGeometry.h"
#include "geometry/GeometryExporterRegistry.h"
#include "model/CTreeModel.h"
#include "model/document/CDocumentConsoleApp.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/GeneratorRowProperty.h"
#include "nodes/SExportOptions.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>
#include <string>

#include <benchmark/benchmark.h>

namespace
{
// The application of the command line: generators get their asset rows.
class CAlembicBenchApp : public CDocumentConsoleApp
{
public:
    ZelProperty* CreateCustomProperty(int nKind, ZelPropertyContainer* pContainer, const QString& strKey,
                                      bool /*bSaved*/) override
    {
        return CreateGeneratorRowProperty(nKind, pContainer, strKey);
    }
};

QString AlembicBenchSample(const char* pName)
{
    return QDir::cleanPath(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath() + "/../../samples/" +
                           QString::fromLatin1(pName));
}

// Oak's export geometry, built once; each iteration writes it as an archive, as the exporter does
// for a still export.
void BM_AlembicWriteOak(benchmark::State& state)
{
    CTreeDocument document;
    CAlembicBenchApp app;
    app.SetDocument(&document);
    if (!document.LoadModel(AlembicBenchSample("VFX/Oak.avp"), false) || !document.GetModel().ComputeHeadless(0))
    {
        state.SkipWithError("the Oak sample could not be computed");
        return;
    }
    CTreeModel& model = document.GetModel();
    SExportOptions options;
    options.m_bTextureSkipWriting = true;
    CTreeGeometry geometry(model, options);
    model.PrepareForExport(geometry);
    geometry.BuildMaterials(nullptr);
    QTemporaryDir dir;
    const std::string strPath = (dir.path() + "/oak.abc").toStdString();
    if (!geometry.Export(strPath))
    {
        state.SkipWithError("the export failed");
        return;
    }
    CTreeGeometryExporter* pExporter = FindGeometryExporter(strPath);
    double dBytes = 0.0;
    for (auto _ : state)
    {
        if (!pExporter->Export(geometry, strPath))
            state.SkipWithError("the export failed");
        dBytes += double(QFileInfo(QString::fromStdString(strPath)).size());
    }
    state.counters["faces"] = geometry.m_nFaceCount;
    state.counters["abc_bytes_per_second"] = benchmark::Counter(dBytes, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AlembicWriteOak)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
} // namespace
