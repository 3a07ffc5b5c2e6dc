/*
 * Checks the questions a model answers about its generator graph: children, parents, ancestors,
 * descendants, links and stitch neighbours, and the reordering of the generator list. Tests create
 * unlinked generators, connect them with CreateLink and compare the lists that the queries append
 * to. Entries are compared in order and with their repeats, because the queries follow links one
 * by one and do not merge generators reached twice.
 */
#include "model/CTreeModel.h"

#include "model/generators/CGenerator.h"
#include "model/generators/CLink.h"
#include "nodes/CNode.h"
#include "nodes/NodeTypes.h"
#include "tests/model/ModelTestScene.h"
#include "tests/model/RecordingApp.h"
#include "tests/model/TestNodeTypes.h"
#include "tests/support/GeneratorSetup.h"

#include <vector>

#include <gtest/gtest.h>

namespace
{
class CTreeModelGraphTest : public ::testing::Test
{
protected:
    // The new generator has no links, so it stays outside the tree until a test connects it.
    CGenerator* NewGenerator() { return m_model.CreateGenerator(m_model.GetNodeTemplate(NODE_TYPE_BRANCH)); }

    // The model makes one link per target; a reader may set the ends of a link afterwards, which
    // is how these tests build duplicates and diamonds.
    CLink* LinkAndRetarget(CGenerator* pSource, CGenerator* pScratch, CGenerator* pTarget)
    {
        // The scratch generator must be a fresh one without a parent, since it takes the place of
        // the real target while the link is made. After SetTarget it is unlinked again and can be
        // ignored.
        CLink* pLink = m_model.CreateLink(pSource, pScratch);
        pLink->SetTarget(pTarget);
        return pLink;
    }

    // The app and the node types come before the model so that they are ready when it is
    // constructed and still there when it is destroyed.
    CRecordingApp m_app;
    CScopedNodeType m_startType{"CStartNode", &MakeTestNode<CTestStartNode>};
    CScopedNodeType m_branchType{"CBranchNode", &MakeTestNode<CTestBranchNode>};
    CTestStitchNode m_stitchTemplate;
    CTreeModel m_model;
};

using GeneratorList = std::vector<CGenerator*>;
using LinkList = std::vector<CLink*>;
} // namespace

TEST_F(CTreeModelGraphTest, ModelWithoutLinksAnswersNothing)
{
    CGenerator* pTree = m_model.GetGenerators().front();
    CGenerator* pLoose = NewGenerator();
    for (CGenerator* pGenerator : {pTree, pLoose})
    {
        // The four queries share one list. As they append, a single check at the end proves that
        // none of them found anything.
        GeneratorList apFound;
        m_model.GetChildGenerators(pGenerator, apFound);
        m_model.GetParentGenerators(pGenerator, apFound);
        m_model.GetAncestorGenerators(pGenerator, apFound);
        m_model.GetDescendantGenerators(pGenerator, apFound);
        EXPECT_TRUE(apFound.empty());
        LinkList apLinks;
        m_model.GetLinksFrom(pGenerator, apLinks);
        m_model.GetLinksTo(pGenerator, apLinks);
        EXPECT_TRUE(apLinks.empty());
        EXPECT_FALSE(m_model.HasLinkTo(pGenerator));
        EXPECT_EQ(m_model.GetParentGenerator(pGenerator), nullptr);
        EXPECT_FALSE(m_model.IsLinkedToStitchGenerator(pGenerator));
        EXPECT_FALSE(pGenerator->HasDescendants());
    }
}

TEST_F(CTreeModelGraphTest, ChildrenParentsAndLinksFollowTheLinkList)
{
    CGenerator* pTree = m_model.GetGenerators().front();
    CGenerator* pA = NewGenerator();
    CGenerator* pB = NewGenerator();
    CLink* pToA = m_model.CreateLink(pTree, pA);
    CLink* pToB = m_model.CreateLink(pTree, pB);

    GeneratorList apChildren;
    m_model.GetChildGenerators(pTree, apChildren);
    // Children come in the order in which their links were created.
    EXPECT_EQ(apChildren, (GeneratorList{pA, pB}));
    GeneratorList apParents;
    m_model.GetParentGenerators(pB, apParents);
    EXPECT_EQ(apParents, GeneratorList{pTree});
    EXPECT_EQ(m_model.GetParentGenerator(pA), pTree);
    EXPECT_TRUE(m_model.HasLinkTo(pA));
    // The tree generator is the root, so no link leads to it.
    EXPECT_FALSE(m_model.HasLinkTo(pTree));

    LinkList apFrom;
    m_model.GetLinksFrom(pTree, apFrom);
    EXPECT_EQ(apFrom, (LinkList{pToA, pToB}));
    LinkList apTo;
    m_model.GetLinksTo(pB, apTo);
    EXPECT_EQ(apTo, LinkList{pToB});
}

TEST_F(CTreeModelGraphTest, TwoLinksBetweenOnePairListTheChildTwice)
{
    CGenerator* pTree = m_model.GetGenerators().front();
    CGenerator* pChild = NewGenerator();
    CGenerator* pScratch = NewGenerator();
    m_model.CreateLink(pTree, pChild);
    // The first link already makes the tree the child's parent, so the second has to go through
    // the scratch generator.
    LinkAndRetarget(pTree, pScratch, pChild);

    GeneratorList apChildren;
    m_model.GetChildGenerators(pTree, apChildren);
    // One entry per link, not per generator. A caller that needs each child once must remove the
    // repeats itself.
    EXPECT_EQ(apChildren, (GeneratorList{pChild, pChild}));
    GeneratorList apParents;
    m_model.GetParentGenerators(pChild, apParents);
    EXPECT_EQ(apParents, (GeneratorList{pTree, pTree}));
    LinkList apTo;
    m_model.GetLinksTo(pChild, apTo);
    EXPECT_EQ(apTo.size(), 2u);
}

TEST_F(CTreeModelGraphTest, DiamondListsTheCommonDescendantAndItsSubtreeTwice)
{
    // Tree -> A -> C -> D and Tree -> B -> C.
    CGenerator* pTree = m_model.GetGenerators().front();
    CGenerator* pA = NewGenerator();
    CGenerator* pB = NewGenerator();
    CGenerator* pC = NewGenerator();
    CGenerator* pD = NewGenerator();
    CGenerator* pScratch = NewGenerator();
    m_model.CreateLink(pTree, pA);
    m_model.CreateLink(pTree, pB);
    m_model.CreateLink(pA, pC);
    m_model.CreateLink(pC, pD);
    // Created last, so the link from A stays the first one that leads to C. The GetParentGenerator
    // check at the end depends on this.
    LinkAndRetarget(pB, pScratch, pC);

    GeneratorList apDescendants;
    m_model.GetDescendantGenerators(pTree, apDescendants);
    // Direct children come first, then the descendants of each child in turn: A and B, then C and
    // D through A, then C and D again through B.
    EXPECT_EQ(apDescendants, (GeneratorList{pA, pB, pC, pD, pC, pD}));
    EXPECT_TRUE(pTree->HasDescendants());
    EXPECT_TRUE(pA->HasDescendants());
    EXPECT_TRUE(pC->HasDescendants());
    EXPECT_FALSE(pD->HasDescendants());
    // Retargeting moved the link away from the scratch generator, which never had children of its
    // own.
    EXPECT_FALSE(pScratch->HasDescendants());

    // Ancestors: the parents first, then each parent's ancestors in turn.
    GeneratorList apAncestors;
    m_model.GetAncestorGenerators(pD, apAncestors);
    // C is the only parent of D. The parents of C follow, A and B, and then each of them
    // contributes the tree, which is therefore listed twice.
    EXPECT_EQ(apAncestors, (GeneratorList{pC, pA, pB, pTree, pTree}));
    // C has two parents, and the one whose link comes first is returned.
    EXPECT_EQ(m_model.GetParentGenerator(pC), pA);
}

TEST_F(CTreeModelGraphTest, QueriesAppendToWhatTheListHolds)
{
    CGenerator* pTree = m_model.GetGenerators().front();
    CGenerator* pA = NewGenerator();
    CGenerator* pB = NewGenerator();
    m_model.CreateLink(pTree, pA);
    m_model.CreateLink(pA, pB);

    // The list already holds B, which stays in front and is neither cleared nor searched. A caller
    // that wants the result alone must pass an empty list.
    GeneratorList apFound = {pB};
    m_model.GetAncestorGenerators(pB, apFound);
    EXPECT_EQ(apFound, (GeneratorList{pB, pA, pTree}));
    apFound = {pTree};
    m_model.GetDescendantGenerators(pTree, apFound);
    EXPECT_EQ(apFound, (GeneratorList{pTree, pA, pB}));
}

TEST_F(CTreeModelGraphTest, StitchChildOrParentLinksAGeneratorToAStitch)
{
    CGenerator* pTree = m_model.GetGenerators().front();
    CNode* pBranchTemplate = m_model.GetNodeTemplate(NODE_TYPE_BRANCH);
    // Builds tree to branches to stitches to a further branch generator, with one more branch
    // generator directly on the tree.
    CGenerator* pBranches = AddTestGenerator(m_model, pBranchTemplate, pTree);
    CGenerator* pStitches = AddTestGenerator(m_model, &m_stitchTemplate, pBranches);
    CGenerator* pOnStitch = AddTestGenerator(m_model, pBranchTemplate, pStitches);
    CGenerator* pOther = AddTestGenerator(m_model, pBranchTemplate, pTree);

    // The branches have the stitches as a child, and the next generator has them as its parent.
    // Either direction is enough.
    EXPECT_TRUE(m_model.IsLinkedToStitchGenerator(pBranches));
    EXPECT_TRUE(m_model.IsLinkedToStitchGenerator(pOnStitch));
    // Being a stitch generator does not count by itself; both neighbours of this one are branch
    // generators.
    EXPECT_FALSE(m_model.IsLinkedToStitchGenerator(pStitches));
    // Only direct links count: the tree is two links away from the stitches.
    EXPECT_FALSE(m_model.IsLinkedToStitchGenerator(pTree));
    EXPECT_FALSE(m_model.IsLinkedToStitchGenerator(pOther));
}

TEST_F(CTreeModelGraphTest, GeneratorOrderTakesOnlyTheSameGeneratorsInANewOrder)
{
    CGenerator* pRoot = m_model.GetGenerators().front();
    CGenerator* pA = NewGenerator();
    CGenerator* pB = NewGenerator();
    // Discards text from the setup, so that the error searched for below can only come from a
    // refused order.
    m_app.TakeText();

    EXPECT_TRUE(m_model.SetGeneratorOrder({pRoot, pB, pA}));
    EXPECT_EQ(m_model.GetGenerators(), (GeneratorList{pRoot, pB, pA}));
    // A list with a generator missing, twice, or foreign is refused and changes nothing.
    for (const GeneratorList& aWrong : {GeneratorList{pRoot, pB}, GeneratorList{pRoot, pB, pB},
                                        GeneratorList{pRoot, pB, pA, nullptr}})
    {
        // The first list is too short, the second has the right length but repeats B and lacks A,
        // and the third has a null entry too many. The order compared below is the one accepted
        // above, with B before A, not the order of creation.
        EXPECT_FALSE(m_model.SetGeneratorOrder(aWrong));
        EXPECT_NE(m_app.TakeText().find("INTERNAL ERROR"), std::string::npos);
        EXPECT_EQ(m_model.GetGenerators(), (GeneratorList{pRoot, pB, pA}));
    }
}
