/*
 * Compares WriteFloatG6 with std::to_chars at six significant digits, character for character. One
 * test takes chosen values where rounding or the notation changes, the other a large repeatable
 * random sample. Exact gives the reference text and Fast the text under test.
 */
#include "framework/FloatText.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{
std::string Exact(float f)
{
    char ac[32];
    // A float converts to double without loss, so the reference rounds the exact value. to_chars
    // writes no terminating zero, hence the string is built from its end pointer.
    return std::string(ac, std::to_chars(ac, ac + sizeof(ac), double(f), std::chars_format::general, 6).ptr);
}

std::string Fast(float f)
{
    char ac[32];
    char* pEnd = WriteFloatG6(ac, f);
    // Callers may rely on this bound when they size a buffer.
    EXPECT_LE(pEnd - ac, 16);
    return std::string(ac, pEnd);
}
} // namespace

TEST(FloatText, WritesWhatPrintfWritesForEdgeValues)
{
    const float fMax = std::numeric_limits<float>::max();
    const float fTiny = std::numeric_limits<float>::denorm_min();
    // Ties go to the even digit: 1234565 gives 1.23456e+06 and 1234575 gives 1.23458e+06. The
    // value 999999.5 carries through all six digits and becomes 1e+06.
    std::vector<float> afValues = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 0.1f, 1e-4f, 9.99999e-5f, 1e-5f, 123456.0f,
                                   999999.0f, 999999.5f, 1e6f, 1234565.0f, 1234575.0f, 0.0001234565f, 100000.5f,
                                   2.5f, fMax, -fMax, fTiny, std::numeric_limits<float>::min(),
                                   std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                                   std::numeric_limits<float>::quiet_NaN()};
    // Every power of ten a float reaches, and its neighbours: where the exponent and the carry change.
    for (int e = -45; e <= 38; ++e)
    {
        const float f = float(std::pow(10.0, e));
        // The two factors lie close to the point where six digits round up to the next power of
        // ten.
        for (float g : {f, std::nextafter(f, 0.0f), std::nextafter(f, fMax), 9.999995f * f, 9.999994f * f})
        {
            afValues.push_back(g);
            afValues.push_back(-g);
        }
    }
    for (float f : afValues)
        EXPECT_EQ(Fast(f), Exact(f)) << std::bit_cast<std::uint32_t>(f);
}

TEST(FloatText, WritesWhatPrintfWritesForAnyFloat)
{
    // Bit patterns over the whole range, and values of the size tree coordinates have.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-50.0f, 50.0f);
    int nDifferent = 0;
    for (int i = 0; i < 400000; ++i)
    {
        // Raw bits also produce NaN, infinities and subnormal values, which a uniform distribution
        // over coordinates would hardly reach.
        const float fBits = std::bit_cast<float>(std::uint32_t(random()));
        const float fCoordinate = coordinate(random);
        for (float f : {fBits, fCoordinate})
            if (Fast(f) != Exact(f) && ++nDifferent < 10)
                ADD_FAILURE() << std::bit_cast<std::uint32_t>(f) << ": " << Fast(f) << " instead of " << Exact(f);
    }
    EXPECT_EQ(nDifferent, 0);
}
