/*
 * Pins down how a tree model is built, named, linked, ordered and emptied. A model fills its node
 * templates from the types registered while it is constructed, so the app and the registrations
 * have to exist before a test creates one. Generators are then made from templates, links join
 * them into a tree, and BuildComputeOrder turns the links into a list. Console text is drained
 * with TakeText before a step whose error output is checked.
 */
#include "model/CTreeModel.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelBase.h"
#include "model/generators/CGenerator.h"
#include "model/generators/CLink.h"
#include "nodes/CNode.h"
#include "nodes/NodeTypes.h"
#include "scene/forces/CForceObject.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/model/TestNodeTypes.h"
#include "tests/support/GeneratorSetup.h"

#include <QString>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{
// The model with a start-node type and a branch type registered.
class CTreeModelTest : public ::testing::Test
{
protected:
    CCaptureConsoleApp m_app;
    CScopedNodeTypeSet m_types{{"CStartNode", &MakeTestNode<CTestStartNode>},
                               {"CBranchNode", &MakeTestNode<CTestBranchNode>}};
};

class CTestForce : public CForceObject
{
public:
    explicit CTestForce(CTreeModel* pModel) : CForceObject(pModel) {}
    SGUID GetClassId() const override { return SGUID(); }
    QString GetTypeKey() const override { return QStringLiteral("TestForce"); }
};

// The excluded object is given by index because the objects are created only when the row runs.
struct SNameCase
{
    const char* m_szBase;
    std::vector<const char*> m_aszTaken;
    int m_nExcluded; // index into the taken names, -1 for none
    const char* m_szExpected;
};
} // namespace

// A free name comes back unchanged. A taken name that ends in a whole number has that number
// raised until the result is free; other taken names first get " 2" appended. With "Force" and
// "Force 2" in use, "Force" gives "Force 3".
TEST(CTreeModel, MakeUniqueNameBumpsOrAppendsNumber)
{
    // Edge rows: "Spine 07" becomes "Spine 8" because the number is written back without its
    // leading zero, "Leaf " keeps its trailing space and so ends up with two, and the comparison
    // is case-sensitive. The last row steps past the largest 32-bit signed value, where a plain
    // int counter would overflow.
    const SNameCase aCases[] = {
        {"Force", {}, -1, "Force"},
        {"Force", {"Force"}, -1, "Force 2"},
        {"Force", {"Force", "Force 2"}, -1, "Force 3"},
        {"Spine 07", {"Spine 07"}, -1, "Spine 8"},
        {"Spine 07", {"Spine 07", "Spine 8"}, -1, "Spine 9"},
        {"Leaf 2a", {"Leaf 2a"}, -1, "Leaf 2a 2"},
        {"Leaf ", {"Leaf "}, -1, "Leaf  2"},
        {"Knot -1", {"Knot -1"}, -1, "Knot 0"},
        {"Branch 9", {"Branch 9"}, 0, "Branch 9"},
        {"force", {"Force"}, -1, "force"},
        {"Leaf 2147483647", {"Leaf 2147483647"}, -1, "Leaf 2147483648"},
    };
    for (const SNameCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_szBase);
        // apOwned keeps the objects alive for the call. Each has its own allocation, so the plain
        // pointers stay valid when the vector grows.
        std::vector<std::unique_ptr<ZelBase>> apOwned;
        std::vector<const ZelBase*> apObjects;
        for (const char* szName : sCase.m_aszTaken)
        {
            apOwned.push_back(std::make_unique<ZelBase>());
            apOwned.back()->SetName(QString::fromLatin1(szName));
            apObjects.push_back(apOwned.back().get());
        }
        // The excluded object does not count as a holder of its name, which is why "Branch 9" may
        // stay "Branch 9" in the row with index 0.
        const ZelBase* pExcluded = sCase.m_nExcluded >= 0 ? apObjects[size_t(sCase.m_nExcluded)] : nullptr;
        EXPECT_EQ(CTreeModel::MakeUniqueName(QString::fromLatin1(sCase.m_szBase), apObjects, pExcluded).toStdString(),
                  sCase.m_szExpected);
    }
}

// A fresh model already holds one root generator at level 0 and a start node that hangs directly
// below the model, and it wants a compute from the start.
TEST_F(CTreeModelTest, ConstructionHoldsTreeGeneratorAndStartNode)
{
    CTreeModel model;
    EXPECT_EQ(model.GetName().toStdString(), "Tree Model");
    EXPECT_EQ(model.GetTypeKey().toStdString(), "TreeModel");
    ASSERT_EQ(model.GetGenerators().size(), 1u);
    CGenerator* pTree = model.GetGenerators().front();
    EXPECT_TRUE(pTree->IsRoot());
    EXPECT_EQ(pTree->GetLevel(), 0);
    ASSERT_NE(model.GetStartNode(), nullptr);
    EXPECT_EQ(model.GetStartNode()->ZelBase::GetName().toStdString(), "Tree");
    EXPECT_EQ(model.GetStartNode()->GetGenerator(), pTree);
    EXPECT_EQ(model.GetStartNode()->GetParent(), &model);
    EXPECT_TRUE(model.NeedsCompute());
    EXPECT_EQ(model.GetComputeStyle(), 0);
    // A row per type in the fixed type order; only the registered types fill theirs.
    ASSERT_EQ(model.GetNodeTemplateCount(), std::uint32_t(NODE_TYPE_COUNT));
    EXPECT_EQ(model.GetNodeTemplate(NODE_TYPE_START)->GetTypeKey().toStdString(), "Tree");
    EXPECT_EQ(model.GetNodeTemplate(NODE_TYPE_START)->ZelBase::GetName().toStdString(), "CStartNode Template");
    // With two types registered, 22 of the 24 rows must be null rather than missing, so that a
    // node type number can serve as a row index.
    for (int nType = 0; nType < NODE_TYPE_COUNT; ++nType)
    {
        if (nType != NODE_TYPE_START && nType != NODE_TYPE_BRANCH)
        {
            EXPECT_EQ(model.GetNodeTemplate(std::uint32_t(nType)), nullptr) << nType;
        }
    }
    EXPECT_EQ(model.GetNodeTemplate(NODE_TYPE_BRANCH)->ZelBase::GetName().toStdString(), "CBranchNode Template");
    ASSERT_NE(model.GetGrowthCurve(), nullptr);
    EXPECT_EQ(model.GetGrowthCurve()->GetName().toStdString(), "Growth");
    // The timeline record holds the same curve object, not a copy, so an edit through either
    // pointer is seen by both.
    EXPECT_EQ(model.GetTimelineData().m_pTimelineGrowthCurve, model.GetGrowthCurve());
    EXPECT_EQ(model.GetWindStrengthCurve()->GetName().toStdString(), "Wind Strength");
}

// GetDegradationState returns a reference. The equal addresses show that there is one word, not
// two that are kept in step.
TEST_F(CTreeModelTest, NodesShareTheModelsDegradationStateWord)
{
    CTreeModel model;
    CNode* pStart = model.GetStartNode();
    ASSERT_NE(pStart, nullptr);
    pStart->GetDegradationState() = 5u;
    EXPECT_EQ(model.GetDegradationState(), 5u);
    EXPECT_EQ(&pStart->GetDegradationState(), &model.GetDegradationState());
}

TEST_F(CTreeModelTest, NodeTemplateIndexOutOfRangeReportsAndAnswersNull)
{
    CTreeModel model;
    m_app.TakeText();
    // NODE_TYPE_COUNT is 24, one past the last row, so it is the smallest index that is out of
    // range.
    EXPECT_EQ(model.GetNodeTemplate(NODE_TYPE_COUNT), nullptr);
    EXPECT_EQ(m_app.TakeText(), "<error>[INTERNAL ERROR - CTreeModel::GetNodeTemplate( )]Node template index out of "
                                "range (24 not int [0, 24))");
    // An empty row is no error.
    EXPECT_EQ(model.GetNodeTemplate(NODE_TYPE_SUBDIV), nullptr);
    EXPECT_EQ(m_app.TakeText(), "");
    EXPECT_NE(model.GetNodeTemplate(NODE_TYPE_BRANCH), nullptr);
}

TEST_F(CTreeModelTest, FindNodeTemplateComparesKeysExactly)
{
    CTreeModel model;
    EXPECT_EQ(model.FindNodeTemplate(QStringLiteral("Branch")), model.GetNodeTemplate(NODE_TYPE_BRANCH));
    EXPECT_EQ(model.FindNodeTemplate(QStringLiteral("branch")), nullptr);
    EXPECT_EQ(model.FindNodeTemplate(QStringLiteral("Branch ")), nullptr);
}

// The two flags work apart: the first covers generators, links and forces, the second the
// templates. Dropping the templates alone also resets the start node, though its generator stays
// listed.
TEST_F(CTreeModelTest, DeleteAllObjectsTemplatesOnlyKeepsGeneratorsAndForgetsStartNode)
{
    CTreeModel model;
    model.DeleteAllObjects(false, true);
    EXPECT_EQ(model.GetNodeTemplateCount(), 0u);
    EXPECT_EQ(model.GetStartNode(), nullptr);
    EXPECT_EQ(model.GetGenerators().size(), 1u);
}

TEST_F(CTreeModelTest, DeleteAllObjectsRemovesGeneratorsLinksAndForces)
{
    CTreeModel model;
    ASSERT_NE(AddTestGenerator(model, model.GetNodeTemplate(NODE_TYPE_BRANCH)), nullptr);
    model.AddForce(new CTestForce(&model), QStringLiteral("Force"));
    model.DeleteAllObjects(true, false);
    EXPECT_TRUE(model.GetGenerators().empty());
    EXPECT_TRUE(model.GetLinks().empty());
    EXPECT_TRUE(model.GetForces().empty());
    EXPECT_TRUE(model.GetComputeOrder().empty());
    EXPECT_EQ(model.GetStartNode(), nullptr);
    EXPECT_EQ(model.GetNodeTemplateCount(), std::uint32_t(NODE_TYPE_COUNT));
}

// With no start type registered there is no tree generator either, and computing simply succeeds:
// Compute answers true and nothing is left pending.
TEST(CTreeModel, ModelWithoutStartNodeTypeStaysEmptyAndComputesNothing)
{
    CCaptureConsoleApp app;
    CScopedNodeTypeSet types{{"CBranchNode", &MakeTestNode<CTestBranchNode>}};
    CTreeModel model;
    EXPECT_EQ(model.GetStartNode(), nullptr);
    EXPECT_TRUE(model.GetGenerators().empty());
    EXPECT_TRUE(model.Compute());
    model.ContinueCompute(nullptr);
    EXPECT_TRUE(model.GetComputeOrder().empty());
    EXPECT_FALSE(model.IsComputePending());
    // Still wanted: the next tree that appears gets computed.
    EXPECT_TRUE(model.NeedsCompute());
}

TEST_F(CTreeModelTest, CreateLinkNamesAndListsTheLink)
{
    CTreeModel model;
    CGenerator* pTree = model.GetGenerators().front();
    CGenerator* pBranches = model.CreateGenerator(model.GetNodeTemplate(NODE_TYPE_BRANCH));
    // The link takes its name from both ends when it is created, so the generators are renamed
    // first.
    pTree->SetName(QStringLiteral("Trunk"));
    pBranches->SetName(QStringLiteral("Branches"));
    CLink* pLink = model.CreateLink(pTree, pBranches);
    ASSERT_NE(pLink, nullptr);
    EXPECT_EQ(pLink->GetSource(), pTree);
    EXPECT_EQ(pLink->GetTarget(), pBranches);
    EXPECT_EQ(pLink->GetName().toStdString(), "Trunk->Branches");
    ASSERT_EQ(model.GetLinks().size(), 1u);
    EXPECT_EQ(model.GetLinks().front(), pLink);
}

// A generator has at most one parent. Three links exist before the last call (tree to first, tree
// to second, first to child); the third is replaced, so the count stays 3 and the new link stands
// at the end of the list.
TEST_F(CTreeModelTest, CreateLinkReplacesTheTargetsEarlierParent)
{
    CTreeModel model;
    CGenerator* pTree = model.GetGenerators().front();
    CNode* pTemplate = model.GetNodeTemplate(NODE_TYPE_BRANCH);
    CGenerator* pFirst = AddTestGenerator(model, pTemplate, pTree);
    CGenerator* pSecond = AddTestGenerator(model, pTemplate, pTree);
    CGenerator* pChild = AddTestGenerator(model, pTemplate, pFirst);
    CLink* pNew = model.CreateLink(pSecond, pChild);
    ASSERT_EQ(model.GetLinks().size(), 3u);
    EXPECT_EQ(model.GetLinks().back(), pNew);
    for (const CLink* pLink : model.GetLinks())
        EXPECT_NE(pLink->GetSource(), pFirst);
}

// A refused link returns null, prints an error and leaves the three links as they are. The chain
// is tree, A, B, C, so a link from C to A would close A, B and C into a loop.
TEST_F(CTreeModelTest, CreateLinkRefusesCycles)
{
    CTreeModel model;
    CGenerator* pTree = model.GetGenerators().front();
    CNode* pTemplate = model.GetNodeTemplate(NODE_TYPE_BRANCH);
    CGenerator* pA = AddTestGenerator(model, pTemplate, pTree);
    CGenerator* pB = AddTestGenerator(model, pTemplate, pA);
    CGenerator* pC = AddTestGenerator(model, pTemplate, pB);
    // Clears earlier output so that the first row cannot pass on old text; each row then drains
    // its own.
    m_app.TakeText();

    struct SCase
    {
        const char* m_szName;
        CGenerator* m_pSource;
        CGenerator* m_pTarget;
    };
    const SCase aCases[] = {
        {"self", pB, pB},
        {"direct", pB, pA},
        {"through two levels", pC, pA},
        {"back to the tree", pC, pTree},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_szName);
        EXPECT_TRUE(model.WouldLinkMakeCycle(sCase.m_pSource, sCase.m_pTarget));
        EXPECT_EQ(model.CreateLink(sCase.m_pSource, sCase.m_pTarget), nullptr);
        EXPECT_EQ(model.GetLinks().size(), 3u);
        EXPECT_NE(m_app.TakeText().find("<error>"), std::string::npos);
    }
    // A to C only shortcuts the chain downwards, and a null source has no ancestors to meet.
    EXPECT_FALSE(model.WouldLinkMakeCycle(pA, pC));
    EXPECT_FALSE(model.WouldLinkMakeCycle(nullptr, pA));

    // The compute order of the refused graph is still complete and finite.
    model.BuildComputeOrder();
    EXPECT_EQ(model.GetComputeOrder().size(), 4u);
}

// The children of a generator are listed together before the walk goes down into the first of
// them. It adds A and B, then A1 and A2 below A, then A11 below A1, and only then B1 below B.
// Going level by level would place B1 before A11.
TEST_F(CTreeModelTest, ComputeOrderListsLinkTargetsDepthFirstByGroups)
{
    CTreeModel model;
    CGenerator* pTree = model.GetGenerators().front();
    auto make = [&](const char* szName) {
        CGenerator* pGenerator = model.CreateGenerator(model.GetNodeTemplate(NODE_TYPE_BRANCH));
        pGenerator->SetName(QString::fromLatin1(szName));
        return pGenerator;
    };
    CGenerator* pA = make("A");
    CGenerator* pB = make("B");
    CGenerator* pA1 = make("A1");
    CGenerator* pA2 = make("A2");
    CGenerator* pA11 = make("A11");
    CGenerator* pB1 = make("B1");
    CGenerator* pLoose = make("Loose");
    model.CreateLink(pTree, pA);
    model.CreateLink(pTree, pB);
    // B gets its child before A does, which shows that the order follows the links of each source
    // and not the age of the links as a whole.
    model.CreateLink(pB, pB1);
    model.CreateLink(pA, pA1);
    model.CreateLink(pA, pA2);
    model.CreateLink(pA1, pA11);
    model.BuildComputeOrder();
    const std::vector<CGenerator*> apExpected = {pTree, pA, pB, pA1, pA2, pA11, pB1};
    EXPECT_EQ(model.GetComputeOrder(), apExpected);
    EXPECT_TRUE(pA->HasDescendants());
    EXPECT_FALSE(pA2->HasDescendants());
    EXPECT_FALSE(pLoose->HasDescendants());
}

TEST_F(CTreeModelTest, AddForceNamesUniquelyAndNeverTwice)
{
    CTreeModel model;
    auto* pFirst = new CTestForce(&model);
    auto* pSecond = new CTestForce(&model);
    model.AddForce(pFirst, QStringLiteral("Force"));
    model.AddForce(pSecond, QStringLiteral("Force"));
    EXPECT_EQ(pFirst->GetName().toStdString(), "Force");
    EXPECT_EQ(pSecond->GetName().toStdString(), "Force 2");

    // Renaming frees "Force", so a second naming pass would visibly turn the name back. Adding a
    // force the model already holds must change neither the list nor the name.
    pFirst->SetName(QStringLiteral("Renamed"));
    model.AddForce(pFirst, QStringLiteral("Force"));
    EXPECT_EQ(model.GetForces().size(), 2u);
    EXPECT_EQ(pFirst->GetName().toStdString(), "Renamed");
    // pSecond itself holds "Force 2" and is excluded, so the name counts as free; without the
    // exclusion it is bumped to 3.
    EXPECT_EQ(model.MakeUniqueForceName(QStringLiteral("Force 2"), pSecond).toStdString(), "Force 2");
    EXPECT_EQ(model.MakeUniqueForceName(QStringLiteral("Force 2"), nullptr).toStdString(), "Force 3");
}

TEST_F(CTreeModelTest, GeneratorNamesFollowTheSameRule)
{
    CTreeModel model;
    CGenerator* pBranches = model.CreateGenerator(model.GetNodeTemplate(NODE_TYPE_BRANCH));
    pBranches->SetName(QStringLiteral("Branch 9"));
    EXPECT_EQ(model.MakeUniqueGeneratorName(QStringLiteral("Branch 9"), pBranches).toStdString(), "Branch 9");
    EXPECT_EQ(model.MakeUniqueGeneratorName(QStringLiteral("Branch 9"), nullptr).toStdString(), "Branch 10");
}
