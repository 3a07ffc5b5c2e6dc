#include "framework/BlurFilters.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
// One row or column: nCount pixels of three floats, nStride bytes apart.
struct SLine
{
    std::uint8_t* m_pFirst;
    int m_nCount;
    std::size_t m_nStride;

    float* Pixel(int i) const { return reinterpret_cast<float*>(m_pFirst + std::size_t(i) * m_nStride); }
};

// Positions outside the line: modulo its length when wrapping, else its nearest end.
int EdgeIndex(int p, int n, bool bWrap)
{
    if (bWrap)
        return ((p % n) + n) % n;
    return std::clamp(p, 0, n - 1);
}

// The line's unfiltered values, so that the pass can write its result in place.
void CopyLine(const SLine& line, std::vector<float>& afSamples)
{
    afSamples.resize(std::size_t(line.m_nCount) * 3);
    for (int i = 0; i < line.m_nCount; ++i)
        std::memcpy(&afSamples[std::size_t(i) * 3], line.Pixel(i), sizeof(float) * 3);
}

void BoxLine(const SLine& line, int nRadius, bool bWrap, std::vector<float>& afSamples)
{
    const int n = line.m_nCount;
    const int r = std::min(nRadius, n);
    const double dWeight = double(1.0f / float(2 * r + 1));
    CopyLine(line, afSamples);
    double adSums[3] = {0.0, 0.0, 0.0};
    for (int p = -r; p <= r; ++p)
    {
        const float* pSample = &afSamples[std::size_t(EdgeIndex(p, n, bWrap)) * 3];
        for (int c = 0; c < 3; ++c)
            adSums[c] += pSample[c];
    }
    for (int x = 0; x < n; ++x)
    {
        float* pOut = line.Pixel(x);
        for (int c = 0; c < 3; ++c)
            pOut[c] = float(adSums[c] * dWeight);
        const float* pIn = &afSamples[std::size_t(EdgeIndex(x + r + 1, n, bWrap)) * 3];
        const float* pOld = &afSamples[std::size_t(EdgeIndex(x - r, n, bWrap)) * 3];
        for (int c = 0; c < 3; ++c)
            adSums[c] += double(pIn[c]) - double(pOld[c]);
    }
}

template <typename TSum>
void GaussianLine(const SLine& line, const std::vector<float>& afKernel, bool bWrap, std::vector<float>& afSamples)
{
    const int n = line.m_nCount;
    const int m = int(afKernel.size() / 2);
    CopyLine(line, afSamples);
    for (int x = 0; x < n; ++x)
    {
        TSum aSums[3] = {TSum(0), TSum(0), TSum(0)};
        for (int k = 0; k <= 2 * m; ++k)
        {
            const float* pSample = &afSamples[std::size_t(EdgeIndex(x - m + k, n, bWrap)) * 3];
            for (int c = 0; c < 3; ++c)
                aSums[c] += TSum(afKernel[std::size_t(k)] * pSample[c]);
        }
        float* pOut = line.Pixel(x);
        for (int c = 0; c < 3; ++c)
            pOut[c] = float(aSums[c]);
    }
}

// Both passes, rows and then columns, each line on one thread with samples of its own.
template <typename TLineFilter>
void Separable(float* pImage, int nWidth, int nHeight, int nPitch, bool bWrapX, bool bWrapY, const TLineFilter& filter)
{
    auto* pBytes = reinterpret_cast<std::uint8_t*>(pImage);
    const bool bParallel = std::int64_t(nWidth) * nHeight >= 16384;
#pragma omp parallel if (bParallel)
    {
        std::vector<float> afSamples;
#pragma omp for schedule(static)
        for (int y = 0; y < nHeight; ++y)
            filter(SLine{pBytes + std::size_t(y) * std::size_t(nPitch), nWidth, sizeof(float) * 3}, bWrapX, afSamples);
#pragma omp for schedule(static)
        for (int x = 0; x < nWidth; ++x)
            filter(SLine{pBytes + std::size_t(x) * sizeof(float) * 3, nHeight, std::size_t(nPitch)}, bWrapY, afSamples);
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
              [&afKernel](const SLine& line, bool bWrap, std::vector<float>& afSamples) {
                  GaussianLine<TSum>(line, afKernel, bWrap, afSamples);
              });
}
} // namespace

void BoxBlurRGBF(int nSize, float* pImage, int nWidth, int nHeight, int nPitch, bool bWrapX, bool bWrapY)
{
    if (nSize < 2 || pImage == nullptr || nWidth <= 0 || nHeight <= 0)
        return;
    const int nRadius = (nSize | 1) / 2;
    Separable(pImage, nWidth, nHeight, nPitch, bWrapX, bWrapY,
              [nRadius](const SLine& line, bool bWrap, std::vector<float>& afSamples) {
                  BoxLine(line, nRadius, bWrap, afSamples);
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
