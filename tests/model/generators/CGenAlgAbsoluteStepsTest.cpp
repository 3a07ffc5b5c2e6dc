/*
 * Checks the algorithm that sets children in rings at evenly or unevenly spaced steps along a
 * parent. The shared fixture supplies the generator, the parent and the property setters; a test
 * changes settings, runs Generate and compares the list, which holds the rings in order from First
 * to Last. Within a ring the rolls are spread over a turn and centred on the step's own roll.
 * Expected jitters depend on the fixed draw order, so settings that use draws shift the later
 * values.
 */
#include "model/generators/CGenAlgAbsoluteSteps.h"

#include "framework/CSplineProperty.h"
#include "model/generators/GenerationHelpers.h"
#include "model/generators/SChildPlacement.h"
#include "tests/model/generators/AlgorithmTestFixture.h"

#include <gtest/gtest.h>

#include <QList>
#include <QStringList>

#include <cfloat>

// Draws from the placement cursor: Steps, Per Step Spread and Per Step Number, then per step Roll
// and Sweep (Jumble has no variance), then per child the spread and the jumble draw.

namespace
{
constexpr int knAbsoluteStepsMode = 4;

class CGenAlgAbsoluteStepsTest : public CAlgorithmTest<CGenAlgAbsoluteSteps, knAbsoluteStepsMode>
{
protected:
    // With Align on, the parent's frame would add its own roll to the rings and hide the plain
    // values; the align test turns it back on.
    CGenAlgAbsoluteStepsTest() { Property(u"Generation:Absolute Steps:Align")->SetBool(false); }
};
} // namespace

TEST_F(CGenAlgAbsoluteStepsTest, PlacesRingsCentredOnTheirStepRoll)
{
    SetValue(u"Generation:Absolute Steps:Steps", 2.0f);
    SetValue(u"Generation:Absolute Steps:Per Step:Number", 3.0f);
    SetValue(u"Generation:Absolute Steps:Per Step:Spread", 0.2f);
    SetValue(u"Generation:Absolute Steps:Jumble", 0.4f);
    SetValue(u"Generation:Absolute Steps:Roll", 0.1f);
    SetValue(u"Generation:Absolute Steps:Per Step:Roll", 0.2f);
    EXPECT_FALSE(Generate());
    EXPECT_EQ(m_fFirst, 0.0f);
    EXPECT_EQ(m_fLast, 1.0f);
    // Steps at 0 and 1; the second step turns by Roll + 1 x 1 x 0.2. Child draws 6 to 11 and 14 to
    // 19: u = L + (0.2 r1 - 0.1) x 0.2, roll = j / 3 + (0.8 r2 - 0.4) / 2, centred per step.
    struct SExpected
    {
        float m_fPosition;
        float m_fCoordinate;
        float m_fRoll;
    };
    // Child 0 draws 0.544883 and 0.847252: u = (0.2 x 0.544883 - 0.1) x 0.2 = 0.0017953. Centring
    // uses the midpoint of the ring's first and last rolls, not the mean, so these two average 0.1
    // in the first ring and 0.3 in the second. The position is clamped to 0 to 1 while the curve
    // coordinate keeps its overshoot, as in 1.0 against 1.0156709.
    const SExpected aExpected[] = {
        {0.0017953f, 0.0017953f, -0.2164683f}, {0.0f, -0.0030538f, -0.1291574f}, {0.0058358f, 0.0058358f, 0.4164683f},
        {1.0f, 1.0156709f, -0.0622025f},       {1.0f, 1.0185465f, 0.3250624f},   {0.9953377f, 0.9953377f, 0.6622025f},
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
        EXPECT_EQ(placement.m_fSink, 0.0f);
        EXPECT_EQ(placement.m_nAttachmentLevel, 2);
        EXPECT_EQ(placement.m_uFlags, 0);
    }
}

TEST_F(CGenAlgAbsoluteStepsTest, OneStepSitsAtFirst)
{
    SetRange(0.2f, 0.8f);
    SetValue(u"Generation:Absolute Steps:Per Step:Number", 2.0f);
    Generate();
    EXPECT_FLOAT_EQ(m_fFirst, 0.2f);
    EXPECT_FLOAT_EQ(m_fLast, 0.8f);
    ASSERT_EQ(m_aPlacements.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_FLOAT_EQ(m_aPlacements[i].m_fPosition, 0.2f) << i;
        // The coordinate is relative to First and Last, so a step at First has coordinate 0
        // although its position is 0.2.
        EXPECT_EQ(m_aPlacements[i].m_fCurveCoordinate, 0.0f) << i;
    }
    EXPECT_FLOAT_EQ(m_aPlacements[0].m_fRoll, -0.25f);
    EXPECT_FLOAT_EQ(m_aPlacements[1].m_fRoll, 0.25f);
}

TEST_F(CGenAlgAbsoluteStepsTest, StepsCrowdWhereTheStepsCurveIsHigh)
{
    SetValue(u"Generation:Absolute Steps:Steps", 5.0f);
    Generate();
    // Five steps occupy both ends and leave four equal gaps of 0.25.
    const float afPositions[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    ASSERT_EQ(m_aPlacements.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_NEAR(m_aPlacements[i].m_fPosition, afPositions[i], 0.002f) << i;
        // A ring of one child is its own centre, so no roll is left over.
        EXPECT_EQ(m_aPlacements[i].m_fRoll, 0.0f) << i;
    }

    // A rising density pushes the inner steps towards the end.
    m_aPlacements.clear();
    Spline(u"Generation:Absolute Steps:Steps")->GetProfileCurve()->SetPreset(4);
    Generate();
    ASSERT_EQ(m_aPlacements.size(), 5u);
    // Both bounds lie above the even positions 0.25 and 0.5, so they test the direction of the
    // shift without fixing the exact curve.
    EXPECT_GT(m_aPlacements[1].m_fPosition, 0.3f);
    EXPECT_GT(m_aPlacements[2].m_fPosition, 0.55f);
}

TEST_F(CGenAlgAbsoluteStepsTest, ForkedParentDoublesTheRingsPastTheFork)
{
    m_parent.m_nForks = 2;
    m_parent.m_fForkPosition = 0.5f;
    SetValue(u"Generation:Absolute Steps:Steps", 2.0f);
    SetValue(u"Generation:Absolute Steps:Per Step:Number", 2.0f);
    Generate();
    // The step at 1 lies past the fork: four children, and those at even list indices turn back
    // by a quarter.
    const float afRolls[] = {-0.25f, 0.25f, -0.625f, -0.125f, -0.125f, 0.375f};
    ASSERT_EQ(m_aPlacements.size(), 6u);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(m_aPlacements[i].m_fRoll, afRolls[i]) << i;
}

TEST_F(CGenAlgAbsoluteStepsTest, NumberOfChildrenEditChangesEveryRing)
{
    SetValue(u"Generation:Absolute Steps:Steps", 2.0f);
    SetValue(u"Generation:Absolute Steps:Per Step:Number", 3.0f);
    m_parent.SetNumberOfChildrenEdit(-2);
    EXPECT_FALSE(Generate());
    // The edit applies to each ring: 3 - 2 = 1 child on each of two steps.
    EXPECT_EQ(m_aPlacements.size(), 2u);

    CPlacementTestNode emptied;
    emptied.SetNumberOfChildrenEdit(-5);
    m_aPlacements.clear();
    // A fresh parent keeps the earlier edit out of the sum, here 3 - 5. Passing null for First and
    // Last also covers callers that do not want the range.
    EXPECT_FALSE(m_pAlgorithm->Generate(GenerationSeed(), 0, m_aPlacements, 10.0f, &emptied, nullptr, nullptr));
    EXPECT_TRUE(m_aPlacements.empty());
}

TEST_F(CGenAlgAbsoluteStepsTest, AlignsEachStepOrTheGroup)
{
    // Below 0.5 the parent's frame lies on its side; from 0.5 on its second axis points up.
    m_parent.m_fFrameSplit = 0.5f;
    m_parent.m_matFrameAbove.SetRow(1, SVector3(0.0f, 0.0f, 1.0f));
    m_parent.m_matFrameAbove.SetRow(2, SVector3(0.0f, -1.0f, 0.0f));
    const float fSideRoll = m_pAlgorithm->ComputeAlignRoll(0.0f, &m_parent);
    ASSERT_NE(fSideRoll, 0.0f);
    ASSERT_EQ(m_pAlgorithm->ComputeAlignRoll(1.0f, &m_parent), 0.0f);

    SetValue(u"Generation:Absolute Steps:Steps", 2.0f);
    Property(u"Generation:Absolute Steps:Align")->SetBool(true);
    // Align style is still at its default here, which has to be the per-step one: the step at 0
    // takes the side roll and the step at 1 takes none.
    Generate();
    ASSERT_EQ(m_aPlacements.size(), 2u);
    EXPECT_FLOAT_EQ(m_aPlacements[0].m_fRoll, fSideRoll);
    EXPECT_EQ(m_aPlacements[1].m_fRoll, 0.0f);

    m_aPlacements.clear();
    Property(u"Generation:Absolute Steps:Align style")->SetInt(1);
    Generate();
    ASSERT_EQ(m_aPlacements.size(), 2u);
    EXPECT_FLOAT_EQ(m_aPlacements[0].m_fRoll, fSideRoll);
    EXPECT_FLOAT_EQ(m_aPlacements[1].m_fRoll, fSideRoll);
}

TEST_F(CGenAlgAbsoluteStepsTest, NoStepsOrNoLengthPlaceNothing)
{
    EXPECT_TRUE(Generate(0.0f));
    EXPECT_TRUE(m_aPlacements.empty());
    // Without length Generate returns before it writes the range. This has to be checked before
    // the next call, which succeeds and overwrites both values.
    EXPECT_EQ(m_fFirst, -1.0f);
    EXPECT_EQ(m_fLast, -1.0f);

    SetValue(u"Generation:Absolute Steps:Steps", 0.0f);
    EXPECT_FALSE(Generate());
    EXPECT_TRUE(m_aPlacements.empty());
    EXPECT_EQ(m_fFirst, 0.0f);
    EXPECT_EQ(m_fLast, 1.0f);
}
