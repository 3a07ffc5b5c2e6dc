/*
 * Measures 200 texture loads in three ways: the cost of queueing alone, queueing plus waiting for
 * all results, and plain loading in turn on the calling thread. Request(i) describes the same load
 * in all three, so the figures can be compared. The streamer benchmarks queue c_nRequests requests
 * and then drain exactly that many with TakeAll. Pixel buffers belong to the caller, who frees
 * them with delete[] after each step.
 */
#include "assets/CTextureStreamer.h"

#include <benchmark/benchmark.h>

#include <QColor>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr int c_nRequests = 200;
// With 200 requests over 8 files, each file is asked for 25 times.
constexpr int c_nImages = 8;

// Eight 1024 x 1024 PNG files of different colours, written once per process.
const std::vector<std::string>& ImagePaths()
{
    static std::unique_ptr<QTemporaryDir> s_pDir;
    static std::vector<std::string> s_astrPaths;
    if (!s_astrPaths.empty())
        return s_astrPaths;
    s_pDir = std::make_unique<QTemporaryDir>();
    for (int i = 0; i < c_nImages; ++i)
    {
        QImage image(1024, 1024, QImage::Format_RGB32);
        // The offsets 31 * i and 17 * i shift the red and green ramps, so no two files have the
        // same pixels.
        for (int y = 0; y < 1024; ++y)
            for (int x = 0; x < 1024; ++x)
                image.setPixel(x, y, qRgb((x + 31 * i) & 255, (y + 17 * i) & 255, (x ^ y) & 255));
        const QString strPath = s_pDir->filePath(QStringLiteral("map%1.png").arg(i));
        image.save(strPath, "PNG");
        s_astrPaths.push_back(strPath.toStdString());
    }
    return s_astrPaths;
}

// Builds the i-th load from its index alone: request 10 gets material 10, texture index 4 and the
// file map2.png.
STextureStreamRequest Request(int i)
{
    STextureStreamRequest request;
    request.MaterialID = i;
    request.TextureIndex = i % 6;
    request.MaxSize = 1024;
    request.SlotA = 0;
    request.SlotB = 1;
    request.FileA = ImagePaths()[size_t(i % c_nImages)];
    return request;
}

// Waits for every request to come back and frees the results.
void TakeAll(CTextureStreamer& streamer)
{
    // Counts only results actually taken and yields while none is ready. It ends after c_nRequests
    // of them, so a caller that queued fewer would wait here forever.
    for (int nDone = 0; nDone < c_nRequests;)
    {
        STextureStreamRequest done;
        if (streamer.TakeFinishedTexture(done))
        {
            delete[] done.Pixels;
            ++nDone;
        }
        else
            QThread::yieldCurrentThread();
    }
}

// The GUI thread's share: queueing 200 requests returns at once with placeholders; the time per
// call is the counter "per_request_ms". The loads then finish untimed.
void BM_RequestTextureOnTheGuiThread(benchmark::State& state)
{
    // Writes the files before timing starts; otherwise the first Request() call would do it inside
    // the loop.
    ImagePaths();
    double fWorstMs = 0.0;
    double fTotalMs = 0.0;
    int nCalls = 0;
    for (auto _ : state)
    {
        CTextureStreamer streamer;
        for (int i = 0; i < c_nRequests; ++i)
        {
            STextureStreamRequest request = Request(i);
            const auto start = std::chrono::steady_clock::now();
            streamer.RequestTexture(request, false);
            const auto end = std::chrono::steady_clock::now();
            const double fMs = std::chrono::duration<double, std::milli>(end - start).count();
            fWorstMs = std::max(fWorstMs, fMs);
            fTotalMs += fMs;
            ++nCalls;
            // Frees what the request holds right after queueing; the finished texture comes back
            // in a separate request that TakeAll frees.
            delete[] request.Pixels;
        }
        state.PauseTiming();
        TakeAll(streamer);
        state.ResumeTiming();
    }
    // Three iterations of 200 requests average over 600 calls; the lower bound of 1 rules out a
    // division by zero.
    state.counters["per_request_ms"] = fTotalMs / double(std::max(nCalls, 1));
    state.counters["worst_request_ms"] = fWorstMs;
}
BENCHMARK(BM_RequestTextureOnTheGuiThread)->Unit(benchmark::kMillisecond)->Iterations(3);

// All 200 through the streamer until the last one is handed back ...
void BM_StreamTwoHundredMaps(benchmark::State& state)
{
    ImagePaths();
    for (auto _ : state)
    {
        CTextureStreamer streamer;
        for (int i = 0; i < c_nRequests; ++i)
        {
            STextureStreamRequest request = Request(i);
            streamer.RequestTexture(request, false);
            delete[] request.Pixels;
        }
        // Draining stays inside the timing here, so the figure covers the loads themselves and not
        // just the queueing.
        TakeAll(streamer);
    }
}
BENCHMARK(BM_StreamTwoHundredMaps)->Unit(benchmark::kMillisecond)->Iterations(1);

// ... against the same loads one after another on the calling thread.
void BM_LoadTwoHundredMapsInTurn(benchmark::State& state)
{
    ImagePaths();
    for (auto _ : state)
    {
        for (int i = 0; i < c_nRequests; ++i)
        {
            STextureStreamRequest request = Request(i);
            LoadTextureRequest(request);
            delete[] request.Pixels;
        }
    }
}
BENCHMARK(BM_LoadTwoHundredMapsInTurn)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
