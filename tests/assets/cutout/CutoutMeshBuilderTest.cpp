/*
 * Checks the separate steps that turn an outline into a mesh level: triangulating the outline,
 * welding close points, and writing the vertices and indices of a level. Triangulation and welding
 * work on plain arrays, so expected indices and areas are worked out by hand. The writing test
 * fills level 0 first and then level 2 of the same mesh, because the lower level takes its scale
 * from the first.
 */
#include "assets/cutout/CutoutMeshBuilder.h"

#include "assets/CAssets.h"
#include "assets/SMeshLod.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace
{

using Outline = std::vector<std::array<float, 2>>;

float TriangleArea(const Outline& aPoints, const std::vector<std::int32_t>& anIndices, std::size_t t)
{
    // The argument t is the position of the triangle's first index, so it advances in steps of
    // three. The area is signed: positive means counter-clockwise.
    const auto& a = aPoints[std::size_t(anIndices[t])];
    const auto& b = aPoints[std::size_t(anIndices[t + 1])];
    const auto& c = aPoints[std::size_t(anIndices[t + 2])];
    return 0.5f * ((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]));
}

// A fresh mesh as the library makes it, its cutout reset.
CAssets::SMesh CutoutMesh(CAssets& assets)
{
    // Takes a copy out of the library, so the tests write into their own mesh and leave the stored
    // one as it was.
    CAssets::SMesh mesh = assets.GetMeshes()[assets.AddMesh("leaf outline", 50)];
    CAssets::ResetMeshCutouts(mesh);
    return mesh;
}

} // namespace

TEST(CutoutMeshBuilder, OutlinesOfEitherWindingFillTheirAreaWithTrianglesFacingUp)
{
    // An L of area 0.36 + 0.12 and a convex hexagon, each also given clockwise.
    const Outline aL = {{0.1f, 0.1f}, {0.9f, 0.1f}, {0.9f, 0.4f}, {0.4f, 0.4f}, {0.4f, 0.9f}, {0.1f, 0.9f}};
    const Outline aHexagon = {{0.5f, 0.0f}, {0.9f, 0.25f}, {0.9f, 0.75f}, {0.5f, 1.0f}, {0.1f, 0.75f}, {0.1f, 0.25f}};
    const struct
    {
        Outline m_aOutline;
        // The L is a 0.8 x 0.3 bar plus a 0.3 x 0.5 bar: 0.24 + 0.15 = 0.39. The hexagon is a 0.8
        // x 0.5 block plus two triangles of 0.1 each: 0.6.
        float m_fArea;
    } aCases[] = {{aL, 0.39f}, {aHexagon, 0.6f}};
    for (const auto& c : aCases)
    {
        for (const bool bReversed : {false, true})
        {
            Outline aOutline = c.m_aOutline;
            // The reversed outline must give upward triangles too, so the triangulation has to
            // even out the winding itself rather than pass on that of its input.
            if (bReversed)
                std::reverse(aOutline.begin(), aOutline.end());
            std::vector<std::int32_t> anIndices;
            TriangulateCutoutOutline(aOutline, anIndices);
            // A simple polygon of n points splits into n - 2 triangles: 6 points give 4 triangles,
            // 12 indices. It has to hold before the loop, which reads three indices at a time.
            ASSERT_EQ(anIndices.size(), 3 * (aOutline.size() - 2));
            float fArea = 0.0f;
            for (std::size_t t = 0; t < anIndices.size(); t += 3)
            {
                const float fTriangle = TriangleArea(aOutline, anIndices, t);
                EXPECT_GT(fTriangle, 0.0f);
                fArea += fTriangle;
            }
            // Positive areas alone would not show a wrong cover. Closing the L's notch as well,
            // for example, would add 0.5 * 0.5 * 0.5 = 0.125 to the sum.
            EXPECT_NEAR(fArea, c.m_fArea, 1e-5f);
        }
    }
}

TEST(CutoutMeshBuilder, OutlinesWithoutAreaGiveNoTriangles)
{
    for (const Outline& aOutline : {Outline{{0.1f, 0.1f}, {0.9f, 0.9f}}, Outline{{0.1f, 0.1f}, {0.5f, 0.5f}, {0.9f, 0.9f}}})
    {
        // Filled beforehand so that the check fails if the call returns early without clearing the
        // output.
        std::vector<std::int32_t> anIndices = {0, 1, 2};
        TriangulateCutoutOutline(aOutline, anIndices);
        EXPECT_TRUE(anIndices.empty());
    }
}

TEST(CutoutMeshBuilder, WeldingMergesPointsWithinAMillionthAndDropsDegenerateTriangles)
{
    // Points 0 and 3 are 1e-7 apart; the second triangle collapses onto a line.
    std::vector<SVector3> aPoints = {
        {0.5f, 0.5f, 0.0f}, {0.9f, 0.1f, 0.0f}, {0.9f, 0.9f, 0.0f}, {0.5f + 1e-7f, 0.5f + 1e-7f, 0.3f}, {0.1f, 0.1f, 0.0f},
        {0.3f, 0.3f, 0.0f}};
    // After merging and sorting, old points 0 and 3 are both new point 2. Triangle 3, 1, 2 becomes
    // 2, 3, 4. Triangle 4, 5, 0 becomes 0, 1, 2, which has no area, and 0, 3, 1 becomes 2, 2, 3
    // with a repeated corner, so both are dropped.
    std::vector<std::int32_t> anIndices = {3, 1, 2, 4, 5, 0, 0, 3, 1};
    WeldCutoutMesh(aPoints, anIndices);
    // Sorted by x then y: (0.1, 0.1), (0.3, 0.3), (0.5, 0.5) kept with its first z, (0.9, 0.1), (0.9, 0.9).
    ASSERT_EQ(aPoints.size(), 5u);
    EXPECT_FLOAT_EQ(aPoints[0].x, 0.1f);
    EXPECT_FLOAT_EQ(aPoints[2].x, 0.5f);
    EXPECT_FLOAT_EQ(aPoints[2].z, 0.0f);
    EXPECT_FLOAT_EQ(aPoints[4].y, 0.9f);
    EXPECT_EQ(anIndices, (std::vector<std::int32_t>{2, 3, 4}));
}

TEST(CutoutMeshBuilder, WrittenLevelStandsOnItsPivotScaledToUnitRadius)
{
    CAssets assets(nullptr);
    CAssets::SMesh mesh = CutoutMesh(assets);
    CAssets::SMeshLod& high = mesh.m_vLods[0];
    // Set before writing, since positions are measured from the pivot.
    high.PivotX = 0.5f;
    high.PivotY = 0.0f;
    std::vector<SVector3> aPoints = {{0.3f, 0.0f, 0.0f}, {0.7f, 0.0f, 0.0f}, {0.5f, 0.8f, 0.0f}};
    std::vector<std::int32_t> anIndices = {0, 1, 2};
    WriteCutoutGeometry(mesh, 0, aPoints, anIndices, 1.0f);

    EXPECT_TRUE(mesh.Embedded);
    ASSERT_EQ(high.Vertices.size(), 3u);
    // The offsets from the pivot are (-0.2, 0), (0.2, 0) and (0, 0.8). The longest, 0.8, becomes
    // the scale, and dividing by it gives x = -0.2 / 0.8 = -0.25 for the first vertex.
    EXPECT_FLOAT_EQ(high.OrigScale, 0.8f);
    // The tip, 0.8 above the pivot, becomes the unit point; texture coordinates stay as drawn.
    EXPECT_NEAR(high.Vertices[2].Position.y, 1.0f, 1e-6f);
    EXPECT_NEAR(high.Vertices[0].Position.x, -0.25f, 1e-6f);
    EXPECT_FLOAT_EQ(high.Vertices[2].TexCoord[1], 0.8f);
    EXPECT_NEAR(high.Extents[4], 1.0f, 1e-6f);
    for (const SMeshLodVertex& vertex : high.Vertices)
    {
        EXPECT_EQ(vertex.Normal, SVector3(0.0f, 0.0f, 1.0f));
        // v runs up the leaf, u across it.
        EXPECT_NEAR(vertex.Binormal.y, 1.0f, 1e-6f);
        EXPECT_NEAR(vertex.Tangent.x, 1.0f, 1e-6f);
    }

    // A two-sided lower level doubles the geometry, keeps High's scale and faces its copy away.
    CAssets::SMeshLod& low = mesh.m_vLods[2];
    low.PivotX = 0.5f;
    low.PivotY = 0.0f;
    low.TwoSided = true;
    WriteCutoutGeometry(mesh, 2, aPoints, anIndices, 1.0f);
    ASSERT_EQ(low.Vertices.size(), 6u);
    ASSERT_EQ(low.Indices.size(), 6u);
    EXPECT_FLOAT_EQ(low.OrigScale, 0.8f);
    EXPECT_EQ(low.Vertices[3].Normal, SVector3(0.0f, 0.0f, -1.0f));
    // Vertex 3 is the back copy of vertex 0, with u moved by one whole texture: 0.3 + 1 = 1.3.
    EXPECT_FLOAT_EQ(low.Vertices[3].TexCoord[0], 1.3f);
    // The copy's triangle runs the other way round, so that it faces away like its normal. In an
    // unreversed 3, 4, 5 this entry would be 4.
    EXPECT_EQ(low.Indices[4], 5);
}
