/*
 * Checks the UV rasterizer's texel lists against geometry worked out by hand. A triangle or line
 * is drawn into a new or emptied list for a square grid of given size, and the test then looks at
 * which texel pairs came out, how many there are and whether they stay on the grid.
 */
#include "mesh/UvRasterization.h"

#include <algorithm>
#include <set>

#include <gtest/gtest.h>

TEST(UvRasterization, TriangleCoversTheTexelsInsideIt)
{
    TexelList aTexels;
    const float afA[2] = {0.1f, 0.1f};
    const float afB[2] = {0.9f, 0.1f};
    const float afC[2] = {0.1f, 0.9f};
    RasterizeUvTriangle(aTexels, afA, afB, afC, 100);
    const std::set<std::pair<int, int>> setTexels(aTexels.begin(), aTexels.end());

    // Every texel whose centre lies well inside is covered; none far outside is.
    for (int y = 0; y < 100; ++y)
    {
        for (int x = 0; x < 100; ++x)
        {
            const float fU = (float(x) + 0.5f) / 100.0f;
            const float fV = (float(y) + 0.5f) / 100.0f;
            // The edges lie at u = 0.1, v = 0.1 and u + v = 1. A texel in the band between the two
            // limits, such as one centred at u = 0.095, may go either way.
            const bool bInside = fU > 0.12f && fV > 0.12f && fU + fV < 0.97f;
            const bool bOutside = fU < 0.07f || fV < 0.07f || fU + fV > 1.04f;
            if (bInside)
            {
                EXPECT_TRUE(setTexels.count({x, y})) << x << ", " << y;
            }
            if (bOutside)
            {
                EXPECT_FALSE(setTexels.count({x, y})) << x << ", " << y;
            }
        }
    }
}

TEST(UvRasterization, ThinTrianglesStillCoverTexelsAndNothingLeavesTheGrid)
{
    TexelList aTexels;
    const float afA[2] = {0.5f, 0.1f};
    const float afB[2] = {0.5001f, 0.9f};
    const float afC[2] = {0.5002f, 0.5f};
    RasterizeUvTriangle(aTexels, afA, afB, afC, 64);
    // On this grid the sliver runs from x = 32 to 32.0128, so it holds no texel centre (32.5), yet
    // it spans about 51 rows.
    EXPECT_GE(aTexels.size(), 40u);

    aTexels.clear();
    const float afOutA[2] = {-0.5f, -0.5f};
    const float afOutB[2] = {1.5f, -0.5f};
    const float afOutC[2] = {0.5f, 1.5f};
    RasterizeUvTriangle(aTexels, afOutA, afOutB, afOutC, 16);
    // An empty list would pass the loop below without testing anything.
    ASSERT_FALSE(aTexels.empty());
    for (const auto& [nX, nY] : aTexels)
    {
        EXPECT_TRUE(nX >= 0 && nX < 16 && nY >= 0 && nY < 16) << nX << ", " << nY;
    }
}

TEST(UvRasterization, LineStepsAlongTheLongerAxis)
{
    TexelList aTexels;
    RasterizeLine(0, 0, 6, 2, aTexels, 8);
    // Six steps along x plus the starting texel.
    ASSERT_EQ(aTexels.size(), 7u);
    EXPECT_EQ(aTexels.front(), std::make_pair(0, 0));
    EXPECT_EQ(aTexels.back(), std::make_pair(6, 2));
    aTexels.clear();
    RasterizeLine(-2, 3, 3, 3, aTexels, 8); // starts outside the grid
    // Of x = -2 to 3, only 0 to 3 lie on the grid.
    EXPECT_EQ(aTexels.size(), 4u);
}
