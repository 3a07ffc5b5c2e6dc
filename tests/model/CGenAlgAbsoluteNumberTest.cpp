/*
 * Pins the numbers that the absolute-count placement algorithm writes into a placement list: how
 * many children, at which positions and with which rolls. The fixture builds a generator, takes
 * the algorithm out of it and runs it against a stub parent, so a test sets properties by key,
 * calls Generate and reads m_aPlacements. The expected positions depend on the order of the random
 * draws, so a draw added, dropped or moved shifts the values after it. Further tests cover
 * defaults, count commands, change flags and property ownership.
 */
#include "model/CGenAlgAbsoluteNumber.h"

#include "framework/CSplineProperty.h"
#include "model/CGenerator.h"
#include "model/GenerationHelpers.h"
#include "model/SChildPlacement.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/model/PlacementTestNode.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

// Seed 0 and seed offset 0 start every cursor at table entry 0, so the draws read entries 1, 2, ...
// A "Max" density curve turns a draw d into the sample ceil(1000 d) - 1, at coordinate sample / 1000.

namespace
{
// Index under which the generator holds this algorithm. The fixture's static_cast relies on it
// without a check, so it has to follow any renumbering.
constexpr int knAbsoluteMode = 3;

// Starts a test with a prepared generator whose Align is off. Tests that need alignment, or that
// check its default, have to turn it on again themselves.
class CGenAlgAbsoluteNumberTest : public ::testing::Test
{
protected:
    CGenAlgAbsoluteNumberTest()
    {
        PreparePlacementGenerator(m_generator);
        m_pAbsolute = static_cast<CGenAlgAbsoluteNumber*>(m_generator.GetAlgorithm(knAbsoluteMode));
        // Align on by default: a group roll from the parent's frame would hide the plain rolls.
        Property(u"Generation:Absolute:Align")->SetBool(false);
        m_generator.Refresh();
    }

    CSplineProperty* Spline(const char16_t* szKey) { return SplineOf(m_generator, szKey); }
    ZelProperty* Property(const char16_t* szKey) { return m_generator.FindProperty(szKey); }
    // Runs one pass with seed offset 0 and appends to m_aPlacements. The result is false after an
    // ordinary pass, even one that leaves no children, and true when the length gives nothing to
    // place on.
    bool Generate(float fLength = 10.0f)
    {
        return m_pAbsolute->Generate(0, m_aPlacements, fLength, &m_parent, &m_fFirst, &m_fLast);
    }

    CCaptureConsoleApp m_app;
    // Declared before m_generator, which takes its address on construction, and so also destroyed
    // after it.
    CPlacementTestNode m_template;
    CGenerator m_generator{nullptr, &m_template};
    CGenAlgAbsoluteNumber* m_pAbsolute = nullptr;
    CPlacementTestNode m_parent;
    CGenerator::PlacementList m_aPlacements;
    // Both start at -1, a value the pass does not write here, so a test can tell whether Generate
    // has set them to 0 and 1 or left them alone.
    float m_fFirst = -1.0f;
    float m_fLast = -1.0f;
};
} // namespace

TEST_F(CGenAlgAbsoluteNumberTest, CreatesSevenPropertiesInOrder)
{
    const char16_t* aszKeys[] = {u"Generation:Absolute:Number",       u"Generation:Absolute:Jumble",
                                 u"Generation:Absolute:Sweep",        u"Generation:Absolute:Roll",
                                 u"Generation:Absolute:Favor splits", u"Generation:Absolute:Align style",
                                 u"Generation:Absolute:Align"};
    int nPrevious = -1;
    for (const char16_t* szKey : aszKeys)
    {
        SCOPED_TRACE(QString::fromUtf16(szKey).toStdString());
        ZelProperty* pProperty = Property(szKey);
        ASSERT_NE(pProperty, nullptr);
        EXPECT_EQ(pProperty->GetEditorName(), QString::fromUtf16(szKey));
        // The search has no upper bound. It ends because the property was just found in this same
        // generator.
        int nIndex = 0;
        while (m_generator.GetProperty(nIndex) != pProperty)
            ++nIndex;
        // The first key may sit at any index; each later one must follow directly. With Number at
        // index 12, for example, Jumble has to be at 13.
        EXPECT_EQ(nIndex, nPrevious < 0 ? nIndex : nPrevious + 1);
        nPrevious = nIndex;
    }
    QStringList astrNames;
    QList<qint32> anValues;
    // The order of the names is the stored value: 0 is Individual and 1 is Group, as the alignment
    // test sets them.
    Property(u"Generation:Absolute:Align style")->GetEnumeration(astrNames, anValues);
    EXPECT_EQ(astrNames, (QStringList{"Individual", "Group"}));
}

TEST_F(CGenAlgAbsoluteNumberTest, ConfiguresDefaults)
{
    // One row of expected defaults for a curve property. Align style and Align are no curves and
    // are checked after the loop.
    struct SCase
    {
        const char16_t* m_szKey;
        float m_fValue;
        bool m_bVariance;
        float m_fMinimum;
        float m_fMaximum;
        int m_nProfile; // 0 none, 1 "Max", 2 "Min"
        bool m_bDensity;
        bool m_bRounded;
        bool m_bClampProfile;
    };
    const SCase aCases[] = {
        {u"Generation:Absolute:Number", 1.0f, true, 0.0f, FLT_MAX, 1, true, true, true},
        {u"Generation:Absolute:Roll", 0.0f, true, -FLT_MAX, FLT_MAX, 2, false, false, false},
        {u"Generation:Absolute:Sweep", 1.0f, true, -FLT_MAX, FLT_MAX, 1, false, false, false},
        {u"Generation:Absolute:Jumble", 0.0f, false, -FLT_MAX, FLT_MAX, 0, false, false, false},
        {u"Generation:Absolute:Favor splits", 0.0f, true, 0.0f, 1.0f, 0, false, false, false},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(QString::fromUtf16(c.m_szKey).toStdString());
        CSplineProperty* pProperty = Spline(c.m_szKey);
        ASSERT_NE(pProperty, nullptr);
        EXPECT_EQ(pProperty->GetBaseValue(), c.m_fValue);
        EXPECT_EQ(pProperty->GetVariance(), 0.0f);
        EXPECT_EQ(pProperty->HasOption(CSplineProperty::kVarianceInUse), c.m_bVariance);
        EXPECT_EQ(pProperty->GetValueMinimum(), c.m_fMinimum);
        EXPECT_EQ(pProperty->GetValueMaximum(), c.m_fMaximum);
        ASSERT_EQ(pProperty->GetParentCurves().size(), 1u);
        EXPECT_TRUE(pProperty->GetParentCurves().front().IsConstantOne());
        // The profile curve is only looked at where the table expects one, so a row with 0 states
        // no more than that the option is off.
        EXPECT_EQ(pProperty->HasOption(CSplineProperty::kProfileCurveInUse), c.m_nProfile != 0);
        if (c.m_nProfile != 0)
        {
            ASSERT_NE(pProperty->GetProfileCurve(), nullptr);
            EXPECT_EQ(pProperty->GetProfileCurve()->IsConstantOne(), c.m_nProfile == 1);
            EXPECT_EQ(pProperty->GetProfileCurve()->IsConstantZero(), c.m_nProfile == 2);
        }
        EXPECT_EQ(pProperty->HasOption(kuDensityMark), c.m_bDensity);
        EXPECT_EQ(pProperty->HasOption(CSplineProperty::kWholeNumber), c.m_bRounded);
        EXPECT_EQ(pProperty->HasOption(CSplineProperty::kClampProfileValue), c.m_bClampProfile);
        EXPECT_FALSE(pProperty->HasOption(CSplineProperty::kClampProfileFactor));
    }
    EXPECT_EQ(Property(u"Generation:Absolute:Align style")->GetInt(), 1);
    // The fixture has switched Align off, so the defaults are applied once more to see that it
    // comes back on.
    m_pAbsolute->ConfigureProperties();
    EXPECT_TRUE(Property(u"Generation:Absolute:Align")->GetBool());
}

// With Number 3 and Sweep 1 the children stand a third of a turn apart: 0, 1/3 and 2/3. Taking off
// the middle, 1/3, centres the fan on Roll, which is 0 here.
TEST_F(CGenAlgAbsoluteNumberTest, FansNumberChildrenCentredOnRoll)
{
    Spline(u"Generation:Absolute:Number")->SetValue(3.0f);
    EXPECT_FALSE(Generate());
    EXPECT_EQ(m_fFirst, 0.0f);
    EXPECT_EQ(m_fLast, 1.0f);
    // Draws: Number 1, Favor splits 2, Roll 3, Sweep 4 (Jumble has no variance), then per child
    // position and jitter.
    const float afPositions[] = {0.857f, 0.847f, 0.232f};
    // The fan follows the order of creation, not the position along the parent: the child at 0.232
    // comes last and has the largest roll.
    const float afRolls[] = {-1.0f / 3.0f, 0.0f, 1.0f / 3.0f};
    ASSERT_EQ(m_aPlacements.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const SChildPlacement& placement = m_aPlacements[i];
        EXPECT_FLOAT_EQ(placement.m_fPosition, afPositions[i]);
        EXPECT_FLOAT_EQ(placement.m_fCurveCoordinate, afPositions[i]);
        EXPECT_NEAR(placement.m_fRoll, afRolls[i], 1e-6f);
        EXPECT_EQ(placement.m_pGenerator, &m_generator);
        EXPECT_EQ(placement.m_fSizeScalar, 1.0f);
        EXPECT_EQ(placement.m_nAttachmentLevel, 2);
        EXPECT_EQ(placement.m_fPriority, 0.5f);
        EXPECT_EQ(placement.m_uFlags, 0);
    }
}

// A draw d shifts a roll by Jumble x (d - 0.5). Here 0 becomes 0.0179532 and 0.5 becomes 0.469462;
// the middle of the two, 0.2437076, is taken off and Roll 0.1 added, which gives -0.1257544 and
// 0.3257544.
TEST_F(CGenAlgAbsoluteNumberTest, JumbleShiftsEachRollByItsOwnDraw)
{
    Spline(u"Generation:Absolute:Number")->SetValue(2.0f);
    Spline(u"Generation:Absolute:Jumble")->SetValue(0.4f);
    Spline(u"Generation:Absolute:Roll")->SetValue(0.1f);
    Generate();
    // Jitters 0.544883 and 0.423655 on bases 0 and 0.5, then centred and turned by Roll.
    ASSERT_EQ(m_aPlacements.size(), 2u);
    EXPECT_NEAR(m_aPlacements[0].m_fRoll, -0.1257544f, 1e-6f);
    EXPECT_NEAR(m_aPlacements[1].m_fRoll, 0.3257544f, 1e-6f);
}

// The fork raises the count from 4 to 6, but the step between rolls stays a quarter turn, taken
// from Number and not from the count placed. The rolls 0 to 1.25 are then centred by taking off
// 0.625, so the fan goes past a full turn.
TEST_F(CGenAlgAbsoluteNumberTest, ForkedParentGetsMoreChildren)
{
    m_parent.m_nForks = 2;
    m_parent.m_fForkPosition = 0.5f;
    Spline(u"Generation:Absolute:Number")->SetValue(4.0f);
    Generate();
    ASSERT_EQ(m_aPlacements.size(), 6u);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_NEAR(m_aPlacements[i].m_fRoll, float(i) / 4.0f - 0.625f, 1e-6f) << i;
}

// An edit of -5 on a Number of 3 would make -2. The count stops at none, and the pass still
// reports false like an ordinary one.
TEST_F(CGenAlgAbsoluteNumberTest, NegativeEditLeavesNoChildren)
{
    Spline(u"Generation:Absolute:Number")->SetValue(3.0f);
    m_parent.SetNumberOfChildrenEdit(-5);
    EXPECT_FALSE(Generate());
    EXPECT_TRUE(m_aPlacements.empty());
}

TEST_F(CGenAlgAbsoluteNumberTest, EditAddsChildren)
{
    Spline(u"Generation:Absolute:Number")->SetValue(1.0f);
    // The parent's edit is added to Number: 1 + 2 = 3.
    m_parent.SetNumberOfChildrenEdit(2);
    Generate();
    EXPECT_EQ(m_aPlacements.size(), 3u);
}

// Without length the pass returns early with true and writes neither children nor the first and
// last values, which keep the fixture's -1.
TEST_F(CGenAlgAbsoluteNumberTest, NonPositiveLengthPlacesNothing)
{
    EXPECT_TRUE(Generate(0.0f));
    EXPECT_TRUE(m_aPlacements.empty());
    EXPECT_EQ(m_fFirst, -1.0f);
    EXPECT_EQ(m_fLast, -1.0f);
}

TEST_F(CGenAlgAbsoluteNumberTest, AlignsEachChildOrTheGroup)
{
    // Below 0.5 the parent's frame lies on its side; from 0.5 on its second axis points up.
    m_parent.m_fFrameSplit = 0.5f;
    m_parent.m_matFrameAbove.SetRow(1, SVector3(0.0f, 0.0f, 1.0f));
    m_parent.m_matFrameAbove.SetRow(2, SVector3(0.0f, -1.0f, 0.0f));
    // The roll is taken from the algorithm itself, so this test pins where the roll is added and
    // not how large it is. It must differ from zero, or both align styles would give the same
    // result.
    const float fSideRoll = m_pAbsolute->ComputeAlignRoll(0.0f, &m_parent);
    ASSERT_NE(fSideRoll, 0.0f);
    ASSERT_EQ(m_pAbsolute->ComputeAlignRoll(0.857f, &m_parent), 0.0f);

    Spline(u"Generation:Absolute:Number")->SetValue(3.0f);
    Property(u"Generation:Absolute:Align")->SetBool(true);
    Property(u"Generation:Absolute:Align style")->SetInt(0);
    Generate();
    // Positions 0.857, 0.847 and 0.232: only the last lies where the frame is on its side.
    const float afIndividual[] = {-1.0f / 3.0f, 0.0f, 1.0f / 3.0f + fSideRoll};
    ASSERT_EQ(m_aPlacements.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(m_aPlacements[i].m_fRoll, afIndividual[i], 1e-6f) << i;

    // Generate appends, so the three records of the first run would otherwise stay in front.
    m_aPlacements.clear();
    Property(u"Generation:Absolute:Align style")->SetInt(1);
    Generate();
    ASSERT_EQ(m_aPlacements.size(), 3u);
    // As a group, the children share the roll found at the parent's start, coordinate 0. The two
    // children above the frame split therefore turn as well, although alone they would need no
    // roll.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(m_aPlacements[i].m_fRoll, float(i) / 3.0f - 1.0f / 3.0f + fSideRoll, 1e-6f) << i;
}

// The positions equal those of the fan test, where Favor splits is 0. An additional draw for a
// child would move the later positions to other table entries, so this also guards the draw order.
TEST_F(CGenAlgAbsoluteNumberTest, FavorWithoutSplitWeightsDrawsEveryPosition)
{
    Spline(u"Generation:Absolute:Number")->SetValue(3.0f);
    Spline(u"Generation:Absolute:Favor splits")->SetValue(0.5f);
    Generate();
    const float afPositions[] = {0.857f, 0.847f, 0.232f};
    ASSERT_EQ(m_aPlacements.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(m_aPlacements[i].m_fPosition, afPositions[i]) << i;
}

// A Pruning value of 0 marks the new children as removed but keeps their records in the list, so
// the size is 1 + 2 = 3. The record that was there before the pass must stay unmarked.
TEST_F(CGenAlgAbsoluteNumberTest, PruningRunsOverTheNewRecordsOnly)
{
    SChildPlacement earlier;
    m_aPlacements.push_back(earlier);
    Spline(u"Generation:Absolute:Number")->SetValue(2.0f);
    Spline(u"Generation:Pruning")->SetValue(0.0f);
    Generate();
    ASSERT_EQ(m_aPlacements.size(), 3u);
    EXPECT_FALSE(m_aPlacements[0].IsRemoved());
    EXPECT_TRUE(m_aPlacements[1].IsRemoved());
    EXPECT_TRUE(m_aPlacements[2].IsRemoved());
}

TEST_F(CGenAlgAbsoluteNumberTest, CountCommandsStepTheNumber)
{
    CSplineProperty* pNumber = Spline(u"Generation:Absolute:Number");
    pNumber->SetValue(0.0f);
    // The count does not go below zero.
    m_pAbsolute->DecrementCount();
    EXPECT_EQ(pNumber->GetBaseValue(), 0.0f);
    pNumber->SetValue(2.6f);
    m_pAbsolute->IncrementCount();
    // The base value is made whole before the step: 2.6 becomes 3 and then 4. Adding 1 directly
    // would give 3.6, and cutting off the fraction first would give 3.
    EXPECT_EQ(pNumber->GetBaseValue(), 4.0f);
    m_pAbsolute->DecrementCount();
    EXPECT_EQ(pNumber->GetBaseValue(), 3.0f);
}

TEST_F(CGenAlgAbsoluteNumberTest, ResetOptionTurnsAlignOff)
{
    // Turned on first because the fixture has switched it off, and the check below would hold
    // without any reset.
    Property(u"Generation:Absolute:Align")->SetBool(true);
    m_pAbsolute->ResetOption();
    EXPECT_FALSE(Property(u"Generation:Absolute:Align")->GetBool());
}

TEST_F(CGenAlgAbsoluteNumberTest, ReportsAChangeOfAnyOfItsProperties)
{
    const char16_t* aszKeys[] = {u"Generation:Absolute:Number", u"Generation:Absolute:Jumble",
                                 u"Generation:Absolute:Sweep",  u"Generation:Absolute:Roll",
                                 u"Generation:Absolute:Favor splits", u"Generation:Absolute:Align style",
                                 u"Generation:Absolute:Align"};
    // Setting up the generator may leave change marks behind, so they are cleared to let the loop
    // show the effect of one property at a time.
    for (int i = 0; i < m_generator.GetPropertyCount(); ++i)
        m_generator.GetProperty(i)->SetChanged(false);
    EXPECT_FALSE(m_pAbsolute->HaveSettingsChanged());
    for (const char16_t* szKey : aszKeys)
    {
        SCOPED_TRACE(QString::fromUtf16(szKey).toStdString());
        Property(szKey)->SetChanged(true);
        EXPECT_TRUE(m_pAbsolute->HaveSettingsChanged());
        EXPECT_TRUE(m_pAbsolute->HasChanged());
        EXPECT_FALSE(m_pAbsolute->NeedsEditorRefresh());
        // Cleared again before the next key, or this mark would hide a key that the algorithm does
        // not watch.
        Property(szKey)->SetChanged(false);
    }
    EXPECT_FALSE(m_pAbsolute->HaveSettingsChanged());
    EXPECT_FALSE(m_pAbsolute->HasChanged());
}

// The algorithm claims its own property unless the first flag is false and the second true. A
// property of another algorithm is not claimed even for the flags under which its own is.
TEST_F(CGenAlgAbsoluteNumberTest, OwnsItsPropertiesWhenNotCurrentOrIdle)
{
    ZelProperty* pNumber = Property(u"Generation:Absolute:Number");
    EXPECT_TRUE(m_pAbsolute->OwnsProperty(pNumber, false, false));
    EXPECT_FALSE(m_pAbsolute->OwnsProperty(pNumber, false, true));
    EXPECT_TRUE(m_pAbsolute->OwnsProperty(pNumber, true, true));
    EXPECT_FALSE(m_pAbsolute->OwnsProperty(Property(u"Generation:Proportional:Number"), false, false));
}
