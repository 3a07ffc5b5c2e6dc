/*
 * Checks placement at nodes that step down from Last by the internode length, with children
 * arranged at each node as pairs, single alternating children or whorls. A node's turn combines
 * the align base, the spiral, the style's own turn and the child's side, and rolls are fractions
 * of a turn. Most tests use a parent of length 4, so the default internode of 2 gives three nodes,
 * and ExpectChildren compares position, roll and level in order. Expected values rest on the order
 * of draws, which differs between the styles.
 */
#include "model/generators/CGenAlgPhyllotaxy.h"

#include "framework/CSplineProperty.h"
#include "model/generators/AlgorithmPlacementHelpers.h"
#include "model/generators/GenerationHelpers.h"
#include "model/generators/SChildPlacement.h"
#include "tests/model/generators/AlgorithmTestFixture.h"

#include <gtest/gtest.h>

#include <QList>
#include <QStringList>

#include <cfloat>
#include <cstdint>
#include <vector>

// Draws from the placement cursor: Spread, Spiral and the side of the first alternating child,
// then per node the style's own draw (freely turned styles) or Children per node (whorls), then
// one spread draw per child. Internode length 2 on a parent of length 4 puts the nodes at 1, 0.5
// and 0.

namespace
{
constexpr int knPhyllotaxyMode = 5;
constexpr float kfLength = 4.0f;

struct SChild
{
    float m_fPosition;
    float m_fRoll;
    // 0 and 1 name the side in pairs and alternating styles; whorled children and those added by
    // the parent's edit carry 2.
    std::int32_t m_nLevel;
};

class CGenAlgPhyllotaxyTest : public CAlgorithmTest<CGenAlgPhyllotaxy, knPhyllotaxyMode>
{
protected:
    // With Align off the base roll is 0, so the expected rolls show only the style and the spiral.
    CGenAlgPhyllotaxyTest() { Property(u"Generation:Phyllotaxy:Arrangement:Align")->SetBool(false); }

    void SetStyle(int nStyle) { Property(u"Generation:Phyllotaxy:Arrangement:Style")->SetInt(nStyle); }
    void ExpectChildren(const std::vector<SChild>& aExpected)
    {
        // The loop indexes m_aPlacements by the expected list, so the sizes must agree first. A
        // failure here leaves only this helper, and the calling test goes on.
        ASSERT_EQ(m_aPlacements.size(), aExpected.size());
        for (size_t i = 0; i < aExpected.size(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_NEAR(m_aPlacements[i].m_fPosition, aExpected[i].m_fPosition, 1e-6f);
            EXPECT_NEAR(m_aPlacements[i].m_fRoll, aExpected[i].m_fRoll, 1e-6f);
            EXPECT_EQ(m_aPlacements[i].m_nAttachmentLevel, aExpected[i].m_nLevel);
        }
    }
};
} // namespace

TEST_F(CGenAlgPhyllotaxyTest, OppositePairsAtEveryNode)
{
    EXPECT_FALSE(Generate(kfLength));
    EXPECT_EQ(m_fFirst, 0.0f);
    EXPECT_EQ(m_fLast, 1.0f);
    // The second child of a pair sits half a turn from the first, and no node turns against the
    // one before it.
    ExpectChildren({{1.0f, 0.0f, 0}, {1.0f, 0.5f, 1}, {0.5f, 0.0f, 0}, {0.5f, 0.5f, 1}, {0.0f, 0.0f, 0},
                    {0.0f, 0.5f, 1}});
    for (const SChildPlacement& placement : m_aPlacements)
    {
        EXPECT_EQ(placement.m_fCurveCoordinate, placement.m_fPosition);
        EXPECT_EQ(placement.m_fSizeScalar, 1.0f);
        EXPECT_EQ(placement.m_fSink, 0.0f);
        EXPECT_EQ(placement.m_uFlags, 0);
        EXPECT_EQ(placement.m_pGenerator, &m_generator);
    }
}

TEST_F(CGenAlgPhyllotaxyTest, DecussatePairsTurnAQuarterAtOddNodes)
{
    SetStyle(CGenAlgPhyllotaxy::ARRANGEMENT_OPPOSITE_DECUSSATE);
    Generate(kfLength);
    // The quarter turn belongs to odd nodes and does not add up: node 1 starts at 0.25, node 2 is
    // back at 0.
    ExpectChildren({{1.0f, 0.0f, 0}, {1.0f, 0.5f, 1}, {0.5f, 0.25f, 0}, {0.5f, 0.75f, 1}, {0.0f, 0.0f, 0},
                    {0.0f, 0.5f, 1}});
}

TEST_F(CGenAlgPhyllotaxyTest, FreePairsTurnByTheirOwnDraw)
{
    // Node draws 4, 7 and 10, each followed by the pair's two spread draws.
    SetStyle(CGenAlgPhyllotaxy::ARRANGEMENT_OPPOSITE);
    Generate(kfLength);
    // The node's draw less one half is the pair's turn: 0.602763 - 0.5 = 0.102763, and the partner
    // stands half a turn further on.
    ExpectChildren({{1.0f, 0.102763f, 0}, {1.0f, 0.602763f, 1}, {0.5f, 0.347252f, 0}, {0.5f, 0.847252f, 1},
                    {0.0f, 0.145894f, 0}, {0.0f, 0.645894f, 1}});
}

TEST_F(CGenAlgPhyllotaxyTest, AlternatingChildrenChangeSidesFromADrawnStart)
{
    // Draw 3 is 0.844266: the counter starts at 1, so the first child keeps the base roll.
    SetStyle(CGenAlgPhyllotaxy::ARRANGEMENT_ALTERNATING_DISTICHOUS);
    Generate(kfLength);
    ExpectChildren({{1.0f, 0.0f, 0}, {0.5f, 0.5f, 1}, {0.0f, 0.0f, 0}});

    // From seed 5 that draw reads 0.423655: the first child takes the other side.
    Property(u"Random Seeds:Generation")->SetInt(5);
    m_aPlacements.clear();
    Generate(kfLength);
    ExpectChildren({{1.0f, 0.5f, 1}, {0.5f, 0.0f, 0}, {0.0f, 0.5f, 1}});
}

TEST_F(CGenAlgPhyllotaxyTest, FreeAlternatingChildrenTurnByTheirOwnDraw)
{
    SetStyle(CGenAlgPhyllotaxy::ARRANGEMENT_ALTERNATING);
    Generate(kfLength);
    // Each node uses two draws, its turn and one spread, so the turns come from draws 4, 6 and 8.
    // The second child adds half a turn for its side: 0.544883 - 0.5 + 0.5. The third is 0.423655
    // - 0.5 = -0.076345, which shows that negative rolls are not wrapped.
    ExpectChildren({{1.0f, 0.102763f, 0}, {0.5f, 0.544883f, 1}, {0.0f, -0.076345f, 0}});
}

TEST_F(CGenAlgPhyllotaxyTest, WhorlsSpaceTheirChildrenEvenly)
{
    SetStyle(CGenAlgPhyllotaxy::ARRANGEMENT_WHORLED);
    struct SCase
    {
        float m_fChildren;
        std::vector<float> m_afRolls;
    };
    // The spacing is 1 / children. A count of 0 leaves every node empty.
    const SCase aCases[] = {
        {3.0f, {0.0f, 1.0f / 3.0f, 2.0f / 3.0f}},
        {2.0f, {0.0f, 0.5f}},
        {1.0f, {0.0f}},
        {0.0f, {}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_fChildren);
        SetValue(u"Generation:Phyllotaxy:Arrangement:Children per node", c.m_fChildren);
        m_aPlacements.clear();
        Generate(kfLength);
        ASSERT_EQ(m_aPlacements.size(), 3 * c.m_afRolls.size());
        // With no children the list is empty and the loop does not run, which keeps the modulo
        // below from dividing by zero.
        for (size_t i = 0; i < m_aPlacements.size(); ++i)
        {
            EXPECT_NEAR(m_aPlacements[i].m_fRoll, c.m_afRolls[i % c.m_afRolls.size()], 1e-6f) << i;
            EXPECT_EQ(m_aPlacements[i].m_nAttachmentLevel, 2) << i;
        }
    }
}

TEST_F(CGenAlgPhyllotaxyTest, SpiralTurnsEachNodeFurther)
{
    // A spiral of 1 turns each node 0.1 further than the last, so node 2 starts at 0.2.
    SetValue(u"Generation:Phyllotaxy:Nodes:Spiral", 1.0f);
    Generate(kfLength);
    ExpectChildren({{1.0f, 0.0f, 0}, {1.0f, 0.5f, 1}, {0.5f, 0.1f, 0}, {0.5f, 0.6f, 1}, {0.0f, 0.2f, 0},
                    {0.0f, 0.7f, 1}});
}

TEST_F(CGenAlgPhyllotaxyTest, LimitOneKeepsOnlyTheNodeAtLast)
{
    // The limit counts nodes, not children, so both children of the first pair remain.
    SetValue(u"Generation:Phyllotaxy:Nodes:Limit", 1.0f);
    Generate(kfLength);
    ExpectChildren({{1.0f, 0.0f, 0}, {1.0f, 0.5f, 1}});
}

TEST_F(CGenAlgPhyllotaxyTest, NodesOutsideTheParentStillCount)
{
    // Last 1.2: the node there places nothing but is node 0, so the decussate turn and the spiral
    // move on.
    SetStyle(CGenAlgPhyllotaxy::ARRANGEMENT_OPPOSITE_DECUSSATE);
    SetRange(0.0f, 1.2f);
    SetValue(u"Generation:Phyllotaxy:Nodes:Spiral", 1.0f);
    Generate(kfLength);
    // Nodes at 1.2 (none), 0.7, 0.2.
    ExpectChildren({{0.7f, 0.35f, 0}, {0.7f, 0.85f, 1}, {0.2f, 0.2f, 0}, {0.2f, 0.7f, 1}});
}

TEST_F(CGenAlgPhyllotaxyTest, SpreadBelowFirstKeepsARemovedRecord)
{
    // Seed 2, span 1 x 0.5: P = g - 0.25 + 0.5 r with draws 6 and 7 at node 1 and 8 and 9 at 0.5.
    Property(u"Random Seeds:Generation")->SetInt(2);
    SetRange(0.45f, 1.0f);
    SetValue(u"Generation:Phyllotaxy:Nodes:Spread", 1.0f);
    Generate(kfLength);
    ASSERT_EQ(m_aPlacements.size(), 4u);
    // 1 - 0.25 + 0.5 x 0.544883 = 1.0224415 is cut back to 1, as is the partner's position.
    EXPECT_EQ(m_aPlacements[0].m_fPosition, 1.0f);
    EXPECT_EQ(m_aPlacements[1].m_fPosition, 1.0f);
    // 0.5 - 0.25 + 0.5 x 0.423655 = 0.4618275, just above First, so this child stays while its
    // partner falls below and is removed.
    EXPECT_NEAR(m_aPlacements[2].m_fPosition, 0.4618275f, 1e-6f);
    EXPECT_NEAR(m_aPlacements[2].m_fCurveCoordinate, 0.0215045f, 1e-5f);
    EXPECT_FALSE(m_aPlacements[2].IsRemoved());
    EXPECT_NEAR(m_aPlacements[3].m_fPosition, 0.366098f, 1e-6f);
    EXPECT_NEAR(m_aPlacements[3].m_fCurveCoordinate, -0.1525491f, 1e-5f);
    EXPECT_TRUE(m_aPlacements[3].IsRemoved());
}

TEST_F(CGenAlgPhyllotaxyTest, InternodeVarianceHasNoEffect)
{
    // Three opening draws and six spread draws come before the extra child. If the internode
    // length took a draw as well, the extra child would read other entries, so its values below
    // show that none is taken.
    Spline(u"Generation:Phyllotaxy:Nodes:Internode length")->SetVariance(1.5f);
    m_parent.SetNumberOfChildrenEdit(1);
    Generate(kfLength);
    // Still three nodes, and the extra child still reads draws 10 and 11.
    ASSERT_EQ(m_aPlacements.size(), 7u);
    EXPECT_EQ(m_aPlacements[4].m_fPosition, 0.0f);
    EXPECT_NEAR(m_aPlacements[6].m_fCurveCoordinate, 0.645894f, 1e-6f);
    EXPECT_NEAR(m_aPlacements[6].m_fPosition, 0.645894f, 1e-6f);
    EXPECT_NEAR(m_aPlacements[6].m_fRoll, 0.762927f, 1e-6f);
    EXPECT_EQ(m_aPlacements[6].m_nAttachmentLevel, 2);
}

TEST_F(CGenAlgPhyllotaxyTest, ZeroInternodeCurveStandsUntilTheLimit)
{
    // With this profile the internode comes to 0 and the walk stays at 1. Nodes are still counted,
    // so the sides keep alternating until the limit.
    Spline(u"Generation:Phyllotaxy:Nodes:Internode length")->GetProfileCurve()->SetPreset(2);
    SetStyle(CGenAlgPhyllotaxy::ARRANGEMENT_ALTERNATING_DISTICHOUS);
    SetValue(u"Generation:Phyllotaxy:Nodes:Limit", 3.0f);
    Generate(kfLength);
    ExpectChildren({{1.0f, 0.0f, 0}, {1.0f, 0.5f, 1}, {1.0f, 0.0f, 0}});

    // A limit beyond any real parent still ends.
    SetValue(u"Generation:Phyllotaxy:Nodes:Limit", 1.0e9f);
    m_aPlacements.clear();
    Generate(kfLength);
    EXPECT_EQ(m_aPlacements.size(), size_t(knMaxWalkStops));
}

TEST_F(CGenAlgPhyllotaxyTest, GivesUpWithoutInternodeLengthOrRange)
{
    EXPECT_TRUE(Generate(0.0f));
    // A missing length is noticed before First and Last are written; a missing internode only
    // afterwards, which is why the next case finds them filled in.
    EXPECT_EQ(m_fFirst, -1.0f);

    SetValue(u"Generation:Phyllotaxy:Nodes:Internode length", 0.0f);
    EXPECT_TRUE(Generate(kfLength));
    EXPECT_EQ(m_fFirst, 0.0f);
    EXPECT_EQ(m_fLast, 1.0f);

    SetValue(u"Generation:Phyllotaxy:Nodes:Internode length", 2.0f);
    SetRange(0.3f, 0.3f);
    EXPECT_TRUE(Generate(kfLength));
    EXPECT_TRUE(m_aPlacements.empty());
}

TEST_F(CGenAlgPhyllotaxyTest, GroupAlignTurnsEveryNodeAQuarterBackFromTheAlignRoll)
{
    const float fSideRoll = m_pAlgorithm->ComputeAlignRoll(0.0f, &m_parent);
    ASSERT_NE(fSideRoll, 0.0f);
    Property(u"Generation:Phyllotaxy:Arrangement:Align")->SetBool(true);
    // One node is enough here: Group is the default align style, and the pair shows the base
    // fSideRoll - 0.25 and its opposite half a turn on.
    SetValue(u"Generation:Phyllotaxy:Nodes:Limit", 1.0f);
    Generate(kfLength);
    ExpectChildren({{1.0f, fSideRoll - 0.25f, 0}, {1.0f, fSideRoll + 0.25f, 1}});
}

TEST_F(CGenAlgPhyllotaxyTest, StyleChangeEnablesChildrenPerNodeOnlyForWhorls)
{
    ZelProperty* pChildren = Property(u"Generation:Phyllotaxy:Arrangement:Children per node");
    ClearChanges();
    EXPECT_FALSE(m_pAlgorithm->HaveSettingsChanged());
    SetStyle(CGenAlgPhyllotaxy::ARRANGEMENT_WHORLED);
    Property(u"Generation:Phyllotaxy:Arrangement:Style")->SetChanged(true);
    // Besides reporting, HaveSettingsChanged brings the enabled state of Children per node up to
    // date, so it has to run before IsEnabled is asked.
    EXPECT_TRUE(m_pAlgorithm->HaveSettingsChanged());
    EXPECT_TRUE(pChildren->IsEnabled());
    SetStyle(CGenAlgPhyllotaxy::ARRANGEMENT_ALTERNATING);
    EXPECT_TRUE(m_pAlgorithm->HaveSettingsChanged());
    EXPECT_FALSE(pChildren->IsEnabled());

    ClearChanges();
    for (const char16_t* szKey :
         {u"Generation:Phyllotaxy:Nodes:Internode length", u"Generation:Phyllotaxy:Nodes:Spread",
          u"Generation:Phyllotaxy:Nodes:Spiral", u"Generation:Phyllotaxy:Arrangement:Align style",
          u"Generation:Phyllotaxy:Arrangement:Align", u"Generation:Phyllotaxy:Nodes:Limit",
          u"Generation:Phyllotaxy:Arrangement:Children per node"})
    {
        SCOPED_TRACE(QString::fromUtf16(szKey).toStdString());
        // Marking one property at a time shows that each is noticed by itself; clearing it again
        // keeps it from hiding a miss in the next.
        Property(szKey)->SetChanged(true);
        EXPECT_TRUE(m_pAlgorithm->HaveSettingsChanged());
        Property(szKey)->SetChanged(false);
    }
    EXPECT_FALSE(m_pAlgorithm->HaveSettingsChanged());
}
