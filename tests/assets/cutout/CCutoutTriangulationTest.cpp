/*
 * Checks the triangulation of a point set on its own: points go in through SetPoints, are stored
 * scaled by the aspect and triangulated at once, and come out as points, indices, hull or
 * per-triangle data. CullTriangles then thins the stored triangles against a bitmap. GetTriangles
 * exposes that same list for writing, which the tests use to plant an unusable record. Two helpers
 * build the bitmaps, packed 32 pixels to a word.
 */
#include "assets/cutout/CCutoutTriangulation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
std::vector<std::uint32_t> CutoutBits(int nWidth, int nHeight, bool bSet)
{
    // Rounds up to whole words: 4 x 4 pixels need (16 + 31) / 32 = 1 word. When set, the spare
    // bits past the last pixel are 1 as well.
    return std::vector<std::uint32_t>(std::size_t(nWidth * nHeight + 31) / 32, bSet ? 0xFFFFFFFFu : 0u);
}

void SetCutoutBit(std::vector<std::uint32_t>& aui, int nIndex, bool bSet)
{
    // Pixels are packed lowest bit first: index 35 would be bit 3 of word 1.
    if (bSet)
        aui[std::size_t(nIndex / 32)] |= 1u << (nIndex % 32);
    else
        aui[std::size_t(nIndex / 32)] &= ~(1u << (nIndex % 32));
}

// All four corners lie on one circle, so either diagonal gives a valid triangulation. Checks on
// this square should not rely on which one is chosen.
const std::vector<SVector3> kaSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
} // namespace

TEST(CCutoutTriangulation, AspectScalesTheLongerSideToOneAndPointsComeBackUnscaled)
{
    CCutoutTriangulation t;
    // Set before the points, because they are stored scaled. Both sides are divided by the longer
    // one: 2 / 2 = 1 and 1 / 2 = 0.5.
    t.SetAspect(2.0f, 1.0f);
    EXPECT_FLOAT_EQ(t.GetScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(t.GetScaleY(), 0.5f);
    const std::vector<SVector3> aIn = {{0.2f, 0.4f, 7.0f}, {0.8f, 0.4f, 1.0f}, {0.5f, 0.9f, 2.0f}};
    t.SetPoints(aIn);
    EXPECT_EQ(t.GetInputCount(), 3);
    // The y of the first point as stored: 0.4 * 0.5 = 0.2. GetPoints divides the scale out again
    // but drops the input z, hence the zeros below.
    EXPECT_FLOAT_EQ(t.GetStoredPoints()[0][1], 0.2f);
    std::vector<SVector3> aOut;
    t.GetPoints(aOut);
    ASSERT_EQ(aOut.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
    {
        EXPECT_FLOAT_EQ(aOut[i].x, aIn[i].x);
        EXPECT_FLOAT_EQ(aOut[i].y, aIn[i].y);
        EXPECT_EQ(aOut[i].z, 0.0f);
    }
}

TEST(CCutoutTriangulation, IndicesAreCounterClockwiseAndSkipUnusableRecords)
{
    CCutoutTriangulation t;
    t.SetPoints(kaSquare);
    ASSERT_EQ(t.GetTriangles().size(), 2);
    SCutoutTriangle bad;
    // A negative corner marks the record as unusable. GetIndices has to skip it, leaving 6 indices
    // instead of 9.
    bad.m_anCorners[0] = -1;
    t.GetTriangles().push_back(bad);
    std::vector<std::int32_t> an;
    t.GetIndices(an);
    ASSERT_EQ(an.size(), 6u);
    for (std::size_t i = 0; i < an.size(); i += 3)
    {
        const SVector3& a = kaSquare[std::size_t(an[i])];
        const SVector3& b = kaSquare[std::size_t(an[i + 1])];
        const SVector3& c = kaSquare[std::size_t(an[i + 2])];
        // The cross product is twice the signed area, positive for counter-clockwise corners.
        EXPECT_GT((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x), 0.0f);
    }
}

TEST(CCutoutTriangulation, DegenerateSetsEndWithoutTriangles)
{
    const struct
    {
        const char* m_szName;
        std::vector<SVector3> m_aPoints;
    } aCases[] = {
        {"three in a row", {{0, 0, 0}, {0.5f, 0.5f, 0}, {1, 1, 0}}},
        {"two points", {{0, 0, 0}, {1, 0, 0}}},
        {"none", {}},
        {"one point thrice", {{0.3f, 0.3f, 0}, {0.3f, 0.3f, 0}, {0.3f, 0.3f, 0}}},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        CCutoutTriangulation t;
        // Filling the object with a good square first shows that a degenerate set also clears the
        // triangles of the previous one, rather than leaving them behind.
        t.SetPoints(kaSquare);
        ASSERT_FALSE(t.GetTriangles().isEmpty());
        t.SetPoints(c.m_aPoints);
        EXPECT_TRUE(t.GetTriangles().isEmpty());
        std::vector<std::int32_t> an;
        t.GetIndices(an);
        EXPECT_TRUE(an.empty());
    }
}

TEST(CCutoutTriangulation, HullPointsAreTheConvexHullInIndexOrder)
{
    CCutoutTriangulation t;
    t.SetAspect(1.0f, 2.0f);
    // The inner points sit at indices 0 and 3, so returning the first four inputs would fail. The
    // hull is inputs 1, 2, 4 and 5, in that order.
    t.SetPoints({{0.5f, 0.5f, 0}, {0, 0, 0}, {1, 0, 0}, {0.4f, 0.6f, 0}, {1, 1, 0}, {0, 1, 0}});
    std::vector<SVector3> aHull;
    t.GetHullPoints(aHull);
    ASSERT_EQ(aHull.size(), 4u);
    // Still scaled: x by 0.5.
    EXPECT_FLOAT_EQ(aHull[0].x, 0.0f);
    EXPECT_FLOAT_EQ(aHull[1].x, 0.5f);
    EXPECT_FLOAT_EQ(aHull[2].x, 0.5f);
    EXPECT_FLOAT_EQ(aHull[2].y, 1.0f);
    EXPECT_FLOAT_EQ(aHull[3].y, 1.0f);
}

TEST(CCutoutTriangulation, CullingKeepsTrianglesThatFitTheBitmap)
{
    // The square's two triangles over a 4 x 4 bitmap; pixel (3, 0) lies under one triangle only.
    const int n = 4;
    auto full = CutoutBits(n, n, true);
    auto empty = CutoutBits(n, n, false);
    auto oneClear = full;
    // Index 3 is x + width * y for pixel (3, 0).
    SetCutoutBit(oneClear, 3, false);
    auto oneSet = empty;
    SetCutoutBit(oneSet, 3, true);
    const struct
    {
        const char* m_szName;
        std::vector<std::uint32_t> m_aui;
        int m_nWidth;
        bool m_bRequireAll;
        // With require-all, a triangle stays only if every pixel under it is set; otherwise one
        // set pixel is enough. A width of 0 switches culling off, so even the cleared bitmap keeps
        // both triangles.
        int m_nKept;
    } aCases[] = {
        {"all set, require all", full, n, true, 2},
        {"all clear, require all", empty, n, true, 0},
        {"all clear, any", empty, n, false, 0},
        {"all set, any", full, n, false, 2},
        {"width 0 culls nothing", empty, 0, true, 2},
        {"one clear pixel, require all", oneClear, n, true, 1},
        {"one set pixel, any", oneSet, n, false, 1},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        CCutoutTriangulation t;
        // Culling removes triangles from the object for good, so each case starts from a new one.
        t.SetPoints(kaSquare);
        t.CullTriangles(c.m_aui, c.m_nWidth, n, c.m_bRequireAll);
        EXPECT_EQ(t.GetTriangles().size(), c.m_nKept);
    }
}

TEST(CCutoutTriangulation, TriangleInfoGivesCircumcircleSizeAndCentroid)
{
    CCutoutTriangulation t;
    t.SetPoints({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    // Works on a copy: the results are written into the record passed in.
    SCutoutTriangle tri = t.GetTriangles()[0];
    t.ComputeTriangleInfo(tri);
    // For a right triangle the circumcentre is the middle of the hypotenuse, (0.5, 0.5), and the
    // squared radius is 0.25 + 0.25 = 0.5.
    EXPECT_NEAR(tri.m_fCentreX, 0.5f, 1e-6f);
    EXPECT_NEAR(tri.m_fCentreY, 0.5f, 1e-6f);
    EXPECT_NEAR(tri.m_fRadiusSquared, 0.5f, 1e-6f);
    EXPECT_NEAR(tri.m_fSizeKey, 4.0f, 1e-6f);
    EXPECT_NEAR(tri.m_fCentroidX, 1.0f / 3.0f, 1e-6f);
    EXPECT_NEAR(tri.m_fCentroidY, 1.0f / 3.0f, 1e-6f);
    SCutoutTriangle bad;
    bad.m_anCorners[1] = -1;
    t.ComputeTriangleInfo(bad);
    // The key -1 marks a record that could not be measured because a corner is negative.
    EXPECT_EQ(bad.m_fSizeKey, -1.0f);
}
