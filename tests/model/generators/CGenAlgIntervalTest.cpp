/*
 * Checks the walk that starts at Last and steps down the parent by a fixed interval, placing a
 * whorl of children at each stop until it passes First or reaches the limit. The interval is the
 * fraction (10 / Frequency) / length. Most tests leave all but a few settings at their defaults,
 * Frequency 2 and Count 3 among them, and compare positions and rolls with values worked out from
 * the random sequence. Rolls are fractions of a turn, built from the child's place in the whorl,
 * the spiral, the balance shift, the sweep and the align base. Changing the order of draws changes
 * nearly every expected number.
 */
#include "model/generators/CGenAlgInterval.h"

#include "framework/CSplineProperty.h"
#include "model/generators/AlgorithmPlacementHelpers.h"
#include "model/generators/GenerationHelpers.h"
#include "model/generators/SChildPlacement.h"
#include "tests/model/generators/AlgorithmTestFixture.h"

#include <gtest/gtest.h>

#include <QList>
#include <QStringList>

#include <cfloat>
#include <vector>

// Draws from the placement cursor: Frequency, Spread and Spiral, then per stop Count and one spread
// draw per child, then two per extra child of the parent's edit. Sweep draws from its own cursor.

namespace
{
constexpr int knIntervalMode = 6;

class CGenAlgIntervalTest : public CAlgorithmTest<CGenAlgInterval, knIntervalMode>
{
protected:
    // With Align off the base roll is 0, so the rolls show spacing, spiral, balance and sweep
    // alone. The align test switches it back on.
    CGenAlgIntervalTest() { Property(u"Generation:Interval:Align")->SetBool(false); }

    std::vector<float> Rolls() const
    {
        std::vector<float> afRolls;
        for (const SChildPlacement& placement : m_aPlacements)
            afRolls.push_back(placement.m_fRoll);
        return afRolls;
    }
};
} // namespace

TEST_F(CGenAlgIntervalTest, WalksDownFromLastPlacingWhorls)
{
    // Interval (10 / 2) / 10 = 0.5: stops at 0.9 and 0.4, then 0 lies below First.
    SetRange(0.1f, 0.9f);
    // Spread is a share of the interval: 0.2 x 0.5 gives the span 0.1.
    SetValue(u"Generation:Interval:Spread", 0.2f);
    SetValue(u"Generation:Interval:Spiral", 1.0f);
    Property(u"Generation:Interval:Balance")->SetBool(true);
    EXPECT_FALSE(Generate());
    EXPECT_FLOAT_EQ(m_fFirst, 0.1f);
    EXPECT_FLOAT_EQ(m_fLast, 0.9f);
    // Span 0.1: P = g - 0.05 + 0.1 r with draws 5 to 7 and 9 to 11. The odd stop turns by the
    // spiral step 0.1 and by half a spacing, 1 / 6.
    struct SExpected
    {
        float m_fPosition;
        float m_fCoordinate;
        float m_fRoll;
    };
    // First child: 0.9 - 0.05 + 0.1 x 0.857946 = 0.9357946. Its coordinate is measured between
    // First and Last, (0.9357946 - 0.1) / 0.8 = 1.0447432, and may pass 1 because the spread may
    // carry a child beyond Last.
    const SExpected aExpected[] = {
        {0.9357946f, 1.0447432f, 0.0f},       {0.9044883f, 1.0056104f, 0.3333333f},
        {0.9347252f, 1.0434065f, 0.6666667f}, {0.3732196f, 0.3415245f, 0.2666667f},
        {0.4145894f, 0.3932368f, 0.6f},       {0.4262927f, 0.4078659f, 0.9333333f},
    };
    ASSERT_EQ(m_aPlacements.size(), 6u);
    for (size_t i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        const SChildPlacement& placement = m_aPlacements[i];
        EXPECT_NEAR(placement.m_fPosition, aExpected[i].m_fPosition, 1e-5f);
        EXPECT_NEAR(placement.m_fCurveCoordinate, aExpected[i].m_fCoordinate, 1e-5f);
        EXPECT_NEAR(placement.m_fRoll, aExpected[i].m_fRoll, 1e-5f);
        EXPECT_EQ(placement.m_pGenerator, &m_generator);
        EXPECT_EQ(placement.m_fSizeScalar, 1.0f);
        EXPECT_EQ(placement.m_nAttachmentLevel, 2);
        EXPECT_EQ(placement.m_uFlags, 0);
    }
}

TEST_F(CGenAlgIntervalTest, StopsAtEveryIntervalOfParentLength)
{
    // (10 / 2) / 5 = 1: stops at 1 and 0, two whorls of three.
    EXPECT_FALSE(Generate(5.0f));
    // The stop at 0 still counts, because it equals First and does not lie below it.
    const float afPositions[] = {1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f};
    ASSERT_EQ(m_aPlacements.size(), 6u);
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(m_aPlacements[i].m_fPosition, afPositions[i]) << i;
        EXPECT_NEAR(m_aPlacements[i].m_fRoll, float(i % 3) / 3.0f, 1e-6f) << i;
    }
}

TEST_F(CGenAlgIntervalTest, SweepDrawsFromItsOwnCursor)
{
    // Seed offset 1 starts the sweep cursor at 13: Sweep0 reads entry 14, the children 15 on.
    CSplineProperty* pSweep = Spline(u"Generation:Interval:Sweep");
    pSweep->SetVariance(0.5f);
    Generate(5.0f, 1);
    // The roll is the place in the whorl times Sweep0 times the child's own sweep: 1/3 x 1.391773
    // x 1.463663 = 0.679029. The first child of a whorl has place 0, so its draw is used up
    // without showing. Rolls are not wrapped, hence 1.1985253.
    const float afRolls[] = {0.0f, 0.6790289f, 0.7223395f, 0.0f, 0.3655849f, 1.1985253f};
    ASSERT_EQ(m_aPlacements.size(), 6u);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_NEAR(m_aPlacements[i].m_fRoll, afRolls[i], 1e-5f) << i;
}

TEST_F(CGenAlgIntervalTest, CountSetsTheSpacingAndBalanceAlternates)
{
    Property(u"Generation:Interval:Balance")->SetBool(true);
    struct SCase
    {
        float m_fCount;
        std::vector<float> m_afRolls;
    };
    // The spacing is 1 / Count, and Balance turns the second stop by half of that: 0.5 for one
    // child, 0.25 for two, 0.125 for four.
    const SCase aCases[] = {
        {1.0f, {0.0f, 0.5f}},
        {2.0f, {0.0f, 0.5f, 0.25f, 0.75f}},
        {4.0f, {0.0f, 0.25f, 0.5f, 0.75f, 0.125f, 0.375f, 0.625f, 0.875f}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_fCount);
        SetValue(u"Generation:Interval:Count", c.m_fCount);
        m_aPlacements.clear();
        Generate(5.0f);
        const std::vector<float> afRolls = Rolls();
        ASSERT_EQ(afRolls.size(), c.m_afRolls.size());
        for (size_t i = 0; i < afRolls.size(); ++i)
            EXPECT_NEAR(afRolls[i], c.m_afRolls[i], 1e-6f) << i;
    }
}

TEST_F(CGenAlgIntervalTest, LimitCapsTheStops)
{
    SetValue(u"Generation:Interval:Frequency", 100.0f);
    SetValue(u"Generation:Interval:Count", 1.0f);
    // Without the limit, steps of 0.02 from 1 down to 0 would make about 51 stops.
    SetValue(u"Generation:Interval:Limit", 3.0f);
    Generate(5.0f);
    // Interval (10 / 100) / 5 = 0.02.
    const float afPositions[] = {1.0f, 0.98f, 0.96f};
    ASSERT_EQ(m_aPlacements.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(m_aPlacements[i].m_fPosition, afPositions[i], 1e-6f) << i;
}

TEST_F(CGenAlgIntervalTest, ZeroFrequencyCurveStandsUntilTheLimit)
{
    // With this profile the frequency comes to 0 and the walk has no interval to step by. It stays
    // at 1 and the stop count alone ends it, while the spiral still adds 0.1 of a turn per stop.
    Spline(u"Generation:Interval:Frequency")->GetProfileCurve()->SetPreset(2);
    SetValue(u"Generation:Interval:Count", 1.0f);
    SetValue(u"Generation:Interval:Limit", 4.0f);
    SetValue(u"Generation:Interval:Spiral", 1.0f);
    Generate(5.0f);
    ASSERT_EQ(m_aPlacements.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(m_aPlacements[i].m_fPosition, 1.0f) << i;
        EXPECT_NEAR(m_aPlacements[i].m_fRoll, 0.1f * float(i), 1e-6f) << i;
    }

    // A limit beyond any real parent still ends.
    SetValue(u"Generation:Interval:Limit", 1.0e9f);
    m_aPlacements.clear();
    Generate(5.0f);
    // The walk has a ceiling of its own, knMaxWalkStops, which holds when the limit property is
    // larger.
    EXPECT_EQ(m_aPlacements.size(), size_t(knMaxWalkStops));
}

TEST_F(CGenAlgIntervalTest, SpreadBelowFirstKeepsARemovedRecord)
{
    // Seed 2: stops at 1 and 0.5 with span 0.5; the second child's draw 0.232196 puts it at
    // 0.366098, below First.
    Property(u"Random Seeds:Generation")->SetInt(2);
    SetRange(0.4f, 1.0f);
    SetValue(u"Generation:Interval:Spread", 1.0f);
    SetValue(u"Generation:Interval:Count", 1.0f);
    Generate();
    ASSERT_EQ(m_aPlacements.size(), 2u);
    // 1 - 0.25 + 0.5 x 0.847252 = 1.173626 is cut back to the parent's end at 1.
    EXPECT_EQ(m_aPlacements[0].m_fPosition, 1.0f);
    EXPECT_NEAR(m_aPlacements[0].m_fCurveCoordinate, 1.0f, 1e-6f);
    EXPECT_FALSE(m_aPlacements[0].IsRemoved());
    EXPECT_NEAR(m_aPlacements[1].m_fPosition, 0.366098f, 1e-6f);
    // (0.366098 - 0.4) / 0.6 = -0.0565033: below First the coordinate turns negative, and the
    // record is kept but marked removed.
    EXPECT_NEAR(m_aPlacements[1].m_fCurveCoordinate, -0.0565033f, 1e-6f);
    EXPECT_TRUE(m_aPlacements[1].IsRemoved());
}

TEST_F(CGenAlgIntervalTest, LastBelowFirstPlacesOnlyTheEditsChildren)
{
    // With First above Last the walk has no stop, yet Generate does not give up: Frequency, Spread
    // and Spiral still take draws 1 to 3 and the edit's children follow.
    SetRange(0.8f, 0.2f);
    m_parent.SetNumberOfChildrenEdit(2);
    EXPECT_FALSE(Generate());
    // Draws 4 and 5, then 6 and 7: coordinate and roll.
    ASSERT_EQ(m_aPlacements.size(), 2u);
    // The coordinate runs from First to Last even when reversed: 0.8 + 0.602763 x (0.2 - 0.8) =
    // 0.4383422.
    EXPECT_NEAR(m_aPlacements[0].m_fPosition, 0.4383422f, 1e-6f);
    EXPECT_NEAR(m_aPlacements[0].m_fCurveCoordinate, 0.602763f, 1e-6f);
    EXPECT_NEAR(m_aPlacements[0].m_fRoll, 0.857946f, 1e-6f);
    EXPECT_NEAR(m_aPlacements[1].m_fPosition, 0.4730702f, 1e-6f);
    EXPECT_NEAR(m_aPlacements[1].m_fCurveCoordinate, 0.544883f, 1e-6f);
    EXPECT_NEAR(m_aPlacements[1].m_fRoll, 0.847252f, 1e-6f);
}

TEST_F(CGenAlgIntervalTest, EditsChildrenFollowTheWhorls)
{
    m_parent.SetNumberOfChildrenEdit(1);
    Generate(5.0f);
    // Two whorls of three use draws 1 to 11; the extra child reads 12 and 13.
    ASSERT_EQ(m_aPlacements.size(), 7u);
    // The extra child may land anywhere between First and Last, not just on a stop. Here the range
    // is 0 to 1, so its position is the draw itself.
    EXPECT_NEAR(m_aPlacements[6].m_fPosition, 0.437587f, 1e-6f);
    EXPECT_NEAR(m_aPlacements[6].m_fRoll, 0.111628f, 1e-6f);
}

TEST_F(CGenAlgIntervalTest, GivesUpWithoutFrequencyLengthOrRange)
{
    EXPECT_TRUE(Generate(0.0f));
    // The length is tested before First and Last are written, so they keep their starting -1. The
    // frequency below is tested after that, so there the range has been filled in.
    EXPECT_EQ(m_fFirst, -1.0f);

    SetValue(u"Generation:Interval:Frequency", 0.0f);
    EXPECT_TRUE(Generate());
    EXPECT_EQ(m_fFirst, 0.0f);
    EXPECT_EQ(m_fLast, 1.0f);

    SetValue(u"Generation:Interval:Frequency", 2.0f);
    // Equal First and Last end the run before the edit is looked at, so even its two children are
    // missing, unlike the reversed range.
    SetRange(0.5f, 0.5f);
    m_parent.SetNumberOfChildrenEdit(2);
    EXPECT_TRUE(Generate());
    EXPECT_TRUE(m_aPlacements.empty());
}

TEST_F(CGenAlgIntervalTest, AlignBaseIsScaledWithTheSweep)
{
    // Below 0.5 the parent's frame lies on its side; from 0.5 on its second axis points up, where
    // the align roll is 0 and the base a quarter turn back.
    m_parent.m_fFrameSplit = 0.5f;
    m_parent.m_matFrameAbove.SetRow(1, SVector3(0.0f, 0.0f, 1.0f));
    m_parent.m_matFrameAbove.SetRow(2, SVector3(0.0f, -1.0f, 0.0f));
    const float fSideRoll = m_pAlgorithm->ComputeAlignRoll(0.0f, &m_parent);
    // If this roll were 0, both align styles would expect the same numbers and the test could not
    // tell them apart.
    ASSERT_NE(fSideRoll, 0.0f);
    Property(u"Generation:Interval:Align")->SetBool(true);
    // Style 0 is Individual: each stop takes the align roll of its own place, so the stop at 1
    // gets 0 and the stop at 0 gets fSideRoll.
    Property(u"Generation:Interval:Align style")->SetInt(0);
    SetValue(u"Generation:Interval:Count", 1.0f);
    SetValue(u"Generation:Interval:Sweep", 0.5f);
    Generate(5.0f);
    // Sweep enters twice: 0.5 x 0.5.
    ASSERT_EQ(m_aPlacements.size(), 2u);
    EXPECT_NEAR(m_aPlacements[0].m_fRoll, 0.25f * -0.25f, 1e-6f);
    EXPECT_NEAR(m_aPlacements[1].m_fRoll, 0.25f * (fSideRoll - 0.25f), 1e-6f);

    m_aPlacements.clear();
    // Style 1 is Group: both stops share one align roll, here that of the parent's start.
    Property(u"Generation:Interval:Align style")->SetInt(1);
    Generate(5.0f);
    ASSERT_EQ(m_aPlacements.size(), 2u);
    EXPECT_NEAR(m_aPlacements[0].m_fRoll, 0.25f * (fSideRoll - 0.25f), 1e-6f);
    EXPECT_NEAR(m_aPlacements[1].m_fRoll, 0.25f * (fSideRoll - 0.25f), 1e-6f);
}
