#include "mesh/UvTiles.h"

#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "mesh/SClipPolygon.h"
#include "mesh/SSkinMesh.h"
#include "mesh/SUvTile.h"
#include "tests/support/SkinMeshIndices.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{

constexpr int knLerpMode = 9;   // no wind attributes

// Positions equal to the texture coordinates, so geometry and texture space can be compared.
SMeshVertex Corner(float u, float v)
{
    SMeshVertex sVertex;
    sVertex.m_vecPosition = {u, v, 0.0f};
    sVertex.m_afTexCoords[0] = u;
    sVertex.m_afTexCoords[1] = v;
    return sVertex;
}

SClipPolygon Polygon(const SMeshVertex& a, const SMeshVertex& b, const SMeshVertex& c)
{
    SClipPolygon sPolygon;
    sPolygon.m_asCorners[0] = a;
    sPolygon.m_asCorners[1] = b;
    sPolygon.m_asCorners[2] = c;
    return sPolygon;
}

// Twice the signed area seen from +Z: positive for counter-clockwise.
float SignedArea2(const SVector3& a, const SVector3& b, const SVector3& c)
{
    return (b - a).Cross(c - a).z;
}

float SignedArea2(const SClipPolygon& sPolygon)
{
    return SignedArea2(sPolygon.m_asCorners[0].m_vecPosition, sPolygon.m_asCorners[1].m_vecPosition,
                       sPolygon.m_asCorners[2].m_vecPosition);
}

using MeshList = std::vector<std::unique_ptr<SSkinMesh>>;

} // namespace

TEST(RotateTriangleCorners, MovesCornerTwoToTheFront)
{
    SClipPolygon sPolygon = Polygon(Corner(0, 0), Corner(1, 0), Corner(2, 0));
    for (int k = 0; k < 5; ++k)
        sPolygon.m_asExtras[k].m_nBoneId = k;
    sPolygon.m_asCorners[3] = Corner(7, 7);
    RotateTriangleCorners(sPolygon);
    EXPECT_EQ(sPolygon.m_asCorners[0].m_vecPosition.x, 2.0f);
    EXPECT_EQ(sPolygon.m_asCorners[1].m_vecPosition.x, 0.0f);
    EXPECT_EQ(sPolygon.m_asCorners[2].m_vecPosition.x, 1.0f);
    EXPECT_EQ(sPolygon.m_asExtras[0].m_nBoneId, 2);
    EXPECT_EQ(sPolygon.m_asExtras[1].m_nBoneId, 0);
    EXPECT_EQ(sPolygon.m_asExtras[2].m_nBoneId, 1);
    EXPECT_EQ(sPolygon.m_asCorners[3].m_vecPosition.x, 7.0f);
    EXPECT_EQ(sPolygon.m_asExtras[4].m_nBoneId, 4);
}

TEST(SplitTriangleAtTexCoord, TwoCutsGiveThreeTrianglesInEveryCornerOrder)
{
    // The same triangle entered from each corner: the lone corner (u = 1.8) sits at place 1, 2
    // and 0, so the cuts fall on edges 0 and 1, 1 and 2, and 0 and 2.
    const SMeshVertex a = Corner(0.2f, 0.1f);
    const SMeshVertex b = Corner(1.8f, 0.1f);
    const SMeshVertex c = Corner(0.2f, 0.9f);
    const SClipPolygon aCases[] = {Polygon(a, b, c), Polygon(c, a, b), Polygon(b, c, a)};
    const float fArea = SignedArea2(a.m_vecPosition, b.m_vecPosition, c.m_vecPosition);
    for (const SClipPolygon& sCase : aCases)
    {
        SCOPED_TRACE(&sCase - aCases);
        SClipPolygon sPolygon = sCase;
        std::vector<SClipPolygon> aOutput;
        SplitTriangleAtTexCoord(sPolygon, true, 1.0f, aOutput, knLerpMode);
        ASSERT_EQ(aOutput.size(), 2u);
        // The polygon keeps the lone corner's side; the other two lie on the far side.
        float fTotal = SignedArea2(sPolygon);
        EXPECT_GT(SignedArea2(sPolygon), 0.0f);
        for (int k = 0; k < 3; ++k)
            EXPECT_GE(sPolygon.m_asCorners[k].m_afTexCoords[0], 1.0f - 1e-6f);
        for (const SClipPolygon& sPiece : aOutput)
        {
            EXPECT_GT(SignedArea2(sPiece), 0.0f);
            fTotal += SignedArea2(sPiece);
            for (int k = 0; k < 3; ++k)
                EXPECT_LE(sPiece.m_asCorners[k].m_afTexCoords[0], 1.0f + 1e-6f);
        }
        EXPECT_NEAR(fTotal, fArea, 1e-5f);
    }
}

TEST(SplitTriangleAtTexCoord, QuadIsSplitAlongItsShorterDiagonal)
{
    // Cut points N0 = (1, 0.1) and N1 = (1, 0.5): |c2 - N0|^2 = 1.28 exceeds |c0 - N1|^2 = 0.8.
    SClipPolygon sPolygon = Polygon(Corner(0.2f, 0.1f), Corner(1.8f, 0.1f), Corner(0.2f, 0.9f));
    std::vector<SClipPolygon> aOutput;
    SplitTriangleAtTexCoord(sPolygon, true, 1.0f, aOutput, knLerpMode);
    ASSERT_EQ(aOutput.size(), 2u);
    EXPECT_NEAR(aOutput[0].m_asCorners[1].m_vecPosition.x, 1.0f, 1e-6f);
    EXPECT_NEAR(aOutput[0].m_asCorners[1].m_vecPosition.y, 0.1f, 1e-6f);
    EXPECT_NEAR(aOutput[0].m_asCorners[2].m_vecPosition.x, 1.0f, 1e-6f);
    EXPECT_NEAR(aOutput[0].m_asCorners[2].m_vecPosition.y, 0.5f, 1e-6f);
    EXPECT_EQ(aOutput[1].m_asCorners[0].m_vecPosition, SVector3(0.2f, 0.1f, 0));
    EXPECT_EQ(aOutput[1].m_asCorners[2].m_vecPosition, SVector3(0.2f, 0.9f, 0));
    EXPECT_EQ(sPolygon.m_asCorners[1].m_vecPosition, SVector3(1.8f, 0.1f, 0));
}

TEST(SplitTriangleAtTexCoord, LineThroughACornerGivesTwoTriangles)
{
    SClipPolygon sPolygon = Polygon(Corner(0, 0), Corner(2, 0), Corner(1, 1));
    sPolygon.m_asExtras[0].m_afValues0[0] = 2.0f;
    sPolygon.m_asExtras[0].m_nBoneId = 5;
    std::vector<SClipPolygon> aOutput;
    SplitTriangleAtTexCoord(sPolygon, true, 1.0f, aOutput, knLerpMode);
    ASSERT_EQ(aOutput.size(), 1u);
    // The copy takes the cut point in place of corner 0, the polygon in place of corner 1.
    EXPECT_EQ(aOutput[0].m_asCorners[0].m_vecPosition, SVector3(1, 0, 0));
    EXPECT_EQ(aOutput[0].m_asCorners[1].m_vecPosition, SVector3(2, 0, 0));
    EXPECT_EQ(sPolygon.m_asCorners[0].m_vecPosition, SVector3(0, 0, 0));
    EXPECT_EQ(sPolygon.m_asCorners[1].m_vecPosition, SVector3(1, 0, 0));
    EXPECT_GT(SignedArea2(aOutput[0]), 0.0f);
    EXPECT_GT(SignedArea2(sPolygon), 0.0f);
    // The cut point's extra record is interpolated, its bone id taken from the edge's start.
    EXPECT_FLOAT_EQ(sPolygon.m_asExtras[1].m_afValues0[0], 1.0f);
    EXPECT_EQ(sPolygon.m_asExtras[1].m_nBoneId, 5);
}

TEST(SplitTriangleAtTexCoord, LineMissingTheTriangleChangesNothing)
{
    SClipPolygon sPolygon = Polygon(Corner(0, 0), Corner(1, 0), Corner(0, 1));
    std::vector<SClipPolygon> aOutput;
    for (const float fLine : {1.0f, 2.0f, -1.0f, 0.0f})
    {
        SplitTriangleAtTexCoord(sPolygon, true, fLine, aOutput, knLerpMode);
        SplitTriangleAtTexCoord(sPolygon, false, fLine, aOutput, knLerpMode);
    }
    EXPECT_TRUE(aOutput.empty());
    EXPECT_EQ(sPolygon.m_asCorners[1].m_vecPosition, SVector3(1, 0, 0));
}

TEST(SplitTriangleAtTexCoord, CutPointFrameIsUnitLength)
{
    SMeshVertex a = Corner(0, 0);
    SMeshVertex b = Corner(2, 0);
    a.m_vecNormal = {1, 0, 0};
    b.m_vecNormal = {0, 1, 0};
    SClipPolygon sPolygon = Polygon(a, b, Corner(1, 1));
    std::vector<SClipPolygon> aOutput;
    SplitTriangleAtTexCoord(sPolygon, true, 1.0f, aOutput, knLerpMode);
    EXPECT_NEAR(sPolygon.m_asCorners[1].m_vecNormal.Length(), 1.0f, 1e-6f);
    EXPECT_NEAR(sPolygon.m_asCorners[1].m_vecNormal.x, std::sqrt(0.5f), 1e-6f);
}

TEST(SUvTile, WeldSharesCornersWithTheSameCoordinatesAndPosition)
{
    SUvTile sTile;
    EXPECT_GE(sTile.m_aPolygons.capacity(), 100u);
    SClipPolygon sFirst = Polygon(Corner(0, 0), Corner(1, 0), Corner(1, 1));
    sFirst.m_asExtras[0].m_nBoneId = 1;
    SClipPolygon sSecond = Polygon(Corner(0, 0), Corner(1, 1), Corner(0, 1));
    sSecond.m_asExtras[0].m_nBoneId = 2;
    sTile.m_aPolygons = {sFirst, sSecond};
    sTile.Weld(0.01f);
    EXPECT_EQ(sTile.m_aVertices.size(), 4u);
    EXPECT_EQ(sTile.m_aIndices, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}));
    // The first corner with the pair gives the values.
    EXPECT_EQ(sTile.m_aExtras[0].m_nBoneId, 1);
}

TEST(SUvTile, WeldKeepsCornersAtDifferentPositionsApart)
{
    // A mirrored mapping: both triangles use the same texture coordinates at different places.
    SClipPolygon sLeft = Polygon(Corner(0, 0), Corner(1, 0), Corner(0, 1));
    SClipPolygon sRight = sLeft;
    for (int k = 0; k < 3; ++k)
        sRight.m_asCorners[k].m_vecPosition.x += 5.0f;
    SUvTile sTile;
    sTile.m_aPolygons = {sLeft, sRight};
    sTile.Weld(0.0f);
    ASSERT_EQ(sTile.m_aVertices.size(), 6u);
    for (size_t i = 0; i < 6; ++i)
    {
        const SClipPolygon& sPolygon = i < 3 ? sLeft : sRight;
        EXPECT_EQ(sTile.m_aVertices[sTile.m_aIndices[i]].m_vecPosition, sPolygon.m_asCorners[i % 3].m_vecPosition);
    }
}

TEST(SSkinMeshUvTiles, OneSquareGivesOneShiftedMesh)
{
    SSkinMesh cSource;
    Fill(cSource, {Corner(2.1f, 1.2f), Corner(2.9f, 1.2f), Corner(2.1f, 1.8f)}, {0, 1, 2});
    MeshList apOutput;
    cSource.SplitIntoUvTiles(0.001f, knLerpMode, apOutput);
    ASSERT_EQ(apOutput.size(), 1u);
    const SSkinMesh& cTile = *apOutput[0];
    EXPECT_EQ(cTile.m_nTileU, 2);
    EXPECT_EQ(cTile.m_nTileV, 1);
    ASSERT_EQ(cTile.m_uiNumVertices, 3u);
    EXPECT_EQ(cTile.m_uiComputedVertices, 3u);
    EXPECT_EQ(cTile.m_uiNumIndices, 3u);
    EXPECT_NEAR(cTile.m_pVertices[1].m_afTexCoords[0], 0.9f, 1e-6f);
    EXPECT_NEAR(cTile.m_pVertices[2].m_afTexCoords[1], 0.8f, 1e-6f);
    EXPECT_EQ(cTile.m_pVertices[1].m_vecPosition, SVector3(2.9f, 1.2f, 0));
    // The source keeps its coordinates.
    EXPECT_EQ(cSource.m_pVertices[1].m_afTexCoords[0], 2.9f);
}

TEST(SSkinMeshUvTiles, TriangleAcrossOneLineGivesTwoTiles)
{
    SSkinMesh cSource;
    Fill(cSource, {Corner(0.2f, 0.1f), Corner(1.8f, 0.1f), Corner(0.2f, 0.9f)}, {0, 1, 2});
    cSource.m_pVertexExtras[1].m_nBoneId = 9;
    MeshList apOutput;
    cSource.SplitIntoUvTiles(0.001f, knLerpMode, apOutput);
    ASSERT_EQ(apOutput.size(), 2u);

    const SSkinMesh& cLeft = *apOutput[0];
    EXPECT_EQ(cLeft.m_nTileU, 0);
    EXPECT_EQ(cLeft.m_uiNumIndices, 6u);
    EXPECT_EQ(cLeft.m_uiNumVertices, 4u);

    const SSkinMesh& cRight = *apOutput[1];
    EXPECT_EQ(cRight.m_nTileU, 1);
    EXPECT_EQ(cRight.m_nTileV, 0);
    ASSERT_EQ(cRight.m_uiNumIndices, 3u);
    EXPECT_EQ(cRight.m_pVertices[1].m_vecPosition, SVector3(1.8f, 0.1f, 0));
    EXPECT_NEAR(cRight.m_pVertices[1].m_afTexCoords[0], 0.8f, 1e-6f);
    EXPECT_NEAR(cRight.m_pVertices[0].m_afTexCoords[0], 0.0f, 1e-6f);
    EXPECT_EQ(cRight.m_pVertexExtras[1].m_nBoneId, 9);
}

TEST(SSkinMeshUvTiles, CoordinatesNearAnIntegerSnapToIt)
{
    struct SCase
    {
        float fU;
        float fSnap;
        size_t nMeshes;
    };
    const SCase aCases[] = {{0.9999f, 0.001f, 1}, {1.0001f, 0.001f, 1}, {1.0001f, 0.0f, 2}, {1.002f, 0.001f, 2}};
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.fU);
        SCOPED_TRACE(sCase.fSnap);
        SSkinMesh cSource;
        Fill(cSource, {Corner(0.5f, 0.2f), Corner(sCase.fU, 0.2f), Corner(0.5f, 0.7f)}, {0, 1, 2});
        MeshList apOutput;
        cSource.SplitIntoUvTiles(sCase.fSnap, knLerpMode, apOutput);
        ASSERT_EQ(apOutput.size(), sCase.nMeshes);
        if (sCase.nMeshes == 1)
        {
            EXPECT_EQ(apOutput[0]->m_pVertices[1].m_afTexCoords[0], 1.0f);
        }
    }
}

TEST(SSkinMeshUvTiles, LineThroughACornerGivesTwoTriangles)
{
    SSkinMesh cSource;
    Fill(cSource, {Corner(0, 0), Corner(2, 0), Corner(1, 0.5f)}, {0, 1, 2});
    MeshList apOutput;
    cSource.SplitIntoUvTiles(0.001f, knLerpMode, apOutput);
    ASSERT_EQ(apOutput.size(), 2u);
    EXPECT_EQ(apOutput[0]->m_uiNumIndices, 3u);
    EXPECT_EQ(apOutput[1]->m_uiNumIndices, 3u);
}

TEST(SSkinMeshUvTiles, PiecesCoverTheTriangleTileByTile)
{
    // Across three columns and two rows: every piece keeps the winding, lies inside its tile and
    // the pieces add up to the whole.
    SSkinMesh cSource;
    Fill(cSource, {Corner(0.1f, 0.2f), Corner(2.7f, 0.4f), Corner(0.9f, 1.9f)}, {0, 1, 2});
    const float fArea = SignedArea2({0.1f, 0.2f, 0}, {2.7f, 0.4f, 0}, {0.9f, 1.9f, 0});
    MeshList apOutput;
    cSource.SplitIntoUvTiles(0.0001f, knLerpMode, apOutput);
    ASSERT_GE(apOutput.size(), 4u);

    float fTotal = 0.0f;
    std::pair<int, int> previous = {-1, -1};
    for (const std::unique_ptr<SSkinMesh>& pTile : apOutput)
    {
        const std::pair<int, int> key = {pTile->m_nTileV, pTile->m_nTileU};
        EXPECT_LT(previous, key);
        previous = key;
        for (std::uint32_t i = 0; i < pTile->m_uiNumIndices; i += 3)
        {
            const SMeshVertex* apCorners[3];
            for (int k = 0; k < 3; ++k)
                apCorners[k] = &pTile->m_pVertices[pTile->m_pIndices[i + std::uint32_t(k)]];
            const float fPiece = SignedArea2(apCorners[0]->m_vecPosition, apCorners[1]->m_vecPosition,
                                             apCorners[2]->m_vecPosition);
            EXPECT_GE(fPiece, 0.0f);
            fTotal += fPiece;
            for (int k = 0; k < 3; ++k)
            {
                EXPECT_GE(apCorners[k]->m_afTexCoords[0], -1e-5f);
                EXPECT_LE(apCorners[k]->m_afTexCoords[0], 1.0f + 1e-5f);
                EXPECT_GE(apCorners[k]->m_afTexCoords[1], -1e-5f);
                EXPECT_LE(apCorners[k]->m_afTexCoords[1], 1.0f + 1e-5f);
                // Texture coordinates plus the tile give back the position.
                EXPECT_NEAR(apCorners[k]->m_afTexCoords[0] + float(pTile->m_nTileU), apCorners[k]->m_vecPosition.x,
                            1e-5f);
                EXPECT_NEAR(apCorners[k]->m_afTexCoords[1] + float(pTile->m_nTileV), apCorners[k]->m_vecPosition.y,
                            1e-5f);
            }
        }
    }
    EXPECT_NEAR(fTotal, fArea, 1e-4f);
}

TEST(SSkinMeshUvTiles, ReusesTheOutputListInTileOrder)
{
    // One triangle in each of the tiles (1, 0), (0, 1) and (0, 0).
    SSkinMesh cSource;
    Fill(cSource,
         {Corner(1.1f, 0.1f), Corner(1.5f, 0.1f), Corner(1.1f, 0.5f), Corner(0.1f, 1.1f), Corner(0.5f, 1.1f),
          Corner(0.1f, 1.5f), Corner(0.1f, 0.1f), Corner(0.5f, 0.1f), Corner(0.1f, 0.5f)},
         {0, 1, 2, 3, 4, 5, 6, 7, 8});
    MeshList apOutput;
    for (int i = 0; i < 5; ++i)
        apOutput.push_back(std::make_unique<SSkinMesh>());
    apOutput[0]->SetAnchor({1, 2, 3}, true);
    const SSkinMesh* pFirst = apOutput[0].get();

    cSource.SplitIntoUvTiles(0.001f, knLerpMode, apOutput);
    ASSERT_EQ(apOutput.size(), 3u);
    EXPECT_EQ(apOutput[0].get(), pFirst);
    EXPECT_TRUE(apOutput[0]->m_bAnchorValid);
    const std::array<std::pair<int, int>, 3> aExpected = {{{0, 0}, {1, 0}, {0, 1}}};
    for (size_t k = 0; k < 3; ++k)
    {
        SCOPED_TRACE(k);
        EXPECT_EQ(apOutput[k]->m_nTileU, aExpected[k].first);
        EXPECT_EQ(apOutput[k]->m_nTileV, aExpected[k].second);
        EXPECT_EQ(apOutput[k]->m_uiNumIndices, 3u);
    }
}

TEST(SSkinMeshUvTiles, EmptySourceEmptiesTheOutput)
{
    SSkinMesh cSource;
    MeshList apOutput;
    apOutput.push_back(std::make_unique<SSkinMesh>());
    cSource.SplitIntoUvTiles(0.001f, knLerpMode, apOutput);
    EXPECT_TRUE(apOutput.empty());
}
