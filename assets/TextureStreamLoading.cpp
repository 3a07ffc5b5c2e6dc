/*
 * Builds the combined texture of a request: colour from slot A, alpha from slot B, with its mip
 * levels in one block. LoadTextureRequest gets each slot's picture from LoadChannel, which
 * generates a fill or loads a file and may recolour it. Both pictures are brought to one
 * power-of-two size, then merged row by row while alpha statistics are gathered.
 * BuildStreamedMipLevels needs the finished level 0, so it runs last. For fills, CFillParameter
 * turns a pixel into a ramp position and CColorRamp turns that into a colour; both refer to the
 * settings, which must outlive them.
 */
#include "assets/TextureStreamLoading.h"

#include "assets/STextureStreamRequest.h"
#include "framework/CNoiseGenerator.h"
#include "framework/ImageFileLoading.h"
#include "framework/MathConstants.h"

#include <FreeImage.h>

#include <omp.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace
{

// Lets CBitmap free its picture on early returns and whenever another picture is assigned over it.
struct SBitmapDeleter
{
    void operator()(FIBITMAP* pBitmap) const
    {
        if (pBitmap != nullptr)
            FreeImage_Unload(pBitmap);
    }
};
using CBitmap = std::unique_ptr<FIBITMAP, SBitmapDeleter>;

// Side of the square fills. CFillParameter scales centres and distances by the same constant, so a
// fill keeps its layout if this changes.
constexpr int kGeneratedSize = 1024;
constexpr int kSmallestOutput = 16;
// Read from the low byte up as blue, green, red: 255, 128, 128, a normal pointing straight out of
// the surface.
constexpr uint32_t kStreamFlatNormal = 0xFF8080FF;
constexpr uint32_t kStreamWhite = 0xFFFFFFFF;

uint8_t ToByte(double dValue)
{
    // Written as a negated comparison so that NaN also ends up as 0; converting NaN to an integer
    // would be undefined. Fractions are cut off, not rounded: 127.5 gives 127.
    if (!(dValue > 0.0))
        return 0;
    return dValue >= 255.0 ? 255 : uint8_t(dValue);
}

// BT.709 luminance of bytes, in integers so that a grey pixel keeps its exact value.
uint8_t GreyByte(const uint8_t* pBGRA)
{
    // The weights add up to 10000, so a grey of 200 gives 2000000 / 10000 = 200. The largest sum,
    // 2550000, fits easily in 32 bits.
    return uint8_t((7152u * pBGRA[1] + 2126u * pBGRA[2] + 722u * pBGRA[0]) / 10000u);
}

// Takes components in the order blue, green, red, the order CColorRamp::At writes.
float Grey(const float* pBGR)
{
    return 0.2126f * pBGR[2] + 0.7152f * pBGR[1] + 0.0722f * pBGR[0];
}

// Colour from a curve between two packed colours, components in pixel byte order.
class CColorRamp
{
public:
    // Keeps a reference to the spline, not a copy, so the settings that hold it must stay alive
    // and unchanged while the ramp is used.
    CColorRamp(uint32_t nLow, uint32_t nHigh, const ZelBezierSpline& spline)
        : m_spline(spline)
    {
        for (int i = 0; i < 3; ++i)
        {
            m_afLow[i] = float((nLow >> (8 * i)) & 0xFF) / 255.0f;
            m_afHigh[i] = float((nHigh >> (8 * i)) & 0xFF) / 255.0f;
        }
    }

    void At(float fT, float* pColor) const
    {
        // The curve's result is limited rather than fT, so a position outside 0 to 1 still reaches
        // the curve and the colour still stays between the two ends.
        const float fS = std::clamp(m_spline.Evaluate(fT), 0.0f, 1.0f);
        for (int i = 0; i < 3; ++i)
            pColor[i] = m_afLow[i] + (m_afHigh[i] - m_afLow[i]) * fS;
    }

private:
    const ZelBezierSpline& m_spline;
    float m_afLow[3];
    float m_afHigh[3];
};

// Where a pixel lies on a procedural fill's ramp.
class CFillParameter
{
public:
    // Works out everything that is the same for all pixels once, so that At does little more than
    // a subtraction and a division per pixel.
    explicit CFillParameter(const STextureChannelSettings& settings)
        : m_settings(settings)
    {
        const float fSize = float(kGeneratedSize);
        // Any type other than 1 and 2 is treated as noise, here and in the accessors below.
        // LoadChannel handles type 0 before it gets this far.
        if (settings.Type == 1)
        {
            m_fStartX = fSize * settings.Linear.CenterX;
            m_fStartY = fSize * settings.Linear.CenterY;
            const float fAngle = settings.Linear.Angle * kfDegreesToRadians;
            m_fCos = std::cos(fAngle);
            m_fSin = std::sin(fAngle);
            // The lower bound keeps At from dividing by zero; a distance of 0 becomes an almost
            // hard step from one colour to the other.
            m_fLength = std::max(fSize * settings.Linear.Distance, 1e-5f);
        }
        else if (settings.Type == 2)
        {
            m_fStartX = fSize * settings.Radial.CenterX;
            m_fStartY = fSize * settings.Radial.CenterY;
            m_fLength = std::max(fSize * settings.Radial.Distance, 1e-5f);
        }
        else
        {
            m_fStartX = fSize * settings.Noise.CenterX;
            m_fStartY = fSize * settings.Noise.CenterY;
            // Zero, negative and NaN scales all fail the comparison and become 1e-4, so the
            // division below stays finite.
            const float fScale = settings.Noise.Scale > 1e-4f ? settings.Noise.Scale : 1e-4f;
            m_noise.m_nSeed = settings.Noise.Seed;
            // Scale and frequency are inverse: a scale of 2 halves the frequency to 0.00815 and
            // makes the pattern twice as large.
            m_noise.m_fFrequency = 0.0163f / fScale;
            m_noise.SetNoiseType(CNoiseGenerator::eValueCubic);
            m_noise.SetRotationType3D(CNoiseGenerator::eRotationNone);
            m_noise.m_eFractalType = CNoiseGenerator::eFractalFBm;
            m_noise.SetOctaves(4);
            m_noise.m_fLacunarity = 2.0f;
            m_noise.SetGain(0.5f);
            m_noise.m_fWeightedStrength = 0.0f;
            // Four octaves at gain 0.5 have the amplitudes 1 + 0.5 + 0.25 + 0.125 = 1.875. A
            // change to the octaves or the gain needs a new value here.
            m_noise.m_fFractalBounding = 1.0f / 1.875f;
        }
    }

    float At(int x, int y) const
    {
        const float fX = float(x) - m_fStartX;
        const float fY = float(y) - m_fStartY;
        // Projects the offset from the start point onto the gradient's direction. With angle 90,
        // centre 0 and distance 1, row 512 lies at 512 / 1024 = 0.5, whatever x is.
        if (m_settings.Type == 1)
            return (fX * m_fCos + fY * m_fSin) / m_fLength;
        if (m_settings.Type == 2)
            return std::sqrt(fX * fX + fY * fY) / m_fLength;
        // A noise value n becomes 0.7n + 0.5, so 0 lies mid-ramp and 1 gives 1.2. Positions past
        // the ends are left to the clamp in CColorRamp::At.
        return m_noise.GetNoise2D(fX, fY) * 1.4f * 0.5f + 0.5f;
    }

    // Returns a reference into the settings, which the ramp in GenerateChannel goes on using.
    const ZelBezierSpline& Spline() const
    {
        if (m_settings.Type == 1)
            return m_settings.Linear.Spline;
        if (m_settings.Type == 2)
            return m_settings.Radial.Spline;
        return m_settings.Noise.Spline;
    }

    uint32_t Low() const
    {
        return m_settings.Type == 1 ? m_settings.Linear.ColorLow
                                    : (m_settings.Type == 2 ? m_settings.Radial.ColorLow : m_settings.Noise.ColorLow);
    }

    uint32_t High() const
    {
        return m_settings.Type == 1 ? m_settings.Linear.ColorHigh
                                    : (m_settings.Type == 2 ? m_settings.Radial.ColorHigh : m_settings.Noise.ColorHigh);
    }

private:
    const STextureChannelSettings& m_settings;
    CNoiseGenerator m_noise;
    float m_fStartX = 0.0f;
    float m_fStartY = 0.0f;
    float m_fCos = 1.0f;
    float m_fSin = 0.0f;
    float m_fLength = 1.0f;
};

// A 32-bit picture of nothing but the pixel value each texel converts to.
CBitmap ConvertTo32Bits(FIBITMAP* pSource)
{
    const int nWidth = int(FreeImage_GetWidth(pSource));
    const int nHeight = int(FreeImage_GetHeight(pSource));
    // The result is null if the allocation fails; callers have to test it. The source is only read
    // and stays with the caller.
    CBitmap pTarget(FreeImage_Allocate(nWidth, nHeight, 32));
    if (!pTarget)
        return pTarget;
    FIBITMAP* pOut = pTarget.get();
#pragma omp parallel for schedule(static) if (nHeight >= 64)
    for (int y = 0; y < nHeight; ++y)
        ConvertBitmapRowToBGRA(pSource, y, FreeImage_GetScanLine(pOut, y));
    return pTarget;
}

// The normal map of a height field: slopes between the neighbours, edges clamped.
CBitmap NormalMapFromHeights(const std::vector<float>& afHeights)
{
    const int n = kGeneratedSize;
    CBitmap pBitmap(FreeImage_Allocate(n, n, 32));
    if (!pBitmap)
        return pBitmap;
    FIBITMAP* pOut = pBitmap.get();
#pragma omp parallel for schedule(static)
    for (int y = 0; y < n; ++y)
    {
        BYTE* pLine = FreeImage_GetScanLine(pOut, y);
        const size_t nRow = size_t(y) * n;
        const size_t nRowBelow = size_t(std::max(y - 1, 0)) * n;
        const size_t nRowAbove = size_t(std::min(y + 1, n - 1)) * n;
        for (int x = 0; x < n; ++x)
        {
            // Left minus right: heights rising to the right give a negative x, which tilts the
            // normal away from the slope. At an edge the pixel stands in for its missing
            // neighbour, so the difference spans one step instead of two.
            const float fDx = afHeights[nRow + std::max(x - 1, 0)] - afHeights[nRow + std::min(x + 1, n - 1)];
            const float fDy = afHeights[nRowBelow + x] - afHeights[nRowAbove + x];
            // The 0.0001 is the square of the fixed z part 0.01 used for blue, so the length
            // cannot be zero. A difference of 0.01 in x alone gives 0.01 / 0.01414 = 0.707 and a
            // red of 217; a flat spot gives 127.
            const float fLength = std::sqrt(fDx * fDx + fDy * fDy + 0.0001f);
            BYTE* p = pLine + 4 * x;
            p[FI_RGBA_RED] = ToByte((fDx / fLength + 1.0f) * 127.5f);
            p[FI_RGBA_GREEN] = ToByte((fDy / fLength + 1.0f) * 127.5f);
            p[FI_RGBA_BLUE] = ToByte((0.01f / fLength + 1.0f) * 127.5f);
            p[FI_RGBA_ALPHA] = 255;
        }
    }
    return pBitmap;
}

// Evaluates the fill pixel by pixel into a new square picture. For a normal map the colours serve
// merely as heights, through their grey value.
CBitmap GenerateChannel(const STextureChannelSettings& settings, bool bNormalMap)
{
    const int n = kGeneratedSize;
    const CFillParameter parameter(settings);
    const CColorRamp ramp(parameter.Low(), parameter.High(), parameter.Spline());
    if (bNormalMap)
    {
        // The heights need a pass of their own: the slopes read neighbouring rows, which other
        // threads may still be computing in a combined loop.
        std::vector<float> afHeights(size_t(n) * n);
#pragma omp parallel for schedule(static)
        for (int y = 0; y < n; ++y)
        {
            for (int x = 0; x < n; ++x)
            {
                float afColor[3];
                ramp.At(parameter.At(x, y), afColor);
                afHeights[size_t(y) * n + x] = Grey(afColor);
            }
        }
        return NormalMapFromHeights(afHeights);
    }

    CBitmap pBitmap(FreeImage_Allocate(n, n, 32));
    if (!pBitmap)
        return pBitmap;
    FIBITMAP* pOut = pBitmap.get();
#pragma omp parallel for schedule(static)
    for (int y = 0; y < n; ++y)
    {
        BYTE* pLine = FreeImage_GetScanLine(pOut, y);
        for (int x = 0; x < n; ++x)
        {
            float afColor[3];
            ramp.At(parameter.At(x, y), afColor);
            BYTE* p = pLine + 4 * x;
            // afColor is in the order blue, green, red, matching the packed colours; the FI_RGBA_
            // constants put each component at the byte the platform's FreeImage build expects.
            p[FI_RGBA_BLUE] = ToByte(255.0f * afColor[0]);
            p[FI_RGBA_GREEN] = ToByte(255.0f * afColor[1]);
            p[FI_RGBA_RED] = ToByte(255.0f * afColor[2]);
            p[FI_RGBA_ALPHA] = 255;
        }
    }
    return pBitmap;
}

// Pulls each colour towards its place on the file section's ramp, by Remap. Alpha stays.
void Recolor(FIBITMAP* pBitmap, const STextureChannelSettings& settings)
{
    // The picture must already have 32 bits per pixel, since pixels are addressed in steps of 4
    // bytes; LoadChannel converts it where needed.
    const CColorRamp ramp(settings.File.ColorLow, settings.File.ColorHigh, settings.File.Spline);
    const float fRemap = settings.File.Remap;
    const int nWidth = int(FreeImage_GetWidth(pBitmap));
    const int nHeight = int(FreeImage_GetHeight(pBitmap));
#pragma omp parallel for schedule(static) if (nHeight >= 64)
    for (int y = 0; y < nHeight; ++y)
    {
        BYTE* pLine = FreeImage_GetScanLine(pBitmap, y);
        for (int x = 0; x < nWidth; ++x)
        {
            BYTE* p = pLine + 4 * x;
            const float afPixel[3] = {p[FI_RGBA_BLUE] / 255.0f, p[FI_RGBA_GREEN] / 255.0f, p[FI_RGBA_RED] / 255.0f};
            float afColor[3];
            // The pixel's own brightness is its position on the ramp, so dark pixels move towards
            // ColorLow and bright ones towards ColorHigh when the curve rises.
            ramp.At(Grey(afPixel), afColor);
            // With Remap 0.5, a component of 0.2 whose ramp value is 0.8 becomes 0.5. A Remap
            // above 1 overshoots the ramp, and ToByte limits the result.
            p[FI_RGBA_BLUE] = ToByte(255.0f * (afPixel[0] + (afColor[0] - afPixel[0]) * fRemap));
            p[FI_RGBA_GREEN] = ToByte(255.0f * (afPixel[1] + (afColor[1] - afPixel[1]) * fRemap));
            p[FI_RGBA_RED] = ToByte(255.0f * (afPixel[2] + (afColor[2] - afPixel[2]) * fRemap));
        }
    }
}

// One channel's picture, or none; bFailed when its file was not usable.
CBitmap LoadChannel(const STextureChannelSettings& settings, const std::string& strFile, bool bNormalMap,
                    bool& bFailed, std::array<float, 2>& afSize)
{
    bFailed = false;
    afSize = {0.0f, 0.0f};
    CBitmap pBitmap;
    // A procedural type wins over a file name. Type 0 with an empty name gives no picture and is
    // not a failure; the caller then uses its default.
    if (settings.Type != 0)
    {
        pBitmap = GenerateChannel(settings, bNormalMap);
    }
    else if (!strFile.empty())
    {
        pBitmap.reset(LoadImageBitmap(strFile));
        if (pBitmap && settings.File.Remap > 0.0f)
        {
            // Recolouring works on 32-bit pictures; deeper ones are brought to 32 bits first.
            if (FreeImage_GetImageType(pBitmap.get()) != FIT_BITMAP || FreeImage_GetBPP(pBitmap.get()) != 32)
                pBitmap = ConvertTo32Bits(pBitmap.get());
            // The conversion can run out of memory, and then the channel counts as failed below
            // just as if the file had not loaded.
            if (pBitmap)
                Recolor(pBitmap.get(), settings);
        }
        bFailed = !pBitmap;
    }
    // Records the size before any scaling, since the output size is derived from it. It stays 0 by
    // 0 without a picture, so such a channel does not influence the maximum.
    if (pBitmap)
        afSize = {float(FreeImage_GetWidth(pBitmap.get())), float(FreeImage_GetHeight(pBitmap.get()))};
    return pBitmap;
}

// The picture must not be null; callers test that first.
bool IsAtSize(const CBitmap& pBitmap, int nWidth, int nHeight)
{
    return int(FreeImage_GetWidth(pBitmap.get())) == nWidth && int(FreeImage_GetHeight(pBitmap.get())) == nHeight;
}

// The picture at the given size; types the scaler does not take go through 32 bits first.
CBitmap ScaledTo(CBitmap pBitmap, int nWidth, int nHeight)
{
    // Takes ownership and hands the same picture back when there is nothing to do, so no copy is
    // made. A null picture passes straight through.
    if (!pBitmap || IsAtSize(pBitmap, nWidth, nHeight))
        return pBitmap;
    CBitmap pScaled(FreeImage_Rescale(pBitmap.get(), nWidth, nHeight, FILTER_CATMULLROM));
    if (!pScaled)
    {
        // Second attempt, made after the scaler has returned null. If this fails too the result is
        // null, and the channel is treated as if it had no picture.
        CBitmap pConverted = ConvertTo32Bits(pBitmap.get());
        if (pConverted)
            pScaled.reset(FreeImage_Rescale(pConverted.get(), nWidth, nHeight, FILTER_CATMULLROM));
    }
    return pScaled;
}

// 300 gives 512 and 256 stays 256; zero and negative values give 1.
int64_t PowerOfTwoNotBelow(int64_t nValue)
{
    int64_t nPower = 1;
    while (nPower < nValue)
        nPower *= 2;
    return nPower;
}

// Needs no lower limit: the smallest input is about 0, and the added 0.5 absorbs a rounding error
// just below it.
uint8_t MipByte(double dValue)
{
    // Rounded, so a uniform texture keeps its exact value level after level.
    return uint8_t(std::min(std::floor(255.0 * dValue + 0.5), 255.0));
}

} // namespace

// Writes the smaller levels directly behind level 0, so the block must have room for them. Halving
// goes on while both halves are above 8: 64 by 32 gets a level of 32 by 16 and then stops, and 16
// by 16 gets none.
void BuildStreamedMipLevels(uint8_t* pPixels, int nWidth, int nHeight, bool bNormalMap)
{
    uint8_t* pLevel = pPixels;
    int w = nWidth;
    int h = nHeight;
    while (w / 2 > 8 && h / 2 > 8)
    {
        const int nNextWidth = w / 2;
        const int nNextHeight = h / 2;
        // Levels are made one after another because each is read to make the next; the threads
        // share just the rows within a level.
        uint8_t* pNext = pLevel + size_t(w) * size_t(h) * 4;
#pragma omp parallel for schedule(static) if (nNextHeight >= 64)
        for (int y = 0; y < nNextHeight; ++y)
        {
            const uint8_t* pRow0 = pLevel + size_t(2 * y) * w * 4;
            const uint8_t* pRow1 = pRow0 + size_t(w) * 4;
            uint8_t* pOut = pNext + size_t(y) * nNextWidth * 4;
            for (int x = 0; x < nNextWidth; ++x)
            {
                // The 2 by 2 block under the new texel: two texels are 8 bytes, hence the step.
                // With an odd width or height the last column or row is not read.
                const uint8_t* apTexels[4] = {pRow0 + 8 * x, pRow0 + 8 * x + 4, pRow1 + 8 * x, pRow1 + 8 * x + 4};
                double adMean[4] = {0.0, 0.0, 0.0, 0.0};
                double adSquares[3] = {0.0, 0.0, 0.0};
                for (const uint8_t* pTexel : apTexels)
                {
                    for (int c = 0; c < 4; ++c)
                    {
                        const double dValue = pTexel[c] / 255.0;
                        adMean[c] += 0.25 * dValue;
                        if (c < 3)
                            adSquares[c] += 0.25 * dValue * dValue;
                    }
                }
                uint8_t* p = pOut + 4 * x;
                if (bNormalMap)
                {
                    // Bytes store a vector as 0 to 1 around 0.5, so the mean is moved back around
                    // zero and brought to unit length again, as averaged normals get shorter. If
                    // opposite normals cancel out, the zero vector is kept and stored as 128, 128,
                    // 128.
                    double adVector[3] = {adMean[0] - 0.5, adMean[1] - 0.5, adMean[2] - 0.5};
                    const double dLength =
                        std::sqrt(adVector[0] * adVector[0] + adVector[1] * adVector[1] + adVector[2] * adVector[2]);
                    for (int c = 0; c < 3; ++c)
                        p[c] = MipByte((dLength != 0.0 ? adVector[c] / dLength : adVector[c]) * 0.5 + 0.5);
                }
                else
                {
                    // Colour uses the root of the mean square, which keeps bright detail brighter
                    // than a plain mean. Two texels at 0 and two at 255 give sqrt(0.5) x 255,
                    // stored as 180; a plain mean would give 128.
                    for (int c = 0; c < 3; ++c)
                        p[c] = MipByte(std::sqrt(adSquares[c]));
                }
                // Alpha holds a data channel, so it is averaged linearly, for normal maps too.
                p[3] = MipByte(adMean[3]);
            }
        }
        pLevel = pNext;
        w = nNextWidth;
        h = nNextHeight;
    }
}

// The picture is always the full generated size, and the caller owns it and must unload it. It is
// null if it could not be allocated.
FIBITMAP* GenerateTextureChannelBitmap(const STextureChannelSettings& settings, bool bNormalMap)
{
    return GenerateChannel(settings, bNormalMap).release();
}

void LoadTextureRequest(STextureStreamRequest& request)
{
    request.Loaded = true;
    const bool bNormalMap = request.TextureIndex == 1;
    // Slot A alone can be generated as a normal map; slot B supplies nothing but alpha and is
    // generated as plain colour.
    CBitmap pA = LoadChannel(request.GenerateA, request.FileA, bNormalMap, request.FailedA, request.SizeA);
    CBitmap pB = LoadChannel(request.GenerateB, request.FileB, false, request.FailedB, request.SizeB);

    // The largest channel, at least 16, under the limit, then up to powers of two.
    const int64_t nWidth = std::max({int64_t(request.SizeA[0]), int64_t(request.SizeB[0]), int64_t(kSmallestOutput)});
    const int64_t nHeight = std::max({int64_t(request.SizeA[1]), int64_t(request.SizeB[1]), int64_t(kSmallestOutput)});
    // The factor is capped at 1, so the limit never enlarges. With MaxSize 1000, 3000 by 1000
    // shrinks to about 1000 by 333 and is then rounded up to 1024 by 512, so a limit that is not a
    // power of two can be exceeded.
    const double dScale = std::min(double(request.MaxSize) / double(std::max(nWidth, nHeight)), 1.0);
    const int64_t nOutWidth = PowerOfTwoNotBelow(int64_t(double(nWidth) * dScale));
    const int64_t nOutHeight = PowerOfTwoNotBelow(int64_t(double(nHeight) * dScale));

    // Room for every mip level behind level 0; sizes computed in 64 bits before anything is made.
    const int64_t nPixelCount = nOutWidth * nOutHeight * 4 / 3;
    // Cleared ahead of the early returns below, so that a request without a result has a null
    // buffer and zero sizes. A buffer from an earlier load is not released here.
    request.Pixels = nullptr;
    request.OutputWidth = 0.0f;
    request.OutputHeight = 0.0f;
    request.ValueMin = 0.0f;
    request.ValueMax = 0.0f;
    request.ValueMean = 0.0f;
    // Every level has a quarter of the pixels of the one before, which adds up to less than 4/3:
    // 32 by 32 reserves 1365 pixels and uses 1024 + 256. The last test keeps the byte count, four
    // times as large, within range.
    if (nOutWidth > INT32_MAX || nOutHeight > INT32_MAX || nPixelCount > int64_t(PTRDIFF_MAX / 4))
        return;
    const int nW = int(nOutWidth);
    const int nH = int(nOutHeight);

    // A loop over the two rather than sections: the runtime gives a region of sections only as
    // many threads as it has sections, shrinking its pool, and the next full region then starts
    // the other threads anew. A channel already at the size is kept as it is: the team is woken
    // only when both are scaled.
    const bool bScaleBoth = pA && pB && !IsAtSize(pA, nW, nH) && !IsAtSize(pB, nW, nH);
#pragma omp parallel for schedule(static, 1) if (bScaleBoth)
    // Each pass touches just its own picture, so the two can run at once. A channel without a
    // picture stays null.
    for (int nImage = 0; nImage < 2; ++nImage)
    {
        if (nImage == 0)
            pA = ScaledTo(std::move(pA), nW, nH);
        else
            pB = ScaledTo(std::move(pB), nW, nH);
    }

    // The nothrow form turns a lack of memory into a null pointer and a plain return; the
    // unique_ptr frees the block on any exit before the release at the end.
    std::unique_ptr<uint8_t[]> pPixels(new (std::nothrow) uint8_t[size_t(nPixelCount) * 4]);
    if (!pPixels)
        return;

    // Colour used for the whole texture when slot A has no picture, be it for want of a source, a
    // failed load or failed scaling.
    const uint32_t nDefault = bNormalMap ? kStreamFlatNormal : kStreamWhite;
    const uint8_t acDefault[3] = {uint8_t(nDefault), uint8_t(nDefault >> 8), uint8_t(nDefault >> 16)};
    const int nSource = request.SourceB;
    FIBITMAP* pImageA = pA.get();
    FIBITMAP* pImageB = pB.get();
    uint8_t* pOut = pPixels.get();
    // Per-row statistics, merged in row order afterwards so the mean does not depend on threads.
    std::vector<float> afRowMin(static_cast<size_t>(nH));
    std::vector<float> afRowMax(static_cast<size_t>(nH));
    std::vector<double> adRowSum(static_cast<size_t>(nH));
    // Waking the team for a small picture, such as the 16 by 16 of a material without files, cost
    // more than the picture itself.
#pragma omp parallel if (nH >= 64)
    {
        // Row buffers belong to one thread and are reused for its rows; they stay empty for a
        // channel without a picture.
        std::vector<uint8_t> acRowA(pImageA != nullptr ? size_t(nW) * 4 : 0);
        std::vector<uint8_t> acRowB(pImageB != nullptr ? size_t(nW) * 4 : 0);
#pragma omp for schedule(static)
        for (int y = 0; y < nH; ++y)
        {
            // Converting row by row brings any bitmap type to four bytes per pixel without a
            // second full-size picture.
            if (pImageA != nullptr)
                ConvertBitmapRowToBGRA(pImageA, y, acRowA.data());
            if (pImageB != nullptr)
                ConvertBitmapRowToBGRA(pImageB, y, acRowB.data());
            float fMin = FLT_MAX;
            float fMax = 0.0f;
            double dSum = 0.0;
            uint8_t* pRow = pOut + size_t(y) * nW * 4;
            for (int x = 0; x < nW; ++x)
            {
                uint8_t* p = pRow + 4 * x;
                const uint8_t* pColor = pImageA != nullptr ? &acRowA[4 * size_t(x)] : acDefault;
                p[0] = pColor[0];
                p[1] = pColor[1];
                p[2] = pColor[2];
                // Without a picture in slot B the texture is opaque, and minimum, maximum and mean
                // all come out as 1.
                uint8_t nAlpha = 255;
                if (pImageB != nullptr)
                {
                    const uint8_t* pAlphaSource = &acRowB[4 * size_t(x)];
                    // SourceB counts from red while the bytes start with blue, so 1, 2 and 3 map
                    // to bytes 2, 1 and 0.
                    switch (nSource)
                    {
                    case 1: nAlpha = pAlphaSource[2]; break;
                    case 2: nAlpha = pAlphaSource[1]; break;
                    case 3: nAlpha = pAlphaSource[0]; break;
                    case 4: nAlpha = pAlphaSource[3]; break;
                    default: nAlpha = GreyByte(pAlphaSource); break;
                    }
                }
                p[3] = nAlpha;
                const float fAlpha = nAlpha / 255.0f;
                fMin = std::min(fMin, fAlpha);
                fMax = std::max(fMax, fAlpha);
                dSum += fAlpha;
            }
            // Each row has its own slot, so the threads need no lock.
            afRowMin[size_t(y)] = fMin;
            afRowMax[size_t(y)] = fMax;
            adRowSum[size_t(y)] = dSum;
        }
    }
    // Both pictures are in the block by now; freeing them here lowers the memory held while the
    // mip levels are built.
    pA.reset();
    pB.reset();

    float fMin = FLT_MAX;
    float fMax = 0.0f;
    double dSum = 0.0;
    for (int y = 0; y < nH; ++y)
    {
        fMin = std::min(fMin, afRowMin[size_t(y)]);
        fMax = std::max(fMax, afRowMax[size_t(y)]);
        dSum += adRowSum[size_t(y)];
    }
    request.ValueMin = fMin;
    request.ValueMax = fMax;
    // Summed and divided in double, since a float total would lose small alphas over millions of
    // pixels.
    request.ValueMean = float(dSum / (double(nW) * double(nH)));

    // Runs after the statistics, which therefore describe level 0 alone.
    BuildStreamedMipLevels(pOut, nW, nH, bNormalMap);
    request.OutputWidth = float(nW);
    request.OutputHeight = float(nH);
    // Ownership passes to the request as the last step; whoever takes the buffer frees it with
    // delete[].
    request.Pixels = pPixels.release();
}
