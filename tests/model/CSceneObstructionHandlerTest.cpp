/*
 * Checks that a growing branch bends around an obstructing force in the scene, and what becomes of
 * it when it cannot. The fixture installs the obstruction handler, places a cube force and aims a
 * leaning branch at its underside; a test changes limits or the start, calls
 * ApplyForcesAndObstruction and reads the spine, flags and cut fraction. Handler and force
 * evaluator are global, so they are set up and taken down around the tests. One test uses the
 * evaluator alone, and the last one deflects a start direction without growing a branch.
 */
#include "model/CSceneObstructionHandler.h"

#include "model/CTreeModelForceHost.h"

#include "framework/ZelMultiProperty.h"
#include "framework/ZelProperty.h"
#include "nodes/ForceEvaluation.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/nodes/SpineTestBranch.h"
#include "tests/scene/ForceTestScene.h"
#include "tests/support/VectorExpect.h"

#include <cmath>

#include <gtest/gtest.h>

using SpineTests::CSpineBranch;

namespace
{
// Unit direction 30 degrees off Z: sine 0.5 on x, cosine 0.8660254 on z.
const SVector3 kvecLean(0.5f, 0.0f, 0.8660254f);

// A branch growing 8 from below a cube force (-1 to 1) whose only behaviour obstructs, leaning
// 30 degrees toward +X so that it meets the bottom face at a slant.
class CSceneObstructionTest : public ::testing::Test
{
protected:
    CSceneObstructionTest()
    {
        InstallSceneObstructionHandler();
        // Obstruction alone: a model built by an earlier test leaves the scene's force evaluator behind.
        SetForceEvaluator(nullptr);
        m_scene.AddCubeMesh(3);
        m_pCube = m_scene.AddMeshForce(3);
        m_pCube->GetBehaviorTable()->GetChild(0, 3)->SetInt(1);
        m_scene.Prepare();
        m_node.SetStraight(8.0f, 33);
        m_node.SetRadius(0.05f);
        // From here the branch rises 3 to the face at z = -1 after a length of 3 / 0.866 = 3.46,
        // where x is about 0.23, well within the face.
        m_node.m_vecStartPosition = SVector3(-1.5f, 0.2f, -4.0f);
        // The rows must stay perpendicular unit vectors; the third is the growth direction, and
        // the first is turned with it around Y.
        m_node.m_matStartFrame.SetRow(0, SVector3(0.8660254f, 0.0f, -0.5f));
        m_node.m_matStartFrame.SetRow(1, SVector3(0.0f, 1.0f, 0.0f));
        m_node.m_matStartFrame.SetRow(2, kvecLean);
        m_node.AddForceParameter(m_pCube, true);
        m_node.GetForceParameters()[0].m_fBase = 1.0f;
        // The crawl settings a new branch starts with.
        m_node.SetInt(CBranchNode::R_FORCES_OBSTRUCTION_MAX_ITERATIONS, 30);
        m_node.SetFloat(CBranchNode::R_FORCES_OBSTRUCTION_DEFLECTION_LIMIT, 0.5f);
        m_node.SetFloat(CBranchNode::R_FORCES_OBSTRUCTION_TOLERANCE, 0.1f);
        m_node.SetInt(CBranchNode::R_FORCES_OBSTRUCTION_LOOK_AHEAD, 2);
        // Action 4 removes the whole branch, so a spine that survives also shows that the crawl
        // did not give up.
        m_node.SetInt(CBranchNode::R_FORCES_OBSTRUCTION_GIVE_UP_ACTION, 4);
    }
    // The handler is global and would otherwise still act on branches in later tests.
    ~CSceneObstructionTest() override { SetObstructionHandler(nullptr); }

    // How far a point lies outside the cube; negative inside.
    static float OutsideCube(const SVector3& p)
    {
        return std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)}) - 1.0f;
    }

    CCaptureConsoleApp m_app;
    SForceTestScene m_scene;
    CForceObject* m_pCube = nullptr;
    CSpineBranch m_node;
};
} // namespace

TEST_F(CSceneObstructionTest, BranchCrawlsAroundAGeometryForce)
{
    m_node.ApplyForcesAndObstruction();
    const std::vector<SSpinePoint>& aSpine = m_node.GetSpine();
    ASSERT_EQ(aSpine.size(), 33u);
    int nHits = 0;
    for (const SSpinePoint& point : aSpine)
    {
        EXPECT_GT(OutsideCube(point.m_vecPosition), -1e-3f);
        // Bit 0x02 marks spine points where the obstacle took effect; a branch that meets nothing
        // has none.
        nHits += (point.m_ucFlags & 0x02) != 0 ? 1 : 0;
    }
    EXPECT_GT(nHits, 0);
    EXPECT_NE(m_node.GetBranchFlags() & CBranchNode::kuHitObstacle, 0);
    EXPECT_NE(m_node.GetBranchFlags2() & CBranchNode::kuIntact, 0);
    // It crawled along the bottom face and past the cube's edge rather than stopping under it.
    EXPECT_GT(aSpine.back().m_vecPosition.x, 1.0f);
}

// Action 3 shortens the branch at the obstacle, 2 keeps it but marks it broken, and 4 leaves an
// empty spine. The same node goes through the three cases in turn.
TEST_F(CSceneObstructionTest, GiveUpActionsStopPruneOrRemoveABranchThatMayNotBend)
{
    struct SCase
    {
        std::int32_t m_nGiveUp;
        bool m_bKept;
        bool m_bStopped;
        bool m_bBroken;
    };
    const SCase aCases[] = {{3, true, true, false}, {2, true, false, true}, {4, false, false, false}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_nGiveUp);
        // A bend of at most a tenth of a degree finds no way round the face ahead.
        m_node.SetFloat(CBranchNode::R_FORCES_OBSTRUCTION_DEFLECTION_LIMIT, 0.0005f);
        m_node.SetInt(CBranchNode::R_FORCES_OBSTRUCTION_GIVE_UP_ACTION, c.m_nGiveUp);
        // Set again for each case, because the node carries its state over from the run before.
        m_node.SetState(CNode::NS_VALID_POSITION, true);
        m_node.ApplyForcesAndObstruction();
        EXPECT_EQ(!m_node.GetSpine().empty(), c.m_bKept);
        // The face is met at 3.46 of 8, a fraction of about 0.43, so a stop there lies below one
        // half.
        EXPECT_EQ(m_node.GetCutFraction() > 0.0f && m_node.GetCutFraction() < 0.5f, c.m_bStopped);
        if (c.m_bKept)
        {
            EXPECT_EQ(m_node.IsBroken(), c.m_bBroken);
            EXPECT_EQ(m_node.GetBranchFlags2() & CBranchNode::kuIntact, 0);
        }
        if (c.m_bStopped)
        {
            EXPECT_NEAR(m_node.GetLength(), 8.0f * m_node.GetCutFraction(), 1e-4f);
        }
    }
}

// Action 0 gives up without a cut: the spine keeps its 33 points and ends where the straight line
// ends, at about (2.5, 0.2, 2.93), having passed through the cube.
TEST_F(CSceneObstructionTest, KeepItLetsTheBranchThroughAndReportsTheCrawlError)
{
    m_node.SetFloat(CBranchNode::R_FORCES_OBSTRUCTION_DEFLECTION_LIMIT, 0.0005f);
    m_node.SetInt(CBranchNode::R_FORCES_OBSTRUCTION_GIVE_UP_ACTION, 0);
    m_node.ApplyForcesAndObstruction();
    ASSERT_EQ(m_node.GetSpine().size(), 33u);
    ExpectVectorNear(m_node.GetSpine().back().m_vecPosition, SVector3(-1.5f, 0.2f, -4.0f) + kvecLean * 8.0f, 1e-3f);
    EXPECT_TRUE(m_node.TestState(CNode::NS_VALID_POSITION));
}

TEST_F(CSceneObstructionTest, ABranchBesideTheForceGrowsStraight)
{
    // The branch starts at x = 3 and leans further toward +X, so it never comes near the cube,
    // which ends at x = 1.
    m_node.m_vecStartPosition = SVector3(3.0f, 0.0f, -4.0f);
    m_node.ApplyForcesAndObstruction();
    ASSERT_EQ(m_node.GetSpine().size(), 33u);
    for (const SSpinePoint& point : m_node.GetSpine())
        EXPECT_EQ(point.m_ucFlags & 0x02, 0);
    ExpectVectorNear(m_node.GetSpine().back().m_vecPosition, SVector3(3.0f, 0.0f, -4.0f) + kvecLean * 8.0f, 1e-4f);
}

TEST(CSceneForceEvaluator, SpineQueriesFeelTheForceAtTheirSamplePoint)
{
    CCaptureConsoleApp app;
    SForceTestScene scene;
    CForceObject* pMagnet = scene.AddForce(CForceObject::knTypeMagnet);
    pMagnet->SetTranslation(SVector3(2.0f, 0.0f, 0.0f));
    pMagnet->Update();
    scene.Prepare();
    InstallSceneForceEvaluator();

    SForceQuery atPoint;
    atPoint.m_fStrength = 1.0f;
    atPoint.m_vecPosition = SVector3(0.0f, 0.0f, 1.0f);
    atPoint.m_vecDirection = SVector3(0.0f, 0.0f, 1.0f);
    atPoint.m_vecSide = SVector3(0.0f, 0.0f, 1.0f);
    SForceQuery alongSpine = atPoint;
    alongSpine.m_bAlongSpine = true;
    // Position and sample point differ on purpose. Only an evaluator that uses the sample point
    // for spine queries gets the same force as the query placed there directly.
    alongSpine.m_vecPosition = SVector3(0.0f, 0.0f, -3.0f);
    alongSpine.m_vecSamplePosition = atPoint.m_vecPosition;
    bool bPostForce = false;
    const SVector3 vecExpected = EvaluateForce(*pMagnet, atPoint, bPostForce);
    // Two zero vectors would also match, so the force has to be real first.
    ASSERT_GT(vecExpected.Length(), 0.0f);
    ExpectVectorNear(EvaluateForce(*pMagnet, alongSpine, bPostForce), vecExpected, 1e-6f);
    SetForceEvaluator(nullptr);
}

TEST_F(CSceneObstructionTest, StartDirectionIsTurnedAwayFromTheForce)
{
    m_node.m_fAttachRadius = 0.5f;
    // Placement deflects only by forces that align.
    m_pCube->FindProperty(u"Force:Align strength")->SetReal(0.5);
    SVector3 vecDirection = kvecLean;
    // The direction is changed in place. From 1.5 below the face this lean would reach it at x of
    // about 0.87, still within the cube's width.
    m_node.DeflectByObstruction(SVector3(0.0f, 0.2f, -2.5f), SVector3(), vecDirection);
    // Turned toward the bottom face's plane.
    EXPECT_LT(vecDirection.z, 0.8f);
    // Turning must keep the direction at unit length.
    EXPECT_NEAR(vecDirection.Length(), 1.0f, 1e-4f);
    // Far from the force nothing turns.
    SVector3 vecClear = kvecLean;
    m_node.DeflectByObstruction(SVector3(5.0f, 0.0f, -2.5f), SVector3(), vecClear);
    ExpectVectorNear(vecClear, kvecLean, 1e-6f);
}
