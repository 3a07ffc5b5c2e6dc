#include "mesh/StitchMesh.h"

#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "mesh/CPositionIds.h"
#include "mesh/SRefineTriangle.h"
#include "mesh/SSkinMesh.h"
#include "tests/support/SkinMeshIndices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{

SMeshVertex Vertex(float x, float y, float z, float u = 0.0f, float v = 0.0f)
{
    SMeshVertex sVertex;
    sVertex.m_vecPosition = {x, y, z};
    sVertex.m_afTexCoords[0] = u;
    sVertex.m_afTexCoords[1] = v;
    return sVertex;
}

// The unit square as two right triangles sharing the diagonal from (0, 0) to (1, 1).
std::vector<SMeshVertex> SquareVertices()
{
    return {Vertex(0, 0, 0, 0, 0), Vertex(1, 0, 0, 1, 0), Vertex(1, 1, 0, 1, 1), Vertex(0, 1, 0, 0, 1)};
}

const std::vector<std::uint32_t> kSquareIndices = {0, 1, 2, 0, 2, 3};

} // namespace

TEST(CPositionIds, PositionsTakeTheIdOfTheEarliestWithinTheToleranceOnEveryAxis)
{
    CPositionIds ids(0.1f);
    EXPECT_EQ(ids.FindOrAdd({0, 0, 0}), 0);
    EXPECT_EQ(ids.FindOrAdd({0.05f, -0.05f, 0.1f}), 0);
    EXPECT_EQ(ids.FindOrAdd({0.05f, 0, 0.2f}), 1);
    EXPECT_EQ(ids.FindOrAdd({0, 5, 0}), 2);
    // A chain of near neighbours: each joins the earliest id within reach, whatever the order
    // of its coordinates, where a container ordered with the tolerance had no consistent answer.
    EXPECT_EQ(ids.FindOrAdd({0.08f, 5.08f, 0}), 2);
    EXPECT_EQ(ids.FindOrAdd({0.16f, 5.16f, 0}), 3);
    EXPECT_EQ(ids.FindOrAdd({0.09f, 5.09f, 0}), 2);
    EXPECT_EQ(ids.Find({0.2f, 5.2f, 0.05f}), 3);
    EXPECT_EQ(ids.Find({9, 9, 9}), -1);
    // Across cell borders and far out.
    EXPECT_EQ(ids.FindOrAdd({-0.01f, -0.01f, -0.01f}), 0);
    EXPECT_EQ(ids.FindOrAdd({1e30f, 0, 0}), 4);
    EXPECT_EQ(ids.FindOrAdd({1e30f, 0, 0}), 4);
    // A position that is no number never matches.
    EXPECT_EQ(ids.FindOrAdd({std::nanf(""), 0, 0}), 5);
    EXPECT_EQ(ids.FindOrAdd({std::nanf(""), 0, 0}), 6);
    EXPECT_EQ(ids.size(), 7u);

    // Without tolerance only equal positions share an id.
    CPositionIds exact(0.0f);
    EXPECT_EQ(exact.FindOrAdd({1, 2, 3}), 0);
    EXPECT_EQ(exact.FindOrAdd({1, 2, 3.0001f}), 1);
    EXPECT_EQ(exact.FindOrAdd({1, 2, 3}), 0);
}

TEST(SRefineTriangle, PriorityFavoursLargeElongatedTriangles)
{
    const std::vector<SMeshVertex> aVertices = {Vertex(0, 0, 0), Vertex(1, 0, 0), Vertex(0.5f, std::sqrt(0.75f), 0),
                                                Vertex(0, 2, 0), Vertex(0, 0, 0)};
    CPositionIds mapIds(1e-4f);

    SRefineTriangle sEquilateral;
    sEquilateral.m_anVertices[0] = 0;
    sEquilateral.m_anVertices[1] = 1;
    sEquilateral.m_anVertices[2] = 2;
    sEquilateral.Update(aVertices, mapIds);
    EXPECT_NEAR(sEquilateral.m_fPriority, 0.0f, 1e-6f);

    // Legs 1 and 2: squared lengths 1, 5 and 4; twice the area is 2.
    SRefineTriangle sRight;
    sRight.m_anVertices[0] = 4;
    sRight.m_anVertices[1] = 1;
    sRight.m_anVertices[2] = 3;
    sRight.Update(aVertices, mapIds);
    EXPECT_FLOAT_EQ(sRight.m_fPriority, (1.0f - std::pow(0.2f, 0.1f)) * 4.0f);
    // Vertex 4 shares vertex 0's position, and so its id.
    EXPECT_EQ(sRight.m_aEdgeKeys[0], std::make_pair(0, 1));
    EXPECT_EQ(sRight.m_aEdgeKeys[1], std::make_pair(1, 3));
    EXPECT_EQ(sRight.m_aEdgeKeys[2], std::make_pair(0, 3));
    EXPECT_EQ(mapIds.size(), 4u);
}

TEST(SRefineTriangle, CollapsedTriangleHasPriorityZero)
{
    const std::vector<SMeshVertex> aVertices(3, Vertex(1, 1, 1));
    CPositionIds mapIds(0.0f);
    SRefineTriangle sTriangle;
    sTriangle.m_anVertices[1] = 1;
    sTriangle.m_anVertices[2] = 2;
    sTriangle.Update(aVertices, mapIds);
    EXPECT_EQ(sTriangle.m_fPriority, 0.0f);
}

TEST(SameVertex, ComparesFramesWithinToleranceAndIdsExactly)
{
    const SMeshVertex sBase = Vertex(1, 2, 3, 0.5f, 0.5f);
    SMeshVertex sNear = sBase;
    sNear.m_vecPosition.x += 5e-6f;
    sNear.m_afTexCoords[1] += 5e-6f;
    EXPECT_TRUE(SameVertex(sBase, sNear));

    SMeshVertex sOther = sBase;
    sOther.m_afAnchor[2] = 1e-3f;
    EXPECT_FALSE(SameVertex(sBase, sOther));
    sOther = sBase;
    sOther.m_nPickIndex = 1;
    EXPECT_FALSE(SameVertex(sBase, sOther));
    sOther = sBase;
    sOther.m_uiColor = 1;
    EXPECT_FALSE(SameVertex(sBase, sOther));
    sOther = sBase;
    sOther.m_afTexCoords[0] = 0.6f;
    EXPECT_FALSE(SameVertex(sBase, sOther));
    // Fields outside the comparison do not matter.
    sOther = sBase;
    sOther.m_afLodData[0] = 7.0f;
    EXPECT_TRUE(SameVertex(sBase, sOther));
}

TEST(SSkinMeshStitch, EmptyMeshIsLeftAlone)
{
    SSkinMesh cMesh;
    cMesh.BuildStitchMesh(1.0f);
    EXPECT_EQ(cMesh.m_uiNumVertices, 0u);
    EXPECT_EQ(cMesh.m_pIndices, nullptr);

    Fill(cMesh, SquareVertices(), {});
    cMesh.BuildStitchMesh(1.0f);
    EXPECT_EQ(cMesh.m_uiNumVertices, 4u);
    EXPECT_EQ(cMesh.m_uiNumIndices, 0u);
}

TEST(SSkinMeshStitch, AmountZeroOnlyMovesKeptTrianglesFirst)
{
    std::vector<SMeshVertex> aVertices = SquareVertices();
    aVertices.push_back(Vertex(2, 0, 0));
    aVertices.push_back(Vertex(2, 1, 0));
    aVertices.push_back(Vertex(3, 0, 0));
    // The middle triangle is fixed.
    for (int i = 4; i < 7; ++i)
        aVertices[i].m_afLodData[3] = -1.0f;
    SSkinMesh cMesh;
    Fill(cMesh, aVertices, {0, 1, 2, 4, 6, 5, 0, 2, 3});
    cMesh.BuildStitchMesh(0.0f);
    EXPECT_EQ(cMesh.m_uiNumVertices, 7u);
    EXPECT_EQ(Indices(cMesh), (std::vector<std::uint32_t>{4, 6, 5, 0, 1, 2, 0, 2, 3}));
}

TEST(SSkinMeshStitch, FixedMeshKeepsItsTriangles)
{
    std::vector<SMeshVertex> aVertices = SquareVertices();
    for (SMeshVertex& sVertex : aVertices)
        sVertex.m_afLodData[3] = -1.0f;
    SSkinMesh cMesh;
    Fill(cMesh, aVertices, kSquareIndices);
    cMesh.BuildStitchMesh(3.0f);
    EXPECT_EQ(cMesh.m_uiNumVertices, 4u);
    EXPECT_EQ(Indices(cMesh), kSquareIndices);
}

TEST(SSkinMeshStitch, RightTriangleIsSplitAtItsLongestEdge)
{
    SSkinMesh cMesh;
    Fill(cMesh, {Vertex(0, 0, 0), Vertex(1, 0, 0), Vertex(0, 1, 0)}, {0, 1, 2});
    cMesh.BuildStitchMesh(1.0f);
    ASSERT_EQ(cMesh.m_uiNumVertices, 4u);
    EXPECT_EQ(cMesh.m_uiComputedVertices, 4u);
    EXPECT_EQ(cMesh.m_pVertices[3].m_vecPosition, SVector3(0.5f, 0.5f, 0));
    EXPECT_EQ(Indices(cMesh), (std::vector<std::uint32_t>{1, 3, 0, 3, 2, 0}));
}

TEST(SSkinMeshStitch, EquilateralTriangleGetsACentreVertex)
{
    const float fHeight = std::sqrt(0.75f);
    SSkinMesh cMesh;
    Fill(cMesh, {Vertex(0, 0, 0), Vertex(1, 0, 0), Vertex(0.5f, fHeight, 0)}, {0, 1, 2});
    cMesh.BuildStitchMesh(1.0f);
    ASSERT_EQ(cMesh.m_uiNumVertices, 4u);
    EXPECT_NEAR(cMesh.m_pVertices[3].m_vecPosition.x, 0.5f, 1e-6f);
    EXPECT_NEAR(cMesh.m_pVertices[3].m_vecPosition.y, fHeight / 3.0f, 1e-6f);
    EXPECT_EQ(Indices(cMesh), (std::vector<std::uint32_t>{0, 1, 3, 1, 2, 3, 2, 0, 3}));
}

TEST(SSkinMeshStitch, SharedEdgeSplitsBothTrianglesWithOneMidpoint)
{
    SSkinMesh cMesh;
    Fill(cMesh, SquareVertices(), kSquareIndices);
    cMesh.BuildStitchMesh(0.5f);
    ASSERT_EQ(cMesh.m_uiNumVertices, 5u);
    EXPECT_EQ(cMesh.m_pVertices[4].m_vecPosition, SVector3(0.5f, 0.5f, 0));
    EXPECT_EQ(Indices(cMesh), (std::vector<std::uint32_t>{2, 4, 1, 0, 4, 3, 4, 0, 1, 4, 2, 3}));
}

TEST(SSkinMeshStitch, TextureSeamGivesTheNeighbourItsOwnMidpoint)
{
    std::vector<SMeshVertex> aVertices = SquareVertices();
    // Copies of the diagonal's ends with other texture coordinates.
    aVertices.push_back(Vertex(0, 0, 0, 5, 5));
    aVertices.push_back(Vertex(1, 1, 0, 6, 6));
    SSkinMesh cMesh;
    Fill(cMesh, aVertices, {0, 1, 2, 4, 5, 3});
    cMesh.BuildStitchMesh(0.5f);
    ASSERT_EQ(cMesh.m_uiNumVertices, 8u);
    EXPECT_EQ(cMesh.m_uiNumIndices, 12u);
    EXPECT_EQ(cMesh.m_pVertices[6].m_vecPosition, cMesh.m_pVertices[7].m_vecPosition);
    EXPECT_FLOAT_EQ(cMesh.m_pVertices[6].m_afTexCoords[0], 0.5f);
    EXPECT_FLOAT_EQ(cMesh.m_pVertices[7].m_afTexCoords[0], 5.5f);
}

TEST(SSkinMeshStitch, ToleranceFollowsTheSmallestExtentOverTheAmount)
{
    // Box extents (1, 1, 5) through an unused vertex: the tolerance is 1 * 0.001 / 0.5 = 0.002, so
    // seam copies 0.0015 apart share their edge and copies 0.0025 apart do not.
    struct SCase
    {
        float fOffset;
        std::uint32_t uiIndices;
    };
    const SCase aCases[] = {{0.0015f, 12u}, {0.0025f, 9u}};
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.fOffset);
        std::vector<SMeshVertex> aVertices = SquareVertices();
        aVertices.push_back(Vertex(sCase.fOffset, 0, 0, 5, 5));
        aVertices.push_back(Vertex(1 + sCase.fOffset, 1, 0, 6, 6));
        aVertices.push_back(Vertex(0, 0, 5));
        SSkinMesh cMesh;
        Fill(cMesh, aVertices, {0, 1, 2, 4, 5, 3});
        cMesh.BuildStitchMesh(0.5f);
        EXPECT_EQ(cMesh.m_uiNumIndices, sCase.uiIndices);
    }
}

TEST(SSkinMeshStitch, KeptNeighbourIsNotSplit)
{
    std::vector<SMeshVertex> aVertices = SquareVertices();
    aVertices[0].m_afLodData[3] = -1.0f;
    aVertices[2].m_afLodData[3] = -1.0f;
    aVertices[3].m_afLodData[3] = -1.0f;
    SSkinMesh cMesh;
    Fill(cMesh, aVertices, kSquareIndices);
    cMesh.BuildStitchMesh(1.0f);
    ASSERT_EQ(cMesh.m_uiNumVertices, 5u);
    EXPECT_EQ(Indices(cMesh), (std::vector<std::uint32_t>{0, 2, 3, 2, 4, 1, 4, 0, 1}));
}

TEST(SSkinMeshStitch, MidpointAveragesFieldsAndColourChannels)
{
    struct SCase
    {
        std::uint32_t uiColorA;
        std::uint32_t uiColorB;
        std::uint32_t uiExpected;
    };
    const SCase aCases[] = {
        {0x000000FFu, 0x00000001u, 0x00000080u},
        {0x00000100u, 0x00000000u, 0x00000000u},
        {0xFF102030u, 0x01302010u, 0x80202020u},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.uiColorA);
        // The hypotenuse runs from vertex 1 to vertex 2.
        std::vector<SMeshVertex> aVertices = {Vertex(0, 0, 0), Vertex(2, 0, 0, 1, 0), Vertex(0, 2, 0, 0, 1)};
        aVertices[1].m_uiColor = sCase.uiColorA;
        aVertices[2].m_uiColor = sCase.uiColorB;
        aVertices[1].m_nPickIndex = 3;
        aVertices[2].m_nPickIndex = 6;
        aVertices[1].m_afLodData[3] = 1.0f;
        aVertices[1].m_afAnchor[0] = 4.0f;
        aVertices[1].m_vecNormal = {0, 0, -1};
        aVertices[2].m_vecNormal = {0, 1, 0};
        aVertices[1].m_afLodData[0] = 9.0f;
        SSkinMesh cMesh;
        Fill(cMesh, aVertices, {0, 1, 2});
        cMesh.m_pVertexExtras[1].m_afValues0[0] = 2.0f;
        cMesh.m_pVertexExtras[2].m_afValues0[1] = 4.0f;
        cMesh.m_pVertexExtras[1].m_nBoneId = 12;
        cMesh.BuildStitchMesh(1.0f);

        ASSERT_EQ(cMesh.m_uiNumVertices, 4u);
        const SMeshVertex& sMid = cMesh.m_pVertices[3];
        EXPECT_EQ(sMid.m_uiColor, sCase.uiExpected);
        EXPECT_EQ(sMid.m_vecPosition, SVector3(1, 1, 0));
        EXPECT_EQ(sMid.m_nPickIndex, 4);
        EXPECT_FLOAT_EQ(sMid.m_afLodData[3], 0.5f);
        EXPECT_FLOAT_EQ(sMid.m_afAnchor[0], 2.0f);
        EXPECT_FLOAT_EQ(sMid.m_afTexCoords[0], 0.5f);
        EXPECT_FLOAT_EQ(sMid.m_afTexCoords[1], 0.5f);
        EXPECT_NEAR(sMid.m_vecNormal.y, std::sqrt(0.5f), 1e-6f);
        EXPECT_NEAR(sMid.m_vecNormal.z, -std::sqrt(0.5f), 1e-6f);
        // Fields that are not blended keep the defaults.
        EXPECT_EQ(sMid.m_afLodData[0], 0.0f);
        EXPECT_EQ(sMid.m_fPositionW, 1.0f);
        const SMeshVertexExtra& sExtra = cMesh.m_pVertexExtras[3];
        EXPECT_FLOAT_EQ(sExtra.m_afValues0[0], 1.0f);
        EXPECT_FLOAT_EQ(sExtra.m_afValues0[1], 2.0f);
        EXPECT_EQ(sExtra.m_nBoneId, SMeshVertexExtra().m_nBoneId);
    }
}

TEST(SSkinMeshStitch, LeavesQuadsBoundsAndAnchorAlone)
{
    SSkinMesh cMesh;
    Fill(cMesh, SquareVertices(), kSquareIndices);
    cMesh.SetQuadIndices({0, 1, 2, 3}, true);
    cMesh.SetBounds(SBox({-1, -1, -1}, {2, 2, 2}));
    cMesh.SetAnchor({1, 2, 3}, true);
    cMesh.BuildStitchMesh(1.0f);
    EXPECT_GT(cMesh.m_uiNumIndices, 6u);
    ASSERT_EQ(cMesh.m_uiNumQuadIndices, 4u);
    EXPECT_EQ(cMesh.m_pQuadIndices[3], 3u);
    EXPECT_EQ(cMesh.m_cBounds.m_vecMin, SVector3(-1, -1, -1));
    EXPECT_TRUE(cMesh.m_bAnchorValid);
    EXPECT_EQ(cMesh.m_vAnchor, SVector3(1, 2, 3));
}

TEST(SSkinMeshStitch, EdgeWithinTheToleranceEndsTheRefinement)
{
    // A sliver whose corners share one position id: halving its edge gives an edge with the same
    // key, which must not be halved again and again.
    SSkinMesh cMesh;
    Fill(cMesh,
         {Vertex(0, 0, 0), Vertex(0.0008f, 0, 0), Vertex(0.0001f, 0.0001f, 0), Vertex(1, 1, 1), Vertex(0, 0, 0)},
         {0, 1, 2});
    cMesh.BuildStitchMesh(1.0f);
    EXPECT_EQ(cMesh.m_uiNumIndices, 6u);
}

TEST(SSkinMeshStitch, RefinesUntilTheTargetCount)
{
    // Two triangles and an amount of 2: at least int(3 * 2 + 0.4) = 6 triangles.
    SSkinMesh cMesh;
    Fill(cMesh, SquareVertices(), kSquareIndices);
    cMesh.BuildStitchMesh(2.0f);
    EXPECT_GE(cMesh.m_uiNumIndices, 18u);
    for (std::uint32_t i = 0; i < cMesh.m_uiNumIndices; ++i)
        EXPECT_LT(cMesh.m_pIndices[i], cMesh.m_uiNumVertices);
}
