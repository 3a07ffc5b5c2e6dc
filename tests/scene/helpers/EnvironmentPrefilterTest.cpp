/*
 * Checks the sampling functions and the filtered environment map against results that can be
 * worked out by hand. HammersleyPoint supplies the two coordinates that ImportanceSampleGGX turns
 * into a direction around a normal, and PrefilterEnvironmentMap is then tested as a whole on small
 * images. The map it fills is one float array holding eight square levels stacked by rows, with
 * three floats per texel. Constant images expose errors of weighting, clamping and decoding, while
 * a single bright row shows how light spreads between levels.
 */
#include "scene/helpers/EnvironmentPrefilter.h"

#include "framework/SVector3.h"
#include "tests/support/VectorExpect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

constexpr int knPrefilterTestSize = 8;

std::vector<float> ConstantImage(int nWidth, int nHeight, float fValue)
{
    // Widening the first factor makes the whole product size_t, with three floats for each pixel.
    return std::vector<float>(size_t(nWidth) * nHeight * 3, fValue);
}

TEST(EnvironmentPrefilterTest, FirstHammersleyPointSamplesTheNormalItself)
{
    const std::array<float, 2> first = HammersleyPoint(0, 256);
    EXPECT_EQ(first[0], 0.0f);
    EXPECT_EQ(first[1], 0.0f);
    // The first coordinate is index / count, the second mirrors the index bits behind the binary
    // point: 1 becomes 0.1, which is 0.5, and 3 becomes 0.11, which is 0.75.
    const std::array<float, 2> second = HammersleyPoint(1, 256);
    EXPECT_FLOAT_EQ(second[0], 1.0f / 256.0f);
    EXPECT_FLOAT_EQ(second[1], 0.5f);
    EXPECT_FLOAT_EQ(HammersleyPoint(3, 256)[1], 0.75f);

    // Also at the poles, where the tangent frame takes X as its helper axis.
    for (const SVector3& n : {SVector3(0.0f, 1.0f, 0.0f), SVector3(0.0f, 0.0f, 1.0f), SVector3(0.0f, 0.0f, -1.0f)})
        ExpectVectorNear(ImportanceSampleGGX(0.0f, 0.0f, 0.5f, n), n, 1e-6f);
}

TEST(EnvironmentPrefilterTest, GgxSamplesAreUnitVectorsInTheNormalsHemisphere)
{
    const SVector3 n = SVector3(1.0f, 2.0f, 3.0f).Normalized();
    // Steps of 17 take 16 points from 0 to 255, so both ends of the sequence are included.
    for (unsigned s = 0; s < 256; s += 17)
    {
        const std::array<float, 2> point = HammersleyPoint(s, 256);
        const SVector3 h = ImportanceSampleGGX(point[0], point[1], 0.7f, n);
        EXPECT_NEAR(h.Length(), 1.0f, 1e-5f);
        EXPECT_GE(h.Dot(n), 0.0f);
    }
}

TEST(EnvironmentPrefilterTest, ConstantImageStaysConstantOnEveryLevel)
{
    const std::vector<float> afImage = ConstantImage(16, 8, 0.75f);
    std::vector<float> afMap;
    PrefilterEnvironmentMap(afImage.data(), 16, 8, false, knPrefilterTestSize, afMap);
    // Eight levels of 8 by 8 texels with three floats each make 1536 values.
    ASSERT_EQ(afMap.size(), size_t(knPrefilterTestSize) * knPrefilterTestSize * 8 * 3);
    // Every level, the rows at both poles included, averages texels of the same constant.
    for (float f : afMap)
        ASSERT_NEAR(f, 0.75f, 1e-4f);
}

TEST(EnvironmentPrefilterTest, BrightPixelsAreClampedAndLowRangeImagesDecoded)
{
    std::vector<float> afMap;
    const std::vector<float> afBright = ConstantImage(4, 4, 1e6f);
    PrefilterEnvironmentMap(afBright.data(), 4, 4, false, knPrefilterTestSize, afMap);
    ASSERT_FALSE(afMap.empty());
    EXPECT_NEAR(*std::max_element(afMap.begin(), afMap.end()), 65000.0f, 1.0f);

    const std::vector<float> afGrey = ConstantImage(4, 4, 0.5f);
    // The flag asks for sRGB decoding, so 0.5 must come out as about 0.214.
    PrefilterEnvironmentMap(afGrey.data(), 4, 4, true, knPrefilterTestSize, afMap);
    ASSERT_FALSE(afMap.empty());
    EXPECT_NEAR(afMap[0], std::pow((0.5f + 0.055f) / 1.055f, 2.4f), 1e-4f);

    // The map still holds the previous result here, so an empty image has to clear it.
    PrefilterEnvironmentMap(nullptr, 0, 0, false, knPrefilterTestSize, afMap);
    EXPECT_TRUE(afMap.empty());
}

TEST(EnvironmentPrefilterTest, RougherLevelsSpreadABrightSpotWithoutLosingTheUpperPole)
{
    // Black image with a bright top row: the upper pole.
    const int nWidth = 16;
    const int nHeight = 8;
    std::vector<float> afImage = ConstantImage(nWidth, nHeight, 0.0f);
    // The last row in memory is the upper pole, and the map keeps that order: row N - 1 is the top
    // of each level.
    std::fill(afImage.end() - nWidth * 3, afImage.end(), 10.0f);
    std::vector<float> afMap;
    PrefilterEnvironmentMap(afImage.data(), nWidth, nHeight, false, knPrefilterTestSize, afMap);
    ASSERT_FALSE(afMap.empty());
    const int N = knPrefilterTestSize;
    // Skips whole levels, then rows, then columns, and reads the first channel. Level 7, row 4,
    // column 0 is at (60 * 8 + 0) * 3 = 1440.
    auto texel = [&](int nLevel, int nRow, int nColumn) { return afMap[(size_t(nLevel * N + nRow) * N + nColumn) * 3]; };
    for (float f : afMap)
        ASSERT_TRUE(std::isfinite(f));
    // The top row of every level stays the brightest, the bottom row darkest.
    for (int nLevel = 0; nLevel < 8; ++nLevel)
        EXPECT_GT(texel(nLevel, N - 1, 0), texel(nLevel, 0, 0)) << nLevel;
    // Roughness carries light down towards the equator.
    EXPECT_GT(texel(7, N / 2, 0), texel(0, N / 2, 0));
}

} // namespace
