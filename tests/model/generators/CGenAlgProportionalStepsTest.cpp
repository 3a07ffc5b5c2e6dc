/*
 * Checks the stepped mode whose step count is scaled by the parent's length over the nominal
 * length of the parent's own generator. CountFor varies the parent's length and returns the number
 * of children, and the last test looks at the rings themselves. Align is off so that the rolls
 * contain only the spacing within a ring.
 */
#include "model/generators/CGenAlgProportionalSteps.h"

#include "framework/CSplineProperty.h"
#include "model/generators/CGenerator.h"
#include "model/generators/SChildPlacement.h"
#include "tests/model/generators/AlgorithmTestFixture.h"

#include <gtest/gtest.h>

namespace
{
constexpr int knProportionalStepsMode = 2;

class CGenAlgProportionalStepsTest : public CAlgorithmTest<CGenAlgProportionalSteps, knProportionalStepsMode>
{
protected:
    CGenAlgProportionalStepsTest()
    {
        Property(u"Generation:Proportional Steps:Align")->SetBool(false);
        // The parent's generator makes nodes 10 long.
        m_parentTemplate.m_fNominalLength = 10.0f;
        // The nominal length is reached through the parent's generator, not through m_generator,
        // which owns the algorithm under test.
        m_parent.SetGenerator(&m_parentGenerator);
    }

    size_t CountFor(float fParentLength)
    {
        m_parent.m_fLength = fParentLength;
        m_aPlacements.clear();
        // The length is given both in m_parent and as an argument, and First and Last are not
        // asked for.
        m_pAlgorithm->Generate(GenerationSeed(), 0, m_aPlacements, fParentLength, &m_parent, nullptr, nullptr);
        return m_aPlacements.size();
    }

    CPlacementTestNode m_parentTemplate;
    CGenerator m_parentGenerator{nullptr, &m_parentTemplate};
};
} // namespace

TEST_F(CGenAlgProportionalStepsTest, OffsetTakesThePlaceOfTheSpread)
{
    EXPECT_NE(Property(u"Generation:Proportional Steps:Per Step:Offset"), nullptr);
    EXPECT_EQ(Property(u"Generation:Proportional Steps:Per Step:Spread"), nullptr);
}

TEST_F(CGenAlgProportionalStepsTest, ScalesTheStepsByTheParentsShareOfTheNominalLength)
{
    // A rounded Steps of 3 is 3.5: trunc(1 x 3.5 + 0.5) = 4, trunc(0.5 x 3.5 + 0.5) = 2 and
    // trunc(2 x 3.5 + 0.5) = 7.
    SetValue(u"Generation:Proportional Steps:Steps", 3.0f);
    EXPECT_EQ(CountFor(10.0f), 4u);
    EXPECT_EQ(CountFor(5.0f), 2u);
    EXPECT_EQ(CountFor(20.0f), 7u);
}

TEST_F(CGenAlgProportionalStepsTest, PlacesRingsLikeTheAbsoluteMode)
{
    SetValue(u"Generation:Proportional Steps:Steps", 1.0f);
    SetValue(u"Generation:Proportional Steps:Per Step:Number", 3.0f);
    // The parent's length equals the nominal 10, so the scale factor is 1.
    m_parent.m_fLength = 10.0f;
    EXPECT_FALSE(Generate());
    // trunc(1 x 1.5 + 0.5) = 2 steps at 0 and 1, three children each.
    ASSERT_EQ(m_aPlacements.size(), 6u);
    // The children of a ring are centred on roll 0, unlike an interval whorl, which starts at 0
    // and runs upward.
    const float afRolls[] = {-1.0f / 3.0f, 0.0f, 1.0f / 3.0f};
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(m_aPlacements[i].m_fPosition, i < 3 ? 0.0f : 1.0f) << i;
        EXPECT_NEAR(m_aPlacements[i].m_fRoll, afRolls[i % 3], 1e-6f) << i;
    }
}
