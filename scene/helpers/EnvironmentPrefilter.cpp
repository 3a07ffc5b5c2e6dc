/*
 * Turns one RGB panorama into eight stacked N x N latitude-longitude maps of rising roughness. The
 * input is clamped, decoded if asked, widened so that scaling wraps around the seam, and reduced
 * to a square base. From the base comes a stack of ever softer copies, and the GGX filter averages
 * up to 256 reflected directions per texel out of it, reading softer copies where samples are
 * sparse. The stack must be complete before filtering starts and stays unchanged while results go
 * to a separate image.
 */
#include "scene/helpers/EnvironmentPrefilter.h"

#include "framework/SVector3.h"

#include <FreeImage.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{

constexpr float kfEnvPi = 3.14159265358979f;
constexpr int knEnvLevels = 8;
constexpr unsigned int kuEnvSamples = 256;

// Three floats per texel, rows from the bottom.
struct SEnvImage
{
    int m_nWidth = 0;
    int m_nHeight = 0;
    std::vector<float> m_afPixels;

    SEnvImage() = default;
    // The pixels start as zeros, so an image that is never filled reads as black.
    SEnvImage(int nWidth, int nHeight) : m_nWidth(nWidth), m_nHeight(nHeight), m_afPixels(size_t(nWidth) * nHeight * 3) {}
    float* Row(int nRow) { return m_afPixels.data() + size_t(nRow) * m_nWidth * 3; }
    const float* Row(int nRow) const { return m_afPixels.data() + size_t(nRow) * m_nWidth * 3; }
};

// Bilinear scaling by the image library.
SEnvImage EnvRescale(const SEnvImage& image, int nWidth, int nHeight)
{
    // Returned as it stands when the library cannot make either bitmap: a failure gives a black
    // image of the requested size, not an empty one.
    SEnvImage result(nWidth, nHeight);
    FIBITMAP* pSource = FreeImage_AllocateT(FIT_RGBF, image.m_nWidth, image.m_nHeight);
    if (pSource == nullptr)
        return result;
    // Rows are copied one by one because the library decides the spacing of its scan lines. Both
    // sides count rows from the bottom, so nothing is flipped.
    for (int y = 0; y < image.m_nHeight; ++y)
        std::memcpy(FreeImage_GetScanLine(pSource, y), image.Row(y), sizeof(float) * 3 * size_t(image.m_nWidth));
    FIBITMAP* pScaled = FreeImage_Rescale(pSource, nWidth, nHeight, FILTER_BILINEAR);
    // Released before the null test so that both ways out free it.
    FreeImage_Unload(pSource);
    if (pScaled == nullptr)
        return result;
    for (int y = 0; y < nHeight; ++y)
        std::memcpy(result.Row(y), FreeImage_GetScanLine(pScaled, y), sizeof(float) * 3 * size_t(nWidth));
    FreeImage_Unload(pScaled);
    return result;
}

// Separable Gaussian with standard deviation half the width: wraps across the seam of longitude,
// clamps at the poles.
void EnvGaussianBlur(SEnvImage& image, float fWidth)
{
    // A width of 1.25 gives a deviation of 0.625 and a radius of 2 (five weights); a width of 2
    // gives 1 and 3 (seven weights). The width must not be 0, or the centre weight would be 0/0.
    const float fSigma = fWidth * 0.5f;
    const int nRadius = std::max(1, int(std::ceil(3.0f * fSigma)));
    std::vector<float> afKernel(size_t(2 * nRadius + 1));
    float fSum = 0.0f;
    for (int i = -nRadius; i <= nRadius; ++i)
    {
        afKernel[size_t(i + nRadius)] = std::exp(-float(i * i) / (2.0f * fSigma * fSigma));
        fSum += afKernel[size_t(i + nRadius)];
    }
    // With weights that add up to 1, an even area keeps its value.
    for (float& f : afKernel)
        f /= fSum;

    const int nWidth = image.m_nWidth;
    const int nHeight = image.m_nHeight;
    // The first pass writes here and the second reads it back, so neither reads what it is writing
    // and rows can be shared out among threads.
    SEnvImage temp(nWidth, nHeight);
    // Small maps cost less than waking the workers.
    const bool bParallel = nWidth * nHeight >= 16384;
#pragma omp parallel for schedule(static) if (bParallel)
    for (int y = 0; y < nHeight; ++y)
    {
        for (int x = 0; x < nWidth; ++x)
        {
            float afAcc[3] = {0.0f, 0.0f, 0.0f};
            for (int k = -nRadius; k <= nRadius; ++k)
            {
                // The remainder is taken twice because % keeps a negative sign and the radius can
                // exceed the width: for width 2, x = 0 and k = -3, -3 % 2 is -1, and adding 2
                // gives column 1.
                const int xs = ((x + k) % nWidth + nWidth) % nWidth;
                const float* p = image.Row(y) + size_t(xs) * 3;
                const float w = afKernel[size_t(k + nRadius)];
                afAcc[0] += p[0] * w;
                afAcc[1] += p[1] * w;
                afAcc[2] += p[2] * w;
            }
            std::copy(afAcc, afAcc + 3, temp.Row(y) + size_t(x) * 3);
        }
    }
#pragma omp parallel for schedule(static) if (bParallel)
    for (int y = 0; y < nHeight; ++y)
    {
        for (int x = 0; x < nWidth; ++x)
        {
            float afAcc[3] = {0.0f, 0.0f, 0.0f};
            for (int k = -nRadius; k <= nRadius; ++k)
            {
                const int ys = std::clamp(y + k, 0, nHeight - 1);
                const float* p = temp.Row(ys) + size_t(x) * 3;
                const float w = afKernel[size_t(k + nRadius)];
                afAcc[0] += p[0] * w;
                afAcc[1] += p[1] * w;
                afAcc[2] += p[2] * w;
            }
            std::copy(afAcc, afAcc + 3, image.Row(y) + size_t(x) * 3);
        }
    }
}

// Values above 1 follow the same power curve instead of being cut off; 0.5 becomes about 0.214.
float EnvDecodeSrgb(float c)
{
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

} // namespace

// Reverses the 32 bits of the index by swapping halves, single bits, pairs, nibbles and bytes,
// then multiplies by 2^-32 to read them as a fraction. Index 1 of 256 becomes 0x80000000 and gives
// (1/256, 0.5); index 3 gives (3/256, 0.75). The count must not be 0.
std::array<float, 2> HammersleyPoint(unsigned int uIndex, unsigned int uCount)
{
    std::uint32_t uBits = uIndex;
    uBits = (uBits << 16u) | (uBits >> 16u);
    uBits = ((uBits & 0x55555555u) << 1u) | ((uBits & 0xAAAAAAAAu) >> 1u);
    uBits = ((uBits & 0x33333333u) << 2u) | ((uBits & 0xCCCCCCCCu) >> 2u);
    uBits = ((uBits & 0x0F0F0F0Fu) << 4u) | ((uBits & 0xF0F0F0F0u) >> 4u);
    uBits = ((uBits & 0x00FF00FFu) << 8u) | ((uBits & 0xFF00FF00u) >> 8u);
    return {float(uIndex) / float(uCount), float(double(uBits) * 2.3283064365386963e-10)};
}

// fX1 turns the vector around the normal and fX2 tilts it away: 0 returns the normal itself, and
// at roughness 1 a value of 0.75 gives a cosine of 0.5, a tilt of 60 degrees. The normal must have
// unit length.
SVector3 ImportanceSampleGGX(float fX1, float fX2, float fRoughness, const SVector3& vecNormal)
{
    const float r4 = fRoughness * fRoughness * fRoughness * fRoughness;
    const float fCosTheta = std::sqrt((1.0f - fX2) / ((r4 - 1.0f) * fX2 + 1.0f));
    const float fSinTheta = std::sqrt(std::max(0.0f, 1.0f - fCosTheta * fCosTheta));
    const float fPhi = 2.0f * kfEnvPi * fX1;
    // Near the z axis the cross product with z would shrink towards zero and leave no usable
    // tangent, so x takes over there.
    const SVector3 vecUp = std::fabs(vecNormal.z) < 0.999f ? SVector3(0.0f, 0.0f, 1.0f) : SVector3(1.0f, 0.0f, 0.0f);
    SVector3 vecTangent = vecUp.Cross(vecNormal);
    vecTangent.Normalize();
    const SVector3 vecBitangent = vecNormal.Cross(vecTangent);
    return vecTangent * (fSinTheta * std::cos(fPhi)) + vecBitangent * (fSinTheta * std::sin(fPhi)) +
           vecNormal * fCosTheta;
}

void PrefilterEnvironmentMap(const float* pRgb, int nWidth, int nHeight, bool bLinearize, int nSize,
                             std::vector<float>& afOut)
{
    // Cleared before the checks, so a refused call leaves no earlier result behind; pRgb must
    // therefore not point into afOut. Size 1 is refused because the row angle below divides by N -
    // 1.
    afOut.clear();
    if (pRgb == nullptr || nWidth <= 0 || nHeight <= 0 || nSize < 2)
        return;
    const int N = nSize;

    SEnvImage source(nWidth, nHeight);
#pragma omp parallel for schedule(static) if (nWidth * nHeight >= 65536)
    for (int y = 0; y < nHeight; ++y)
    {
        const float* pIn = pRgb + size_t(y) * nWidth * 3;
        float* pRow = source.Row(y);
        for (int i = 0; i < nWidth * 3; ++i)
        {
            // NaN becomes 0 rather than spreading through every filter below.
            const float c = std::isnan(pIn[i]) ? 0.0f : std::clamp(pIn[i], 0.0f, 65000.0f);
            pRow[i] = bLinearize ? EnvDecodeSrgb(c) : c;
        }
    }

    // Right half, whole image, left half: horizontal filtering then wraps around the seam.
    const int nHalf = nWidth / 2;
    // Width 5 gives columns 2 to 4, then 0 to 4, then 0 and 1: ten in all, so an odd width fills
    // the strip too.
    SEnvImage wide(2 * nWidth, nHeight);
    for (int y = 0; y < nHeight; ++y)
    {
        float* pOut = wide.Row(y);
        const float* pRow = source.Row(y);
        const size_t nRight = size_t(nWidth - nHalf) * 3;
        std::memcpy(pOut, pRow + size_t(nHalf) * 3, nRight * sizeof(float));
        std::memcpy(pOut + nRight, pRow, size_t(nWidth) * 3 * sizeof(float));
        std::memcpy(pOut + nRight + size_t(nWidth) * 3, pRow, size_t(nHalf) * 3 * sizeof(float));
    }
    const SEnvImage scaled = EnvRescale(wide, 2 * N, N);
    // The whole image sits in the middle of the strip, so N columns from N / 2 on cut it out and
    // drop the outer ends, where the scaling had nothing to wrap to.
    SEnvImage base(N, N);
    for (int y = 0; y < N; ++y)
        std::memcpy(base.Row(y), scaled.Row(y) + size_t(N / 2) * 3, size_t(N) * 3 * sizeof(float));

    // Blur stack: level p is the base map reduced to N / 2^p and brought back.
    SEnvImage stack(N, N * knEnvLevels);
    for (int p = 0; p < knEnvLevels; ++p)
    {
        // For N = 256 the side falls from 256 to 4 at p = 6; p = 7 would give 2 and is held at 3.
        // Scaling back to N lets one row and column address the same direction in all levels.
        const int M = std::max(3, N >> p);
        SEnvImage level = EnvRescale(EnvRescale(base, M, M), N, N);
        if (p > 0)
            EnvGaussianBlur(level, 1.25f);
        for (int y = 0; y < N; ++y)
            std::memcpy(stack.Row(p * N + y), level.Row(y), size_t(N) * 3 * sizeof(float));
    }

    std::vector<std::array<float, 2>> aPoints(kuEnvSamples);
    for (int s = 0; s < int(kuEnvSamples); ++s)
        aPoints[size_t(s)] = HammersleyPoint(unsigned(s), kuEnvSamples);

    // Level 0 is finished and comes along with this copy; the loop replaces levels 1 to 7. The
    // filter must read the stack and not this image, or later levels would build on filtered ones.
    SEnvImage output = stack;
    const float fTexel = kfEnvPi / (6.0f * float(N) * float(N));
    for (int k = 1; k < knEnvLevels; ++k)
    {
        const float r = float(k) / 7.0f;
        const float fAlpha = r * r;
        SEnvImage level(N, N);
#pragma omp parallel for schedule(static) if (N >= 32)
        for (int i = 0; i < N; ++i)
        {
            // Rows run from pole to pole, while columns divide by N because column N would repeat
            // column 0. The lookup below still returns to the same row: for N = 4, row 1 has t =
            // 1/3 and 1.33 gives 1; row 3 has t = 1 and 4 is held at 3.
            const float fTheta = (float(i) / float(N - 1) - 0.5f) * kfEnvPi;
            for (int j = 0; j < N; ++j)
            {
                const float fPhi = (float(j) / float(N) - 0.5f) * 2.0f * kfEnvPi;
                const SVector3 n(std::sin(fPhi) * std::cos(fTheta), std::cos(fPhi) * std::cos(fTheta), std::sin(fTheta));
                float afSum[3] = {0.0f, 0.0f, 0.0f};
                float fWeight = 0.0f;
                for (const std::array<float, 2>& point : aPoints)
                {
                    const SVector3 h = ImportanceSampleGGX(point[0], point[1], r, n);
                    const float fVdotH = n.Dot(h);
                    // The view direction is taken to be the normal, so the light direction is the
                    // normal mirrored at the half vector.
                    const SVector3 l = h * (2.0f * fVdotH) - n;
                    const float w = n.Dot(l);
                    // The negated test skips NaN along with directions below the horizon.
                    if (!(w > 0.0f))
                        continue;
                    const float c = std::clamp(fVdotH, 0.0f, 1.0f);
                    const float fDenominator = c * c * (fAlpha - 1.0f) + 1.0f;
                    const float d = std::max(fAlpha, 0.00001f) / std::max(fDenominator * fDenominator, 1e-10f);
                    // The smaller d is, the softer the level read. For k = 7, d is 1, and N = 256
                    // gives 0.707 * log2(488.9), about 6.3: a blend of levels 6 and 7.
                    const float fLevel = std::max(0.0f, 0.707f * std::log2((1.0f / (d * 256.0f)) / fTexel));
                    // Level 7 is the last of the stack: its upper neighbour is itself.
                    const int nLevel0 = std::min(int(std::floor(fLevel)), knEnvLevels - 1);
                    const int nLevel1 = std::min(nLevel0 + 1, knEnvLevels - 1);
                    const float f = std::min(fLevel - std::floor(fLevel), 1.0f);
                    const float u = std::atan2(l.x, l.y) / (2.0f * kfEnvPi) + 0.5f;
                    const float t = std::atan2(l.z, std::sqrt(l.x * l.x + l.y * l.y)) / kfEnvPi + 0.5f;
                    // u = 1 is column 0 again (repeat); t = 1, the upper pole, is the level's top row,
                    // not the first row of the level above or one past the stack.
                    const int nColumn = int(float(N) * u) % N;
                    const int nRowInLevel = std::clamp(int(t * float(N)), 0, N - 1);
                    const float* a = stack.Row(nLevel0 * N + nRowInLevel) + size_t(nColumn) * 3;
                    const float* b = stack.Row(nLevel1 * N + nRowInLevel) + size_t(nColumn) * 3;
                    for (int ch = 0; ch < 3; ++ch)
                        afSum[ch] += (a[ch] + (b[ch] - a[ch]) * f) * w;
                    fWeight += w;
                }
                float* pTexel = level.Row(i) + size_t(j) * 3;
                for (int ch = 0; ch < 3; ++ch)
                    pTexel[ch] = fWeight > 0.0f ? afSum[ch] / fWeight : 0.0f;
            }
        }
        // Blurred before it joins the output, since a blur of the stacked image would mix
        // neighbouring levels at their borders.
        EnvGaussianBlur(level, 2.0f);
        for (int y = 0; y < N; ++y)
            std::memcpy(output.Row(k * N + y), level.Row(y), size_t(N) * 3 * sizeof(float));
    }
    afOut = std::move(output.m_afPixels);
}
