/*
 * Times OBJ export on a synthetic tree of 200 tube-shaped branches, so no sample file is needed.
 * Both benchmarks make the branch meshes once before timing and hand them to the geometry as
 * batches. One then rebuilds the geometry and exports it in each pass, while the other builds it
 * once and repeats the exporter's call alone. Both turn the size of the written file into a byte
 * rate.
 */
#include "export/obj/CTreeGeometryOBJExporter.h"

#include "framework/SMeshVertex.h"
#include "geometry/CTreeGeometry.h"
#include "geometry/GeometryExporterRegistry.h"
#include "mesh/SSkinMesh.h"
#include "model/CTreeModel.h"
#include "nodes/SExportOptions.h"
#include "nodes/SGeometryBatch.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cmath>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

namespace
{
// 200 branches of 60 x 40 quads: 480,000 quads, about 960,000 triangles' worth of corners, close
// to the largest sample model once its quads are split.
constexpr int knObjBenchBranches = 200;
constexpr int knObjBenchRingQuads = 60;
constexpr int knObjBenchRings = 40;

// Makes an open tube of radius 0.37 along z, its axis moved by fOffset in x; the caller owns it.
// Callers step the offset by 1.5, more than the 0.74 diameter, so the tubes stay apart.
std::unique_ptr<SSkinMesh> MakeObjBenchBranch(float fOffset)
{
    auto pMesh = std::make_unique<SSkinMesh>();
    // One column more than quads: x = 60 repeats the position of x = 0 but has texture coordinate
    // 1 instead of 0, so the texture does not run backwards across the seam.
    const int nx = knObjBenchRingQuads + 1;
    pMesh->ResizeVertices(std::uint32_t(nx * (knObjBenchRings + 1)));
    for (int y = 0; y <= knObjBenchRings; ++y)
        for (int x = 0; x < nx; ++x)
        {
            SMeshVertex& v = pMesh->m_pVertices[y * nx + x];
            v = SMeshVertex();
            const float a = 6.2831853f * float(x) / float(knObjBenchRingQuads);
            v.m_vecPosition = SVector3(0.37f * std::cos(a) + fOffset, 0.37f * std::sin(a), float(y) * 0.173f);
            v.m_vecNormal = SVector3(std::cos(a), std::sin(a), 0.0f);
            v.m_afTexCoords[0] = float(x) / float(knObjBenchRingQuads);
            v.m_afTexCoords[1] = float(y) * 0.1234f;
            v.m_afLodData[3] = 1.0f;
        }
    // Four corners and six triangle indices a quad: 9,600 and 14,400 a branch. The loops below
    // write through bare pointers, so these sizes must match their counts.
    pMesh->ResizeQuadIndices(std::uint32_t(knObjBenchRingQuads * knObjBenchRings * 4));
    pMesh->ResizeIndices(std::uint32_t(knObjBenchRingQuads * knObjBenchRings * 6));
    std::uint32_t* pQuad = pMesh->m_pQuadIndices;
    std::uint32_t* pTri = pMesh->m_pIndices;
    for (int y = 0; y < knObjBenchRings; ++y)
        for (int x = 0; x < knObjBenchRingQuads; ++x)
        {
            // With nx = 61 the first quad is 0, 1, 62, 61 and its triangles are 0, 1, 62 and 0,
            // 62, 61, split along the a-c diagonal.
            const std::uint32_t a = std::uint32_t(y * nx + x), b = a + 1, c = b + std::uint32_t(nx), d = a + std::uint32_t(nx);
            for (std::uint32_t i : {a, b, c, d})
                *pQuad++ = i;
            for (std::uint32_t i : {a, b, c, a, c, d})
                *pTri++ = i;
        }
    return pMesh;
}

// The highest resident size the process has reached, in kilobytes on Linux. It never falls, so it
// also covers whatever ran earlier in the process.
long ObjBenchPeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Builds the export geometry of a large tree and writes it as OBJ with its library.
void BM_ObjExportLargeTree(benchmark::State& state)
{
    CTreeModel model;
    std::vector<std::unique_ptr<SSkinMesh>> apMeshes;
    for (int i = 0; i < knObjBenchBranches; ++i)
        apMeshes.push_back(MakeObjBenchBranch(float(i) * 1.5f));
    SExportOptions options;
    options.m_eGrouping = 1;
    QTemporaryDir dir;
    const std::string strPath = (dir.path() + "/tree.obj").toStdString();
    std::uint32_t uFaces = 0;
    double dBytes = 0.0;
    for (auto _ : state)
    {
        CTreeGeometry geometry(model, options);
        for (int i = 0; i < knObjBenchBranches; ++i)
        {
            SGeometryBatch batch;
            batch.m_eGeometryType = SGeometryBatch::Branches;
            // Ids cycle through 1 to 8, so 25 branches share each material.
            batch.m_nMaterialId = 1 + i % 8;
            batch.m_nPartIndex = i;
            // The batch gets a bare pointer; apMeshes keeps ownership and outlives the geometry.
            batch.m_pMesh = apMeshes[std::size_t(i)].get();
            geometry.AddBatch(batch);
        }
        geometry.BuildMaterials(nullptr);
        if (!geometry.Export(strPath))
            state.SkipWithError("the export failed");
        uFaces = geometry.m_nFaceCount;
        dBytes += double(QFileInfo(QString::fromStdString(strPath)).size());
    }
    state.counters["faces"] = uFaces;
    state.counters["obj_bytes_per_second"] = benchmark::Counter(dBytes, benchmark::Counter::kIsRate);
    state.counters["peak_rss_mb"] = double(ObjBenchPeakKilobytes()) / 1024.0;
}
BENCHMARK(BM_ObjExportLargeTree)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The OBJ writer alone, on geometry built once: the text rate.
void BM_ObjWriteText(benchmark::State& state)
{
    CTreeModel model;
    std::vector<std::unique_ptr<SSkinMesh>> apMeshes;
    for (int i = 0; i < knObjBenchBranches; ++i)
        apMeshes.push_back(MakeObjBenchBranch(float(i) * 1.5f));
    SExportOptions options;
    options.m_eGrouping = 1;
    QTemporaryDir dir;
    const std::string strPath = (dir.path() + "/tree.obj").toStdString();
    CTreeGeometry geometry(model, options);
    for (int i = 0; i < knObjBenchBranches; ++i)
    {
        SGeometryBatch batch;
        batch.m_eGeometryType = SGeometryBatch::Branches;
        batch.m_nMaterialId = 1 + i % 8;
        batch.m_nPartIndex = i;
        batch.m_pMesh = apMeshes[std::size_t(i)].get();
        geometry.AddBatch(batch);
    }
    geometry.BuildMaterials(nullptr);
    // A whole export before the loop, so that the timed passes call only the exporter found for
    // the path.
    geometry.Export(strPath);
    CTreeGeometryExporter* pExporter = FindGeometryExporter(strPath);
    double dBytes = 0.0;
    for (auto _ : state)
    {
        if (!pExporter->Export(geometry, strPath))
            state.SkipWithError("the export failed");
        dBytes += double(QFileInfo(QString::fromStdString(strPath)).size());
    }
    state.counters["obj_bytes_per_second"] = benchmark::Counter(dBytes, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ObjWriteText)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
} // namespace
