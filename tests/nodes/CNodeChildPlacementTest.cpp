/*
 * Checks how CNode::GenerateChildren turns the placements of linked generators into child nodes. A
 * model holds a parent generator and a child generator joined by a link, and each test sets
 * properties, refreshes the generator and lets the parent place its children. Two things on the
 * parent decide whether anything happens: the NS_CHILDREN_DIRTY state and the set of generators
 * that have already placed. The tests follow this through reuse and deletion of children, removed
 * nodes, extensions of the parent, passes and seeding.
 */
#include "nodes/CNode.h"

#include "framework/CSplineProperty.h"
#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"
#include "model/generators/SChildPlacement.h"
#include "model/generators/CLink.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/model/PlacementTestNode.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

// Child generators place with seed 0: a classic Frequency of n puts children at 0.857, 0.423,
// 0.762, ... with rolls i / n, and the pipeline's ids start at table entry n + 1.

namespace
{
class CNodeChildPlacementTest : public ::testing::Test
{
protected:
    CNodeChildPlacementTest()
    {
        // The generator comes first, then a node made by it and added to it, then the link.
        // GenerateChildren finds the child generator through the links of the parent's generator,
        // so without the link nothing would be placed.
        m_pParentGenerator = NewGenerator(&m_parentTemplate);
        m_pParent = static_cast<CPlacementTestNode*>(m_pParentGenerator->CreateNode());
        m_pParentGenerator->AddNode(m_pParent);
        m_pChildGenerator = NewGenerator(&m_childTemplate);
        m_model.CreateLink(m_pParentGenerator, m_pChildGenerator);
    }

    CGenerator* NewGenerator(CPlacementTestNode* pTemplate)
    {
        CGenerator* pGenerator = m_model.CreateGenerator(pTemplate);
        PreparePlacementGenerator(*pGenerator);
        // Property changes take effect through Refresh, so it follows the preparation, and tests
        // that set properties directly call it again.
        pGenerator->Refresh();
        return pGenerator;
    }
    static void SetFrequency(CGenerator* pGenerator, float fFrequency)
    {
        SplineOf(*pGenerator, u"Generation:Frequency")->SetValue(fFrequency);
        pGenerator->Refresh();
    }
    // What a new compute does before it places children again.
    void Regenerate(int nPass = 0)
    {
        // Both steps are needed. Invalidate marks the parent as due, but a generator still in the
        // set is skipped, and a parent that is not due places nothing even with an empty set.
        m_pParent->m_setGeneratedBy.clear();
        m_pParent->Invalidate();
        m_pParent->GenerateChildren(nPass);
    }
    // The parent's child nodes in list order.
    std::vector<CPlacementTestNode*> Children() const
    {
        // A copy of the list, so it keeps its size and order when the parent changes later. The
        // pointers are not owned and dangle once a child is deleted.
        std::vector<CPlacementTestNode*> apChildren;
        for (ZelDisplayObject* pObject : m_pParent->GetChildList())
            apChildren.push_back(static_cast<CPlacementTestNode*>(pObject));
        return apChildren;
    }

    // Declared first, so console capture is running before the other members are built and until
    // they are gone.
    CCaptureConsoleApp m_app;
    CPlacementTestNode m_parentTemplate;
    CPlacementTestNode m_childTemplate;
    CPlacementTestNode m_otherTemplate;
    // Templates outlive the model, which deletes their generators.
    std::array<CPlacementTestNode, 6> m_aSpareTemplates;
    CTreeModel m_model;
    CGenerator* m_pParentGenerator = nullptr;
    CGenerator* m_pChildGenerator = nullptr;
    CPlacementTestNode* m_pParent = nullptr;
};
} // namespace

TEST_F(CNodeChildPlacementTest, MakesOneChildPerPlacementWithItsValues)
{
    SetFrequency(m_pChildGenerator, 3.0f);
    // The parent is new and no generator has placed on it yet, so Invalidate is enough and the set
    // needs no clearing.
    m_pParent->Invalidate();
    m_pParent->GenerateChildren(0);

    const float afPositions[] = {0.857f, 0.423f, 0.762f};
    const std::uint32_t auIds[] = {1294423680u, 1842424960u, 1170127360u};
    const std::vector<CPlacementTestNode*> apChildren = Children();
    ASSERT_EQ(apChildren.size(), 3u);
    EXPECT_EQ(m_pChildGenerator->GetNodeCount(), 3);
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        CPlacementTestNode* pChild = apChildren[i];
        EXPECT_EQ(pChild->GetGenerator(), m_pChildGenerator);
        EXPECT_EQ(pChild->GetParentNode(), m_pParent);
        EXPECT_EQ(pChild->GetSeedId(), std::uint32_t(i));
        EXPECT_FLOAT_EQ(pChild->m_fAbsoluteStartPercent, afPositions[i]);
        EXPECT_FLOAT_EQ(pChild->m_fRelativeStartPercent, afPositions[i]);
        EXPECT_FLOAT_EQ(pChild->m_fRelativeStartPercentForParentCurve, afPositions[i]);
        EXPECT_FLOAT_EQ(pChild->m_fAngleStartPercent, float(i) / 3.0f);
        // The ids differ from the seed ids, which are just the index; children of a branch parent
        // can be seeded from the former.
        EXPECT_EQ(pChild->m_nPlacementId, auIds[i]);
        EXPECT_EQ(pChild->m_nPlacementCode, 2u);
        EXPECT_EQ(pChild->m_nSplitSlot, 0);
        EXPECT_EQ(pChild->m_nAnchorIndex, -1);
        EXPECT_EQ(pChild->m_nHitIndex, -1);
        EXPECT_EQ(pChild->m_fLocalSizeScalar, 1.0f);
        EXPECT_FALSE(pChild->IsRemoved());
        EXPECT_FALSE(pChild->TestState(CNode::NS_EXTENSION));
        EXPECT_TRUE(pChild->TestState(CNode::NS_STRUCTURE_DIRTY));
    }
    // After a successful placement the parent is no longer due and has noted the generator, which
    // is what blocks a second placement.
    EXPECT_FALSE(m_pParent->TestState(CNode::NS_CHILDREN_DIRTY));
    EXPECT_EQ(m_pParent->m_setGeneratedBy.count(m_pChildGenerator), 1u);
}

TEST_F(CNodeChildPlacementTest, PlacesAGeneratorOnceUntilTheParentIsInvalidated)
{
    SetFrequency(m_pChildGenerator, 2.0f);
    m_pParent->Invalidate();
    m_pParent->GenerateChildren(0);
    ASSERT_EQ(Children().size(), 2u);
    EXPECT_FALSE(m_pParent->TestState(CNode::NS_CHILDREN_DIRTY));
    // The new frequency alone changes nothing: the parent is not due, so the next call leaves the
    // two children in place.
    SetFrequency(m_pChildGenerator, 4.0f);
    m_pParent->GenerateChildren(0);
    EXPECT_EQ(Children().size(), 2u);
    // Invalidated but already placed by this generator: still nothing new.
    m_pParent->Invalidate();
    m_pParent->GenerateChildren(0);
    EXPECT_EQ(Children().size(), 2u);
    Regenerate();
    EXPECT_EQ(Children().size(), 4u);
}

TEST_F(CNodeChildPlacementTest, ReusesChildrenByIndexAndDeletesTheRest)
{
    SetFrequency(m_pChildGenerator, 5.0f);
    Regenerate();
    const std::vector<CPlacementTestNode*> apBefore = Children();
    ASSERT_EQ(apBefore.size(), 5u);

    SetFrequency(m_pChildGenerator, 3.0f);
    Regenerate();
    const std::vector<CPlacementTestNode*> apAfter = Children();
    ASSERT_EQ(apAfter.size(), 3u);
    // Only the first three old pointers are compared, because the last two nodes are deleted by
    // now. Matching is by index, so children 0 to 2 survive when the count drops from 5 to 3. The
    // angle of child 1 moves from 1 / 5 to 1 / 3.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(apAfter[i], apBefore[i]) << i;
    EXPECT_EQ(m_pChildGenerator->GetNodeCount(), 3);
    // Reused nodes take the new values.
    EXPECT_FLOAT_EQ(apAfter[1]->m_fAngleStartPercent, 1.0f / 3.0f);
}

TEST_F(CNodeChildPlacementTest, HandDrawnGeneratorKeepsItsChildren)
{
    SetFrequency(m_pChildGenerator, 4.0f);
    Regenerate();
    const std::vector<CPlacementTestNode*> apBefore = Children();
    ASSERT_EQ(apBefore.size(), 4u);
    // New children start with this state set, so it is cleared to make the later check prove that
    // the second run marked them again.
    for (CPlacementTestNode* pChild : apBefore)
        pChild->SetState(CNode::NS_STRUCTURE_DIRTY, false);

    m_pChildGenerator->SetHandDrawn(true);
    Regenerate();
    const std::vector<CPlacementTestNode*> apAfter = Children();
    EXPECT_EQ(apAfter, apBefore);
    for (CPlacementTestNode* pChild : apAfter)
        EXPECT_TRUE(pChild->TestState(CNode::NS_STRUCTURE_DIRTY));
}

TEST_F(CNodeChildPlacementTest, NewChildrenJoinTheEndOfTheirGeneratorsRun)
{
    CGenerator* pOther = NewGenerator(&m_otherTemplate);
    m_model.CreateLink(m_pParentGenerator, pOther);
    SetFrequency(m_pChildGenerator, 1.0f);
    SetFrequency(pOther, 2.0f);
    Regenerate();
    // The list holds one child of the first generator followed by two of the other. The two
    // additional ones go in behind the first child rather than at the end of the list, and seed
    // ids count separately for each generator.
    SetFrequency(m_pChildGenerator, 3.0f);
    Regenerate();
    std::vector<CGenerator*> apGenerators;
    for (CPlacementTestNode* pChild : Children())
        apGenerators.push_back(pChild->GetGenerator());
    EXPECT_EQ(apGenerators, (std::vector<CGenerator*>{m_pChildGenerator, m_pChildGenerator, m_pChildGenerator,
                                                      pOther, pOther}));
    std::vector<std::uint32_t> auSeedIds;
    for (CPlacementTestNode* pChild : Children())
        auSeedIds.push_back(pChild->GetSeedId());
    EXPECT_EQ(auSeedIds, (std::vector<std::uint32_t>{0, 1, 2, 0, 1}));
}

TEST_F(CNodeChildPlacementTest, ParentWithoutLinksLosesItsChildren)
{
    SetFrequency(m_pChildGenerator, 3.0f);
    Regenerate();
    ASSERT_EQ(Children().size(), 3u);
    std::vector<CLink*> apLinks;
    m_model.GetLinksFrom(m_pParentGenerator, apLinks);
    ASSERT_EQ(apLinks.size(), 1u);
    // With both ends cleared the link no longer leads from the parent's generator, so the next run
    // finds no generator to place and deletes the three children.
    apLinks.front()->SetTarget(nullptr);
    apLinks.front()->SetSource(nullptr);
    Regenerate();
    EXPECT_TRUE(Children().empty());
    EXPECT_EQ(m_pChildGenerator->GetNodeCount(), 0);
    // Nothing is placed, so the parent stays due.
    EXPECT_TRUE(m_pParent->TestState(CNode::NS_CHILDREN_DIRTY));
}

TEST_F(CNodeChildPlacementTest, RemovedParentPlacesNothing)
{
    SetFrequency(m_pChildGenerator, 3.0f);
    // The frequency would give three children; being removed is the only thing that stops them.
    m_pParent->SetRemoved(true);
    Regenerate();
    EXPECT_TRUE(Children().empty());
}

TEST_F(CNodeChildPlacementTest, ParentWithoutAModelHaltsWithAMessage)
{
    CPlacementTestNode looseTemplate;
    CGenerator loose(nullptr, &looseTemplate);
    // This node is never added to its generator, so the test deletes it itself, before the
    // generator and the template go out of scope.
    CPlacementTestNode* pNode = static_cast<CPlacementTestNode*>(loose.CreateNode());
    pNode->Invalidate();
    pNode->GenerateChildren(0);
    EXPECT_EQ(m_app.TakeText(), "<error>Failed to find generation information.  Compute halted.\n");
    // A halted run leaves the parent due, so a later call would try again.
    EXPECT_TRUE(pNode->TestState(CNode::NS_CHILDREN_DIRTY));
    delete pNode;
}

TEST_F(CNodeChildPlacementTest, KnockedOutPlacementsBecomeRemovedNodes)
{
    SetFrequency(m_pChildGenerator, 3.0f);
    // A knocked out placement still yields a node, marked as removed. That keeps the count at 3
    // and the seed ids in step with the placements: the third child has seed id 2 whatever
    // happened to the first.
    SplineOf(*m_pChildGenerator, u"Generation:Knockout")->SetValue(0.7f);
    Regenerate();
    const std::vector<CPlacementTestNode*> apChildren = Children();
    ASSERT_EQ(apChildren.size(), 3u);
    EXPECT_TRUE(apChildren[0]->IsRemoved());
    EXPECT_FALSE(apChildren[1]->IsRemoved());
    EXPECT_FALSE(apChildren[2]->IsRemoved());
    EXPECT_EQ(apChildren[2]->GetSeedId(), 2u);
}

TEST_F(CNodeChildPlacementTest, ChildrenInheritTheParentsSize)
{
    // The local scalar of the child and the one inherited from the parent stay separate and are
    // multiplied on request: 0.5 * 2.0 = 1.0.
    m_pParent->SetLocalSizeScalar(2.0f);
    SetFrequency(m_pChildGenerator, 1.0f);
    SplineOf(*m_pChildGenerator, u"Generation:Size scalar")->SetValue(0.5f);
    Regenerate();
    ASSERT_EQ(Children().size(), 1u);
    CPlacementTestNode* pChild = Children().front();
    EXPECT_EQ(pChild->m_fLocalSizeScalar, 0.5f);
    EXPECT_EQ(pChild->m_fInheritedSizeScalar, 2.0f);
    EXPECT_EQ(pChild->GetSizeScalar(), 1.0f);
}

TEST_F(CNodeChildPlacementTest, ExtensionsCarryTheirSlotAndMarks)
{
    m_pParent->AddSplit(1.0f, 1.0f, true, false);
    m_pParent->SetState(CNode::NS_BRANCH_MARK, true);
    // With no ordinary children, the two nodes found below can only be extensions. They share
    // split slot 0 at position 1.0, and the second of the two gets the angle 1 / 2.
    SetFrequency(m_pChildGenerator, 0.0f);
    m_pChildGenerator->FindProperty(u"Generation:Shared:Extend parent")->SetInt(1);
    SplineOf(*m_pChildGenerator, u"Generation:Shared:Extend parent:Count")->SetValue(2.0f);
    // The two properties above were set directly, so the refresh inside SetFrequency came too
    // early for them.
    m_pChildGenerator->Refresh();
    Regenerate();
    const std::vector<CPlacementTestNode*> apChildren = Children();
    ASSERT_EQ(apChildren.size(), 2u);
    for (CPlacementTestNode* pChild : apChildren)
    {
        EXPECT_TRUE(pChild->TestState(CNode::NS_EXTENSION));
        EXPECT_TRUE(pChild->TestState(CNode::NS_SIBLING_EXTENSIONS));
        EXPECT_TRUE(pChild->TestState(CNode::NS_INHERITED_BRANCH_MARK));
        EXPECT_EQ(pChild->m_nSplitSlot, 0);
        EXPECT_EQ(pChild->m_fAbsoluteStartPercent, 1.0f);
    }
    EXPECT_EQ(apChildren[1]->m_fAngleStartPercent, 0.5f);
}

TEST_F(CNodeChildPlacementTest, ExclusiveSlotGoesToTheHigherPriority)
{
    struct SCase
    {
        std::int32_t m_nFirstSeed;
        std::int32_t m_nSecondSeed;
        bool m_bFirstWins;
    };
    // Priorities 0.592845 for seed 0 and 0.715189 for seed 1; a tie removes the first generator's.
    const SCase aCases[] = {{0, 0, false}, {0, 1, false}, {1, 0, true}};
    // The fixture's own generator is linked to the same parent generator and would otherwise add
    // children to each parent made below.
    SetFrequency(m_pChildGenerator, 0.0f);
    size_t nTemplate = 0;
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.m_nFirstSeed << " against " << c.m_nSecondSeed);
        // Each case takes two spare templates, so three cases use up all six; another case needs a
        // larger array.
        CGenerator* pFirst = NewGenerator(&m_aSpareTemplates[nTemplate++]);
        CGenerator* pSecond = NewGenerator(&m_aSpareTemplates[nTemplate++]);
        // Every case gets a new parent with a single split, so no slot or child is carried over
        // from the case before.
        CPlacementTestNode* pParent = static_cast<CPlacementTestNode*>(m_pParentGenerator->CreateNode());
        m_pParentGenerator->AddNode(pParent);
        pParent->AddSplit(1.0f, 1.0f, true, false);
        for (CGenerator* pGenerator : {pFirst, pSecond})
        {
            pGenerator->FindProperty(u"Random Seeds:Generation")
                ->SetInt(pGenerator == pFirst ? c.m_nFirstSeed : c.m_nSecondSeed);
            pGenerator->FindProperty(u"Generation:Shared:Extend parent")->SetInt(1);
            // Comes after the seed and extension settings because it ends with the refresh that
            // applies them.
            SetFrequency(pGenerator, 0.0f);
            m_model.CreateLink(m_pParentGenerator, pGenerator);
        }
        pParent->Invalidate();
        pParent->GenerateChildren(0);
        // The loser stays in the child list as a removed node, so both children are counted.
        ASSERT_EQ(pParent->GetChildCount(), 2);
        for (ZelDisplayObject* pObject : pParent->GetChildList())
        {
            CNode* pChild = static_cast<CNode*>(pObject);
            // True for the child of the first generator when the first should win, and for the
            // child of the second when it should not. With equal seeds the expected winner is the
            // second, so the first one's child must be removed.
            const bool bWinner = (pChild->GetGenerator() == pFirst) == c.m_bFirstWins;
            EXPECT_EQ(pChild->IsRemoved(), !bWinner);
        }
        pParent->DeleteNode(true, false, false);
        // The next case makes its parent from the same parent generator, so links left in place
        // would let this pair compete there too. The links are collected in a separate vector, so
        // clearing targets does not disturb the loop.
        for (CGenerator* pGenerator : {pFirst, pSecond})
        {
            std::vector<CLink*> apLinks;
            m_model.GetLinksTo(pGenerator, apLinks);
            for (CLink* pLink : apLinks)
                pLink->SetTarget(nullptr);
        }
    }
}

TEST_F(CNodeChildPlacementTest, GeneratorsNotYetDueLeaveTheParentDue)
{
    SetFrequency(m_pChildGenerator, 3.0f);
    m_pChildGenerator->FindProperty(u"Generation:Shared:Pass")->SetInt(3);
    m_pChildGenerator->Refresh();
    m_pChildGenerator->ResetForCompute();
    Regenerate(1);
    EXPECT_TRUE(Children().empty());
    EXPECT_TRUE(m_pParent->TestState(CNode::NS_CHILDREN_DIRTY));
    // A Pass setting of 3 is not due at argument 1 but is at argument 2. No new Invalidate is
    // needed, since the first call left the parent due and the generator unrecorded.
    m_pParent->GenerateChildren(2);
    EXPECT_EQ(Children().size(), 3u);
    EXPECT_FALSE(m_pParent->TestState(CNode::NS_CHILDREN_DIRTY));
}

TEST_F(CNodeChildPlacementTest, BranchParentsSeedTheirChildrenFromTheirPlacementId)
{
    SetFrequency(m_pChildGenerator, 2.0f);
    m_pParent->m_bSeedsByPlacementId = true;
    // The placement id and the seed id differ, so children seeded from the wrong one would not
    // match the list expected for 3.
    m_pParent->m_nPlacementId = 3;
    m_pParent->SetSeedId(7);
    Regenerate();
    CGenerator::PlacementList aExpected;
    // Asks the generator for the same placements with 3 as seed. Both sides come from the same
    // calculation, so positions are compared exactly.
    m_pChildGenerator->GeneratePlacements(3, aExpected, m_pParent->GetLength(), m_pParent, false);
    const std::vector<CPlacementTestNode*> apChildren = Children();
    ASSERT_EQ(apChildren.size(), aExpected.size());
    for (size_t i = 0; i < apChildren.size(); ++i)
    {
        EXPECT_EQ(apChildren[i]->m_fAbsoluteStartPercent, aExpected[i].m_fPosition) << i;
        EXPECT_EQ(apChildren[i]->m_nPlacementId, std::uint32_t(aExpected[i].m_nRandomId)) << i;
    }
}
