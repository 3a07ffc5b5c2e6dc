/*
 * Checks the classic algorithm, which scatters a number of children along a parent or shares them
 * out over steps, and the commands and settings updates that go with it. Placement tests set
 * properties, call Generate and compare positions and rolls with values worked out from the fixed
 * draws. Generate returns true when it gives up and false when it ran, even if no child came out.
 * The settings tests depend on the properties' changed flags, which have to be cleared between
 * edits for a single edit to show.
 */
#include "model/generators/CGenAlgClassic.h"

#include "framework/CSplineProperty.h"
#include "model/generators/CGenerator.h"
#include "model/generators/GenerationHelpers.h"
#include "model/generators/SChildPlacement.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/model/PlacementTestNode.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <vector>

// Seed 0 and seed offset 0 start every cursor at table entry 0, so the draws read entries 1, 2, ...
// A "Max" density curve turns a draw d into the sample ceil(1000 d) - 1, at coordinate sample / 1000.

namespace
{
class CGenAlgClassicTest : public ::testing::Test
{
protected:
    CGenAlgClassicTest()
    {
        PreparePlacementGenerator(m_generator);
        // The cast is not checked at run time, so index 0 has to be the classic algorithm's slot.
        m_pClassic = static_cast<CGenAlgClassic*>(m_generator.GetAlgorithm(0));
        m_generator.Refresh();
    }

    CSplineProperty* Spline(const char16_t* szKey) { return SplineOf(m_generator, szKey); }
    ZelProperty* Property(const char16_t* szKey) { return m_generator.FindProperty(szKey); }
    bool Generate(float fLength = 10.0f)
    {
        return m_pClassic->Generate(std::uint32_t(m_generator.GetGenerationSeed()), 0, m_aPlacements, fLength,
                                    &m_parent, &m_fFirst, &m_fLast);
    }
    // Clears the flag on every property of the generator, so that the next HaveSettingsChanged
    // answers for later edits alone.
    void ClearChangedBits()
    {
        for (int i = 0; i < m_generator.GetPropertyCount(); ++i)
            m_generator.GetProperty(i)->SetChanged(false);
    }

    CCaptureConsoleApp m_app;
    CPlacementTestNode m_template;
    // Built from the template's address and therefore declared after it. The console capture
    // stands first, so it is destroyed last and outlives the generator.
    CGenerator m_generator{nullptr, &m_template};
    CGenAlgClassic* m_pClassic = nullptr;
    CPlacementTestNode m_parent;
    CGenerator::PlacementList m_aPlacements;
    float m_fFirst = -1.0f;
    float m_fLast = -1.0f;
};
} // namespace

TEST_F(CGenAlgClassicTest, ConfiguredCountsAreNotRoundedUntilTheGeneratorUpdates)
{
    // The generator's update rounds absolute counts; the defaults themselves are not rounded.
    m_pClassic->ConfigureProperties();
    for (const char16_t* szKey : {u"Generation:Frequency", u"Generation:Steps:Number"})
        EXPECT_FALSE(Spline(szKey)->HasOption(CSplineProperty::kWholeNumber)) << QString::fromUtf16(szKey).toStdString();
}

TEST_F(CGenAlgClassicTest, ScattersFrequencyChildrenEvenlyAround)
{
    Spline(u"Generation:Frequency")->SetValue(3.0f);
    EXPECT_FALSE(Generate());
    EXPECT_EQ(m_fFirst, 0.0f);
    EXPECT_EQ(m_fLast, 1.0f);
    // Draws: Frequency 1, Offset 2, Roll 3, Sweep 4, then per child position, base and jitter.
    const float afPositions[] = {0.857f, 0.423f, 0.762f};
    // Balanced rolls are i / n counted from 0 and are not centred.
    const float afRolls[] = {0.0f, 1.0f / 3.0f, 2.0f / 3.0f};
    ASSERT_EQ(m_aPlacements.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const SChildPlacement& placement = m_aPlacements[i];
        EXPECT_FLOAT_EQ(placement.m_fPosition, afPositions[i]);
        EXPECT_FLOAT_EQ(placement.m_fCurveCoordinate, afPositions[i]);
        EXPECT_FLOAT_EQ(placement.m_fRoll, afRolls[i]);
        EXPECT_EQ(placement.m_fSizeScalar, 1.0f);
        EXPECT_EQ(placement.m_fSink, 0.0f);
        EXPECT_EQ(placement.m_pGenerator, &m_generator);
        EXPECT_EQ(placement.m_nAttachmentLevel, 2);
        EXPECT_EQ(placement.m_nSlot, 0);
        EXPECT_EQ(placement.m_fPriority, 0.5f);
        EXPECT_EQ(placement.m_nAnchorIndex, -1);
        EXPECT_EQ(placement.m_nHitIndex, -1);
        EXPECT_EQ(placement.m_uFlags, 0);
    }
}

TEST_F(CGenAlgClassicTest, UnbalancedRollsTakeARandomBaseAndJitter)
{
    Property(u"Generation:Orientation:Balanced")->SetBool(false);
    Spline(u"Generation:Orientation:Offset")->SetValue(0.2f);
    Spline(u"Generation:Orientation:Sweep")->SetValue(0.5f);
    Spline(u"Generation:Orientation:Roll")->SetValue(0.1f);
    Generate();
    ASSERT_EQ(m_aPlacements.size(), 1u);
    // Changing the orientation settings leaves the draw order alone, so the position is that of
    // the first child in the test above.
    EXPECT_FLOAT_EQ(m_aPlacements[0].m_fPosition, 0.857f);
    // Base 0.544883 and jitter 0.847252: ((2 x 0.2 x 0.847252 - 0.2) x 0.5 + 0.544883) x 0.5 + 0.1.
    EXPECT_NEAR(m_aPlacements[0].m_fRoll, 0.4071667f, 1e-6f);
}

TEST_F(CGenAlgClassicTest, MapsPositionsIntoFirstAndLast)
{
    Spline(u"Generation:First")->SetValue(0.2f);
    Spline(u"Generation:Last")->SetValue(0.6f);
    Generate();
    EXPECT_EQ(m_fFirst, 0.2f);
    EXPECT_EQ(m_fLast, 0.6f);
    ASSERT_EQ(m_aPlacements.size(), 1u);
    // The density curve is sampled over the range, so the coordinate stays 0.857 while the
    // position becomes 0.2 + 0.857 x 0.4 = 0.5428.
    EXPECT_FLOAT_EQ(m_aPlacements[0].m_fCurveCoordinate, 0.857f);
    EXPECT_FLOAT_EQ(m_aPlacements[0].m_fPosition, 0.2f + 0.857f * 0.4f);
}

TEST_F(CGenAlgClassicTest, ShortRelativeParentGetsNoChildren)
{
    Property(u"Generation:Style")->SetInt(1);
    Spline(u"Generation:Frequency")->SetValue(10.0f);
    // Too short a parent is a normal empty result, so the return value is false.
    EXPECT_FALSE(Generate(2.0f));
    EXPECT_TRUE(m_aPlacements.empty());
}

TEST_F(CGenAlgClassicTest, RelativeCountBelowOneFallsBackToOneStep)
{
    Property(u"Generation:Style")->SetInt(1);
    Spline(u"Generation:Frequency")->SetValue(3.0f);
    Generate(10.0f);
    ASSERT_EQ(m_aPlacements.size(), 1u);
    // The child sits in the middle of a single step covering the whole range, not at the drawn
    // position 0.857.
    EXPECT_FLOAT_EQ(m_aPlacements[0].m_fPosition, 0.5f);
    EXPECT_FLOAT_EQ(m_aPlacements[0].m_fCurveCoordinate, 0.5f);
    EXPECT_FLOAT_EQ(m_aPlacements[0].m_fRoll, 0.0f);
}

TEST_F(CGenAlgClassicTest, StepsCountTheNumberOfChildrenEditTwice)
{
    Spline(u"Generation:Frequency")->SetValue(3.0f);
    Property(u"Generation:Steps:Enabled")->SetBool(true);
    m_parent.SetNumberOfChildrenEdit(2);
    Generate();
    // Seven children over five equal steps: shares of 1.4 with the carried remainder give 1, 2, 1,
    // 2 and the last step the rest; without spread each sits in its step's middle.
    const float afPositions[] = {0.1f, 0.3f, 0.3f, 0.5f, 0.7f, 0.7f, 0.9f};
    // Rolls start again in each step and divide the turn by that step's own count, so a pair gets
    // 0 and 0.5.
    const float afRolls[] = {0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.5f, 0.0f};
    ASSERT_EQ(m_aPlacements.size(), 7u);
    for (size_t i = 0; i < 7; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(m_aPlacements[i].m_fPosition, afPositions[i], 1e-6f);
        EXPECT_NEAR(m_aPlacements[i].m_fRoll, afRolls[i], 1e-6f);
    }
}

TEST_F(CGenAlgClassicTest, ForkedParentGetsMoreChildrenWithBasesPastATurn)
{
    m_parent.m_nForks = 2;
    m_parent.m_fForkPosition = 0.5f;
    Spline(u"Generation:Frequency")->SetValue(5.0f);
    Generate();
    // 5 x (0.5 + 2 x 0.5) = 7.5 comes out as 8 children. The rolls still divide by the unforked 5,
    // so the last one is 7 / 5 = 1.4 and is not wrapped back into one turn.
    ASSERT_EQ(m_aPlacements.size(), 8u);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_NEAR(m_aPlacements[i].m_fRoll, float(i) / 5.0f, 1e-6f) << i;
}

TEST_F(CGenAlgClassicTest, CenteredAlignCentresAStepOnItsRollAndTheAlignRoll)
{
    Spline(u"Generation:Frequency")->SetValue(3.0f);
    Spline(u"Generation:Steps:Number")->SetValue(1.0f);
    Spline(u"Generation:Orientation:Roll")->SetValue(0.25f);
    Property(u"Generation:Steps:Enabled")->SetBool(true);
    Property(u"Generation:Orientation:Alignment")->SetInt(2);
    Generate();
    // The align roll is taken at the middle of the one step, 0.5, which is also where the three
    // children sit.
    const float fAlign = m_pClassic->ComputeAlignRoll(0.5f, &m_parent);
    ASSERT_EQ(m_aPlacements.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(m_aPlacements[i].m_fPosition, 0.5f);
        // The step's rolls 0, 1/3 and 2/3 are shifted back by 1/3, which puts the middle child
        // exactly on Roll plus the align roll.
        EXPECT_NEAR(m_aPlacements[i].m_fRoll, 0.25f + fAlign + float(i) / 3.0f - 1.0f / 3.0f, 1e-6f);
    }
}

TEST_F(CGenAlgClassicTest, PerStepFrequencyScalesEachStepsCount)
{
    Spline(u"Generation:Frequency")->SetValue(2.0f);
    Spline(u"Generation:Steps:Number")->SetValue(2.0f);
    Property(u"Generation:Steps:Enabled")->SetBool(true);
    Property(u"Generation:Steps:Per step frequency")->SetBool(true);
    Generate();
    // Frequency now counts for each step, so two steps of two children give four instead of
    // sharing two between them.
    const float afPositions[] = {0.25f, 0.25f, 0.75f, 0.75f};
    const float afRolls[] = {0.0f, 0.5f, 0.0f, 0.5f};
    ASSERT_EQ(m_aPlacements.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(m_aPlacements[i].m_fPosition, afPositions[i], 1e-6f);
        EXPECT_NEAR(m_aPlacements[i].m_fRoll, afRolls[i], 1e-6f);
    }
}

TEST_F(CGenAlgClassicTest, DoubledStepStaggersEveryOtherChild)
{
    // Two steps of one child each on a parent forked at 0.4: the upper step doubles to two
    // children, and the one at an even list index steps back one slot.
    m_parent.m_nForks = 2;
    m_parent.m_fForkPosition = 0.4f;
    Spline(u"Generation:Frequency")->SetValue(2.0f);
    Spline(u"Generation:Steps:Number")->SetValue(2.0f);
    Property(u"Generation:Steps:Enabled")->SetBool(true);
    Property(u"Generation:Steps:Per step frequency")->SetBool(true);
    // This curve halves the count in the upper step, as worked out below, so that the doubling
    // past the fork brings it back to two.
    Spline(u"Generation:Frequency")->GetProfileCurve()->SetPreset(5);
    Generate();
    // Step 0 (middle 0.25): trunc(1 x 2) = 2 children; step 1 (middle 0.75): trunc(0.5 x 2) = 1,
    // doubled to 2.
    ASSERT_EQ(m_aPlacements.size(), 4u);
    EXPECT_NEAR(m_aPlacements[0].m_fRoll, 0.0f, 1e-6f);
    EXPECT_NEAR(m_aPlacements[1].m_fRoll, 0.5f, 1e-6f);
    // List index 2 is even, so its roll 0 goes back by one slot of 1 / 2. The result stays
    // negative and is not wrapped; the child at index 3 keeps 0.5.
    EXPECT_NEAR(m_aPlacements[2].m_fRoll, 0.0f - 0.5f, 1e-6f);
    EXPECT_NEAR(m_aPlacements[3].m_fRoll, 0.5f, 1e-6f);
}

TEST_F(CGenAlgClassicTest, InconsistentStepDistributionPlacesNothing)
{
    Property(u"Generation:Steps:Enabled")->SetBool(true);
    Spline(u"Generation:Steps:Number")->SetValue(3.0f);
    // A frequency curve without mass yields only its two end positions.
    Spline(u"Generation:Frequency")->GetProfileCurve()->SetPreset(2);
    EXPECT_TRUE(Generate());
    EXPECT_TRUE(m_aPlacements.empty());
    // Comparing the whole captured text also proves that the message was written once and with
    // nothing else beside it. The numbers in it are the steps, their boundaries and the size of
    // the distribution.
    EXPECT_EQ(m_app.TakeText(), "<error>[INTERNAL ERROR - Placement test node] Distribution of steps invalid, no "
                                "children created [steps 3 [4], distribution 2].\n");
}

TEST_F(CGenAlgClassicTest, TooFewStepBoundariesPlaceNothing)
{
    Property(u"Generation:Steps:Enabled")->SetBool(true);
    Spline(u"Generation:Steps:Number")->SetValue(3.0f);
    // The reverse of the test above: the curve of the steps themselves is the one without mass, so
    // the boundaries number 2 and the distribution has its full 4.
    Spline(u"Generation:Steps:Number")->GetProfileCurve()->SetPreset(2);
    EXPECT_TRUE(Generate());
    EXPECT_TRUE(m_aPlacements.empty());
    EXPECT_EQ(m_app.TakeText(), "<error>[INTERNAL ERROR - Placement test node] Distribution of steps invalid, no "
                                "children created [steps 3 [2], distribution 4].\n");
}

TEST_F(CGenAlgClassicTest, TemplateWithoutGenerationLengthPlacesNothing)
{
    // Set after the generator was built, so this works only because the factor is read from the
    // template at or after this point. The parent's length of 10 does not make up for a factor of
    // 0.
    m_template.m_fGenerationLengthFactor = 0.0f;
    EXPECT_TRUE(Generate(10.0f));
    EXPECT_TRUE(m_aPlacements.empty());
}

TEST_F(CGenAlgClassicTest, SettingsChangesRoundAbsoluteCountsAndRefreshTheEditor)
{
    Spline(u"Generation:Frequency")->SetValue(2.0f);
    // The call does more than answer: it also brings the options and enabled states checked below
    // up to date, so it has to come before them.
    EXPECT_TRUE(m_pClassic->HaveSettingsChanged());
    EXPECT_TRUE(Spline(u"Generation:Frequency")->HasOption(CSplineProperty::kWholeNumber));
    EXPECT_TRUE(Spline(u"Generation:Steps:Number")->HasOption(CSplineProperty::kWholeNumber));
    // Steps are still switched off, so their number cannot be edited.
    EXPECT_FALSE(Property(u"Generation:Steps:Number")->IsEnabled());
    EXPECT_TRUE(Spline(u"Generation:Frequency")->HasOption(kuDensityMark));

    // With no flag set, all four queries have to be false; this is the baseline for the edits that
    // follow.
    ClearChangedBits();
    EXPECT_FALSE(m_pClassic->HaveSettingsChanged());
    EXPECT_FALSE(m_pClassic->HasChanged());
    EXPECT_FALSE(m_pClassic->NeedsEditorRefresh());
    EXPECT_FALSE(m_pClassic->IsReseedRequested());

    Property(u"Generation:Style")->SetInt(1);
    EXPECT_TRUE(m_pClassic->HaveSettingsChanged());
    // Relative counts may be fractions, so the rounding option has to go when Style leaves the
    // absolute setting.
    EXPECT_FALSE(Spline(u"Generation:Frequency")->HasOption(CSplineProperty::kWholeNumber));
    EXPECT_FALSE(m_pClassic->NeedsEditorRefresh());

    // Without this the change of Style would still count and the next check could pass on its
    // account.
    ClearChangedBits();
    Property(u"Generation:Steps:Enabled")->SetBool(true);
    Property(u"Generation:Steps:Per step frequency")->SetBool(true);
    EXPECT_TRUE(m_pClassic->HaveSettingsChanged());
    // Unlike the change of Style, switching on steps with a frequency per step has to refresh the
    // editor.
    EXPECT_TRUE(m_pClassic->NeedsEditorRefresh());
    for (const char16_t* szKey : {u"Generation:Steps:Number", u"Generation:Steps:Spread", u"Generation:Steps:Roll",
                                  u"Generation:Steps:Per step frequency"})
        EXPECT_TRUE(Property(szKey)->IsEnabled());
    // The density mark goes once the curve scales the count of each step instead of spreading
    // children along the parent.
    EXPECT_FALSE(Spline(u"Generation:Frequency")->HasOption(kuDensityMark));
}

TEST_F(CGenAlgClassicTest, CountCommandsScaleRelativeCountsAndStepTheSteps)
{
    CSplineProperty* pFrequency = Spline(u"Generation:Frequency");
    Property(u"Generation:Style")->SetInt(1);
    pFrequency->SetValue(10.0f);
    m_pClassic->DecrementCount();
    // Relative counts change by a tenth of their current value, so the commands do not undo each
    // other: 10 - 1 = 9, then 9 + 0.9 = 9.9.
    EXPECT_FLOAT_EQ(pFrequency->GetBaseValue(), 9.0f);
    m_pClassic->IncrementCount();
    EXPECT_FLOAT_EQ(pFrequency->GetBaseValue(), 9.9f);

    // With a frequency per step the commands change the number of steps.
    Property(u"Generation:Style")->SetInt(0);
    Property(u"Generation:Steps:Enabled")->SetBool(true);
    Property(u"Generation:Steps:Per step frequency")->SetBool(true);
    m_pClassic->IncrementCount();
    // Absolute steps go up by one from the default of 5, and Frequency is not the value being
    // changed.
    EXPECT_EQ(Spline(u"Generation:Steps:Number")->GetBaseValue(), 6.0f);
}

TEST_F(CGenAlgClassicTest, ClassicCountPlacesPlainChildrenWhateverTheMode)
{
    ZelProperty* pMode = Property(u"Generation:Mode");
    // Mode, Style, steps and Sweep are all moved away first, so the checks after SetClassicCount
    // cannot pass on values that were never touched.
    pMode->SetInt(5);
    m_generator.Refresh();
    Property(u"Generation:Style")->SetInt(1);
    Property(u"Generation:Steps:Enabled")->SetBool(true);
    Spline(u"Generation:Orientation:Sweep")->SetValue(0.5f);
    m_generator.SetClassicCount(7);
    // The classic algorithm becomes the active one while the Mode property keeps 5, so the two may
    // differ after this call.
    EXPECT_EQ(m_generator.GetActiveAlgorithmIndex(), 0);
    EXPECT_EQ(pMode->GetInt(), 5);
    EXPECT_EQ(Spline(u"Generation:Frequency")->GetBaseValue(), 7.0f);
    EXPECT_EQ(Spline(u"Generation:Orientation:Sweep")->GetBaseValue(), 1.0f);
    EXPECT_EQ(Property(u"Generation:Style")->GetInt(), 0);
    EXPECT_FALSE(Property(u"Generation:Steps:Enabled")->GetBool());
    Generate();
    // Ties the settings to their effect: a leftover relative style or step would give a different
    // list than seven plain children.
    EXPECT_EQ(m_aPlacements.size(), 7u);
}

TEST_F(CGenAlgClassicTest, ClassicCountWorksOnANewGenerator)
{
    CPlacementTestNode newTemplate;
    // Neither prepared nor refreshed, unlike the fixture's generator, so SetClassicCount has to
    // work without those steps.
    CGenerator fresh(nullptr, &newTemplate);
    fresh.SetClassicCount(3);
    // The cast gives null both for a missing property and for one of another type, and the check
    // below stops the test before it is used.
    auto* pFrequency = dynamic_cast<CSplineProperty*>(fresh.FindProperty(u"Generation:Frequency"));
    ASSERT_NE(pFrequency, nullptr);
    EXPECT_EQ(pFrequency->GetBaseValue(), 3.0f);
}
