/*
 * Spreads the colour of drawn pixels over the undrawn ones, and moves colour and luminance between
 * rendered images. ComputeNearestOpaqueTexels turns an opacity image into a table of three
 * integers per pixel, which StreakImage and StreakImageColors then follow to copy whole pixels in
 * place. The caller keeps the table and can use it for several images of the same size. Nothing is
 * stored between calls, and the parallel loops give each thread rows or column bands of its own to
 * write.
 */
#include "geometry/textures/EdgeStreaking.h"

#include <Imath/half.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <limits>

namespace
{
// Rows count from 0, so -1 cannot be mistaken for one.
constexpr std::int32_t c_nNoSourceRow = -1;
constexpr std::int64_t knParallelPixels = 65536;

// Sources are always covered pixels, which are their own source, so copying in place is safe.
void CopyFromSources(std::uint8_t* pPixels, int nWidth, int nHeight, int nPitch, int nStride,
                     const std::vector<std::int32_t>& aMap)
{
    // A table made for a smaller image would be read past its end, so the image is left unchanged.
    if (nWidth <= 0 || nHeight <= 0 || aMap.size() < std::size_t(nWidth) * std::size_t(nHeight) * 3)
        return;
#pragma omp parallel for schedule(static) if (std::int64_t(nHeight) * nWidth >= knParallelPixels)
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x)
        {
            const std::int32_t* pCell = &aMap[(std::size_t(y) * nWidth + x) * 3];
            // Skipping these cells means no source pixel is written while another thread reads it,
            // and memcpy never gets the same address twice.
            if (pCell[0] == x && pCell[1] == y)
                continue;
            std::memcpy(&pPixels[std::size_t(y) * nPitch + std::size_t(x) * nStride],
                        &pPixels[std::size_t(pCell[1]) * nPitch + std::size_t(pCell[0]) * nStride], std::size_t(nStride));
        }
}

// Bytes from one pixel to the next: 3 for three 8-bit channels, 8 for four half floats.
int PixelStride(const SStreakImage& image)
{
    return image.m_nChannels * (image.m_bHalf ? 2 : 1);
}
} // namespace

void ComputeNearestOpaqueTexels(const std::uint8_t* pOpacity, int nWidth, int nHeight, std::vector<std::int32_t>& aMap)
{
    // Negative sizes count as 0, so they cannot wrap to a huge count; the map then comes back
    // empty.
    aMap.assign(std::size_t(std::max(nWidth, 0)) * std::size_t(std::max(nHeight, 0)) * 3, 0);
    if (nWidth <= 0 || nHeight <= 0)
        return;
    // An exact transform in two separable passes, each line on its own: no cell reads another
    // thread's work, so the map is the same for any number of threads and any timing.
    // Down each column: the nearest drawn row, the lower-numbered one where two are equally near.
    // Columns go in bands so that every step reads and writes along a row.
    constexpr int knBand = 64;
    // Rounded up: 130 columns make 3 bands, the last one 2 columns wide.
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
                // A green value of 65 is drawn, 64 is not. After this sweep a cell holds the last
                // drawn row at or before its own.
                if (pOpacity[(uRow + c) * 4 + 1] > 64)
                    anLast[c] = y;
                aNearestRow[uRow + c] = anLast[c];
            }
        }
        // Forgets the rows of the first sweep, which would otherwise count as lying ahead in the
        // second.
        std::fill(anLast, anLast + knBand, c_nNoSourceRow);
        for (int y = nHeight - 1; y >= 0; --y)
        {
            std::int32_t* pRow = &aNearestRow[std::size_t(y) * nWidth + x0];
            for (int c = 0; c < nColumns; ++c)
            {
                // Only a drawn pixel holds its own row here, so the opacity need not be read
                // again.
                if (pRow[c] == y)
                    anLast[c] = y;
                // The strict comparison keeps the lower row on a tie: with rows 2 and 6 drawn, row
                // 4 keeps 2 and row 5 takes 6.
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
        // Valid only for columns that have a source row; the -1 marker would pass for a real
        // distance.
        const auto Height = [pRows, y](int q) {
            const std::int64_t dy = pRows[q] - y;
            return dy * dy;
        };
        // Where the parabola of column q comes below the one of column p (p < q).
        const auto Crossing = [&Height](int p, int q) {
            // Columns 2 and 6 with height 0 both cross at (36 - 4) / 8 = 4.
            return (double(Height(q) + std::int64_t(q) * q) - double(Height(p) + std::int64_t(p) * p)) /
                   (2.0 * double(q - p));
        };
        // The two lists form one stack: each kept column and the x from which it is the nearest,
        // with starts strictly rising.
        std::vector<int> anColumns;
        std::vector<double> afStarts;
        anColumns.reserve(std::size_t(nWidth));
        afStarts.reserve(std::size_t(nWidth));
        for (int q = 0; q < nWidth; ++q)
        {
            if (pRows[q] == c_nNoSourceRow)
                continue;
            // The first column kept starts at minus infinity; crossings are finite, so that bottom
            // entry is never popped.
            double fStart = -std::numeric_limits<double>::infinity();
            while (!anColumns.empty())
            {
                fStart = Crossing(anColumns.back(), q);
                // A column overtaken at or before its own start is nowhere the nearest. With
                // heights 0, 25, 0 in columns 0, 1, 2, column 1 starts at 13, but column 2 crosses
                // it at -11, so it is dropped and column 2 starts at 1, its crossing with column
                // 0.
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
            // No column has a source, so the whole image has no drawn pixel; each cell names
            // itself and the copies change nothing.
            if (anColumns.empty())
            {
                pCell[0] = x;
                pCell[1] = y;
                pCell[2] = INT_MAX;
                continue;
            }
            // Since x only grows, k never steps back. A start equal to x already counts, so
            // between columns 2 and 6 at equal height pixel 4 takes column 6.
            while (k + 1 < anColumns.size() && afStarts[k + 1] <= double(x))
                ++k;
            const int q = anColumns[k];
            const std::int64_t dx = std::int64_t(x) - q;
            pCell[0] = q;
            pCell[1] = pRows[q];
            // Summed in 64 bits and capped, as the square can exceed what the cell holds.
            pCell[2] = std::int32_t(std::min<std::int64_t>(dx * dx + Height(q), INT_MAX));
        }
    }
}

void StreakImage(std::uint8_t* pPixels, int nWidth, int nHeight, const std::vector<std::int32_t>& aMap)
{
    CopyFromSources(pPixels, nWidth, nHeight, nWidth * 4, 4, aMap);
}

void BuildNearestCoverageTable(const std::uint8_t* pMask, int nWidth, int nHeight, std::vector<std::int32_t>& aTable)
{
    ComputeNearestOpaqueTexels(pMask, nWidth, nHeight, aTable);
}

// Works in two steps that must stay in this order: the division restores the colours, then the
// copy spreads the restored ones.
void StreakImageColors(const SStreakImage& image, const std::uint8_t* pMask, const std::vector<std::int32_t>& aTable)
{
    const int nWidth = image.m_nWidth;
    const int nHeight = image.m_nHeight;
    if (image.m_pBits == nullptr || pMask == nullptr || nWidth <= 0 || nHeight <= 0 ||
        aTable.size() < std::size_t(nWidth) * std::size_t(nHeight) * 3)
        return;
    const int nStride = PixelStride(image);
#pragma omp parallel for schedule(static) if (std::int64_t(nHeight) * nWidth >= knParallelPixels)
    for (int y = 0; y < nHeight; ++y)
    {
        std::uint8_t* pRow = image.m_pBits + std::size_t(y) * image.m_nPitch;
        const std::uint8_t* pMaskRow = pMask + std::size_t(y) * nWidth * 4;
        for (int x = 0; x < nWidth; ++x)
        {
            const float fCoverage = float(pMaskRow[x * 4 + 1]) / 255.0f;
            // Avoids a division by zero; such pixels get their colour from the copy below.
            if (!(fCoverage > 0.0f))
                continue;
            std::uint8_t* pPixel = pRow + std::size_t(x) * nStride;
            for (int c = 0; c < 3; ++c)
            {
                if (image.m_bHalf)
                {
                    Imath::half h;
                    // Copied through a local value, so the pixel address needs no alignment for
                    // half.
                    std::memcpy(&h, pPixel + c * 2, 2);
                    h = Imath::half(std::clamp(float(h) / fCoverage, 0.0f, 1.0f));
                    std::memcpy(pPixel + c * 2, &h, 2);
                }
                else
                {
                    // At coverage 128 a value of 100 becomes 199; 200 would become 398 and is held
                    // at 255 before it is narrowed to a byte.
                    const int n = int(float(pPixel[c]) / fCoverage);
                    pPixel[c] = std::uint8_t(n < 1 ? 0 : (n >= 255 ? 255 : n));
                }
            }
        }
    }
    // Moves whole pixels, so a fourth channel comes from the source pixel too.
    CopyFromSources(image.m_pBits, nWidth, nHeight, image.m_nPitch, nStride, aTable);
}

void MergeAlphaLuminance(const SStreakImage& alpha, const SStreakImage& colour)
{
    // Only the rectangle common to both images is touched.
    const int nWidth = std::min(alpha.m_nWidth, colour.m_nWidth);
    const int nHeight = std::min(alpha.m_nHeight, colour.m_nHeight);
    // Colour bytes are copied unconverted, so both images must have the same channel type, and the
    // target needs a fourth channel to write.
    if (alpha.m_pBits == nullptr || colour.m_pBits == nullptr || alpha.m_nChannels != 4 || alpha.m_bHalf != colour.m_bHalf)
        return;
    const int nAlphaStride = PixelStride(alpha);
    const int nColourStride = PixelStride(colour);
#pragma omp parallel for schedule(static) if (std::int64_t(nHeight) * nWidth >= knParallelPixels)
    for (int y = 0; y < nHeight; ++y)
    {
        std::uint8_t* pAlphaRow = alpha.m_pBits + std::size_t(y) * alpha.m_nPitch;
        const std::uint8_t* pColourRow = colour.m_pBits + std::size_t(y) * colour.m_nPitch;
        for (int x = 0; x < nWidth; ++x)
        {
            std::uint8_t* pTo = pAlphaRow + std::size_t(x) * nAlphaStride;
            const std::uint8_t* pFrom = pColourRow + std::size_t(x) * nColourStride;
            // Memory holds blue, green, red.
            if (alpha.m_bHalf)
            {
                Imath::half ah[3];
                std::memcpy(ah, pTo, 6);
                // Computed from the alpha render's own colours, which the copy two lines down
                // overwrites.
                const Imath::half hAlpha(0.07f * float(ah[0]) + 0.72f * float(ah[1]) + 0.21f * float(ah[2]));
                std::memcpy(pTo + 6, &hAlpha, 2);
                std::memcpy(pTo, pFrom, 6);
            }
            else
            {
                // Blue 10, green 100 and red 200 give 0.7 + 72 + 42 = 114.7, stored as 114.
                const float fLuminance = 0.07f * float(pTo[0]) + 0.72f * float(pTo[1]) + 0.21f * float(pTo[2]);
                pTo[3] = std::uint8_t(int(std::min(std::max(fLuminance, 0.0f), 255.0f)));
                std::memcpy(pTo, pFrom, 3);
            }
        }
    }
}

// The output's fourth byte stays as it was. The buffer must hold as many rows and columns as the
// render, since its size is not passed; a half-float render is ignored.
void CopyColorToOutput(const SStreakImage& colour, std::uint8_t* pOutput, int nOutputPitch)
{
    if (colour.m_pBits == nullptr || pOutput == nullptr || colour.m_bHalf)
        return;
    const int nStride = PixelStride(colour);
#pragma omp parallel for schedule(static) if (std::int64_t(colour.m_nHeight) * colour.m_nWidth >= knParallelPixels)
    for (int y = 0; y < colour.m_nHeight; ++y)
    {
        const std::uint8_t* pFrom = colour.m_pBits + std::size_t(y) * colour.m_nPitch;
        std::uint8_t* pTo = pOutput + std::size_t(y) * nOutputPitch;
        for (int x = 0; x < colour.m_nWidth; ++x)
            std::memcpy(pTo + std::size_t(x) * 4, pFrom + std::size_t(x) * nStride, 3);
    }
}
