/*
 * Checks the geometric queries of SSkinMesh on meshes small enough to work out by hand: nearest
 * triangle and closest point, rays, winding, area, bounding sphere and pairing triangles into
 * quads. Most tests fill a mesh from positions and indices, run one query and compare its results
 * with a table of cases. Triangles are addressed by the position of their first index, so the
 * second triangle is 3. Outputs are often preset to odd values to show whether a query wrote them.
 */
#include "mesh/SSkinMesh.h"

#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "mesh/SSkinTriangleTable.h"
#include "tests/mesh/SkinMeshTestMeshes.h"
#include "tests/support/SkinMeshIndices.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace
{

// The unit triangle at height z, counter-clockwise seen from +Z, as vertices 3k to 3k + 2.
void AppendTriangleAt(std::vector<SVector3>& aPositions, float x, float z)
{
    aPositions.insert(aPositions.end(), {{x, 0, z}, {x + 1, 0, z}, {x, 1, z}});
}

// Two unit triangles facing +Z, at heights 0 and 2.
void FillStackedTriangles(SSkinMesh& cMesh)
{
    std::vector<SVector3> aPositions;
    AppendTriangleAt(aPositions, 0, 0);
    AppendTriangleAt(aPositions, 0, 2);
    FillSkinMesh(cMesh, aPositions, {0, 1, 2, 3, 4, 5});
}

// What the ray tests expect at the barycentric hit: 1 + 1e-6 is the divisor of the ray test.
const float kfUnitHit = 1.0f / (1.0f + 1e-6f);

} // namespace

// Triangle table and nearest triangle

TEST(SSkinMesh, BuildTriangleNormalsFillsPlanesAndEdges)
{
    SSkinMesh cMesh;
    FillSkinMesh(cMesh, {{0, 0, 2}, {2, 0, 2}, {0, 3, 2}}, {0, 1, 2});
    cMesh.BuildTriangleNormals();
    const SSkinTriangleTable& cTable = *cMesh.m_pTriangleTable;
    ASSERT_EQ(cTable.m_aPlanes.size(), 1u);
    // The plane z = 2 with normal +Z has the offset -2. Both edges start at the triangle's first
    // corner, and their cross product (0, 0, 6) is normalised.
    EXPECT_EQ(cTable.m_aPlanes[0], SPlane({0, 0, 1}, -2));
    EXPECT_EQ(cTable.m_aNormals[0], SVector3(0, 0, 1));
    EXPECT_EQ(cTable.m_aFirstEdges[0], SVector3(2, 0, 0));
    EXPECT_EQ(cTable.m_aSecondEdges[0], SVector3(0, 3, 0));
}

TEST(SSkinMesh, FindNearestTriangleWithoutIndicesFindsNothing)
{
    SSkinMesh cMesh;
    FillSkinMesh(cMesh, {{0, 0, 0}}, {});
    SVector3 vClosest(7, 7, 7);
    float fDistance = 0.0f;
    // The distance is overwritten with a huge value even though nothing was found, while vClosest
    // keeps its content. A caller has to test the returned index before using either.
    EXPECT_EQ(cMesh.FindNearestTriangle({1, 1, 1}, vClosest, fDistance, true), 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(fDistance, 1.8446743e19f);
    EXPECT_EQ(vClosest, SVector3(7, 7, 7));
}

TEST(SSkinMesh, FindNearestTriangleSkipsTrianglesThePointIsBehind)
{
    SSkinMesh cMesh;
    FillStackedTriangles(cMesh);

    struct SCase
    {
        SVector3 vPoint;
        bool bAnySide;
        // Position of the triangle's first index in the index list, so the upper triangle is 3 and
        // not 1.
        std::uint32_t uiResult;
        SVector3 vClosest;
        float fDistance;
    };
    // From height 1.5 the upper triangle is nearer but shows its back, so it counts only with
    // bAnySide. In the last case the point is in front of both triangles, and the nearest corner
    // (1, 0, 2) is 2 away in x and 1 in z, hence the root of 5.
    const SCase aCases[] = {
        {{0.25f, 0.25f, 1.5f}, false, 0, {0.25f, 0.25f, 0}, 1.5f},
        {{0.25f, 0.25f, 1.5f}, true, 3, {0.25f, 0.25f, 2}, 0.5f},
        // A point in a triangle's plane counts as in front of it.
        {{0.25f, 0.25f, 2}, false, 3, {0.25f, 0.25f, 2}, 0.0f},
        {{3, 0, 3}, false, 3, {1, 0, 2}, std::sqrt(5.0f)},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.uiResult + (sCase.bAnySide ? 100 : 0));
        SVector3 vClosest;
        float fDistance = -1.0f;
        EXPECT_EQ(cMesh.FindNearestTriangle(sCase.vPoint, vClosest, fDistance, sCase.bAnySide), sCase.uiResult);
        EXPECT_EQ(vClosest, sCase.vClosest);
        EXPECT_FLOAT_EQ(fDistance, sCase.fDistance);
    }
}

TEST(SSkinMesh, ClosestPointLooksAtBothSidesAndNeedsTriangles)
{
    SSkinMesh cMesh;
    FillStackedTriangles(cMesh);
    SVector3 vClosest;
    float fDistance = -1.0f;
    // Behind the lower triangle's face, nearer to the upper one's back.
    ASSERT_TRUE(cMesh.ClosestPoint({0.25f, 0.25f, 1.5f}, vClosest, fDistance));
    EXPECT_EQ(vClosest, SVector3(0.25f, 0.25f, 2));
    EXPECT_FLOAT_EQ(fDistance, 0.5f);

    SSkinMesh cEmpty;
    FillSkinMesh(cEmpty, {{0, 0, 0}}, {});
    vClosest = SVector3(7, 7, 7);
    fDistance = -1.0f;
    // Unlike FindNearestTriangle, a failed ClosestPoint leaves the distance alone as well.
    EXPECT_FALSE(cEmpty.ClosestPoint({1, 1, 1}, vClosest, fDistance));
    EXPECT_EQ(vClosest, SVector3(7, 7, 7));
    EXPECT_EQ(fDistance, -1.0f);
}

TEST(SSkinMesh, ClosestPointOnTriangleByRegion)
{
    const SVector3 a(0, 0, 0);
    const SVector3 b(1, 0, 0);
    const SVector3 c(0, 1, 0);
    struct SCase
    {
        const char* pRegion;
        SVector3 vPoint;
        SVector3 vClosest;
    };
    // One point for each region around the triangle: three corners, three edges and the inside.
    // For edge bc, (1, 1, 0) drops onto the middle of the slanted side at (0.5, 0.5, 0).
    const SCase aCases[] = {
        {"corner a", {-1, -1, 5}, a},
        {"corner b", {2, -0.5f, 0}, b},
        {"corner c", {-0.5f, 2, 0}, c},
        {"edge ab", {0.5f, -1, 0}, {0.5f, 0, 0}},
        {"edge ac", {-1, 0.5f, 0}, {0, 0.5f, 0}},
        {"edge bc", {1, 1, 0}, {0.5f, 0.5f, 0}},
        {"face", {0.25f, 0.25f, 3}, {0.25f, 0.25f, 0}},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.pRegion);
        // The two edges are passed in ready-made and must be b - a and c - a of the same corners.
        EXPECT_EQ(ClosestPointOnTriangle(a, b, c, b - a, c - a, sCase.vPoint), sCase.vClosest);
    }
}

// Rays

TEST(SSkinMesh, IntersectRayTriangleHitsOnlyCounterClockwiseTriangles)
{
    const SVector3 c0(0, 0, 0);
    const SVector3 c1(1, 0, 0);
    const SVector3 c2(0, 1, 0);
    float t = 0, u = 0, v = 0;
    ASSERT_EQ(IntersectRayTriangle({0.25f, 0.25f, 1}, {0, 0, -1}, c0, c1, c2, t, u, v), 1);
    // The exact distance is 1, but the ray test divides by a slightly enlarged determinant, so t,
    // u and v come out about a millionth too small. u is the weight of c1 and v that of c2.
    EXPECT_EQ(t, kfUnitHit);
    EXPECT_EQ(u, 0.25f * kfUnitHit);
    EXPECT_EQ(v, 0.25f * kfUnitHit);

    // Swapping two corners reverses the winding, so the ray now meets the back and misses. The
    // next ray passes outside, where u + v would be 4.
    EXPECT_EQ(IntersectRayTriangle({0.25f, 0.25f, 1}, {0, 0, -1}, c0, c2, c1, t, u, v), 0);
    EXPECT_EQ(IntersectRayTriangle({2, 2, 1}, {0, 0, -1}, c0, c1, c2, t, u, v), 0);

    // Through a corner: u = 0 still hits.
    ASSERT_EQ(IntersectRayTriangle({0, 0, 1}, {0, 0, -1}, c0, c1, c2, t, u, v), 1);
    EXPECT_EQ(u, 0.0f);
    EXPECT_EQ(v, 0.0f);
}

TEST(SSkinMesh, IntersectRayFindsTheNearestFrontFace)
{
    std::vector<SVector3> aPositions;
    AppendTriangleAt(aPositions, 0, -1);  // far, listed first
    AppendTriangleAt(aPositions, 0, 0);   // near
    SSkinMesh cMesh;
    FillSkinMesh(cMesh, aPositions, {0, 1, 2, 3, 4, 5});
    SMeshVertex sHit;
    SMeshVertexExtra sExtra;
    const SVector3 vOrigin(0.25f, 0.25f, 1);
    const SVector3 vDown(0, 0, -1);

    struct SCase
    {
        const char* pName;
        std::uint32_t uiStart;
        bool bStopEarly;
        float fMaxDistance;
        bool bHit;
        float fZ;
    };
    // The ray starts at height 1, so the triangle listed first is 2 away and the second 1. With
    // early stopping and a reach of 10 the far one is taken at once; with 1.5 it is too far and
    // the search goes on to the near one. Without early stopping a reach of 0 rejects nothing.
    const SCase aCases[] = {
        {"nearest", 0, false, 0.0f, true, 0.0f},
        {"stops at the first hit within reach", 0, true, 10.0f, true, -1.0f},
        {"first hit out of reach", 0, true, 1.5f, true, 0.0f},
        {"from the second triangle", 3, false, 0.0f, true, 0.0f},
        {"start at the end", 6, false, 0.0f, false, 0.0f},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.pName);
        float fT = -1.0f;
        EXPECT_EQ(cMesh.IntersectRay(vOrigin, vDown, sHit, sExtra, fT, sCase.fMaxDistance, sCase.uiStart, false,
                                     sCase.bStopEarly, 1.0f),
                  sCase.bHit);
        if (sCase.bHit)
        {
            EXPECT_NEAR(fT, 1.0f - sCase.fZ, 1e-5f);
            EXPECT_NEAR(sHit.m_vecPosition.z, sCase.fZ, 1e-5f);
        }
    }
}

TEST(SSkinMesh, IntersectRayFacingIgnoresTrianglesTurnedAlongTheRay)
{
    std::vector<SVector3> aPositions;
    AppendTriangleAt(aPositions, 0, 0);
    AppendTriangleAt(aPositions, 0, -1);
    SSkinMesh cMesh;
    FillSkinMesh(cMesh, aPositions, {0, 1, 2, 3, 4, 5});
    // Turns the vertex normals of the near triangle away while its winding stays, so the ray still
    // strikes its front and only the facing limit can exclude it.
    for (std::uint32_t i = 0; i < 3; ++i)
        cMesh.m_pVertices[i].m_vecNormal = SVector3(0, 0, -1);
    SMeshVertex sHit;
    SMeshVertexExtra sExtra;
    float fT = 0.0f;

    // The near triangle's normals have a dot product of 1 with the ray. That exceeds a limit of 0,
    // so the triangle behind it is hit at distance 2; a limit of 1 lets it through at distance 1.
    ASSERT_TRUE(cMesh.IntersectRay({0.25f, 0.25f, 1}, {0, 0, -1}, sHit, sExtra, fT, 0, 0, false, false, 0.0f));
    EXPECT_NEAR(fT, 2.0f, 1e-5f);
    ASSERT_TRUE(cMesh.IntersectRay({0.25f, 0.25f, 1}, {0, 0, -1}, sHit, sExtra, fT, 0, 0, false, false, 1.0f));
    EXPECT_NEAR(fT, 1.0f, 1e-5f);
}

TEST(SSkinMesh, IntersectRayInterpolatesTheVertexAtTheHit)
{
    SSkinMesh cMesh;
    FillUnitTriangle(cMesh);
    // The anchor is marked as not valid, yet it counts here because the ray call passes true for
    // using it: the triangle is met at height 1, which is 2 below the origin.
    cMesh.SetAnchor({0, 0, 1}, false);
    SMeshVertex* p = cMesh.m_pVertices;
    p[0].m_uiColor = 0x00000000u;
    p[1].m_uiColor = 0x000000ffu;
    p[2].m_uiColor = 0x0000ff00u;
    p[0].m_sAttributes.m_afValues[0] = 7.0f;
    p[1].m_sAttributes.m_afValues[2] = 4.0f;
    p[2].m_sAttributes.m_afValues[2] = 8.0f;
    cMesh.m_pVertexExtras[1].m_afValues7[0] = 4.0f;

    SMeshVertex sHit;
    SMeshVertexExtra sExtra;
    float fT = 0.0f;
    ASSERT_TRUE(cMesh.IntersectRay({0.25f, 0.5f, 3}, {0, 0, -1}, sHit, sExtra, fT, 0, 0, true, false, 1.0f));
    EXPECT_NEAR(fT, 2.0f, 1e-5f);
    EXPECT_NEAR(sHit.m_vecPosition.x, 0.25f, 1e-5f);
    EXPECT_NEAR(sHit.m_vecPosition.y, 0.5f, 1e-5f);
    EXPECT_EQ(sHit.m_vecPosition.z, 1.0f);
    EXPECT_NEAR(sHit.m_afTexCoords[0], 0.25f, 1e-5f);
    EXPECT_NEAR(sHit.m_afTexCoords[1], 0.5f, 1e-5f);
    // Per channel (weight x 255 + 0.5) truncated; the ray test's tolerance keeps green just below 128.
    EXPECT_EQ(sHit.m_uiColor, 0x00007f40u);
    // This attribute is taken whole from the first corner. Weighted, that corner would add only
    // 0.25 * 7 = 1.75.
    EXPECT_EQ(sHit.m_sAttributes.m_afValues[0], 7.0f);
    // The weights at the hit are 0.25, 0.25 and 0.5, so the result is 0.25 * 4 + 0.5 * 8 = 5.
    EXPECT_NEAR(sHit.m_sAttributes.m_afValues[2], 5.0f, 1e-5f);
    EXPECT_NEAR(sExtra.m_afValues7[0], 1.0f, 1e-5f);
}

TEST(SSkinMesh, IntersectRayBackFacesSeesTheMeshFromBehind)
{
    SSkinMesh cMesh;
    FillUnitTriangle(cMesh);
    cMesh.m_pVertices[2].m_fPositionW = 4.0f;
    cMesh.m_pVertexExtras[1].m_afValues0[0] = 4.0f;
    SMeshVertex sHit;
    SMeshVertexExtra sExtra;

    // From above the ray meets the front, which this query ignores; from below the same triangle
    // is hit.
    EXPECT_FALSE(cMesh.IntersectRayBackFaces({0.25f, 0.5f, 1}, {0, 0, -1}, sHit, sExtra, false));
    ASSERT_TRUE(cMesh.IntersectRayBackFaces({0.25f, 0.5f, -1}, {0, 0, 1}, sHit, sExtra, false));
    EXPECT_NEAR(sHit.m_vecPosition.x, 0.25f, 1e-5f);
    EXPECT_NEAR(sHit.m_vecPosition.y, 0.5f, 1e-5f);
    // Corner 2 weighs y and corner 1 weighs x at the hit; the others keep w = 1.
    EXPECT_NEAR(sHit.m_fPositionW, 0.5f + 0.5f * 4.0f, 1e-5f);
    EXPECT_NEAR(sExtra.m_afValues0[0], 1.0f, 1e-5f);
}

// Orientation, area, sphere

TEST(SSkinMesh, CheckTriangleOrientationTurnsReversedTriangles)
{
    struct SCase
    {
        const char* pName;
        std::vector<bool> abReversed;
        bool bMajority;
        bool bFlag;
        std::vector<bool> abReversedAfter;
    };
    // In majority mode the mesh is turned as a whole once half of its triangles are reversed, so
    // the two correct ones end up reversed. One of four is too few and nothing changes. In
    // individual mode just the reversed triangles are turned. The flag tells whether anything was
    // turned.
    const SCase aCases[] = {
        {"majority, two of four", {true, false, true, false}, true, true, {false, true, false, true}},
        {"majority, one of four", {true, false, false, false}, true, false, {true, false, false, false}},
        {"individual", {true, false, true, false}, false, true, {false, false, false, false}},
        {"individual, none", {false, false, false, false}, false, false, {false, false, false, false}},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.pName);
        std::vector<SVector3> aPositions;
        std::vector<std::uint32_t> aIndices;
        for (std::uint32_t k = 0; k < 4; ++k)
        {
            AppendTriangleAt(aPositions, 2.0f * float(k), 0);
            if (sCase.abReversed[k])
                aIndices.insert(aIndices.end(), {3 * k, 3 * k + 2, 3 * k + 1});
            else
                aIndices.insert(aIndices.end(), {3 * k, 3 * k + 1, 3 * k + 2});
        }
        SSkinMesh cMesh;
        FillSkinMesh(cMesh, aPositions, aIndices);
        // Starts as the opposite of the expected value, so the call has to write it in either
        // case.
        bool bFlag = !sCase.bFlag;
        cMesh.CheckTriangleOrientation(sCase.bMajority, &bFlag, 0, 0);
        EXPECT_EQ(bFlag, sCase.bFlag);
        for (std::uint32_t k = 0; k < 4; ++k)
            EXPECT_EQ(cMesh.m_pIndices[3 * k + 1] == 3 * k + 2, sCase.abReversedAfter[k]) << k;
    }
}

TEST(SSkinMesh, ComputeSurfaceAreaSumsTheTriangles)
{
    SSkinMesh cMesh;
    EXPECT_EQ(cMesh.ComputeSurfaceArea(), 0.0f);
    // A rectangle of 2 by 3 made of two triangles with area 3 each. The anchor set below moves the
    // mesh but must not change the area.
    FillSkinMesh(cMesh, {{0, 0, 0}, {2, 0, 0}, {2, 3, 0}, {0, 3, 0}}, {0, 1, 2, 0, 2, 3});
    cMesh.SetAnchor({5, 5, 5}, true);
    EXPECT_EQ(cMesh.ComputeSurfaceArea(), 6.0f);
}

TEST(SSkinMesh, ComputeBoundingSphereAroundTheMeanPosition)
{
    struct SCase
    {
        const char* pName;
        std::vector<SVector3> aPositions;
        bool bAnchor;
        std::array<float, 4> afSphere;
    };
    // The centre is the mean of the vertices and the radius the distance to the farthest one: 0, 2
    // and 1 average to 1 with radius 1. A valid anchor moves the centre with the mesh, and an
    // empty mesh gives zeros.
    const SCase aCases[] = {
        {"empty", {}, false, {0, 0, 0, 0}},
        {"single vertex", {{1, 2, 3}}, false, {1, 2, 3, 0}},
        {"single vertex, anchored", {{1, 2, 3}}, true, {2, 2, 3, 0}},
        {"three vertices", {{0, 0, 0}, {2, 0, 0}, {1, 0, 0}}, false, {1, 0, 0, 1}},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.pName);
        SSkinMesh cMesh;
        FillSkinMesh(cMesh, sCase.aPositions, {});
        cMesh.SetAnchor({1, 0, 0}, sCase.bAnchor);
        std::array<float, 4> afSphere = {9, 9, 9, 9};
        EXPECT_EQ(cMesh.ComputeBoundingSphere(afSphere), sCase.afSphere[3]);
        EXPECT_EQ(afSphere, sCase.afSphere);
    }
}

// Quads

TEST(SSkinMesh, BuildQuadIndicesPairsTrianglesAcrossSharedEdges)
{
    struct SCase
    {
        const char* pName;
        std::vector<SVector3> aPositions;
        std::vector<std::uint32_t> aIndices;
        std::vector<std::uint32_t> aQuads;
    };
    // A triangle without a partner becomes a quad that repeats its last corner. In the uneven case
    // the diagonal 0-2 gives areas of 6 and 1, while 1-3 gives 5 and 2, so the quad begins at
    // corner 1.
    const SCase aCases[] = {
        {"square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 1, 2, 0, 2, 3}, {0, 1, 2, 3}},
        {"single triangle", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, {0, 1, 2, 2}},
        // Split along 1-3 the two triangles are closer in area, so that diagonal comes first.
        {"uneven diagonal", {{0, 0, 0}, {4, 0, 0}, {2, 3, 0}, {0, 1, 0}}, {0, 1, 2, 0, 2, 3}, {1, 2, 3, 0}},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.pName);
        SSkinMesh cMesh;
        FillSkinMesh(cMesh, sCase.aPositions, sCase.aIndices);
        cMesh.BuildQuadIndices();
        EXPECT_EQ(Quads(cMesh), sCase.aQuads);
    }
}

TEST(SSkinMesh, BuildQuadIndicesRecordsFiveTrianglesPerEdge)
{
    // Seven triangles around the edge 0-1: only the first five can pair across it.
    std::vector<SVector3> aPositions = {{0, 0, 0}, {1, 0, 0}};
    std::vector<std::uint32_t> aIndices;
    for (std::uint32_t j = 0; j < 7; ++j)
    {
        const float fAngle = float(j) * 2.0f * std::numbers::pi_v<float> / 7.0f;
        aPositions.push_back({0.5f, std::cos(fAngle), std::sin(fAngle)});
        // All seven triangles share the corners 0 and 1 and differ in the third, which is 2 + j.
        aIndices.insert(aIndices.end(), {0, 1, 2 + j});
    }
    SSkinMesh cMesh;
    FillSkinMesh(cMesh, aPositions, aIndices);
    cMesh.BuildQuadIndices();

    // Two pairs from the first five, then the unpaired triangles as degenerate quads in order.
    const std::vector<std::uint32_t> aQuads = Quads(cMesh);
    // Two pairs and three single triangles make five quads of four indices.
    ASSERT_EQ(aQuads.size(), 20u);
    EXPECT_EQ(std::vector<std::uint32_t>(aQuads.end() - 8, aQuads.end()),
              (std::vector<std::uint32_t>{0, 1, 7, 7, 0, 1, 8, 8}));
    // The third quad repeats its last corner: it is the odd one left over from the five that could
    // pair.
    EXPECT_EQ(aQuads[11], aQuads[10]);
    EXPECT_NE(aQuads[3], aQuads[2]);
    EXPECT_NE(aQuads[7], aQuads[6]);
}

TEST(SSkinMesh, BuildQuadIndicesIsTheSameForAnyThreadCount)
{
    SSkinMesh cMesh;
    FillBumpyGrid(cMesh, 60, 50);
    // Remembered and put back at the end, because the thread count would otherwise stay changed
    // for later tests in the same process.
    const int nThreads = omp_get_max_threads();

    omp_set_num_threads(1);
    cMesh.BuildQuadIndices();
    // The result with one thread is the reference. The counts below include 7, which does not
    // divide the grid's 6000 triangles evenly.
    const std::vector<std::uint32_t> aSerial = Quads(cMesh);
    for (const int nCount : {2, 4, 7})
    {
        SCOPED_TRACE(nCount);
        omp_set_num_threads(nCount);
        cMesh.BuildQuadIndices();
        EXPECT_EQ(Quads(cMesh), aSerial);
    }
    omp_set_num_threads(nThreads);
    // A grid of quads split into pairs pairs back into exactly as many quads.
    EXPECT_EQ(aSerial.size(), size_t(60 * 50 * 4));
}
