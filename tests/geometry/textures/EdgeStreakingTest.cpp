/*
 * Checks how drawn colours are spread into the undrawn pixels around them.
 * ComputeNearestOpaqueTexels reads the green bytes of a four-byte opacity image and fills a map
 * with three ints per pixel: source x, source y and squared distance. StreakImage then rewrites a
 * colour image of the same size through that map, so the map has to be computed first.
 */
#include "geometry/textures/EdgeStreaking.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

namespace
{
std::vector<std::uint8_t> MakeStreakImage(int w, int h, std::uint8_t uGreen)
{
    return std::vector<std::uint8_t>(std::size_t(w) * h * 4, uGreen);
}

std::uint8_t* StreakPixel(std::vector<std::uint8_t>& aImage, int w, int x, int y)
{
    return &aImage[(std::size_t(y) * w + x) * 4];
}
} // namespace

TEST(EdgeStreaking, OpacityThresholdIsAboveSixtyFour)
{
    // In a row of three pixels only the middle one gets uGreen, so bSource says whether that pixel
    // counts as drawn: 64 does not, 65 does.
    struct SCase
    {
        std::uint8_t uGreen;
        bool bSource;
    };
    for (const SCase& c : {SCase{64, false}, SCase{65, true}, SCase{0, false}, SCase{255, true}})
    {
        SCOPED_TRACE(int(c.uGreen));
        std::vector<std::uint8_t> aOpacity = MakeStreakImage(3, 1, 0);
        StreakPixel(aOpacity, 3, 1, 0)[1] = c.uGreen;
        std::vector<std::int32_t> aMap;
        ComputeNearestOpaqueTexels(aOpacity.data(), 3, 1, aMap);
        ASSERT_EQ(aMap.size(), 9u);
        EXPECT_EQ(aMap[3 * 1 + 2], c.bSource ? 0 : INT_MAX);
        // Pixel 0 names x = 1 as its source, or itself when nothing is drawn; INT_MAX then stands
        // as the distance.
        EXPECT_EQ(aMap[0], c.bSource ? 1 : 0);
        EXPECT_EQ(aMap[2], c.bSource ? 1 : INT_MAX);
    }
}

TEST(EdgeStreaking, EveryPixelTakesItsNearestDrawnPixel)
{
    const int w = 40, h = 30;
    std::vector<std::uint8_t> aOpacity = MakeStreakImage(w, h, 0);
    std::vector<std::uint8_t> aColor = MakeStreakImage(w, h, 0);
    const int anSources[2][2] = {{5, 5}, {30, 20}};
    for (int s = 0; s < 2; ++s)
    {
        StreakPixel(aOpacity, w, anSources[s][0], anSources[s][1])[1] = 255;
        std::uint8_t* p = StreakPixel(aColor, w, anSources[s][0], anSources[s][1]);
        p[0] = std::uint8_t(10 + s);
        p[1] = std::uint8_t(20 + s);
        p[2] = std::uint8_t(30 + s);
        p[3] = std::uint8_t(40 + s);
    }
    std::vector<std::int32_t> aMap;
    ComputeNearestOpaqueTexels(aOpacity.data(), w, h, aMap);
    StreakImage(aColor.data(), w, h, aMap);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const int d0 = (x - 5) * (x - 5) + (y - 5) * (y - 5);
            const int d1 = (x - 30) * (x - 30) + (y - 20) * (y - 20);
            // Where both are equally near either may win.
            if (d0 == d1)
                continue;
            const int s = d0 < d1 ? 0 : 1;
            const std::uint8_t* p = StreakPixel(aColor, w, x, y);
            ASSERT_EQ(p[0], 10 + s) << x << "," << y;
            // The fourth byte travels with the colour.
            ASSERT_EQ(p[3], 40 + s) << x << "," << y;
            // Pixel (0, 0) is 50 from (5, 5) and 1300 from (30, 20), so it must hold 50.
            ASSERT_EQ(aMap[(std::size_t(y) * w + x) * 3 + 2], s == 0 ? d0 : d1) << x << "," << y;
        }
}

TEST(EdgeStreaking, ImageWithoutDrawnPixelsStaysUnchanged)
{
    const int w = 8, h = 8;
    std::vector<std::uint8_t> aOpacity = MakeStreakImage(w, h, 64);
    std::vector<std::uint8_t> aColor(std::size_t(w) * h * 4);
    // 8 * 8 * 4 is 256, so each byte value occurs once and a moved pixel would show.
    for (std::size_t i = 0; i < aColor.size(); ++i)
        aColor[i] = std::uint8_t(i);
    const std::vector<std::uint8_t> aBefore = aColor;
    std::vector<std::int32_t> aMap;
    ComputeNearestOpaqueTexels(aOpacity.data(), w, h, aMap);
    StreakImage(aColor.data(), w, h, aMap);
    EXPECT_EQ(aColor, aBefore);
}
