/*
 * Checks ray hits, nearest-point and radius queries of CRayCast against a two-triangle square
 * small enough to work out by hand. Most tests follow one path: an application object supplies the
 * ray-tracing device, MakeSquare fills a mesh, Build makes a scene of one query kind from it, and
 * a query writes into records preset with marker values, so that a miss can be seen to leave them
 * alone. The later tests turn to the caster's life cycle: repeated Build, Release, copying, a
 * missing device and parallel use. The last one drives Embree directly to run the nearest-point
 * callback through transformed instances.
 */
#include "mesh/CRayCast.h"

#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/SVector3.h"
#include "mesh/SSkinMesh.h"
#include "mesh/RayCastCallbacks.h"
#include "mesh/SRayCastPointQuery.h"
#include "mesh/SRayHit.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/support/VectorExpect.h"

#include <embree3/rtcore.h>

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace
{

// A 2 x 2 square in the plane z = fHeight, corners (0, 0), (2, 0), (2, 2), (0, 2) offset by fShift
// along x. Triangle 0 (first index 0) is the half with y < x, triangle 1 (first index 3) the rest.
// Vertex i carries normal (i, 0, 1), binormal (0, i, 1), tangent (1, 0, i), texture coordinates
// (i, 10 i) and extra words 7 and 8 equal to (100 i, -i), so interpolation is easy to predict.
void MakeSquare(SSkinMesh& cMesh, float fHeight, float fShift = 0.0f)
{
    // The corners run counter-clockwise seen from +z, which makes the triangles' cross-product
    // normals point to +z.
    const SVector3 avCorners[4] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
    std::vector<SMeshVertex> aVertices(4);
    for (int i = 0; i < 4; ++i)
    {
        const float f = float(i);
        SMeshVertex& sVertex = aVertices[i];
        sVertex.m_vecPosition = avCorners[i] + SVector3(fShift, 0.0f, fHeight);
        sVertex.m_vecNormal = SVector3(f, 0.0f, 1.0f);
        sVertex.m_vecBinormal = SVector3(0.0f, f, 1.0f);
        sVertex.m_vecTangent = SVector3(1.0f, 0.0f, f);
        sVertex.m_afTexCoords[0] = f;
        sVertex.m_afTexCoords[1] = 10.0f * f;
    }
    // Both triangles share the diagonal from (0, 0) to (2, 2). The second starts at position 3 of
    // the index list, and that position, not the triangle's number, is what queries report as the
    // first index.
    cMesh.AppendVertices(aVertices, {0, 1, 2, 0, 2, 3});
    for (int i = 0; i < 4; ++i)
    {
        // The append takes only the main vertex records, so the extra words are written straight
        // into the mesh's own array, which has to hold the four vertices by then.
        cMesh.m_pVertexExtras[i].m_afValues7[0] = 100.0f * float(i);
        cMesh.m_pVertexExtras[i].m_afValues7[1] = -float(i);
    }
}

// EXPECT_FLOAT_EQ allows 4 ulps, which around an expected 0 is practically nothing. This suits
// normals, blended attributes and closest points; computed ray hit points go through
// ExpectVectorNear instead.
void ExpectVector(const SVector3& vActual, const SVector3& vExpected)
{
    EXPECT_FLOAT_EQ(vActual.x, vExpected.x);
    EXPECT_FLOAT_EQ(vActual.y, vExpected.y);
    EXPECT_FLOAT_EQ(vActual.z, vExpected.z);
}

// Hit points are origin + t x direction with the ray tracer's t, exact only to a few ulps of the
// distance travelled, so a coordinate meant to be 0 may come out as 1e-7.
constexpr float kfPointTolerance = 1e-5f;

// Casts straight down onto the square from above the point (x, y).
bool CastDown(const CRayCast& cCaster, float x, float y, SRayHit& sHit)
{
    // The direction has length 1, so t is the plain distance: a square at height 0 is met at t =
    // 10 and one at height 5 at t = 5. A mesh above z = 10 would lie behind the ray's start.
    return cCaster.Intersect(SVector3(x, y, 10.0f), SVector3(0.0f, 0.0f, -1.0f), sHit, FLT_MAX);
}

} // namespace

TEST(CRayCast, IntersectReportsPointNormalTriangleAndBarycentrics)
{
    // The application object has to exist before Build, which gets its device from it; without one
    // the caster stays empty. Declared first, it is also destroyed last, after the mesh and the
    // caster that depend on it.
    CCaptureConsoleApp app;
    SSkinMesh cMesh;
    MakeSquare(cMesh, 0.0f);
    CRayCast cCaster;
    cCaster.Build(&cMesh, CRayCast::knClosestPoint);
    ASSERT_TRUE(cCaster.IsCreated());
    ASSERT_TRUE(cCaster.IsCommitted());

    // The plane lies 4 units away and the direction is 2 long: t = 2 in direction units.
    SRayHit sHit;
    // This ray comes from below, the side the normal points away from, so a triangle must count as
    // hit from either face. The CastDown further on covers the upper face.
    ASSERT_TRUE(cCaster.Intersect(SVector3(1.5f, 0.5f, -4.0f), SVector3(0.0f, 0.0f, 2.0f), sHit, FLT_MAX));
    ExpectVectorNear(sHit.m_vPoint, SVector3(1.5f, 0.5f, 0.0f), kfPointTolerance);
    EXPECT_EQ(sHit.m_nFirstIndex, 0);
    // (1.5, 0.5) = 0.25 (0, 0) + 0.5 (2, 0) + 0.25 (2, 2).
    EXPECT_FLOAT_EQ(sHit.m_fU, 0.5f);
    // U is the weight of the triangle's second corner and V that of its third; the first corner
    // gets the rest, 1 - 0.5 - 0.25 = 0.25.
    EXPECT_FLOAT_EQ(sHit.m_fV, 0.25f);
    // Not normalised: the cross product of the 2-long edges, towards the side from which the
    // corners run counter-clockwise, whichever side the ray came from.
    ExpectVector(sHit.m_vNormal, SVector3(0.0f, 0.0f, 4.0f));

    ASSERT_TRUE(CastDown(cCaster, 0.5f, 1.5f, sHit));
    EXPECT_EQ(sHit.m_nFirstIndex, 3);
    ExpectVectorNear(sHit.m_vPoint, SVector3(0.5f, 1.5f, 0.0f), kfPointTolerance);
    // Empty text means that neither the build nor the queries printed anything to the console.
    EXPECT_EQ(app.TakeText(), "");
}

TEST(CRayCast, IntersectMissesBesideTheMeshAndLeavesTheHitRecord)
{
    CCaptureConsoleApp app;
    SSkinMesh cMesh;
    MakeSquare(cMesh, 0.0f);
    CRayCast cCaster;
    cCaster.Build(&cMesh, CRayCast::knClosestPoint);

    SRayHit sHit;
    // 77 is no first index this mesh can give (only 0 and 3 are), so finding it again at the end
    // proves that neither miss wrote to the record.
    sHit.m_nFirstIndex = 77;
    EXPECT_FALSE(CastDown(cCaster, 5.0f, 5.0f, sHit));
    // Pointing away from the mesh.
    EXPECT_FALSE(cCaster.Intersect(SVector3(1.0f, 0.5f, 3.0f), SVector3(0.0f, 0.0f, 1.0f), sHit, FLT_MAX));
    EXPECT_EQ(sHit.m_nFirstIndex, 77);
}

TEST(CRayCast, IntersectMissesWhenFarDistanceEndsBeforeTheMesh)
{
    CCaptureConsoleApp app;
    SSkinMesh cMesh;
    MakeSquare(cMesh, 0.0f);
    CRayCast cCaster;
    cCaster.Build(&cMesh, CRayCast::knClosestPoint);

    // The hit lies at t = 2 in units of the 2-long direction.
    const SVector3 vOrigin(1.5f, 0.5f, -4.0f);
    const SVector3 vDirection(0.0f, 0.0f, 2.0f);
    SRayHit sHit;
    // The limit counts in direction lengths too: 1.9 x 2 = 3.8 stops short of the plane 4 away,
    // while 2.1 x 2 = 4.2 passes it. Were it taken as a plain distance, both calls would miss.
    EXPECT_FALSE(cCaster.Intersect(vOrigin, vDirection, sHit, 1.9f));
    EXPECT_TRUE(cCaster.Intersect(vOrigin, vDirection, sHit, 2.1f));
}

TEST(CRayCast, IntersectInterpolatedBlendsAttributesAtTheHit)
{
    CCaptureConsoleApp app;
    SSkinMesh cMesh;
    MakeSquare(cMesh, 0.0f);
    CRayCast cCaster;
    cCaster.Build(&cMesh, CRayCast::knClosestPoint);

    SRayHit sHit;
    SMeshVertex sVertex;
    // These fields take no part in the interpolation. They get recognisable values first, so the
    // checks at the end can tell whether the call overwrote or reset them.
    sVertex.m_afTexCoords[2] = 7.0f;
    sVertex.m_uiColor = 0x12345678u;
    SMeshVertexExtra sExtra;
    sExtra.m_nBoneId = 42;
    sExtra.m_afValues7[2] = 9.0f;
    ASSERT_TRUE(cCaster.IntersectInterpolated(SVector3(1.5f, 0.5f, -4.0f), SVector3(0.0f, 0.0f, 2.0f), sHit, sVertex,
                                              &sExtra, FLT_MAX));

    // Weights 0.25, 0.5 and 0.25 on vertices 0, 1 and 2.
    ExpectVectorNear(sHit.m_vPoint, SVector3(1.5f, 0.5f, 0.0f), kfPointTolerance);
    ExpectVectorNear(sVertex.m_vecPosition, SVector3(1.5f, 0.5f, 0.0f), kfPointTolerance);
    // The x part is 0.25 x 0 + 0.5 x 1 + 0.25 x 2 = 1 and z stays 1. The blended vector keeps its
    // length of sqrt(2): whoever needs a unit normal has to normalise it.
    ExpectVector(sVertex.m_vecNormal, SVector3(1.0f, 0.0f, 1.0f));
    ExpectVector(sVertex.m_vecBinormal, SVector3(0.0f, 1.0f, 1.0f));
    ExpectVector(sVertex.m_vecTangent, SVector3(1.0f, 0.0f, 1.0f));
    EXPECT_FLOAT_EQ(sVertex.m_afTexCoords[0], 1.0f);
    EXPECT_FLOAT_EQ(sVertex.m_afTexCoords[1], 10.0f);
    EXPECT_FLOAT_EQ(sExtra.m_afValues7[0], 100.0f);
    EXPECT_FLOAT_EQ(sExtra.m_afValues7[1], -1.0f);

    // Everything else stays as the caller left it.
    EXPECT_EQ(sVertex.m_afTexCoords[2], 7.0f);
    EXPECT_EQ(sVertex.m_uiColor, 0x12345678u);
    EXPECT_EQ(sExtra.m_nBoneId, 42);
    EXPECT_EQ(sExtra.m_afValues7[2], 9.0f);
    EXPECT_EQ(app.TakeText(), "");
}

TEST(CRayCast, IntersectInterpolatedWithoutExtraRecordFillsTheVertexOnly)
{
    CCaptureConsoleApp app;
    SSkinMesh cMesh;
    MakeSquare(cMesh, 0.0f);
    CRayCast cCaster;
    cCaster.Build(&cMesh, CRayCast::knClosestPoint);

    SRayHit sHit;
    SMeshVertex sVertex;
    // (0.5, 1.5) = 0.25 (0, 0) + 0.25 (2, 2) + 0.5 (0, 2) on triangle 0, 2, 3.
    ASSERT_TRUE(cCaster.IntersectInterpolated(SVector3(0.5f, 1.5f, 1.0f), SVector3(0.0f, 0.0f, -1.0f), sHit, sVertex,
                                              nullptr, FLT_MAX));
    EXPECT_EQ(sHit.m_nFirstIndex, 3);
    // On this triangle the third corner is vertex 3, so x = 0.25 x 0 + 0.25 x 2 + 0.5 x 3 = 2.
    // Taking vertices 0, 1 and 2 by mistake would give 1.25.
    ExpectVector(sVertex.m_vecNormal, SVector3(2.0f, 0.0f, 1.0f));
    EXPECT_FLOAT_EQ(sVertex.m_afTexCoords[0], 2.0f);
    EXPECT_FLOAT_EQ(sVertex.m_afTexCoords[1], 20.0f);

    SMeshVertex sUntouched;
    // A miss must leave the output vertex as it was, just as it leaves the hit record.
    sUntouched.m_afTexCoords[0] = 3.0f;
    EXPECT_FALSE(cCaster.IntersectInterpolated(SVector3(5.0f, 5.0f, 1.0f), SVector3(0.0f, 0.0f, -1.0f), sHit,
                                               sUntouched, nullptr, FLT_MAX));
    EXPECT_EQ(sUntouched.m_afTexCoords[0], 3.0f);
}

TEST(CRayCast, ClosestPointFindsNearestTriangleWithinRadius)
{
    CCaptureConsoleApp app;
    SSkinMesh cMesh;
    MakeSquare(cMesh, 0.0f);
    CRayCast cCaster;
    cCaster.Build(&cMesh, CRayCast::knClosestPoint);

    struct SCase
    {
        SVector3 vPoint;
        float fRadius;
        bool bFound;
        SVector3 vClosest;
        int nFirstIndex;
    };
    // The radius is an exclusive bound. For the point (3, 1, 1) the nearest spot is 1 away in x
    // and 1 in z, about 1.414 in all, so 1.4 finds nothing and 1.5 does. FLT_MAX serves as no
    // limit.
    const SCase aCases[] = {
        // 3 above triangle 1.
        {{0.5f, 1.5f, 3.0f}, 2.0f, false, {}, -5},
        {{0.5f, 1.5f, 3.0f}, 4.0f, true, {0.5f, 1.5f, 0.0f}, 3},
        {{0.5f, 1.5f, 3.0f}, FLT_MAX, true, {0.5f, 1.5f, 0.0f}, 3},
        // Beside the edge x = 2 of triangle 0, sqrt(2) away.
        {{3.0f, 1.0f, 1.0f}, 1.4f, false, {}, -5},
        {{3.0f, 1.0f, 1.0f}, 1.5f, true, {2.0f, 1.0f, 0.0f}, 0},
        // Past corner (0, 0): only that vertex is nearest.
        {{-1.0f, -1.0f, 0.0f}, 10.0f, true, {0.0f, 0.0f, 0.0f}, 0},
        // On the mesh, but nothing lies nearer than a zero radius.
        {{1.5f, 0.5f, 0.0f}, 0.0f, false, {}, -5},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(testing::Message() << "point " << sCase.vPoint.x << ", " << sCase.vPoint.y << ", "
                                        << sCase.vPoint.z << " radius " << sCase.fRadius);
        // Neither (-7, -7, -7) nor -5 can be a result on this mesh, so a query that finds nothing
        // is seen to leave both outputs alone.
        SVector3 vClosest(-7.0f, -7.0f, -7.0f);
        int nFirstIndex = -5;
        EXPECT_EQ(cCaster.ClosestPoint(sCase.vPoint, vClosest, nFirstIndex, sCase.fRadius), sCase.bFound);
        if (sCase.bFound)
        {
            ExpectVector(vClosest, sCase.vClosest);
            // Corner (0, 0) belongs to both triangles; either is right.
            if (sCase.vClosest == SVector3(0.0f, 0.0f, 0.0f))
            {
                EXPECT_TRUE(nFirstIndex == 0 || nFirstIndex == 3);
            }
            else
            {
                EXPECT_EQ(nFirstIndex, sCase.nFirstIndex);
            }
        }
        else
        {
            ExpectVector(vClosest, SVector3(-7.0f, -7.0f, -7.0f));
            EXPECT_EQ(nFirstIndex, -5);
        }
    }
}

TEST(CRayCast, CollectInRadiusAppendsTrianglesWithoutClearingTheList)
{
    CCaptureConsoleApp app;
    SSkinMesh cMesh;
    MakeSquare(cMesh, 0.0f);
    CRayCast cCaster;
    // The kind given to Build decides which point query the caster will answer: this one collects,
    // while the nearest-point tests build with the other kind.
    cCaster.Build(&cMesh, CRayCast::knCollectInRadius);

    struct SCase
    {
        SVector3 vCentre;
        float fRadius;
        std::vector<std::uint32_t> aFound;   // sorted
    };
    // A triangle counts only if it is strictly nearer than the radius: at height 0.5 a radius of
    // 0.5 finds nothing. The 1.37 is the distance to the diagonal, 1.8 / sqrt(2) = 1.273, combined
    // with the height: sqrt(1.62 + 0.25).
    const SCase aCases[] = {
        // Above the shared diagonal: both triangles lie 0.5 away.
        {{1.0f, 1.0f, 0.5f}, 1.0f, {0, 3}},
        // Near corner (2, 0): triangle 0 is 0.5 away, triangle 1 about 1.37.
        {{1.9f, 0.1f, 0.5f}, 0.6f, {0}},
        {{1.9f, 0.1f, 0.5f}, 1.4f, {0, 3}},
        {{1.0f, 1.0f, 0.5f}, 0.5f, {}},
        {{1.0f, 1.0f, 0.0f}, 0.0f, {}},
        {{9.0f, 9.0f, 9.0f}, 1.0f, {}},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(testing::Message() << "centre " << sCase.vCentre.x << ", " << sCase.vCentre.y << ", "
                                        << sCase.vCentre.z << " radius " << sCase.fRadius);
        // The 99 stands for results of an earlier query; new ones must come after it, so a caller
        // can gather several queries in one list.
        std::vector<std::uint32_t> aList = {99};
        // The return value says that the query ran, not that it found something: it is true for
        // the empty cases as well.
        EXPECT_TRUE(cCaster.CollectInRadius(sCase.vCentre, sCase.fRadius, aList));
        ASSERT_GE(aList.size(), 1u);
        EXPECT_EQ(aList[0], 99u);
        std::vector<std::uint32_t> aFound(aList.begin() + 1, aList.end());
        // The order in which the tree is walked is not part of the contract, so the found indices
        // are sorted before comparing.
        std::sort(aFound.begin(), aFound.end());
        EXPECT_EQ(aFound, sCase.aFound);
    }
}

TEST(CRayCast, QueriesOnNeverBuiltCasterAnswerFalse)
{
    // No application is needed here: without a scene the queries have to answer false before they
    // touch the ray tracer, and leave their outputs alone.
    CRayCast cCaster;
    EXPECT_FALSE(cCaster.IsCreated());
    EXPECT_FALSE(cCaster.IsCommitted());

    SRayHit sHit;
    SMeshVertex sVertex;
    SVector3 vClosest;
    int nFirstIndex = -5;
    std::vector<std::uint32_t> aList = {1, 2};
    EXPECT_FALSE(CastDown(cCaster, 1.0f, 1.0f, sHit));
    EXPECT_FALSE(cCaster.IntersectInterpolated(SVector3(1, 1, 1), SVector3(0, 0, -1), sHit, sVertex, nullptr, FLT_MAX));
    EXPECT_FALSE(cCaster.ClosestPoint(SVector3(1, 1, 1), vClosest, nFirstIndex, FLT_MAX));
    EXPECT_FALSE(cCaster.CollectInRadius(SVector3(1, 1, 1), 10.0f, aList));
    EXPECT_EQ(nFirstIndex, -5);
    EXPECT_EQ(aList, (std::vector<std::uint32_t>{1, 2}));
}

TEST(CRayCast, BuildFromMeshWithoutTrianglesIsCreatedButNotCommitted)
{
    CCaptureConsoleApp app;
    SSkinMesh cEmpty;
    SSkinMesh cVerticesOnly;
    cVerticesOnly.AppendVertices(std::vector<SMeshVertex>(3), {});
    // Three ways of having no triangles: an empty mesh, vertices without indices, and no mesh at
    // all. Build has to accept each of them, for both kinds.
    const SSkinMesh* apSources[] = {&cEmpty, &cVerticesOnly, nullptr};
    for (int nKind : {CRayCast::knClosestPoint, CRayCast::knCollectInRadius})
    {
        for (const SSkinMesh* pSource : apSources)
        {
            SCOPED_TRACE(testing::Message() << "kind " << nKind << " source " << (pSource == nullptr ? "none" : "mesh"));
            CRayCast cCaster;
            cCaster.Build(pSource, nKind);
            EXPECT_TRUE(cCaster.IsCreated());
            EXPECT_FALSE(cCaster.IsCommitted());

            SRayHit sHit;
            SVector3 vClosest;
            int nFirstIndex = -5;
            std::vector<std::uint32_t> aList = {4};
            EXPECT_FALSE(CastDown(cCaster, 1.0f, 1.0f, sHit));
            EXPECT_FALSE(cCaster.ClosestPoint(SVector3(1, 1, 1), vClosest, nFirstIndex, FLT_MAX));
            // Unlike on a caster that was never built, this query succeeds: the scene exists and
            // merely holds nothing to append. ClosestPoint returns false because its result means
            // found.
            EXPECT_TRUE(cCaster.CollectInRadius(SVector3(1, 1, 1), 10.0f, aList));
            EXPECT_EQ(aList, std::vector<std::uint32_t>{4});
        }
    }
    EXPECT_EQ(app.TakeText(), "");
}

TEST(CRayCast, BuildFromRecordMissingAnArrayHoldsNoMesh)
{
    CCaptureConsoleApp app;
    SSkinMesh cMesh;
    MakeSquare(cMesh, 0.0f);
    // The pointers are set aside because the mesh owns these arrays; the loop hides one at a time
    // while the counts stay in place.
    SMeshVertex* const pVertices = cMesh.m_pVertices;
    std::uint32_t* const pIndices = cMesh.m_pIndices;

    // Counts without their array: nothing the ray tracer could read, so nothing is shared.
    for (bool bDropVertices : {true, false})
    {
        SCOPED_TRACE(bDropVertices ? "no vertices" : "no indices");
        if (bDropVertices)
            cMesh.m_pVertices = nullptr;
        else
            cMesh.m_pIndices = nullptr;
        // A new caster for each pass: one that already has a scene of this kind would ignore the
        // second Build.
        CRayCast cCaster;
        cCaster.Build(&cMesh, CRayCast::knClosestPoint);
        // Back before any check can stop the test, so the mesh frees its own storage.
        cMesh.m_pVertices = pVertices;
        cMesh.m_pIndices = pIndices;
        EXPECT_TRUE(cCaster.IsCreated());
        EXPECT_FALSE(cCaster.IsCommitted());
    }
    EXPECT_EQ(app.TakeText(), "");
}

TEST(CRayCast, BuildWithSameKindKeepsFirstSceneAndOtherKindRebuilds)
{
    CCaptureConsoleApp app;
    SSkinMesh cFirst;
    MakeSquare(cFirst, 0.0f);
    SSkinMesh cSecond;
    // Shifted by 10, the second square covers x from 10 to 12 and does not overlap the first, so a
    // ray at x = 1 or x = 11 tells which mesh the scene holds.
    MakeSquare(cSecond, 0.0f, 10.0f);
    CRayCast cCaster;
    SRayHit sHit;

    cCaster.Build(&cFirst, CRayCast::knClosestPoint);
    cCaster.Build(&cFirst, CRayCast::knClosestPoint);
    // The kind alone decides whether Build does any work. A different mesh with the same kind is
    // ignored, so a caller who wants to change the mesh has to call Release first.
    cCaster.Build(&cSecond, CRayCast::knClosestPoint);
    EXPECT_TRUE(CastDown(cCaster, 1.0f, 0.5f, sHit));
    EXPECT_FALSE(CastDown(cCaster, 11.0f, 0.5f, sHit));

    cCaster.Build(&cSecond, CRayCast::knCollectInRadius);
    EXPECT_FALSE(CastDown(cCaster, 1.0f, 0.5f, sHit));
    EXPECT_TRUE(CastDown(cCaster, 11.0f, 0.5f, sHit));
    std::vector<std::uint32_t> aList;
    // Relative to the second square this is (1, 0.5), 0.1 above triangle 0. The diagonal is about
    // 0.37 away, beyond the radius of 0.2, so triangle 1 stays out.
    EXPECT_TRUE(cCaster.CollectInRadius(SVector3(11.0f, 0.5f, 0.1f), 0.2f, aList));
    EXPECT_EQ(aList, std::vector<std::uint32_t>{0});
}

TEST(CRayCast, ReleaseTwiceAndDestroyingReleasedCasterDoNothing)
{
    CCaptureConsoleApp app;
    SSkinMesh cMesh;
    MakeSquare(cMesh, 0.0f);
    {
        // The inner block makes the destructor run on a released caster before the console text is
        // checked, so anything it printed would show.
        CRayCast cCaster;
        cCaster.Release();
        cCaster.Build(&cMesh, CRayCast::knClosestPoint);
        cCaster.Release();
        EXPECT_FALSE(cCaster.IsCreated());
        EXPECT_FALSE(cCaster.IsCommitted());
        cCaster.Release();
        SRayHit sHit;
        EXPECT_FALSE(CastDown(cCaster, 1.0f, 0.5f, sHit));
    }
    EXPECT_EQ(app.TakeText(), "");
}

TEST(CRayCast, RebuildAfterReleaseFollowsTheChangedSource)
{
    CCaptureConsoleApp app;
    SSkinMesh cMesh;
    MakeSquare(cMesh, 0.0f);
    CRayCast cCaster;
    cCaster.Build(&cMesh, CRayCast::knClosestPoint);
    SRayHit sHit;
    ASSERT_TRUE(CastDown(cCaster, 1.5f, 0.5f, sHit));
    EXPECT_NEAR(sHit.m_vPoint.z, 0.0f, 1e-5f);

    // The caster shares the arrays: they may move or change only between Release and Build.
    cCaster.Release();
    cMesh.Clear();
    MakeSquare(cMesh, 5.0f);
    // This Build takes effect only because of the Release above; on a caster still built with the
    // same kind it would do nothing and the ray would go on finding the old scene.
    cCaster.Build(&cMesh, CRayCast::knClosestPoint);
    ASSERT_TRUE(CastDown(cCaster, 1.5f, 0.5f, sHit));
    EXPECT_NEAR(sHit.m_vPoint.z, 5.0f, 1e-5f);
}

TEST(CRayCast, CopyStartsEmptyAndLeavesTheOriginalBuilt)
{
    CCaptureConsoleApp app;
    SSkinMesh cMesh;
    MakeSquare(cMesh, 0.0f);
    CRayCast cOriginal;
    cOriginal.Build(&cMesh, CRayCast::knClosestPoint);

    CRayCast cCopy(cOriginal);
    EXPECT_FALSE(cCopy.IsCreated());
    CRayCast cAssigned;
    // The target is built beforehand to show that assignment drops its own scene as well: it ends
    // up empty instead of keeping the old scene or sharing the source's. A copy needs its own
    // Build.
    cAssigned.Build(&cMesh, CRayCast::knClosestPoint);
    cAssigned = cOriginal;
    EXPECT_FALSE(cAssigned.IsCreated());

    SRayHit sHit;
    EXPECT_TRUE(CastDown(cOriginal, 1.5f, 0.5f, sHit));
    EXPECT_FALSE(CastDown(cCopy, 1.5f, 0.5f, sHit));
}

TEST(CRayCast, BuildWithoutDeviceLeavesCasterEmpty)
{
    // No application, hence no ray-tracing device.
    ASSERT_EQ(ZelSysApp::Get(), nullptr);
    SSkinMesh cMesh;
    MakeSquare(cMesh, 0.0f);
    CRayCast cCaster;
    cCaster.Build(&cMesh, CRayCast::knClosestPoint);
    // Without a device not even an empty scene is made, whereas a mesh without triangles still
    // leaves the caster created.
    EXPECT_FALSE(cCaster.IsCreated());
    SRayHit sHit;
    EXPECT_FALSE(CastDown(cCaster, 1.5f, 0.5f, sHit));
}

TEST(CRayCast, PointQueryOfTheOtherKindIsRefused)
{
    CCaptureConsoleApp app;
    SSkinMesh cMesh;
    MakeSquare(cMesh, 0.0f);

    // Each callback reads its own user record: the other query's record must never reach it.
    CRayCast cCollecting;
    cCollecting.Build(&cMesh, CRayCast::knCollectInRadius);
    SVector3 vClosest;
    int nFirstIndex = -5;
    // The point lies 1 above triangle 0 and the radius has no limit, so only the caster's kind can
    // explain the false.
    EXPECT_FALSE(cCollecting.ClosestPoint(SVector3(1.5f, 0.5f, 1.0f), vClosest, nFirstIndex, FLT_MAX));
    EXPECT_EQ(nFirstIndex, -5);

    CRayCast cNearest;
    cNearest.Build(&cMesh, CRayCast::knClosestPoint);
    std::vector<std::uint32_t> aList = {8};
    EXPECT_FALSE(cNearest.CollectInRadius(SVector3(1.5f, 0.5f, 0.1f), 1.0f, aList));
    EXPECT_EQ(aList, std::vector<std::uint32_t>{8});

    // A caster with no callback finds nothing and the rays still work.
    CRayCast cPlain;
    cPlain.Build(&cMesh, 0);
    EXPECT_FALSE(cPlain.ClosestPoint(SVector3(1.5f, 0.5f, 1.0f), vClosest, nFirstIndex, FLT_MAX));
    // With kind 0 this returns true and appends nothing, whereas the nearest-point caster above
    // returns false: only a caster of the opposite kind is refused.
    EXPECT_TRUE(cPlain.CollectInRadius(SVector3(1.5f, 0.5f, 0.1f), 1.0f, aList));
    EXPECT_EQ(aList, std::vector<std::uint32_t>{8});
    SRayHit sHit;
    EXPECT_TRUE(CastDown(cPlain, 1.5f, 0.5f, sHit));
    EXPECT_EQ(app.TakeText(), "");
}

TEST(CRayCast, WorkersBuildTheSameCasterOnceAndQueryItTogether)
{
    CCaptureConsoleApp app;
    SSkinMesh cMesh;
    MakeSquare(cMesh, 0.0f);
    CRayCast cShared;
    std::vector<CRayCast> aOwn(64);

    const int nItems = int(aOwn.size());
    // Each item counts in its own element, so the threads need no lock. The comparison waits until
    // the loop is over, which keeps the test's assertions on one thread.
    std::vector<int> anHits(nItems, 0);
#pragma omp parallel for schedule(static) num_threads(8)
    for (int i = 0; i < nItems; ++i)
    {
        // Up to eight threads make this call at once. One of them builds, and the others must not
        // return before the scene is ready, since each casts a ray into it right afterwards.
        cShared.Build(&cMesh, CRayCast::knClosestPoint);
        aOwn[i].Build(&cMesh, CRayCast::knClosestPoint);
        SRayHit sHit;
        // x runs from 0.1 to about 1.87 and stays above y = 0.05, so each ray falls inside
        // triangle 0 and both casters must hit: 2 per item.
        const float x = 0.1f + 1.8f * float(i) / float(nItems);
        if (cShared.Intersect(SVector3(x, 0.05f, 1.0f), SVector3(0, 0, -1), sHit, FLT_MAX))
            ++anHits[i];
        if (aOwn[i].Intersect(SVector3(x, 0.05f, 1.0f), SVector3(0, 0, -1), sHit, FLT_MAX))
            ++anHits[i];
        aOwn[i].Release();
    }
    EXPECT_EQ(anHits, std::vector<int>(nItems, 2));
    EXPECT_EQ(app.TakeText(), "");
}

TEST(CRayCast, ClosestPointCallbackMeasuresThroughInstances)
{
    CCaptureConsoleApp app;
    SSkinMesh cMesh;
    MakeSquare(cMesh, 0.0f);
    RTCDevice pDevice = app.GetRayTracingDevice();
    ASSERT_NE(pDevice, nullptr);

    // The mesh under a scene of its own, placed through an instance as a point query sees it.
    RTCScene pMeshScene = rtcNewScene(pDevice);
    RTCGeometry pTriangles = rtcNewGeometry(pDevice, RTC_GEOMETRY_TYPE_TRIANGLE);
    // Embree reads the mesh's memory in place, so the arrays must outlive the scene. With byte
    // offset 0 and a stride of one whole vertex, the position has to be the first member of
    // SMeshVertex.
    rtcSetSharedGeometryBuffer(pTriangles, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, cMesh.m_pVertices, 0,
                               sizeof(SMeshVertex), cMesh.m_uiNumVertices);
    // One element is a triangle of three 32-bit indices, hence 12 bytes, and the count is 6 / 3 =
    // 2.
    rtcSetSharedGeometryBuffer(pTriangles, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, cMesh.m_pIndices, 0, 12,
                               cMesh.m_uiNumIndices / 3);
    rtcSetGeometryPointQueryFunction(pTriangles, &RayCastClosestPointCallback);
    rtcCommitGeometry(pTriangles);
    rtcAttachGeometry(pMeshScene, pTriangles);
    // The scene holds its own reference after the attach, so the local one can go; the instance
    // below is handled alike.
    rtcReleaseGeometry(pTriangles);
    // The inner scene has to be committed before an instance that refers to it is committed and
    // queried.
    rtcCommitScene(pMeshScene);

    struct SCase
    {
        const char* pName;
        // The fourth number of each row is the translation: {2, 0, 0, 10} maps x to 2x + 10.
        float afTransform[12];   // 3 x 4, row major
        SVector3 vQuery;
        SVector3 vClosest;
        float fDistance;
    };
    // The query (13, 1, 3) is (1.5, 0.5, 1.5) in the mesh's own space, 1.5 above it, yet 3 is
    // expected: distances count in world units. With the stretch no single factor converts local
    // distances to world ones, so the callback has to measure on transformed corners or points.
    const SCase aCases[] = {
        // World square [10, 14] x [0, 4]; (13, 1) lies over triangle 0.
        {"scaled 2 and moved", {2, 0, 0, 10, 0, 2, 0, 0, 0, 0, 2, 0}, {13.0f, 1.0f, 3.0f}, {13.0f, 1.0f, 0.0f}, 3.0f},
        // Not a similarity: world square [0, 4] x [0, 2].
        {"stretched along x", {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}, {3.0f, 0.5f, 2.0f}, {3.0f, 0.5f, 0.0f}, 2.0f},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.pName);
        RTCScene pTop = rtcNewScene(pDevice);
        RTCGeometry pInstance = rtcNewGeometry(pDevice, RTC_GEOMETRY_TYPE_INSTANCE);
        rtcSetGeometryInstancedScene(pInstance, pMeshScene);
        rtcSetGeometryTransform(pInstance, 0, RTC_FORMAT_FLOAT3X4_ROW_MAJOR, sCase.afTransform);
        rtcCommitGeometry(pInstance);
        rtcAttachGeometry(pTop, pInstance);
        rtcReleaseGeometry(pInstance);
        rtcCommitScene(pTop);

        RTCPointQuery sQuery;
        sQuery.x = sCase.vQuery.x;
        sQuery.y = sCase.vQuery.y;
        sQuery.z = sCase.vQuery.z;
        sQuery.time = 0.0f;
        // Large enough to reach the square in both cases, whose expected distances are 3 and 2.
        sQuery.radius = 100.0f;
        RTCPointQueryContext sContext;
        rtcInitPointQueryContext(&sContext);
        SRayCastPointQuery sRecord;
        sRecord.m_pSource = &cMesh;
        // No callback is passed here, so Embree runs the one set on the triangle geometry. The
        // last argument reaches it as its user pointer and brings the source mesh in and the
        // result out.
        rtcPointQuery(pTop, &sQuery, &sContext, nullptr, &sRecord);

        EXPECT_EQ(sRecord.m_nTriangle, 0);
        // The triangles are the only geometry attached to the inner scene and so have id 0 there.
        EXPECT_EQ(sRecord.m_nGeometryId, 0);
        ExpectVector(sRecord.m_vClosestPoint, sCase.vClosest);
        EXPECT_FLOAT_EQ(sRecord.m_fDistance, sCase.fDistance);
        rtcReleaseScene(pTop);
    }
    // Released only after the loop, because the instance of each case refers to this scene.
    rtcReleaseScene(pMeshScene);
    EXPECT_EQ(app.TakeText(), "");
}
