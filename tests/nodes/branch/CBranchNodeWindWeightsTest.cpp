/*
 * Checks the wind values that CBranchNode writes into the attribute blocks of its spine points, in
 * the four layouts the tests pick through CWindModeApp: 7, 6, 3 and 8. A test builds straight
 * branches by hand, links them with AddChild, switches the wind settings on and calls the matching
 * compute method on a branch's geometry. Values pass from parent to child, so a parent has to be
 * computed before the node that hangs from it. The entries are then compared by index with packed
 * numbers worked out by hand.
 */
#include "nodes/branch/CBranchNode.h"

#include "framework/SVertexAttributes.h"
#include "tests/framework/WindModeApp.h"
#include "tests/support/BranchSkinSetup.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
// A branch whose start and distance from the tree's base a test sets.
class CWindBranch : public CBranchNode
{
public:
    using CNode::m_fAccumulatedOffset;
    using CNode::m_vecStartPosition;

    // Level 0 from vecStart along vecDirection, nPoints points over fLength.
    CWindBranch(const SVector3& vecStart, const SVector3& vecDirection, float fLength, int nPoints)
    {
        std::vector<SSpinePoint> aPoints = StraightSpine(nPoints, fLength, 0.5f, 0.5f);
        for (SSpinePoint& point : aPoints)
        {
            // vecDirection has to be of unit length, because m_fLength is used as the distance
            // along it. Five points over a length of 4 lie at 0, 1, 2, 3 and 4 units from
            // vecStart.
            point.m_vecPosition = vecStart + vecDirection * point.m_fLength;
            // X along +Z, so a legacy rotation of 0 packs straight up.
            point.m_mFrame.SetRow(0, SVector3(0, 0, 1));
            // Rows 1 and 2 complete a right-handed frame: (0, 0, 1) cross (1, 0, 0) is (0, 1, 0).
            // The frame doesn't follow vecDirection, so a sideways limb has its X axis pointing up
            // as well.
            point.m_mFrame.SetRow(1, SVector3(1, 0, 0));
            point.m_mFrame.SetRow(2, SVector3(0, 1, 0));
        }
        GetLevelZero().m_vSpinePoints = aPoints;
        // No generation runs in these tests, so the start, the length and the valid-position state
        // that it would have left behind are given by hand.
        m_vecStartPosition = vecStart;
        SetReportedLength(fLength);
        SetState(NS_VALID_POSITION, true);
    }
};

const SSpinePoint& WindPoint(const CBranchNode& node, int i)
{
    return node.GetLevelZero().m_vSpinePoints[std::size_t(i)];
}

// nEntry counts floats from the start of the block, and what an entry holds depends on the layout.
// In layout 7 a level takes three of them, origin, direction and weight, so the second level
// starts at entry 3.
float WindValue(const CBranchNode& node, int i, int nEntry)
{
    return WindPoint(node, i).m_sAttributes.m_afValues[nEntry];
}

// PackDirection of the axes used here, worked out by hand: the integer part carries x in
// hundredths of the half range, the decimals y and z at 0.99 of the unit.
constexpr float kfPackedUp = 50.5099f;    // (0, 0, 1)
// Read in pairs of digits, 50.9950 is x 50, y 99 and z 50: a component of 0 reads 50 and a
// component of 1 reads 99. Up has its 1 in z and so reads 50, 50, 99.
constexpr float kfPackedSide = 50.9950f;  // (0, 1, 0)
} // namespace

// With weight 1, a flat profile of 1 and length 4 the weight entry is 1 x 1 x 4 / 2 = 2, the same
// at all five points.
TEST(CBranchNodeWindWeights, VfxTrunkWritesOriginDirectionAndWeightAtItsLevel)
{
    CWindModeApp app(7);
    CWindBranch trunk(SVector3(0, 0, 0), SVector3(0, 0, 1), 4.0f, 5);
    SetIntSetting(trunk, CBranchNode::R_WIND_VFX_APPLY, 1);
    SetSetting(trunk, CBranchNode::R_WIND_VFX_WEIGHT, 1.0f);
    SetSetting(trunk, CBranchNode::R_WIND_VFX_INHERITED_WEIGHT_SCALE, 1.0f);
    trunk.ComputeVfxWindWeights(trunk.GetLevelZero());
    EXPECT_EQ(trunk.GetWindLevel(), 1);
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        // Origin (0, 0, 0): length 0, azimuth and elevation both half a turn.
        EXPECT_NEAR(WindValue(trunk, i, 0), 0.505f, 1e-5f);
        // A packed direction keeps z in its third and fourth decimals, so one step of z is 0.0001.
        // The tolerance allows for that much and no more.
        EXPECT_NEAR(WindValue(trunk, i, 1), kfPackedUp, 1e-4f);
        // Weight x profile x half the length.
        EXPECT_FLOAT_EQ(WindValue(trunk, i, 2), 2.0f);
        // The levels below keep the neutral block.
        EXPECT_NEAR(WindValue(trunk, i, 4), kfPackedUp, 1e-4f);
    }
}

TEST(CBranchNodeWindWeights, VfxSecondLevelScalesTheLevelAboveWithItsAddedLength)
{
    CWindModeApp app(7);
    CWindBranch trunk(SVector3(0, 0, 0), SVector3(0, 0, 1), 4.0f, 5);
    // The start (0, 0, 2) lies halfway up the trunk of length 4. Nothing derives one value from
    // the other here, so the start position, the start percent of 0.5 and the offset of 2 have to
    // be kept in agreement by hand.
    CWindBranch limb(SVector3(0, 0, 2), SVector3(0, 1, 0), 2.0f, 3);
    trunk.AddChild(&limb, true);
    limb.SetAbsoluteStartPercent(0.5f);
    limb.m_fAccumulatedOffset = 2.0f;
    // The trunk comes first in the list because the limb's first-level entries are made from the
    // trunk's finished ones.
    for (CWindBranch* pNode : {&trunk, &limb})
    {
        SetIntSetting(*pNode, CBranchNode::R_WIND_VFX_APPLY, 1);
        SetSetting(*pNode, CBranchNode::R_WIND_VFX_WEIGHT, 1.0f);
        SetSetting(*pNode, CBranchNode::R_WIND_VFX_INHERITED_WEIGHT_SCALE, 1.0f);
        pNode->ComputeVfxWindWeights(pNode->GetLevelZero());
    }
    EXPECT_EQ(limb.GetWindLevel(), 2);
    // The trunk's weight 2 grows by (2 + 4) / 4 as the blend (t here) reaches the tip.
    const float afExpected[3] = {2.0f, 2.5f, 3.0f};
    // The blend t is 0, 0.5 and 1 at the three points, and 2 x (1 + 0.5 x t) gives 2, 2.5 and 3.
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(WindValue(limb, i, 0), 0.505f, 1e-5f);
        EXPECT_NEAR(WindValue(limb, i, 2), afExpected[i], 1e-5f);
        // Origin (0, 0, 2): length 2 in tenths, azimuth half a turn, elevation three quarters.
        EXPECT_NEAR(WindValue(limb, i, 3), 20.5075f, 1e-4f);
        EXPECT_NEAR(WindValue(limb, i, 4), kfPackedSide, 1e-4f);
        // The limb's own weight sits in the second level: 1 x 1 x 2 / 2 = 1, without the growth
        // that the inherited weight shows.
        EXPECT_FLOAT_EQ(WindValue(limb, i, 5), 1.0f);
    }
}

TEST(CBranchNodeWindWeights, VfxLevelOffsetAndApplySwitch)
{
    CWindModeApp app(7);
    {
        // A trunk moved down one level writes the second level and keeps the first alive.
        CWindBranch trunk(SVector3(0, 0, 0), SVector3(0, 0, 1), 4.0f, 3);
        SetIntSetting(trunk, CBranchNode::R_WIND_VFX_APPLY, 1);
        SetIntSetting(trunk, CBranchNode::R_WIND_VFX_LEVEL_OFFSET, 1);
        SetSetting(trunk, CBranchNode::R_WIND_VFX_WEIGHT, 1.0f);
        trunk.ComputeVfxWindWeights(trunk.GetLevelZero());
        EXPECT_EQ(trunk.GetWindLevel(), 2);
        // The first level gets a tiny weight instead of 0. Entries 3 to 5 then hold what entries 0
        // to 2 hold without the offset: the origin 0.505 and, at entry 5, the weight 4 / 2 = 2.
        EXPECT_FLOAT_EQ(WindValue(trunk, 1, 2), 0.0001f);
        EXPECT_NEAR(WindValue(trunk, 1, 3), 0.505f, 1e-5f);
        EXPECT_FLOAT_EQ(WindValue(trunk, 1, 5), 2.0f);
    }
    {
        CWindBranch trunk(SVector3(0, 0, 0), SVector3(0, 0, 1), 4.0f, 5);
        SetIntSetting(trunk, CBranchNode::R_WIND_VFX_APPLY, 1);
        SetSetting(trunk, CBranchNode::R_WIND_VFX_WEIGHT, 1.0f);
        trunk.ComputeVfxWindWeights(trunk.GetLevelZero());
        CWindBranch limb(SVector3(0, 0, 3), SVector3(0, 1, 0), 2.0f, 3);
        trunk.AddChild(&limb, true);
        // Three quarters of the way along five points is exactly point 3 (0.75 x 4), so nothing is
        // interpolated and the blocks can be compared for full equality.
        limb.SetAbsoluteStartPercent(0.75f);
        limb.ComputeVfxWindWeights(limb.GetLevelZero());
        // Without Apply the limb carries the trunk's values where it sits, and the trunk's level.
        EXPECT_EQ(limb.GetWindLevel(), 1);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(WindPoint(limb, i).m_sAttributes, WindPoint(trunk, 3).m_sAttributes);
    }
}

// In layout 6 entries 0 to 2 hold the first level's tip position and entry 3 its weight, entries 4
// to 6 and 7 the same for the second level. Entries 8 and 9 are the packed directions and entry 10
// the accumulated value.
TEST(CBranchNodeWindWeights, GamesWeightsByStyle)
{
    CWindModeApp app(6);
    struct SCase
    {
        const char* m_szName;
        int m_nStyle;
        float m_fRadius;
        float m_afWeights[5];
        float m_afAccumulated[5];
    };
    const SCase aCases[] = {
        {"absolute", 0, 0.5f, {0.6f, 0.6f, 0.6f, 0.6f, 0.6f}, {0, 0, 0, 0, 0}},
        // Amount 2 adds 0.1 per unit of length; the profile (flat 1 here) gives the weight.
        {"anatomical", 1, 0.5f, {0, 1, 1, 1, 1}, {0, 0.1f, 0.2f, 0.3f, 0.4f}},
        {"anatomical without a radius", 1, 0.0f, {0, 1, 1, 1, 1}, {0, 0, 0, 0, 0}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        CWindBranch trunk(SVector3(0, 0, 0), SVector3(0, 0, 1), 4.0f, 5);
        trunk.SetRadius(c.m_fRadius);
        SetIntSetting(trunk, CBranchNode::R_WIND_GAMES_APPLY, 1);
        SetIntSetting(trunk, CBranchNode::R_WIND_GAMES_WEIGHT_STYLE, c.m_nStyle);
        SetSetting(trunk, CBranchNode::R_WIND_GAMES_WEIGHT_VALUE, 0.6f);
        // Value and amount are set in all three cases, so a style that used the wrong one would
        // show. The 0.6 turns up in the absolute style alone. The amount shows as growth of 0.1
        // per point, up to 0.4 at the tip, and needs a radius above 0.
        SetSetting(trunk, CBranchNode::R_WIND_GAMES_WEIGHT_AMOUNT, 2.0f);
        trunk.ComputeGamesWindWeights(trunk.GetLevelZero());
        EXPECT_EQ(trunk.GetWindLevel(), 1);
        for (int i = 0; i < 5; ++i)
        {
            SCOPED_TRACE(i);
            // The tip, the branch's direction and the fixed up direction.
            EXPECT_FLOAT_EQ(WindValue(trunk, i, 2), 4.0f);
            EXPECT_NEAR(WindValue(trunk, i, 8), kfPackedUp, 1e-4f);
            EXPECT_NEAR(WindValue(trunk, i, 9), kfPackedUp, 1e-4f);
            EXPECT_NEAR(WindValue(trunk, i, 3), c.m_afWeights[i], 1e-6f);
            EXPECT_NEAR(WindValue(trunk, i, 10), c.m_afAccumulated[i], 1e-6f);
        }
    }
}

TEST(CBranchNodeWindWeights, GamesSecondLevelAndAThirdThatInherits)
{
    CWindModeApp app(6);
    CWindBranch trunk(SVector3(0, 0, 0), SVector3(0, 0, 1), 4.0f, 5);
    CWindBranch limb(SVector3(0, 0, 2), SVector3(0, 1, 0), 2.0f, 3);
    // The twig starts at (0, 1, 2), the middle of the limb that runs 2 units along Y from (0, 0,
    // 2). That matches its start percent of 0.5.
    CWindBranch twig(SVector3(0, 1, 2), SVector3(0, 0, 1), 1.0f, 3);
    trunk.AddChild(&limb, true);
    limb.AddChild(&twig, true);
    limb.SetAbsoluteStartPercent(0.5f);
    twig.SetAbsoluteStartPercent(0.5f);
    // Parents stand before children here: the limb takes over the trunk's entries and the twig the
    // limb's, so another order would hand down blocks not yet written.
    for (CWindBranch* pNode : {&trunk, &limb, &twig})
    {
        SetIntSetting(*pNode, CBranchNode::R_WIND_GAMES_APPLY, 1);
        SetSetting(*pNode, CBranchNode::R_WIND_GAMES_WEIGHT_VALUE, 0.25f);
        pNode->ComputeGamesWindWeights(pNode->GetLevelZero());
    }
    EXPECT_EQ(limb.GetWindLevel(), 2);
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(WindValue(limb, i, 2), 4.0f);   // the trunk's tip stays
        EXPECT_FLOAT_EQ(WindValue(limb, i, 5), 2.0f);   // the limb's tip (0, 2, 2)
        EXPECT_FLOAT_EQ(WindValue(limb, i, 6), 2.0f);
        EXPECT_FLOAT_EQ(WindValue(limb, i, 3), 0.25f);  // the trunk's weight
        EXPECT_FLOAT_EQ(WindValue(limb, i, 7), 0.25f);
        EXPECT_NEAR(WindValue(limb, i, 8), kfPackedUp, 1e-4f);
        EXPECT_NEAR(WindValue(limb, i, 9), kfPackedSide, 1e-4f);
    }
    // A third level is beyond the target: the twig repeats what the limb answers where it sits.
    SVertexAttributes atAttachment(6);
    int nLevel = 0;
    // The limb is asked at the twig's own start percent, so the answer is the block that the
    // twig's points have to repeat entry for entry.
    limb.GetVertexAttributesAt(atAttachment, 0.5f, -1, 0, nLevel, false);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(WindPoint(twig, i).m_sAttributes, atAttachment);
    EXPECT_EQ(twig.GetWindLevel(), 2);
}

TEST(CBranchNodeWindWeights, LegacyPacksWeightThousandthsWithTheRotation)
{
    CWindModeApp app(3);
    CWindBranch trunk(SVector3(0, 0, 0), SVector3(0, 0, 1), 4.0f, 5);
    CWindBranch limb(SVector3(0, 0, 2), SVector3(0, 1, 0), 2.0f, 3);
    trunk.AddChild(&limb, true);
    limb.SetAbsoluteStartPercent(0.5f);
    SetIntSetting(trunk, CBranchNode::R_WIND_LEGACY_UE4_QUORVEL_APPLY, 1);
    SetSetting(trunk, CBranchNode::R_WIND_LEGACY_UE4_QUORVEL_WEIGHT, 0.75f);
    SetSetting(trunk, CBranchNode::R_WIND_LEGACY_UE4_QUORVEL_ROTATION, 0.25f);
    trunk.ComputeLegacyWindWeights(trunk.GetLevelZero());
    SetIntSetting(limb, CBranchNode::R_WIND_LEGACY_UE4_QUORVEL_APPLY, 1);
    SetSetting(limb, CBranchNode::R_WIND_LEGACY_UE4_QUORVEL_WEIGHT, 0.5f);
    // One whole turn backwards has to leave the same fraction as no turn, so this entry becomes
    // 0.5 x 1000 + 0 = 500.
    SetSetting(limb, CBranchNode::R_WIND_LEGACY_UE4_QUORVEL_ROTATION, -1.0f);
    limb.ComputeLegacyWindWeights(limb.GetLevelZero());
    EXPECT_EQ(trunk.GetWindLevel(), 1);
    EXPECT_EQ(limb.GetWindLevel(), 2);
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        // The weight fills the whole part in thousandths and the turn the decimals: 0.75 x 1000 +
        // 0.25 = 750.25. Entry 2 belongs to the second level, which a trunk leaves at 0.
        EXPECT_FLOAT_EQ(WindValue(trunk, i, 0), 750.25f);
        EXPECT_FLOAT_EQ(WindValue(trunk, i, 2), 0.0f);
    }
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(WindValue(limb, i, 0), 750.25f);
        // The limb sits at 0.5 of the trunk, which is point 2 of five, so the first level's pair
        // of entries is that point's.
        EXPECT_FLOAT_EQ(WindValue(limb, i, 1), WindValue(trunk, 2, 1));
        // A whole turn leaves no fraction; the frames' X axis points up.
        EXPECT_FLOAT_EQ(WindValue(limb, i, 2), 500.0f);
        EXPECT_NEAR(WindValue(limb, i, 3), kfPackedUp, 1e-4f);
    }
}

TEST(CBranchNodeWindWeights, StatisticsCountFirstLevelStartsOfNodesWithWeights)
{
    CWindModeApp app(7);
    CWindBranch trunk(SVector3(1, 2, 3), SVector3(0, 0, 1), 4.0f, 5);
    CWindBranch limb(SVector3(1, 2, 5), SVector3(0, 1, 0), 2.0f, 3);
    CWindBranch still(SVector3(1, 2, 6), SVector3(0, 1, 0), 2.0f, 3);
    trunk.AddChild(&limb, true);
    trunk.AddChild(&still, true);
    for (CWindBranch* pNode : {&trunk, &limb})
    {
        SetIntSetting(*pNode, CBranchNode::R_WIND_VFX_APPLY, 1);
        pNode->ComputeVfxWindWeights(pNode->GetLevelZero());
    }
    // This branch has no Apply setting. It takes over the trunk's block without adding weights of
    // its own, and the statistics must leave it out.
    still.ComputeVfxWindWeights(still.GetLevelZero());
    SVector3 vecSum;
    int nCount = 0;
    std::array<float, 4> afMax = {0.0f, 0.0f, 0.0f, 0.0f};
    // Of the three nodes just the trunk counts. Were the limb taken as well, the count would be 2
    // and the sum (2, 4, 8).
    trunk.GatherWindStatistics(vecSum, nCount, afMax);
    EXPECT_EQ(nCount, 1);
    EXPECT_EQ(vecSum, SVector3(1, 2, 3));
}

TEST(CBranchNodeWindWeights, AttributesAtAPositionInterpolateOrTakeTheEnds)
{
    CWindModeApp app(7);
    CWindBranch trunk(SVector3(0, 0, 0), SVector3(0, 0, 1), 4.0f, 5);
    SetIntSetting(trunk, CBranchNode::R_WIND_VFX_APPLY, 1);
    trunk.ComputeVfxWindWeights(trunk.GetLevelZero());
    // The weights are overwritten with the point's index after the compute, which is still needed
    // because it sets the wind level read back below. Position p then reads 4 x p.
    for (int i = 0; i < 5; ++i)
        trunk.GetLevelZero().m_vSpinePoints[std::size_t(i)].m_sAttributes.m_afValues[2] = float(i);
    struct SCase
    {
        float m_fPosition;
        bool m_bLast;
        float m_fExpected;
    };
    // Position 0.375 gives 0.375 x 4 = 1.5, halfway between points 1 and 2. With the last-point
    // switch on, 0.2 takes the tip's 4 and not the interpolated 0.8.
    const SCase aCases[] = {{0.375f, false, 1.5f}, {0.0f, false, 0.0f}, {0.2f, true, 4.0f}, {1.0f, false, 4.0f}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_fPosition);
        SVertexAttributes attributes(7);
        int nLevel = -1;
        trunk.GetVertexAttributesAt(attributes, c.m_fPosition, -1, 0, nLevel, c.m_bLast);
        EXPECT_EQ(nLevel, 1);
        EXPECT_NEAR(attributes.m_afValues[2], c.m_fExpected, 1e-5f);
    }
}

TEST(CBranchNodeWindWeights, LumberyardWritesTheStartAsOriginOnlyAtLevelZero)
{
    CWindModeApp app(8);
    CWindBranch trunk(SVector3(0, 0, 0), SVector3(0, 0, 1), 4.0f, 5);
    SetIntSetting(trunk, CBranchNode::R_WIND_LUMBERYARD_APPLY, 1);
    // Half weight on a length of 4 gives 0.5 x 4 / 2 = 1 at each point, again with a flat profile.
    SetSetting(trunk, CBranchNode::R_WIND_LUMBERYARD_WEIGHT, 0.5f);
    trunk.ComputeLumberyardWindWeights(trunk.GetLevelZero());
    EXPECT_EQ(trunk.GetWindLevel(), 1);
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(WindValue(trunk, i, 0), 0.505f, 1e-5f);
        EXPECT_NEAR(WindValue(trunk, i, 1), kfPackedUp, 1e-4f);
        EXPECT_FLOAT_EQ(WindValue(trunk, i, 2), 1.0f);
    }
    // A reduced level keeps the inherited origin (none here) but writes direction and weight.
    trunk.SetLodCount(2);
    SBranchLodGeometry& level = *trunk.GetLevel(1);
    // The copied points still carry the origin 0.505 of level zero. Finding 0 there after the next
    // call shows that the entry was rewritten and not just left alone.
    level.m_vSpinePoints = trunk.GetLevelZero().m_vSpinePoints;
    trunk.ComputeLumberyardWindWeights(level);
    EXPECT_EQ(level.m_vSpinePoints[2].m_sAttributes.m_afValues[0], 0.0f);
    EXPECT_FLOAT_EQ(level.m_vSpinePoints[2].m_sAttributes.m_afValues[2], 1.0f);
}
