/*
 * Writes small meshes to a temporary folder and checks the exported files, by exact text and by
 * reading them back with the project's own readers. MakeMesh supplies a level stored at half its
 * file size, so each test also shows whether the writer multiplies the positions by the right
 * radius. The extension picks the format, and the last argument of ExportMeshToObj picks triangles
 * or quads. The round trip builds its own mesh, with different normals and coordinates at each
 * corner, so swapped or shared attributes would show.
 */
#include "assets/CAssets.h"

#include "assets/ObjMeshReader.h"
#include "assets/SMeshLod.h"
#include "assets/TextMeshReader.h"
#include "tests/assets/MeshTestFiles.h"
#include "tests/framework/CaptureConsoleApp.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace
{

// One level of a triangle and a degenerate quad standing for it, held at half its file size.
SMeshInfo MakeMesh()
{
    SMeshInfo mesh;
    CAssets::SMeshLod& lod = mesh.m_vLods[0];
    // Positions are stored divided by this radius, so the exporter multiplies by it: (0.5, 1, 1.5)
    // is written as (1, 2, 3).
    lod.OrigScale = 2.0f;
    const SVector3 avPositions[3] = {{0.5f, 1, 1.5f}, {0.25f, 0, 0}, {0, 0.1f, 0}};
    for (const SVector3& v : avPositions)
    {
        SMeshLodVertex sVertex;
        sVertex.Position = v;
        sVertex.Normal = SVector3(0, 0, 1);
        sVertex.TexCoord = {0.5f, 0.25f};
        sVertex.TexCoord2 = {0.125f, 1};
        sVertex.Color = SVector3(1, 0.5f, 0);
        lod.Vertices.push_back(sVertex);
    }
    lod.Indices = {0, 1, 2};
    // The last two corners are equal, which makes this quad the same triangle as the one in
    // Indices.
    lod.QuadIndices = {0, 1, 2, 2};
    return mesh;
}

} // namespace

// The upper-case extension must select the text format as well. Each vertex line holds position,
// normal, both texture coordinate sets and colour, in that order; only the positions are scaled.
TEST(CAssets, ExportMeshToObjWritesTheTextMeshFormatForAvmNames)
{
    CMeshTestFolder folder;
    const SMeshInfo mesh = MakeMesh();
    const std::string strPath = folder.Path("out.AVM");
    EXPECT_TRUE(CAssets::ExportMeshToObj(mesh, mesh.m_vLods[0], strPath, false));
    EXPECT_EQ(ReadWholeFile(strPath), "1\n"
                                      "1 2 3 0 0 1 0.5 0.25 0.125 1 1 0.5 0\n"
                                      "0.5 0 0 0 0 1 0.5 0.25 0.125 1 1 0.5 0\n"
                                      "0 0.2 0 0 0 1 0.5 0.25 0.125 1 1 0.5 0\n");

    // And reads back in file units.
    CAssets::SMeshLod lod;
    ReadWithScanner(strPath, lod, ReadTextMesh);
    ASSERT_EQ(lod.Vertices.size(), 3u);
    EXPECT_EQ(lod.Vertices[0].Position, SVector3(1, 2, 3));
    EXPECT_EQ(lod.Vertices[2].TexCoord2, (std::array<float, 2>{0.125f, 1}));
}

TEST(CAssets, ExportMeshToObjWritesTrianglesOrQuads)
{
    CMeshTestFolder folder;
    const SMeshInfo mesh = MakeMesh();
    // Every vertex writes its own v, vn and vt line, so the three numbers of a face corner are
    // equal. They count from 1, so index 0 becomes 1/1/1. The second texture coordinates and the
    // colour have no place in this output.
    const std::string strVertices = "v 1 2 3\nvn 0 0 1\nvt 0.5 0.25\n"
                                    "v 0.5 0 0\nvn 0 0 1\nvt 0.5 0.25\n"
                                    "v 0 0.2 0\nvn 0 0 1\nvt 0.5 0.25\n";
    CAssets::ExportMeshToObj(mesh, mesh.m_vLods[0], folder.Path("t.obj"), false);
    EXPECT_EQ(ReadWholeFile(folder.Path("t.obj")), strVertices + "f 1/1/1 2/2/2 3/3/3\n");

    // A quad whose last two corners are equal is written as a triangle.
    SMeshInfo meshQuads = MakeMesh();
    // This quad repeats corner 1, but not in its last two places, so it must stay a quad with four
    // corners.
    meshQuads.m_vLods[0].QuadIndices.insert(meshQuads.m_vLods[0].QuadIndices.end(), {2, 1, 0, 1});
    CAssets::ExportMeshToObj(meshQuads, meshQuads.m_vLods[0], folder.Path("q.obj"), true);
    EXPECT_EQ(ReadWholeFile(folder.Path("q.obj")), strVertices + "f 1/1/1 2/2/2 3/3/3\nf 3/3/3 2/2/2 1/1/1 2/2/2\n");
}

// Levels normally share level 0's radius, so level 1 is written with 2 and its first vertex is (1,
// 2, 3). In a unitized mesh each level uses its own, here 4, which gives (2, 4, 6).
TEST(CAssets, ExportMeshToObjScalesUnitizedLevelsByTheirOwnRadius)
{
    CMeshTestFolder folder;
    SMeshInfo mesh = MakeMesh();
    // Copied before the radius is changed, so both levels hold the same stored positions and any
    // difference in the text comes from the scale.
    mesh.m_vLods[1] = mesh.m_vLods[0];
    mesh.m_vLods[1].OrigScale = 4.0f;
    for (const bool bUnitized : {false, true})
    {
        SCOPED_TRACE(bUnitized);
        mesh.Unitized = bUnitized;
        CAssets::ExportMeshToObj(mesh, mesh.m_vLods[1], folder.Path("l1.obj"), false);
        const std::string strText = ReadWholeFile(folder.Path("l1.obj"));
        EXPECT_EQ(strText.substr(0, strText.find('\n')), bUnitized ? "v 2 4 6" : "v 1 2 3");
    }
}

TEST(CAssets, ExportMeshToObjReportsAFileItCannotWrite)
{
    CCaptureConsoleApp app;
    const SMeshInfo mesh = MakeMesh();
    EXPECT_FALSE(CAssets::ExportMeshToObj(mesh, mesh.m_vLods[0], "/nonexistent/folder/out.obj", false));
    // Taking the text also empties the capture, so the next check sees what the second call
    // printed and nothing older.
    EXPECT_EQ(app.TakeText(), "<error> Could not save file [/nonexistent/folder/out.obj]\n");
    // An empty path fails as well, but without a message.
    EXPECT_FALSE(CAssets::ExportMeshToObj(mesh, mesh.m_vLods[0], "", false));
    EXPECT_EQ(app.TakeText(), "");
}

// What the writer puts out, the project's own reader takes back: positions in file units, normals,
// texture coordinates and the triangles over them.
TEST(CAssets, ExportMeshToObjReadsBackThroughTheObjReader)
{
    struct SCorner
    {
        SVector3 m_vPosition;
        SVector3 m_vNormal;
        std::array<float, 2> m_afTexCoord;
    };
    // A bent quad: two triangles sharing an edge, every corner with its own normal and coordinates.
    const std::vector<SCorner> aCorners = {
        {{0, 0, 0}, {0, 0, 1}, {0, 0}},
        {{1, 0, 0}, {0.6f, 0, 0.8f}, {1, 0}},
        {{0, 1, 0.25f}, {0, -0.6f, 0.8f}, {0, 1}},
        {{1, 1, -0.5f}, {0.48f, 0.6f, 0.64f}, {0.75f, 0.875f}},
    };
    // Corners 2 and 1 appear in both triangles. If the reader did not weld them, it would return
    // six vertices instead of four.
    const std::vector<std::int32_t> anTriangles = {0, 1, 2, 2, 1, 3};
    const float fScale = 2.0f;

    SMeshInfo mesh;
    CAssets::SMeshLod& source = mesh.m_vLods[0];
    source.OrigScale = fScale;
    for (const SCorner& c : aCorners)
    {
        SMeshLodVertex v;
        v.Position = c.m_vPosition;
        v.Normal = c.m_vNormal;
        v.TexCoord = c.m_afTexCoord;
        source.Vertices.push_back(v);
    }
    source.Indices = anTriangles;

    CMeshTestFolder folder;
    CCaptureConsoleApp app;
    const std::string strPath = folder.Path("round.obj");
    CAssets::ExportMeshToObj(mesh, source, strPath, false);
    CAssets::SMeshLod lod;
    lod.Filename = strPath;
    ReadWithScanner(strPath, lod, ReadObjMesh);
    EXPECT_EQ(app.TakeText(), "");

    // Corners are welded in order of first use, which is the written order here.
    ASSERT_EQ(lod.Vertices.size(), aCorners.size());
    EXPECT_EQ(lod.Indices, anTriangles);
    // The export was asked for triangles, so no quads may come back.
    EXPECT_TRUE(lod.QuadIndices.empty());
    for (std::size_t i = 0; i < aCorners.size(); ++i)
    {
        SCOPED_TRACE(i);
        const SMeshLodVertex& v = lod.Vertices[i];
        for (int k = 0; k < 3; ++k)
        {
            // The reader returns file units, so the source is multiplied by its radius: (1, 1,
            // -0.5) comes back as (2, 2, -1).
            EXPECT_NEAR(v.Position[k], aCorners[i].m_vPosition[k] * fScale, 1e-5f);
            EXPECT_NEAR(v.Normal[k], aCorners[i].m_vNormal[k], 1e-5f);
        }
        EXPECT_NEAR(v.TexCoord[0], aCorners[i].m_afTexCoord[0], 1e-6f);
        EXPECT_NEAR(v.TexCoord[1], aCorners[i].m_afTexCoord[1], 1e-6f);
    }
}
