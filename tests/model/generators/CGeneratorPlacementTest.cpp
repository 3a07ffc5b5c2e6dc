/*
 * Runs GeneratePlacements on a prepared generator and compares the child records it fills in:
 * position, roll, slot, priority, flags and random id. The fixture keeps the generator, its
 * template node and the parent node together; a test sets properties and node flags, calls Place
 * and reads m_aPlacements. Expected ids and priorities are fixed table draws, so they depend on
 * how many draws the pipeline makes and in what order. Adding, dropping or moving a draw therefore
 * changes the numbers in several tests. Refusals show as an empty list, in some cases with a
 * message in a generator's queue.
 */
#include "model/generators/CGenerator.h"

#include "framework/CSplineProperty.h"
#include "model/CTreeModel.h"
#include "model/generators/SChildPlacement.h"
#include "model/SGenerationMessageQueue.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/model/PlacementTestNode.h"

#include <gtest/gtest.h>

#include <vector>

// Seed 0 and seed offset 0 start the pipeline's cursor at table entry 0: its draws read entries 1,
// 2, ... The classic algorithm draws from cursors of its own; with Frequency 3 it places children
// at 0.857, 0.423 and 0.762 with rolls 0, 1/3 and 2/3.

namespace
{
class CGeneratorPlacementTest : public ::testing::Test
{
protected:
    CGeneratorPlacementTest()
    {
        PreparePlacementGenerator(m_generator);
        // Brings the generator up to date once; the tests set properties later and call Place
        // without another Refresh.
        m_generator.Refresh();
    }

    CSplineProperty* Spline(const char16_t* szKey) { return SplineOf(m_generator, szKey); }
    ZelProperty* Property(const char16_t* szKey) { return m_generator.FindProperty(szKey); }
    // A result of false doesn't mean that nothing was placed: it comes back with three records as
    // well as with an empty list, so the tests look at m_aPlacements too.
    bool Place(bool bBatched = false)
    {
        return m_generator.GeneratePlacements(0, m_aPlacements, m_parent.GetLength(), &m_parent, bBatched);
    }
    // Three splits: a skinny one, one that ends without radius, and a fat break.
    void AddThreeSplits()
    {
        // The arguments are the radius at the bottom, the radius at the end, and the flags for
        // skinny and for fat break. The order of the calls gives the splits slots 0, 1 and 2.
        m_parent.AddSplit(1.0f, 1.0f, true, false);
        m_parent.AddSplit(1.0f, 0.0f, false, false);
        m_parent.AddSplit(1.0f, 1.0f, false, true);
    }

    CCaptureConsoleApp m_app;
    // Declared before the generator that is given its address, and so destroyed after it.
    CPlacementTestNode m_template;
    CGenerator m_generator{nullptr, &m_template};
    CPlacementTestNode m_parent;
    CGenerator::PlacementList m_aPlacements;
};
} // namespace

TEST_F(CGeneratorPlacementTest, WithoutASeedPropertyPlacesNothingAndSucceeds)
{
    // Only a generator without a template has no seed properties.
    CGenerator bare(nullptr, nullptr);
    // Here true goes with an empty list. The fixture's generator has a template, so Place can't
    // serve this case.
    EXPECT_TRUE(bare.GeneratePlacements(0, m_aPlacements, 10.0f, &m_parent, false));
    EXPECT_TRUE(m_aPlacements.empty());
}

TEST_F(CGeneratorPlacementTest, HandDrawnOrBatchedLeafGeneratorsPlaceNothing)
{
    Spline(u"Generation:Frequency")->SetValue(3.0f);
    m_generator.SetHandDrawn(true);
    EXPECT_FALSE(Place());
    EXPECT_TRUE(m_aPlacements.empty());
    // Switched back so that the next refusal can come from the batched leaf flag alone.
    m_generator.SetHandDrawn(false);

    m_template.m_bBatchedLeaf = true;
    EXPECT_FALSE(Place());
    EXPECT_TRUE(m_aPlacements.empty());
    // The batched-leaf node asks for itself.
    Place(true);
    // The two refused calls left the list empty, so all three records come from this call.
    EXPECT_EQ(m_aPlacements.size(), 3u);
}

TEST_F(CGeneratorPlacementTest, GivesEachRecordItsIndexAndARandomId)
{
    Spline(u"Generation:Frequency")->SetValue(3.0f);
    EXPECT_FALSE(Place());
    // One knockout draw per record (entries 1 to 3), then the ids from entries 4 to 6.
    const std::int32_t anIds[] = {1294423680, 1842424960, 1170127360};
    ASSERT_EQ(m_aPlacements.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(m_aPlacements[i].m_nIndex, std::int32_t(i));
        EXPECT_EQ(m_aPlacements[i].m_nRandomId, anIds[i]);
        EXPECT_FALSE(m_aPlacements[i].IsRemoved());
    }
    EXPECT_FLOAT_EQ(m_aPlacements[0].m_fPosition, 0.857f);
}

TEST_F(CGeneratorPlacementTest, KnockoutMarksRecordsRemovedWithoutShiftingTheOthers)
{
    Spline(u"Generation:Frequency")->SetValue(3.0f);
    Spline(u"Generation:Knockout")->SetValue(0.7f);
    Place();
    // Draws 0.592845, 0.715189 and 0.844266: only the first lies below 0.7.
    ASSERT_EQ(m_aPlacements.size(), 3u);
    EXPECT_TRUE(m_aPlacements[0].IsRemoved());
    EXPECT_FALSE(m_aPlacements[1].IsRemoved());
    EXPECT_FALSE(m_aPlacements[2].IsRemoved());
    const std::int32_t anIds[] = {1294423680, 1842424960, 1170127360};
    const float afPositions[] = {0.857f, 0.423f, 0.762f};
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        // The ids equal those of the run without knockout: a removed record still takes its id
        // draw, so knocking one out doesn't give its neighbours new ids.
        EXPECT_EQ(m_aPlacements[i].m_nRandomId, anIds[i]);
        EXPECT_FLOAT_EQ(m_aPlacements[i].m_fPosition, afPositions[i]);
    }
}

TEST_F(CGeneratorPlacementTest, OptimalSeedStyleDrawsIdsIndependentlyOfKnockout)
{
    Spline(u"Generation:Frequency")->SetValue(3.0f);
    Property(u"Random Seeds:Style")->SetInt(1);
    Place();
    // These come from entries 1 to 3 of the table, as if the knockout had drawn nothing. An id is
    // the draw scaled by 2^31: 0.592845 * 2147483648 is about 1273125000.
    const std::int32_t anIds[] = {1273124992, 1535856640, 1813047424};
    ASSERT_EQ(m_aPlacements.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(m_aPlacements[i].m_nRandomId, anIds[i]) << i;
}

TEST_F(CGeneratorPlacementTest, RotationAndPositionOffsetsMoveEveryRecord)
{
    Spline(u"Generation:Frequency")->SetValue(3.0f);
    Spline(u"Generation:Shared:Rotation")->SetValue(0.25f);
    Spline(u"Generation:Shared:Position")->SetValue(0.1f);
    Place();
    // Both offsets are plain sums on top of the algorithm's result: position 0.857 + 0.1 gives
    // 0.957, and roll 1/3 + 0.25 gives 0.5833.
    const float afPositions[] = {0.957f, 0.523f, 0.862f};
    const float afRolls[] = {0.25f, 0.25f + 1.0f / 3.0f, 0.25f + 2.0f / 3.0f};
    ASSERT_EQ(m_aPlacements.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(m_aPlacements[i].m_fPosition, afPositions[i], 1e-6f);
        EXPECT_NEAR(m_aPlacements[i].m_fRoll, afRolls[i], 1e-6f);
        // The curve coordinate stays where the algorithm put it.
        EXPECT_NEAR(m_aPlacements[i].m_fCurveCoordinate, afPositions[i] - 0.1f, 1e-6f);
    }
}

TEST_F(CGeneratorPlacementTest, ClippingRemovesRecordsOutsideTheWidenedRangeButNotExtensions)
{
    Spline(u"Generation:Frequency")->SetValue(3.0f);
    Spline(u"Generation:First")->SetValue(0.2f);
    Spline(u"Generation:Last")->SetValue(0.8f);
    Spline(u"Generation:Shared:Position")->SetValue(0.2f);
    CSplineProperty* pClip = Spline(u"Generation:Shared:Boundaries:Clip");
    // Widens the range from First to Last by 0.1 on both sides. Record 2 lands at 0.8572 and
    // survives for that reason alone, as it lies past 0.8.
    pClip->SetValue(0.1f);
    pClip->SetOption(CSplineProperty::kEnableState, true);
    m_parent.AddSplit(1.0f, 1.0f, true, false);
    Property(u"Generation:Shared:Extend parent")->SetInt(1);
    Place();
    // 0.2 + 0.6 u + 0.2 against [0.1, 0.9]: 0.9142, 0.6538 and 0.8572; the extension sits at 1.2.
    ASSERT_EQ(m_aPlacements.size(), 4u);
    EXPECT_TRUE(m_aPlacements[0].IsRemoved());
    EXPECT_FALSE(m_aPlacements[1].IsRemoved());
    EXPECT_FALSE(m_aPlacements[2].IsRemoved());
    // The extension follows the algorithm's records. It starts at the parent's end, 1, and the
    // position offset moves it to 1.2; clipping passes it by although that lies outside the range.
    EXPECT_TRUE(m_aPlacements[3].IsExclusive());
    EXPECT_NEAR(m_aPlacements[3].m_fPosition, 1.2f, 1e-6f);
    EXPECT_FALSE(m_aPlacements[3].IsRemoved());
}

TEST_F(CGeneratorPlacementTest, ExtensionQualifiesSplitsByType)
{
    struct SCase
    {
        int m_nExtend;
        bool m_bFoliage;
        std::vector<int> m_anSlots;
    };
    // Split 1 ends with radius 0, and none of these choices takes it. Foliage drops the fat break
    // in slot 2: choice 1 goes from {0, 2} to {0} and choice 6 from {2} to nothing. Choice 7 takes
    // the bottom and has a test of its own.
    const SCase aCases[] = {
        {1, false, {0, 2}}, {2, false, {0}}, {3, false, {}}, {4, false, {0}}, {5, false, {2}},
        {6, false, {2}},    {8, false, {0}}, {1, true, {0}}, {6, true, {}},   {0, false, {}},
    };
    // Added once before the loop: the parent serves all cases, and further splits would take slots
    // of their own.
    AddThreeSplits();
    // No children of the algorithm's own.
    Spline(u"Generation:Frequency")->SetValue(0.0f);
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << "extend " << c.m_nExtend << " foliage " << c.m_bFoliage);
        Property(u"Generation:Shared:Extend parent")->SetInt(c.m_nExtend);
        m_template.m_bFoliage = c.m_bFoliage;
        // The list is a member of the fixture, so the records of the case before have to go before
        // slots are collected.
        m_aPlacements.clear();
        Place();
        std::vector<int> anSlots;
        for (const SChildPlacement& placement : m_aPlacements)
            anSlots.push_back(placement.m_nSlot);
        EXPECT_EQ(anSlots, c.m_anSlots);
    }
}

TEST_F(CGeneratorPlacementTest, ExtensionsFanTheirCountAroundTheSplitEnd)
{
    AddThreeSplits();
    Spline(u"Generation:Frequency")->SetValue(0.0f);
    // The count spreads the rolls evenly from 0 up to 1: with 2 they are 0/2 and 1/2.
    Spline(u"Generation:Shared:Extend parent:Count")->SetValue(2.0f);
    Property(u"Generation:Shared:Extend parent")->SetInt(1);
    Place();
    // One priority per qualifying split (entries 1 and 2), then the ids from entry 3 on.
    struct SExpected
    {
        int m_nSlot;
        float m_fRoll;
        float m_fPriority;
        std::int32_t m_nRandomId;
    };
    // Both children of a split share its priority draw but have ids of their own. Two priorities
    // are drawn first, so the ids come from entries 3 to 6; the last three are the ids that the
    // three-record tests above get from entries 4 to 6.
    const SExpected aExpected[] = {
        {0, 0.0f, 0.592845f, 1813047424},
        {0, 0.5f, 0.592845f, 1294423680},
        {2, 0.0f, 0.715189f, 1842424960},
        {2, 0.5f, 0.715189f, 1170127360},
    };
    ASSERT_EQ(m_aPlacements.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const SChildPlacement& placement = m_aPlacements[i];
        EXPECT_EQ(placement.m_nSlot, aExpected[i].m_nSlot);
        EXPECT_EQ(placement.m_fRoll, aExpected[i].m_fRoll);
        EXPECT_EQ(placement.m_fPriority, aExpected[i].m_fPriority);
        EXPECT_EQ(placement.m_nRandomId, aExpected[i].m_nRandomId);
        EXPECT_EQ(placement.m_fPosition, 1.0f);
        EXPECT_EQ(placement.m_fCurveCoordinate, 1.0f);
        // The sibling flag is set because a split got more than one child; the single bottom
        // extension in the next test has the exclusive flag alone.
        EXPECT_EQ(placement.m_uFlags, SChildPlacement::kuFlagExclusive | SChildPlacement::kuFlagSiblingExtensions);
    }
}

TEST_F(CGeneratorPlacementTest, BottomExtensionTakesTheBottomSlot)
{
    // The end radius of 0 doesn't matter here, as choice 7 goes by the bottom radius of 0.5.
    m_parent.AddSplit(0.5f, 0.0f, true, false);
    Spline(u"Generation:Frequency")->SetValue(0.0f);
    Property(u"Generation:Shared:Extend parent")->SetInt(7);
    Place();
    ASSERT_EQ(m_aPlacements.size(), 1u);
    EXPECT_EQ(m_aPlacements[0].m_nSlot, SChildPlacement::knSlotBottom);
    EXPECT_EQ(m_aPlacements[0].m_fPosition, 0.0f);
    EXPECT_EQ(m_aPlacements[0].m_uFlags, SChildPlacement::kuFlagExclusive);
    EXPECT_EQ(m_aPlacements[0].m_fPriority, 0.592845f);

    // A bottom without radius takes none.
    m_parent.m_aSplits.front().m_aSamples.front().m_fRadius = 0.0f;
    m_aPlacements.clear();
    Place();
    EXPECT_TRUE(m_aPlacements.empty());
}

TEST_F(CGeneratorPlacementTest, TemplateWithoutAlgorithmGetsOneChildAtItsDefaultPosition)
{
    // With this flag the algorithm's children don't appear: Frequency 3 would place three, yet one
    // record comes out.
    m_template.m_bRestricted = true;
    m_template.m_fDefaultChildPosition = 0.0f;
    Spline(u"Generation:Frequency")->SetValue(3.0f);
    // Knockout does not apply to it.
    Spline(u"Generation:Knockout")->SetValue(1.0f);
    Place();
    ASSERT_EQ(m_aPlacements.size(), 1u);
    const SChildPlacement& placement = m_aPlacements[0];
    EXPECT_EQ(placement.m_fPosition, 0.0f);
    EXPECT_EQ(placement.m_fCurveCoordinate, 0.0f);
    EXPECT_EQ(placement.m_nSlot, SChildPlacement::knSlotTemplateDefault);
    EXPECT_EQ(placement.m_fPriority, 0.592845f);
    // Entry 1 gave the priority and entry 2 the id, so no knockout draw came between them.
    EXPECT_EQ(placement.m_nRandomId, 1535856640);
    EXPECT_FALSE(placement.IsRemoved());
}

TEST_F(CGeneratorPlacementTest, BaseGeneratorOffTheRootPostsAMessage)
{
    // A base generator places nothing on a parent other than the tree root, and m_parent isn't
    // marked as one.
    m_template.m_bBase = true;
    Spline(u"Generation:Frequency")->SetValue(3.0f);
    Place();
    EXPECT_TRUE(m_aPlacements.empty());
    const SGenerationMessageQueue& queue = *m_generator.GetMessageQueue();
    // Stops the test before an empty outer list is indexed; the size check that follows does the
    // same for the inner list.
    ASSERT_FALSE(queue.m_aThreadLists.empty());
    ASSERT_EQ(queue.m_aThreadLists[0].size(), 1u);
    EXPECT_EQ(queue.m_aThreadLists[0][0].m_nMessage, 109);
    EXPECT_EQ(queue.m_aThreadLists[0][0].m_pObject, &m_generator);
}

TEST_F(CGeneratorPlacementTest, BatchedPlacementOnABaseFollowsTheBase)
{
    m_parent.m_bBase = true;
    // Both children sit at the parent's own absolute place, 0.3, rather than at places of the
    // algorithm, and their curve coordinate is 0.
    m_parent.m_fAbsoluteStartPercent = 0.3f;
    Spline(u"Generation:Frequency")->SetValue(2.0f);
    Place(true);
    ASSERT_EQ(m_aPlacements.size(), 2u);
    for (const SChildPlacement& placement : m_aPlacements)
    {
        EXPECT_EQ(placement.m_fPosition, 0.3f);
        EXPECT_EQ(placement.m_fCurveCoordinate, 0.0f);
    }
}

TEST_F(CGeneratorPlacementTest, BaseGeneratorWaitsForReferenceGeneratorsItMatches)
{
    // The templates are declared before the model, so they outlive the generators it creates.
    CPlacementTestNode baseTemplate;
    baseTemplate.m_bBase = true;
    // On its own this flag leads to one child at the default position, so the empty list below
    // comes from the wait for the reference generator.
    baseTemplate.m_bRestricted = true;
    CPlacementTestNode referenceTemplate;
    referenceTemplate.m_bBaseReference = true;
    CTreeModel model;
    CGenerator* pBase = model.CreateGenerator(&baseTemplate);
    PreparePlacementGenerator(*pBase);
    // The filters below are compared with this name: "Trunk*" matches "Trunk base", "Leaf*"
    // doesn't.
    pBase->SetName(QStringLiteral("Trunk base"));
    CGenerator* pMatching = model.CreateGenerator(&referenceTemplate);
    CGenerator* pOther = model.CreateGenerator(&referenceTemplate);
    pOther->CreateProperty(QStringLiteral("Settings:Base filter"), PT_STRING, 1)->SetString(QStringLiteral("Leaf*"));
    pMatching->CreateProperty(QStringLiteral("Settings:Base filter"), PT_STRING, 1)
        ->SetString(QStringLiteral("Trunk*"));
    CPlacementTestNode root;
    // Marked as the root so that message 109, for a base off the root, isn't posted and the base's
    // own queue stays empty.
    root.m_bTreeRoot = true;

    pBase->GeneratePlacements(0, m_aPlacements, 10.0f, &root, false);
    EXPECT_TRUE(m_aPlacements.empty());
    // Only the generator whose filter matches is asked, and it has not computed this pass yet.
    const auto& aMatching = pMatching->GetMessageQueue()->m_aThreadLists[0];
    ASSERT_EQ(aMatching.size(), 1u);
    EXPECT_EQ(aMatching[0].m_nMessage, 110);
    EXPECT_EQ(aMatching[0].m_pObject, pMatching);
    EXPECT_TRUE(pOther->GetMessageQueue()->m_aThreadLists[0].empty());
    EXPECT_TRUE(pBase->GetMessageQueue()->m_aThreadLists[0].empty());
}
