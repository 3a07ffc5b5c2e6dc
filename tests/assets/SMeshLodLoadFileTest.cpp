/*
 * Writes small mesh files into a test folder, loads them through SMeshLod::LoadFile and checks the
 * triangles, the extents, the group suffix and the silent failures.
 */
#include "assets/SMeshLod.h"

#include "tests/assets/MeshTestFiles.h"
#include "tests/framework/CaptureConsoleApp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(CAssetsSMeshLod, LoadFileReadsTheFileAsItIsWithQuadsAsTriangles)
{
    CMeshTestFolder folder;
    CAssets::SMeshLod lod;
    lod.Filename = folder.Write("q.obj", "v 0 0 0\nv 4 0 0\nv 4 2 0\nv 0 2 -1\nf 1 2 3 4\n");
    EXPECT_TRUE(lod.LoadFile());
    // File indices start at 1 and these at 0. The quad 0 1 2 3 is cut between its second and
    // fourth corners, giving 0 1 3 and 1 2 3.
    EXPECT_EQ(lod.Indices, (std::vector<std::int32_t>{0, 1, 3, 1, 2, 3}));
    EXPECT_TRUE(lod.QuadIndices.empty());
    EXPECT_EQ(lod.Vertices[2].Position, SVector3(4, 2, 0));
    // The three minima come first, then the three maxima; the last vertex alone pulls the smallest
    // z down to -1.
    EXPECT_EQ(lod.Extents, (std::array<float, 6>{0, 0, -1, 4, 2, 0}));
}

TEST(CAssetsSMeshLod, LoadFileOpensTheFileBeforeAGroupSuffix)
{
    CMeshTestFolder folder;
    const std::string strObj =
        folder.Write("leaf.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nf 1 2 3\ng Stem\nf 2 4 3\n");
    const std::string strXml = folder.Write(
        "leaf.xml", "<ArborvaneRaw><Objects><Object Name=\"Stem\"><Points Count=\"3\"><X>0 1 0</X><Y>0 0 1</Y>"
                    "<Z>0 0 0</Z></Points><Vertices Count=\"3\"><NormalZ>1 1 1</NormalZ></Vertices>"
                    "<Triangles Count=\"1\"><PointIndices>0 1 2</PointIndices><VertexIndices>0 1 2</VertexIndices>"
                    "</Triangles></Object><Object Name=\"Other\"><Points Count=\"3\"><X>0 1 0</X><Y>0 0 1</Y>"
                    "<Z>0 0 0</Z></Points><Vertices Count=\"3\"><NormalZ>1 1 1</NormalZ></Vertices>"
                    "<Triangles Count=\"1\"><PointIndices>0 1 2</PointIndices><VertexIndices>0 1 2</VertexIndices>"
                    "</Triangles></Object></Objects></ArborvaneRaw>");
    for (const std::string& strPath : {strObj, strXml})
    {
        SCOPED_TRACE(strPath);
        CAssets::SMeshLod lod;
        // The files spell the group "Stem", so the lookup has to ignore case. Each file holds two
        // triangles, and the three indices below show that only the named group was kept.
        lod.Filename = strPath + "#stem";
        EXPECT_TRUE(lod.LoadFile());
        EXPECT_EQ(lod.Indices.size(), 3u);
    }
}

TEST(CAssetsSMeshLod, LoadFileWithoutGeometryAnswersFalseQuietly)
{
    CCaptureConsoleApp app;
    CAssets::SMeshLod lod;
    EXPECT_FALSE(lod.LoadFile());
    lod.Filename = "/nonexistent/leaf.obj";
    EXPECT_FALSE(lod.LoadFile());
    // Neither an empty name nor a missing file may print a message; the return value alone reports
    // the failure.
    EXPECT_EQ(app.TakeText(), "");
}
