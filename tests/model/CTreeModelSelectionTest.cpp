/*
 * Checks what the model reports as selected, in which order, and how the selection is counted. The
 * fixture grows branches on the tree generator and a twig on the first branch, then deselects
 * everything, so a test's selection holds just what it selects itself. The queries append to a
 * list given by the caller and at the same time fill one set of statistics inside the model, so
 * the counts describe the latest query and must be read before the next one.
 */
#include "model/CTreeModel.h"

#include "framework/SBox.h"
#include "model/generators/CGenerator.h"
#include "model/generators/CLink.h"
#include "nodes/CNode.h"
#include "nodes/NodeTypes.h"
#include "scene/forces/CForceObject.h"
#include "tests/framework/TestDisplayObject.h"
#include "tests/model/ModelTestScene.h"
#include "tests/model/RecordingApp.h"
#include "tests/model/TestNodeTypes.h"
#include "tests/support/GeneratorSetup.h"

#include <QString>

#include <vector>

#include <gtest/gtest.h>

namespace
{
// A tree generator with its start node, a branch generator grown on it with two nodes, and a
// twig generator grown on the branches with one node below the first branch.
class CTreeModelSelectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A new model already has one generator, the one that owns the start node.
        m_pTree = m_model.GetGenerators().front();
        m_pBranches = AddTestGenerator(m_model, m_model.GetNodeTemplate(NODE_TYPE_BRANCH), m_pTree);
        m_pTwigs = AddTestGenerator(m_model, m_model.GetNodeTemplate(NODE_TYPE_BRANCH), m_pBranches);
        // Links are selectable objects too.
        m_pTreeLink = m_model.GetLinks().at(0);
        // Links stand in the order of creation: index 0 leads to the branches, index 1 to the
        // twigs.
        m_pTwigLink = m_model.GetLinks().at(1);
        m_pBranch1 = AddTestNode(m_pBranches, m_model.GetStartNode());
        m_pBranch2 = AddTestNode(m_pBranches, m_model.GetStartNode());
        // The twig hangs on the first branch, so a walk from the start node meets it before the
        // second branch.
        m_pTwig = AddTestNode(m_pTwigs, m_pBranch1);
        // Must stay last: objects created above might otherwise remain selected and turn up in a
        // test's result.
        m_model.SetAllSelected(false, true);
    }

    // The app, the node types and the cage template stand above the model, so they exist before it
    // and outlive it. Generators are made from the template's address, so it has to last as long
    // as they do.
    CRecordingApp m_app;
    CScopedNodeType m_startType{"CStartNode", &MakeTestNode<CTestStartNode>};
    CScopedNodeType m_branchType{"CBranchNode", &MakeTestNode<CTestBranchNode>};
    CTestCageNode m_cageTemplate;
    CTreeModel m_model;
    CGenerator* m_pTree = nullptr;
    CGenerator* m_pBranches = nullptr;
    CGenerator* m_pTwigs = nullptr;
    CLink* m_pTreeLink = nullptr;
    CLink* m_pTwigLink = nullptr;
    CNode* m_pBranch1 = nullptr;
    CNode* m_pBranch2 = nullptr;
    CNode* m_pTwig = nullptr;
};
} // namespace

TEST_F(CTreeModelSelectionTest, GetSelectionListsKindsInOrderAndCountsThem)
{
    auto* pGeometryForce = new CTestTypedForce(&m_model, CForceObject::knTypeGeometry);
    auto* pOtherForce = new CTestTypedForce(&m_model, 0);
    auto* pUnselectedGeometry = new CTestTypedForce(&m_model, CForceObject::knTypeGeometry);
    m_model.AddForce(pGeometryForce, QStringLiteral("Force"));
    m_model.AddForce(pOtherForce, QStringLiteral("Force"));
    m_model.AddForce(pUnselectedGeometry, QStringLiteral("Force"));
    // The forces were added after the fixture's own reset, so the selection is emptied once more.
    m_model.SetAllSelected(false, true);

    // Objects are selected in an order that differs from the expected one, to show that the result
    // does not follow the clicks.
    pOtherForce->SetSelected(true);
    pGeometryForce->SetSelected(true);
    m_pTwigLink->SetSelected(true);
    m_pTwigs->SetSelected(true);
    m_pBranches->SetSelected(true);
    m_pBranch2->SetSelected(true);
    m_pTwig->SetSelected(true);

    std::vector<ZelDisplayObject*> apSelection;
    m_model.GetSelection(apSelection, false);
    // Forces come first, in the order they were added, then links, generators in creation order,
    // and nodes. Nodes are listed depth first from the start node: the twig below branch 1 comes
    // before branch 2.
    const std::vector<ZelDisplayObject*> apExpected = {pGeometryForce, pOtherForce, m_pTwigLink, m_pBranches,
                                                       m_pTwigs,       m_pTwig,     m_pBranch2};
    EXPECT_EQ(apSelection, apExpected);

    const CTreeModel::SSelectionStatistics& s = m_model.GetSelectionStatistics();
    EXPECT_EQ(s.m_uiGenerators, 2u);
    EXPECT_EQ(s.m_uiLinks, 1u);
    EXPECT_EQ(s.m_uiNodes, 2u);
    EXPECT_EQ(s.m_uiForces, 2u);
    EXPECT_EQ(s.m_uiCollisionObjects, 0u);
    EXPECT_EQ(s.m_uiControlPoints, 0u);
    // The selected forces split into one geometry force and one other. The "All" counts also
    // include forces that are not selected: three in total, two of them geometry forces.
    EXPECT_EQ(s.m_uiGeometryForces, 1u);
    EXPECT_EQ(s.m_uiOtherForces, 1u);
    EXPECT_EQ(s.m_uiAllForces, 3u);
    EXPECT_EQ(s.m_uiAllGeometryForces, 2u);
    EXPECT_FALSE(s.m_bTakesPartInSubdivision);
    EXPECT_FALSE(s.m_bOwnsCage);
    // 2 forces, 1 link, 2 generators and 2 nodes make 7.
    EXPECT_EQ(m_model.CountSelected(), 7u);
}

TEST_F(CTreeModelSelectionTest, GeneratorsAndNodesOnlyLeavesTheOtherKindsOut)
{
    auto* pForce = new CTestTypedForce(&m_model, CForceObject::knTypeGeometry);
    m_model.AddForce(pForce, QStringLiteral("Force"));
    pForce->SetSelected(true);
    m_pTreeLink->SetSelected(true);
    m_pBranches->SetSelected(true);
    m_pBranch1->SetSelected(true);

    std::vector<ZelDisplayObject*> apSelection;
    // With true the selected force and link are skipped, and only the generator and the node reach
    // the list.
    m_model.GetSelection(apSelection, true);
    EXPECT_EQ(apSelection, (std::vector<ZelDisplayObject*>{m_pBranches, m_pBranch1}));
    const CTreeModel::SSelectionStatistics& s = m_model.GetSelectionStatistics();
    EXPECT_EQ(s.m_uiForces, 0u);
    // The totals stay 0 too, although the model holds a force: in this mode forces are not looked
    // at, so these counts do not describe the scene.
    EXPECT_EQ(s.m_uiAllForces, 0u);
    EXPECT_EQ(s.m_uiAllGeometryForces, 0u);
    EXPECT_EQ(s.m_uiLinks, 0u);
    EXPECT_EQ(s.m_uiCollisionObjects, 0u);
    EXPECT_EQ(s.m_uiControlPoints, 0u);
    EXPECT_EQ(s.m_uiGenerators, 1u);
    EXPECT_EQ(s.m_uiNodes, 1u);
}

TEST_F(CTreeModelSelectionTest, GetSelectionAppendsToWhatTheListHolds)
{
    CTestDisplayObject earlier("Earlier");
    m_pTwig->SetSelected(true);
    // The list already holds an object that the model does not know. It must keep its place in
    // front, and it does not enter the node count.
    std::vector<ZelDisplayObject*> apSelection = {&earlier};
    m_model.GetSelection(apSelection, false);
    EXPECT_EQ(apSelection, (std::vector<ZelDisplayObject*>{&earlier, m_pTwig}));
    EXPECT_EQ(m_model.GetSelectionStatistics().m_uiNodes, 1u);
}

TEST_F(CTreeModelSelectionTest, SelectionOfACageGeneratorSetsBothSubdivisionFlags)
{
    CGenerator* pCages = m_model.CreateGenerator(&m_cageTemplate);
    // For a selected generator its node type decides: a cage generator both takes part in
    // subdivision and owns a cage.
    pCages->SetSelected(true);
    std::vector<ZelDisplayObject*> apSelection;
    m_model.GetSelection(apSelection, true);
    EXPECT_TRUE(m_model.GetSelectionStatistics().m_bTakesPartInSubdivision);
    EXPECT_TRUE(m_model.GetSelectionStatistics().m_bOwnsCage);

    // The next query starts from cleared flags.
    pCages->SetSelected(false);
    // The query appends, so the list has to be emptied by the caller; the flags are reset by the
    // query itself.
    apSelection.clear();
    m_model.GetSelection(apSelection, true);
    EXPECT_FALSE(m_model.GetSelectionStatistics().m_bTakesPartInSubdivision);
    EXPECT_FALSE(m_model.GetSelectionStatistics().m_bOwnsCage);
}

TEST_F(CTreeModelSelectionTest, SelectedCageNodeSetsOnlyTheOwnsCageFlag)
{
    CGenerator* pCages = m_model.CreateGenerator(&m_cageTemplate);
    CNode* pCage = AddTestNode(pCages, m_pBranch2);
    pCage->SetSelected(true);
    std::vector<ZelDisplayObject*> apNodes;
    // Collecting nodes directly also updates the statistics, without a full selection query. A
    // cage node sets the cage flag, while the subdivision flag needs a selected generator.
    m_model.CollectSelectedNodes(m_model.GetStartNode(), apNodes);
    EXPECT_EQ(apNodes, std::vector<ZelDisplayObject*>{pCage});
    EXPECT_TRUE(m_model.GetSelectionStatistics().m_bOwnsCage);
    EXPECT_FALSE(m_model.GetSelectionStatistics().m_bTakesPartInSubdivision);

    // A null root adds nothing.
    m_model.CollectSelectedNodes(nullptr, apNodes);
    // The list still holds the cage node from the first call, so the null root neither adds to it
    // nor clears it.
    EXPECT_EQ(apNodes.size(), 1u);
}

TEST_F(CTreeModelSelectionTest, SetAllSelectedReachesEveryObjectAndNode)
{
    auto* pForce = new CTestTypedForce(&m_model, 0);
    m_model.AddForce(pForce, QStringLiteral("Force"));

    // Has to reach ten objects of four kinds: three generators, two links, one force and the four
    // nodes down to the twig.
    m_model.SetAllSelected(true, true);
    for (const ZelSandboxIcon* pObject : std::vector<const ZelSandboxIcon*>{
             m_pTree, m_pBranches, m_pTwigs, m_pTreeLink, m_pTwigLink, pForce, m_model.GetStartNode(), m_pBranch1,
             m_pBranch2, m_pTwig})
    {
        EXPECT_TRUE(pObject->IsSelected()) << pObject->GetName().toStdString();
    }
    EXPECT_TRUE(m_model.HasSelectedGenerator());

    // Deselecting must reach the same ten objects with the second argument false as well.
    m_model.SetAllSelected(false, false);
    for (const ZelSandboxIcon* pObject : std::vector<const ZelSandboxIcon*>{
             m_pTree, m_pBranches, m_pTwigs, m_pTreeLink, m_pTwigLink, pForce, m_model.GetStartNode(), m_pBranch1,
             m_pBranch2, m_pTwig})
    {
        EXPECT_FALSE(pObject->IsSelected()) << pObject->GetName().toStdString();
    }
    EXPECT_FALSE(m_model.HasSelectedGenerator());
    EXPECT_FALSE(m_model.HasSelectedControlPoint());
}

TEST_F(CTreeModelSelectionTest, SelectedGeneratorsComeInCreationOrder)
{
    // The twigs are selected before the tree, yet the tree is expected first because it was
    // created first.
    m_pTwigs->SetSelected(true);
    m_pTree->SetSelected(true);
    std::vector<CGenerator*> apGenerators;
    m_model.GetSelectedGenerators(apGenerators);
    EXPECT_EQ(apGenerators, (std::vector<CGenerator*>{m_pTree, m_pTwigs}));
}

TEST_F(CTreeModelSelectionTest, GetSelectedGeneratorsWithFollowsTheObjectsSelection)
{
    m_pTwigs->SetSelected(true);
    m_pTree->SetSelected(true);

    // A selected object brings the whole selection.
    std::vector<CGenerator*> apGenerators;
    // The twig generator is part of the selection, so both selected generators are returned, in
    // creation order.
    m_model.GetSelectedGeneratorsWith(m_pTwigs, apGenerators);
    EXPECT_EQ(apGenerators, (std::vector<CGenerator*>{m_pTree, m_pTwigs}));

    // Any other object goes in front of what the list holds, alone.
    apGenerators = {m_pTree};
    // The branches are not selected, so the selection is ignored. The twigs stay out even though
    // they are selected; the tree is in the result only because the list already held it.
    m_model.GetSelectedGeneratorsWith(m_pBranches, apGenerators);
    EXPECT_EQ(apGenerators, (std::vector<CGenerator*>{m_pBranches, m_pTree}));
}

TEST_F(CTreeModelSelectionTest, SelectedGeneratorBoundsAreEmptyWithoutSelection)
{
    // Starts as a valid unit box, so the test also shows that the call overwrites what it is
    // given.
    SBox box(SVector3(0.0f, 0.0f, 0.0f), SVector3(1.0f, 1.0f, 1.0f));
    m_model.GetSelectedGeneratorBounds(box);
    for (int nAxis = 0; nAxis < 3; ++nAxis)
    {
        // An empty box is turned inside out: the minimum is the largest float and the maximum its
        // negative. Any real point added to it would then set both, and until then the box counts
        // as invalid.
        EXPECT_EQ(box.m_vecMin[nAxis], 3.4028235e38f);
        EXPECT_EQ(box.m_vecMax[nAxis], -3.4028235e38f);
    }
    EXPECT_FALSE(box.IsValid());
}

TEST_F(CTreeModelSelectionTest, TreeGeneratorIsTheStartNodesGenerator)
{
    EXPECT_EQ(m_model.GetTreeGenerator(), m_pTree);
    // Both ways lead to the same generator, so code may reach it through the model or through the
    // start node.
    EXPECT_EQ(m_model.GetTreeGenerator(), m_model.GetStartNode()->GetGenerator());
}

TEST_F(CTreeModelSelectionTest, CountNormalsProjectionForcesCountsEnabledOnes)
{
    auto* pOn = new CTestTypedForce(&m_model, 0);
    auto* pOff = new CTestTypedForce(&m_model, 0);
    auto* pAlsoOn = new CTestTypedForce(&m_model, CForceObject::knTypeGeometry);
    m_model.AddForce(pOn, QStringLiteral("Force"));
    m_model.AddForce(pOff, QStringLiteral("Force"));
    m_model.AddForce(pAlsoOn, QStringLiteral("Force"));
    // Forces start with the projection off and are not counted, though three exist.
    EXPECT_EQ(m_model.CountNormalsProjectionForces(), 0u);
    pOn->SetNormalsProjection(1);
    pAlsoOn->SetNormalsProjection(1);
    // Two of the three are switched on. Neither the type of the force nor its selection matters
    // for the count.
    EXPECT_EQ(m_model.CountNormalsProjectionForces(), 2u);
}

TEST_F(CTreeModelSelectionTest, SceneCameraLookupsOutsideTheListAnswerNothing)
{
    CTestDisplayObject stranger("Camera");
    // The list has no cameras here, so both a negative index and index 0 lie outside it and give
    // null.
    EXPECT_EQ(m_model.GetSceneCamera(-1), nullptr);
    EXPECT_EQ(m_model.GetSceneCamera(0), nullptr);
    EXPECT_EQ(m_model.GetSceneCameraIndex(&stranger), -1);
    // A null object is answered with -1 like an unknown one. Converted to 32 bits without sign,
    // that is 0xFFFFFFFF.
    EXPECT_EQ(std::uint32_t(m_model.GetSceneCameraIndex(nullptr)), 0xFFFFFFFFu);
}
