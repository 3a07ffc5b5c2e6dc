#include "framework/PhotoProcessing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <set>
#include <vector>

namespace
{
// Settings that leave a pixel's value to the stage under test: no bloom, vignette or sepia.
SPhotoProcessSettings Plain(int nTonemapper = PHOTO_TONEMAP_NONE)
{
    SPhotoProcessSettings s;
    s.m_fBloomAmount = 0.0f;
    s.m_fVignette = 0.0f;
    s.m_fSepia = 0.0f;
    s.m_nTonemapper = nTonemapper;
    return s;
}

struct SImage
{
    int m_nWidth;
    int m_nHeight;
    std::vector<float> m_afPixels;
    std::vector<std::uint8_t> m_aOutput;

    SImage(int nWidth, int nHeight, float r, float g, float b)
        : m_nWidth(nWidth), m_nHeight(nHeight), m_afPixels(std::size_t(nWidth) * nHeight * 3),
          m_aOutput(std::size_t(nWidth) * nHeight * 3)
    {
        for (std::size_t i = 0; i < m_afPixels.size(); i += 3)
        {
            m_afPixels[i] = r;
            m_afPixels[i + 1] = g;
            m_afPixels[i + 2] = b;
        }
    }
    float* Pixel(int nRow, int nColumn) { return &m_afPixels[(std::size_t(nRow) * m_nWidth + nColumn) * 3]; }
    const std::uint8_t* Out(int nRow, int nColumn) const
    {
        return &m_aOutput[(std::size_t(nRow) * m_nWidth + nColumn) * 3];
    }
    bool Process(const SPhotoProcessSettings& s, bool bPreview)
    {
        return ProcessPhoto(m_afPixels.data(), m_nWidth, m_nHeight, m_nWidth * 12, s, bPreview, m_aOutput.data(),
                            m_nWidth * 3);
    }
};

int Byte(float fValue, int nRow, int nColumn)
{
    return std::clamp(int(std::floor((fValue + PhotoDither(nRow, nColumn)) * 255.0f)), 0, 255);
}
} // namespace

TEST(PhotoProcessing, ToneMappersGiveTheirCurveAtOneAndAtAHalf)
{
    struct SCase
    {
        int m_nTonemapper;
        float m_fAtOne;
        float m_fAtHalf;
    };
    const SCase aCases[] = {
        {PHOTO_TONEMAP_ACES, 0.8604023f, 0.6597084f},      {PHOTO_TONEMAP_ACES_LUMINANCE, 0.8604023f, 0.6597084f},
        {PHOTO_TONEMAP_UNREAL, 0.8358240f, 0.6335755f},    {PHOTO_TONEMAP_UNCHARTED, 1.0962437f, 0.7147513f},
        {PHOTO_TONEMAP_REINHARD, 0.8304597f, 0.5873983f},  {PHOTO_TONEMAP_REINHARD_LUMINANCE, 0.8304597f, 0.5873983f},
        {PHOTO_TONEMAP_NONE, 1.4166666f, 0.7083333f},      {42, 1.4166666f, 0.7083333f},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_nTonemapper);
        // A grey pixel: its luminance is its value, so the luminance mappers match the others.
        EXPECT_NEAR(PhotoToneMap(c.m_nTonemapper, 1.0f, 1.0f), c.m_fAtOne, 1e-5f);
        EXPECT_NEAR(PhotoToneMap(c.m_nTonemapper, 0.5f, 0.5f), c.m_fAtHalf, 1e-5f);
        EXPECT_NEAR(PhotoToneMap(c.m_nTonemapper, 0.0f, 0.0f), 0.0f, 1e-6f);
    }
    // The luminance mappers scale each channel by the mapped luminance.
    EXPECT_NEAR(PhotoToneMap(PHOTO_TONEMAP_ACES_LUMINANCE, 0.5f, 0.25f), 0.8009130f, 1e-5f);
    EXPECT_NEAR(PhotoToneMap(PHOTO_TONEMAP_REINHARD_LUMINANCE, 0.5f, 0.25f), 0.7410256f, 1e-5f);
    EXPECT_EQ(PhotoToneMap(PHOTO_TONEMAP_ACES_LUMINANCE, 0.3f, 0.0f), 0.0f);
    EXPECT_EQ(PhotoToneMap(PHOTO_TONEMAP_REINHARD_LUMINANCE, 0.3f, 0.0f), 0.0f);
}

TEST(PhotoProcessing, GammaEncodingFollowsTheDisplayCurve)
{
    EXPECT_FLOAT_EQ(PhotoEncodeGamma(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(PhotoEncodeGamma(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(PhotoEncodeGamma(7.0f), 1.0f);
    EXPECT_FLOAT_EQ(PhotoEncodeGamma(-1.0f), 0.0f);
    for (float x : {0.1f, 0.25f, 0.5f, 0.75f})
    {
        SCOPED_TRACE(x);
        EXPECT_NEAR(PhotoEncodeGamma(x), std::pow(x, 1.0f / 2.2f), 0.006f);
    }
}

TEST(PhotoProcessing, DitherMatrixHoldsEveryLevelOnceAndAveragesZero)
{
    const int anFirstRow[8] = {0, 32, 8, 40, 2, 34, 10, 42};
    std::set<int> setLevels;
    double dSum = 0.0;
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j)
        {
            setLevels.insert(PhotoDitherIndex(i, j));
            dSum += PhotoDither(i, j);
            EXPECT_LE(std::fabs(PhotoDither(i, j)), 0.5f / 255.0f);
        }
    for (int j = 0; j < 8; ++j)
        EXPECT_EQ(PhotoDitherIndex(0, j), anFirstRow[j]);
    EXPECT_EQ(setLevels.size(), 64u);
    EXPECT_EQ(*setLevels.begin(), 0);
    EXPECT_EQ(*setLevels.rbegin(), 63);
    EXPECT_NEAR(dSum, 0.0, 1e-9);
    // The pattern repeats every 8 pixels.
    EXPECT_EQ(PhotoDitherIndex(9, 17), PhotoDitherIndex(1, 1));
}

// Contrast -1 flattens every channel to mid-grey, which leaves the dither as the only difference: an
// 8 x 8 block averages to the grey's own byte, so the dither neither darkens nor brightens.
TEST(PhotoProcessing, ContrastMinusOneGivesMidGreyWithACentredDither)
{
    SImage image(8, 8, 0.9f, 0.1f, 0.3f);
    SPhotoProcessSettings s = Plain();
    s.m_fContrast = -1.0f;
    ASSERT_TRUE(image.Process(s, false));
    double dSum = 0.0;
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j)
            for (int k = 0; k < 3; ++k)
            {
                EXPECT_EQ(image.Out(i, j)[k], Byte(0.5f, i, j));
                dSum += image.Out(i, j)[k];
            }
    EXPECT_NEAR(dSum / (64.0 * 3.0), 127.5, 0.5);
}

TEST(PhotoProcessing, BrightnessOneMakesEveryChannelWhite)
{
    SImage image(4, 3, 0.0f, 0.02f, 0.5f);
    SPhotoProcessSettings s = Plain(PHOTO_TONEMAP_ACES);
    s.m_fBrightness = 1.0f;
    ASSERT_TRUE(image.Process(s, false));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(image.Out(i, j)[k], Byte(1.0f, i, j));
}

TEST(PhotoProcessing, SaturationMinusOneMakesGrey)
{
    SImage image(2, 2, 0.6f, 0.1f, 0.05f);
    SPhotoProcessSettings s = Plain();
    s.m_fSaturation = -1.0f;
    ASSERT_TRUE(image.Process(s, false));
    const std::uint8_t* p = image.Out(0, 0);
    EXPECT_EQ(p[0], p[1]);
    EXPECT_EQ(p[1], p[2]);
    // Saturation above 0 pulls the channels apart.
    SImage vivid(2, 2, 0.2f, 0.1f, 0.05f);
    SImage plain(2, 2, 0.2f, 0.1f, 0.05f);
    s.m_fSaturation = 1.0f;
    ASSERT_TRUE(vivid.Process(s, false));
    ASSERT_TRUE(plain.Process(Plain(), false));
    EXPECT_GT(vivid.Out(0, 0)[2] - vivid.Out(0, 0)[0], plain.Out(0, 0)[2] - plain.Out(0, 0)[0]);
}

TEST(PhotoProcessing, ContrastAboveZeroSpreadsAroundMidGrey)
{
    SImage dark(1, 1, 0.05f, 0.05f, 0.05f);
    SImage light(1, 1, 0.4f, 0.4f, 0.4f);
    SImage darkFlat(1, 1, 0.05f, 0.05f, 0.05f);
    SImage lightFlat(1, 1, 0.4f, 0.4f, 0.4f);
    SPhotoProcessSettings s = Plain();
    s.m_fContrast = 1.0f;
    ASSERT_TRUE(dark.Process(s, false) && light.Process(s, false));
    ASSERT_TRUE(darkFlat.Process(Plain(), false) && lightFlat.Process(Plain(), false));
    EXPECT_LT(dark.Out(0, 0)[0], darkFlat.Out(0, 0)[0]);
    EXPECT_GT(light.Out(0, 0)[0], lightFlat.Out(0, 0)[0]);
}

TEST(PhotoProcessing, VignetteDarkensTheCornersOnly)
{
    SImage image(33, 33, 0.3f, 0.3f, 0.3f);
    SImage flat(33, 33, 0.3f, 0.3f, 0.3f);
    SPhotoProcessSettings s = Plain();
    s.m_fVignette = 1.0f;
    ASSERT_TRUE(image.Process(s, false));
    ASSERT_TRUE(flat.Process(Plain(), false));
    EXPECT_EQ(image.Out(16, 16)[0], flat.Out(16, 16)[0]);
    EXPECT_LT(image.Out(0, 0)[0] + 20, flat.Out(0, 0)[0]);
    EXPECT_LT(image.Out(32, 32)[1] + 20, flat.Out(32, 32)[1]);
}

// A mid-grey pixel toned fully becomes the sepia colour (converted to linear) plus the dither.
TEST(PhotoProcessing, SepiaOneOnMidGreyGivesTheSepiaColour)
{
    SImage image(8, 8, 0.2f, 0.7f, 0.1f);
    SPhotoProcessSettings s = Plain();
    s.m_fContrast = -1.0f;
    s.m_fSepia = 1.0f;
    const float afLinearSepia[3] = {0.52252155f, 0.34851020f, 0.07323896f};
    ASSERT_TRUE(image.Process(s, false));
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(image.Out(i, j)[2 - k], Byte(afLinearSepia[k], i, j), 1);
}

TEST(PhotoProcessing, PreviewIsTopRowFirstInRgbAndThePhotoBottomRowFirstInBgr)
{
    SImage image(1, 2, 0.0f, 0.0f, 0.0f);
    image.Pixel(0, 0)[0] = 1.0f; // bottom row red
    image.Pixel(1, 0)[2] = 1.0f; // top row blue
    SPhotoProcessSettings s = Plain();
    ASSERT_TRUE(image.Process(s, false));
    EXPECT_GT(image.Out(0, 0)[2], 250); // bottom row, red in the third byte
    EXPECT_LT(image.Out(0, 0)[0], 5);
    EXPECT_GT(image.Out(1, 0)[0], 250); // top row, blue first
    ASSERT_TRUE(image.Process(s, true));
    EXPECT_GT(image.Out(0, 0)[2], 250); // top row first, blue in the third byte
    EXPECT_GT(image.Out(1, 0)[0], 250); // bottom row, red first
    EXPECT_LT(image.Out(1, 0)[2], 5);
}

// Without vignette or bloom a pixel's bytes depend on its colour and its place in the dither matrix
// alone: columns cut out of a wide photo at a multiple of 8 come out as they did in it, whatever
// part of a row the grading takes at a time.
TEST(PhotoProcessing, ColumnsCutOutOfAPhotoAreGradedAsInIt)
{
    constexpr int knWidth = 150;
    constexpr int knHeight = 9;
    SImage whole(knWidth, knHeight, 0.0f, 0.0f, 0.0f);
    for (int i = 0; i < knHeight; ++i)
        for (int j = 0; j < knWidth; ++j)
            for (int k = 0; k < 3; ++k)
                whole.Pixel(i, j)[k] = float((i * 37 + j * 11 + k * 53) % 101) / 40.0f;
    whole.Pixel(4, 70)[0] = 0.0f;
    whole.Pixel(4, 70)[1] = 0.0f;
    whole.Pixel(4, 70)[2] = 0.0f;
    for (int nTonemapper = 0; nTonemapper <= PHOTO_TONEMAP_NONE; ++nTonemapper)
        for (bool bPreview : {false, true})
        {
            SPhotoProcessSettings s = Plain(nTonemapper);
            s.m_fBrightness = -0.3f;
            s.m_fContrast = 0.4f;
            s.m_fSaturation = -0.5f;
            s.m_fSepia = 0.5f;
            ASSERT_TRUE(whole.Process(s, bPreview));
            for (const auto& [nFirst, nCount] :
                 {std::pair{0, 1}, std::pair{8, 3}, std::pair{56, 72}, std::pair{136, 14}})
            {
                SImage part(nCount, knHeight, 0.0f, 0.0f, 0.0f);
                for (int i = 0; i < knHeight; ++i)
                    std::copy_n(whole.Pixel(i, nFirst), nCount * 3, part.Pixel(i, 0));
                ASSERT_TRUE(part.Process(s, bPreview));
                for (int i = 0; i < knHeight; ++i)
                    for (int j = 0; j < nCount; ++j)
                        for (int k = 0; k < 3; ++k)
                            ASSERT_EQ(part.Out(i, j)[k], whole.Out(i, nFirst + j)[k])
                                << "tone mapper " << nTonemapper << ", row " << i << ", column " << nFirst + j;
            }
        }
}

TEST(PhotoProcessing, BloomSpreadsBrightPixelsAndIsOffAtAmountOrBlurZero)
{
    SImage image(31, 31, 0.0f, 0.0f, 0.0f);
    for (int k = 0; k < 3; ++k)
        image.Pixel(15, 15)[k] = 50.0f;
    SPhotoProcessSettings s = Plain();
    s.m_fBloomAmount = 5.0f;
    s.m_fBloomBlur = 0.3f;
    s.m_fBloomCutoff = 0.75f;
    ASSERT_TRUE(image.Process(s, false));
    EXPECT_GT(image.Out(15, 18)[0], 20);
    for (const SPhotoProcessSettings& off :
         {[&] { SPhotoProcessSettings o = s; o.m_fBloomAmount = 0.0f; return o; }(),
          [&] { SPhotoProcessSettings o = s; o.m_fBloomBlur = 0.0f; return o; }()})
    {
        ASSERT_TRUE(image.Process(off, false));
        EXPECT_LT(image.Out(15, 18)[0], 2);
    }
    // A wide blur goes through the box passes and still spreads the light.
    s.m_fBloomBlur = 1.0f;
    ASSERT_TRUE(image.Process(s, false));
    EXPECT_GT(image.Out(15, 25)[0], 2);
}

TEST(PhotoProcessing, BoxBlurSizesApproximateTheGaussian)
{
    int anSizes[5];
    PhotoBoxBlurSizes(10.0f, anSizes);
    const int anExpected[5] = {15, 15, 15, 15, 17};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(anSizes[i], anExpected[i]);
    // Five boxes of these sizes have the Gaussian's variance.
    for (float fSigma : {5.0f, 10.0f, 37.0f})
    {
        PhotoBoxBlurSizes(fSigma, anSizes);
        double dVariance = 0.0;
        for (int n : anSizes)
        {
            EXPECT_EQ(n % 2, 1);
            dVariance += (double(n) * n - 1.0) / 12.0;
        }
        EXPECT_NEAR(std::sqrt(dVariance), fSigma, fSigma * 0.1);
    }
}

TEST(PhotoProcessing, ApertureSampleSets)
{
    // The smallest grid: the disc keeps the centre and its four neighbours, every polygon the centre.
    EXPECT_EQ(PhotoSampleGridSize(500, 400, 0.0f, true), 1);
    EXPECT_EQ(PhotoApertureSamples(PHOTO_APERTURE_CIRCLE, 1, 100, 100).size(), 5u);
    for (int nShape = PHOTO_APERTURE_OCTAGON; nShape < PHOTO_APERTURE_COUNT; ++nShape)
    {
        SCOPED_TRACE(nShape);
        const std::vector<SPhotoSample> aSamples = PhotoApertureSamples(nShape, 1, 100, 100);
        ASSERT_EQ(aSamples.size(), 1u);
        EXPECT_EQ(aSamples[0].m_fX, 0.0f);
        EXPECT_EQ(aSamples[0].m_fY, 0.0f);
    }
    // The grid grows with the image and the blur and doubles for the final render.
    EXPECT_EQ(PhotoSampleGridSize(400, 100, 0.025f, true), 4);
    EXPECT_EQ(PhotoSampleGridSize(400, 100, 0.025f, false), 8);
    // A bigger grid: each shape keeps about its area's share of the points, all inside the unit circle.
    const int n = 8;
    EXPECT_NEAR(double(PhotoApertureSamples(PHOTO_APERTURE_CIRCLE, n, 100, 100).size()), 3.14159 * n * n, 10.0);
    const int anSides[] = {0, 8, 7, 6, 5, 4, 3};
    for (int nShape = PHOTO_APERTURE_OCTAGON; nShape < PHOTO_APERTURE_COUNT; ++nShape)
    {
        SCOPED_TRACE(nShape);
        const int k = anSides[nShape];
        const double dArea = 0.5 * k * std::sin(2.0 * 3.14159265 / k);
        const std::vector<SPhotoSample> aSamples = PhotoApertureSamples(nShape, n, 100, 100);
        EXPECT_NEAR(double(aSamples.size()), dArea * n * n, dArea * n * n * 0.15);
        for (const SPhotoSample& sample : aSamples)
            EXPECT_LT(std::sqrt(sample.m_fX * sample.m_fX + sample.m_fY * sample.m_fY), 1.0f);
    }
    // Squeezed to the render's aspect: a wide render narrows x, a tall one flattens y.
    float fMaxX = 0.0f, fMaxY = 0.0f;
    for (const SPhotoSample& sample : PhotoApertureSamples(PHOTO_APERTURE_CIRCLE, 4, 200, 100))
    {
        fMaxX = std::max(fMaxX, sample.m_fX);
        fMaxY = std::max(fMaxY, sample.m_fY);
    }
    EXPECT_FLOAT_EQ(fMaxX, 0.5f);
    EXPECT_FLOAT_EQ(fMaxY, 1.0f);
    fMaxX = fMaxY = 0.0f;
    for (const SPhotoSample& sample : PhotoApertureSamples(PHOTO_APERTURE_CIRCLE, 4, 100, 400))
    {
        fMaxX = std::max(fMaxX, sample.m_fX);
        fMaxY = std::max(fMaxY, sample.m_fY);
    }
    EXPECT_FLOAT_EQ(fMaxX, 1.0f);
    EXPECT_FLOAT_EQ(fMaxY, 0.25f);
}

TEST(PhotoProcessing, PreviewShadowMapIsThePowerOfTwoAtTwiceTheLongerSide)
{
    const struct
    {
        int m_nWidth, m_nHeight, m_nSize;
    } aCases[] = {{500, 400, 1024}, {400, 600, 2048}, {512, 100, 1024}, {20, 10, 256}, {9000, 100, 16384}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.m_nWidth);
        EXPECT_EQ(PhotoPreviewShadowMapSize(c.m_nWidth, c.m_nHeight), c.m_nSize);
    }
}

TEST(PhotoProcessing, DepthLinearisesBetweenTheClipPlanes)
{
    std::vector<float> afDepth = {0.0f, 1.0f, 0.5f};
    LinearizePhotoDepth(afDepth.data(), 3, 1.0f, 100.0f);
    EXPECT_NEAR(afDepth[0], 1.0f, 1e-4f);
    EXPECT_NEAR(afDepth[1], 100.0f, 1e-2f);
    EXPECT_NEAR(afDepth[2], 2.0f * 100.0f / 101.0f, 1e-3f);
}

// A pixel at the focus distance stays sharp, one at half the distance takes the blurred copy, and
// the sum of the passes is divided by their count.
TEST(PhotoProcessing, FocusKeepsTheFocusPlaneSharpAndBlursNearPixels)
{
    const int W = 9;
    const int H = 9;
    std::vector<float> afColour(std::size_t(W) * H * 3, 0.0f);
    // A single bright pixel in the middle of each half, summed over four passes.
    const auto Set = [&](int i, int j, float f) {
        for (int k = 0; k < 3; ++k)
            afColour[(std::size_t(i) * W + j) * 3 + k] = f;
    };
    Set(4, 2, 4.0f);
    Set(4, 6, 4.0f);
    std::vector<float> afDepth(std::size_t(W) * H, 10.0f);
    for (int i = 0; i < H; ++i)
        for (int j = 5; j < W; ++j)
            afDepth[std::size_t(i) * W + j] = 5.0f;
    ASSERT_TRUE(FinishPhotoFocus(afColour.data(), W, H, W * 12, afDepth.data(), W, H, 10.0f, 2.0f, 4));
    EXPECT_FLOAT_EQ(afColour[(4 * W + 2) * 3], 1.0f);
    EXPECT_FLOAT_EQ(afColour[(4 * W + 3) * 3], 0.0f);
    EXPECT_LT(afColour[(4 * W + 6) * 3], 0.5f);
    EXPECT_GT(afColour[(4 * W + 7) * 3], 0.05f);
}

TEST(PhotoProcessing, DisplayColoursBecomeLinearLight)
{
    std::vector<float> afColour = {1.0f, 0.5f, 0.0f, -0.25f, 2.0f, 0.2f};
    PhotoDisplayToLinear(afColour.data(), 2, 1, 24);
    EXPECT_FLOAT_EQ(afColour[0], 1.0f);
    EXPECT_NEAR(afColour[1], 0.2176376f, 1e-5f);
    EXPECT_EQ(afColour[2], 0.0f);
    EXPECT_EQ(afColour[3], 0.0f);
    EXPECT_NEAR(afColour[4], 4.5947934f, 1e-4f);
    // Graded with no tone mapper the display value comes back, within the curve's fit.
    EXPECT_NEAR(PhotoEncodeGamma(afColour[1]), 0.5f, 0.01f);
}

// Passes that differ only in their shadow add up from two colours and the shadow factors' sum: the
// same sum as the passes' own colours, and a factor sum that is not a number counts as lit.
TEST(PhotoProcessing, ShadowPassesAddUpFromTheLitAndShadowedColours)
{
    const float afLit[6] = {0.8f, 0.6f, 0.4f, 0.5f, 0.5f, 0.5f};
    const float afShadowed[6] = {0.2f, 0.1f, 0.0f, 0.5f, 0.5f, 0.5f};
    const float afFactors[3] = {0.0f, 0.25f, 1.0f};
    float afLightSum[2] = {0.0f, std::nanf("")};
    float afExpected[3] = {0.0f, 0.0f, 0.0f};
    for (float fFactor : afFactors)
    {
        afLightSum[0] += fFactor;
        for (int k = 0; k < 3; ++k)
            afExpected[k] += afShadowed[k] + (afLit[k] - afShadowed[k]) * fFactor;
    }
    float afSum[6] = {};
    ComposePhotoShadowPasses(afSum, 2, 1, int(sizeof(afSum)), afLit, afShadowed, afLightSum, 3);
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_NEAR(afSum[k], afExpected[k], 1e-6f) << k;
        EXPECT_NEAR(afSum[3 + k], 1.5f, 1e-6f) << k;
    }
}
