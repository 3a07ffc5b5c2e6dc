/*
 * Runs the whole cutout build from an outline to a finished mesh, then its tessellation step
 * alone. BuildCutoutMesh takes an input record of outline, mask, opacity grid and settings, and
 * fills a result with base, refined and final geometry. Each case changes a setting or two on a
 * simple shape, so the expected point count, index count or area can be worked out by hand. The
 * last tests call TessellateCutoutMesh directly on a triangulation to count the points it adds and
 * to see that it ends.
 */
#include "assets/cutout/CCutoutTriangulation.h"
#include "assets/cutout/CutoutMeshBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
SCutoutBuildInput SquareCutout()
{
    // A square with side 0.8, hence area 0.64 and two triangles, under a 256 x 256 mask with every
    // bit set, so the mask removes nothing. Snapping, mirroring, tessellation and opacity keep
    // their defaults.
    SCutoutBuildInput input;
    input.m_aOutline = {{0.1f, 0.1f, 0}, {0.9f, 0.1f, 0}, {0.9f, 0.9f, 0}, {0.1f, 0.9f, 0}};
    input.m_nMaskBits = 256 * 256;
    input.m_auiMask.assign(256 * 256 / 32, 0xFFFFFFFFu);
    return input;
}

bool HasPointNear(const std::vector<SVector3>& a, float x, float y)
{
    // Searches the whole list, so the checks do not depend on the order in which the build returns
    // its points.
    return std::any_of(a.begin(), a.end(),
                       [&](const SVector3& p) { return std::abs(p.x - x) < 1e-5f && std::abs(p.y - y) < 1e-5f; });
}

float MeshArea(const std::vector<SVector3>& p, const std::vector<std::int32_t>& an)
{
    float f = 0.0f;
    // The bound t + 2 keeps an incomplete last triple from being read.
    for (std::size_t t = 0; t + 2 < an.size(); t += 3)
    {
        const SVector3& a = p[std::size_t(an[t])];
        const SVector3& b = p[std::size_t(an[t + 1])];
        const SVector3& c = p[std::size_t(an[t + 2])];
        const float fArea = 0.5f * ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
        // Checks winding as well as measuring: without it, a flipped triangle would subtract its
        // area and could hide an overlap elsewhere in the sum.
        EXPECT_GT(fArea, 0.0f) << "triangle " << t / 3 << " is not counter-clockwise";
        f += fArea;
    }
    return f;
}
} // namespace

TEST(BuildCutoutMesh, MirrorCentresNearPointsAndCopiesTheRest)
{
    SCutoutBuildInput input;
    // The outer points lie 0.005 from the mirror axis x = 0.5 and move onto it instead of gaining
    // a twin at 0.495. Only (0.2, 0.5) is copied, to (0.8, 0.5), which makes 3 + 1 = 4 points and
    // two triangles.
    input.m_aOutline = {{0.505f, 0.1f, 0}, {0.2f, 0.5f, 0}, {0.505f, 0.9f, 0}};
    input.m_bMirror = true;
    SCutoutBuildResult result;
    BuildCutoutMesh(input, result);
    ASSERT_EQ(result.m_aPoints.size(), 4u);
    EXPECT_TRUE(HasPointNear(result.m_aPoints, 0.5f, 0.1f));
    EXPECT_TRUE(HasPointNear(result.m_aPoints, 0.2f, 0.5f));
    EXPECT_TRUE(HasPointNear(result.m_aPoints, 0.8f, 0.5f));
    EXPECT_EQ(result.m_anIndices.size(), 6u);
}

TEST(BuildCutoutMesh, SnappingMovesAPointOntoANearbyEdgeByTheThreshold)
{
    // Middle point 0.005 |AB| inside the bottom edge of a triangle fan.
    const struct
    {
        int m_nSnap;
        bool m_bSnapped;
    } aCases[] = {{10000, true}, {100, false}, {0, false}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.m_nSnap);
        SCutoutBuildInput input;
        // The bottom edge is 0.8 long and the last point lies 0.004 above it, which is the ratio
        // 0.005. A snap of 10000 bridges that gap, 100 does not, and 0 leaves the point alone.
        input.m_aOutline = {{0.1f, 0.1f, 0}, {0.9f, 0.1f, 0}, {0.5f, 0.9f, 0}, {0.5f, 0.104f, 0}};
        input.m_nSnap = c.m_nSnap;
        SCutoutBuildResult result;
        BuildCutoutMesh(input, result);
        // The two positions are 0.004 apart, far more than the 1e-5 tolerance of HasPointNear, so
        // a single point cannot satisfy both checks.
        EXPECT_EQ(HasPointNear(result.m_aPoints, 0.5f, 0.1f), c.m_bSnapped);
        EXPECT_EQ(HasPointNear(result.m_aPoints, 0.5f, 0.104f), !c.m_bSnapped);
    }
}

TEST(BuildCutoutMesh, NearlyEqualOutlinePointsWeldIntoOne)
{
    SCutoutBuildInput input = SquareCutout();
    // A fifth point, 1e-7 from the first corner on both axes. The counts must match the plain
    // square; left in, it would add a point.
    input.m_aOutline.push_back({0.1f + 1e-7f, 0.1f + 1e-7f, 0});
    SCutoutBuildResult result;
    BuildCutoutMesh(input, result);
    EXPECT_EQ(result.m_aPoints.size(), 4u);
    EXPECT_EQ(result.m_anIndices.size(), 6u);
}

TEST(BuildCutoutMesh, MaskAndOpacityRemoveTriangles)
{
    const struct
    {
        const char* m_szName;
        bool m_bMaskPixel;
        bool m_bTransparent;
        // Counts indices: 6 is both triangles, 3 is one, 0 is an empty mesh. One cleared mask
        // pixel is enough to drop the triangle over it, while the opacity grid drops triangles
        // that have no opaque pixel under them.
        std::size_t m_nIndices;
    } aCases[] = {
        {"full mask, no opacity grid", false, false, 6},
        {"one marked-out mask pixel under one triangle", true, false, 3},
        {"fully transparent texture", false, true, 0},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        SCutoutBuildInput input = SquareCutout();
        if (c.m_bMaskPixel)
        {
            // Near the (0.9, 0.1) corner, away from the diagonal either way it runs.
            const int nBit = 30 * 256 + 225;
            // Row 30, column 225 has its centre at about (0.88, 0.12), just inside the square.
            input.m_auiMask[std::size_t(nBit / 32)] &= ~(1u << (nBit % 32));
        }
        if (c.m_bTransparent)
        {
            // The grid's size has to be set along with its bits; 64 * 64 / 32 = 128 words, all
            // transparent.
            input.m_nOpacityWidth = input.m_nOpacityHeight = 64;
            input.m_auiOpacity.assign(64 * 64 / 32, 0u);
        }
        SCutoutBuildResult result;
        BuildCutoutMesh(input, result);
        EXPECT_EQ(result.m_anIndices.size(), c.m_nIndices);
    }
}

TEST(BuildCutoutMesh, TessellationAddsPointsInsideTheOutlineInEveryStyle)
{
    const struct
    {
        ECutoutStyle m_eStyle;
        int m_nTessellation;
        int m_nRefine;
    } aCases[] = {
        {ECutoutStyle::Triangular, 5000, 0}, {ECutoutStyle::Split, 5000, 0}, {ECutoutStyle::Grid, 5000, 0},
        {ECutoutStyle::Triangular, 0, 5000}, {ECutoutStyle::Split, 10000, 2000},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(int(c.m_eStyle) * 100 + c.m_nTessellation + c.m_nRefine);
        SCutoutBuildInput input = SquareCutout();
        input.m_eStyle = c.m_eStyle;
        input.m_nTessellation = c.m_nTessellation;
        input.m_nRefineEdges = c.m_nRefine;
        SCutoutBuildResult result;
        BuildCutoutMesh(input, result);
        // Tessellation leaves the base mesh at the four outline corners. The added points go into
        // the refined mesh, which is also what the final points hold.
        EXPECT_EQ(result.m_aBasePoints.size(), 4u);
        EXPECT_GT(result.m_aPoints.size(), 40u);
        EXPECT_EQ(result.m_aPoints.size(), result.m_aRefinedPoints.size());
        // The refined mesh still fills the square outline (the grid may reach its cells' corners).
        const float fArea = MeshArea(result.m_aPoints, result.m_anIndices);
        // Grid may overshoot the outline, so its area has only a lower bound. The other styles
        // split triangles within the square and must keep 0.64 = 0.8 * 0.8.
        if (c.m_eStyle == ECutoutStyle::Grid)
            EXPECT_GE(fArea, 0.64f - 1e-4f);
        else
            EXPECT_NEAR(fArea, 0.64f, 1e-4f);
        // Grid points may leave the outline, but their x must still stay on the texture.
        for (const SVector3& p : result.m_aPoints)
        {
            EXPECT_GE(p.x, 0.0f);
            EXPECT_LE(p.x, 1.0f);
        }
    }
}

TEST(BuildCutoutMesh, NoTessellationLeavesTheRefinedMeshEmpty)
{
    SCutoutBuildInput input = SquareCutout();
    SCutoutBuildResult result;
    BuildCutoutMesh(input, result);
    EXPECT_TRUE(result.m_aRefinedPoints.empty());
    // With nothing to refine, the final mesh comes from the base points.
    EXPECT_EQ(result.m_aPoints.size(), result.m_aBasePoints.size());
}

TEST(TessellateCutoutMesh, OutlineSplitsFollowTheBudget)
{
    // Budget 2500: trunc(sqrt(2501)) - 1 = 49 outline splits before the Triangular passes; refine
    // 500 splits the outline 500 times with no interior budget.
    const struct
    {
        int m_nSplits;
        int m_nRefine;
        ECutoutStyle m_eStyle;
        // Compared for equality below, not as a lower bound: 4 corners + 500 splits = 504, and 4 +
        // 49 + 2500 = 2553.
        std::size_t m_nMinimumPoints;
    } aCases[] = {{0, 500, ECutoutStyle::Triangular, 504}, {2500, 0, ECutoutStyle::Triangular, 4 + 49 + 2500}};
    for (const auto& c : aCases)
    {
        CCutoutTriangulation t;
        t.SetPoints({{0.1f, 0.1f, 0}, {0.9f, 0.1f, 0}, {0.9f, 0.9f, 0}, {0.1f, 0.9f, 0}});
        // Both bitmaps are empty with size 0, so no triangle is culled and the budgets alone
        // decide the point count.
        TessellateCutoutMesh(t, c.m_nSplits, c.m_nRefine, c.m_eStyle, {}, 0, 0, true, {}, 0, 0, false);
        EXPECT_EQ(t.GetStoredPoints().size(), c.m_nMinimumPoints);
    }
}

TEST(TessellateCutoutMesh, EndsWhenCullingLeavesNothing)
{
    // Every triangle culled after the first outline splits: the passes must stop, and the grid
    // step without triangles changes nothing.
    const std::vector<std::uint32_t> auiClear(64 * 64 / 32, 0u);
    for (const ECutoutStyle eStyle : {ECutoutStyle::Triangular, ECutoutStyle::Split, ECutoutStyle::Grid})
    {
        CCutoutTriangulation t;
        t.SetPoints({{0.1f, 0.1f, 0}, {0.9f, 0.1f, 0}, {0.9f, 0.9f, 0}, {0.1f, 0.9f, 0}});
        // The first bitmap is left out; the second is fully clear and needs only one set pixel per
        // triangle, so no triangle survives. A pass that waits for its budget to be used up would
        // not return here.
        TessellateCutoutMesh(t, 2500, 10, eStyle, {}, 0, 0, true, auiClear, 64, 64, false);
        EXPECT_TRUE(t.GetTriangles().isEmpty());
    }
}
