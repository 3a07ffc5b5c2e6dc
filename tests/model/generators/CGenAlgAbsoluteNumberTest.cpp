/*
 * Checks where the absolute-number algorithm puts children on a parent and how it rolls them,
 * against numbers worked out from the fixed random table. The fixture builds a template, a
 * generator and a parent; a test then edits properties or the parent, calls Generate and reads the
 * placement list. Rolls are in turns, so 1/3 is a third of a circle. One draw more or fewer ahead
 * of a child would shift its expected position and jitter.
 */
#include "model/generators/CGenAlgAbsoluteNumber.h"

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
constexpr int knAbsoluteMode = 3;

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
    bool Generate(float fLength = 10.0f)
    {
        return m_pAbsolute->Generate(std::uint32_t(m_generator.GetGenerationSeed()), 0, m_aPlacements, fLength,
                                     &m_parent, &m_fFirst, &m_fLast);
    }

    CCaptureConsoleApp m_app;
    CPlacementTestNode m_template;
    // Takes the template's address, so the template is declared above it: members are built in
    // declaration order and destroyed in reverse, which also keeps the console capture alive until
    // the generator is gone.
    CGenerator m_generator{nullptr, &m_template};
    CGenAlgAbsoluteNumber* m_pAbsolute = nullptr;
    CPlacementTestNode m_parent;
    CGenerator::PlacementList m_aPlacements;
    // Starts outside 0 to 1, so a later 0 must have been written by Generate.
    float m_fFirst = -1.0f;
    float m_fLast = -1.0f;
};
} // namespace

TEST_F(CGenAlgAbsoluteNumberTest, FansNumberChildrenCentredOnRoll)
{
    Spline(u"Generation:Absolute:Number")->SetValue(3.0f);
    EXPECT_FALSE(Generate());
    EXPECT_EQ(m_fFirst, 0.0f);
    EXPECT_EQ(m_fLast, 1.0f);
    // Draws: Number 1, Favor splits 2, Roll 3, Sweep 4 (Jumble has no variance), then per child
    // position and jitter.
    const float afPositions[] = {0.857f, 0.847f, 0.232f};
    // Child i of n gets i / n - (n - 1) / (2n), so three children sit at 0, 1/3 and 2/3, each less
    // 1/3.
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

TEST_F(CGenAlgAbsoluteNumberTest, JumbleShiftsEachRollByItsOwnDraw)
{
    Spline(u"Generation:Absolute:Number")->SetValue(2.0f);
    Spline(u"Generation:Absolute:Jumble")->SetValue(0.4f);
    Spline(u"Generation:Absolute:Roll")->SetValue(0.1f);
    Generate();
    // Jitters 0.544883 and 0.423655 on bases 0 and 0.5, then centred and turned by Roll.
    ASSERT_EQ(m_aPlacements.size(), 2u);
    // A jitter r adds (0.8 r - 0.4) / 2, giving 0.0179532 and 0.4694620. Their midpoint 0.2437076
    // is taken off and Roll added, so both rolls lie equally far from 0.1.
    EXPECT_NEAR(m_aPlacements[0].m_fRoll, -0.1257544f, 1e-6f);
    EXPECT_NEAR(m_aPlacements[1].m_fRoll, 0.3257544f, 1e-6f);
}

TEST_F(CGenAlgAbsoluteNumberTest, ForkedParentGetsMoreChildren)
{
    m_parent.m_nForks = 2;
    m_parent.m_fForkPosition = 0.5f;
    Spline(u"Generation:Absolute:Number")->SetValue(4.0f);
    Generate();
    // 4 x (0.5 + 2 x 0.5) = 6 children. The spacing stays a quarter turn, from the unforked count,
    // and the centring shift is (6 - 1) / (2 x 4) = 0.625.
    ASSERT_EQ(m_aPlacements.size(), 6u);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_NEAR(m_aPlacements[i].m_fRoll, float(i) / 4.0f - 0.625f, 1e-6f) << i;
}

TEST_F(CGenAlgAbsoluteNumberTest, NegativeEditLeavesNoChildren)
{
    Spline(u"Generation:Absolute:Number")->SetValue(3.0f);
    m_parent.SetNumberOfChildrenEdit(-5);
    // 3 - 5 is below zero and gives an empty list; the false result marks that as a normal
    // outcome.
    EXPECT_FALSE(Generate());
    EXPECT_TRUE(m_aPlacements.empty());
}

TEST_F(CGenAlgAbsoluteNumberTest, EditAddsChildren)
{
    Spline(u"Generation:Absolute:Number")->SetValue(1.0f);
    m_parent.SetNumberOfChildrenEdit(2);
    Generate();
    EXPECT_EQ(m_aPlacements.size(), 3u);
}

TEST_F(CGenAlgAbsoluteNumberTest, AlignsEachChildOrTheGroup)
{
    // Below 0.5 the parent's frame lies on its side; from 0.5 on its second axis points up.
    m_parent.m_fFrameSplit = 0.5f;
    m_parent.m_matFrameAbove.SetRow(1, SVector3(0.0f, 0.0f, 1.0f));
    m_parent.m_matFrameAbove.SetRow(2, SVector3(0.0f, -1.0f, 0.0f));
    const float fSideRoll = m_pAbsolute->ComputeAlignRoll(0.0f, &m_parent);
    // Both checks are preconditions: if the two halves of the parent gave equal align rolls, the
    // two styles could not be told apart below.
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

    m_aPlacements.clear();
    Property(u"Generation:Absolute:Align style")->SetInt(1);
    Generate();
    ASSERT_EQ(m_aPlacements.size(), 3u);
    // One align roll, that of the frame on its side, turns the whole fan, so the two children past
    // 0.5 get it as well.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(m_aPlacements[i].m_fRoll, float(i) / 3.0f - 1.0f / 3.0f + fSideRoll, 1e-6f) << i;
}

TEST_F(CGenAlgAbsoluteNumberTest, FavorWithoutSplitWeightsDrawsEveryPosition)
{
    Spline(u"Generation:Absolute:Number")->SetValue(3.0f);
    Spline(u"Generation:Absolute:Favor splits")->SetValue(0.5f);
    Generate();
    // The same positions as without Favor splits: falling back must not use up a draw first, or
    // the first child would read 0.544883 and land at 0.544.
    const float afPositions[] = {0.857f, 0.847f, 0.232f};
    ASSERT_EQ(m_aPlacements.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(m_aPlacements[i].m_fPosition, afPositions[i]) << i;
}
