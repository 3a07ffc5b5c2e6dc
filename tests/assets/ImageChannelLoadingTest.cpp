/*
 * Checks LoadImageChannel, which turns one channel of an image file, or the alpha of a picture in
 * memory, into a grid of floats from 0 to 1, optionally resized and blurred. The tests write small
 * PNG files into a CImageTestFolder, load them through SGrid and compare samples with values
 * worked out by hand. Whether an application object exists matters: with CNearestResampleApp
 * present, smoothing first resizes the image; without one it blurs at the original size.
 */
#include "assets/ImageChannelLoading.h"

#include "tests/framework/CaptureConsoleApp.h"
#include "tests/framework/ImageTestFiles.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

namespace
{

// Resamples by picking the nearest texel, so sizes can be checked without the main window.
class CNearestResampleApp : public CCaptureConsoleApp
{
public:
    uint8_t* ResampleImage(int nWidth, int nHeight, int nChannels, const uint8_t* pPixels, int nNewWidth,
                           int nNewHeight) override
    {
        // The block is packed without row padding and passes to the caller, so it has to be
        // released with delete[].
        uint8_t* pBlock = new uint8_t[size_t(nNewWidth) * nNewHeight * nChannels];
        for (int y = 0; y < nNewHeight; ++y)
        {
            for (int x = 0; x < nNewWidth; ++x)
            {
                const int nSourceX = x * nWidth / nNewWidth;
                const int nSourceY = y * nHeight / nNewHeight;
                std::memcpy(pBlock + (size_t(y) * nNewWidth + x) * nChannels,
                            pPixels + (size_t(nSourceY) * nWidth + nSourceX) * nChannels, size_t(nChannels));
            }
        }
        return pBlock;
    }
};

// Holds a loaded grid and releases it.
struct SGrid
{
    float* m_pSamples = nullptr;
    // 7 is neither 0 nor a size loaded here, so ExpectEmpty can tell that a failed load reset the
    // sizes.
    uint32_t m_nWidth = 7;
    uint32_t m_nHeight = 7;

    ~SGrid() { delete[] m_pSamples; }

    bool Load(const std::string& strFile, int nChannel, float fSmooth = 0.0f, const uint8_t* pRgba = nullptr,
              int nPictureWidth = 0, int nPictureHeight = 0)
    {
        return LoadImageChannel(m_pSamples, m_nWidth, m_nHeight, strFile, nChannel, fSmooth, pRgba, nPictureWidth,
                                nPictureHeight);
    }
    float At(uint32_t x, uint32_t y) const { return m_pSamples[size_t(y) * m_nWidth + x]; }
    void ExpectEmpty() const
    {
        EXPECT_EQ(m_pSamples, nullptr);
        EXPECT_EQ(m_nWidth, 0u);
        EXPECT_EQ(m_nHeight, 0u);
    }
};

std::string SaveColor(const CImageTestFolder& folder, const char* pName, int nWidth, int nHeight,
                      std::vector<uint8_t> acBGRA, int nBits)
{
    const std::string strPath = folder.Path(pName);
    EXPECT_TRUE(SaveTestBitmap(MakeTestBitmap(nWidth, nHeight, nBits, [&](int, int) { return acBGRA; }), FIF_PNG,
                               strPath));
    return strPath;
}

} // namespace

TEST(ImageChannelLoading, ChannelCodesPickTheValue)
{
    CImageTestFolder folder;
    // Red 255, green 102, blue 51, alpha 204.
    const std::string strColor = SaveColor(folder, "color.png", 4, 3, {51, 102, 255, 204}, 32);
    // 24 bits leave no room for the fourth byte, so its 0 isn't stored and the alpha code reads 1.
    const std::string strRed = SaveColor(folder, "red.png", 4, 3, {0, 0, 255, 0}, 24);
    struct SCase
    {
        const char* m_pName;
        const std::string& m_strFile;
        int m_nChannel;
        float m_fValue;
    };
    // Code 0 is the mean of red, green and blue, here 408 / 765. Codes 1 to 4 pick red, green,
    // blue and alpha, such as 204 / 255 = 0.8. An unknown code still loads the file but fills the
    // grid with 0.
    const SCase aCases[] = {
        {"mean of red", strRed, 0, 1.0f / 3.0f},
        {"mean", strColor, 0, (255.0f + 102.0f + 51.0f) / 765.0f},
        {"red", strColor, 1, 1.0f},
        {"green", strColor, 2, 0.4f},
        {"blue", strColor, 3, 0.2f},
        {"alpha", strColor, 4, 0.8f},
        {"alpha of an opaque picture", strRed, 4, 1.0f},
        {"code 5", strColor, 5, 0.0f},
        {"code -1", strColor, -1, 0.0f},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pName);
        SGrid grid;
        ASSERT_TRUE(grid.Load(c.m_strFile, c.m_nChannel));
        ASSERT_EQ(grid.m_nWidth, 4u);
        ASSERT_EQ(grid.m_nHeight, 3u);
        for (uint32_t i = 0; i < 12; ++i)
            EXPECT_FLOAT_EQ(grid.m_pSamples[i], c.m_fValue) << i;
    }
}

TEST(ImageChannelLoading, RowZeroIsTheImagesBottomRow)
{
    CImageTestFolder folder;
    const std::string strPath = folder.Path("rows.png");
    // Red is 100 * y + x, so a sample names its own place: 101 is column 1 of row 1. A flipped or
    // shifted grid would show.
    ASSERT_TRUE(SaveTestBitmap(
        MakeTestBitmap(3, 2, 24, [](int x, int y) { return std::vector<uint8_t>{0, 0, uint8_t(100 * y + x), 0}; }),
        FIF_PNG, strPath));
    SGrid grid;
    ASSERT_TRUE(grid.Load(strPath, 1));
    EXPECT_FLOAT_EQ(grid.At(0, 0), 0.0f);
    EXPECT_FLOAT_EQ(grid.At(2, 0), 2.0f / 255.0f);
    EXPECT_FLOAT_EQ(grid.At(1, 1), 101.0f / 255.0f);
}

TEST(ImageChannelLoading, FailuresLeaveNoGrid)
{
    CImageTestFolder folder;
    // One texel in either direction is too few for a grid, so these readable files are refused
    // like a missing one.
    const std::string strThin = SaveColor(folder, "thin.png", 1, 5, {1, 1, 1, 0}, 24);
    const std::string strFlat = SaveColor(folder, "flat.png", 5, 1, {1, 1, 1, 0}, 24);
    for (const std::string& strPath : {folder.Path("missing.png"), strThin, strFlat, std::string()})
    {
        SCOPED_TRACE(strPath);
        SGrid grid;
        // Starts with an old block, so the null pointer afterwards must come from the failed load.
        grid.m_pSamples = new float[4];
        EXPECT_FALSE(grid.Load(strPath, 1));
        grid.ExpectEmpty();
    }
}

TEST(ImageChannelLoading, PictureAlphaWinsAtItsOwnSize)
{
    CImageTestFolder folder;
    const std::string strFile = SaveColor(folder, "file.png", 8, 8, {0, 0, 255, 0}, 24);
    // 3 x 2 texels of red, green, blue, alpha; the last of the second row opaque black.
    std::vector<uint8_t> abPicture;
    for (int i = 0; i < 6; ++i)
        abPicture.insert(abPicture.end(), {255, 255, 255, 51});
    // Alpha is set against red: the first texels have red 255 and alpha 51, the last has red 0 and
    // alpha 255. A loader that took red, as code 1 asks, would fail both checks.
    std::fill_n(abPicture.begin() + 4 * 5, 3, uint8_t(0));
    abPicture[4 * 5 + 3] = 255;
    // Once a picture is given the file plays no part, so a missing one must work too.
    for (const std::string& strPath : {strFile, folder.Path("missing.png")})
    {
        SCOPED_TRACE(strPath);
        SGrid grid;
        ASSERT_TRUE(grid.Load(strPath, 1, 0.0f, abPicture.data(), 3, 2));
        ASSERT_EQ(grid.m_nWidth, 3u);
        ASSERT_EQ(grid.m_nHeight, 2u);
        EXPECT_FLOAT_EQ(grid.At(0, 0), 0.2f);
        EXPECT_FLOAT_EQ(grid.At(2, 1), 1.0f);
    }
    SGrid grid;
    const std::vector<uint8_t> abLine(4 * 4, 0);
    // A picture one texel wide fails outright instead of falling back to the file, which could
    // have been loaded.
    EXPECT_FALSE(grid.Load(strFile, 1, 0.0f, abLine.data(), 1, 4));
    grid.ExpectEmpty();
}

TEST(ImageChannelLoading, SmoothingReducesTheImageFirst)
{
    CNearestResampleApp app;
    CImageTestFolder folder;
    const std::string strPath = SaveColor(folder, "wide.png", 2048, 1024, {0, 0, 128, 0}, 24);
    struct SCase
    {
        float m_fSmooth;
        uint32_t m_nWidth, m_nHeight;
    };
    // 0.8 of 2048 x 1024 is 1638.4 x 819.2, taken down to even sizes; 20 stops at 32 on the short side.
    const SCase aCases[] = {{2.0f, 1638, 818}, {20.0f, 64, 32}, {0.0f, 2048, 1024}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_fSmooth);
        SGrid grid;
        ASSERT_TRUE(grid.Load(strPath, 1, c.m_fSmooth));
        EXPECT_EQ(grid.m_nWidth, c.m_nWidth);
        EXPECT_EQ(grid.m_nHeight, c.m_nHeight);
        // The blur of an even image changes nothing.
        EXPECT_NEAR(grid.At(c.m_nWidth / 2, c.m_nHeight / 2), 128.0f / 255.0f, 1e-5f);
    }
}

TEST(ImageChannelLoading, SmallImagesGrowToThirtyTwoBeforeSmoothing)
{
    // Has to exist before Load, or the image would keep its 20 x 10 size.
    CNearestResampleApp app;
    CImageTestFolder folder;
    const std::string strPath = SaveColor(folder, "small.png", 20, 10, {0, 0, 255, 0}, 24);
    SGrid grid;
    ASSERT_TRUE(grid.Load(strPath, 1, 1.0f));
    // 32 / 10 = 3.2: 64 x 32.
    EXPECT_EQ(grid.m_nWidth, 64u);
    EXPECT_EQ(grid.m_nHeight, 32u);
}

TEST(ImageChannelLoading, WithoutResamplerSmoothingWorksOnTheWholeImage)
{
    // No application object exists here, so the size stays 50 x 40 although smoothing is on.
    CImageTestFolder folder;
    const std::string strPath = SaveColor(folder, "whole.png", 50, 40, {0, 0, 255, 0}, 24);
    SGrid grid;
    ASSERT_TRUE(grid.Load(strPath, 1, 3.0f));
    EXPECT_EQ(grid.m_nWidth, 50u);
    EXPECT_EQ(grid.m_nHeight, 40u);
    EXPECT_NEAR(grid.At(10, 10), 1.0f, 1e-5f);
}

TEST(ImageChannelLoading, BlurWrapsAroundTheEdges)
{
    // No application: no reduction, so the blur sees the image as it is.
    CImageTestFolder folder;
    const std::string strPath = folder.Path("stripe.png");
    ASSERT_TRUE(SaveTestBitmap(
        MakeTestBitmap(40, 40, 24, [](int x, int) { return std::vector<uint8_t>{0, 0, uint8_t(x == 0 ? 255 : 0), 0}; }),
        FIF_PNG, strPath));
    SGrid grid;
    ASSERT_TRUE(grid.Load(strPath, 1, 1.0f));
    ASSERT_EQ(grid.m_nWidth, 40u);
    // Weights of sigma 1: exp(-d^2 / 2) / sqrt(2 pi), normalised over d = -4 .. 4.
    double dTotal = 0.0;
    for (int d = -4; d <= 4; ++d)
        dTotal += std::exp(-0.5 * d * d);
    // The weights add up to about 2.5066, which makes the centre about 0.3989 and its neighbours
    // about 0.2420.
    const float fCentre = float(1.0 / dTotal);
    const float fNext = float(std::exp(-0.5) / dTotal);
    EXPECT_NEAR(grid.At(0, 20), fCentre, 1e-6f);
    EXPECT_NEAR(grid.At(1, 20), fNext, 1e-6f);
    EXPECT_NEAR(grid.At(39, 20), fNext, 1e-6f); // from column 0, across the edge
    // Column 20 is 20 steps from the stripe either way round, beyond the 4 that the blur reaches.
    EXPECT_NEAR(grid.At(20, 20), 0.0f, 1e-6f);
    // Every column is the same from top to bottom: the vertical pass keeps a uniform column.
    EXPECT_NEAR(grid.At(39, 0), fNext, 1e-6f);
}

TEST(ImageChannelLoading, ContrastFactorStretchesAboveZero)
{
    // The factor is 1 + c up to zero and 1 + 4c above it, so -0.5 gives 0.5 and 1 gives 5. The
    // slot tests expect the same curve in entry 5 of the colour matrix.
    const float aafCases[][2] = {{-0.5f, 0.5f}, {0.0f, 1.0f}, {0.5f, 3.0f}, {-1.0f, 0.0f}, {1.0f, 5.0f}};
    for (const auto& c : aafCases)
    {
        SCOPED_TRACE(c[0]);
        EXPECT_FLOAT_EQ(ContrastFactor(c[0]), c[1]);
    }
}
