#include "geometry/textures/EdgeStreaking.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>

namespace
{
constexpr std::uint64_t c_uStreakNoSource = ~std::uint64_t(0);

std::int64_t StreakSquaredDistance(std::uint64_t uSource, int x, int y)
{
    const std::int64_t dx = std::int64_t(std::uint32_t(uSource >> 32)) - x;
    const std::int64_t dy = std::int64_t(std::uint32_t(uSource)) - y;
    return dx * dx + dy * dy;
}
} // namespace

void ComputeNearestOpaqueTexels(const std::uint8_t* pOpacity, int nWidth, int nHeight, std::vector<std::int32_t>& aMap)
{
    aMap.assign(std::size_t(std::max(nWidth, 0)) * std::size_t(std::max(nHeight, 0)) * 3, 0);
    if (nWidth <= 0 || nHeight <= 0)
        return;
    // Each cell's source is one word, so a thread reading a neighbour that another thread is
    // updating sees the old or the new source, never half of each; distances follow from it.
    std::vector<std::uint64_t> aSources(std::size_t(nWidth) * std::size_t(nHeight));
#pragma omp parallel for schedule(static) if (std::int64_t(nHeight) * nWidth >= 65536)
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x)
        {
            const std::size_t i = std::size_t(y) * nWidth + x;
            aSources[i] = pOpacity[i * 4 + 1] > 64 ? (std::uint64_t(std::uint32_t(x)) << 32) | std::uint32_t(y)
                                                   : c_uStreakNoSource;
        }
    static const int s_anNeighbourOffsets[8][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    // Sixteen alternating sweeps instead of an exact distance transform; only ties between equally
    // near sources depend on timing.
    for (int nSweep = 0; nSweep < 16; ++nSweep)
    {
        const bool bRowsUp = (nSweep % 4) / 2 == 1;
        const bool bColumnsUp = nSweep % 2 == 1;
#pragma omp parallel for schedule(static) if (std::int64_t(nHeight) * nWidth >= 65536)
        for (int r = 0; r < nHeight; ++r)
        {
            const int y = bRowsUp ? r : nHeight - 1 - r;
            for (int c = 0; c < nWidth; ++c)
            {
                const int x = bColumnsUp ? c : nWidth - 1 - c;
                std::atomic_ref<std::uint64_t> cell(aSources[std::size_t(y) * nWidth + x]);
                std::uint64_t uBest = cell.load(std::memory_order_relaxed);
                std::int64_t nBest = uBest == c_uStreakNoSource ? std::int64_t(INT_MAX) : StreakSquaredDistance(uBest, x, y);
                if (nBest < 2)
                    continue;
                for (const auto& anOffset : s_anNeighbourOffsets)
                {
                    const int nx = x + anOffset[0];
                    const int ny = y + anOffset[1];
                    if (nx < 0 || ny < 0 || nx >= nWidth || ny >= nHeight)
                        continue;
                    const std::uint64_t uSource =
                        std::atomic_ref<std::uint64_t>(aSources[std::size_t(ny) * nWidth + nx]).load(std::memory_order_relaxed);
                    if (uSource == c_uStreakNoSource)
                        continue;
                    const std::int64_t d = StreakSquaredDistance(uSource, x, y);
                    if (d < nBest)
                    {
                        uBest = uSource;
                        nBest = d;
                    }
                }
                cell.store(uBest, std::memory_order_relaxed);
            }
        }
    }
#pragma omp parallel for schedule(static) if (std::int64_t(nHeight) * nWidth >= 65536)
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x)
        {
            const std::size_t i = std::size_t(y) * nWidth + x;
            std::int32_t* pCell = &aMap[i * 3];
            const std::uint64_t uSource = aSources[i];
            pCell[0] = uSource == c_uStreakNoSource ? x : std::int32_t(std::uint32_t(uSource >> 32));
            pCell[1] = uSource == c_uStreakNoSource ? y : std::int32_t(std::uint32_t(uSource));
            pCell[2] = uSource == c_uStreakNoSource ? INT_MAX : std::int32_t(std::min<std::int64_t>(StreakSquaredDistance(uSource, x, y), INT_MAX));
        }
}

void StreakImage(std::uint8_t* pPixels, int nWidth, int nHeight, const std::vector<std::int32_t>& aMap)
{
    if (nWidth <= 0 || nHeight <= 0 || aMap.size() < std::size_t(nWidth) * std::size_t(nHeight) * 3)
        return;
    // Sources are always opaque pixels, which are their own source, so copying in place is safe.
#pragma omp parallel for schedule(static) if (std::int64_t(nHeight) * nWidth >= 65536)
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x)
        {
            const std::int32_t* pCell = &aMap[(std::size_t(y) * nWidth + x) * 3];
            if (pCell[0] == x && pCell[1] == y)
                continue;
            std::memcpy(&pPixels[(std::size_t(y) * nWidth + x) * 4],
                        &pPixels[(std::size_t(pCell[1]) * nWidth + pCell[0]) * 4], 4);
        }
}
