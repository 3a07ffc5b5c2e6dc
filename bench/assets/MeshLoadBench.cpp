#include "assets/CAssets.h"
#include "assets/MeshFileReaders.h"
#include "assets/SMeshLod.h"
#include "framework/ZelConsoleApp.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace
{
// 1000 x 500 quads, two triangles each.
constexpr int knQuadsX = 1000;
constexpr int knQuadsY = 500;
constexpr int knTriangles = 2 * knQuadsX * knQuadsY;

// A gently waved grid with a position, texture coordinate and normal per vertex, written once per
// process; the directory and file go away at exit.
const std::string& GridObjPath()
{
    static std::unique_ptr<QTemporaryDir> s_pDir;
    static std::string s_strPath;
    if (!s_strPath.empty())
        return s_strPath;
    s_pDir = std::make_unique<QTemporaryDir>();
    if (!s_pDir->isValid())
        return s_strPath;
    const std::string strPath = s_pDir->filePath(QStringLiteral("grid.obj")).toStdString();
    std::FILE* pFile = std::fopen(strPath.c_str(), "wb");
    if (pFile == nullptr)
        return s_strPath;
    // A large buffer: the file is some tens of megabytes.
    static char s_acBuffer[1 << 20];
    std::setvbuf(pFile, s_acBuffer, _IOFBF, sizeof(s_acBuffer));
    std::fputs("# grid\no grid\n", pFile);
    for (int y = 0; y <= knQuadsY; ++y)
    {
        for (int x = 0; x <= knQuadsX; ++x)
        {
            const float fHeight = 0.05f * std::sin(0.02f * float(x)) * std::cos(0.03f * float(y));
            std::fprintf(pFile, "v %.5f %.5f %.5f\n", 0.01f * float(x), 0.01f * float(y), fHeight);
        }
    }
    for (int y = 0; y <= knQuadsY; ++y)
    {
        for (int x = 0; x <= knQuadsX; ++x)
            std::fprintf(pFile, "vt %.6f %.6f\n", float(x) / knQuadsX, float(y) / knQuadsY);
    }
    for (int y = 0; y <= knQuadsY; ++y)
    {
        for (int x = 0; x <= knQuadsX; ++x)
        {
            const float fSlopeX = 0.05f * 0.02f * std::cos(0.02f * float(x)) * std::cos(0.03f * float(y));
            const float fSlopeY = -0.05f * 0.03f * std::sin(0.02f * float(x)) * std::sin(0.03f * float(y));
            const float fLength = std::sqrt(fSlopeX * fSlopeX + fSlopeY * fSlopeY + 1.0f);
            std::fprintf(pFile, "vn %.5f %.5f %.5f\n", -fSlopeX / fLength, -fSlopeY / fLength, 1.0f / fLength);
        }
    }
    const int nRow = knQuadsX + 1;
    for (int y = 0; y < knQuadsY; ++y)
    {
        for (int x = 0; x < knQuadsX; ++x)
        {
            // OBJ indices start at 1.
            const int a = y * nRow + x + 1;
            const int b = a + 1;
            const int c = a + nRow + 1;
            const int d = a + nRow;
            std::fprintf(pFile, "f %d/%d/%d %d/%d/%d %d/%d/%d\n", a, a, a, b, b, b, c, c, c);
            std::fprintf(pFile, "f %d/%d/%d %d/%d/%d %d/%d/%d\n", a, a, a, c, c, c, d, d, d);
        }
    }
    if (std::fclose(pFile) == 0)
        s_strPath = strPath;
    return s_strPath;
}
} // namespace

// Reading a 1,000,000-triangle OBJ file into one mesh level: parsing, welding and face lists.
static void BM_LoadObjMesh(benchmark::State& state)
{
    ZelConsoleApp app;
    const std::string& strPath = GridObjPath();
    if (strPath.empty())
    {
        state.SkipWithError("could not write the OBJ file");
        return;
    }
    std::size_t nTriangles = 0;
    for (auto _ : state)
    {
        CAssets::SMeshLod lod;
        lod.Filename = strPath;
        ReadMeshFile(strPath, lod);
        nTriangles = lod.Indices.size() / 3;
        benchmark::DoNotOptimize(lod.Vertices.data());
        // Freeing the level is part of what a reload costs, so it stays in the timed loop.
    }
    if (nTriangles != std::size_t(knTriangles))
        state.SkipWithError("the reader did not build every triangle");
    state.SetItemsProcessed(state.iterations() * knTriangles);
    state.counters["vertices_k"] = 0.001 * double((knQuadsX + 1) * (knQuadsY + 1));
}
BENCHMARK(BM_LoadObjMesh)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same file through the asset library's level loading, which also reorients, normalises and
// derives the surface data.
static void BM_LoadObjMeshAsset(benchmark::State& state)
{
    ZelConsoleApp app;
    const std::string& strPath = GridObjPath();
    if (strPath.empty())
    {
        state.SkipWithError("could not write the OBJ file");
        return;
    }
    bool bLoaded = true;
    for (auto _ : state)
    {
        CAssets::SMesh mesh;
        if (mesh.m_vLods.empty())
            mesh.m_vLods.resize(1);
        mesh.m_vLods[0].Filename = strPath;
        bLoaded = CAssets::LoadMesh(mesh, 0) && bLoaded;
        benchmark::DoNotOptimize(mesh.m_vLods[0].Vertices.data());
    }
    if (!bLoaded)
        state.SkipWithError("the mesh did not load");
    state.SetItemsProcessed(state.iterations() * knTriangles);
}
BENCHMARK(BM_LoadObjMeshAsset)->Unit(benchmark::kMillisecond)->Iterations(3);
