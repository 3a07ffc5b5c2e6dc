/*
 * Tests the spatial queries of mesh forces: closest points, inside tests, ray hits, collision
 * actions and obstruction. Each test places cubes whose faces lie at known coordinates, calls
 * Prepare so that the forces have their scenes, and compares the answers with positions worked out
 * by hand. Obstruction also needs a scene built by its settings from a list of forces, which must
 * exist while it is queried. One test asks the same questions from several threads and from one,
 * and expects equal answers.
 */
#include "scene/forces/CForceObject.h"

#include "framework/ZelMultiProperty.h"
#include "framework/ZelProperty.h"
#include "scene/forces/SObstructionSettings.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/scene/ForceTestScene.h"
#include "tests/support/VectorExpect.h"

#include <omp.h>

#include <vector>

#include <gtest/gtest.h>

namespace
{
class CForceGeometryTest : public ::testing::Test
{
protected:
    CCaptureConsoleApp m_app;
    SForceTestScene m_scene;
};

// Writes the collide action into the first behavior row, in the column after the one that holds
// the behavior's action. Callers run Prepare afterwards, before they test for a collision.
void SetCollideAction(CForceObject& force, qint32 nAction)
{
    force.GetBehaviorTable()->GetChild(0, 3)->SetInt(nAction);
}
} // namespace

TEST_F(CForceGeometryTest, ClosestPointAnswersOnlyWhenItFindsOne)
{
    m_scene.AddCubeMesh(3);
    CForceObject* pCube = m_scene.AddMeshForce(3);
    // No mesh was added under id 0, so this is a mesh force with nothing to query.
    CForceObject* pEmpty = m_scene.AddMeshForce(0);
    CForceObject* pMagnet = m_scene.AddForce(CForceObject::knTypeMagnet);
    m_scene.Prepare();

    SVector3 vecClosest(7, 7, 7);
    ASSERT_TRUE(pCube->ClosestPointOnMesh(SVector3(3, 0.5f, 0), vecClosest));
    ExpectVectorNear(vecClosest, SVector3(1, 0.5f, 0), 1e-5f);
    // Set again so that the two failed queries below can be shown to leave the output untouched.
    vecClosest = SVector3(7, 7, 7);
    EXPECT_FALSE(pEmpty->ClosestPointOnMesh(SVector3(3, 0, 0), vecClosest));
    EXPECT_FALSE(pMagnet->ClosestPointOnMesh(SVector3(3, 0, 0), vecClosest));
    ExpectVectorNear(vecClosest, SVector3(7, 7, 7), 0.0f);
    // A force without a mesh still has its scene, with nothing in it.
    EXPECT_NE(pEmpty->GetForceScene(), nullptr);
    EXPECT_EQ(pEmpty->GetMeshGeometryId(), CForceObject::knInvalidGeometryId);
}

TEST_F(CForceGeometryTest, TheNearerOfTwoForcesAnswersWithItsNormal)
{
    m_scene.AddCubeMesh(3);
    CForceObject* pLeft = m_scene.AddMeshForce(3);
    pLeft->SetTranslation(SVector3(-5, 0, 0));
    CForceObject* pRight = m_scene.AddMeshForce(3);
    pRight->SetTranslation(SVector3(5, 0, 0));
    m_scene.Prepare();
    const std::vector<CForceObject*> apBoth = {pLeft, pRight};
    SVector3 vecClosest, vecNormal;
    // The list decides which forces are searched, not the force that is asked: pLeft is called,
    // yet the answer lies on pRight. From x = 2 the right cube's face at 4 is 2 away, the left
    // cube's face at -4 is 6 away. The limit is close to the largest float, so it excludes nothing
    // here.
    ASSERT_TRUE(pLeft->FindClosestPoint(SVector3(2, 0.2f, 0.1f), vecClosest, &apBoth, 3.4e38f, &vecNormal));
    ExpectVectorNear(vecClosest, SVector3(4, 0.2f, 0.1f), 1e-5f);
    ExpectVectorNear(vecNormal, SVector3(-1, 0, 0), 1e-5f);
}

TEST_F(CForceGeometryTest, InsideTestsCountCrossingsAlongX)
{
    m_scene.AddCubeMesh(3);
    CForceObject* pCube = m_scene.AddMeshForce(3);
    CForceObject* pEmpty = m_scene.AddMeshForce(0);
    CForceObject* pGenerators = m_scene.AddForce(CForceObject::knTypeGeometry);
    pGenerators->SetSourceToGenerators();
    m_scene.Prepare();
    // An odd number of crossings means inside. The outside points lie on both sides of the cube,
    // so whichever way along X the test looks, one of them has two faces ahead and the other none.
    // With y = 0.1 and z = 0.3 the line also misses the diagonals where a face's two triangles
    // meet.
    EXPECT_TRUE(pCube->IsInside(SVector3(0.2f, 0.1f, 0.3f)));
    EXPECT_FALSE(pCube->IsInside(SVector3(-3, 0.1f, 0.3f)));
    EXPECT_FALSE(pCube->IsInside(SVector3(3, 0.1f, 0.3f)));
    EXPECT_FALSE(pEmpty->IsInside(SVector3()));
    // A force sourced from generators has no mesh to test against and counts the point as inside,
    // even 100 units away.
    EXPECT_TRUE(pGenerators->IsInside(SVector3(100, 0, 0)));
}

TEST_F(CForceGeometryTest, CollideActionsStopPruneOrOnlyFlag)
{
    m_scene.AddCubeMesh(3);
    CForceObject* pCube = m_scene.AddMeshForce(3);
    struct SCase
    {
        qint32 m_nAction;
        SVector3 m_vecStart;
        int m_nResult;
        bool m_bStop;
        bool m_bCollides;
    };
    // The mesh lies 0.5 ahead of (-1.5, 0, 0) along +X; the step is 1.
    const SCase aCases[] = {
        {0, {-1.5f, 0, 0}, 0, false, false}, {1, {-1.5f, 0, 0}, 0, false, true},
        {2, {-1.5f, 0, 0}, 2, true, true},   {3, {-1.5f, 0, 0}, 3, true, true},
        {3, {-4.0f, 0, 0}, 0, false, true},  {2, {-4.0f, 0, 0}, 0, false, true},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_nAction);
        SetCollideAction(*pCube, c.m_nAction);
        m_scene.Prepare();
        bool bStop = false;
        bool bCollides = false;
        EXPECT_EQ(pCube->TestCollideAction(c.m_vecStart, SVector3(1, 0, 0), 1.0f, 0.0f, 0.1f, 0, bStop, bCollides),
                  c.m_nResult);
        EXPECT_EQ(bStop, c.m_bStop);
        EXPECT_EQ(bCollides, c.m_bCollides);
    }
}

// The mesh's "Scale" places the mesh in the scene, the inside test and the ray test alike.
TEST_F(CForceGeometryTest, MeshScaleAppliesToEveryQuery)
{
    m_scene.AddCubeMesh(3, 2.0f);
    CForceObject* pCube = m_scene.AddMeshForce(3);
    m_scene.Prepare();
    SVector3 vecClosest;
    ASSERT_TRUE(pCube->ClosestPointOnMesh(SVector3(3, 0, 0), vecClosest));
    ExpectVectorNear(vecClosest, SVector3(2, 0, 0), 1e-5f);
    // At x = 1.5 the point is inside the scaled cube but would be outside one of scale 1.
    EXPECT_TRUE(pCube->IsInside(SVector3(1.5f, 0.1f, 0.2f)));
    SVector3 vecHit, vecNormal;
    float fDistance = 0.0f;
    // The ray starts at x = -5 and meets the face at -2, so the distance is 3. The second ray runs
    // at y = 4, above the cube, and must miss.
    ASSERT_TRUE(pCube->IntersectMeshAsset(SVector3(-5, 0.1f, 0.2f), SVector3(1, 0, 0), vecHit, vecNormal, fDistance));
    ExpectVectorNear(vecHit, SVector3(-2, 0.1f, 0.2f), 1e-4f);
    EXPECT_NEAR(fDistance, 3.0f, 1e-4f);
    EXPECT_FALSE(pCube->IntersectMeshAsset(SVector3(-5, 4, 0), SVector3(1, 0, 0), vecHit, vecNormal, fDistance));
}

TEST_F(CForceGeometryTest, ChangingTheMeshRebuildsTheScene)
{
    m_scene.AddCubeMesh(3);
    m_scene.AddCubeMesh(4, 3.0f);
    CForceObject* pForce = m_scene.AddMeshForce(3);
    m_scene.Prepare();
    // Goes to the larger cube and back, so a scene left over from mesh 4 would answer with x = 3
    // below instead of 1. Resolving the containers is enough to rebuild here; the full Prepare is
    // not run again.
    for (int nMesh : {4, 3})
    {
        pForce->FindProperty(u"Mesh:Mesh")->SetInt(nMesh);
        pForce->ResolveContainerForces();
    }
    SVector3 vecClosest;
    ASSERT_TRUE(pForce->ClosestPointOnMesh(SVector3(5, 0, 0), vecClosest));
    ExpectVectorNear(vecClosest, SVector3(1, 0, 0), 1e-5f);
}

// Workers query the committed scenes at once and answer what one thread answers.
TEST_F(CForceGeometryTest, QueriesFromManyThreadsMatchOneThread)
{
    m_scene.AddCubeMesh(3);
    CForceObject* pCube = m_scene.AddMeshForce(3);
    // The attract action makes the force depend on the nearest mesh point, so the comparison
    // covers that query inside ComputeForce too.
    pCube->GetBehaviorTable()->GetChild(0, 2)->SetInt(1);
    pCube->SetTranslation(SVector3(0.5f, 0, 0));
    m_scene.Prepare();
    constexpr int knPoints = 256;
    struct SAnswer
    {
        SVector3 m_vecClosest;
        SVector3 m_vecForce;
        bool m_bInside = false;
        int m_nCollide = 0;
    };
    // Each answer depends on the index alone, and all outputs are local to the call, so the
    // threads share nothing but the prepared force, which they query. The sines spread the points
    // over roughly 3, 2.5 and 2 units either side of the origin.
    const auto Ask = [pCube](int i) {
        const float f = float(i);
        const SVector3 vecPoint(std::sin(f) * 3.0f, std::cos(f * 1.3f) * 2.5f, std::sin(f * 0.7f) * 2.0f);
        SAnswer answer;
        pCube->ClosestPointOnMesh(vecPoint, answer.m_vecClosest);
        answer.m_bInside = pCube->IsInside(vecPoint);
        SMatrix3x3 matFrame;
        pCube->ComputeForce(false, 1, 1.0f, vecPoint, matFrame, vecPoint, matFrame, SVector3(), SVector3(),
                            answer.m_vecForce, 0);
        bool bStop = false, bCollides = false;
        answer.m_nCollide =
            pCube->TestCollideAction(vecPoint, SVector3(1, 0, 0), 0.5f, 0.0f, 0.1f, 0, bStop, bCollides);
        return answer;
    };
    // Both lists are sized beforehand, so each thread writes its own elements and no list grows
    // during the loop.
    std::vector<SAnswer> aSerial(knPoints), aParallel(knPoints);
    for (int i = 0; i < knPoints; ++i)
        aSerial[size_t(i)] = Ask(i);
#pragma omp parallel for schedule(dynamic, 4) num_threads(4)
    for (int i = 0; i < knPoints; ++i)
        aParallel[size_t(i)] = Ask(i);
    int nInside = 0;
    for (int i = 0; i < knPoints; ++i)
    {
        // Compared exactly, without a tolerance: the same query has to take the same path whatever
        // thread runs it.
        EXPECT_EQ(aParallel[size_t(i)].m_vecClosest, aSerial[size_t(i)].m_vecClosest) << i;
        EXPECT_EQ(aParallel[size_t(i)].m_vecForce, aSerial[size_t(i)].m_vecForce) << i;
        EXPECT_EQ(aParallel[size_t(i)].m_bInside, aSerial[size_t(i)].m_bInside) << i;
        EXPECT_EQ(aParallel[size_t(i)].m_nCollide, aSerial[size_t(i)].m_nCollide) << i;
        nInside += aSerial[size_t(i)].m_bInside ? 1 : 0;
    }
    // The sample really straddles the mesh.
    EXPECT_GT(nInside, 0);
    EXPECT_LT(nInside, knPoints);
}

TEST_F(CForceGeometryTest, ObstructionBendsAStepAroundTheMesh)
{
    m_scene.AddCubeMesh(3);
    CForceObject* pCube = m_scene.AddMeshForce(3);
    m_scene.Prepare();
    SObstructionSettings settings;
    settings.m_apForces = {pCube};
    settings.m_fOneMinusTolerance = 1.0f;
    settings.m_nGiveUpAction = 3;
    // Comes after the force list is filled and after Prepare, since it gathers the scenes of the
    // listed forces into one.
    settings.BuildScene();
    ASSERT_NE(settings.m_pScene, nullptr);

    // Heading for the -X face at an angle: the step slides off it and stays outside.
    SVector3 vecDirection = SVector3(1, 0.3f, 0).Normalized();
    // The start is 0.4 in front of the face at x = -1. Unbent, the step of 1 would end near
    // (-0.44, 0.49, 0.1), inside the cube.
    const SVector3 vecStart(-1.4f, 0.2f, 0.1f);
    bool bHit = false, bBent = false;
    const int nResult = pCube->ComputeObstruction(SVector3(0, 1, 0), vecStart, vecDirection, 1.0f, 0.05f, 0.1f,
                                                  &settings, bHit, bBent);
    // The result 1 marks the bent step; bBent stays false here although the direction has changed.
    EXPECT_EQ(nResult, 1);
    EXPECT_TRUE(bHit);
    EXPECT_FALSE(bBent);
    EXPECT_LT(vecDirection.x, 0.5f);
    EXPECT_NEAR(vecDirection.Length(), 1.0f, 1e-5f);
    EXPECT_FALSE(pCube->IsInside(vecStart + vecDirection));

    // Held to a contact distance it cannot keep, the step gives up with the settings' action.
    SVector3 vecHeld = SVector3(1, 0.3f, 0).Normalized();
    // The contact distance is now 0.5, more than the 0.4 between the start and the face, so no
    // direction can satisfy it at the start.
    EXPECT_EQ(pCube->ComputeObstruction(SVector3(0, 1, 0), vecStart, vecHeld, 1.0f, 0.05f, 0.5f, &settings, bHit,
                                        bBent),
              3);
    settings.m_nGiveUpAction = 0;
    // Set afresh, because the direction is also an output and the call before may have changed it.
    vecHeld = SVector3(1, 0.3f, 0).Normalized();
    EXPECT_EQ(pCube->ComputeObstruction(SVector3(0, 1, 0), vecStart, vecHeld, 1.0f, 0.05f, 0.5f, &settings, bHit,
                                        bBent),
              0);
    // With action 0 the return value equals that of a step with nothing ahead, so this flag is
    // what tells the two apart.
    EXPECT_TRUE(settings.m_bGaveUpAndKept);

    // Nothing ahead: the direction is left alone.
    SVector3 vecFree(0, 1, 0);
    bHit = false;
    // The start is 3 away from the cube and the step runs along Y, parallel to its face.
    EXPECT_EQ(pCube->ComputeObstruction(SVector3(0, 1, 0), SVector3(-4, 0, 0), vecFree, 1.0f, 0.05f, 0.5f,
                                        &settings, bHit, bBent),
              0);
    ExpectVectorNear(vecFree, SVector3(0, 1, 0), 0.0f);
    settings.ReleaseScene();

    m_app.TakeText();
    // Once the scene is released, the query has to report the error and return 0 instead of using
    // the missing scene.
    EXPECT_EQ(pCube->ComputeObstruction(SVector3(0, 1, 0), vecStart, vecFree, 1.0f, 0.05f, 0.5f, &settings, bHit,
                                        bBent),
              0);
    EXPECT_EQ(m_app.TakeText(), "<error>[INTERNAL] Superscene not initialized for obstruction.\n");
}

TEST(SObstructionSettings, ReseedFillsTheNoiseAfterTheSeededEntry)
{
    SObstructionSettings settings;
    // Both seeds are far larger than the cursors expected below, so neither is taken as a position
    // as it stands.
    settings.Reseed(10005, 10049);
    EXPECT_EQ(settings.m_uNoiseCursor, 81u);
    EXPECT_EQ(settings.m_uBounceCursor, 50u);
}
