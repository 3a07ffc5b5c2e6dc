/*
 * Checks that flood placement scatters children over the whole parent, and that their number comes
 * from an absolute part plus a part relative to length. The tests set properties by key, run
 * Generate from the shared fixture and compare the records in m_aPlacements with numbers from the
 * random sequence. Those numbers depend on the order of draws, so an extra draw before the
 * children shifts every later value. A test that counts a second run clears the list first.
 */
#include "model/generators/CGenAlgFlood.h"

#include "framework/CSplineProperty.h"
#include "model/generators/AlgorithmPlacementHelpers.h"
#include "model/generators/SChildPlacement.h"
#include "tests/model/generators/AlgorithmTestFixture.h"

#include <gtest/gtest.h>

#include <cfloat>

// Draws from the placement cursor: Absolute and Relative, then per child position and roll.

namespace
{
constexpr int knFloodMode = 8;

class CGenAlgFloodTest : public CAlgorithmTest<CGenAlgFlood, knFloodMode>
{
protected:
    // A size scalar or sink that varies by the given amount with every draw of its cursor.
    void Vary(const char16_t* szKey, float fVariance)
    {
        CSplineProperty* pProperty = Spline(szKey);
        // A failed ASSERT leaves only this helper; the test that called it runs on.
        ASSERT_NE(pProperty, nullptr);
        pProperty->SetParentCurveCount(1);
        pProperty->SetOption(CSplineProperty::kVarianceInUse, true);
        pProperty->SetOption(CSplineProperty::kVarianceOff, false);
        pProperty->SetOption(CSplineProperty::kWholeNumber, false);
        pProperty->SetCohesion(0.0f);
        pProperty->SetDistribution(CSplineProperty::kDistributionUniform);
        pProperty->SetVariance(fVariance);
    }
};
} // namespace

TEST_F(CGenAlgFloodTest, ScattersChildrenAnywhereOnTheParent)
{
    // Child i takes draw 3 + 2i for its position and 4 + 2i for its roll, since the two count
    // settings use draws 1 and 2.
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
    // 0.5 x 3.4 = 1.7, so the count is trunc(2 x 1.7) = 3.
    m_template.m_fGenerationLengthFactor = 0.5f;
    m_aPlacements.clear();
    Generate(3.4f);
    EXPECT_EQ(m_aPlacements.size(), 3u);
}

TEST_F(CGenAlgFloodTest, SizeAndSinkDrawFromTheirOwnCursors)
{
    // Seed 10 and offset 3: the placement and size cursors start at 13, the sink cursor at 7.
    Property(u"Random Seeds:Generation")->SetInt(10);
    Vary(u"Generation:Size scalar", 0.5f);
    Vary(u"Generation:Sink", 0.2f);
    SetValue(u"Generation:Flood:Absolute", 2.0f);
    // A cursor at 13 reads entry 14 first. Absolute and Relative take 14 and 15, so the first
    // child's position is entry 16.
    Generate(10.0f, 3);
    ASSERT_EQ(m_aPlacements.size(), 2u);
    EXPECT_NEAR(m_aPlacements[0].m_fPosition, 0.963663f, 1e-6f);
    EXPECT_NEAR(m_aPlacements[0].m_fRoll, 0.27851f, 1e-6f);
    EXPECT_NEAR(m_aPlacements[1].m_fPosition, 0.383442f, 1e-6f);
    EXPECT_NEAR(m_aPlacements[1].m_fRoll, 0.288027f, 1e-6f);
    // A variance of 0.5 about the base 1 gives 0.5 + r; the first r is 0.891773.
    EXPECT_NEAR(m_aPlacements[0].m_fSizeScalar, 1.391773f, 1e-6f);
    EXPECT_NEAR(m_aPlacements[1].m_fSizeScalar, 0.643681f, 1e-6f);
    // -0.2 + 0.4 x 0.423655 = -0.030538: the sink cursor reads entries 8 and 9.
    EXPECT_NEAR(m_aPlacements[0].m_fSink, -0.030538f, 1e-6f);
    EXPECT_NEAR(m_aPlacements[1].m_fSink, -0.1071216f, 1e-6f);
}

TEST_F(CGenAlgFloodTest, PruningAndZeroCounts)
{
    SetValue(u"Generation:Pruning", 0.0f);
    SetValue(u"Generation:Flood:Absolute", 2.0f);
    Generate();
    ASSERT_EQ(m_aPlacements.size(), 2u);
    EXPECT_TRUE(m_aPlacements[0].IsRemoved());
    EXPECT_TRUE(m_aPlacements[1].IsRemoved());

    m_aPlacements.clear();
    SetValue(u"Generation:Flood:Absolute", 0.0f);
    // Flood placement ignores the parent's edit, so the three extra children do not appear.
    m_parent.SetNumberOfChildrenEdit(3);
    // A count of zero is a normal run and returns false; the zero length below returns true.
    EXPECT_FALSE(Generate());
    EXPECT_TRUE(m_aPlacements.empty());
    EXPECT_TRUE(Generate(0.0f));
}
