/*
 * Runs a box blur and two Gaussian blurs over small float RGB images and checks properties that
 * hold whatever the exact weights are: flat images stay flat, wrapped blurs keep their total, and
 * a single bright pixel spreads only as far as it should. A table of named callables gives the
 * three filters one signature, so most tests loop over all of them. The filters work in place on
 * the image's own buffer, and their two flags choose wrapping for x and for y.
 */
#include "framework/BlurFilters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{
// Three floats a pixel, with the rows packed one after the other and no padding between them.
struct SImage
{
    int m_nWidth;
    int m_nHeight;
    std::vector<float> m_afPixels;

    SImage(int nWidth, int nHeight, float fValue = 0.0f)
        : m_nWidth(nWidth), m_nHeight(nHeight), m_afPixels(std::size_t(nWidth) * nHeight * 3, fValue)
    {
    }
    // Points at the first of the pixel's three channels, so [1] and [2] reach the others. The
    // coordinates are not checked.
    float* Pixel(int x, int y) { return &m_afPixels[(std::size_t(y) * m_nWidth + x) * 3]; }
    // The row length in bytes, not floats: three channels of four bytes make 12 a pixel, so a
    // width of 13 gives 156.
    int Pitch() const { return m_nWidth * 12; }
    // Adds up in double so that rounding in the sum itself stays far below the tolerances used on
    // it.
    double Sum() const
    {
        double d = 0.0;
        for (float f : m_afPixels)
            d += f;
        return d;
    }
};

using Filter = std::function<void(SImage&, bool, bool)>;

struct SFilter
{
    const char* m_pszName;
    Filter m_fnRun;
};

// The lambdas copy the size, so they stay valid after this function returns. The box filter takes
// a whole number, and its size is cut to an int.
std::vector<SFilter> Filters(float fSize)
{
    return {
        {"box", [fSize](SImage& i, bool bX, bool bY) { BoxBlurRGBF(int(fSize), i.m_afPixels.data(), i.m_nWidth, i.m_nHeight, i.Pitch(), bX, bY); }},
        {"gaussian", [fSize](SImage& i, bool bX, bool bY) { GaussianBlurRGBF(fSize, i.m_afPixels.data(), i.m_nWidth, i.m_nHeight, i.Pitch(), bX, bY); }},
        {"accurate", [fSize](SImage& i, bool bX, bool bY) { GaussianBlurRGBFAccurate(fSize, i.m_afPixels.data(), i.m_nWidth, i.m_nHeight, i.Pitch(), bX, bY); }},
    };
}
} // namespace

TEST(BlurFilters, ConstantImagesStayConstantUnderEveryFilterAndEdgeMode)
{
    for (const SFilter& filter : Filters(5.0f))
        for (int nMode = 0; nMode < 4; ++nMode)
        {
            // The mode's two bits are the wrap flags: 1 wraps x only, 2 wraps y only, 3 wraps both
            // and 0 clamps both.
            SCOPED_TRACE(testing::Message() << filter.m_pszName << " mode " << nMode);
            SImage image(13, 9, 0.75f);
            filter.m_fnRun(image, (nMode & 1) != 0, (nMode & 2) != 0);
            for (float f : image.m_afPixels)
                EXPECT_NEAR(f, 0.75f, 1e-5f);
        }
}

TEST(BlurFilters, SmallSizesChangeNothingAndAnEvenBoxIsTheNextOddOne)
{
    for (float fSize : {0.0f, 1.0f})
    {
        SImage image(6, 4);
        image.Pixel(2, 1)[0] = 1.0f;
        const std::vector<float> afBefore = image.m_afPixels;
        BoxBlurRGBF(int(fSize), image.m_afPixels.data(), 6, 4, image.Pitch(), false, false);
        // Exact equality is meant: at sizes 0 and 1 not even rounding may touch the pixels.
        EXPECT_EQ(image.m_afPixels, afBefore);
    }
    SImage gaussian(6, 4);
    gaussian.Pixel(2, 1)[1] = 1.0f;
    const std::vector<float> afBefore = gaussian.m_afPixels;
    GaussianBlurRGBF(0.000001f, gaussian.m_afPixels.data(), 6, 4, gaussian.Pitch(), true, true);
    EXPECT_EQ(gaussian.m_afPixels, afBefore);

    SImage four(11, 11);
    SImage five(11, 11);
    four.Pixel(5, 5)[2] = five.Pixel(5, 5)[2] = 1.0f;
    BoxBlurRGBF(4, four.m_afPixels.data(), 11, 11, four.Pitch(), false, false);
    BoxBlurRGBF(5, five.m_afPixels.data(), 11, 11, five.Pitch(), false, false);
    EXPECT_EQ(four.m_afPixels, five.m_afPixels);
    // A box of 5 reaches two pixels each way, so (3, 7) is a corner of the 5 by 5 window around
    // (5, 5) and gets 1/25. The next check looks three pixels away, just outside it.
    EXPECT_NEAR(five.Pixel(3, 7)[2], 1.0f / 25.0f, 1e-6f);
    EXPECT_EQ(five.Pixel(2, 5)[2], 0.0f);
}

TEST(BlurFilters, ClampedEdgesSpreadInwardAndWrappedEdgesAlsoAcrossTheSeam)
{
    for (const SFilter& filter : Filters(3.0f))
        for (bool bWrap : {false, true})
        {
            SCOPED_TRACE(testing::Message() << filter.m_pszName << (bWrap ? " wrap" : " clamp"));
            SImage image(16, 16);
            image.Pixel(0, 0)[0] = 1.0f;
            filter.m_fnRun(image, bWrap, false);
            // Only x wraps here. One pixel to the left of x = 0 is x = 15 across the seam, so it
            // must match x = 1 when wrapping and stay exactly zero when clamping. The column at 8
            // is out of reach either way.
            EXPECT_GT(image.Pixel(1, 0)[0], 0.0f);
            if (bWrap)
                EXPECT_NEAR(image.Pixel(15, 0)[0], image.Pixel(1, 0)[0], 1e-6f);
            else
                EXPECT_EQ(image.Pixel(15, 0)[0], 0.0f);
            EXPECT_EQ(image.Pixel(8, 0)[0], 0.0f);
        }
}

TEST(BlurFilters, WrappedBlursKeepTheirTotalForAnyRadius)
{
    // A radius wider than the image reads round it again and again; nothing is lost or made up.
    for (const SFilter& filter : Filters(41.0f))
    {
        SCOPED_TRACE(filter.m_pszName);
        // Size 41 is far wider than 5 by 3, so the sampling has to wrap more than once. Two
        // channels are lit, with a total of 4.
        SImage image(5, 3);
        image.Pixel(1, 2)[0] = 3.0f;
        image.Pixel(4, 0)[1] = 1.0f;
        const double dBefore = image.Sum();
        filter.m_fnRun(image, true, true);
        EXPECT_NEAR(image.Sum(), dBefore, 1e-4);
        for (float f : image.m_afPixels)
            EXPECT_TRUE(std::isfinite(f));
    }
}

TEST(BlurFilters, GaussianReachIsBoundedByTheSmallerSide)
{
    // Two rows high: three taps whatever the size, so two pixels away nothing arrives.
    for (const SFilter& filter : Filters(20.0f))
    {
        // The box is not bound by the smaller side: 20 counts as 21, which reaches ten pixels each
        // way and would light (12, 0).
        if (std::string(filter.m_pszName) == "box")
            continue;
        SCOPED_TRACE(filter.m_pszName);
        SImage image(20, 2);
        image.Pixel(10, 0)[0] = 1.0f;
        filter.m_fnRun(image, false, false);
        EXPECT_GT(image.Pixel(11, 0)[0], 0.0f);
        EXPECT_EQ(image.Pixel(12, 0)[0], 0.0f);
        EXPECT_EQ(image.Pixel(8, 1)[0], 0.0f);
    }
    // The two Gaussians agree up to single-precision rounding.
    SImage single(17, 17);
    SImage accurate(17, 17);
    // The bright pixel sits in the middle, eight pixels from every edge, so the total of 1 checked
    // below is not disturbed by clamping.
    single.Pixel(8, 8)[1] = accurate.Pixel(8, 8)[1] = 1.0f;
    GaussianBlurRGBF(3.0f, single.m_afPixels.data(), 17, 17, single.Pitch(), false, false);
    GaussianBlurRGBFAccurate(3.0f, accurate.m_afPixels.data(), 17, 17, accurate.Pitch(), false, false);
    for (std::size_t i = 0; i < single.m_afPixels.size(); ++i)
        EXPECT_NEAR(single.m_afPixels[i], accurate.m_afPixels[i], 1e-6f);
    EXPECT_NEAR(accurate.Sum(), 1.0, 1e-5);
    EXPECT_GT(accurate.Pixel(8, 8)[1], accurate.Pixel(9, 8)[1]);
}
