/*
 * Writes a grid mesh as a binary FBX file and times how long the asset library takes to load it
 * back. WriteGridFbx fills plain arrays first and then emits them as nested records, where every
 * BeginRecord needs its EndRecord. The benchmark writes the file once, outside the timing, and
 * reports the triangle count of the last load.
 */
#include "export/fbx/CFbxSceneLoader.h"

#include "app/CHeadlessApp.h"
#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "export/fbx/CFbxRecordWriter.h"

#include <QTemporaryDir>

#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace
{
// A grid of 250 x 200 quads with a normal per corner and UVs: 100,000 triangles once cut.
std::string WriteGridFbx(const std::string& strPath)
{
    constexpr int nColumns = 250;
    constexpr int nRows = 200;
    std::vector<double> adPoints;
    std::vector<double> adUVs;
    for (int r = 0; r <= nRows; ++r)
        for (int c = 0; c <= nColumns; ++c)
        {
            // The remainder lifts points by 0 to 0.4 in steps of 0.1, so the grid is not flat:
            // column 1 of row 0 lies at 0.2.
            adPoints.insert(adPoints.end(), {double(c), double(r), 0.1 * double((c * 7 + r * 3) % 5)});
            adUVs.insert(adUVs.end(), {double(c) / nColumns, double(r) / nRows});
        }
    std::vector<std::int32_t> anCorners;
    std::vector<double> adNormals;
    for (int r = 0; r < nRows; ++r)
        for (int c = 0; c < nColumns; ++c)
        {
            // Index of the quad's first corner; a row holds nColumns + 1 = 251 points, one more
            // than its quads.
            const std::int32_t n = r * (nColumns + 1) + c;
            // FBX marks the last corner of a polygon by storing its bitwise complement. The first
            // quad is 0, 1, 252, ~251, and ~251 is -252.
            anCorners.insert(anCorners.end(), {n, n + 1, n + nColumns + 2, ~(n + nColumns + 1)});
            for (int k = 0; k < 4; ++k)
                adNormals.insert(adNormals.end(), {0.0, 0.0, 1.0});
        }
    CFbxRecordWriter writer(7400);
    if (!writer.OpenFile(strPath))
        return "cannot write";
    writer.BeginRecord("Objects");
    writer.BeginRecord("Geometry");
    writer.AddInt64(10);
    // The length is passed because a string built from the literal alone would end at the embedded
    // zero.
    writer.AddString(std::string("Grid\0\1Geometry", 15));
    writer.AddString("Mesh");
    writer.BeginRecord("Vertices");
    writer.AddArray(adPoints, true);
    writer.EndRecord();
    writer.BeginRecord("PolygonVertexIndex");
    writer.AddArray(anCorners, true);
    writer.EndRecord();
    writer.BeginRecord("LayerElementNormal");
    writer.AddInt32(0);
    writer.BeginRecord("MappingInformationType");
    // One normal per polygon corner, in the order of the corner list: 50,000 quads give 200,000
    // normals. The UVs below are stored per point instead, 50,451 of them, so their mapping type
    // differs.
    writer.AddString("ByPolygonVertex");
    writer.EndRecord();
    writer.BeginRecord("ReferenceInformationType");
    writer.AddString("Direct");
    writer.EndRecord();
    writer.BeginRecord("Normals");
    writer.AddArray(adNormals, true);
    writer.EndRecord();
    writer.EndRecord(true);
    writer.BeginRecord("LayerElementUV");
    writer.AddInt32(0);
    writer.BeginRecord("MappingInformationType");
    writer.AddString("ByVertice");
    writer.EndRecord();
    writer.BeginRecord("ReferenceInformationType");
    writer.AddString("Direct");
    writer.EndRecord();
    writer.BeginRecord("UV");
    writer.AddArray(adUVs, true);
    writer.EndRecord();
    writer.EndRecord(true);
    writer.EndRecord(true);
    writer.BeginRecord("Model");
    writer.AddInt64(20);
    writer.AddString(std::string("Grid\0\1Model", 12));
    writer.AddString("Mesh");
    writer.EndRecord(true);
    // Closes Objects, so that Connections becomes a top-level record beside it.
    writer.EndRecord(true);
    writer.BeginRecord("Connections");
    // Links the objects by the ids written above: model 20 goes under the scene root 0, and
    // geometry 10 under model 20. "OO" stands for an object-to-object link.
    for (const auto& [nSource, nDestination] : {std::pair<std::int64_t, std::int64_t>{20, 0}, {10, 20}})
    {
        writer.BeginRecord("C");
        writer.AddString("OO");
        writer.AddInt64(nSource);
        writer.AddInt64(nDestination);
        writer.EndRecord();
    }
    writer.EndRecord(true);
    // An empty string means success, so a failure while closing is reported just like one while
    // opening.
    return writer.Close() ? std::string() : "cannot write";
}

// A mesh asset whose source is a 100,000-triangle FBX file, read as mesh loading reads it.
void BM_FbxLoadMeshAsset(benchmark::State& state)
{
    CHeadlessApp app;
    CFbxSceneLoader::InstallFactory();
    // Lives until the function returns, so the file is there for every iteration.
    QTemporaryDir dir;
    const std::string strPath = (dir.path() + "/grid.fbx").toStdString();
    const std::string strError = WriteGridFbx(strPath);
    if (!strError.empty())
    {
        state.SkipWithError(strError.c_str());
        return;
    }
    std::size_t uTriangles = 0;
    for (auto _ : state)
    {
        // A fresh mesh makes each iteration load from the start, and freeing it is timed as well.
        CAssets::SMesh mesh;
        mesh.m_vLods[0].Filename = strPath;
        if (!CAssets::LoadMesh(mesh, 0))
            state.SkipWithError("the mesh did not load");
        uTriangles = mesh.m_vLods[0].Indices.size() / 3;
    }
    state.counters["triangles"] = double(uTriangles);
}
BENCHMARK(BM_FbxLoadMeshAsset)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
} // namespace
