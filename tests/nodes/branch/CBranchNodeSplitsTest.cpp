/*
 * Tests the split of a branch into two lobes: the decision to split, the shape of the lobes, and
 * very small inputs. A helper writes a straight spine and ring settings into level zero and skins
 * it, after which BuildSplits moves the ring vertices in place and fills m_pSplitSpines with one
 * spine for each side. The parts refer to the shared main skin by first vertex and count, so lobe
 * vertices are read through the record.
 */
#include "nodes/branch/CBranchNode.h"

#include "framework/SMeshVertex.h"
#include "nodes/SNodeParameter.h"
#include "nodes/branch/SUvMappingSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
void SetSplitSetting(CBranchNode& node, int nRecord, float fValue)
{
    node.GetParameters()[nRecord].m_base.SetFloat(fValue);
}

// A straight branch up Z, nPoints points over fLength, radius 1, with rings of nRadial + 1 vertices.
void SkinSplitBranch(CBranchNode& node, int nPoints, float fLength, int nRadial)
{
    std::vector<SSpinePoint> aPoints(static_cast<std::size_t>(nPoints));
    for (int i = 0; i < nPoints; ++i)
    {
        // A single point has no span to divide by, so its fraction is 0.
        const float f = nPoints > 1 ? float(i) / float(nPoints - 1) : 0.0f;
        aPoints[std::size_t(i)].m_vecPosition = SVector3(0, 0, f * fLength);
        aPoints[std::size_t(i)].m_fLength = f * fLength;
        aPoints[std::size_t(i)].m_fPositionFraction = f;
        aPoints[std::size_t(i)].m_fRadius = 1.0f;
    }
    node.GetLevelZero().m_vSpinePoints = aPoints;
    // Radius and ring settings have to be in place before BuildSkinGeometry makes the rings from
    // them.
    node.SetRadius(1.0f);
    node.GetParameters()[CBranchNode::R_SEGMENTS_RADIAL_ABSOLUTE].m_base.SetInt(nRadial);
    // Ring sizes follow the radial count alone.
    node.GetParameters()[CBranchNode::R_SEGMENTS_SCALAR].m_base.SetFloat(1.0f);
    node.BuildSkinGeometry(node.GetLevelZero(), 0.0f, 0);
}

SUvMappingSettings SplitTiles(float fTiles)
{
    SUvMappingSettings settings;
    settings.m_fUTileCount = fTiles;
    return settings;
}
} // namespace

TEST(CBranchNodeSplits, DecisionFollowsChanceAndTiles)
{
    struct SCase
    {
        float fChance;
        float fTiles;
        int nExpected;
    };
    // Table values lie below 1, so chance 1 always splits; one tile never can.
    for (const SCase& c : {SCase{0.0f, 3.0f, 1}, SCase{1.0f, 3.0f, 2}, SCase{1.0f, 2.0f, 2}, SCase{1.0f, 1.0f, 1}})
    {
        CBranchNode node;
        SetSplitSetting(node, CBranchNode::R_SKIN_SPLITS_CHANCE, c.fChance);
        // Two tiles are already enough for a split, one for each side, so the tile limit lies
        // between 1 and 2 in these cases.
        node.DecideSplits(SplitTiles(c.fTiles));
        EXPECT_EQ(node.GetSplitParts(), c.nExpected) << c.fChance << " " << c.fTiles;
    }
}

TEST(CBranchNodeSplits, BalancedSplitEndsOnTwoTouchingLobes)
{
    CBranchNode node;
    SkinSplitBranch(node, 5, 4.0f, 12);
    SBranchLodGeometry& record = node.GetLevelZero();
    // Copied by value, like the ring positions below, because BuildSplits changes the record in
    // place and the test needs the state from before.
    const SSpinePoint first = record.m_vSpinePoints.front();
    std::vector<SVector3> aFirstRing;
    for (int k = 0; k < first.m_nVertexCount; ++k)
        aFirstRing.push_back(record.m_sMainSkin.m_pVertices[first.m_nFirstVertex + k].m_vecPosition);

    SetSplitSetting(node, CBranchNode::R_SKIN_SPLITS_BALANCE, 0.5f);
    SetSplitSetting(node, CBranchNode::R_SKIN_SPLITS_SMOOTH_INNER, 0.5f);
    SetSplitSetting(node, CBranchNode::R_SKIN_SPLITS_SMOOTH_OUTER, 0.5f);
    // Cleared so that a pointer found afterwards was made by BuildSplits.
    record.m_pSplitSpines.reset();
    node.BuildSplits(record, SplitTiles(2.0f));

    ASSERT_NE(record.m_pSplitSpines, nullptr);
    ASSERT_EQ(record.m_pSplitSpines->size(), 2u);
    const std::vector<SSpinePoint>& aPart0 = (*record.m_pSplitSpines)[0];
    const std::vector<SSpinePoint>& aPart1 = (*record.m_pSplitSpines)[1];
    ASSERT_EQ(aPart0.size(), record.m_vSpinePoints.size());
    ASSERT_EQ(aPart1.size(), record.m_vSpinePoints.size());
    EXPECT_NE(node.GetBranchFlags() & CBranchNode::kuSplitOrder, 0);

    // The first ring keeps its circle.
    for (int k = 0; k < first.m_nVertexCount; ++k)
        EXPECT_EQ(record.m_sMainSkin.m_pVertices[first.m_nFirstVertex + k].m_vecPosition, aFirstRing[std::size_t(k)]);

    // 13 vertices over 2 tiles: side 1 owns slots 0 to 6, side 2 slots 6 to 12.
    const SSpinePoint& last = record.m_vSpinePoints.back();
    EXPECT_EQ(aPart0.back().m_nFirstVertex, last.m_nFirstVertex);
    // Slot 6 belongs to both sides, which is why 7 + 7 is one more than the ring's 13 vertices and
    // why the second lobe starts at offset 6.
    EXPECT_EQ(aPart0.back().m_nVertexCount, 7);
    EXPECT_EQ(aPart1.back().m_nFirstVertex, last.m_nFirstVertex + 6);
    EXPECT_EQ(aPart1.back().m_nVertexCount, 7);
    for (const std::vector<SSpinePoint>* pPart : {&aPart0, &aPart1})
    {
        const SSpinePoint& lobe = pPart->back();
        // Balance 0.5 divides the radius of 1 into 0.5 and 0.5. Each lobe lies on a circle around
        // its own part point, one lobe radius from the spine, so the two centres end up 1.0 apart
        // on opposite sides, as checked after the loop.
        EXPECT_NEAR(lobe.m_fRadius, 0.5f, 1e-5f);
        // Both lobes pass through the spine, where they touch.
        EXPECT_NEAR((lobe.m_vecPosition - last.m_vecPosition).Length(), 0.5f, 1e-4f);
        for (int k = 0; k < lobe.m_nVertexCount; ++k)
        {
            const SMeshVertex& vertex = record.m_sMainSkin.m_pVertices[lobe.m_nFirstVertex + k];
            EXPECT_NEAR((vertex.m_vecPosition - lobe.m_vecPosition).Length(), 0.5f, 1e-4f);
            // The first LOD value repeats the vertex's x, so it has to follow the move; a value
            // left from the round ring would no longer match a shifted vertex.
            EXPECT_EQ(vertex.m_afLodData[0], vertex.m_vecPosition.x);
        }
    }
    EXPECT_NEAR((aPart0.back().m_vecPosition - aPart1.back().m_vecPosition).Length(), 1.0f, 1e-4f);
}

TEST(CBranchNodeSplits, BalanceKeepsOneTileOnEachSide)
{
    struct SCase
    {
        float fBalance;
        float fTiles;
        float fSide1Radius;
        bool bOrderFlag;
    };
    // Balance 0 over 3 tiles becomes 1/6, balance 1 becomes 5/6; 0.75 leaves side 2 narrower.
    for (const SCase& c : {SCase{0.0f, 3.0f, 1.0f / 6.0f, true}, SCase{1.0f, 3.0f, 5.0f / 6.0f, false},
                           SCase{0.75f, 2.0f, 0.75f, false}})
    {
        CBranchNode node;
        SkinSplitBranch(node, 3, 2.0f, 12);
        SetSplitSetting(node, CBranchNode::R_SKIN_SPLITS_BALANCE, c.fBalance);
        node.GetLevelZero().m_pSplitSpines.reset();
        node.BuildSplits(node.GetLevelZero(), SplitTiles(c.fTiles));
        const auto& aParts = *node.GetLevelZero().m_pSplitSpines;
        // With a branch radius of 1, the radius of side 1 equals the balance that was really used.
        // 1/6 is half a tile out of three, and 5/6 leaves the same margin on the other side.
        EXPECT_NEAR(aParts[0].back().m_fRadius, c.fSide1Radius, 1e-5f) << c.fBalance;
        // The flag is set while side 1 is no wider than side 2: at 1/6 here and at the even 0.5 of
        // the balanced test, but not at 5/6 or 0.75.
        EXPECT_EQ((node.GetBranchFlags() & CBranchNode::kuSplitOrder) != 0, c.bOrderFlag) << c.fBalance;
    }
}

TEST(CBranchNodeSplits, DegenerateLevelsStayFinite)
{
    // No spine points: two empty parts.
    {
        CBranchNode node;
        SBranchLodGeometry record;
        // A record without spine points still has to get its two parts, as empty vectors and not
        // as a null pointer.
        node.BuildSplits(record, SplitTiles(2.0f));
        ASSERT_NE(record.m_pSplitSpines, nullptr);
        EXPECT_TRUE((*record.m_pSplitSpines)[0].empty());
        EXPECT_TRUE((*record.m_pSplitSpines)[1].empty());
    }
    // One point: its part points sit on the spine; rings smaller than the tile count are left round.
    for (const float fTiles : {2.0f, 40.0f, 0.0f})
    {
        CBranchNode node;
        // Four radial segments give a ring of 5 vertices. Two tiles fit on it and 40 do not, while
        // 0 is the count that would make a division by it infinite or NaN.
        SkinSplitBranch(node, 1, 0.0f, 4);
        SBranchLodGeometry& record = node.GetLevelZero();
        record.m_pSplitSpines.reset();
        node.BuildSplits(record, SplitTiles(fTiles));
        for (std::uint32_t i = 0; i < record.m_sMainSkin.m_uiNumVertices; ++i)
        {
            const SVector3& p = record.m_sMainSkin.m_pVertices[i].m_vecPosition;
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << fTiles;
        }
        for (const auto& aPart : *record.m_pSplitSpines)
        {
            ASSERT_EQ(aPart.size(), 1u);
            // A single sample leaves no length along which the lobes could part, so both part
            // points stay on it.
            EXPECT_EQ(aPart[0].m_vecPosition, record.m_vSpinePoints[0].m_vecPosition);
        }
    }
}
