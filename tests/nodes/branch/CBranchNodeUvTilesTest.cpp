/*
 * Exercises the UV tiling of a branch, from the full geometry build down to its separate steps. A
 * build turns tile boundaries into spine points, picks materials for the tiles and keeps the picks
 * in the SUvTileState that the tests read and edit through GetUvTileState. The pick tests build
 * first, since that creates the record, then fill it by hand and call PickTileAspect directly.
 * Later tests follow the picks into the generator's render batches and into an extension branch.
 */
#include "nodes/branch/CBranchNode.h"

#include "model/generators/CGenerator.h"
#include "nodes/branch/SUvMappingSettings.h"
#include "nodes/branch/SUvTileState.h"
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
    SetIntSetting(node, CBranchNode::R_UV_MAPPING_V_ANCHOR, nAnchor);
    SetIntSetting(node, CBranchNode::R_UV_MAPPING_TILING_STYLE, 1);
}

// Length of a tile along a branch of radius 1 with three tiles around and an aspect of 1: 2 pi / 3
// = 2.094.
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
    // Each list holds the V of the spine points after the build. Length 5 is 5 / 2.094 = 2.387
    // tiles, so two boundaries join the two original points; the end anchor starts at 1 - 2.387 =
    // -1.387 so that the tip lands on 1. Length 1 stops at 0.477 and gains no point.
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
        // The flag is set even when no boundary fell inside the branch and the point count stayed
        // at two.
        EXPECT_TRUE(node.GetUvTileState()->m_bSpineResampled);
        EXPECT_FALSE(node.GetUvTileState()->m_aChoices.empty());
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
    // A zero radius makes the tile length zero, and a zero-length spine leaves no span to spread V
    // over. The tiny radius gives tiles about 6.28e-6 long, so a length of 4 would hold over
    // 600,000 of them without a limit.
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
        // Set after PrepareTiledBranch, which writes its own tile count of 3, and before the build
        // that reads these values.
        SetIntSetting(node, CBranchNode::R_SEGMENTS_RADIAL_ABSOLUTE, c.m_nRadial);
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
            // A ring repeats its first vertex at the seam, so four vertices are three sides, and
            // this minimum holds even when the radial setting is 0.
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
    // Counts are vertices including the repeated seam vertex, so a ring of n has n - 1 segments.
    // For 3 tiles, 8 vertices are 7 segments, rounded up to 9 and returned as 10; 10 already fits.
    // For 9 tiles, 4 vertices go from 3 segments to 9, again 10.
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
        // The tile count is taken from the settings passed in, not from the node, whose own
        // setting is 3 in each case; that is why one tile leaves 8 as it is.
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
    // The tolerance is measured in V. The first boundary has rings 0.045 below and 0.074 above it,
    // the second 0.090 below and 0.029 above, so 0.06 catches exactly one neighbour of each.
    SetSetting(node, CBranchNode::R_UV_MAPPING_TILING_V_TOLERANCE, 0.06f);
    node.ComputeFullGeometry();
    const SBranchLodGeometry& record = node.GetLevelZero();
    // 21 points, 2 boundaries inserted, and each boundary's near neighbour dropped.
    EXPECT_EQ(record.m_vSpinePoints.size(), 21u);
    // A band between rings of a and b vertices has a - 1 edges on one side and b - 1 on the other,
    // with one triangle per edge, so two rings of 9 give 16. The total shows that the skin follows
    // the thinned spine, with no band left over for a dropped ring.
    std::uint32_t uiTriangles = 0;
    for (std::size_t i = 0; i + 1 < record.m_vSpinePoints.size(); ++i)
        uiTriangles += std::uint32_t(record.m_vSpinePoints[i].m_nVertexCount + record.m_vSpinePoints[i + 1].m_nVertexCount - 2);
    EXPECT_EQ(record.m_sMainSkin.GetTriangleCount(), uiTriangles);
    EXPECT_FALSE(HasNaN(record.m_sMainSkin));
}

namespace
{
using STileChoice = SUvTileState::STileChoice;

// A tiled branch's record, emptied of what its build picked, ready for picks by hand.
SUvTileState& FreshPicks(CBranchNode& node, bool bUseAll)
{
    PrepareTiledBranch(node, StraightSpine(2, 1.0f, 1.0f, 1.0f), 1.0f, 0);
    node.ComputeFullGeometry();
    SUvTileState& state = *node.GetUvTileState();
    state.m_bUseAllMaterials = bUseAll;
    // The build has already made picks of its own; left in place, they would come before the ones
    // a test expects.
    state.m_aChoices.clear();
    state.m_afAspects.clear();
    state.m_bPatchChosen = false;
    return state;
}

std::vector<int> ChosenMaterials(const SUvTileState& state)
{
    std::vector<int> aMaterials;
    for (const STileChoice& choice : state.m_aChoices)
        aMaterials.push_back(choice.m_iMaterial);
    return aMaterials;
}
} // namespace

TEST(CBranchNodeUvTiles, PicksOfAllMaterialsFillOneChoicePerColumn)
{
    struct SCase
    {
        const char* m_szName;
        std::vector<STileChoice> m_aMaterials;
        std::vector<STileChoice> m_aFirst;
        std::vector<SUvTileState::SDrop> m_aDrops;
        std::vector<int> m_anCounts;
        std::vector<int> m_anChosen;
    };
    // A choice lists material, weight and UV area; a drop lists material, UV area, index and
    // weight. Each count is one PickTileAspect call and adds that many choices, so {2, 1} gives
    // three. Drop indices run over the whole list of choices: index 0 changes only the first of
    // the opening tile's two columns, and index 8 with two choices has no effect.
    const SCase aCases[] = {
        {"one material", {{7, 1.0f, -10}}, {}, {}, {2, 1}, {7, 7, 7}},
        {"the first tile draws from 'First'", {{7, 1.0f, -10}}, {{9, 1.0f, -10}}, {}, {2, 1, 1}, {9, 9, 7, 7}},
        {"nothing to draw from", {}, {}, {}, {1, 2}, {0, 0, 0}},
        {"a drop replaces the first patch", {{7, 1.0f, -10}}, {{9, 1.0f, -10}}, {{5, 2, 0, 1.0f}}, {2, 1}, {5, 9, 7}},
        {"a drop on a later tile", {{7, 1.0f, -10}}, {}, {{5, -10, 2, 1.0f}}, {1, 1, 1}, {7, 7, 5}},
        {"a drop past the tiles", {{7, 1.0f, -10}}, {}, {{5, -10, 8, 1.0f}}, {1, 1}, {7, 7}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        CBranchNode node;
        SUvTileState& state = FreshPicks(node, true);
        state.m_aMaterials = c.m_aMaterials;
        // The totals are kept in step with the lists by hand; each entry weighs 1, so the sum
        // equals the size.
        state.m_fTotalWeight = float(c.m_aMaterials.size());
        state.m_aFirstMaterials = c.m_aFirst;
        state.m_fFirstTotalWeight = float(c.m_aFirst.size());
        state.m_aDrops = c.m_aDrops;
        for (const int nCount : c.m_anCounts)
        {
            EXPECT_FLOAT_EQ(node.PickTileAspect(false, nCount), 1.0f);
            // The index range restarts at 0 with each call: it numbers the columns of the current
            // tile, not positions in m_aChoices.
            EXPECT_EQ(state.m_nFirstIndex, 0);
            EXPECT_EQ(state.m_nLastIndex, nCount - 1);
        }
        EXPECT_EQ(ChosenMaterials(state), c.m_anChosen);
        // One aspect is recorded per call, whatever the number of columns, and the drops stay in
        // the list after use.
        EXPECT_EQ(state.m_afAspects.size(), c.m_anCounts.size());
        EXPECT_EQ(state.m_aDrops.size(), c.m_aDrops.size());
    }
}

TEST(CBranchNodeUvTiles, OneMaterialIsPickedOncePerBuild)
{
    CBranchNode node;
    SUvTileState& state = FreshPicks(node, false);
    state.m_aMaterials = {{7, 1.0f, 3}};
    state.m_fTotalWeight = 1.0f;
    state.m_uiRandomCursor = 40;
    for (int i = 0; i < 3; ++i)
        node.PickTileAspect(false, 1);
    // Three calls take a single random number, 40 to 41: the first picks and the others reuse the
    // default choice, though each still records an aspect.
    EXPECT_EQ(state.m_uiRandomCursor, 41u);
    EXPECT_TRUE(state.m_aChoices.empty());
    EXPECT_EQ(state.m_afAspects.size(), 3u);
    EXPECT_EQ(state.m_defaultChoice.m_iMaterial, 7);
    EXPECT_EQ(state.m_defaultChoice.m_iUvArea, 3);
    EXPECT_TRUE(state.m_bFixedArea);

    // The user's last drop stands in for the pick.
    CBranchNode dropped;
    SUvTileState& withDrops = FreshPicks(dropped, false);
    withDrops.m_aMaterials = {{7, 1.0f, 3}};
    withDrops.m_fTotalWeight = 1.0f;
    // The last entry is the one used, even though its index of 5 lies beyond the single tile
    // picked here.
    withDrops.m_aDrops = {{4, -10, 0, 1.0f}, {6, 1, 5, 1.0f}};
    dropped.PickTileAspect(false, 1);
    EXPECT_EQ(withDrops.m_defaultChoice.m_iMaterial, 6);
    EXPECT_EQ(withDrops.m_defaultChoice.m_iUvArea, 1);
}

TEST(CBranchNodeUvTiles, LevelsReplayTheAspectsOfFullDetailInOrder)
{
    CBranchNode node;
    SUvTileState& state = FreshPicks(node, true);
    // Replay reads these aspects in order through m_nReplayCursor, so the cursor has to start at
    // 0.
    state.m_afAspects = {2.0f, 0.5f};
    state.m_nReplayCursor = 0;
    EXPECT_FLOAT_EQ(node.PickTileAspect(true, 1), 2.0f);
    EXPECT_FLOAT_EQ(node.PickTileAspect(true, 1), 0.5f);
    // A level with more tiles than full detail keeps the last aspect.
    EXPECT_FLOAT_EQ(node.PickTileAspect(true, 1), 0.5f);
    EXPECT_TRUE(state.m_aChoices.empty());
}

TEST(CBranchNodeUvTiles, CrowdingRingsBesideABoundaryAreRemoved)
{
    struct SCase
    {
        const char* m_szName;
        float m_fTolerance;
        std::vector<float> m_afV;
        std::vector<float> m_afKept;
    };
    // Boundaries are whole V values. 0.97 and 1.02 lie within 0.05 of 1 and go, while 0.9 is 0.1
    // away and stays. The first ring at 0.97 and the one beside the last at 1.97 stay although
    // they are close, and a spine of four rings is left alone even with a tolerance of 0.5.
    const SCase aCases[] = {
        {"a ring just below a boundary", 0.05f, {0, 0.5f, 0.97f, 1, 1.5f, 2}, {0, 0.5f, 1, 1.5f, 2}},
        {"a ring just above a boundary", 0.05f, {0, 0.5f, 1, 1.02f, 1.5f, 2}, {0, 0.5f, 1, 1.5f, 2}},
        {"rings at the ends stay", 0.05f, {0.97f, 1, 1.5f, 1.97f, 2}, {0.97f, 1, 1.5f, 1.97f, 2}},
        {"no tolerance", 0.0f, {0, 0.5f, 0.97f, 1, 1.5f, 2}, {0, 0.5f, 0.97f, 1, 1.5f, 2}},
        {"far from the boundary", 0.05f, {0, 0.5f, 0.9f, 1, 1.5f, 2}, {0, 0.5f, 0.9f, 1, 1.5f, 2}},
        {"fewer than five rings", 0.5f, {0, 0.9f, 1, 1.1f}, {0, 0.9f, 1, 1.1f}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        CBranchNode node;
        // No build is run: the step works from this tolerance and the V of each ring in the
        // record.
        SetSetting(node, CBranchNode::R_UV_MAPPING_TILING_V_TOLERANCE, c.m_fTolerance);
        SBranchLodGeometry record;
        for (const float v : c.m_afV)
        {
            record.m_vSpinePoints.emplace_back();
            record.m_vSpinePoints.back().m_fBaseTexV = v;
        }
        node.RemoveCrowdingRings(record);
        std::vector<float> afKept;
        for (const SSpinePoint& point : record.m_vSpinePoints)
            afKept.push_back(point.m_fBaseTexV);
        EXPECT_EQ(afKept, c.m_afKept);
    }
}

TEST(CBranchNodeUvTiles, UserDropsSurviveABuildAndLieOverThePicks)
{
    CBranchNode node;
    PrepareTiledBranch(node, StraightSpine(2, 5.0f, 1.0f, 1.0f), 1.0f, 0);
    SetIntSetting(node, CBranchNode::R_UV_MAPPING_TILING_STYLE, 2);
    node.ComputeFullGeometry();
    ASSERT_NE(node.GetUvTileState(), nullptr);
    // The first build creates the record. The drop for index 1 goes in between the builds, so the
    // second must both keep it and lay it over its own pick.
    node.GetUvTileState()->m_aDrops = {{5, 2, 1, 1.0f}};
    node.ComputeFullGeometry();
    const SUvTileState* pState = node.GetUvTileState();
    ASSERT_NE(pState, nullptr);
    ASSERT_EQ(pState->m_aDrops.size(), 1u);
    ASSERT_GT(pState->m_aChoices.size(), 1u);
    EXPECT_EQ(pState->m_aChoices[1].m_iMaterial, 5);
    EXPECT_EQ(pState->m_aChoices[1].m_iUvArea, 2);
    // The node has no generator to supply materials, so a choice without a drop falls to material
    // 0.
    EXPECT_EQ(pState->m_aChoices[0].m_iMaterial, 0);
    EXPECT_TRUE(node.HasUvDrops());
    std::int32_t nArea = 0;
    // What continues from this branch inherits the patch at its end, hence the last choice.
    EXPECT_EQ(node.GetInheritedMaterial(CBranchNode::R_MATERIALS_BRANCH, nArea), pState->m_aChoices.back().m_iMaterial);
}

TEST(CBranchNodeUvTiles, EveryTileIsSubmittedWithItsMaterial)
{
    // Heap allocated because the node is handed to the generator and goes away with DeleteAllNodes
    // at the end.
    CBranchNode* pNode = new CBranchNode;
    // One tile around, a few along.
    PrepareTiledBranch(*pNode, StraightSpine(2, 20.0f, 1.0f, 1.0f), 1.0f, 0);
    // A tile is now the full circumference long, so the branch holds 20 / 6.283 = 3.18 of them:
    // three whole tiles and a part.
    SetIntSetting(*pNode, CBranchNode::R_UV_MAPPING_U_ABSOLUTE, 1);
    pNode->ComputeFullGeometry();
    SUvTileState& state = *pNode->GetUvTileState();
    ASSERT_GE(state.m_aLevels.size(), 1u);
    const std::size_t nTiles = state.m_aLevels[0].m_apMainTiles.size();
    ASSERT_GE(nTiles, 2u);
    ASSERT_EQ(state.m_aChoices.size(), nTiles);
    // Alternating materials makes both batches necessary, and neither is 0, so a batch for 0 would
    // mean that skin was submitted outside the tiles.
    for (std::size_t i = 0; i < nTiles; ++i)
        state.m_aChoices[i].m_iMaterial = i % 2 == 0 ? 3 : 5;

    CBranchNode templateNode;
    CGenerator generator(nullptr, &templateNode);
    pNode->SetGenerator(&generator);
    generator.AddNode(pNode);
    generator.SetRenderRowCount(1);
    generator.RefreshRenderRow(0, 1, false);
    EXPECT_NE(generator.FindRenderBatch(0, 0, 0, 3), nullptr);
    EXPECT_NE(generator.FindRenderBatch(0, 0, 0, 5), nullptr);
    EXPECT_EQ(generator.FindRenderBatch(0, 0, 0, 0), nullptr);

    // Without the tile record the branch submits its skin whole, under its own material.
    generator.SetRenderRowCount(1);
    SetIntSetting(*pNode, CBranchNode::R_UV_MAPPING_TILING_STYLE, 0);
    pNode->SetGenerator(nullptr);
    pNode->ComputeFullGeometry();
    pNode->SetGenerator(&generator);
    pNode->SetState(CNode::NS_BATCHES_SUBMITTED, false);
    generator.RefreshRenderRow(0, 1, false);
    EXPECT_EQ(generator.FindRenderBatch(0, 0, 0, 3), nullptr);
    EXPECT_EQ(generator.FindRenderBatch(0, 0, 0, 5), nullptr);
    EXPECT_NE(generator.FindRenderBatch(0, 0, 0, 0), nullptr);
    generator.DeleteAllNodes();
}

TEST(CBranchNodeUvTiles, AnAutomaticExtensionGoesOnWithItsParentsPatch)
{
    struct SCase
    {
        const char* m_szName;
        int m_nExtensionStyle;
        std::size_t m_nMaterials;
    };
    // Without a generator a manual extension has no materials of its own to draw from.
    const SCase aCases[] = {{"automatic", 0, 1}, {"manual", 1, 0}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        CBranchNode parent;
        SUvTileState& parentState = FreshPicks(parent, true);
        // The extension takes up the parent's last choice, so material 8 with area 2 is expected
        // and 4 must not appear.
        parentState.m_aChoices = {{4, 1.0f, -10}, {8, 1.0f, 2}};
        CBranchNode node;
        SUvTileState& state = FreshPicks(node, true);
        parent.AddChild(&node, true);
        node.SetState(CNode::NS_EXTENSION, true);
        SetIntSetting(node, CBranchNode::R_UV_MAPPING_V_OVERRIDE_V_COORDS_FOR_EXTENSIONS, c.m_nExtensionStyle);
        SetIntSetting(node, CBranchNode::R_UV_MAPPING_TILING_SEED, 10005);
        // Leftovers as if from an earlier build, put here to show that PrepareUvTiling clears
        // them.
        state.m_aChoices = {{1, 1.0f, -10}};
        state.m_afAspects = {3.0f};
        state.m_bPatchChosen = true;

        node.PrepareUvTiling();
        EXPECT_TRUE(state.m_aChoices.empty());
        EXPECT_TRUE(state.m_afAspects.empty());
        EXPECT_FALSE(state.m_bPatchChosen);
        // The seed modulo 9999.
        EXPECT_EQ(state.m_uiRandomCursor, 6u);
        ASSERT_EQ(state.m_aMaterials.size(), c.m_nMaterials);
        if (c.m_nMaterials > 0)
        {
            EXPECT_EQ(state.m_aMaterials[0].m_iMaterial, 8);
            EXPECT_EQ(state.m_aMaterials[0].m_iUvArea, 2);
            EXPECT_FLOAT_EQ(state.m_fTotalWeight, 1.0f);
            EXPECT_EQ(node.PickTileAspect(false, 2), 1.0f);
            EXPECT_EQ(ChosenMaterials(state), (std::vector<int>{8, 8}));
        }
        // Unlinked by hand because the child, declared later, is destroyed before its parent.
        parent.RemoveChild(&node, true);
    }
}
