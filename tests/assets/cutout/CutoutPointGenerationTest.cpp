/*
 * Checks how outline points are generated around the opaque part of a texture, using ellipses
 * drawn into bit grids, whose true edge is known from a formula. A coarse and a fine grid of the
 * same ellipse go into GenerateCutoutPoints, which returns a pivot and an outline. Two smaller
 * functions are tested first: the walk of a segment over grid cells and the conversion of the
 * density slider to a point count.
 */
#include "assets/cutout/CutoutPointGeneration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Opaque inside the ellipse of centre (cx, cy) and radii (rx, ry), in 0..1 coordinates.
SCutoutGrid EllipseGrid(int nSide, float cx, float cy, float rx, float ry)
{
    SCutoutGrid grid;
    grid.m_nWidth = grid.m_nHeight = nSide;
    grid.m_auiBits.assign(std::size_t(nSide * nSide + 31) / 32, 0u);
    for (int y = 0; y < nSide; ++y)
        for (int x = 0; x < nSide; ++x)
        {
            // Samples at cell centres, so a cell counts as opaque when its middle lies in the
            // ellipse, whatever its corners do.
            const float u = (float(x) + 0.5f) / float(nSide);
            const float v = (float(y) + 0.5f) / float(nSide);
            if (std::pow((u - cx) / rx, 2.0f) + std::pow((v - cy) / ry, 2.0f) <= 1.0f)
            {
                // Row by row, lowest bit first within a word.
                const std::size_t i = std::size_t(x + nSide * y);
                grid.m_auiBits[i / 32] |= 1u << (i % 32);
            }
        }
    return grid;
}

// Whether p lies inside the ellipse, shrunk by one fine cell so edge cells do not count.
bool InsideEllipse(const SVector3& p, float cx, float cy, float rx, float ry)
{
    // Each radius shrinks by 2 / 512, about 0.004, so 0.3 becomes about 0.296. A point resting on
    // the stepped edge of the grid then does not count as cutting the shape.
    const float c = 1.0f / 512.0f;
    return std::pow((p.x - cx) / (rx - 2 * c), 2.0f) + std::pow((p.y - cy) / (ry - 2 * c), 2.0f) < 1.0f;
}
} // namespace

TEST(SegmentTouchesOpaque, WalksTheCellsBetweenTheEnds)
{
    SCutoutGrid grid = EllipseGrid(16, 0.5f, 0.5f, 0.1f, 0.1f);
    const struct
    {
        SVector3 a;
        SVector3 b;
        bool m_bTouches;
    } aCases[] = {
        {{0.0f, 0.5f, 0}, {1.0f, 0.5f, 0}, true},   {{0.0f, 0.1f, 0}, {1.0f, 0.1f, 0}, false},
        {{0.5f, 0.0f, 0}, {0.5f, 1.0f, 0}, true},   {{0.1f, 0.1f, 0}, {0.9f, 0.9f, 0}, true},
        {{0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, false},
    };
    // The opaque cells lie within 0.1 of the middle, so the row at y = 0.1 misses them. The last
    // case starts and ends at (0.5, 0.5), in an opaque cell, yet reports no touch: a segment
    // without length has no cells to walk.
    for (const auto& c : aCases)
        EXPECT_EQ(SegmentTouchesOpaque(c.a, c.b, grid), c.m_bTouches);
}

TEST(CutoutDensityCount, MapsTheSliderToFourToTwenty)
{
    EXPECT_EQ(CutoutDensityCount(0), 4);
    // The three values lie on a straight line: 4 + 16 * 2500 / 10000 = 8.
    EXPECT_EQ(CutoutDensityCount(2500), 8);
    EXPECT_EQ(CutoutDensityCount(10000), 20);
}

TEST(GenerateCutoutPoints, WithoutAnOpaqueCellNothingChanges)
{
    // Zero radii are fine here: with 128 cells no cell centre falls on 0.5, so the divisions give
    // infinity rather than 0 / 0, and no cell becomes opaque.
    const SCutoutGrid empty = EllipseGrid(128, 0.5f, 0.5f, 0.0f, 0.0f);
    // Pivot and outline hold values beforehand to show that a failed call leaves both as they
    // were.
    SVector3 vecPivot(0.5f, 0.25f, 0.0f);
    std::vector<SVector3> aOutline = {{0.1f, 0.1f, 0}};
    EXPECT_FALSE(GenerateCutoutPoints(empty, empty, empty, false, false, 8, vecPivot, aOutline));
    EXPECT_EQ(aOutline.size(), 1u);
    EXPECT_EQ(vecPivot.y, 0.25f);
}

TEST(GenerateCutoutPoints, PointsWrapTheShapeWithoutCuttingIt)
{
    const struct
    {
        const char* m_szName;
        bool m_bSlices;
        bool m_bCentre;
        int m_nCount;
        // At 0.55 the ellipse is wider than the texture and is cut off at both sides, so its
        // points have to stay within 0..1 while wrapping a shape that reaches the border.
        float m_fRadiusX;
    } aCases[] = {
        {"adaptive 4", false, false, 4, 0.3f},
        {"adaptive 8", false, false, 8, 0.3f},
        {"adaptive 20", false, false, 20, 0.3f},
        {"slices 8", true, false, 8, 0.3f},
        {"slices with centre line", true, true, 8, 0.3f},
        {"adaptive touching the border", false, false, 12, 0.55f},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        const float cx = 0.5f;
        const float cy = 0.55f;
        const float ry = 0.35f;
        // Both grids hold the same ellipse at different resolutions; the fine one is passed for
        // both of the finer arguments.
        const SCutoutGrid coarse = EllipseGrid(128, cx, cy, c.m_fRadiusX, ry);
        const SCutoutGrid fine = EllipseGrid(512, cx, cy, c.m_fRadiusX, ry);
        SVector3 vecPivot;
        std::vector<SVector3> aOutline;
        ASSERT_TRUE(GenerateCutoutPoints(coarse, fine, fine, c.m_bSlices, c.m_bCentre, c.m_nCount, vecPivot, aOutline));
        // The pivot sits at the foot of the shape.
        EXPECT_NEAR(vecPivot.x, cx, 0.05f);
        // The foot is the lowest point of the ellipse: 0.55 - 0.35 = 0.2.
        EXPECT_NEAR(vecPivot.y, cy - ry, 0.05f);
        ASSERT_GE(aOutline.size(), 3u);
        // The count is an upper limit, as fewer points may be returned. With a centre line, 8
        // means 4 rows of left, right and centre point, hence 8 / 2 * 3 = 12.
        EXPECT_LE(int(aOutline.size()), c.m_bCentre ? c.m_nCount / 2 * 3 : c.m_nCount);
        for (const SVector3& p : aOutline)
        {
            EXPECT_GE(p.x, 0.0f);
            EXPECT_LE(p.x, 1.0f);
            EXPECT_GE(p.y, 0.0f);
            EXPECT_LE(p.y, 1.0f);
            // Centre points are meant to lie inside the shape, so they are exempt from the check
            // that no point cuts into it.
            if (!(c.m_bCentre && p.x == 0.5f))
            {
                EXPECT_FALSE(InsideEllipse(p, cx, cy, c.m_fRadiusX, ry)) << p.x << ", " << p.y;
            }
        }
        // The centre points stay on x = 0.5; no side point reaches it across the shape.
        if (c.m_bCentre)
        {
            // Exact comparison is intended: it finds the 8 / 2 = 4 centre points and would also
            // count a side point that ended up on the line.
            EXPECT_EQ(std::count_if(aOutline.begin(), aOutline.end(), [](const SVector3& p) { return p.x == 0.5f; }),
                      c.m_nCount / 2);
        }
        // Shrunk towards the shape: points lie close to it, not on the first box.
        if (!c.m_bSlices && c.m_fRadiusX < 0.5f)
        {
            // Distance is measured in radii, so 1.0 lies on the ellipse in any direction and the
            // limit of 1.45 allows a point to stand 45 percent further out. Slices and the shape
            // cut off at the border are left out of this check.
            float fFar = 0.0f;
            for (const SVector3& p : aOutline)
                fFar = std::max(fFar, std::hypot((p.x - cx) / c.m_fRadiusX, (p.y - cy) / ry));
            EXPECT_LT(fFar, 1.45f);
        }
    }
}
