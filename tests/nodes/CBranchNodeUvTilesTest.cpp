/*
 * Builds small branches with tiled UVs, runs CBranchNode::ComputeFullGeometry and checks the level
 * zero record it leaves behind. Tile boundaries along the branch become spine points, so the tests
 * read back the V of those points, the ring sizes and the triangle count. Settings go in before
 * the compute; the geometry and tile state are read after it. SnapSegmentCount is called directly,
 * on nodes with and without tile state.
 */
#include "nodes/CBranchNode.h"

#include "nodes/SUvMappingSettings.h"
#include "nodes/SUvTileState.h"
#include "tests/support/BranchSkinSetup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace
{
// A branch whose texture is cut into patches of three tiles around the ring.
void PrepareTiledBranch(CBranchNode& node, const std::vector<SSpinePoint>& aSpine, float fRadius, int nAnchor)
{
    PrepareSkinnedBranch(node, aSpine, 8, fRadius);
    node.SetState(CNode::NS_VALID_POSITION, true);
    SetSetting(node, CBranchNode::R_SKIN_VISIBILITY, 1.0f);
    SetSetting(node, CBranchNode::R_UV_MAPPING_V_SCALE, 1.0f);
    SetIntSetting(node, CBranchNode::R_UV_MAPPING_U_ABSOLUTE, 3);
    // Anchor 0 puts V = 0 at the start of the branch, anchor 1 puts V = 1 at its end.
    SetIntSetting(node, CBranchNode::R_UV_MAPPING_V_ANCHOR, nAnchor);
    SetIntSetting(node, CBranchNode::R_UV_MAPPING_TILING_STYLE, 1);
}

constexpr float kfThirdTurn = 2.0f * std::numbers::pi_v<float> / 3.0f;
} // namespace

TEST(CBranchNodeUvTiles, TileBoundariesBecomeSpinePointsWithWholeV)
{
    struct SCase
    {
        const char* m_szName;
        float m_fLength;
        int m_nAnchor;
        std::vector<float> m_afV;
    };
    // Tiles are a third of the circumference long: 2.094 for a radius of 1.
    const float fTile = kfThirdTurn;
    // A length of 5 holds 5 / 2.094 = 2.387 tiles. The start anchor gives V 0, 1, 2 and 2.387; the
    // end anchor runs from 1 - 2.387 = -1.387 up to 1, passing -1 and 0. A length of 1 ends at V
    // 0.477 and gains no point.
    const SCase aCases[] = {
        {"start anchor", 5.0f, 0, {0.0f, 1.0f, 2.0f, 5.0f / fTile}},
        {"shorter than a tile", 1.0f, 0, {0.0f, 1.0f / fTile}},
        {"end anchor ends on 1", 5.0f, 1, {1.0f - 5.0f / fTile, -1.0f, 0.0f, 1.0f}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        CBranchNode node;
        PrepareTiledBranch(node, StraightSpine(2, c.m_fLength, 1.0f, 1.0f), 1.0f, c.m_nAnchor);
        node.ComputeFullGeometry();
        ASSERT_NE(node.GetUvTileState(), nullptr);
        const std::vector<SSpinePoint>& aPoints = node.GetLevelZero().m_vSpinePoints;
        ASSERT_EQ(aPoints.size(), c.m_afV.size());
        for (std::size_t i = 0; i < aPoints.size(); ++i)
            EXPECT_NEAR(aPoints[i].m_fBaseTexV, c.m_afV[i], 1e-4f) << i;
        EXPECT_FALSE(HasNaN(node.GetLevelZero().m_sMainSkin));
        EXPECT_TRUE(node.GetUvTileState()->m_bSpineResampled);
        EXPECT_FALSE(node.GetUvTileState()->m_aDrops.empty());
    }
}

TEST(CBranchNodeUvTiles, DegenerateBranchesTileWithoutNaNOrEndlessTiles)
{
    struct SCase
    {
        const char* m_szName;
        std::vector<SSpinePoint> m_aSpine;
        float m_fRadius;
        int m_nRadial;
        int m_nTilesAround;
    };
    // The tiny radius makes a tile 2 * pi * 1e-6 = 6.3e-6 long, so a length of 4 would hold over
    // 600000 boundaries, while the limit below allows 2 + 128 points.
    const SCase aCases[] = {
        {"radius 0", StraightSpine(4, 5.0f, 0.0f, 0.0f), 0.0f, 8, 3},
        {"every sample on one spot", StraightSpine(4, 0.0f, 1.0f, 1.0f), 1.0f, 8, 3},
        {"fewer ring vertices than tiles around", StraightSpine(3, 4.0f, 1.0f, 1.0f), 1.0f, 0, 9},
        {"a tiny radius", StraightSpine(2, 4.0f, 1e-6f, 1e-6f), 1e-6f, 3, 1},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        CBranchNode node;
        PrepareTiledBranch(node, c.m_aSpine, c.m_fRadius, 0);
        SetIntSetting(node, CBranchNode::R_SEGMENTS_RADIAL_ABSOLUTE, c.m_nRadial);
        // Replaces the 3 stored by PrepareTiledBranch, so it has to follow that call.
        SetIntSetting(node, CBranchNode::R_UV_MAPPING_U_ABSOLUTE, c.m_nTilesAround);
        SetIntSetting(node, CBranchNode::R_UV_MAPPING_TILING_OPTIMIZE_SEGMENTS, 1);
        node.ComputeFullGeometry();
        const SBranchLodGeometry& record = node.GetLevelZero();
        EXPECT_FALSE(HasNaN(record.m_sMainSkin));
        // The cap on boundaries keeps the spine from growing without end.
        EXPECT_LE(record.m_vSpinePoints.size(), c.m_aSpine.size() + 128u);
        for (const SSpinePoint& point : record.m_vSpinePoints)
        {
            EXPECT_TRUE(std::isfinite(point.m_fBaseTexV));
            EXPECT_GE(point.m_nVertexCount, 4);
        }
    }
}

TEST(CBranchNodeUvTiles, OptimizedSegmentsPutWholeTilesAroundTheRing)
{
    struct SCase
    {
        int m_nCount;
        int m_nTiles;
        bool m_bOptimize;
        int m_nExpected;
    };
    // Expected counts are a multiple of the tile count plus one closing vertex: 8 with 3 tiles
    // passes 7 and becomes 3 * 3 + 1 = 10, while 10 already fits. With one tile 8 fits as it is.
    const SCase aCases[] = {
        {8, 3, true, 10}, {9, 3, true, 10}, {10, 3, true, 10}, {4, 9, true, 10}, {8, 1, true, 8}, {8, 3, false, 8},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.m_nCount << " around " << c.m_nTiles);
        CBranchNode node;
        PrepareTiledBranch(node, StraightSpine(2, 1.0f, 1.0f, 1.0f), 1.0f, 0);
        SetIntSetting(node, CBranchNode::R_UV_MAPPING_TILING_OPTIMIZE_SEGMENTS, c.m_bOptimize ? 1 : 0);
        node.ComputeFullGeometry();
        SUvMappingSettings settings;
        // Snapping takes its tile count from this argument; the node's own setting is still 3.
        settings.m_fUTileCount = float(c.m_nTiles);
        EXPECT_EQ(node.SnapSegmentCount(c.m_nCount, settings), c.m_nExpected);
    }
    // Without a tile record nothing snaps.
    CBranchNode plain;
    SUvMappingSettings settings;
    settings.m_fUTileCount = 3.0f;
    EXPECT_EQ(plain.SnapSegmentCount(8, settings), 8);
}

TEST(CBranchNodeUvTiles, RingsNearATileBoundaryAreLeftOutOfTheBands)
{
    // Points every 0.25: the boundaries at 2.094 and 4.189 fall between them.
    CBranchNode node;
    PrepareTiledBranch(node, StraightSpine(21, 5.0f, 1.0f, 1.0f), 1.0f, 0);
    // The tolerance counts in V: the point at 2.0 is 0.045 tiles from the boundary at 2.094 and
    // goes, 2.25 is 0.074 away and stays. Around 4.189, 4.25 goes (0.029) and 4.0 stays (0.09).
    SetSetting(node, CBranchNode::R_UV_MAPPING_TILING_V_TOLERANCE, 0.06f);
    node.ComputeFullGeometry();
    const SBranchLodGeometry& record = node.GetLevelZero();
    // 21 points, 2 boundaries inserted, and each boundary's near neighbour dropped.
    EXPECT_EQ(record.m_vSpinePoints.size(), 21u);
    std::uint32_t uiTriangles = 0;
    // A band between rings of a and b vertices has (a - 1) + (b - 1) triangles; two rings of 8
    // give 14.
    for (std::size_t i = 0; i + 1 < record.m_vSpinePoints.size(); ++i)
        uiTriangles += std::uint32_t(record.m_vSpinePoints[i].m_nVertexCount + record.m_vSpinePoints[i + 1].m_nVertexCount - 2);
    EXPECT_EQ(record.m_sMainSkin.GetTriangleCount(), uiTriangles);
    EXPECT_FALSE(HasNaN(record.m_sMainSkin));
}
