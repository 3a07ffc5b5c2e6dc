/*
 * Checks the steps that finish a rendered texture in memory. BuildNearestCoverageTable turns a
 * coverage mask into three ints per pixel (seed x, seed y, squared distance), and
 * StreakImageColors uses mask and table together to divide colours by their coverage and to fill
 * pixels from their nearest seed. MergeAlphaLuminance and CopyColorToOutput work without mask or
 * table. The images are described by pointer, width, height, row pitch, channel count and a flag
 * for half floats, so byte and half pixels share the same calls.
 */
#include "geometry/textures/EdgeStreaking.h"

#include <Imath/half.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
// A coverage mask of w x h pixels, four bytes each, coverage in the green byte.
std::vector<std::uint8_t> CoverageMask(int w, int h)
{
    return std::vector<std::uint8_t>(std::size_t(w) * h * 4, 0);
}

void Cover(std::vector<std::uint8_t>& aMask, int w, int x, int y, std::uint8_t uCoverage)
{
    aMask[(std::size_t(y) * w + x) * 4 + 1] = uCoverage;
}

// Rows padded to four bytes, as the image library lays out 24-bit bitmaps.
int PaddedPitch(int nWidth, int nStride)
{
    // Nine bytes of colour, three 24-bit pixels, become (9 + 3) / 4 * 4 = 12.
    return (nWidth * nStride + 3) / 4 * 4;
}

float HalfAt(const std::uint8_t* pBytes)
{
    Imath::half h;
    std::memcpy(&h, pBytes, 2);
    return float(h);
}

void SetHalf(std::uint8_t* pBytes, float f)
{
    const Imath::half h(f);
    std::memcpy(pBytes, &h, 2);
}
} // namespace

TEST(StreakImageColors, TableSeedsEveryPixelFromTheOnlyCoveredOne)
{
    std::vector<std::uint8_t> aMask = CoverageMask(7, 5);
    Cover(aMask, 7, 3, 2, 200);
    // Old contents must be replaced: the three entries here grow to 7 * 5 * 3 = 105.
    std::vector<std::int32_t> aTable = {1, 2, 3};
    BuildNearestCoverageTable(aMask.data(), 7, 5, aTable);
    ASSERT_EQ(aTable.size(), 7u * 5u * 3u);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
        {
            const std::int32_t* pCell = &aTable[(std::size_t(y) * 7 + x) * 3];
            EXPECT_EQ(pCell[0], 3);
            EXPECT_EQ(pCell[1], 2);
            EXPECT_EQ(pCell[2], (x - 3) * (x - 3) + (y - 2) * (y - 2));
        }
}

TEST(StreakImageColors, WithoutCoverAnywhereOnlyTheDivisionChangesColours)
{
    // Coverage 64 is no seed, but its colour is still divided by 64 / 255.
    std::vector<std::uint8_t> aMask = CoverageMask(3, 1);
    Cover(aMask, 3, 1, 0, 64);
    std::vector<std::int32_t> aTable;
    BuildNearestCoverageTable(aMask.data(), 3, 1, aTable);
    for (int x = 0; x < 3; ++x)
    {
        // A pixel without a seed points at itself, with INT_MAX as its distance.
        EXPECT_EQ(aTable[std::size_t(x) * 3], x);
        EXPECT_EQ(aTable[std::size_t(x) * 3 + 2], INT_MAX);
    }
    std::vector<std::uint8_t> aImage(std::size_t(PaddedPitch(3, 3)), 40);
    StreakImageColors({aImage.data(), 3, 1, PaddedPitch(3, 3), 3, false}, aMask.data(), aTable);
    // Coverage 0 leaves the colour alone instead of dividing by zero. The middle pixel starts at
    // byte 3 and becomes 40 / (64 / 255) = 159.375, cut to 159.
    EXPECT_EQ(aImage[0], 40);
    EXPECT_EQ(aImage[3], int(40.0f / (64.0f / 255.0f)));
    EXPECT_EQ(aImage[6], 40);
}

TEST(StreakImageColors, DividesByCoverageAndClampsToTheChannelsRange)
{
    struct SCase
    {
        std::uint8_t uCoverage;
        float fValue;
        bool bHalf;
        float fExpected;
    };
    // Byte results are cut to whole numbers and stop at 255: 100 at coverage 128 gives 199, at
    // coverage 10 it would give 2550. Halves stop at 1.0, where 0.5 at coverage 64 would give
    // about 1.99.
    const SCase aCases[] = {
        {128, 100.0f, false, float(int(100.0f / (128.0f / 255.0f)))},
        {10, 100.0f, false, 255.0f},
        {255, 0.4f, false, 0.0f},
        {64, 0.5f, true, 1.0f},
        {255, 0.25f, true, 0.25f},
        {128, 0.25f, true, float(Imath::half(0.25f / (128.0f / 255.0f)))},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << int(c.uCoverage) << " " << c.fValue << (c.bHalf ? " half" : " byte"));
        for (int nChannels : {3, 4})
        {
            const int nStride = nChannels * (c.bHalf ? 2 : 1);
            const int nPitch = PaddedPitch(2, nStride);
            std::vector<std::uint8_t> aImage(std::size_t(nPitch), 0);
            for (int ch = 0; ch < nChannels; ++ch)
            {
                if (c.bHalf)
                    SetHalf(&aImage[std::size_t(ch) * 2], c.fValue);
                else
                    aImage[std::size_t(ch)] = std::uint8_t(c.fValue);
            }
            // Pixel 0 alone has coverage; pixel 1 starts as zeros, so a colour found there was
            // copied.
            std::vector<std::uint8_t> aMask = CoverageMask(2, 1);
            Cover(aMask, 2, 0, 0, c.uCoverage);
            std::vector<std::int32_t> aTable;
            BuildNearestCoverageTable(aMask.data(), 2, 1, aTable);
            StreakImageColors({aImage.data(), 2, 1, nPitch, nChannels, c.bHalf}, aMask.data(), aTable);
            for (int ch = 0; ch < 3; ++ch)
                EXPECT_FLOAT_EQ(c.bHalf ? HalfAt(&aImage[std::size_t(ch) * 2]) : float(aImage[std::size_t(ch)]),
                                c.fExpected);
            // The fourth channel is kept, and the uncovered pixel takes a seed's whole pixel.
            if (nChannels == 4)
            {
                // Alpha lies at byte 3, or at byte 6 when channels take two bytes.
                EXPECT_FLOAT_EQ(c.bHalf ? HalfAt(&aImage[6]) : float(aImage[3]), c.bHalf ? c.fValue : float(int(c.fValue)));
            }
            // Coverage 64 and below makes no seed, so pixel 1 has nothing to take. Above that it
            // must equal pixel 0 after the division, not before.
            if (c.uCoverage > 64)
            {
                EXPECT_EQ(std::memcmp(&aImage[0], &aImage[std::size_t(nStride)], std::size_t(nStride)), 0);
            }
        }
    }
}

TEST(StreakImageColors, PixelsOutsideTheMaskTakeTheNearestCoveredColour)
{
    const int w = 9;
    const int h = 3;
    std::vector<std::uint8_t> aMask = CoverageMask(w, h);
    // Full coverage divides by 1, so the seeds keep the colours set below.
    Cover(aMask, w, 1, 1, 255);
    Cover(aMask, w, 7, 1, 255);
    const int nPitch = PaddedPitch(w, 3);
    std::vector<std::uint8_t> aImage(std::size_t(nPitch) * h, 9);
    std::uint8_t* pLeft = &aImage[std::size_t(nPitch) + 3];
    std::uint8_t* pRight = &aImage[std::size_t(nPitch) + 21];
    pLeft[0] = 10, pLeft[1] = 20, pLeft[2] = 30;
    pRight[0] = 200, pRight[1] = 150, pRight[2] = 100;
    std::vector<std::int32_t> aTable;
    BuildNearestCoverageTable(aMask.data(), w, h, aTable);
    StreakImageColors({aImage.data(), w, h, nPitch, 3, false}, aMask.data(), aTable);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            const std::uint8_t* pPixel = &aImage[std::size_t(y) * nPitch + std::size_t(x) * 3];
            // Column 4 is three columns from both seeds, which share row 1, so either may win and
            // it is not checked.
            const std::uint8_t* pSource = x <= 3 ? pLeft : (x >= 5 ? pRight : nullptr);
            if (pSource != nullptr)
            {
                EXPECT_EQ(std::memcmp(pPixel, pSource, 3), 0);
            }
        }
}

TEST(StreakImageColors, AlphaIsTheLuminanceOfTheAlphaRender)
{
    // Memory holds blue, green, red: pure green, pure red and pure blue renders.
    struct SCase
    {
        std::uint8_t auBgr[3];
        int nAlpha;
    };
    const SCase aCases[] = {{{0, 255, 0}, 183}, {{0, 0, 255}, 53}, {{255, 0, 0}, 17}, {{255, 255, 255}, 255}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.nAlpha);
        // The first image is both input and output: its colour gives the alpha and is then
        // replaced, so the luminance must be taken before the copy. The starting alpha of 7 must
        // vanish.
        std::uint8_t auAlpha[4] = {c.auBgr[0], c.auBgr[1], c.auBgr[2], 7};
        std::uint8_t auColour[4] = {11, 22, 33, 0};
        MergeAlphaLuminance({auAlpha, 1, 1, 4, 4, false}, {auColour, 1, 1, 4, 3, false});
        EXPECT_EQ(int(auAlpha[3]), c.nAlpha);
        EXPECT_EQ(auAlpha[0], 11);
        EXPECT_EQ(auAlpha[1], 22);
        EXPECT_EQ(auAlpha[2], 33);

        std::uint8_t auHalfAlpha[8] = {};
        std::uint8_t auHalfColour[8] = {};
        for (int ch = 0; ch < 3; ++ch)
        {
            SetHalf(&auHalfAlpha[ch * 2], float(c.auBgr[ch]) / 255.0f);
            SetHalf(&auHalfColour[ch * 2], 0.5f);
        }
        MergeAlphaLuminance({auHalfAlpha, 1, 1, 8, 4, true}, {auHalfColour, 1, 1, 8, 3, true});
        // The expected alpha is a whole byte value, so the tolerance is a little over one step of
        // 1 / 255, about 0.0039.
        EXPECT_NEAR(HalfAt(&auHalfAlpha[6]), float(c.nAlpha) / 255.0f, 0.005f);
        EXPECT_FLOAT_EQ(HalfAt(&auHalfAlpha[0]), 0.5f);
    }
}

TEST(StreakImageColors, OutputCopyTakesTheColourBytesAndLeavesTheFourth)
{
    // Each source row has 9 colour bytes and 3 of padding; the padding must not reach the output.
    const int nPitch = PaddedPitch(3, 3);
    std::vector<std::uint8_t> aColour(std::size_t(nPitch) * 2);
    for (std::size_t i = 0; i < aColour.size(); ++i)
        aColour[i] = std::uint8_t(i);
    // 99 lies outside the source values 0 to 23, so an overwritten fourth byte shows.
    std::vector<std::uint8_t> aOutput(3 * 2 * 4, 99);
    CopyColorToOutput({aColour.data(), 3, 2, nPitch, 3, false}, aOutput.data(), 12);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
        {
            for (int ch = 0; ch < 3; ++ch)
                EXPECT_EQ(aOutput[std::size_t(y) * 12 + std::size_t(x) * 4 + ch],
                          aColour[std::size_t(y) * nPitch + std::size_t(x) * 3 + ch]);
            EXPECT_EQ(aOutput[std::size_t(y) * 12 + std::size_t(x) * 4 + 3], 99);
        }
}
