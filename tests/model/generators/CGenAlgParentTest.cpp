/*
 * Checks the mode that puts its children at the parent's start with position, coordinate and roll
 * all 0. The count is an absolute part plus a part relative to length, and each record carries a
 * flag for parent generation. First, Last and the parent's edit have no influence.
 */
#include "model/generators/CGenAlgParent.h"

#include "framework/CSplineProperty.h"
#include "model/generators/SChildPlacement.h"
#include "tests/model/generators/AlgorithmTestFixture.h"

#include <gtest/gtest.h>

// Draws from the placement cursor: Absolute and Relative only; the children take none.

namespace
{
constexpr int knParentMode = 9;

using CGenAlgParentTest = CAlgorithmTest<CGenAlgParent, knParentMode>;
} // namespace

TEST_F(CGenAlgParentTest, PlacesOneChildAtTheParentsStart)
{
    SetRange(0.3f, 0.7f);
    EXPECT_FALSE(Generate());
    EXPECT_EQ(m_fFirst, -1.0f);
    EXPECT_EQ(m_fLast, -1.0f);
    ASSERT_EQ(m_aPlacements.size(), 1u);
    const SChildPlacement& placement = m_aPlacements[0];
    EXPECT_EQ(placement.m_fPosition, 0.0f);
    EXPECT_EQ(placement.m_fCurveCoordinate, 0.0f);
    EXPECT_EQ(placement.m_fRoll, 0.0f);
    EXPECT_EQ(placement.m_uFlags, SChildPlacement::kuFlagParentGeneration);
    EXPECT_EQ(placement.m_pGenerator, &m_generator);
    EXPECT_EQ(placement.m_fSizeScalar, 1.0f);
}

TEST_F(CGenAlgParentTest, CountsTheAbsoluteAndTheRelativePartApart)
{
    // trunc(2.4 + 0.5) + trunc(0.5 x 3) = 2 + 1.
    SetValue(u"Generation:Parent:Absolute", 2.4f);
    // Cutting the sum instead would give trunc(2.4 + 0.5 + 1.5) = 4, so a result of 3 shows that
    // each part is cut on its own.
    SetValue(u"Generation:Parent:+ Relative", 0.5f);
    Generate(3.0f);
    EXPECT_EQ(m_aPlacements.size(), 3u);
}

TEST_F(CGenAlgParentTest, ChildrenTakeNoPlacementDraw)
{
    // Pruning reads draws 3 (0.844266, above 0.7: removed) and 4 (0.602763: kept).
    SetValue(u"Generation:Parent:Absolute", 2.0f);
    // Were a position or roll drawn per child, pruning would read later entries and the removed
    // and kept children would change.
    SetValue(u"Generation:Pruning", 0.7f);
    Generate();
    ASSERT_EQ(m_aPlacements.size(), 2u);
    EXPECT_TRUE(m_aPlacements[0].IsRemoved());
    EXPECT_FALSE(m_aPlacements[1].IsRemoved());
}

TEST_F(CGenAlgParentTest, IgnoresTheEditAndNeedsALength)
{
    SetValue(u"Generation:Parent:Absolute", 0.0f);
    m_parent.SetNumberOfChildrenEdit(2);
    // No child is placed, but the run counts as normal and returns false; the missing length below
    // returns true.
    EXPECT_FALSE(Generate());
    EXPECT_TRUE(m_aPlacements.empty());
    SetValue(u"Generation:Parent:Absolute", 1.0f);
    EXPECT_TRUE(Generate(0.0f));
    EXPECT_TRUE(m_aPlacements.empty());
}
