#include "geometry/textures/EdgeStreaking.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <limits>

namespace
{
constexpr std::int32_t c_nNoSourceRow = -1;
} // namespace

void ComputeNearestOpaqueTexels(const std::uint8_t* pOpacity, int nWidth, int nHeight, std::vector<std::int32_t>& aMap)
{
    aMap.assign(std::size_t(std::max(nWidth, 0)) * std::size_t(std::max(nHeight, 0)) * 3, 0);
    if (nWidth <= 0 || nHeight <= 0)
        return;
    // An exact transform in two separable passes, each line on its own: no cell reads another
    // thread's work, so the map is the same for any number of threads and any timing.
    // Down each column: the nearest drawn row, the lower-numbered one where two are equally near.
    // Columns go in bands so that every step reads and writes along a row.
    constexpr int knBand = 64;
    const int nBands = (nWidth + knBand - 1) / knBand;
    std::vector<std::int32_t> aNearestRow(std::size_t(nWidth) * std::size_t(nHeight));
#pragma omp parallel for schedule(static) if (std::int64_t(nHeight) * nWidth >= 65536)
    for (int b = 0; b < nBands; ++b)
    {
        const int x0 = b * knBand;
        const int nColumns = std::min(knBand, nWidth - x0);
        std::int32_t anLast[knBand];
        std::fill(anLast, anLast + knBand, c_nNoSourceRow);
        for (int y = 0; y < nHeight; ++y)
        {
            const std::size_t uRow = std::size_t(y) * nWidth + x0;
            for (int c = 0; c < nColumns; ++c)
            {
                if (pOpacity[(uRow + c) * 4 + 1] > 64)
                    anLast[c] = y;
                aNearestRow[uRow + c] = anLast[c];
            }
        }
        std::fill(anLast, anLast + knBand, c_nNoSourceRow);
        for (int y = nHeight - 1; y >= 0; --y)
        {
            std::int32_t* pRow = &aNearestRow[std::size_t(y) * nWidth + x0];
            for (int c = 0; c < nColumns; ++c)
            {
                if (pRow[c] == y)
                    anLast[c] = y;
                if (anLast[c] != c_nNoSourceRow && (pRow[c] == c_nNoSourceRow || anLast[c] - y < y - pRow[c]))
                    pRow[c] = anLast[c];
            }
        }
    }
    // Along each row: the lower envelope of the columns' parabolas (x - q)^2 + dy(q)^2.
#pragma omp parallel for schedule(static) if (std::int64_t(nHeight) * nWidth >= 65536)
    for (int y = 0; y < nHeight; ++y)
    {
        const std::int32_t* pRows = &aNearestRow[std::size_t(y) * nWidth];
        const auto Height = [pRows, y](int q) {
            const std::int64_t dy = pRows[q] - y;
            return dy * dy;
        };
        // Where the parabola of column q comes below the one of column p (p < q).
        const auto Crossing = [&Height](int p, int q) {
            return (double(Height(q) + std::int64_t(q) * q) - double(Height(p) + std::int64_t(p) * p)) /
                   (2.0 * double(q - p));
        };
        std::vector<int> anColumns;
        std::vector<double> afStarts;
        anColumns.reserve(std::size_t(nWidth));
        afStarts.reserve(std::size_t(nWidth));
        for (int q = 0; q < nWidth; ++q)
        {
            if (pRows[q] == c_nNoSourceRow)
                continue;
            double fStart = -std::numeric_limits<double>::infinity();
            while (!anColumns.empty())
            {
                fStart = Crossing(anColumns.back(), q);
                if (fStart > afStarts.back())
                    break;
                anColumns.pop_back();
                afStarts.pop_back();
                fStart = -std::numeric_limits<double>::infinity();
            }
            anColumns.push_back(q);
            afStarts.push_back(fStart);
        }
        std::size_t k = 0;
        for (int x = 0; x < nWidth; ++x)
        {
            std::int32_t* pCell = &aMap[(std::size_t(y) * nWidth + x) * 3];
            if (anColumns.empty())
            {
                pCell[0] = x;
                pCell[1] = y;
                pCell[2] = INT_MAX;
                continue;
            }
            while (k + 1 < anColumns.size() && afStarts[k + 1] <= double(x))
                ++k;
            const int q = anColumns[k];
            const std::int64_t dx = std::int64_t(x) - q;
            pCell[0] = q;
            pCell[1] = pRows[q];
            pCell[2] = std::int32_t(std::min<std::int64_t>(dx * dx + Height(q), INT_MAX));
        }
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
