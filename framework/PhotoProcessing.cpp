/*
 * Turns rendered float RGB pictures and their depth into finished 8-bit photos. Aperture samples
 * give the eye offsets for a depth-of-field render, FinishPhotoFocus averages the summed result,
 * and ProcessPhoto makes the optional bloom, gathers its factors in one struct and grades the rows
 * in chunks. Colour pictures have a row pitch in bytes, while blur, bloom and depth buffers are
 * packed without padding. PhotoToneMap shares its curves with the grading, but the gamma
 * polynomial is written out both in PhotoEncodeGamma and in GradeChunk, so the two must change
 * together.
 */
#include "framework/PhotoProcessing.h"

#include "framework/BlurFilters.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
constexpr float kfPi = 3.14159265358979f;
// Row loops go parallel only where the rows pay for the team.
constexpr int knParallelRows = 16;

// The pitch counts bytes, hence the step through a byte pointer; both factors are widened first so
// that the offset of a large picture does not overflow int.
float* Row(float* pImage, int nPitch, int i)
{
    return reinterpret_cast<float*>(reinterpret_cast<std::uint8_t*>(pImage) + std::size_t(nPitch) * std::size_t(i));
}

const float* Row(const float* pImage, int nPitch, int i)
{
    return reinterpret_cast<const float*>(reinterpret_cast<const std::uint8_t*>(pImage) +
                                          std::size_t(nPitch) * std::size_t(i));
}

// b ? x : y on the bits, so that both sides may be worked out first and the loop stays vector.
inline float Select(bool b, float x, float y)
{
    // True gives 0 - 1, all bits set, which keeps x; false gives 0, which keeps y. The side not
    // chosen may even be NaN without touching the result.
    const std::uint32_t uMask = 0u - std::uint32_t(b);
    return std::bit_cast<float>((std::bit_cast<std::uint32_t>(x) & uMask) | (std::bit_cast<std::uint32_t>(y) & ~uMask));
}

// The angle in degrees between two vectors; 0 when either has no length.
float AngleBetween(float ax, float ay, float bx, float by)
{
    const float fLengths = std::sqrt(ax * ax + ay * ay) * std::sqrt(bx * bx + by * by);
    if (fLengths <= 0.0f)
        return 0.0f;
    // Rounding can carry the cosine slightly past 1 or -1, where acos would return NaN; the two
    // tests below catch that.
    const float fCos = (ax * bx + ay * by) / fLengths;
    if (fCos >= 1.0f)
        return 0.0f;
    if (fCos <= -1.0f)
        return 180.0f;
    return std::acos(fCos) * 180.0f / kfPi;
}

// Tests a point of the square from -1 to 1 against the aperture's shape. Numbers outside the
// table's polygons fall back to the unit circle, which also keeps the table index in range.
bool InAperture(int nAperture, float x, float y)
{
    if (nAperture <= PHOTO_APERTURE_CIRCLE || nAperture >= PHOTO_APERTURE_COUNT)
        return std::sqrt(x * x + y * y) <= 1.0f;
    static constexpr int kanSides[PHOTO_APERTURE_COUNT] = {0, 8, 7, 6, 5, 4, 3};
    const int k = kanSides[nAperture];
    // Inside a convex polygon the corners' angles seen from the point add up to a full turn.
    float fSum = 0.0f;
    for (int m = 0; m < k; ++m)
    {
        const float a0 = 2.0f * kfPi * float(m) / float(k);
        const float a1 = 2.0f * kfPi * float(m + 1) / float(k);
        // For a square seen from its centre the four corners add 90 degrees each, 360 in all; from
        // a point outside the sum stays smaller. The tolerance below absorbs the rounding of acos.
        fSum += AngleBetween(std::cos(a0) - x, std::sin(a0) - y, std::cos(a1) - x, std::sin(a1) - y);
    }
    return std::fabs(fSum - 360.0f) <= 0.01f;
}

// The sRGB decoding curve in its two pieces. It serves the sepia colour, while
// PhotoDisplayToLinear uses a plain power of 2.2 for pictures.
float SrgbToLinear(float c)
{
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

// Levels off at 2.51 / 2.43, about 1.033, for large x. Times its white scale that passes 1, so the
// caller has to clamp.
float Aces(float x)
{
    return x * (2.51f * x + 0.03f) / (x * (2.43f * x + 0.59f) + 0.14f);
}

// The subtraction at the end is the fraction's value at y = 0 (0.004 / 0.06), which brings black
// back to about 0.
float Uncharted(float y)
{
    return (y * (0.15f * y + 0.05f) + 0.004f) / (y * (0.15f * y + 0.5f) + 0.06f) - 0.06666666f;
}

constexpr float kfToneScale = 1.4166666f;

float ToneMapScaled(int nTonemapper, float K, float x, float fLuminance);

// Each factor is the reciprocal of its curve at the argument 2.4, so that this argument comes out
// as 1. For Reinhard 2.4 / 3.4 = 0.70588, and 1 / 0.70588 = 1.41667, which happens to equal the
// tone scale. It is kept apart from the curves so that a whole photo needs it once.
float WhiteScale(int nTonemapper)
{
    switch (nTonemapper)
    {
    case PHOTO_TONEMAP_ACES:
    case PHOTO_TONEMAP_ACES_LUMINANCE:
        return 1.0704218f;
    case PHOTO_TONEMAP_UNREAL:
        return 1.0f / std::pow(0.95718205f, 2.2f);
    case PHOTO_TONEMAP_UNCHARTED:
        return 2.5094516f;
    case PHOTO_TONEMAP_REINHARD:
    case PHOTO_TONEMAP_REINHARD_LUMINANCE:
        return kfToneScale;
    default:
        return 1.0f;
    }
}
} // namespace

// The result is a half-width: PhotoApertureSamples tries (2n + 1) squared points for it. A side of
// 1920 with blur 0.1 gives 43.8 * 0.1 * 8 = 35 for a preview and 70 otherwise, thus up to 141 *
// 141 samples. No blur still gives 1.
int PhotoSampleGridSize(int nWidth, int nRenderHeight, float fFocusBlur, bool bPreview)
{
    int n = int(std::floor(std::sqrt(float(std::max(nWidth, nRenderHeight))) * fFocusBlur * 8.0f));
    if (!bPreview)
        n *= 2;
    return std::max(n, 1);
}

// The smallest power of two from 256 up that reaches twice the longer side, capped at 16384: a
// side of 1920 asks for 3840 and gets 4096.
int PhotoPreviewShadowMapSize(int nWidth, int nRenderHeight)
{
    const int nWanted = 2 * std::max(nWidth, nRenderHeight);
    int nSize = 256;
    while (nSize < nWanted && nSize < (1 << 14))
        nSize *= 2;
    return nSize;
}

// Walks a regular grid and keeps the points inside the aperture. Grid 1 with the circle keeps five
// of nine: the centre and the four points on the axes.
std::vector<SPhotoSample> PhotoApertureSamples(int nAperture, int nGrid, int nWidth, int nRenderHeight)
{
    std::vector<SPhotoSample> aSamples;
    const int n = std::max(nGrid, 1);
    for (int j = -n; j <= n; ++j)
        for (int i = -n; i <= n; ++i)
        {
            SPhotoSample sample{float(i) / float(n), float(j) / float(n)};
            if (!InAperture(nAperture, sample.m_fX, sample.m_fY))
                continue;
            // The shape is tested before this scaling, on the square grid. Afterwards the offset
            // along the longer side shrinks by the aspect: at 1920 x 1080, x is multiplied by
            // 0.5625. The width test below keeps an empty size from dividing by zero.
            if (nWidth < nRenderHeight)
                sample.m_fY *= float(nWidth) / float(nRenderHeight);
            else if (nWidth > 0)
                sample.m_fX *= float(nRenderHeight) / float(nWidth);
            aSamples.push_back(sample);
        }
    return aSamples;
}

// Replaces window depths from 0 to 1 of a perspective projection by eye distances, in place, so it
// must run once per buffer. Depth 0 gives fNear and 1 gives fFar; with near 1 and far 100, depth
// 0.5 gives 200 / 101 = 1.98.
void LinearizePhotoDepth(float* pDepth, std::int64_t nCount, float fNear, float fFar)
{
    const float fTwoNearFar = 2.0f * fNear * fFar;
#pragma omp parallel for schedule(static) if (nCount >= 65536)
    for (std::int64_t i = 0; i < nCount; ++i)
        pDepth[i] = fTwoNearFar / (fFar + fNear - (2.0f * pDepth[i] - 1.0f) * (fFar - fNear));
}

// Takes the sum of nSamples renders in pColour and leaves their average, mixed with a slightly
// blurred copy where the depth is out of focus. Depth must already be linear. False means that the
// copy could not be allocated, with pColour still unchanged.
bool FinishPhotoFocus(float* pColour, int nWidth, int nHeight, int nPitch, const float* pDepth, int nDepthWidth,
                      int nDepthHeight, float fFocusDistance, float fFocusRangePower, int nSamples)
{
    if (nWidth <= 0 || nHeight <= 0)
        return true;
    const int nBlurPitch = nWidth * 3 * int(sizeof(float));
    std::vector<float> afBlurred;
    try
    {
        afBlurred.resize(std::size_t(nWidth) * std::size_t(nHeight) * 3);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    // The copy is packed while the source rows may be padded, so they are copied one by one.
    for (int i = 0; i < nHeight; ++i)
        std::memcpy(&afBlurred[std::size_t(i) * std::size_t(nWidth) * 3], Row(pColour, nPitch, i),
                    std::size_t(nBlurPitch));
    GaussianBlurRGBF(2.0f, afBlurred.data(), nWidth, nHeight, nBlurPitch, false, false);

    const float fScale = 1.0f / float(std::max(nSamples, 1));
#pragma omp parallel for schedule(static) if (nHeight >= knParallelRows)
    for (int i = 0; i < nHeight; ++i)
    {
        float* pRow = Row(pColour, nPitch, i);
        const float* pBlurRow = &afBlurred[std::size_t(i) * std::size_t(nWidth) * 3];
        // The depth map may differ in size, so the nearest lower row is taken: row 100 of 1080
        // reads row 50 of 540. The product is formed in 64 bits to avoid overflow. With no depth
        // rows this is -1, which the test below keeps from being used.
        const int nDepthRow = std::min(int(std::int64_t(i) * nDepthHeight / nHeight), nDepthHeight - 1);
        for (int j = 0; j < nWidth; ++j)
        {
            // The share of the blurred copy; without depth it stays 1. With focus at 10, a
            // distance of 10 gives 0, 20 gives 0.5 and 5 or less gives 1, before the power shapes
            // the falloff.
            float t = 1.0f;
            if (pDepth != nullptr && nDepthWidth > 0 && nDepthHeight > 0)
            {
                const int nDepthColumn = std::min(int(std::int64_t(j) * nDepthWidth / nWidth), nDepthWidth - 1);
                const float z = pDepth[std::size_t(nDepthRow) * std::size_t(nDepthWidth) + std::size_t(nDepthColumn)];
                // A surface at or behind the eye counts as far from the focus.
                if (z > 0.0f)
                    t = std::pow(std::clamp(std::fabs(z - fFocusDistance) / z, 0.0f, 1.0f), fFocusRangePower);
            }
            for (int c = 0; c < 3; ++c)
            {
                float& f = pRow[j * 3 + c];
                // Both sides are still sums over the samples, so one scale after the mix averages
                // them together.
                f = (f * (1.0f - t) + pBlurRow[j * 3 + c] * t) * fScale;
            }
        }
    }
    return true;
}

// Rebuilds the sum of nPasses shadowed renders from one lit and one shadowed picture and the light
// summed per pixel. With 4 passes, light 3, lit 1 and shadowed 0.2 it gives 0.2 * 4 + 0.8 * 3 =
// 3.2, the same as three lit passes and one dark. The result is not averaged. Only pColour has a
// pitch; the inputs are packed.
void ComposePhotoShadowPasses(float* pColour, int nWidth, int nHeight, int nPitch, const float* pLit,
                              const float* pShadowed, const float* pLightSum, int nPasses)
{
    const float fPasses = float(nPasses);
#pragma omp parallel for schedule(static) if (nHeight >= knParallelRows)
    for (int i = 0; i < nHeight; ++i)
    {
        float* pRow = Row(pColour, nPitch, i);
        for (int j = 0; j < nWidth; ++j)
        {
            const std::size_t n = std::size_t(i) * std::size_t(nWidth) + std::size_t(j);
            // A light sum that is infinite or NaN counts as lit in all passes, so that it cannot
            // spread into the colour.
            const float fLight = std::isfinite(pLightSum[n]) ? pLightSum[n] : fPasses;
            for (int k = 0; k < 3; ++k)
            {
                const float fShadowed = pShadowed[n * 3 + k];
                pRow[j * 3 + k] = fShadowed * fPasses + (pLit[n * 3 + k] - fShadowed) * fLight;
            }
        }
    }
}

// Works in place on each channel. The comparison sends negative values and NaN to 0, where pow
// would give NaN.
void PhotoDisplayToLinear(float* pColour, int nWidth, int nHeight, int nPitch)
{
#pragma omp parallel for schedule(static) if (nHeight >= knParallelRows)
    for (int i = 0; i < nHeight; ++i)
    {
        float* pRow = Row(pColour, nPitch, i);
        for (int j = 0; j < nWidth * 3; ++j)
            pRow[j] = pRow[j] > 0.0f ? std::pow(pRow[j], 2.2f) : 0.0f;
    }
}

float PhotoToneMap(int nTonemapper, float x, float fLuminance)
{
    return ToneMapScaled(nTonemapper, WhiteScale(nTonemapper), x, fLuminance);
}

namespace
{
// K must be WhiteScale of the same tone mapper. The luminance variants multiply a channel by
// curve(L) / L, which keeps the ratios between the channels, while the others bend each channel by
// itself. The default case ignores K.
float ToneMapScaled(int nTonemapper, float K, float x, float fLuminance)
{
    switch (nTonemapper)
    {
    case PHOTO_TONEMAP_ACES:
        return K * Aces(x);
    case PHOTO_TONEMAP_ACES_LUMINANCE:
        // Both sides are computed, so a luminance of 0 makes 0 / 0 here; Select drops that NaN by
        // its bits and gives black.
        return Select(fLuminance == 0.0f, 0.0f, x * K * Aces(fLuminance) / fLuminance);
    case PHOTO_TONEMAP_UNREAL:
        return K * std::pow(1.019f * x / (x + 0.155f), 2.2f);
    case PHOTO_TONEMAP_UNCHARTED:
        return K * Uncharted(2.0f * kfToneScale * x);
    case PHOTO_TONEMAP_REINHARD:
        return K * kfToneScale * x / (kfToneScale * x + 1.0f);
    case PHOTO_TONEMAP_REINHARD_LUMINANCE:
    {
        const float qL = kfToneScale * fLuminance;
        return Select(fLuminance == 0.0f, 0.0f, x * K * (qL / (qL + 1.0f)) / fLuminance);
    }
    default:
        return kfToneScale * x;
    }
}
} // namespace

// Approximates the sRGB encoding with three nested square roots instead of a pow: 0.5 gives
// 0.7346, where the exact curve gives 0.7354. Near zero the eighth root wins and the sum turns
// negative, as for 1e-8, so the outer clamp is needed.
float PhotoEncodeGamma(float fLinear)
{
    const float x = std::clamp(fLinear, 0.0f, 1.0f);
    const float r2 = std::sqrt(x);
    const float r4 = std::sqrt(r2);
    const float r8 = std::sqrt(r4);
    return std::clamp(0.78314036f * r4 + 0.5851224f * r2 - 0.36826274f * r8, 0.0f, 1.0f);
}

// The matrix holds each number from 0 to 63 once and repeats every 8 pixels in both directions
// through the masks.
int PhotoDitherIndex(int nRow, int nColumn)
{
    static constexpr std::uint8_t kaBayer[8][8] = {
        {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
        {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
        {15, 47, 7, 39, 13, 45, 5, 37},  {63, 31, 55, 23, 61, 29, 53, 21}};
    return kaBayer[nRow & 7][nColumn & 7];
}

// Offsets run evenly from -0.492 to +0.492 of one byte step and average to zero over an 8 x 8
// block.
float PhotoDither(int nRow, int nColumn)
{
    return ((float(PhotoDitherIndex(nRow, nColumn)) + 0.5f) / 64.0f - 0.5f) / 255.0f;
}

// Picks five odd box widths whose variances, (w * w - 1) / 12 each, add up to about fSigma
// squared. For sigma 5, v = 300 and sqrt(61) = 7.8 gives w = 7; m comes to 3, so the widths are 7,
// 7, 7, 9, 9 with a total variance of 25.3.
void PhotoBoxBlurSizes(float fSigma, int anSizes[5])
{
    const float v = 12.0f * fSigma * fSigma;
    int w = int(std::floor(std::sqrt(v / 5.0f + 1.0f)));
    if (w % 2 == 0)
        --w;
    const int m = int(std::floor((v - 5.0f * float(w * w) - 20.0f * float(w) - 15.0f) / (-4.0f * float(w) - 4.0f) + 0.5f));
    for (int i = 0; i < 5; ++i)
        anSizes[i] = i < m ? w : w + 2;
}

namespace
{
// What the grading of each pixel reads, fixed for the whole photo.
struct SPhotoGrading
{
    const float* m_pColour = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nPitch = 0;
    // Packed rows owned by ProcessPhoto, or null when there is no bloom to add.
    const float* m_pBloom = nullptr;
    float m_fBloomStrength = 0.0f;
    float m_fExposure = 1.0f;
    float m_fWhite = 1.0f;
    float m_fExponent = 1.0f;
    float m_fContrast = 1.0f;
    float m_fSaturation = 1.0f;
    // Turns a distance in pixels into a fraction of half the longer side times 1.414, so the
    // corner of a square photo is at about 1.
    float m_fVignetteScale = 0.0f;
    float m_fVignette = 0.0f;
    float m_fSepia = 0.0f;
    float m_afSepia[3] = {};
    // Selects the byte layout: a preview is written bottom row first as red, green, blue,
    // otherwise top row first as blue, green, red.
    bool m_bPreview = false;
    std::uint8_t* m_pOutput = nullptr;
    int m_nOutPitch = 0;
};

// A row is graded in chunks of pixels, one step at a time over each channel of the chunk, so that
// every step runs in vector instructions; each value still meets the same operations in the same
// order as when the pixel is graded alone.
constexpr int knChunk = 64;

// std::clamp by value, which leaves the compiler a select instead of a branch.
inline float Clamp(float v, float fLow, float fHigh)
{
    // Both comparisons are false for NaN, which therefore passes through and becomes 0 only at the
    // conversion to bytes.
    const float fBelow = fHigh < v ? fHigh : v;
    return v < fLow ? fLow : fBelow;
}

// Square roots of n values, four at a time where the processor has them (exact either way).
void SquareRoots(const float* pIn, float* pOut, int n)
{
    int j = 0;
#if defined(__SSE2__)
    for (; j + 4 <= n; j += 4)
        _mm_storeu_ps(pOut + j, _mm_sqrt_ps(_mm_loadu_ps(pIn + j)));
#endif
    // Finishes the last one to three values, or does them all where SSE2 is absent.
    for (; j < n; ++j)
        pOut[j] = std::sqrt(pIn[j]);
}

// Grades n pixels of row i from column j0: exposure and bloom, tone curve, gamma, brightness,
// contrast, saturation, vignette, sepia, dither, bytes. The order matters because most steps clamp
// to 0..1 for the next. n may not exceed knChunk, and pDither must be the dither of row i & 7.
template <int kTonemapper>
void GradeChunk(const SPhotoGrading& g, int i, int j0, int n, const float* pDither)
{
    const float* pRow = Row(g.m_pColour, g.m_nPitch, i) + std::size_t(j0) * 3;
    const float fExposure = g.m_fExposure;
    const float fWhite = g.m_fWhite;
    const float fExponent = g.m_fExponent;
    const float fContrast = g.m_fContrast;
    const float fSaturation = g.m_fSaturation;
    const float fVignetteScale = g.m_fVignetteScale;
    const float fVignette = g.m_fVignette;
    const float fSepia = g.m_fSepia;
    // One plane per channel, so that a step runs over neighbouring values. afL is used three
    // times: for luminance, for squared distances and for the luma after the vignette.
    float afY[3][knChunk];
    float afRoot2[knChunk];
    float afRoot4[knChunk];
    float afRoot8[knChunk];
    float afL[knChunk];

    if (g.m_pBloom != nullptr)
    {
        const float* pBloom = g.m_pBloom + (std::size_t(i) * std::size_t(g.m_nWidth) + std::size_t(j0)) * 3;
        const float fBloomStrength = g.m_fBloomStrength;
#pragma omp simd
        for (int t = 0; t < n; ++t)
            for (int k = 0; k < 3; ++k)
                afY[k][t] = fExposure * pRow[t * 3 + k] + fBloomStrength * pBloom[t * 3 + k];
    }
    else
    {
#pragma omp simd
        // Adding 0 turns a negative zero into a positive one, just as adding a bloom of zeros
        // would, so skipping an empty bloom changes no bits.
        for (int t = 0; t < n; ++t)
            for (int k = 0; k < 3; ++k)
                afY[k][t] = fExposure * pRow[t * 3 + k] + 0.0f;
    }
#pragma omp simd
    // Must be complete before the loop below, which overwrites the channels one after the other
    // while each still needs the untouched luminance.
    for (int t = 0; t < n; ++t)
        afL[t] = 0.2126f * afY[0][t] + 0.7152f * afY[1][t] + 0.0722f * afY[2][t];
    for (float* pY : afY)
    {
#pragma omp simd
        for (int t = 0; t < n; ++t)
            pY[t] = Clamp(ToneMapScaled(kTonemapper, fWhite, pY[t], afL[t]), 0.0f, 1.0f);
        SquareRoots(pY, afRoot2, n);
        SquareRoots(afRoot2, afRoot4, n);
        SquareRoots(afRoot4, afRoot8, n);
#pragma omp simd
        for (int t = 0; t < n; ++t)
            pY[t] = Clamp(0.78314036f * afRoot4[t] + 0.5851224f * afRoot2[t] - 0.36826274f * afRoot8[t], 0.0f,
                               1.0f);
        // Neutral brightness skips the pow, which would return its input anyway.
        if (fExponent != 1.0f)
            for (int t = 0; t < n; ++t)
                pY[t] = std::pow(pY[t], fExponent);
#pragma omp simd
        for (int t = 0; t < n; ++t)
            pY[t] = Clamp((pY[t] - 0.5f) * fContrast + 0.5f, 0.0f, 1.0f);
    }
#pragma omp simd
    for (int t = 0; t < n; ++t)
    {
        // Grey is weighed on the encoded values. A factor of 0 leaves this grey alone, and a
        // factor above 1 pushes the channels away from it.
        const float Ys = 0.299f * afY[0][t] + 0.587f * afY[1][t] + 0.114f * afY[2][t];
        for (int k = 0; k < 3; ++k)
            afY[k][t] = Clamp(fSaturation * afY[k][t] + Ys * (1.0f - fSaturation), 0.0f, 1.0f);
    }
    // The vignette's distances from the centre.
    const float dy = float(i - g.m_nHeight / 2);
    const int nCentreX = g.m_nWidth / 2;
#pragma omp simd
    for (int t = 0; t < n; ++t)
    {
        const float dx = float(j0 + t - nCentreX);
        afL[t] = dx * dx + dy * dy;
    }
    SquareRoots(afL, afRoot2, n);
    const float* afSepia = g.m_afSepia;
#pragma omp simd
    for (int t = 0; t < n; ++t)
    {
        // At u = 1 with strength 0.5, fAlpha is 0.5 and the shade (-0.5 * 0.5 + 1) * 0.25 =
        // 0.1875; strength 0 gives a shade of exactly 1.
        const float u = Clamp(afRoot2[t] * fVignetteScale, 0.0f, 1.0f);
        const float fAlpha = 1.0f - fVignette * u * u;
        const float fShade = ((fAlpha - 1.0f) * fVignette + 1.0f) * fAlpha * fAlpha;
        afY[0][t] *= fShade;
        afY[1][t] *= fShade;
        afY[2][t] *= fShade;
        afL[t] = 0.299f * afY[0][t] + 0.587f * afY[1][t] + 0.114f * afY[2][t];
    }
    for (int k = 0; k < 3; ++k)
    {
        float* pY = afY[k];
        const float fSepiaColour = afSepia[k];
#pragma omp simd
        for (int t = 0; t < n; ++t)
        {
            // The tone runs from black through the sepia colour at luma 0.5 to white. For a colour
            // channel of 0.4, luma 0.25 gives 0.2 and luma 0.75 gives 0.4 * 0.5 + 0.5 = 0.7; the
            // two pieces meet at 0.5.
            const float Yv = afL[t];
            const float tau = 2.0f * (Yv - 0.5f);
            const float fDark = 2.0f * Yv * fSepiaColour;
            const float fLight = fSepiaColour * (1.0f - tau) + tau;
            const float fToned = Select(Yv < 0.5f, fDark, fLight);
            // Clamped before the truncation, which then rounds down as a floor would (NaN gives 0).
            const float fByte = (pY[t] * (1.0f - fSepia) + fSepia * fToned + pDither[t]) * 255.0f;
            const float fLow = 0.0f < fByte ? fByte : 0.0f;
            pY[t] = 255.0f < fLow ? 255.0f : fLow;
        }
    }
    const bool bPreview = g.m_bPreview;
    std::uint8_t* pOut = g.m_pOutput + std::size_t(g.m_nOutPitch) * std::size_t(bPreview ? g.m_nHeight - 1 - i : i) +
                         std::size_t(j0) * 3;
    // The values already lie in 0..255, so the casts cannot overflow.
    for (int t = 0; t < n; ++t)
        for (int k = 0; k < 3; ++k)
            pOut[t * 3 + (bPreview ? k : 2 - k)] = std::uint8_t(int(afY[k][t]));
}

// Each row writes only its own output row and the dither table is read-only by then, so the
// threads need no locks. A width of 150 is graded as chunks of 64, 64 and 22 pixels.
template <int kTonemapper>
void GradeRows(const SPhotoGrading& g)
{
    const int nWidth = g.m_nWidth;
    const int nHeight = g.m_nHeight;
    // The dither of each row of the matrix, along a whole chunk (chunks start on a multiple of 8).
    static_assert(knChunk % 8 == 0);
    float afDither[8][knChunk];
    for (int r = 0; r < 8; ++r)
        for (int t = 0; t < knChunk; ++t)
            afDither[r][t] = PhotoDither(r, t);
#pragma omp parallel for schedule(static) if (nHeight >= knParallelRows)
    for (int i = 0; i < nHeight; ++i)
        for (int j0 = 0; j0 < nWidth; j0 += knChunk)
            GradeChunk<kTonemapper>(g, i, j0, std::min(knChunk, nWidth - j0), afDither[i & 7]);
}
} // namespace

// Turns the settings into factors, builds the bloom if any pixel is bright enough, then grades
// into pOutput; pColour is only read. An empty picture succeeds with nothing written. False means
// that the bloom buffer could not be allocated, before any output is written.
bool ProcessPhoto(const float* pColour, int nWidth, int nHeight, int nPitch, const SPhotoProcessSettings& s,
                  bool bPreview, std::uint8_t* pOutput, int nOutPitch)
{
    if (nWidth <= 0 || nHeight <= 0)
        return true;
    // The tenth power spreads the cutoff over a wide range: 0.5 gives a threshold of 0.098 and 1
    // gives 100.
    const float fThreshold = std::pow(s.m_fBloomCutoff, 10.0f) * 100.0f;
    const float fBloomStrength = s.m_fBloomAmount * s.m_fBloomBlur * s.m_fBloomBlur * 10.0f;
    const bool bBloom = fBloomStrength > 0.0f;
    const float b = s.m_fBrightness;
    // Exponent for values in 0..1, so below 1 brightens: brightness 0.5 gives 0.75, and -0.5 gives
    // 3.5.
    const float fExponent = b > 0.0f ? 1.0f - b * b : (b < 0.0f ? 1.0f + 10.0f * b * b : 1.0f);
    const float m = s.m_fSaturation;
    // -1 gives factor 0, a grey photo, and 1 gives 2.
    const float fSaturation = m > 0.0f ? 1.0f + m * m : 1.0f - m * m;
    const float c = s.m_fContrast;
    // Contrast 1 triples the distance from middle grey, and -1 flattens everything to it.
    const float fContrast = c > 0.0f ? 1.0f + 2.0f * c * c : 1.0f - c * c;
    float afSepia[3];
    for (int k = 0; k < 3; ++k)
        afSepia[k] = SrgbToLinear(s.m_afSepiaColor[k]);
    const float fVignetteScale = 2.0f / float(std::max(nWidth, nHeight)) / 1.414f;
    const float fVignette = s.m_fVignette;
    const float fSepia = s.m_fSepia;
    const int nTonemapper = s.m_nTonemapper;
    const float fWhite = WhiteScale(nTonemapper);

    // Bloom: the square roots of the bright pixels, blurred wide. Most photos have no pixel past the
    // cutoff, and a bloom of nothing but zeros adds nothing: it is looked for before anything is made.
    bool bAnyBright = false;
    if (bBloom)
    {
#pragma omp parallel for schedule(static) reduction(|| : bAnyBright) if (nHeight >= knParallelRows)
        for (int i = 0; i < nHeight; ++i)
        {
            const float* pRow = Row(pColour, nPitch, i);
            // Gathered with a bitwise or and no early exit, so that the row loop stays free of
            // branches.
            int nRowBright = 0;
            for (int j = 0; j < nWidth * 3; ++j)
                nRowBright |= int(pRow[j] >= fThreshold);
            bAnyBright = bAnyBright || nRowBright != 0;
        }
    }
    std::unique_ptr<float[]> pBloom;
    const int nBloomPitch = nWidth * 3 * int(sizeof(float));
    if (bAnyBright)
    {
        // The values start uninitialised, which is fine because the loop below writes each one.
        pBloom.reset(new (std::nothrow) float[std::size_t(nWidth) * std::size_t(nHeight) * 3]);
        if (pBloom == nullptr)
            return false;
        float* afBloom = pBloom.get();
#pragma omp parallel for schedule(static) if (nHeight >= knParallelRows)
        for (int i = 0; i < nHeight; ++i)
        {
            const float* pRow = Row(pColour, nPitch, i);
            float* pBloomRow = afBloom + std::size_t(i) * std::size_t(nWidth) * 3;
            for (int j = 0; j < nWidth; ++j)
            {
                const float* p = pRow + j * 3;
                // The brightest channel decides for the whole pixel, so a bright colour keeps its
                // weaker channels in the bloom.
                const bool bBright = std::max({p[0], p[1], p[2]}) >= fThreshold;
                for (int k = 0; k < 3; ++k)
                    pBloomRow[j * 3 + k] = bBright ? std::sqrt(std::max(p[k], 0.0f)) : 0.0f;
            }
        }
        // A blur of 0.05 on a shorter side of 1080 gives radius 27. From 10 up, five box passes
        // with sigma half the radius stand in for the Gaussian; a radius near 0 leaves the bloom
        // unblurred.
        const float fRadius = s.m_fBloomBlur * float(std::min(nWidth, nHeight)) * 0.5f;
        if (fRadius >= 0.00001f)
        {
            if (fRadius < 10.0f)
                GaussianBlurRGBFAccurate(fRadius, afBloom, nWidth, nHeight, nBloomPitch, false, false);
            else
            {
                int anSizes[5];
                PhotoBoxBlurSizes(fRadius / 2.0f, anSizes);
                for (int nSize : anSizes)
                    BoxBlurRGBF(nSize, afBloom, nWidth, nHeight, nBloomPitch, false, false);
            }
        }
    }

    SPhotoGrading grading;
    grading.m_pColour = pColour;
    grading.m_nWidth = nWidth;
    grading.m_nHeight = nHeight;
    grading.m_nPitch = nPitch;
    // A borrowed pointer: pBloom has to outlive the grading below.
    grading.m_pBloom = pBloom.get();
    grading.m_fBloomStrength = fBloomStrength;
    grading.m_fExposure = s.m_fExposure;
    grading.m_fWhite = fWhite;
    grading.m_fExponent = fExponent;
    grading.m_fContrast = fContrast;
    grading.m_fSaturation = fSaturation;
    grading.m_fVignetteScale = fVignetteScale;
    grading.m_fVignette = fVignette;
    grading.m_fSepia = fSepia;
    for (int k = 0; k < 3; ++k)
        grading.m_afSepia[k] = afSepia[k];
    grading.m_bPreview = bPreview;
    grading.m_pOutput = pOutput;
    grading.m_nOutPitch = nOutPitch;
    // One loop per tone mapper, so that the choice is made once and not per channel.
    switch (nTonemapper)
    {
    case PHOTO_TONEMAP_ACES:
        GradeRows<PHOTO_TONEMAP_ACES>(grading);
        break;
    case PHOTO_TONEMAP_ACES_LUMINANCE:
        GradeRows<PHOTO_TONEMAP_ACES_LUMINANCE>(grading);
        break;
    case PHOTO_TONEMAP_UNREAL:
        GradeRows<PHOTO_TONEMAP_UNREAL>(grading);
        break;
    case PHOTO_TONEMAP_UNCHARTED:
        GradeRows<PHOTO_TONEMAP_UNCHARTED>(grading);
        break;
    case PHOTO_TONEMAP_REINHARD:
        GradeRows<PHOTO_TONEMAP_REINHARD>(grading);
        break;
    case PHOTO_TONEMAP_REINHARD_LUMINANCE:
        GradeRows<PHOTO_TONEMAP_REINHARD_LUMINANCE>(grading);
        break;
    // Unknown numbers take the plain scaled path, as they do in WhiteScale and ToneMapScaled. A
    // new tone mapper needs its case in all three switches.
    default:
        GradeRows<PHOTO_TONEMAP_NONE>(grading);
        break;
    }
    return true;
}
