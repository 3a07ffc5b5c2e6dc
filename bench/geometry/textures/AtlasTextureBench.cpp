/*
 * Times the making of one texture atlas from start to finish: packing 600 pseudo-random charts,
 * painting them into a 32-bit image and writing that image to a temporary file. The packer's
 * offsets and extents, as fractions of the atlas, decide which pixels are painted, so packing has
 * to come first. The image is allocated once and cleared in each iteration.
 */
#include "geometry/textures/AtlasPacker.h"
#include "geometry/textures/SAtlasRect.h"
#include "geometry/textures/STextureExportRecord.h"
#include "geometry/textures/TextureFileWriter.h"

#include <QTemporaryDir>

#include <FreeImage.h>
#include <omp.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

namespace
{
constexpr int knAtlasBenchSide = 4096;
constexpr int knAtlasBenchCharts = 600;

// Charts of a tree's atlas: a few large bark charts and many small leaf and frond charts.
std::vector<SAtlasRect> MakeAtlasBenchCharts()
{
    std::vector<SAtlasRect> aRects(knAtlasBenchCharts);
    // A fixed seed and unsigned arithmetic that wraps at 32 bits give the same charts in every
    // run, so timings can be compared.
    std::uint32_t u = 12345;
    for (SAtlasRect& rect : aRects)
    {
        u = u * 1664525u + 1013904223u;
        // About one chart in ten is four times as large: sides of 0.8 to 4.76 instead of 0.2 to
        // 1.19.
        const float fScale = (u >> 8) % 10 == 0 ? 4.0f : 1.0f;
        rect.m_vSize[0] = fScale * (0.2f + float((u >> 12) % 100) / 100.0f);
        rect.m_vSize[1] = fScale * (0.2f + float((u >> 20) % 100) / 100.0f);
    }
    return aRects;
}

// Packs the charts, paints each into a 4096 x 4096 atlas and writes it as DXT5 with its mip chain.
void BM_AtlasPackAndCompress(benchmark::State& state)
{
    const int nThreads = state.range(0) == 0 ? omp_get_num_procs() : int(state.range(0));
    const int nOldThreads = omp_get_max_threads();
    omp_set_num_threads(nThreads);
    QTemporaryDir dir;
    const std::string strPath = (dir.path() + "/atlas.dds").toStdString();
    FIBITMAP* pAtlas = FreeImage_Allocate(knAtlasBenchSide, knAtlasBenchSide, 32);
    for (auto _ : state)
    {
        std::vector<SAtlasRect> aRects = MakeAtlasBenchCharts();
        PackAtlasRects(aRects);
        for (int y = 0; y < knAtlasBenchSide; ++y)
            std::fill_n(FreeImage_GetScanLine(pAtlas, y), knAtlasBenchSide * 4, BYTE(0));
        for (std::size_t i = 0; i < aRects.size(); ++i)
        {
            const SAtlasRect& r = aRects[i];
            // Fractions become pixels: an offset of 0.25 with an extent of 0.125 covers 1024 up
            // to, but not including, 1536. The far edges are clamped to the atlas side, so
            // rounding cannot write past the image.
            const int x0 = int(r.m_vAtlasOffset[0] * knAtlasBenchSide);
            const int y0 = int(r.m_vAtlasOffset[1] * knAtlasBenchSide);
            const int x1 = std::min(knAtlasBenchSide, int((r.m_vAtlasOffset[0] + r.m_vAtlasExtent[0]) * knAtlasBenchSide));
            const int y1 = std::min(knAtlasBenchSide, int((r.m_vAtlasOffset[1] + r.m_vAtlasExtent[1]) * knAtlasBenchSide));
#pragma omp parallel for schedule(static)
            // Each row belongs to one thread, so no two threads write the same bytes.
            for (int y = y0; y < y1; ++y)
            {
                BYTE* p = FreeImage_GetScanLine(pAtlas, y);
                for (int x = x0; x < x1; ++x)
                {
                    // The cast keeps the low 8 bits, so the pattern repeats every 256 pixels:
                    // chart 10 starts at 370 - 256 = 114 for x = 0.
                    p[4 * x + 0] = BYTE(i * 37 + x);
                    p[4 * x + 1] = BYTE(i * 11 + y);
                    p[4 * x + 2] = BYTE(i * 5);
                    p[4 * x + 3] = 255;
                }
            }
        }
        STextureExportRecord record;
        const bool bWritten = WriteTextureFile(pAtlas, strPath, TextureUsageAlphaIsOpacity, record);
        benchmark::DoNotOptimize(bWritten);
    }
    FreeImage_Unload(pAtlas);
    state.counters["threads"] = nThreads;
    state.counters["charts"] = knAtlasBenchCharts;
    omp_set_num_threads(nOldThreads);
}
} // namespace
BENCHMARK(BM_AtlasPackAndCompress)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
