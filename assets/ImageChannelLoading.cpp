/*
 * Turns one channel of an image file, or the alpha of a picture the caller passes in, into a grid
 * of floats from 0 to 1. LoadImageChannel drives the steps: load, shrink if a blur is wanted, pick
 * the channel, blur, hand over the array. The blur wraps around the edges, so a tiling image still
 * tiles. ContrastFactor stands apart and only converts a setting.
 */
#include "assets/ImageChannelLoading.h"

#include "framework/ZelImage.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

namespace
{

// Gaussian weights k(0), k(1), ... normalised so that k(0) + 2 * (k(1) + ...) is 1; the kernel
// stops where the curve falls below e^-10 of its peak, and never reaches a whole side.
std::vector<float> HalfKernel(float fSigma, uint32_t nShorterSide)
{
    // fSigma must be above 0, since it is a divisor; LoadImageChannel blurs only then. For fSigma
    // 2 the exponent passes -10 at i = 9, which leaves 9 weights, a reach of 8 texels to each
    // side.
    std::vector<float> afKernel;
    const double dTwoSigmaSquared = 2.0 * double(fSigma) * double(fSigma);
    for (uint32_t i = 0; i < nShorterSide; ++i)
    {
        const double dExponent = -double(i) * double(i) / dTwoSigmaSquared;
        if (dExponent < -10.0)
            break;
        afKernel.push_back(float(std::exp(dExponent) / (double(fSigma) * 2.5066283)));
    }
    // The centre weight counts once and the others twice, because Blur applies each of them at -d
    // and +d.
    double dTotal = afKernel.empty() ? 0.0 : afKernel[0];
    for (size_t i = 1; i < afKernel.size(); ++i)
        dTotal += 2.0 * afKernel[i];
    if (dTotal > 0.0)
    {
        for (float& fWeight : afKernel)
            fWeight = float(fWeight / dTotal);
    }
    return afKernel;
}

// Blurs rows into afPass, then columns back into pValues. The second buffer is needed because each
// sum reads neighbours that writing in place would already have changed.
void Blur(float* pValues, uint32_t nWidth, uint32_t nHeight, float fSigma)
{
    const std::vector<float> afKernel = HalfKernel(fSigma, std::min(nWidth, nHeight));
    if (afKernel.empty())
        return;
    const int nReach = int(afKernel.size()) - 1;
    const int nW = int(nWidth);
    const int nH = int(nHeight);
    std::vector<float> afPass(size_t(nWidth) * nHeight);

    // The reach is shorter than either side, so one wrap brings every index into range.
#pragma omp parallel for schedule(static) if (nH >= 64)
    for (int y = 0; y < nH; ++y)
    {
        const float* pRow = pValues + size_t(y) * nW;
        float* pOut = afPass.data() + size_t(y) * nW;
        for (int x = 0; x < nW; ++x)
        {
            float fSum = 0.0f;
            for (int d = -nReach; d <= nReach; ++d)
            {
                // In a row of 64, x = 0 with d = -8 gives -8 and wraps to column 56.
                int nColumn = x + d;
                if (nColumn < 0)
                    nColumn += nW;
                else if (nColumn >= nW)
                    nColumn -= nW;
                fSum += afKernel[size_t(std::abs(d))] * pRow[nColumn];
            }
            pOut[x] = fSum;
        }
    }
#pragma omp parallel for schedule(static) if (nW >= 64)
    for (int x = 0; x < nW; ++x)
    {
        // Each pass of the outer loop writes its own column only, so the columns can run in
        // parallel.
        for (int y = 0; y < nH; ++y)
        {
            float fSum = 0.0f;
            for (int d = -nReach; d <= nReach; ++d)
            {
                int nRow = y + d;
                if (nRow < 0)
                    nRow += nH;
                else if (nRow >= nH)
                    nRow -= nH;
                fSum += afKernel[size_t(std::abs(d))] * afPass[size_t(nRow) * nW + x];
            }
            pValues[size_t(y) * nW + x] = fSum;
        }
    }
}

// Reduces the image before a blur of fSigma: 10% per unit, sides even and at least 32.
void ReduceForBlur(ZelImage& image, float fSigma)
{
    const int nWidth = image.GetWidth();
    const int nHeight = image.GetHeight();
    if (nWidth <= 0 || nHeight <= 0)
        return;
    // For 1024 x 512 and fSigma 3 the scale is 0.7, giving 716 x 358. At fSigma 10 the first term
    // wins with 0.0625, giving 64 x 32. A side below 32 is enlarged.
    const double dScale = std::max(32.0 / double(std::min(nWidth, nHeight)), 1.0 - 0.1 * double(fSigma));
    auto Side = [dScale](int nSide) { return std::max(int(double(nSide) * dScale) / 2 * 2, 32); };
    // Without a resampler (a run without the main window) the blur works on the full image.
    image.Resize(Side(nWidth), Side(nHeight));
}

// Texels are stored blue first. Code 0 averages the three colours, 1 to 4 pick red, green, blue
// and alpha, and any other code reads as 0.
float ChannelValue(const uint8_t* pBGRA, int nChannel)
{
    switch (nChannel)
    {
    case 0: return (float(pBGRA[2]) + float(pBGRA[1]) + float(pBGRA[0])) / (3.0f * 255.0f);
    case 1: return pBGRA[2] / 255.0f;
    case 2: return pBGRA[1] / 255.0f;
    case 3: return pBGRA[0] / 255.0f;
    case 4: return pBGRA[3] / 255.0f;
    default: return 0.0f;
    }
}

} // namespace

// Continuous at 0, where both branches give 1; the positive side climbs four times as steeply.
float ContrastFactor(float fContrast)
{
    return fContrast < 0.0f ? fContrast + 1.0f : 4.0f * fContrast + 1.0f;
}

bool LoadImageChannel(float*& pSamples, uint32_t& nWidth, uint32_t& nHeight, const std::string& strFile, int nChannel,
                      float fSmooth, const uint8_t* pRgba, int nPictureWidth,
                      int nPictureHeight)
{
    // On entry pSamples must be null or an array from new[]. Clearing all outputs first means each
    // early return leaves null and zero sizes.
    delete[] pSamples;
    pSamples = nullptr;
    nWidth = 0;
    nHeight = 0;

    ZelImage image;
    // With a caller's picture the result of this load does not matter; size and samples then come
    // from the picture.
    const bool bLoaded = image.Load(strFile);
    if (pRgba == nullptr && !bLoaded)
        return false;
    // The later blur uses the same fSmooth on the reduced grid, where each texel covers more of
    // the image.
    if (fSmooth > 0.0f && pRgba == nullptr)
        ReduceForBlur(image, fSmooth);

    int nBytesPerPixel = image.GetChannels();
    int64_t nW = image.GetWidth();
    int64_t nH = image.GetHeight();
    if (pRgba != nullptr)
    {
        nBytesPerPixel = 4;
        nW = nPictureWidth;
        nH = nPictureHeight;
    }
    if (nW <= 1 || nH <= 1 || nBytesPerPixel <= 0)
        return false;
    if (pRgba == nullptr && nBytesPerPixel < 4)
        return false; // every channel code reads from 4-byte texels

    // The product is taken in 64 bits: 50000 x 50000 would overflow a 32-bit int.
    const uint64_t nCount = uint64_t(nW) * uint64_t(nH);
    std::unique_ptr<float[]> pGrid(new (std::nothrow) float[nCount]);
    if (!pGrid)
        return false;
    float* pValues = pGrid.get();
    const int nRows = int(nH);
    const int nColumns = int(nW);
#pragma omp parallel for schedule(static) if (nRows >= 64)
    for (int y = 0; y < nRows; ++y)
    {
        float* pOut = pValues + size_t(y) * nColumns;
        if (pRgba != nullptr)
        {
            const uint8_t* pLine = pRgba + size_t(y) * nColumns * 4;
            // nChannel is ignored for a caller's picture; the fourth byte is always the one read.
            for (int x = 0; x < nColumns; ++x)
                pOut[x] = pLine[4 * x + 3] / 255.0f;
        }
        else
        {
            const uint8_t* pLine = image.GetPixels() + size_t(y) * nColumns * nBytesPerPixel;
            for (int x = 0; x < nColumns; ++x)
                pOut[x] = ChannelValue(pLine + size_t(x) * nBytesPerPixel, nChannel);
        }
    }

    if (fSmooth > 0.0f)
        Blur(pValues, uint32_t(nW), uint32_t(nH), fSmooth);

    // Ownership passes to the caller, who frees the array with delete[] or passes it in again.
    pSamples = pGrid.release();
    nWidth = uint32_t(nW);
    nHeight = uint32_t(nH);
    return true;
}
