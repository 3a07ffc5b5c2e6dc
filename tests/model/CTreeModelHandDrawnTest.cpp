/*
 * Tests how the tree model turns grown branches into hand-drawn strokes and back, edits the
 * control points of such strokes, and adds a new node for a stroke drawn on a parent. Fake node
 * types supply straight spines with known coordinates, while the app and model doubles log
 * questions, undo snapshots, placement calls and template loads. The fixture grows three branches
 * before a test starts, so tests can index them at once. Insertion and selection requests for
 * control points are queued in the model and take effect at the next ContinueCompute. The last
 * test works without the fixture and compares spines of sample trees before and after a
 * conversion.
 */
#include "model/CTreeModel.h"

#include "framework/RandomTable.h"
#include "framework/ZelProperty.h"
#include "model/generators/CGenerator.h"
#include "model/generators/SChildPlacement.h"
#include "nodes/CControlPoint.h"
#include "nodes/SHandDrawnRecord.h"
#include "scene/helpers/CProjector.h"
#include "model/generators/CLink.h"
#include "tests/model/RecordingApp.h"
#include "tests/model/TestNodeTypes.h"
#include "tests/support/GeneratorSetup.h"
#include "tests/support/SampleTree.h"
#include "tests/support/VectorExpect.h"

#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace
{
// Spine samples of every branch of a test; set before converting.
int g_nSpinePoints = 40;
// The placement calls that newly drawn branches received, in order.
std::vector<QString> g_astrPlacementCalls;

// The start node of the tests: three branches evenly along it.
class CHandDrawnStartNode : public TModelTestNode<g_szTestTreeKey>
{
public:
    CNode* Clone() const override { return new CHandDrawnStartNode; }
    float GetLength() const override { return 1.0f; }
    bool ProvidesChildPlacements() const override { return true; }
    // Appends three placements to the list without clearing it. The range, seed and anchor
    // arguments play no part, so the branch count does not depend on generator settings.
    void GenerateOwnChildPlacements(CNode::PlacementList& aPlacements, CGenerator* pChildGenerator,
                                    int /*nSeedOffset*/, float /*fFirst*/, float /*fLast*/, int /*nAnchors*/) override
    {
        for (int i = 0; i < 3; ++i)
        {
            SChildPlacement placement;
            placement.m_pGenerator = pChildGenerator;
            // The centres of three equal parts: 1/6, 1/2 and 5/6. The branch type multiplies them
            // by ten to get its start, and the tests repeat the formula to know where a spine
            // begins.
            placement.m_fPosition = (float(i) + 0.5f) / 3.0f;
            placement.m_fCurveCoordinate = placement.m_fPosition;
            placement.m_nIndex = i;
            aPlacements.push_back(placement);
        }
    }
    // Marks the position as valid without computing anything, because no test here looks at the
    // shape of the start node.
    void ComputeSpine() override { SetState(CNode::NS_VALID_POSITION, true); }
};

// A branch whose spine runs 4 units straight up from a start ten units along its position, and
// which owns the control-point objects a test makes for it.
class CHandDrawnBranchNode : public TModelTestNode<g_szTestBranchKey>
{
public:
    CNode* Clone() const override { return new CHandDrawnBranchNode; }
    bool CanBeHandDrawn() const override { return true; }
    float GetLength() const override { return 4.0f; }
    void ComputeSpine() override
    {
        // The three branches start at x = 1.667, 5 and 8.333, so a stroke stored for the wrong
        // branch shows up in the coordinates.
        m_vecStartPosition = SVector3(10.0f * GetPositionAlong(), 0.0f, 0.0f);
        SetState(CNode::NS_VALID_POSITION, true);
    }
    void GetSpinePolyline(std::vector<SVector3>& aPoints) const override
    {
        aPoints.clear();
        // The last sample gets 4 * (n - 1) / (n - 1) = 4, so the polyline ends at the tip. A count
        // of 0 skips the loop and leaves the list empty, which is how a test makes a branch
        // without a spine.
        for (int i = 0; i < g_nSpinePoints; ++i)
            aPoints.push_back(m_vecStartPosition + SVector3(0.0f, 0.0f, 4.0f * float(i) / float(g_nSpinePoints - 1)));
    }
    void ReleaseControlPoints() override
    {
        // Counted before the objects are destroyed, so tests can tell whether the model asked this
        // node to let go. Pointers obtained from Point() dangle afterwards.
        ++m_nReleases;
        m_apControlPoints.clear();
    }

    // One object per entry of a polygon of nEntries, linked as the spine node types link them.
    void MakeControlPoints(CTreeModel& model, int nEntries)
    {
        // The model must forget the old objects before they go.
        if (!m_apControlPoints.empty())
            model.RemoveControlPoints(this, true);
        m_apControlPoints.clear();
        // All objects are made before any is linked, since the links point forwards as well as
        // backwards.
        for (int i = 0; i < nEntries; ++i)
        {
            m_apControlPoints.push_back(std::make_unique<CControlPoint>());
            CControlPoint* pPoint = m_apControlPoints.back().get();
            // Entries repeat as control point, out handle, in handle. Seven entries give control
            // points at 0, 3 and 6, out handles at 1 and 4 and in handles at 2 and 5. A count of
            // the form 3k + 1 makes the polygon end on a control point; the tests use 4, 7 and 13.
            pPoint->SetKind(i % 3 == 0 ? CControlPoint::knControlPoint
                                       : (i % 3 == 1 ? CControlPoint::knOutHandle : CControlPoint::knInHandle));
            pPoint->SetEntry(i);
            pPoint->SetNode(this);
        }
        // Entries outside the polygon become null, so the first and last control points simply
        // lack a link and a neighbour on their outer side.
        auto at = [this, nEntries](int i) { return i >= 0 && i < nEntries ? m_apControlPoints[size_t(i)].get() : nullptr; };
        for (int i = 0; i < nEntries; ++i)
        {
            CControlPoint* pPoint = at(i);
            if (i % 3 == 0)
            {
                // A control point links to its own two handles. In a polygon of 7, entry 3 links
                // to 2 and 4 and has the control points 0 and 6 as neighbours.
                pPoint->SetLinks(at(i - 1), at(i + 1));
                pPoint->SetNeighbours(at(i - 3), at(i + 3));
            }
            else if (i % 3 == 1)
            {
                // An out handle belongs to the control point just before it and shares that
                // point's neighbours: entry 4 links to 3, with neighbours 0 and 6. Entry 1 has no
                // previous neighbour.
                pPoint->SetLinks(at(i - 1), nullptr);
                pPoint->SetNeighbours(i > 3 ? at(i - 4) : nullptr, at(i + 2));
            }
            else
            {
                // An in handle belongs to the control point just after it: in a polygon of 13,
                // entry 5 links to 6, with neighbours 3 and 9. The last in handle has no next
                // neighbour.
                pPoint->SetLinks(nullptr, at(i + 1));
                pPoint->SetNeighbours(at(i - 2), i < nEntries - 2 ? at(i + 4) : nullptr);
            }
            model.AddControlPoint(pPoint);
        }
    }
    // The index is not checked, and the pointer is good until the next MakeControlPoints or
    // ReleaseControlPoints.
    CControlPoint* Point(int nEntry) const { return m_apControlPoints[size_t(nEntry)].get(); }

    // Like the three overrides that follow, it logs the call and does not pass it on to the base
    // class, so the position is not stored in the node.
    void SetParentPosition(float fPosition) override
    {
        g_astrPlacementCalls.push_back(QStringLiteral("position %1").arg(fPosition));
    }
    void SetParentOffset(float fOffset) override
    {
        g_astrPlacementCalls.push_back(QStringLiteral("offset %1").arg(fOffset));
    }
    void OrientAtPoint(const SVector3& /*vecPoint*/, SMatrix3x3& /*matFrame*/, CNode* pParent) override
    {
        g_astrPlacementCalls.push_back(QStringLiteral("orient"));
        m_pOrientParent = pParent;
    }
    void BeginHandDrawnCurve(const SVector3& vecPoint, float /*fLength*/, const SMatrix3x3& /*matFrame*/) override
    {
        g_astrPlacementCalls.push_back(QStringLiteral("begin"));
        m_vecCurveStart = vecPoint;
    }

    // Stays null until OrientAtPoint runs, so a test can tell which parent the new node was
    // oriented on.
    CNode* m_pOrientParent = nullptr;
    SVector3 m_vecCurveStart;

    // Counts over the node's whole life; a test that converts first must compare against an
    // earlier reading.
    int m_nReleases = 0;
    std::vector<std::unique_ptr<CControlPoint>> m_apControlPoints;
};

// Answers the edit-loss question from m_bAnswer and keeps the undo snapshots in three parallel
// lists, where one index describes one AddUndo call.
class CHandDrawnApp : public CRecordingApp
{
public:
    bool GetWarnOnEditLoss() override { return m_bWarn; }
    bool ConfirmEditLoss(int nCount) override
    {
        // Logged before the answer is returned, so refused questions count as well.
        m_anQuestions.push_back(nCount);
        return m_bAnswer;
    }
    void AddUndo(ZelBase* pObject, const QString& strLabel, bool bCreated) override
    {
        m_astrUndo.push_back(strLabel);
        m_apUndoObjects.push_back(pObject);
        m_abUndoCreated.push_back(bCreated);
    }
    QString GetAppDirectory() override { return QStringLiteral("/app/bin"); }

    // By default the app warns and the user agrees, so a test that wants a refusal has to set
    // m_bAnswer itself.
    bool m_bWarn = true;
    bool m_bAnswer = true;
    std::vector<int> m_anQuestions;
    std::vector<QString> m_astrUndo;
    // Kept for comparing identities; the app does not own these objects.
    std::vector<ZelBase*> m_apUndoObjects;
    std::vector<bool> m_abUndoCreated;
};

// Template loads are recorded; a load can add one generator or fail.
class CHandDrawnModel : public CTreeModel
{
public:
    // Loads fail unless a test asks otherwise.
    bool m_bLoadSucceeds = false;
    std::vector<QString> m_astrLoaded;

protected:
    bool LoadTemplateIntoActiveDocument(const QString& strPath) override
    {
        // Noted before the outcome is decided, so a failed attempt can be counted too.
        m_astrLoaded.push_back(strPath);
        if (!m_bLoadSucceeds)
            return false;
        CGenerator* pLoaded = CreateGenerator(FindNodeTemplate(QStringLiteral("Branch")));
        // A level that no test expects in the end: the model has to replace it with the level
        // below the parent.
        pLoaded->SetLevel(7);
        return true;
    }
};

// Holds the doubles and a model with one branch generator on the start node. Each test gets a new
// instance, but the two globals at the top outlive it, so SetUp resets them.
class CTreeModelHandDrawnTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Some tests change this global, and the next test must not inherit the value.
        g_nSpinePoints = 40;
        // Control points are listed only while a document is open, so most tests need this.
        m_app.m_bDocumentOpen = true;
        // Cleared before the branches are grown. The stroke test expects an exact list, so a
        // placement call made by ordinary growth would show up there.
        g_astrPlacementCalls.clear();
        m_pModel = std::make_unique<CHandDrawnModel>();
        m_pBranches = AddTestGenerator(*m_pModel, {QStringLiteral("Branch")});
        // New generators take their seeds from the clock; fixed ones make every run grow alike.
        int nSeed = 4321;
        // The generators get different starting seeds: 4321 for the first, 4325 for the next.
        for (CGenerator* pGenerator : m_pModel->GetGenerators())
        {
            EnsureGeneratorProperties(pGenerator);
            SetFixedSeeds(pGenerator, nSeed);
            nSeed += 4;
        }
        // Grows the three branches; before this there are no nodes for Branch() to return.
        m_pModel->ContinueCompute(nullptr);
        // Drops snapshots taken during the setup, so tests count from an empty list.
        m_app.m_astrUndo.clear();
    }
    // The model goes first, while the app and the registered node types still exist.
    void TearDown() override { m_pModel.reset(); }

    CHandDrawnBranchNode* Branch(int i) const
    {
        // The cast succeeds because m_types below maps the branch type to the test class. The
        // index is not checked.
        return dynamic_cast<CHandDrawnBranchNode*>(m_pBranches->GetNodes()[size_t(i)]);
    }

    // Declared ahead of the model, so it is constructed before it and destroyed after it.
    CHandDrawnApp m_app;
    // Strokes without a template make spine nodes: the hand-drawn test type stands in for both.
    CScopedNodeTypeSet m_types{{"CStartNode", &MakeTestNode<CHandDrawnStartNode>},
                               {"CSpineNode", &MakeTestNode<CHandDrawnBranchNode>},
                               {"CBranchNode", &MakeTestNode<CHandDrawnBranchNode>}};
    std::unique_ptr<CHandDrawnModel> m_pModel;
    CGenerator* m_pBranches = nullptr;
};

} // namespace

TEST_F(CTreeModelHandDrawnTest, TogglingAGeneratorConvertsEveryNodeAlongItsSpine)
{
    ASSERT_EQ(m_pBranches->GetNodeCount(), 3);
    m_pModel->ToggleHandDrawn(m_pBranches);

    EXPECT_TRUE(m_pBranches->IsHandDrawn());
    EXPECT_TRUE(m_pBranches->IsHandDrawnTarget());
    // The toggle asks for a compute and does not run one. The records checked below are therefore
    // as the conversion left them.
    EXPECT_TRUE(m_pModel->NeedsCompute());
    // One snapshot of the generator, then one per node.
    EXPECT_EQ(m_app.m_astrUndo, std::vector<QString>(4, QStringLiteral("Toggle hand drawn")));
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const SHandDrawnRecord* pRecord = Branch(i)->GetHandDrawnRecord();
        ASSERT_NE(pRecord, nullptr);
        // Repeats the sum of placement and ComputeSpine; branch 1 starts at x = 10 * 1.5 / 3 = 5.
        const SVector3 vecStart(10.0f * (float(i) + 0.5f) / 3.0f, 0.0f, 0.0f);
        // A 40-sample spine becomes a stroke of 100 points from its start to its tip.
        ASSERT_EQ(pRecord->m_vHandDrawnPoints.size(), 100u);
        ExpectVectorNear(pRecord->m_vHandDrawnPoints.front(), vecStart, 1e-4f);
        ExpectVectorNear(pRecord->m_vHandDrawnPoints.back(), vecStart + SVector3(0, 0, 4), 1e-4f);
        ExpectVectorNear(pRecord->m_vecStartPos, vecStart, 1e-4f);
        ASSERT_FALSE(pRecord->m_vTransformedControlPoints.empty());
        // One control point followed by groups of three (out handle, in handle, control point)
        // leaves a remainder of 1, as in 4, 7 or 10 entries.
        EXPECT_EQ(pRecord->m_vTransformedControlPoints.size() % 3, 1u);
        // Control points are relative to m_vecStartPos, while the drawn points above include it.
        // For branch 1 the stroke starts at (5, 0, 0) but its first control point is at the
        // origin.
        ExpectVectorNear(pRecord->m_vTransformedControlPoints.front(), SVector3(0, 0, 0), 1e-4f);
        ExpectVectorNear(pRecord->m_vTransformedControlPoints.back(), SVector3(0, 0, 4), 1e-4f);
        // Handles carry a style as well, so the two lists must stay the same length.
        EXPECT_EQ(pRecord->m_vControlPointStyles.size(), pRecord->m_vTransformedControlPoints.size());
    }

    // Already hand drawn: nothing happens and nothing is recorded.
    m_app.m_astrUndo.clear();
    m_pModel->ToggleHandDrawn(m_pBranches);
    EXPECT_TRUE(m_app.m_astrUndo.empty());
}

TEST_F(CTreeModelHandDrawnTest, LongSpinesKeepTheirSampleCount)
{
    // Set after the setup has computed: the conversion samples the spine anew. Together with the
    // 40-sample case this shows that 100 is a minimum and not a fixed size.
    g_nSpinePoints = 250;
    // When the second argument is true, the third names the wanted state; when it is false, the
    // call toggles. The result is false here even though the node was converted, so the record has
    // to be checked.
    EXPECT_FALSE(m_pModel->ConvertToHandDrawn(Branch(0), true, true, false));
    ASSERT_NE(Branch(0)->GetHandDrawnRecord(), nullptr);
    EXPECT_EQ(Branch(0)->GetHandDrawnRecord()->m_vHandDrawnPoints.size(), 250u);
    // Asking for the state a node already has changes nothing.
    m_app.m_astrUndo.clear();
    EXPECT_FALSE(m_pModel->ConvertToHandDrawn(Branch(0), true, true, false));
    EXPECT_TRUE(m_app.m_astrUndo.empty());
}

TEST_F(CTreeModelHandDrawnTest, NodesWithoutSpineOrOfOtherTypesStayProcedural)
{
    // An empty polyline gives the conversion nothing to turn into a stroke.
    g_nSpinePoints = 0;
    m_pModel->ConvertToHandDrawn(Branch(1), true, true, false);
    EXPECT_EQ(Branch(1)->GetHandDrawnRecord(), nullptr);
    // The snapshot is taken before the spine is found to be empty, so one undo entry appears
    // although no record was made.
    EXPECT_EQ(m_app.m_astrUndo, std::vector<QString>{QStringLiteral("Toggle hand drawn")});

    m_app.m_astrUndo.clear();
    // The first generator holds the start node, whose test type does not override CanBeHandDrawn
    // as the branch type does. Both calls below are turned down before any snapshot.
    CGenerator* pTree = m_pModel->GetGenerators().front();
    m_pModel->ToggleHandDrawn(pTree);
    m_pModel->ConvertToHandDrawn(m_pModel->GetStartNode(), false, false, false);
    EXPECT_FALSE(pTree->IsHandDrawn());
    EXPECT_TRUE(m_app.m_astrUndo.empty());
}

TEST_F(CTreeModelHandDrawnTest, GoingBackToProceduralAsksBeforeDroppingTheStroke)
{
    CHandDrawnBranchNode* pNode = Branch(2);
    m_pModel->ConvertToHandDrawn(pNode, false, false, false);
    ASSERT_NE(pNode->GetHandDrawnRecord(), nullptr);
    // Turning a grown branch into a stroke loses no edits, so no question is asked.
    EXPECT_TRUE(m_app.m_anQuestions.empty());

    m_app.m_bAnswer = false;
    // A refusal leaves the record in place.
    EXPECT_FALSE(m_pModel->ConvertToHandDrawn(pNode, false, false, false));
    EXPECT_EQ(m_app.m_anQuestions, std::vector<int>{1});
    EXPECT_NE(pNode->GetHandDrawnRecord(), nullptr);

    m_app.m_bAnswer = true;
    // Gives the model points to forget: going back must empty its list and also make the node
    // release the objects.
    pNode->MakeControlPoints(*m_pModel, 4);
    // A baseline, since the earlier conversions may have caused releases too.
    const int nReleases = pNode->m_nReleases;
    m_pModel->ConvertToHandDrawn(pNode, false, false, false);
    EXPECT_EQ(pNode->GetHandDrawnRecord(), nullptr);
    EXPECT_GT(pNode->m_nReleases, nReleases);
    EXPECT_TRUE(m_pModel->GetControlPoints().empty());

    // Without the warning preference nobody is asked.
    m_app.m_anQuestions.clear();
    // With the warning off, the stroke is dropped without consulting m_bAnswer.
    m_app.m_bWarn = false;
    m_pModel->ConvertToHandDrawn(pNode, true, true, false);
    m_pModel->ConvertToHandDrawn(pNode, true, false, false);
    EXPECT_EQ(pNode->GetHandDrawnRecord(), nullptr);
    EXPECT_TRUE(m_app.m_anQuestions.empty());
}

TEST_F(CTreeModelHandDrawnTest, ConvertingTheSelectionTogglesEachNodeAfterOneQuestion)
{
    // Two branches hold strokes and the third does not, so the selection mixes both directions of
    // the toggle.
    m_pModel->ConvertToHandDrawn(Branch(0), true, true, false);
    m_pModel->ConvertToHandDrawn(Branch(1), true, true, false);
    Branch(0)->SetSelected(true);
    Branch(1)->SetSelected(true);
    Branch(2)->SetSelected(true);
    m_app.ClearCounts();

    m_app.m_bAnswer = false;
    m_pModel->ConvertSelectionToHandDrawn();
    // The question counts the strokes that would be lost, which is 2, and not the three selected
    // nodes.
    EXPECT_EQ(m_app.m_anQuestions, std::vector<int>{2});
    EXPECT_NE(Branch(0)->GetHandDrawnRecord(), nullptr);
    // Refusing stops the whole batch, including branch 2, which had nothing to lose.
    EXPECT_EQ(Branch(2)->GetHandDrawnRecord(), nullptr);

    m_app.m_bAnswer = true;
    m_pModel->ConvertSelectionToHandDrawn();
    // After consent each node flips its own state: the two strokes become procedural and the grown
    // branch becomes a stroke.
    EXPECT_EQ(Branch(0)->GetHandDrawnRecord(), nullptr);
    EXPECT_EQ(Branch(1)->GetHandDrawnRecord(), nullptr);
    EXPECT_NE(Branch(2)->GetHandDrawnRecord(), nullptr);
    EXPECT_GT(m_app.m_nRedraws, 0);
    EXPECT_GT(m_app.m_nPropertyBarRefreshes, 0);
}

TEST_F(CTreeModelHandDrawnTest, HandDrawnTargetMovesToTheLatestHandDrawnSibling)
{
    CGenerator* pOther = AddTestGenerator(*m_pModel, {QStringLiteral("Branch")});
    // Sets the flag directly, without converting nodes, so the target has to be updated by an
    // explicit call.
    pOther->SetHandDrawn(true);
    m_pModel->UpdateHandDrawnTarget(pOther);
    EXPECT_TRUE(pOther->IsHandDrawnTarget());

    m_pModel->ToggleHandDrawn(m_pBranches);
    EXPECT_TRUE(m_pBranches->IsHandDrawnTarget());
    // The target flag moves and is not shared, which leaves a stroke on the parent one generator
    // to go to.
    EXPECT_FALSE(pOther->IsHandDrawnTarget());
}

TEST_F(CTreeModelHandDrawnTest, ControlPointsOfASelectedPointStayUnlessForced)
{
    CHandDrawnBranchNode* pNode = Branch(0);
    pNode->MakeControlPoints(*m_pModel, 7);
    Branch(1)->MakeControlPoints(*m_pModel, 4);
    // 7 entries of the first branch plus 4 of the second.
    ASSERT_EQ(m_pModel->GetControlPoints().size(), 11u);
    EXPECT_TRUE(pNode->Point(0)->IsNewlyListed());

    // Entry 4 is an out handle. HasSelectedControlPoint accepts a selected handle, while
    // CountSelectedControlPoints counts true control points and stays at 0.
    pNode->Point(4)->SetSelected(true);
    EXPECT_TRUE(m_pModel->HasSelectedControlPoint());
    EXPECT_EQ(m_pModel->CountSelectedControlPoints(), 0u);
    // One selected entry protects all points of its node: the list keeps its 11 entries and
    // nothing is released.
    m_pModel->RemoveControlPoints(pNode, false);
    EXPECT_EQ(m_pModel->GetControlPoints().size(), 11u);
    EXPECT_EQ(pNode->m_nReleases, 0);

    // Forcing ignores the selection and removes the 7 entries of this node, leaving the 4 of the
    // other branch.
    m_pModel->RemoveControlPoints(pNode, true);
    EXPECT_EQ(m_pModel->GetControlPoints().size(), 4u);
    EXPECT_EQ(pNode->m_nReleases, 1);

    // A null node stands for all nodes. No force is needed, because the selected handle is already
    // gone.
    m_pModel->RemoveControlPoints(nullptr, false);
    EXPECT_TRUE(m_pModel->GetControlPoints().empty());
    EXPECT_EQ(Branch(1)->m_nReleases, 1);
}

TEST_F(CTreeModelHandDrawnTest, ControlPointsAreListedOnlyWithAnOpenDocument)
{
    m_app.m_bDocumentOpen = false;
    // The node still owns its four objects, so Point(0) below is valid; the model just does not
    // list them.
    Branch(0)->MakeControlPoints(*m_pModel, 4);
    EXPECT_TRUE(m_pModel->GetControlPoints().empty());
    EXPECT_FALSE(Branch(0)->Point(0)->IsNewlyListed());
}

TEST_F(CTreeModelHandDrawnTest, GrowingAndShrinkingTheSelectionMoveOneNeighbourAtATime)
{
    CHandDrawnBranchNode* pNode = Branch(0);
    pNode->MakeControlPoints(*m_pModel, 13); // control points at 0, 3, 6, 9, 12
    pNode->Point(6)->SetSelected(true);
    // Selecting a control point selects its two handles as well, yet the count stays at 1.
    EXPECT_EQ(m_pModel->CountSelectedControlPoints(), 1u);
    EXPECT_TRUE(pNode->Point(5)->IsSelected());
    EXPECT_TRUE(pNode->Point(7)->IsSelected());

    // Looks at every third entry, so the handles that follow their points do not clutter the
    // expected lists.
    const auto selected = [pNode]() {
        std::vector<int> anEntries;
        for (int i = 0; i <= 12; i += 3)
        {
            if (pNode->Point(i)->IsSelected())
                anEntries.push_back(i);
        }
        return anEntries;
    };
    // The action queues a request; the compute on the next line carries it out. The property and
    // the direct model call below have the same effect.
    pNode->Point(6)->OnPropertyAction(pNode->Point(6)->FindProperty(QStringLiteral("Select:Grow")));
    m_pModel->ContinueCompute(nullptr);
    // One step per request. If newly selected points also spread within the same pass, entries 0
    // and 12 would already be in the list.
    EXPECT_EQ(selected(), (std::vector<int>{3, 6, 9}));
    m_pModel->RequestControlPointSelectionChange(true);
    m_pModel->ContinueCompute(nullptr);
    EXPECT_EQ(selected(), (std::vector<int>{0, 3, 6, 9, 12}));

    // The ends lack a neighbour; after them, the points next to unselected ones go.
    m_pModel->RequestControlPointSelectionChange(false);
    m_pModel->ContinueCompute(nullptr);
    EXPECT_EQ(selected(), (std::vector<int>{3, 6, 9}));
    m_pModel->RequestControlPointSelectionChange(false);
    m_pModel->ContinueCompute(nullptr);
    // Entries 3 and 9 touch the unselected 0 and 12, while 6 still has both neighbours. All points
    // are judged by the selection as it was before the step; otherwise dropping 3 would expose 6
    // at once.
    EXPECT_EQ(selected(), (std::vector<int>{6}));
    m_pModel->RequestControlPointSelectionChange(false);
    m_pModel->ContinueCompute(nullptr);
    EXPECT_TRUE(selected().empty());
}

TEST_F(CTreeModelHandDrawnTest, OnlyTheLatestInsertionRequestOfANodeRuns)
{
    CHandDrawnBranchNode* pNode = Branch(0);
    m_pModel->ConvertToHandDrawn(pNode, true, true, false);
    SHandDrawnRecord* pRecord = pNode->GetHandDrawnRecord();
    ASSERT_NE(pRecord, nullptr);
    // Two straight segments, entries 0 to 3 and 3 to 6, with heights equal to the entry numbers so
    // that inserted points are easy to recognise.
    pRecord->m_vTransformedControlPoints = {SVector3(0, 0, 0), SVector3(0, 0, 1), SVector3(0, 0, 2),
                                            SVector3(0, 0, 3), SVector3(0, 0, 4), SVector3(0, 0, 5),
                                            SVector3(0, 0, 6)};
    pRecord->m_vControlPointStyles.assign(7, 1);
    // Styles match the seven entries but the offsets are empty, and the insertion has to work with
    // such a record.
    pRecord->m_vControlPointOffsets.clear();
    // Made after the record is rewritten, so objects and entries agree in number and order.
    pNode->MakeControlPoints(*m_pModel, 7);

    // "Add Control Point:Before" on the first point has nothing before it.
    pNode->Point(0)->OnPropertyAction(pNode->Point(0)->FindProperty(QStringLiteral("Add Control Point:Before")));
    pNode->Point(3)->OnPropertyAction(pNode->Point(3)->FindProperty(QStringLiteral("Add Control Point:Before")));
    m_pModel->QueueControlPointInsertion(pNode, 3);
    // The last request wins: entry 0 means the segment that starts there. Had the request for
    // entry 3 run, the new point would lie between heights 3 and 6.
    m_pModel->QueueControlPointInsertion(pNode, 0);
    m_pModel->ContinueCompute(nullptr);

    // One insertion adds a control point and two handles: 7 + 3 = 10. Two insertions would give
    // 13.
    ASSERT_EQ(pRecord->m_vTransformedControlPoints.size(), 10u);
    // The new point is the curve's middle: (0 + 3 * 1 + 3 * 2 + 3) / 8 = 1.5. It becomes entry 3,
    // with its handles 0.3 below and above it at entries 2 and 4.
    ExpectVectorNear(pRecord->m_vTransformedControlPoints[2], SVector3(0, 0, 1.2f), 1e-4f);
    ExpectVectorNear(pRecord->m_vTransformedControlPoints[3], SVector3(0, 0, 1.5f), 1e-4f);
    ExpectVectorNear(pRecord->m_vTransformedControlPoints[4], SVector3(0, 0, 1.8f), 1e-4f);
    // The old last point moves from entry 6 to entry 9 and keeps its height.
    ExpectVectorNear(pRecord->m_vTransformedControlPoints[9], SVector3(0, 0, 6), 1e-4f);
}

TEST_F(CTreeModelHandDrawnTest, AddAfterNeedsExactlyOneSelectedControlPoint)
{
    CHandDrawnBranchNode* pNode = Branch(0);
    m_pModel->ConvertToHandDrawn(pNode, true, true, false);
    // The size of the record, which need not equal the four objects made next.
    const size_t nBefore = pNode->GetHandDrawnRecord()->m_vTransformedControlPoints.size();
    pNode->MakeControlPoints(*m_pModel, 4);
    CControlPoint* pFirst = pNode->Point(0);
    ZelProperty* pAfter = pFirst->FindProperty(QStringLiteral("Add Control Point:After"));
    ASSERT_NE(pAfter, nullptr);

    // Nothing is selected, so the action must leave the record alone even after a compute.
    pFirst->OnPropertyAction(pAfter);
    m_pModel->ContinueCompute(nullptr);
    EXPECT_EQ(pNode->GetHandDrawnRecord()->m_vTransformedControlPoints.size(), nBefore);

    // This destroys the earlier objects, so pFirst and pAfter are stale from here on and the
    // lookups are repeated.
    pNode->MakeControlPoints(*m_pModel, 4);
    pNode->Point(0)->SetSelected(true);
    // Entry 0 has entry 3 as its next neighbour, so there is something to move to.
    EXPECT_TRUE(pNode->Point(0)->FindProperty(QStringLiteral("Select:Next"))->IsEnabled());
    pNode->Point(0)->OnPropertyAction(pNode->Point(0)->FindProperty(QStringLiteral("Add Control Point:After")));
    m_pModel->ContinueCompute(nullptr);
    EXPECT_EQ(pNode->GetHandDrawnRecord()->m_vTransformedControlPoints.size(), nBefore + 3);
}

TEST_F(CTreeModelHandDrawnTest, AStrokeOnAParentAddsANodeToItsHandDrawnTarget)
{
    // Sets only the generator's flags; its three grown branches stay procedural next to the new
    // stroke.
    m_pBranches->SetHandDrawn(true);
    m_pBranches->SetHandDrawnTarget(true);
    CNode* pParent = m_pModel->GetStartNode();
    ASSERT_NE(pParent, nullptr);
    const std::size_t uGenerators = m_pModel->GetGenerators().size();
    const std::uint32_t uTime = 1700000123u;
    // The node's seed comes from the clock, so a fixed time makes it predictable.
    m_app.FixClock(uTime);

    ASSERT_TRUE(m_pModel->ConvertToHandDrawnTemplates(pParent, 0.5f, 0.25f, SVector3(1.0f, 2.0f, 3.0f),
                                                      SVector3(0.0f, 0.0f, 1.0f)));

    // The target already exists, so the stroke adds a node and no generator.
    EXPECT_EQ(m_pModel->GetGenerators().size(), uGenerators);
    EXPECT_EQ(m_pModel->GetHandDrawnParent(), pParent);
    auto* pNode = dynamic_cast<CHandDrawnBranchNode*>(m_pModel->GetHandDrawnNode());
    ASSERT_NE(pNode, nullptr);
    ASSERT_EQ(m_pBranches->GetNodeCount(), 4);
    EXPECT_EQ(m_pBranches->GetNodes().back(), pNode);
    EXPECT_EQ(pNode->GetGenerator(), m_pBranches);
    // The suffix is the zero-based index of the fourth node. The qualified call reads the base
    // class name, bypassing any override in the node types.
    EXPECT_EQ(pNode->ZelBase::GetName(), m_pBranches->GetName() + QStringLiteral(".3"));
    EXPECT_EQ(pNode->m_pOrientParent, pParent);
    ExpectVectorNear(pNode->m_vecCurveStart, SVector3(1.0f, 2.0f, 3.0f), 1e-4f);
    // The order matters to this test: the position is known before the node is oriented, the
    // offset follows, and the curve begins last.
    EXPECT_EQ(g_astrPlacementCalls, (std::vector<QString>{QStringLiteral("position 0.5"), QStringLiteral("orient"),
                                                           QStringLiteral("offset 0.25"), QStringLiteral("begin")}));
    // The seed is the first draw of a cursor seeded from the clock.
    std::uint32_t uCursor = 0;
    SeedRandomIndex(uCursor, uTime);
    // Scales the draw by 2 to the power 31; a draw of 0.5 would give 1073741824. The sum must
    // match the model's bit for bit, hence the double and the two casts.
    EXPECT_EQ(pNode->GetSeedId(), std::uint32_t(std::int32_t(double(DrawRandom(uCursor)) * 2147483648.0)));
    EXPECT_EQ(m_app.m_astrUndo, std::vector<QString>(3, QStringLiteral("hand drawn node")));
    EXPECT_EQ(m_app.m_apUndoObjects, (std::vector<ZelBase*>{pParent, m_pBranches, pNode}));
    // The parent and the generator existed before the stroke, so only the node is recorded as
    // created.
    EXPECT_EQ(m_app.m_abUndoCreated, (std::vector<bool>{false, false, true}));
    EXPECT_TRUE(m_pModel->m_astrLoaded.empty());
}

TEST_F(CTreeModelHandDrawnTest, WithoutATargetOrADocumentAStrokeMakesANewLinkedGenerator)
{
    // With no open document there is nothing to load a template into, so the model builds the
    // generator itself.
    m_app.m_bDocumentOpen = false;
    CNode* pParent = m_pModel->GetStartNode();
    CGenerator* pTree = pParent->GetGenerator();
    const std::size_t uGenerators = m_pModel->GetGenerators().size();
    // Made before the stroke, to check at the end that existing projectors learn of the new
    // generator.
    CProjector* pProjector = m_pModel->CreateProjector(CProjector::kDisk);

    ASSERT_TRUE(m_pModel->ConvertToHandDrawnTemplates(pParent, 0.0f, 0.0f, SVector3(), SVector3(0.0f, 0.0f, 1.0f)));

    ASSERT_EQ(m_pModel->GetGenerators().size(), uGenerators + 1);
    CGenerator* pNew = m_pModel->GetGenerators().back();
    EXPECT_EQ(pNew->GetLevel(), pTree->GetLevel() + 1);
    EXPECT_TRUE(pNew->IsHandDrawn());
    EXPECT_TRUE(pNew->IsHandDrawnTarget());
    EXPECT_TRUE(pNew->HasEverBeenLinked());
    // The name follows the level: "Trunk" at level 1 and "Branches" deeper down.
    EXPECT_EQ(pNew->GetName(), pNew->GetLevel() == 1 ? QStringLiteral("Trunk") : QStringLiteral("Branches"));
    const CLink* pLink = m_pModel->GetLinks().back();
    EXPECT_EQ(pLink->GetSource(), pTree);
    EXPECT_EQ(pLink->GetTarget(), pNew);
    ASSERT_EQ(pNew->GetNodeCount(), 1);
    EXPECT_EQ(m_pModel->GetHandDrawnNode(), pNew->GetNodes().front());
    EXPECT_TRUE(m_pModel->m_astrLoaded.empty());
    // The new generator and its link were created by the stroke.
    EXPECT_EQ(m_app.m_abUndoCreated, (std::vector<bool>{false, true, true, true}));
    // A projector made before can cast onto it.
    EXPECT_NE(pProjector->FindProperty(QStringLiteral("Ray Casting:Target Generators:") + pNew->GetName()), nullptr);
}

TEST_F(CTreeModelHandDrawnTest, ALoadedTemplateBecomesTheTargetOneLevelBelowTheParent)
{
    m_pModel->m_bLoadSucceeds = true;
    CNode* pParent = m_pModel->GetStartNode();
    CGenerator* pTree = pParent->GetGenerator();
    // The template path, level and name expected below hold for a parent generator at level 0.
    ASSERT_EQ(pTree->GetLevel(), 0);

    ASSERT_TRUE(m_pModel->ConvertToHandDrawnTemplates(pParent, 0.0f, 0.0f, SVector3(), SVector3(0.0f, 0.0f, 1.0f)));

    EXPECT_EQ(m_pModel->m_astrLoaded,
              std::vector<QString>{QStringLiteral("/app/bin/../internal_templates/hand_drawn_trunk.avt")});
    CGenerator* pNew = m_pModel->GetGenerators().back();
    // The load left level 7; the model has replaced it with the parent's level plus one.
    EXPECT_EQ(pNew->GetLevel(), 1);
    EXPECT_EQ(pNew->GetName(), QStringLiteral("Trunk"));
    EXPECT_TRUE(pNew->IsHandDrawnTarget());
    EXPECT_EQ(m_pModel->GetLinks().back()->GetTarget(), pNew);
    EXPECT_EQ(pNew->GetNodeCount(), 1);
}

TEST_F(CTreeModelHandDrawnTest, ANullParentDrawsNothing)
{
    const std::size_t uGenerators = m_pModel->GetGenerators().size();
    // Turned down before any state changes: no snapshot, no generator, and neither the drawn
    // parent nor the node is set.
    EXPECT_FALSE(m_pModel->ConvertToHandDrawnTemplates(nullptr, 0.0f, 0.0f, SVector3(), SVector3(0.0f, 0.0f, 1.0f)));
    EXPECT_EQ(m_pModel->GetHandDrawnParent(), nullptr);
    EXPECT_EQ(m_pModel->GetHandDrawnNode(), nullptr);
    EXPECT_EQ(m_pModel->GetGenerators().size(), uGenerators);
    EXPECT_TRUE(m_app.m_astrUndo.empty());
}

TEST_F(CTreeModelHandDrawnTest, AFailedTemplateLoadLeavesNoDrawingBehind)
{
    CNode* pParent = m_pModel->GetStartNode();
    const std::size_t uGenerators = m_pModel->GetGenerators().size();
    const std::size_t uLinks = m_pModel->GetLinks().size();

    // The setup opened a document and no generator is a target, so a load is tried, and it fails
    // by default.
    EXPECT_FALSE(m_pModel->ConvertToHandDrawnTemplates(pParent, 0.0f, 0.0f, SVector3(), SVector3(0.0f, 0.0f, 1.0f)));

    EXPECT_EQ(m_pModel->m_astrLoaded.size(), 1u);
    // The parent of the drawing is cleared again, so later code does not take a stroke to be in
    // progress.
    EXPECT_EQ(m_pModel->GetHandDrawnParent(), nullptr);
    EXPECT_EQ(m_pModel->GetHandDrawnNode(), nullptr);
    EXPECT_EQ(m_pModel->GetGenerators().size(), uGenerators);
    EXPECT_EQ(m_pModel->GetLinks().size(), uLinks);
    // The existing generator is not used as a substitute when the template fails.
    EXPECT_EQ(m_pBranches->GetNodeCount(), 3);
}

namespace
{
// Every spine of the tree by generator name and node index, as the last compute left them.
using SpineMap = std::map<std::pair<QString, std::size_t>, std::vector<SVector3>>;
// Indexing the map creates the entry even when a node has no spine, so an empty spine differs from
// a node that is gone.
SpineMap SampleSpines(CTreeModel& model)
{
    SpineMap spines;
    for (CGenerator* pGenerator : model.GetGenerators())
        for (std::size_t i = 0; i < pGenerator->GetNodes().size(); ++i)
            pGenerator->GetNodes()[i]->GetSpinePolyline(spines[{pGenerator->GetName(), i}]);
    return spines;
}

// The farthest that a spine's start or tip moved, per generator name.
std::map<QString, float> SpineMoves(const SpineMap& before, const SpineMap& after)
{
    std::map<QString, float> moves;
    for (const auto& [key, aBefore] : before)
    {
        const auto it = after.find(key);
        // Creates the entry at 0, so a generator whose spines are all empty is still reported. The
        // reference stays valid while the map grows.
        float& fMove = moves[key.first];
        if (it == after.end() || aBefore.empty() != it->second.empty())
        {
            // A spine that vanished, or that turned from empty to filled or back, counts as a move
            // beyond any tolerance. The maximum below keeps this value for the rest of the
            // generator.
            fMove = 1.0e9f;
            continue;
        }
        if (aBefore.empty())
            continue;
        // Compares the two ends, which works even if the number of samples changed. Points in
        // between are not looked at.
        fMove = std::max({fMove, (aBefore.front() - it->second.front()).Length(),
                          (aBefore.back() - it->second.back()).Length()});
    }
    return moves;
}
} // namespace

// A grown branch, or a whole generator, made hand drawn keeps the shape it had, and so do the
// branches and twigs it carries.
TEST(CTreeModelHandDrawnSample, ConvertingKeepsTheShapeOfTheBranchAndOfWhatGrowsOnIt)
{
    // One sample tree, the generator to convert in it, and whether to convert all its nodes or
    // just the first.
    struct SCase
    {
        const char* m_pszSample;
        const char* m_pszGenerator;
        bool m_bWholeGenerator;
        float m_fHeight; // the sample's height, near enough
    };
    const SCase aCases[] = {
        {"Learning/Bare_tree.avp", "Trunk", false, 10.0f},
        {"Learning/Hazel.avp", "Stems", false, 3.3f},
        {"Learning/Hazel.avp", "Stems", true, 3.3f},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(std::string(sCase.m_pszSample) + (sCase.m_bWholeGenerator ? " generator" : " node"));
        SSampleTree tree;
        // The tree must be fully grown here, since its spines are the shapes to compare against.
        ASSERT_TRUE(tree.LoadComputed(sCase.m_pszSample));
        CTreeModel& model = tree.Model();
        CGenerator* pGenerator = nullptr;
        for (CGenerator* pCandidate : model.GetGenerators())
            if (pCandidate->GetName() == QLatin1String(sCase.m_pszGenerator))
                pGenerator = pCandidate;
        ASSERT_NE(pGenerator, nullptr);
        ASSERT_FALSE(pGenerator->GetNodes().empty());
        // Taken before the conversion, which changes the nodes in place.
        const SpineMap before = SampleSpines(model);

        if (sCase.m_bWholeGenerator)
            model.ToggleHandDrawn(pGenerator);
        else
            model.ConvertToHandDrawn(pGenerator->GetNodes().front(), false, false, false);
        ASSERT_NE(pGenerator->GetNodes().front()->GetHandDrawnRecord(), nullptr);
        // The conversion alone does not regrow the tree. Without this compute the second sampling
        // would not show how the carried branches follow the strokes.
        ASSERT_TRUE(model.ComputeHeadless(0));

        // The drawn spines follow the grown ones closely; what grows on them may shift a little
        // as their frames are built anew, but keeps its place and direction.
        for (const auto& [strName, fMove] : SpineMoves(before, SampleSpines(model)))
        {
            SCOPED_TRACE(strName.toStdString());
            // Tolerances scale with the tree. At height 10 the converted generator may move 0.01
            // and the others 0.3; at 3.3 the limits are 0.0033 and 0.099.
            EXPECT_LE(fMove, (strName == QLatin1String(sCase.m_pszGenerator) ? 0.001f : 0.03f) * sCase.m_fHeight);
        }
    }
}
