/*
 * Times the PNG encoding of two sample colour maps, read from disk and converted to 24 bits before
 * the clock starts.
 */
#include "geometry/textures/PngTextureEncoding.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <FreeImage.h>

#include <string>

#include <benchmark/benchmark.h>

namespace
{
// A sample's colour map as the export hands it over: 24 bits, 512 x 512.
void BM_EncodePngTexture(benchmark::State& state, const char* pMap)
{
    // The samples are found from the program's own folder, so the working directory does not
    // matter: /x/bin leads to /x/samples.
    const QString strFolder = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    const std::string strPath = QDir::cleanPath(strFolder + "/../samples/" + QLatin1String(pMap)).toStdString();
    FIBITMAP* pLoaded = FreeImage_Load(FIF_PNG, strPath.c_str(), 0);
    FIBITMAP* pBitmap = pLoaded != nullptr ? FreeImage_ConvertTo24Bits(pLoaded) : nullptr;
    FreeImage_Unload(pLoaded);
    // A failed load and a failed conversion both end here as null.
    if (pBitmap == nullptr)
    {
        state.SkipWithError("the sample map could not be read");
        return;
    }
    std::size_t uBytes = 0;
    for (auto _ : state)
    {
        // A new string each time keeps its allocation within the measured work.
        std::string strPng;
        if (!EncodePngTexture(pBitmap, strPng))
        {
            state.SkipWithError("the map was not encoded");
            // Leaving the loop, not the function, still frees the bitmap below.
            break;
        }
        uBytes = strPng.size();
    }
    state.counters["bytes"] = double(uBytes);
    FreeImage_Unload(pBitmap);
}
} // namespace

BENCHMARK_CAPTURE(BM_EncodePngTexture, Grass_blade, "Games/Grass_blade.png")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_EncodePngTexture, Linden_bark, "Games/Linden_bark.png")->Unit(benchmark::kMillisecond)->UseRealTime();
