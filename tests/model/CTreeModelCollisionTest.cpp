/*
 * Checks the collision pass, which removes nodes whose geometry meets, and the shade pruning that
 * goes with it. Tests add square nodes to one generator and read from those nodes and the model's
 * triangle counts what was removed. The pass has two steps: ComputeCollision finds the losers and
 * OnCollisionDone applies them. Run directly, both happen at once; run on the thread, the result
 * waits until a queued call is delivered or WaitForCollisionThread is called, and stopping the
 * thread drops it.
 */
#include "model/CTreeModel.h"

#include "model/generators/CGenerator.h"
#include "model/document/CTreeDocument.h"
#include "tests/model/CollisionTestNodes.h"
#include "tests/model/DocumentTestApp.h"
#include "tests/support/GeneratorSetup.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{

// Queued calls from the collision thread need an application object to be delivered.
std::unique_ptr<QCoreApplication> EnsureCollisionTestApplication()
{
    // Static because QCoreApplication keeps references to these for as long as it lives.
    static int s_nArgc = 1;
    static char s_szName[] = "model_tests";
    static char* s_apArgv[] = {s_szName, nullptr};
    // There can be only one application object; if one exists, its owner keeps it and the fixture
    // holds null.
    if (QCoreApplication::instance() != nullptr)
        return nullptr;
    return std::make_unique<QCoreApplication>(s_nArgc, s_apArgv);
}

class CTreeModelCollisionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_app.SetActiveDocument(&m_document);
        m_pGenerator = AddTestGenerator(Model(), &m_template);
        Model().BuildComputeOrder();
        // Most tests look at pairs within one cluster; those that need pairs across clusters raise
        // this to 2.
        Model().SetCollisionQuality(1);
        Model().SetClusterPlaneScale(0.0f);
    }
    void TearDown() override
    {
        // Comes first, so that no pass is running or waiting to be applied while the document and
        // nodes go away.
        Model().StopCollisionThread();
        m_app.SetActiveDocument(nullptr);
    }

    CTreeModel& Model() { return m_document.GetModel(); }
    // The generator receives the node, and m_apNodes only remembers it. A test that starts over
    // has to call DeleteAllNodes and clear the list as well, or the list would hold dangling
    // pointers.
    CCollisionMemberNode* Add(const SVector3& vecCentre, int nNormalAxis, float fWeight, float fHalf = 1.0f)
    {
        auto* pNode = new CCollisionMemberNode(vecCentre, nNormalAxis, fHalf);
        pNode->m_member.m_fWeight = fWeight;
        m_pGenerator->AddNode(pNode);
        m_apNodes.push_back(pNode);
        return pNode;
    }
    // Two squares at right angles whose triangles cross away from their diagonals.
    std::pair<CCollisionMemberNode*, CCollisionMemberNode*> AddCrossingPair(float fFirstWeight, float fSecondWeight)
    {
        // The shift of 0.3 keeps the crossing off the diagonals. Braces are evaluated from left to
        // right, so the first node is also added first. Both keep the default key and so share a
        // cluster until a test changes one.
        return {Add(SVector3(0, 0, 0), 1, fFirstWeight), Add(SVector3(0, 0.3f, 0), 0, fSecondWeight)};
    }
    int CountRemoved() const
    {
        const std::vector<bool> abRemoved = RemovedNodes();
        return int(std::count(abRemoved.begin(), abRemoved.end(), true));
    }
    // Finds and applies on the calling thread, with no event loop involved.
    void RunSynchronously()
    {
        Model().ComputeCollision();
        Model().OnCollisionDone();
    }
    // In the order of adding, so the results of two passes can be compared directly.
    std::vector<bool> RemovedNodes() const
    {
        std::vector<bool> abRemoved;
        for (const CCollisionMemberNode* pNode : m_apNodes)
            abRemoved.push_back(pNode->IsRemovedByPass());
        return abRemoved;
    }

    // Declared first, so that the application exists before the document and is destroyed after
    // it.
    std::unique_ptr<QCoreApplication> m_pApplication = EnsureCollisionTestApplication();
    // Handed to the generator by address and declared before the document, so it outlives the
    // model.
    CCollisionMemberNode m_template{SVector3(), 2};
    CDocumentTestApp m_app;
    CTreeDocument m_document;
    CGenerator* m_pGenerator = nullptr;
    std::vector<CCollisionMemberNode*> m_apNodes;
};

} // namespace

TEST_F(CTreeModelCollisionTest, WithinAClusterTheLighterOrUnprotectedMemberLoses)
{
    struct SCase
    {
        const char* szName;
        float fFirstWeight;
        float fSecondWeight;
        bool bFirstProtected;
        bool bFirstRemoved;
        bool bSecondRemoved;
    };
    // Protection outranks weight: in the third case the heavier node goes because the lighter one
    // is protected. If neither has any weight, both stay.
    const SCase aCases[] = {
        {"lighter first", 1.0f, 2.0f, false, true, false},
        {"lighter second", 3.0f, 2.0f, false, false, true},
        {"protected lighter", 1.0f, 2.0f, true, false, true},
        {"both weightless", 0.0f, 0.0f, false, false, false},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szName);
        m_pGenerator->DeleteAllNodes();
        m_apNodes.clear();
        auto [pFirst, pSecond] = AddCrossingPair(c.fFirstWeight, c.fSecondWeight);
        // Set after adding, which is early enough because the pass reads the members only when it
        // runs.
        pFirst->m_member.m_uProtected = c.bFirstProtected ? 1 : 0;
        RunSynchronously();
        EXPECT_EQ(pFirst->IsRemovedByPass(), c.bFirstRemoved);
        EXPECT_EQ(pSecond->IsRemovedByPass(), c.bSecondRemoved);
    }
}

TEST_F(CTreeModelCollisionTest, OnEqualWeightsTheOuterMemberOfTheScanLoses)
{
    // Sorted by weight, then by anchor height: the higher anchor is scanned first.
    auto [pLow, pHigh] = AddCrossingPair(1.0f, 1.0f);
    // Only the anchors move, not the positions, so the squares still cross and the height alone
    // decides between equal weights.
    for (SMeshVertex& vertex : pHigh->m_aVertices)
        vertex.m_afAnchor[2] = 3.0f;
    RunSynchronously();
    EXPECT_TRUE(pHigh->IsRemovedByPass());
    EXPECT_FALSE(pLow->IsRemovedByPass());
}

TEST_F(CTreeModelCollisionTest, SeparateSquaresAndSkippedSiblingsDoNotCollide)
{
    CCollisionMemberNode* pFar = Add(SVector3(10, 0, 0), 1, 1.0f);
    // Squares of half size 1 with centres 3 apart leave a gap of 1, so the lighter one stays.
    Add(SVector3(10, 0, 3), 0, 2.0f);
    auto [pFirst, pSecond] = AddCrossingPair(1.0f, 2.0f);
    // One key makes the crossing pair siblings, and both carry the skip flag set below. Without it
    // the lighter first node would be removed.
    pFirst->m_afKey = pSecond->m_afKey = {5.0f, 0.0f, 0.0f};
    pFirst->m_member.m_uSkipSiblings = 1;
    pSecond->m_member.m_uSkipSiblings = 1;
    RunSynchronously();
    EXPECT_FALSE(pFar->IsRemovedByPass());
    EXPECT_FALSE(pFirst->IsRemovedByPass());
    EXPECT_FALSE(pSecond->IsRemovedByPass());
}

TEST_F(CTreeModelCollisionTest, AcrossClustersQualityTwoRemovesBothUnprotected)
{
    Model().SetCollisionQuality(2);
    auto [pFirst, pSecond] = AddCrossingPair(1.0f, 2.0f);
    // A different key puts the second node in another cluster. Across clusters weight does not
    // save it: at 2.0 it is the heavier one and still goes.
    pSecond->m_afKey = {1.0f, 0.0f, 0.0f};
    RunSynchronously();
    EXPECT_TRUE(pFirst->IsRemovedByPass());
    EXPECT_TRUE(pSecond->IsRemovedByPass());
}

TEST_F(CTreeModelCollisionTest, SphereMembersMeetOrdinaryOnesOnlyWithSphericalTests)
{
    for (bool bSpherical : {false, true})
    {
        SCOPED_TRACE(bSpherical);
        m_pGenerator->DeleteAllNodes();
        m_apNodes.clear();
        Model().SetSphericalTests(bSpherical);
        auto [pSphere, pOrdinary] = AddCrossingPair(1.0f, 2.0f);
        // Only one of the two is a sphere member. With spherical tests off the pair is never
        // compared; with them on the usual rule applies and the lighter sphere member loses.
        pSphere->m_member.m_uSphereTest = 1;
        RunSynchronously();
        EXPECT_EQ(pSphere->IsRemovedByPass(), bSpherical);
        EXPECT_FALSE(pOrdinary->IsRemovedByPass());
    }
}

TEST_F(CTreeModelCollisionTest, SphereRadiusIsMeasuredFromTheSphereCentre)
{
    // Far from the origin, where a radius measured from the origin would make every pair meet.
    // Squares of half size 0.5 reach 0.707 from their centres; a sphere scale of 0.5 makes pairs
    // meet closer than 0.707.
    struct SCase
    {
        float fGap;
        bool bCollide;
    };
    for (const SCase& c : {SCase{1.0f, false}, SCase{0.75f, false}, SCase{0.5f, true}})
    {
        SCOPED_TRACE(c.fGap);
        m_pGenerator->DeleteAllNodes();
        m_apNodes.clear();
        CCollisionMemberNode* pFirst = Add(SVector3(100, 0, 0), 2, 1.0f, 0.5f);
        // With the scale of 0.5 each radius is 0.707 * 0.5 = 0.354, so pairs meet below 0.707. A
        // gap of 0.75 just misses and 0.5 meets. Unscaled radii would reach 1.414 together and
        // make all three pairs meet.
        CCollisionMemberNode* pSecond = Add(SVector3(100 + c.fGap, 0, 0), 2, 2.0f, 0.5f);
        for (CCollisionMemberNode* pNode : {pFirst, pSecond})
        {
            pNode->m_member.m_uSphereTest = 1;
            pNode->m_member.m_fSphereScale = 0.5f;
        }
        RunSynchronously();
        EXPECT_EQ(pFirst->IsRemovedByPass(), c.bCollide);
        // The second weighs more, so it stays even when the spheres meet.
        EXPECT_FALSE(pSecond->IsRemovedByPass());
    }
}

TEST_F(CTreeModelCollisionTest, RemovedMembersCountPolygonsAndMemberlessOnesCollapse)
{
    auto [pQuad, pKeeper] = AddCrossingPair(1.0f, 2.0f);
    // Marked as quads, the square counts as one polygon and not two triangles.
    pQuad->m_member.m_uQuads = 1;
    auto [pTriangles, pOther] = AddCrossingPair(1.0f, 2.0f);
    // A key of its own and the move by 20 below keep the second pair away from the first.
    pTriangles->m_afKey = pOther->m_afKey = {20.0f, 0.0f, 0.0f};
    // Without a member of its own the node is collapsed and gets no removal call, as the zero
    // removals below show.
    pTriangles->m_bOwnsMember = false;
    pTriangles->m_member.m_uSecondTotal = 1;
    for (CCollisionMemberNode* pNode : {pTriangles, pOther})
    {
        for (SMeshVertex& vertex : pNode->m_aVertices)
            vertex.m_vecPosition = vertex.m_vecPosition + SVector3(20, 0, 0);
    }
    RunSynchronously();

    EXPECT_EQ(pQuad->m_uiDropped, 1u);
    EXPECT_FALSE(pQuad->IsCollapsed());
    EXPECT_FALSE(pKeeper->IsRemovedByPass());
    EXPECT_TRUE(pTriangles->IsCollapsed());
    EXPECT_EQ(pTriangles->m_nRemovals, 0);
    // The quad goes into the plain total as 1. The second node's two triangles go into the flagged
    // total, chosen by m_uSecondTotal.
    EXPECT_EQ(Model().GetTriangleCount(), 1u);
    EXPECT_EQ(Model().GetFlaggedTriangleCount(), 2u);
}

TEST_F(CTreeModelCollisionTest, ShadePruningComparesThresholdsWithTheOpennessOfTheirPlace)
{
    // No occlusion volume is rendered without OpenGL, so every point samples 1 (open): a positive
    // threshold keeps its member, a negative one -S prunes it where the openness exceeds S.
    Model().SetCollisionQuality(0);
    Model().SetShadePruning(true);
    CCollisionMemberNode* pAbove = Add(SVector3(0, 0, 0), 2, 1.0f);
    CCollisionMemberNode* pBelow = Add(SVector3(5, 0, 0), 2, 1.0f);
    // The thresholds are equal in size, so only the sign decides: at an openness of 1 the positive
    // one keeps its node, and the negative one prunes because 1 exceeds 0.3.
    pAbove->m_member.m_fShadeThreshold = 0.3f;
    pBelow->m_member.m_fShadeThreshold = -0.3f;
    RunSynchronously();
    EXPECT_FALSE(pAbove->IsRemovedByPass());
    EXPECT_TRUE(pBelow->IsRemovedByPass());
}

TEST_F(CTreeModelCollisionTest, ThreadFindsWhatTheDirectPassFindsAndAppliesItOnTheModelsThread)
{
    Model().SetCollisionQuality(2);
    for (int i = 0; i < 6; ++i)
    {
        // The weights run through 0 and 2, 1 and 1, 2 and 0, and then repeat, so lighter, equal
        // and weightless nodes all occur. All the pairs lie in the same place.
        auto [pFirst, pSecond] = AddCrossingPair(float(i % 3), float(2 - i % 3));
        // Keys 0, 0, 1, 1, 2, 2 spread the first nodes over three clusters, while the second nodes
        // keep the default key.
        pFirst->m_afKey = {float(i / 2), 0.0f, 0.0f};
        pSecond->m_member.m_uProtected = i == 4 ? 1 : 0;
    }
    RunSynchronously();
    const std::vector<bool> abDirect = RemovedNodes();
    const std::uint32_t uiDirectTotal = Model().GetTriangleCount();
    // If nothing was removed, the comparison with the threaded pass would prove nothing.
    ASSERT_NE(CountRemoved(), 0);
    // The threaded pass has to start from nodes that show no removals.
    for (CCollisionMemberNode* pNode : m_apNodes)
        pNode->ResetCounts();

    Model().StartCollisionThread();
    ASSERT_NE(Model().GetCollisionThread(), nullptr);
    // Waits for the thread to end but delivers no events, so the queued call that applies the
    // result is still pending.
    Model().GetCollisionThread()->wait();
    // The thread has ended, but nothing of the tree was touched before the model's thread merges.
    EXPECT_EQ(CountRemoved(), 0);
    // Delivers the queued call on this thread, and the removals happen now.
    QCoreApplication::sendPostedEvents();

    EXPECT_EQ(RemovedNodes(), abDirect);
    // The same total, not twice as much: a pass does not add to the count of the one before.
    EXPECT_EQ(Model().GetTriangleCount(), uiDirectTotal);
    for (const CCollisionMemberNode* pNode : m_apNodes)
        EXPECT_FALSE(pNode->m_bToldOnOtherThread);
}

TEST_F(CTreeModelCollisionTest, StoppingDropsAResultThatWasNotAppliedYet)
{
    CCollisionMemberNode* pLoser = AddCrossingPair(1.0f, 2.0f).first;
    Model().StartCollisionThread();
    Model().GetCollisionThread()->wait();
    // A compute stops the pass before it changes the geometry the result points into.
    Model().StopCollisionThread();
    // Delivers whatever is still queued; a call for the dropped result must change nothing.
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(pLoser->IsRemovedByPass());
    EXPECT_EQ(Model().GetTriangleCount(), 0u);
}

TEST_F(CTreeModelCollisionTest, WaitingForTheThreadAppliesItsResultAtOnce)
{
    CCollisionMemberNode* pLoser = AddCrossingPair(1.0f, 2.0f).first;
    Model().StartCollisionThread();
    Model().WaitForCollisionThread();
    EXPECT_TRUE(pLoser->IsRemovedByPass());
    QCoreApplication::sendPostedEvents();
    // The queued call may still arrive after the wait has applied the result, and it must not
    // apply it again: one removal, not two.
    EXPECT_EQ(pLoser->m_nRemovals, 1);
}

// TearDown relies on this, since it stops the thread after each test, including those that never
// started one.
TEST_F(CTreeModelCollisionTest, StoppingANeverStartedThreadReturnsAtOnce)
{
    Model().StopCollisionThread();
    EXPECT_FALSE(Model().IsCollisionThreadRunning());
}
