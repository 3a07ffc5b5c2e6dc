/*
 * Exercises the two steps that turn a tree into billboard cards: tracing a polygon round the mask
 * of a cell, and laying out the views in space and in the atlas. The cut-out tests call a static
 * method on masks built here. The layout tests put a few vertices into the geometry's first level
 * by hand, set its export options and read back the views. Options and vertices change between
 * calls on one geometry, so a layout has to follow their current state.
 */
#include "geometry/CTreeGeometry.h"

#include "geometry/SBillboardView.h"
#include "model/CTreeModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

// A geometry whose only level holds the given points as ordinary vertices.
struct SBillboardLayoutTree
{
    // Declared before m_geometry, whose initialiser uses it: members are constructed in this
    // order.
    CTreeModel m_model;
    CTreeGeometry m_geometry{m_model, SExportOptions()};

    void AddPoint(const SVector3& p, std::uint8_t eType = 0, const SVector3& vecOffset = SVector3())
    {
        // Only the first point makes the level; later ones join it. Without a call here the tree
        // has no level at all, the state the side-view test starts from.
        if (m_geometry.m_sRoot.m_aChildren.empty())
            m_geometry.m_sRoot.AddChild("LOD0");
        SExportVertex vertex;
        vertex.m_vecAnchor = p;
        vertex.m_vecOffset = vecOffset;
        vertex.m_eGeometryType = eType;
        m_geometry.m_sRoot.m_aChildren[0]->m_aVertices.push_back(vertex);
    }
};

std::vector<std::uint8_t> BillboardDiamondMask(int n)
{
    std::vector<std::uint8_t> aMask(std::size_t(n) * n, 0);
    // For n = 100 the centre is (50, 50) and the reach 33: row 50 is set from x = 17 to 83, row 17
    // at x = 50 alone.
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            aMask[std::size_t(y) * n + x] = std::abs(x - n / 2) + std::abs(y - n / 2) <= n / 3 ? 1 : 0;
    return aMask;
}

} // namespace

TEST(CTreeGeometryBillboards, CutoutOfAFullCellIsTheWholeCell)
{
    std::vector<SVector3> aPoints;
    std::vector<int> aIndices;
    // Three points a side come back as two chains, left 0 to 2 and right 3 to 5, each by rising y.
    // Coordinates are pixel index over size, so the last of 100 pixels gives 0.99 and the middle
    // pair lies at 0.495.
    CTreeGeometry::ComputeBillboardCutout(std::vector<std::uint8_t>(100 * 100, 1), 100, 100, 3, aPoints, aIndices);
    ASSERT_EQ(aPoints.size(), 6u);
    EXPECT_NEAR(aPoints[0].x, 0.0f, 1e-5f);
    EXPECT_NEAR(aPoints[0].y, 0.0f, 1e-5f);
    EXPECT_NEAR(aPoints[5].x, 0.99f, 1e-4f);
    EXPECT_NEAR(aPoints[5].y, 0.99f, 1e-4f);
    EXPECT_NEAR(aPoints[1].y, 0.495f, 1e-4f);
    EXPECT_EQ(aIndices, (std::vector<int>{0, 3, 1, 1, 3, 4, 1, 4, 2, 2, 4, 5}));
}

TEST(CTreeGeometryBillboards, CutoutHugsADiamondAndAnEmptyMaskGivesNone)
{
    std::vector<SVector3> aPoints;
    // The 7 is a marker: a mask without a set pixel must leave the index list as it was.
    std::vector<int> aIndices = {7};
    CTreeGeometry::ComputeBillboardCutout(std::vector<std::uint8_t>(100 * 100, 0), 100, 100, 3, aPoints, aIndices);
    EXPECT_TRUE(aPoints.empty());
    EXPECT_EQ(aIndices, std::vector<int>{7});

    const std::vector<std::uint8_t> aMask = BillboardDiamondMask(100);
    CTreeGeometry::ComputeBillboardCutout(aMask, 100, 100, 3, aPoints, aIndices);
    ASSERT_EQ(aPoints.size(), 6u);
    // The middle points stay at the diamond's tips; the ends are pulled in towards its axis.
    EXPECT_LT(aPoints[1].x, aPoints[0].x);
    EXPECT_LT(aPoints[1].x, aPoints[2].x);
    EXPECT_GT(aPoints[4].x, aPoints[3].x);
    EXPECT_GT(aPoints[4].x, aPoints[5].x);
    // Every set pixel lies inside the polygon's horizontal span at its height.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
        {
            if (aMask[std::size_t(y) * 100 + x] == 0)
                continue;
            const float fy = float(y) / 100.0f;
            // Segment 0 runs from the first point to the middle one, segment 1 from there to the
            // last. Both i and t come from the left chain and serve the right one too, which needs
            // the chains to have their points at equal heights.
            const int i = fy < aPoints[1].y ? 0 : 1;
            const float t = (fy - aPoints[i].y) / (aPoints[i + 1].y - aPoints[i].y);
            const float fLeft = aPoints[i].x + (aPoints[i + 1].x - aPoints[i].x) * t;
            const float fRight = aPoints[3 + i].x + (aPoints[4 + i].x - aPoints[3 + i].x) * t;
            EXPECT_LE(fLeft, float(x) / 100.0f + 0.02f);
            EXPECT_GE(fRight, float(x) / 100.0f - 0.02f);
        }
}

TEST(CTreeGeometryBillboards, SideViewsCircleTheTreeAndTheTopCardFollowsItsHeight)
{
    SBillboardLayoutTree tree;
    SExportOptions& o = tree.m_geometry.m_sOptions;
    o.m_nBillboardCount = 4;
    o.m_bBillboardTopDown = false;
    std::vector<SBillboardView> aViews;
    EXPECT_FALSE(tree.m_geometry.LayOutBillboardViews(aViews));
    EXPECT_TRUE(aViews.empty());

    tree.AddPoint(SVector3(-1.0f, -1.0f, 0.0f));
    tree.AddPoint(SVector3(1.0f, 1.0f, 10.0f));
    ASSERT_TRUE(tree.m_geometry.LayOutBillboardViews(aViews));
    ASSERT_EQ(aViews.size(), 4u);
    // Four cards stand a quarter turn apart. Right is the direction (x, y) turned to (y, -x): (-1,
    // 0) gives (0, 1).
    const float afDirections[4][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
    const float afRights[4][2] = {{0, 1}, {-1, 0}, {0, -1}, {1, 0}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(aViews[i].m_vDirection.x, afDirections[i][0], 1e-6f);
        EXPECT_NEAR(aViews[i].m_vDirection.y, afDirections[i][1], 1e-6f);
        EXPECT_NEAR(aViews[i].m_vRight.x, afRights[i][0], 1e-6f);
        EXPECT_NEAR(aViews[i].m_vRight.y, afRights[i][1], 1e-6f);
        EXPECT_EQ(aViews[i].m_vUp.z, 1.0f);
        EXPECT_NEAR(aViews[i].m_fHeight, 10.0f, 1e-5f);
        EXPECT_NEAR(aViews[i].m_vCenter.z, 5.0f, 1e-5f);
    }

    o.m_bBillboardTopDown = true;
    struct SCase
    {
        float m_fLowest;
        float m_fHeight;
        float m_fExpected;
    };
    // The top card's height is a fraction of the tree's: 0.5 of 10 gives 5. The last case lifts
    // the lowest point to 2 and still expects 0, so the fraction counts from z = 0 and not from
    // the lowest vertex.
    for (const SCase& c : {SCase{0.0f, 0.5f, 5.0f}, SCase{0.0f, 0.0f, 0.0f}, SCase{0.0f, 1.0f, 10.0f},
                           SCase{2.0f, 0.0f, 0.0f}})
    {
        tree.m_geometry.m_sRoot.m_aChildren[0]->m_aVertices[0].m_vecAnchor.z = c.m_fLowest;
        o.m_fBillboardTopDownHeight = c.m_fHeight;
        ASSERT_TRUE(tree.m_geometry.LayOutBillboardViews(aViews));
        ASSERT_EQ(aViews.size(), 5u);
        EXPECT_TRUE(aViews[4].m_bTopDown);
        EXPECT_NEAR(aViews[4].m_vCenter.z, c.m_fExpected, 1e-5f) << c.m_fLowest << " " << c.m_fHeight;
    }
}

TEST(CTreeGeometryBillboards, FacingLeavesCountAsSpheresAndCellsKeepAMargin)
{
    SBillboardLayoutTree tree;
    SExportOptions& o = tree.m_geometry.m_sOptions;
    o.m_nBillboardCount = 1;
    o.m_bBillboardTopDown = false;
    o.m_nBillboardAtlasResolution = 2048;
    // The offset has length 1 (0.36 + 0.64), so the leaf counts as a sphere of radius 1 round its
    // anchor: width 2. Depth is taken evenly about the origin, not about the leaf: 2 * (5 + 1) =
    // 12.
    tree.AddPoint(SVector3(5.0f, 0.0f, 0.0f), 5, SVector3(0.0f, 0.6f, 0.8f));
    std::vector<SBillboardView> aViews;
    ASSERT_TRUE(tree.m_geometry.LayOutBillboardViews(aViews));
    ASSERT_EQ(aViews.size(), 1u);
    EXPECT_NEAR(aViews[0].m_fWidth, 2.0f, 1e-5f);
    EXPECT_NEAR(aViews[0].m_fDepth, 12.0f, 1e-5f);
    // One square card fills the atlas, less five pixels on every side.
    EXPECT_NEAR(aViews[0].m_vAtlasOffset[0], 5.0f / 2048.0f, 1e-6f);
    EXPECT_NEAR(aViews[0].m_vAtlasScale[0], 1.0f - 10.0f / 2048.0f, 1e-6f);
}
