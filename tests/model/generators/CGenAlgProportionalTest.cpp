/*
 * Checks the mode whose number of children is scaled by the parent's length over the nominal
 * length of the parent's generator. Two generators take part: m_generator owns the algorithm,
 * while m_parentGenerator only supplies the nominal length. CountFor runs one placement and
 * returns the count, from which the tests read the scaling, the special factors and the effect of
 * the parent's edit.
 */
#include "model/generators/CGenAlgProportional.h"

#include "framework/CSplineProperty.h"
#include "model/generators/CGenerator.h"
#include "model/generators/SChildPlacement.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/model/PlacementTestNode.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
constexpr int knProportionalMode = 1;

class CGenAlgProportionalTest : public ::testing::Test
{
protected:
    CGenAlgProportionalTest()
    {
        PreparePlacementGenerator(m_generator);
        // The cast is unchecked, so the mode number must name the proportional algorithm.
        m_pProportional = static_cast<CGenAlgProportional*>(m_generator.GetAlgorithm(knProportionalMode));
        m_generator.FindProperty(u"Generation:Proportional:Align")->SetBool(false);
        m_generator.Refresh();
        // The parent's generator makes nodes 10 long.
        m_parentTemplate.m_fNominalLength = 10.0f;
        m_parent.SetGenerator(&m_parentGenerator);
    }
    // This body runs before any member is destroyed, so the parent no longer points at
    // m_parentGenerator when that goes.
    ~CGenAlgProportionalTest() override { m_parent.SetGenerator(nullptr); }

    // A negative fHandedLength means the parent's own length is passed on. The two differ only
    // where a test needs an argument that disagrees with the parent.
    size_t CountFor(float fParentLength, float fHandedLength = -1.0f)
    {
        m_parent.m_fLength = fParentLength;
        m_aPlacements.clear();
        m_pProportional->Generate(std::uint32_t(m_generator.GetGenerationSeed()), 0, m_aPlacements,
                                  fHandedLength < 0.0f ? fParentLength : fHandedLength, &m_parent, nullptr, nullptr);
        return m_aPlacements.size();
    }

    CCaptureConsoleApp m_app;
    CPlacementTestNode m_template;
    CGenerator m_generator{nullptr, &m_template};
    CGenAlgProportional* m_pProportional = nullptr;
    CPlacementTestNode m_parentTemplate;
    CGenerator m_parentGenerator{nullptr, &m_parentTemplate};
    CPlacementTestNode m_parent;
    CGenerator::PlacementList m_aPlacements;
};
} // namespace

TEST_F(CGenAlgProportionalTest, ScalesTheNumberByTheParentsShareOfTheNominalLength)
{
    // A rounded Number of 2 is 2.5: trunc(1 x 2.5 + 0.5) = 3 and trunc(0.5 x 2.5 + 0.5) = 1.
    EXPECT_EQ(CountFor(10.0f), 3u);
    EXPECT_EQ(CountFor(5.0f), 1u);
    // trunc(2 x 2.5 + 0.5) = trunc(5.5) = 5.
    EXPECT_EQ(CountFor(20.0f), 5u);
}

TEST_F(CGenAlgProportionalTest, NominalLengthOfZeroCountsAsFactorOne)
{
    // Zero cannot serve as a divisor, so the count is that of a parent of nominal length.
    m_parentTemplate.m_fNominalLength = 0.0f;
    EXPECT_EQ(CountFor(5.0f), 3u);
}

TEST_F(CGenAlgProportionalTest, ParentOfSizeZeroGetsOnlyItsEdit)
{
    m_parent.SetLocalSizeScalar(0.0f);
    m_parent.SetNumberOfChildrenEdit(2);
    // Child placement hands in no length for such a parent; given one, the factor is 0.
    EXPECT_EQ(CountFor(10.0f, 0.0f), 0u);
    // trunc(0 x 2.5 + 0.5) = 0, and the edit adds its 2. With length 0 above, the run ends before
    // the edit is applied.
    EXPECT_EQ(CountFor(10.0f), 2u);
}

TEST_F(CGenAlgProportionalTest, EditAddsToTheScaledCount)
{
    // A negative edit takes children away: 3 - 1 = 2.
    m_parent.SetNumberOfChildrenEdit(-1);
    EXPECT_EQ(CountFor(10.0f), 2u);
}
