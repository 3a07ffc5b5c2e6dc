#include "assets/CAssets.h"

#include "assets/SMeshLod.h"
#include "assets/TextMeshReader.h"
#include "tests/assets/MeshTestFiles.h"
#include "tests/framework/CaptureConsoleApp.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// One level of a triangle and a degenerate quad standing for it, held at half its file size.
SMeshInfo MakeMesh()
{
    SMeshInfo mesh;
    CAssets::SMeshLod& lod = mesh.m_vLods[0];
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
    lod.QuadIndices = {0, 1, 2, 2};
    return mesh;
}

} // namespace

TEST(CAssets, ExportMeshToObjWritesTheTextMeshFormatForAvmNames)
{
    CMeshTestFolder folder;
    const SMeshInfo mesh = MakeMesh();
    const std::string strPath = folder.Path("out.AVM");
    CAssets::ExportMeshToObj(mesh, mesh.m_vLods[0], strPath, false);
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
    const std::string strVertices = "v 1 2 3\nvn 0 0 1\nvt 0.5 0.25\n"
                                    "v 0.5 0 0\nvn 0 0 1\nvt 0.5 0.25\n"
                                    "v 0 0.2 0\nvn 0 0 1\nvt 0.5 0.25\n";
    CAssets::ExportMeshToObj(mesh, mesh.m_vLods[0], folder.Path("t.obj"), false);
    EXPECT_EQ(ReadWholeFile(folder.Path("t.obj")), strVertices + "f 1/1/1 2/2/2 3/3/3\n");

    // A quad whose last two corners are equal is written as a triangle.
    SMeshInfo meshQuads = MakeMesh();
    meshQuads.m_vLods[0].QuadIndices.insert(meshQuads.m_vLods[0].QuadIndices.end(), {2, 1, 0, 1});
    CAssets::ExportMeshToObj(meshQuads, meshQuads.m_vLods[0], folder.Path("q.obj"), true);
    EXPECT_EQ(ReadWholeFile(folder.Path("q.obj")), strVertices + "f 1/1/1 2/2/2 3/3/3\nf 3/3/3 2/2/2 1/1/1 2/2/2\n");
}

TEST(CAssets, ExportMeshToObjScalesUnitizedLevelsByTheirOwnRadius)
{
    CMeshTestFolder folder;
    SMeshInfo mesh = MakeMesh();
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
    CAssets::ExportMeshToObj(mesh, mesh.m_vLods[0], "/nonexistent/folder/out.obj", false);
    EXPECT_EQ(app.TakeText(), "<error> Could not save file [/nonexistent/folder/out.obj]\n");
    CAssets::ExportMeshToObj(mesh, mesh.m_vLods[0], "", false);
    EXPECT_EQ(app.TakeText(), "");
}
