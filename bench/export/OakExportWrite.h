#pragma once

#include "app/CHeadlessApp.h"
#include "geometry/CTreeGeometry.h"
#include "geometry/CTreeGeometryExporter.h"
#include "geometry/GeometryExporterRegistry.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"
#include "nodes/SExportOptions.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>
#include <string>

#include <benchmark/benchmark.h>

// Writes the installed Oak sample (about half a million triangles), computed and gathered into export
// geometry once, through the exporter of the extension. The first export builds the geometry's
// hierarchy, so the loop times the writer alone; the rate counts bytes of output.
inline void WriteOakAs(benchmark::State& state, const char* pExtension, const SExportOptions& options = {})
{
    CTreeDocument document;
    CHeadlessApp app;
    app.SetDocument(&document);
    const QString strFolder = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    const QString strSample = QDir::cleanPath(strFolder + "/../samples/VFX/Oak.avp");
    if (!document.LoadModel(strSample, false) || !document.GetModel().ComputeHeadless(0))
    {
        state.SkipWithError("the Oak sample could not be computed");
        return;
    }
    CTreeGeometry geometry(document.GetModel(), options);
    document.GetModel().PrepareForExport(geometry);
    geometry.BuildMaterials(nullptr);
    QTemporaryDir dir;
    const std::string strPath = (dir.path() + "/oak." + pExtension).toStdString();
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
    state.counters["bytes_per_second"] = benchmark::Counter(dBytes, benchmark::Counter::kIsRate);
}
