/*
 * Checks the algorithm that puts children where the parent forks. A test parent holds a list of
 * forks as position and roll, and records the arguments with which it is asked for them, so the
 * tests can check both the query and the resulting placements. Forks outside First and Last or too
 * close in roll to the last placed one are dropped, and Align then pulls the rest towards
 * alternating sides. A parent without forks gets children through its edit alone.
 */
#include "model/generators/CGenAlgBifurcation.h"

#include "framework/CSplineProperty.h"
#include "model/generators/AlgorithmPlacementHelpers.h"
#include "model/generators/GenerationHelpers.h"
#include "model/generators/SChildPlacement.h"
#include "tests/model/generators/AlgorithmTestFixture.h"
#include "tests/model/generators/BifurcationTestNode.h"

#include <gtest/gtest.h>

#include <QList>
#include <QStringList>

#include <cfloat>
#include <limits>

// Draws from the placement cursor: Threshold, Spacing, Align, Balance and Locality, then the side
// counter (draw 6, 0.544883: 544, even), then two per extra child of the parent's edit.

namespace
{
constexpr int knBifurcationMode = 7;

class CGenAlgBifurcationTest : public CAlgorithmTest<CGenAlgBifurcation, knBifurcationMode>
{
protected:
    // Same call as the fixture's Generate but on the forked parent. The tests leave the seed
    // offset at 0, on which the draw numbers above and the side counter 544 depend.
    bool GenerateOnForks(int nSeedOffset = 0)
    {
        return m_pAlgorithm->Generate(GenerationSeed(), nSeedOffset, m_aPlacements, 10.0f, &m_forked, &m_fFirst,
                                      &m_fLast);
    }

    CBifurcationTestNode m_forked;
};
} // namespace

TEST_F(CGenAlgBifurcationTest, PlacesAChildAtEveryForkBetweenFirstAndLast)
{
    SetRange(0.2f, 0.9f);
    m_forked.m_aForks = {{0.1f, 0.2f}, {0.3f, 0.7f}, {0.5f, 0.1f}, {0.95f, 0.4f}};
    EXPECT_FALSE(GenerateOnForks());
    EXPECT_FLOAT_EQ(m_fFirst, 0.2f);
    EXPECT_FLOAT_EQ(m_fLast, 0.9f);
    // The parent is asked once for all forks, not once per child.
    EXPECT_EQ(m_forked.m_nQueries, 1);
    EXPECT_FLOAT_EQ(m_forked.m_fThreshold, 0.5f);
    EXPECT_EQ(m_forked.m_fSecond, 0.25f);
    // The parent receives half the Spacing setting, as the 0.3 and 0.15 of a later test show.
    EXPECT_FLOAT_EQ(m_forked.m_fHalfSpacing, 0.05f);
    EXPECT_EQ(m_forked.m_fLocality, 0.0f);
    EXPECT_TRUE(m_forked.m_bBeforeBends);

    ASSERT_EQ(m_aPlacements.size(), 2u);
    EXPECT_FLOAT_EQ(m_aPlacements[0].m_fPosition, 0.3f);
    // The coordinate is (position - First) / (Last - First), so 0.3 becomes (0.3 - 0.2) / 0.7.
    EXPECT_NEAR(m_aPlacements[0].m_fCurveCoordinate, 0.1f / 0.7f, 1e-6f);
    EXPECT_FLOAT_EQ(m_aPlacements[0].m_fRoll, 0.7f);
    EXPECT_FLOAT_EQ(m_aPlacements[1].m_fPosition, 0.5f);
    EXPECT_NEAR(m_aPlacements[1].m_fCurveCoordinate, 0.3f / 0.7f, 1e-6f);
    EXPECT_FLOAT_EQ(m_aPlacements[1].m_fRoll, 0.1f);
    for (const SChildPlacement& placement : m_aPlacements)
    {
        EXPECT_EQ(placement.m_pGenerator, &m_generator);
        EXPECT_EQ(placement.m_fSizeScalar, 1.0f);
        EXPECT_EQ(placement.m_nAttachmentLevel, 2);
        EXPECT_EQ(placement.m_uFlags, 0);
    }
}

TEST_F(CGenAlgBifurcationTest, ForksAtFirstAndLastGetChildren)
{
    SetRange(0.25f, 0.75f);
    // Both limits are inclusive. Quarters are exact in binary, so neither the comparison nor the
    // coordinates 0 and 1 suffer from rounding.
    m_forked.m_aForks = {{0.25f, 0.0f}, {0.75f, 0.5f}};
    GenerateOnForks();
    ASSERT_EQ(m_aPlacements.size(), 2u);
    EXPECT_EQ(m_aPlacements[0].m_fCurveCoordinate, 0.0f);
    EXPECT_EQ(m_aPlacements[1].m_fCurveCoordinate, 1.0f);
}

TEST_F(CGenAlgBifurcationTest, ActAfterBendEditsAsksForTheBentSpine)
{
    Property(u"Generation:Bifurcation:Act")->SetInt(CGenAlgBifurcation::ACT_AFTER_BEND_EDITS);
    SetValue(u"Generation:Bifurcation:Spacing", 0.3f);
    SetValue(u"Generation:Bifurcation:Locality", 0.4f);
    GenerateOnForks();
    EXPECT_FALSE(m_forked.m_bBeforeBends);
    EXPECT_FLOAT_EQ(m_forked.m_fHalfSpacing, 0.15f);
    EXPECT_FLOAT_EQ(m_forked.m_fLocality, 0.4f);
}

TEST_F(CGenAlgBifurcationTest, BalanceComparesWithTheLastPlacedFork)
{
    SetValue(u"Generation:Bifurcation:Balance", 0.3f);
    m_forked.m_aForks = {{0.1f, 0.0f}, {0.3f, 0.4f}, {0.5f, 0.65f}, {0.7f, 0.9f}};
    GenerateOnForks();
    // 0.65 lies within 0.3 of 0.4 and is dropped; 0.9 is compared with 0.4, not with 0.65.
    ASSERT_EQ(m_aPlacements.size(), 3u);
    EXPECT_FLOAT_EQ(m_aPlacements[0].m_fRoll, 0.0f);
    EXPECT_FLOAT_EQ(m_aPlacements[1].m_fRoll, 0.4f);
    EXPECT_FLOAT_EQ(m_aPlacements[2].m_fRoll, 0.9f);
    EXPECT_FLOAT_EQ(m_aPlacements[2].m_fPosition, 0.7f);
}

TEST_F(CGenAlgBifurcationTest, AlignTurnsTowardsAlternatingSides)
{
    // The test parent's frame runs along the up axis: its align roll is 1.5 everywhere.
    ASSERT_EQ(m_pAlgorithm->ComputeAlignRoll(0.3f, &m_forked), 1.5f);
    m_forked.m_aForks = {{0.3f, 0.2f}, {0.6f, 0.9f}};
    // Side counter 544 is even: first 1.5 + 0.25 moved down to -0.25, then 1.5 - 0.25 stays.
    struct SCase
    {
        float m_fAlign;
        float m_afRolls[2];
    };
    // Align blends from the fork's roll to the side roll, after that is moved by whole turns to
    // lie nearest the fork's. For the first fork 1.75 - 2 = -0.25, and half way from 0.2 is
    // -0.025; for the second, half way from 0.9 to 1.25 is 1.075.
    const SCase aCases[] = {
        {1.0f, {-0.25f, 1.25f}},
        {0.5f, {-0.025f, 1.075f}},
        {0.0f, {0.2f, 0.9f}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_fAlign);
        SetValue(u"Generation:Bifurcation:Align", c.m_fAlign);
        // Each run draws its side counter afresh from the same seed, so every case starts at 544
        // again.
        m_aPlacements.clear();
        GenerateOnForks();
        ASSERT_EQ(m_aPlacements.size(), 2u);
        EXPECT_NEAR(m_aPlacements[0].m_fRoll, c.m_afRolls[0], 1e-6f);
        EXPECT_NEAR(m_aPlacements[1].m_fRoll, c.m_afRolls[1], 1e-6f);
    }
}

TEST_F(CGenAlgBifurcationTest, FarOffForkRollsStillFinish)
{
    SetValue(u"Generation:Bifurcation:Align", 1.0f);
    // At 1.0e30 neighbouring floats lie far more than a turn apart, so a loop that moved a roll
    // one turn at a time would never end. For infinity the test asks just that a child is placed.
    m_forked.m_aForks = {{0.2f, 1.0e30f}, {0.4f, std::numeric_limits<float>::infinity()}, {0.6f, -4000.3f}};
    GenerateOnForks();
    ASSERT_EQ(m_aPlacements.size(), 3u);
    EXPECT_EQ(m_aPlacements[0].m_fRoll, 1.0e30f);
    // Counter 546 is even again: 1.75 brought within a turn of -4000.3.
    EXPECT_NEAR(m_aPlacements[2].m_fRoll, -4000.25f, 1e-3f);
}

TEST_F(CGenAlgBifurcationTest, ParentWithoutForksGetsOnlyItsEditsChildren)
{
    m_parent.SetNumberOfChildrenEdit(2);
    SetRange(0.2f, 0.6f);
    EXPECT_FALSE(Generate());
    // Draws 7 and 8, then 9 and 10.
    ASSERT_EQ(m_aPlacements.size(), 2u);
    // Extra children use the raw draw as coordinate, not one rounded to thousandths: draw 7 gives
    // the place and draw 8 the roll.
    EXPECT_NEAR(m_aPlacements[0].m_fCurveCoordinate, 0.847252f, 1e-6f);
    EXPECT_NEAR(m_aPlacements[0].m_fPosition, 0.2f + 0.4f * 0.847252f, 1e-6f);
    EXPECT_NEAR(m_aPlacements[0].m_fRoll, 0.423655f, 1e-6f);
    EXPECT_NEAR(m_aPlacements[1].m_fCurveCoordinate, 0.232196f, 1e-6f);
    EXPECT_NEAR(m_aPlacements[1].m_fRoll, 0.645894f, 1e-6f);
}

TEST_F(CGenAlgBifurcationTest, GivesUpWithoutLengthOrRange)
{
    EXPECT_TRUE(Generate(0.0f));
    EXPECT_EQ(m_fFirst, -1.0f);
    SetRange(0.4f, 0.4f);
    m_forked.m_aForks = {{0.4f, 0.0f}};
    EXPECT_TRUE(GenerateOnForks());
    EXPECT_FLOAT_EQ(m_fFirst, 0.4f);
    // An empty range ends the call after First is written but before the parent is asked, although
    // a fork lies exactly at 0.4. The coordinate would otherwise divide by Last - First = 0.
    EXPECT_EQ(m_forked.m_nQueries, 0);
    EXPECT_TRUE(m_aPlacements.empty());
}
