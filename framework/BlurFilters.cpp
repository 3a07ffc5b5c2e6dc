#include "framework/BlurFilters.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace
{
// Neighbouring lines filtered side by side, nLanes of them: pixel i of lane l (three floats) is
// at m_pFirst + i * m_nStride + l * 12 bytes. A row is one lane; columns go in strips of lanes, so
// that a vertical pass reads and writes whole cache lines instead of one pixel per row.
struct SLines
{
    std::uint8_t* m_pFirst;
    int m_nCount;
    std::size_t m_nStride;
    int m_nLanes;

    float* Pixel(int i) const { return reinterpret_cast<float*>(m_pFirst + std::size_t(i) * m_nStride); }
    std::size_t Values() const { return std::size_t(m_nLanes) * 3; }
};

// Columns per strip of a vertical pass: 192 bytes of each row, and the strip's copy stays in cache.
constexpr int knStripLanes = 16;

// Positions outside the line: modulo its length when wrapping, else its nearest end.
int EdgeIndex(int p, int n, bool bWrap)
{
    if (bWrap)
        return ((p % n) + n) % n;
    return std::clamp(p, 0, n - 1);
}

// The lines' unfiltered values, so that the pass can write its result in place.
void CopyLines(const SLines& lines, std::vector<float>& afSamples)
{
    const std::size_t nValues = lines.Values();
    afSamples.resize(std::size_t(lines.m_nCount) * nValues);
    for (int i = 0; i < lines.m_nCount; ++i)
        std::memcpy(&afSamples[std::size_t(i) * nValues], lines.Pixel(i), sizeof(float) * nValues);
}

// Each value keeps its own running sum, updated in the same order whatever the number of lanes.
// kLanes fixes the lane count for the compiler; 0 takes the lines' own (a narrower last strip).
template <int kLanes>
void BoxLines(const SLines& lines, int nRadius, bool bWrap, std::vector<float>& afSamples)
{
    const int n = lines.m_nCount;
    const int r = std::min(nRadius, n);
    const double dWeight = double(1.0f / float(2 * r + 1));
    const std::size_t nValues = kLanes > 0 ? std::size_t(kLanes) * 3 : lines.Values();
    CopyLines(lines, afSamples);
    double adSums[knStripLanes * 3] = {};
    for (int p = -r; p <= r; ++p)
    {
        const float* pSample = &afSamples[std::size_t(EdgeIndex(p, n, bWrap)) * nValues];
        for (std::size_t v = 0; v < nValues; ++v)
            adSums[v] += pSample[v];
    }
    for (int x = 0; x < n; ++x)
    {
        float* pOut = lines.Pixel(x);
        for (std::size_t v = 0; v < nValues; ++v)
            pOut[v] = float(adSums[v] * dWeight);
        const float* pIn = &afSamples[std::size_t(EdgeIndex(x + r + 1, n, bWrap)) * nValues];
        const float* pOld = &afSamples[std::size_t(EdgeIndex(x - r, n, bWrap)) * nValues];
        for (std::size_t v = 0; v < nValues; ++v)
            adSums[v] += double(pIn[v]) - double(pOld[v]);
    }
}

template <typename TSum, int kLanes>
void GaussianLines(const SLines& lines, const std::vector<float>& afKernel, bool bWrap, std::vector<float>& afSamples)
{
    const int n = lines.m_nCount;
    const int m = int(afKernel.size() / 2);
    const std::size_t nValues = kLanes > 0 ? std::size_t(kLanes) * 3 : lines.Values();
    CopyLines(lines, afSamples);
    for (int x = 0; x < n; ++x)
    {
        TSum aSums[knStripLanes * 3] = {};
        for (int k = 0; k <= 2 * m; ++k)
        {
            const float* pSample = &afSamples[std::size_t(EdgeIndex(x - m + k, n, bWrap)) * nValues];
            const float fWeight = afKernel[std::size_t(k)];
            for (std::size_t v = 0; v < nValues; ++v)
                aSums[v] += TSum(fWeight * pSample[v]);
        }
        float* pOut = lines.Pixel(x);
        for (std::size_t v = 0; v < nValues; ++v)
            pOut[v] = float(aSums[v]);
    }
}

// Both passes, rows and then strips of columns, each on one thread with samples of its own.
template <typename TLineFilter>
void Separable(float* pImage, int nWidth, int nHeight, int nPitch, bool bWrapX, bool bWrapY, const TLineFilter& filter)
{
    auto* pBytes = reinterpret_cast<std::uint8_t*>(pImage);
    const bool bParallel = std::int64_t(nWidth) * nHeight >= 16384;
    const int nStrips = (nWidth + knStripLanes - 1) / knStripLanes;
#pragma omp parallel if (bParallel)
    {
        std::vector<float> afSamples;
#pragma omp for schedule(static)
        for (int y = 0; y < nHeight; ++y)
            filter(std::integral_constant<int, 1>(),
                   SLines{pBytes + std::size_t(y) * std::size_t(nPitch), nWidth, sizeof(float) * 3, 1}, bWrapX,
                   afSamples);
#pragma omp for schedule(static)
        for (int nStrip = 0; nStrip < nStrips; ++nStrip)
        {
            const int x = nStrip * knStripLanes;
            const SLines strip{pBytes + std::size_t(x) * sizeof(float) * 3, nHeight, std::size_t(nPitch),
                               std::min(knStripLanes, nWidth - x)};
            if (strip.m_nLanes == knStripLanes)
                filter(std::integral_constant<int, knStripLanes>(), strip, bWrapY, afSamples);
            else
                filter(std::integral_constant<int, 0>(), strip, bWrapY, afSamples);
        }
    }
}

std::vector<float> GaussianKernel(float fSize, int nWidth, int nHeight)
{
    const float fSigma = fSize / 2.0f;
    const float fNorm = std::sqrt(6.2831855f * fSigma * fSigma);
    const int nLimit = std::min(nWidth, nHeight);
    std::vector<float> afHalf;
    for (int i = 0;; ++i)
    {
        const float fExponent = -float(i * i) / (2.0f * fSigma * fSigma);
        if (fExponent < -10.0f)
            break;
        afHalf.push_back(std::exp(fExponent) / fNorm);
        if (i + 1 >= nLimit)
            break;
    }
    float fSum = afHalf[0];
    for (std::size_t i = 1; i < afHalf.size(); ++i)
        fSum += 2.0f * afHalf[i];
    const int m = int(afHalf.size()) - 1;
    std::vector<float> afKernel(std::size_t(2 * m + 1));
    for (int i = 0; i <= m; ++i)
    {
        afKernel[std::size_t(m - i)] = afHalf[std::size_t(i)] / fSum;
        afKernel[std::size_t(m + i)] = afHalf[std::size_t(i)] / fSum;
    }
    return afKernel;
}

template <typename TSum>
void GaussianBlur(float fSize, float* pImage, int nWidth, int nHeight, int nPitch, bool bWrapX, bool bWrapY)
{
    if (!(fSize >= 0.00001f) || pImage == nullptr || nWidth <= 0 || nHeight <= 0)
        return;
    const std::vector<float> afKernel = GaussianKernel(fSize, nWidth, nHeight);
    Separable(pImage, nWidth, nHeight, nPitch, bWrapX, bWrapY,
              [&afKernel](auto lanes, const SLines& lines, bool bWrap, std::vector<float>& afSamples) {
                  GaussianLines<TSum, decltype(lanes)::value>(lines, afKernel, bWrap, afSamples);
              });
}
} // namespace

void BoxBlurRGBF(int nSize, float* pImage, int nWidth, int nHeight, int nPitch, bool bWrapX, bool bWrapY)
{
    if (nSize < 2 || pImage == nullptr || nWidth <= 0 || nHeight <= 0)
        return;
    const int nRadius = (nSize | 1) / 2;
    Separable(pImage, nWidth, nHeight, nPitch, bWrapX, bWrapY,
              [nRadius](auto lanes, const SLines& lines, bool bWrap, std::vector<float>& afSamples) {
                  BoxLines<decltype(lanes)::value>(lines, nRadius, bWrap, afSamples);
              });
}

void GaussianBlurRGBF(float fSize, float* pImage, int nWidth, int nHeight, int nPitch, bool bWrapX, bool bWrapY)
{
    GaussianBlur<float>(fSize, pImage, nWidth, nHeight, nPitch, bWrapX, bWrapY);
}

void GaussianBlurRGBFAccurate(float fSize, float* pImage, int nWidth, int nHeight, int nPitch, bool bWrapX,
                              bool bWrapY)
{
    GaussianBlur<double>(fSize, pImage, nWidth, nHeight, nPitch, bWrapX, bWrapY);
}
