/*
 * Runs texture requests through the loader and compares the pixels, sizes, failure flags and alpha
 * statistics it writes back, then tests the mip level builder on its own. Channel A gives the
 * colour and channel B the alpha, each from a file or a generated fill. Both are brought to a
 * common size with sides that are powers of two and at least 16. The wrapper class below runs a
 * request and frees the resulting pixels; the builder tests work directly on byte buffers that
 * hold the levels one after another.
 */
#include "assets/TextureStreamLoading.h"

#include "assets/STextureStreamRequest.h"
#include "tests/framework/ImageTestFiles.h"

#include <FreeImage.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace
{

// Loads the request and owns the pixels it gets.
class CLoadedRequest
{
public:
    STextureStreamRequest m_request;

    void Load()
    {
        LoadTextureRequest(m_request);
        // The loader leaves a new array in the request, and this takes it over to free it with
        // delete[]. A pointer that was in the request before Load stays the property of whoever
        // put it there.
        m_pPixels.reset(m_request.Pixels);
    }

    // Pixel (x, y) of level 0 as blue, green, red, alpha.
    std::vector<uint8_t> Pixel(int x, int y) const
    {
        // Level 0 comes first in the buffer, so no offset is needed. In an image 16 wide, pixel
        // (3, 2) starts at byte (2 * 16 + 3) * 4 = 140. The sizes are floats in the request and
        // are converted before the arithmetic.
        const uint8_t* p = m_request.Pixels + (size_t(y) * size_t(m_request.OutputWidth) + x) * 4;
        return std::vector<uint8_t>(p, p + 4);
    }

private:
    std::unique_ptr<uint8_t[]> m_pPixels;
};

std::string SaveStreamColor(const CImageTestFolder& folder, const char* pName, int nWidth, int nHeight,
                      std::vector<uint8_t> acBGRA, int nBits = 32)
{
    const std::string strPath = folder.Path(pName);
    // ASSERT_TRUE works only in functions that return void, so a failed save is noted here and the
    // test goes on. With 24 bits the fourth byte of the colour is not stored.
    EXPECT_TRUE(SaveTestBitmap(MakeTestBitmap(nWidth, nHeight, nBits, [&](int, int) { return acBGRA; }), FIF_PNG,
                               strPath));
    return strPath;
}

// The bytes are blue, green, red, alpha: z is full, while x and y sit at 128, the middle of the
// byte range.
const std::vector<uint8_t> kFlatNormal = {255, 128, 128, 255};
const std::vector<uint8_t> kOpaqueWhite = {255, 255, 255, 255};

} // namespace

TEST(TextureStreamLoading, LimitThenPowersOfTwo)
{
    struct SCase
    {
        int m_nMaxSize;
        int m_nWidth, m_nHeight;
        float m_fOutWidth, m_fOutHeight;
    };
    // Sizes round up to powers of two after the limit: 600 x 400 stays, then 1024 x 512;
    // 1250 x 750 under 256 scales by 0.2048 to 256 x 154, then 256 x 256.
    const SCase aCases[] = {{1024, 600, 400, 1024.0f, 512.0f}, {256, 1250, 750, 256.0f, 256.0f}};
    CImageTestFolder folder;
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.m_nWidth << " x " << c.m_nHeight);
        const std::string strPath = folder.Path("large.png");
        FIBITMAP* pBitmap = FreeImage_Allocate(c.m_nWidth, c.m_nHeight, 24);
        // The members of RGBQUAD start with blue here, the same order that Pixel returns, so the
        // expected pixel below begins 1, 2, 3.
        RGBQUAD color = {1, 2, 3, 0};
        ASSERT_TRUE(FreeImage_FillBackground(pBitmap, &color));
        ASSERT_TRUE(SaveTestBitmap(pBitmap, FIF_PNG, strPath));
        CLoadedRequest r;
        r.m_request.MaxSize = c.m_nMaxSize;
        r.m_request.FileA = strPath;
        r.Load();
        EXPECT_TRUE(r.m_request.Loaded);
        EXPECT_FALSE(r.m_request.FailedA);
        // The size reported is that of the file, before the limit and the rounding.
        EXPECT_EQ(r.m_request.SizeA, (std::array<float, 2>{float(c.m_nWidth), float(c.m_nHeight)}));
        EXPECT_EQ(r.m_request.OutputWidth, c.m_fOutWidth);
        EXPECT_EQ(r.m_request.OutputHeight, c.m_fOutHeight);
        // The far corner shows that the resized image is filled to its end.
        EXPECT_EQ(r.Pixel(int(c.m_fOutWidth) - 1, int(c.m_fOutHeight) - 1), (std::vector<uint8_t>{1, 2, 3, 255}));
    }
}

TEST(TextureStreamLoading, SmallImagesBecomeSixteenSquare)
{
    CImageTestFolder folder;
    CLoadedRequest r;
    r.m_request.MaxSize = 256;
    r.m_request.FileA = SaveStreamColor(folder, "small.png", 10, 10, {40, 50, 60, 255}, 24);
    r.Load();
    EXPECT_EQ(r.m_request.OutputWidth, 16.0f);
    EXPECT_EQ(r.m_request.OutputHeight, 16.0f);
    EXPECT_EQ(r.m_request.SizeA, (std::array<float, 2>{10.0f, 10.0f}));
    EXPECT_EQ(r.Pixel(0, 0), (std::vector<uint8_t>{40, 50, 60, 255}));
    // Both corners are checked because the 10 x 10 source must be stretched over all 16 x 16
    // pixels, not copied into one corner.
    EXPECT_EQ(r.Pixel(15, 15), (std::vector<uint8_t>{40, 50, 60, 255}));
    // Without channel B every alpha is 1.
    EXPECT_EQ(r.m_request.ValueMin, 1.0f);
    EXPECT_EQ(r.m_request.ValueMax, 1.0f);
    EXPECT_EQ(r.m_request.ValueMean, 1.0f);
}

TEST(TextureStreamLoading, LimitScalesTheLargerSide)
{
    CImageTestFolder folder;
    struct SCase
    {
        int m_nMaxSize;
        int m_nWidth, m_nHeight;
        float m_fOutWidth, m_fOutHeight;
    };
    // The limit only ever shrinks: 300 x 40 under 1024 stays 300 x 40 before rounding up.
    const SCase aCases[] = {{1024, 300, 40, 512, 64}, {128, 300, 40, 128, 32}, {16, 17, 17, 16, 16}};
    // In the second case 128 / 300 brings 40 down to about 17, which rounds up to 32. In the
    // third, 17 shrinks to 16 and needs no rounding.
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.m_nMaxSize << " " << c.m_nWidth << "x" << c.m_nHeight);
        CLoadedRequest r;
        r.m_request.MaxSize = c.m_nMaxSize;
        // Channel A stays empty, so channel B alone has to determine the output size.
        r.m_request.FileB = SaveStreamColor(folder, "b.png", c.m_nWidth, c.m_nHeight, {0, 0, 0, 255}, 24);
        r.Load();
        EXPECT_EQ(r.m_request.OutputWidth, c.m_fOutWidth);
        EXPECT_EQ(r.m_request.OutputHeight, c.m_fOutHeight);
    }
}

TEST(TextureStreamLoading, MissingChannelsTakeTheirDefaults)
{
    struct SCase
    {
        const char* m_pName;
        int m_nTexture;
        bool m_bFileA;
        bool m_bFileB;
        std::vector<uint8_t> m_acPixel;
    };
    // What a missing channel becomes depends on the texture: index 1 gets a flat normal, the other
    // indices tried here get white. It makes no difference whether no file was named or the file
    // could not be read.
    const SCase aCases[] = {
        {"colour texture, nothing", 0, false, false, kOpaqueWhite},
        {"normal map, nothing", 1, false, false, kFlatNormal},
        {"normal map, missing files", 1, true, true, kFlatNormal},
        {"custom texture, missing files", 5, true, true, kOpaqueWhite},
    };
    CImageTestFolder folder;
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pName);
        CLoadedRequest r;
        r.m_request.TextureIndex = c.m_nTexture;
        r.m_request.MaxSize = 256;
        if (c.m_bFileA)
            r.m_request.FileA = folder.Path("missing_a.png");
        if (c.m_bFileB)
            r.m_request.FileB = folder.Path("missing_b.tga");
        // A stale size is planted here to show that the loader clears it when channel A brings no
        // image.
        r.m_request.SizeA = {5.0f, 5.0f};
        r.Load();
        EXPECT_TRUE(r.m_request.Loaded);
        // A channel without a file name has not failed; only a named file that cannot be read sets
        // the flag. The request still counts as loaded, because the default pixels are usable.
        EXPECT_EQ(r.m_request.FailedA, c.m_bFileA);
        EXPECT_EQ(r.m_request.FailedB, c.m_bFileB);
        EXPECT_EQ(r.m_request.SizeA, (std::array<float, 2>{0.0f, 0.0f}));
        EXPECT_EQ(r.m_request.OutputWidth, 16.0f);
        EXPECT_EQ(r.m_request.OutputHeight, 16.0f);
        EXPECT_EQ(r.Pixel(0, 0), c.m_acPixel);
        EXPECT_EQ(r.Pixel(15, 15), c.m_acPixel);
    }
}

TEST(TextureStreamLoading, UnreadableFilesFailTheirChannel)
{
    CImageTestFolder folder;
    const std::string strText = folder.Path("text.png");
    ASSERT_TRUE(WriteTestFile(strText, {'n', 'o', 't'}));
    // A header that declares far more pixels than the file holds.
    std::vector<uint8_t> acLying(60, 0);
    // Even at one byte per pixel, 20000 x 20000 pixels would take 400 MB, while this file has 60
    // bytes. The loader must report failure and not pass on an image whose pixels were never read.
    acLying[0] = 'B';
    acLying[1] = 'M';
    acLying[14] = 40;
    acLying[18] = 0x20;
    acLying[19] = 0x4E; // 20000 wide
    acLying[22] = 0x20;
    acLying[23] = 0x4E; // 20000 high
    acLying[26] = 1;
    acLying[28] = 24;
    const std::string strLying = folder.Path("lying.bmp");
    ASSERT_TRUE(WriteTestFile(strLying, acLying));
    for (const std::string& strPath : {strText, strLying})
    {
        SCOPED_TRACE(strPath);
        CLoadedRequest r;
        r.m_request.MaxSize = 256;
        r.m_request.FileA = strPath;
        r.Load();
        EXPECT_TRUE(r.m_request.FailedA);
        EXPECT_EQ(r.m_request.OutputWidth, 16.0f);
        EXPECT_EQ(r.Pixel(3, 3), kOpaqueWhite);
    }
}

TEST(TextureStreamLoading, SourceBChoosesTheAlphaChannel)
{
    CImageTestFolder folder;
    // Red 10, green 20, blue 30, alpha 40.
    const std::string strPath = SaveStreamColor(folder, "alpha.png", 16, 16, {30, 20, 10, 40});
    // This file has no alpha of its own, so asking for source 4 has to give 255.
    const std::string strOpaque = SaveStreamColor(folder, "opaque.png", 16, 16, {30, 20, 10, 0}, 24);
    struct SCase
    {
        int m_nSource;
        bool m_bOpaque;
        uint8_t m_nAlpha;
    };
    // Grey: (0.2126 * 10 + 0.7152 * 20 + 0.0722 * 30) = 18.596.
    const SCase aCases[] = {{1, false, 10}, {2, false, 20}, {3, false, 30}, {4, false, 40},
                            {5, false, 18}, {0, false, 18}, {-3, false, 18}, {4, true, 255}};
    // Sources 1 to 4 pick red, green, blue and alpha. The other values tried, 5, 0 and -3, all
    // give the grey, whose 18.596 is cut to 18 and not rounded to 19.
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.m_nSource << (c.m_bOpaque ? " opaque" : ""));
        CLoadedRequest r;
        r.m_request.MaxSize = 256;
        r.m_request.FileB = c.m_bOpaque ? strOpaque : strPath;
        r.m_request.SourceB = c.m_nSource;
        r.Load();
        EXPECT_FALSE(r.m_request.FailedB);
        EXPECT_EQ(r.m_request.SizeB, (std::array<float, 2>{16.0f, 16.0f}));
        // The colour is white because channel A is empty; file B contributes nothing but the
        // alpha.
        EXPECT_EQ(r.Pixel(5, 5), (std::vector<uint8_t>{255, 255, 255, c.m_nAlpha}));
        // The statistics run from 0 to 1, so an alpha of 40 has the mean 40 / 255, about 0.157.
        EXPECT_FLOAT_EQ(r.m_request.ValueMean, c.m_nAlpha / 255.0f);
    }
}

TEST(TextureStreamLoading, GreyAlphaKeepsExactGreys)
{
    CImageTestFolder folder;
    // The three weights add up to 1, but in floating point the weighted sum of an equal grey can
    // land just below it. Cutting 12.9999 would then give 12 where 13 is expected.
    for (uint8_t nGrey : {5, 13, 128, 255})
    {
        SCOPED_TRACE(int(nGrey));
        CLoadedRequest r;
        r.m_request.MaxSize = 256;
        r.m_request.FileB = SaveStreamColor(folder, "grey.png", 16, 16, {nGrey, nGrey, nGrey, 0}, 24);
        r.m_request.SourceB = 5;
        r.Load();
        EXPECT_EQ(r.Pixel(0, 0)[3], nGrey);
    }
}

TEST(TextureStreamLoading, AlphaStatisticsCoverTheWholeImage)
{
    CImageTestFolder folder;
    const std::string strPath = folder.Path("halves.png");
    // Half the columns have red 0 and half 255. The default source is red, and 32 x 32 needs no
    // resizing, so no blended column disturbs the exact minimum, maximum and mean.
    ASSERT_TRUE(SaveTestBitmap(
        MakeTestBitmap(32, 32, 24, [](int x, int) { return std::vector<uint8_t>{0, 0, uint8_t(x < 16 ? 0 : 255), 0}; }),
        FIF_PNG, strPath));
    CLoadedRequest r;
    r.m_request.MaxSize = 256;
    r.m_request.FileB = strPath;
    r.Load();
    EXPECT_EQ(r.m_request.ValueMin, 0.0f);
    EXPECT_EQ(r.m_request.ValueMax, 1.0f);
    EXPECT_FLOAT_EQ(r.m_request.ValueMean, 0.5f);
}

TEST(TextureStreamLoading, SixteenBitGreyFillsEveryColourChannel)
{
    CImageTestFolder folder;
    const std::string strPath = folder.Path("grey16.png");
    FIBITMAP* pBitmap = FreeImage_AllocateT(FIT_UINT16, 16, 16);
    for (int y = 0; y < 16; ++y)
    {
        uint16_t* pLine = reinterpret_cast<uint16_t*>(FreeImage_GetScanLine(pBitmap, y));
        // 257 * 77 has 77 in both its high and its low byte, so dividing by 257 and dropping the
        // low byte give the same result.
        for (int x = 0; x < 16; ++x)
            pLine[x] = 257 * 77;
    }
    ASSERT_TRUE(SaveTestBitmap(pBitmap, FIF_PNG, strPath));
    CLoadedRequest r;
    r.m_request.MaxSize = 256;
    r.m_request.FileA = strPath;
    r.Load();
    EXPECT_EQ(r.Pixel(7, 7), (std::vector<uint8_t>{77, 77, 77, 255}));
}

TEST(TextureStreamLoading, RecolouringPullsTowardsTheRamp)
{
    CImageTestFolder folder;
    struct SCase
    {
        const char* m_pName;
        int m_nBits; // 0: a 16-bit grey file
        float m_fRemap;
        std::vector<uint8_t> m_acPixel;
    };
    // Pure red pulled towards blue (the "Max" curve puts every grey at ColorHigh).
    const SCase aCases[] = {
        {"none", 24, 0.0f, {0, 0, 255, 255}},
        {"half", 24, 0.5f, {127, 0, 127, 255}},
        {"whole", 24, 1.0f, {255, 0, 0, 255}},
        {"alpha kept", 32, 1.0f, {255, 0, 0, 90}},
        {"16-bit grey", 0, 0.5f, {177, 50, 50, 255}},
    };
    // Half-way between red and blue, 255 becomes 127.5 and is cut to 127. The 16-bit grey of 100
    // moves to (100 + 255) / 2 = 177 in blue and to 50 in green and red.
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pName);
        std::string strPath;
        if (c.m_nBits == 0)
        {
            strPath = folder.Path("grey16.png");
            FIBITMAP* pBitmap = FreeImage_AllocateT(FIT_UINT16, 16, 16);
            for (int y = 0; y < 16; ++y)
            {
                uint16_t* pLine = reinterpret_cast<uint16_t*>(FreeImage_GetScanLine(pBitmap, y));
                for (int x = 0; x < 16; ++x)
                    pLine[x] = 257 * 100;
            }
            ASSERT_TRUE(SaveTestBitmap(pBitmap, FIF_PNG, strPath));
        }
        else
        {
            strPath = SaveStreamColor(folder, "red.png", 16, 16, {0, 0, 255, 90}, c.m_nBits);
        }
        CLoadedRequest r;
        r.m_request.MaxSize = 256;
        r.m_request.FileA = strPath;
        // Only this case names the file as channel B too, so that its alpha of 90 reaches the
        // output; the others get 255. One side is made a std::string because comparing two char
        // pointers would compare addresses and not text.
        r.m_request.FileB = c.m_pName == std::string("alpha kept") ? strPath : std::string();
        r.m_request.SourceB = 4;
        r.m_request.GenerateA.File.Remap = c.m_fRemap;
        // The colour is written as alpha, red, green, blue from the highest byte down, which makes
        // this opaque blue.
        r.m_request.GenerateA.File.ColorHigh = 0xFF0000FF;
        r.m_request.GenerateA.File.Spline.SetPreset(1);
        r.Load();
        EXPECT_EQ(r.Pixel(8, 8), c.m_acPixel);
    }
}

TEST(TextureStreamLoading, LinearGradientRunsAlongItsAngle)
{
    CLoadedRequest r;
    r.m_request.MaxSize = 1024;
    STextureChannelSettings& fill = r.m_request.GenerateA;
    fill.Type = 1;
    fill.Linear.CenterX = -0.5f; // t = 0 half an image left of column 0, t = 1 at column 512
    fill.Linear.CenterY = 0.0f;
    fill.Linear.Angle = 0.0f;
    fill.Linear.Distance = 1.0f;
    fill.Linear.Spline.SetPreset(4);
    r.Load();
    // A generated channel reports a size although it has no file, here 1024 x 1024, which equals
    // MaxSize.
    EXPECT_EQ(r.m_request.SizeA, (std::array<float, 2>{1024.0f, 1024.0f}));
    EXPECT_FALSE(r.m_request.FailedA);
    ASSERT_EQ(r.m_request.OutputWidth, 1024.0f);
    // Column 0 lies at t = 0.5, and 127.5 is cut to 127. Row 900 gives the same because angle 0
    // runs along the columns only. From column 512 on, t stays at 1.
    EXPECT_EQ(r.Pixel(0, 0), (std::vector<uint8_t>{127, 127, 127, 255}));
    EXPECT_EQ(r.Pixel(0, 900), (std::vector<uint8_t>{127, 127, 127, 255}));
    EXPECT_EQ(r.Pixel(512, 0), kOpaqueWhite);
    EXPECT_EQ(r.Pixel(1000, 3), kOpaqueWhite);
}

TEST(TextureStreamLoading, LinearGradientOfNoLengthIsAStep)
{
    CLoadedRequest r;
    r.m_request.MaxSize = 1024;
    STextureChannelSettings& fill = r.m_request.GenerateB;
    fill.Type = 1;
    fill.Linear.CenterX = 0.5f;
    fill.Linear.Angle = 0.0f;
    // With no length there is nothing to divide by, so the fill has to switch from low to high at
    // the centre.
    fill.Linear.Distance = 0.0f;
    fill.Linear.Spline.SetPreset(4);
    r.m_request.SourceB = 1;
    r.Load();
    EXPECT_EQ(r.m_request.SizeB, (std::array<float, 2>{1024.0f, 1024.0f}));
    EXPECT_EQ(r.Pixel(511, 10)[3], 0);
    // Column 512 lies exactly on the centre, at 512 / 1024 = 0.5, and still belongs to the low
    // side. Only the columns after it are high.
    EXPECT_EQ(r.Pixel(512, 10)[3], 0);
    EXPECT_EQ(r.Pixel(513, 10)[3], 255);
    EXPECT_EQ(r.m_request.ValueMin, 0.0f);
    EXPECT_EQ(r.m_request.ValueMax, 1.0f);
}

TEST(TextureStreamLoading, RadialGradientGrowsFromItsCentre)
{
    CLoadedRequest r;
    r.m_request.MaxSize = 1024;
    STextureChannelSettings& fill = r.m_request.GenerateA;
    fill.Type = 2;
    fill.Radial.ColorLow = 0xFF0000FF;  // blue
    fill.Radial.ColorHigh = 0xFFFF0000; // red
    fill.Radial.Spline.SetPreset(4);
    r.Load();
    EXPECT_EQ(r.Pixel(512, 512), (std::vector<uint8_t>{255, 0, 0, 255}));
    // The corner is about 724 pixels from the centre, beyond the radius of 512, so it keeps the
    // outer colour.
    EXPECT_EQ(r.Pixel(0, 0), (std::vector<uint8_t>{0, 0, 255, 255}));
    // 256 pixels from the centre is half the radius.
    EXPECT_EQ(r.Pixel(768, 512), (std::vector<uint8_t>{127, 0, 127, 255}));
}

TEST(TextureStreamLoading, NoiseFollowsItsSeed)
{
    auto Noise = [](int nSeed) {
        CLoadedRequest r;
        r.m_request.MaxSize = 1024;
        r.m_request.GenerateA.Type = 3;
        r.m_request.GenerateA.Noise.Seed = nSeed;
        r.Load();
        std::vector<uint8_t> acRow;
        // Samples 64 pixels of one row. A single pixel could happen to agree for two different
        // seeds, a whole row hardly.
        for (int x = 0; x < 1024; x += 16)
            acRow.push_back(r.Pixel(x, 300)[0]);
        return acRow;
    };
    const std::vector<uint8_t> acFirst = Noise(7);
    EXPECT_EQ(Noise(7), acFirst);
    EXPECT_NE(Noise(8), acFirst);
    // A flat image would also pass the first check, so the row has to contain at least two
    // different values.
    EXPECT_NE(*std::min_element(acFirst.begin(), acFirst.end()), *std::max_element(acFirst.begin(), acFirst.end()));
}

TEST(TextureStreamLoading, NormalMapFillBecomesSlopes)
{
    CLoadedRequest r;
    // For the normal map the fill is read as heights, and the output holds their slopes instead of
    // the grey values.
    r.m_request.TextureIndex = 1;
    r.m_request.MaxSize = 1024;
    STextureChannelSettings& fill = r.m_request.GenerateA;
    fill.Type = 1;
    fill.Linear.Angle = 0.0f;
    fill.Linear.Distance = 1.0f;
    fill.Linear.Spline.SetPreset(4);
    r.Load();
    // Heights rise by 1/1024 per column: dx = -2/1024, dy = 0, n = (dx, 0, 0.01) / length.
    const double dDx = -2.0 / 1024.0;
    // The 0.0001 is the square of the fixed z part 0.01. The length is about 0.01019, so x is
    // -0.1917 and red becomes 0.8083 * 127.5 = 103.06, cut to 103.
    const double dLength = std::sqrt(dDx * dDx + 0.0001);
    const uint8_t nRed = uint8_t((dDx / dLength + 1.0) * 127.5);
    const uint8_t nBlue = uint8_t((0.01 / dLength + 1.0) * 127.5);
    // These two lines check the test's own formula against worked numbers before the loader is
    // compared with it. Green has no slope and becomes 127.5, cut to 127, not the 128 of a missing
    // normal map.
    EXPECT_EQ(nRed, 103);
    EXPECT_EQ(nBlue, 252);
    // Alpha is channel B's: none, so 255.
    EXPECT_EQ(r.Pixel(500, 500), (std::vector<uint8_t>{nBlue, 127, nRed, 255}));
    // At the edge the missing neighbour is the pixel itself: half the slope.
    const double dEdgeLength = std::sqrt(dDx * dDx / 4.0 + 0.0001);
    EXPECT_EQ(r.Pixel(0, 500)[2], uint8_t((dDx / 2.0 / dEdgeLength + 1.0) * 127.5));
}

TEST(TextureStreamLoading, KeepsTheBufferItWasHanded)
{
    CImageTestFolder folder;
    CLoadedRequest r;
    r.m_request.MaxSize = 256;
    // The loader must allocate its own array and leave this one alone. Writing an image into 16
    // bytes would overrun it, and freeing it would lead to a second delete when pMine goes out of
    // scope.
    std::unique_ptr<uint8_t[]> pMine(new uint8_t[16]);
    pMine[0] = 42;
    r.m_request.Pixels = pMine.get();
    r.Load();
    ASSERT_NE(r.m_request.Pixels, nullptr);
    EXPECT_NE(r.m_request.Pixels, pMine.get());
    EXPECT_EQ(pMine[0], 42); // still ours, still alive
}

TEST(BuildStreamedMipLevels, AppendsLevelsWhileBothHalvesExceedEight)
{
    struct SCase
    {
        int m_nWidth, m_nHeight;
        std::vector<std::pair<int, int>> m_aLevels; // sizes after level 0
    };
    // A level is added only if both of its sides are above 8. 128 x 16 gets none because its
    // halves are 64 and 8, and 32 x 32 stops after 16 x 16.
    const SCase aCases[] = {
        {16, 16, {}}, {32, 32, {{16, 16}}}, {64, 32, {{32, 16}}}, {128, 16, {}}, {128, 64, {{64, 32}, {32, 16}}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.m_nWidth << " x " << c.m_nHeight);
        const size_t nLevel0 = size_t(c.m_nWidth) * c.m_nHeight * 4;
        // Each level has a quarter of the bytes of the one before, so all of them together stay
        // below 4/3 of level 0. The division comes before the last factor 4, which keeps the size
        // a whole number of pixels: 16 x 16 gives 341 * 4 = 1364 bytes.
        const size_t nBuffer = size_t(c.m_nWidth) * c.m_nHeight * 4 / 3 * 4;
        // The filler 0xEE differs from the image value 200, so the last check can tell that
        // nothing was written after the final level.
        std::vector<uint8_t> acPixels(nBuffer, 0xEE);
        std::fill(acPixels.begin(), acPixels.begin() + nLevel0, 200);
        BuildStreamedMipLevels(acPixels.data(), c.m_nWidth, c.m_nHeight, false);
        size_t nOffset = nLevel0;
        for (const auto& level : c.m_aLevels)
        {
            const size_t nBytes = size_t(level.first) * level.second * 4;
            EXPECT_EQ(std::count(acPixels.begin() + nOffset, acPixels.begin() + nOffset + nBytes, 200), long(nBytes));
            // Levels lie end to end without padding, so the next one starts where this one stops.
            nOffset += nBytes;
        }
        EXPECT_EQ(std::count(acPixels.begin() + nOffset, acPixels.end(), 0xEE), long(acPixels.size() - nOffset));
    }
}

TEST(BuildStreamedMipLevels, AveragesColourInGammaTwoAndAlphaPlainly)
{
    // 32 x 32: texel (0, 0) of level 1 comes from texels (0..1, 0..1).
    std::vector<uint8_t> acPixels(32 * 32 * 4 / 3 * 4, 0);
    const uint8_t acBlock[4][4] = {{0, 10, 255, 0}, {255, 10, 255, 255}, {0, 10, 255, 0}, {255, 10, 255, 255}};
    // Byte offsets of the texels (0, 0), (1, 0), (0, 1) and (1, 1) in rows of 32 texels; the last
    // is one row and one texel in, 33 * 4 = 132.
    const size_t anOffsets[4] = {0, 4, 32 * 4, 33 * 4};
    for (int i = 0; i < 4; ++i)
        std::copy(acBlock[i], acBlock[i] + 4, acPixels.begin() + anOffsets[i]);
    BuildStreamedMipLevels(acPixels.data(), 32, 32, false);
    // Level 1 follows directly after the 32 * 32 * 4 = 4096 bytes of level 0. Its first texel is
    // the only one that does not average zeros alone.
    const uint8_t* pLevel1 = acPixels.data() + 32 * 32 * 4;
    // sqrt((0 + 1 + 0 + 1) / 4) = 0.7071 -> 180; a constant stays; alpha (0 + 255) / 2 = 127.5 -> 128.
    EXPECT_EQ(std::vector<uint8_t>(pLevel1, pLevel1 + 4), (std::vector<uint8_t>{180, 10, 255, 128}));
}

TEST(BuildStreamedMipLevels, FlatNormalsStayFlat)
{
    std::vector<uint8_t> acPixels(64 * 64 * 4 / 3 * 4, 0);
    for (size_t i = 0; i < 64 * 64; ++i)
        std::copy(kFlatNormal.begin(), kFlatNormal.end(), acPixels.begin() + 4 * i);
    BuildStreamedMipLevels(acPixels.data(), 64, 64, true);
    // From 64 x 64 the builder adds 32 x 32 and 16 x 16 and then stops, so the bytes after these
    // three levels are not part of the check.
    const size_t nEnd = (64 * 64 + 32 * 32 + 16 * 16) * 4;
    // The value 128 is slightly above the exact middle of 127.5, so decoding, normalising and
    // rounding must bring back the same byte. ASSERT stops at the first wrong texel instead of
    // printing every one.
    for (size_t i = 64 * 64 * 4; i < nEnd; i += 4)
        ASSERT_EQ(std::vector<uint8_t>(acPixels.begin() + i, acPixels.begin() + i + 4), kFlatNormal) << i;
}

TEST(BuildStreamedMipLevels, NormalsAverageAsUnitVectors)
{
    std::vector<uint8_t> acPixels(32 * 32 * 4 / 3 * 4, 0);
    // Two normals along +x (red 255) and two along +z (blue 255): the mean points half-way.
    const uint8_t acBlock[4][4] = {{128, 128, 255, 0}, {255, 128, 128, 100}, {128, 128, 255, 0}, {255, 128, 128, 100}};
    const size_t anOffsets[4] = {0, 4, 32 * 4, 33 * 4};
    for (int i = 0; i < 4; ++i)
        std::copy(acBlock[i], acBlock[i] + 4, acPixels.begin() + anOffsets[i]);
    // The last argument selects averaging as normals, where FlatNormals and this test pass true
    // and the colour test passes false.
    BuildStreamedMipLevels(acPixels.data(), 32, 32, true);
    // Red is 0.7071 / 2 + 0.5 = 0.8536, times 255 rounded to 218; a plain byte average would give
    // about 192. Alpha is no part of the vector and is averaged plainly: (0 + 100 + 0 + 100) / 4 =
    // 50.
    const uint8_t* p = acPixels.data() + 32 * 32 * 4;
    // Mean (b, g, r) - 0.5 = (0.2510, 0.00196, 0.2510): normalised (0.7071, 0.0055, 0.7071).
    EXPECT_EQ(std::vector<uint8_t>(p, p + 4), (std::vector<uint8_t>{218, 128, 218, 50}));
}
