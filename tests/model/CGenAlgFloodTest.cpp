/*
 * Pins how the flood algorithm scatters children: the count comes from an absolute number plus a
 * number per unit of length, and position and roll are plain random draws. Tests set properties by
 * key through the shared algorithm fixture, call Generate and read m_aPlacements. Since the
 * expected numbers are table entries read in a fixed order, an added or missing draw changes them.
 * The rest covers pruning, which settings the algorithm claims, change flags and the calls it
 * answers with nothing.
 */
#include "model/CGenAlgFlood.h"

#include "framework/CSplineProperty.h"
#include "model/AlgorithmPlacementHelpers.h"
#include "model/SChildPlacement.h"
#include "tests/model/AlgorithmTestFixture.h"

#include <gtest/gtest.h>

#include <cfloat>

// Draws from the placement cursor: Absolute and Relative, then per child position and roll.

namespace
{
// Passed to the fixture together with the algorithm type; the two have to name the same algorithm.
constexpr int knFloodMode = 8;

class CGenAlgFloodTest : public CAlgorithmTest<CGenAlgFlood, knFloodMode>
{
protected:
    // A size scalar or sink that varies by the given amount with every draw of its cursor.
    void Vary(const char16_t* szKey, float fVariance)
    {
        CSplineProperty* pProperty = Spline(szKey);
        ASSERT_NE(pProperty, nullptr);
        pProperty->SetParentCurveCount(1);
        pProperty->SetOption(CSplineProperty::kVarianceInUse, true);
        pProperty->SetOption(CSplineProperty::kVarianceOff, false);
        // Rounding to whole numbers would turn a size of 1.39 into 1 and hide the draw.
        pProperty->SetOption(CSplineProperty::kWholeNumber, false);
        pProperty->SetCohesion(0.0f);
        pProperty->SetDistribution(CSplineProperty::kDistributionUniform);
        pProperty->SetVariance(fVariance);
    }
};
} // namespace

TEST_F(CGenAlgFloodTest, CreatesAndConfiguresItsTwoProperties)
{
    ExpectConsecutive({u"Generation:Flood:Absolute", u"Generation:Flood:+ Relative"});
    struct SCase
    {
        const char16_t* m_szKey;
        float m_fValue;
        bool m_bRounded;
    };
    // Absolute is a whole count, while the relative part may be a fraction, because it is
    // multiplied by the length before the sum is cut to a whole number.
    const SCase aCases[] = {
        {u"Generation:Flood:Absolute", 1.0f, true},
        {u"Generation:Flood:+ Relative", 0.0f, false},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(QString::fromUtf16(c.m_szKey).toStdString());
        CSplineProperty* pProperty = Spline(c.m_szKey);
        ASSERT_NE(pProperty, nullptr);
        EXPECT_EQ(pProperty->GetBaseValue(), c.m_fValue);
        EXPECT_EQ(pProperty->GetVariance(), 0.0f);
        EXPECT_TRUE(pProperty->HasOption(CSplineProperty::kVarianceInUse));
        EXPECT_EQ(pProperty->GetValueMinimum(), 0.0f);
        EXPECT_EQ(pProperty->GetValueMaximum(), FLT_MAX);
        ASSERT_EQ(pProperty->GetParentCurves().size(), 1u);
        EXPECT_TRUE(pProperty->GetParentCurves().front().IsConstantOne());
        EXPECT_FALSE(pProperty->HasOption(CSplineProperty::kProfileCurveInUse));
        EXPECT_EQ(pProperty->GetProfileCurve(), nullptr);
        EXPECT_EQ(pProperty->HasOption(CSplineProperty::kWholeNumber), c.m_bRounded);
        EXPECT_TRUE(pProperty->HasOption(kuDashedCurveMark));
        EXPECT_FALSE(pProperty->HasOption(CSplineProperty::kClampProfileValue));
        EXPECT_FALSE(pProperty->HasOption(CSplineProperty::kClampProfileFactor));
    }
}

// Positions and rolls are the draws themselves, with no density curve, fan or centring, hence the
// exact comparisons. The two counts use up table entries 1 and 2, so the first child reads entry 3
// for its position and entry 4 for its roll, the next child 5 and 6.
TEST_F(CGenAlgFloodTest, ScattersChildrenAnywhereOnTheParent)
{
    SetValue(u"Generation:Flood:Absolute", 5.0f);
    // First and Last do not apply and are not written.
    SetRange(0.4f, 0.6f);
    EXPECT_FALSE(Generate());
    EXPECT_EQ(m_fFirst, -1.0f);
    EXPECT_EQ(m_fLast, -1.0f);
    const float afPositions[] = {0.844266f, 0.857946f, 0.847252f, 0.232196f, 0.762927f};
    const float afRolls[] = {0.602763f, 0.544883f, 0.423655f, 0.645894f, 0.437587f};
    ASSERT_EQ(m_aPlacements.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        const SChildPlacement& placement = m_aPlacements[i];
        EXPECT_EQ(placement.m_fPosition, afPositions[i]);
        EXPECT_EQ(placement.m_fCurveCoordinate, afPositions[i]);
        EXPECT_EQ(placement.m_fRoll, afRolls[i]);
        EXPECT_EQ(placement.m_pGenerator, &m_generator);
        EXPECT_EQ(placement.m_nAttachmentLevel, 2);
        EXPECT_EQ(placement.m_uFlags, 0);
    }
}

TEST_F(CGenAlgFloodTest, CountsPerUnitOfScaledLength)
{
    SetValue(u"Generation:Flood:Absolute", 0.0f);
    SetValue(u"Generation:Flood:+ Relative", 2.0f);
    // trunc(2 x 3.4 + 0) = 6; the template's length factor scales the length first.
    Generate(3.4f);
    EXPECT_EQ(m_aPlacements.size(), 6u);
    m_template.m_fGenerationLengthFactor = 0.5f;
    m_aPlacements.clear();
    Generate(3.4f);
    // The factor halves the length to 1.7, and 2 x 1.7 = 3.4 is cut to 3.
    EXPECT_EQ(m_aPlacements.size(), 3u);
}

// Separate cursors keep the results independent: varying size or sink takes no draw away from
// position and roll. The sinks come from entries 8 and 9, for example 0.2 x (2 x 0.423655 - 1) =
// -0.030538, and the sizes from entries 14 and 15 around a base of 1.
TEST_F(CGenAlgFloodTest, SizeAndSinkDrawFromTheirOwnCursors)
{
    // Seed 10 and offset 3: the placement and size cursors start at 13, the sink cursor at 7.
    Property(u"Random Seeds:Generation")->SetInt(10);
    Vary(u"Generation:Size scalar", 0.5f);
    Vary(u"Generation:Sink", 0.2f);
    SetValue(u"Generation:Flood:Absolute", 2.0f);
    Generate(10.0f, 3);
    ASSERT_EQ(m_aPlacements.size(), 2u);
    // Entries 14 and 15 of the placement cursor go to the two counts, so the first position is
    // entry 16.
    EXPECT_NEAR(m_aPlacements[0].m_fPosition, 0.963663f, 1e-6f);
    EXPECT_NEAR(m_aPlacements[0].m_fRoll, 0.27851f, 1e-6f);
    EXPECT_NEAR(m_aPlacements[1].m_fPosition, 0.383442f, 1e-6f);
    EXPECT_NEAR(m_aPlacements[1].m_fRoll, 0.288027f, 1e-6f);
    EXPECT_NEAR(m_aPlacements[0].m_fSizeScalar, 1.391773f, 1e-6f);
    EXPECT_NEAR(m_aPlacements[1].m_fSizeScalar, 0.643681f, 1e-6f);
    EXPECT_NEAR(m_aPlacements[0].m_fSink, -0.030538f, 1e-6f);
    EXPECT_NEAR(m_aPlacements[1].m_fSink, -0.1071216f, 1e-6f);
}

TEST_F(CGenAlgFloodTest, PruningAndZeroCounts)
{
    SetValue(u"Generation:Pruning", 0.0f);
    SetValue(u"Generation:Flood:Absolute", 2.0f);
    Generate();
    // Pruned children stay in the list as marked records, so the size still tells how many were
    // made.
    ASSERT_EQ(m_aPlacements.size(), 2u);
    EXPECT_TRUE(m_aPlacements[0].IsRemoved());
    EXPECT_TRUE(m_aPlacements[1].IsRemoved());

    m_aPlacements.clear();
    SetValue(u"Generation:Flood:Absolute", 0.0f);
    // An edit on the parent does not bring children back when both counts are zero.
    m_parent.SetNumberOfChildrenEdit(3);
    EXPECT_FALSE(Generate());
    EXPECT_TRUE(m_aPlacements.empty());
    // True is the answer for a parent without length; a pass that merely finds nothing to place
    // returns false, as above.
    EXPECT_TRUE(Generate(0.0f));
}

// Settings shared between algorithms are claimed when either flag is true, the reverse of how the
// algorithm treats its own. Its own properties are claimed unless the first flag is false and the
// second true.
TEST_F(CGenAlgFloodTest, HidesThePlacementSettingsItDoesNotUse)
{
    for (const char16_t* szKey : {u"Generation:First", u"Generation:Last", u"Generation:Shared:Boundaries:Clip",
                                  u"Generation:Shared:Position", u"Generation:Shared:Rotation"})
    {
        SCOPED_TRACE(QString::fromUtf16(szKey).toStdString());
        ZelProperty* pProperty = Property(szKey);
        ASSERT_NE(pProperty, nullptr);
        EXPECT_TRUE(m_pAlgorithm->OwnsProperty(pProperty, false, true));
        EXPECT_TRUE(m_pAlgorithm->OwnsProperty(pProperty, true, false));
        EXPECT_FALSE(m_pAlgorithm->OwnsProperty(pProperty, false, false));
    }
    // Sink still matters to this algorithm, which draws one for its children, so it is not claimed
    // under any flags tried here.
    EXPECT_FALSE(m_pAlgorithm->OwnsProperty(Property(u"Generation:Sink"), true, true));
    ZelProperty* pAbsolute = Property(u"Generation:Flood:Absolute");
    EXPECT_TRUE(m_pAlgorithm->OwnsProperty(pAbsolute, false, false));
    EXPECT_FALSE(m_pAlgorithm->OwnsProperty(pAbsolute, false, true));
    EXPECT_TRUE(m_pAlgorithm->OwnsProperty(pAbsolute, true, true));
    EXPECT_FALSE(m_pAlgorithm->OwnsProperty(Property(u"Generation:Parent:Absolute"), false, false));
}

TEST_F(CGenAlgFloodTest, ReportsChangesAndIgnoresTheCountCommands)
{
    ClearChanges();
    EXPECT_FALSE(m_pAlgorithm->HaveSettingsChanged());
    for (const char16_t* szKey : {u"Generation:Flood:Absolute", u"Generation:Flood:+ Relative"})
    {
        Property(szKey)->SetChanged(true);
        EXPECT_TRUE(m_pAlgorithm->HaveSettingsChanged());
        // Cleared before the next key so that each of the two has to be noticed alone.
        Property(szKey)->SetChanged(false);
    }
    EXPECT_FALSE(m_pAlgorithm->HaveSettingsChanged());

    m_pAlgorithm->IncrementCount();
    m_pAlgorithm->DecrementCount();
    m_pAlgorithm->ResetOption();
    EXPECT_EQ(Spline(u"Generation:Flood:Absolute")->GetBaseValue(), 1.0f);
    EXPECT_TRUE(m_pAlgorithm->FlagsParentGenerator());
    // There is no jumble or spread here, so a caller that asks for either property must be ready
    // for null.
    EXPECT_EQ(m_pAlgorithm->GetJumbleProperty(), nullptr);
    EXPECT_EQ(m_pAlgorithm->GetSpreadProperty(), nullptr);
}
