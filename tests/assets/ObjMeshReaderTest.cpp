/*
 * Checks the OBJ reader by writing short texts to a temporary file and comparing the level they
 * produce. References in the text count from 1 and may give position, texture coordinate and
 * normal; the level holds welded vertices and indices from 0, with four-cornered faces in
 * QuadIndices and the others as triangles in Indices. Normals come from the file or, if it has
 * none, from the faces. Tests that expect or may cause warnings hold a console capture while they
 * read.
 */
#include "assets/ObjMeshReader.h"

#include "assets/SMeshLod.h"
#include "tests/assets/MeshTestFiles.h"
#include "tests/framework/CaptureConsoleApp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

// Reads text as an OBJ file whose level Filename carries strSuffix (a "#group").
CAssets::SMeshLod ReadObj(const std::string& strText, const std::string& strSuffix = std::string())
{
    // The folder goes away on return. The level keeps its vertices and indices, but its Filename
    // then names a file that no longer exists.
    CMeshTestFolder folder;
    CAssets::SMeshLod lod;
    const std::string strPath = folder.Write("mesh.obj", strText);
    // The scanner opens the plain path. The suffix reaches the reader only through Filename, where
    // it picks the groups to keep.
    lod.Filename = strPath + strSuffix;
    ReadWithScanner(strPath, lod, ReadObjMesh);
    return lod;
}

// Four corners of a unit square and a fifth point above it, so that faces of three, four and five
// corners can be built from one list.
const char* const kpSquare = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0.5 1.5 0\n";

} // namespace

TEST(ObjMeshReader, EqualNoCaseNeedsEqualLength)
{
    EXPECT_TRUE(EqualNoCase("Stem", "stem"));
    EXPECT_TRUE(EqualNoCase("", ""));
    // Tested both ways round, so that neither text passes by merely beginning with the other. The
    // group filter further down depends on this to keep "Stem" and "Stem_2" apart.
    EXPECT_FALSE(EqualNoCase("Stem", "Stem_2"));
    EXPECT_FALSE(EqualNoCase("Stem_2", "Stem"));
    EXPECT_FALSE(EqualNoCase("stem", "stam"));
}

TEST(ObjMeshReader, FacesBecomeQuadsOrTriangleFans)
{
    struct SCase
    {
        const char* m_pFace;
        std::vector<std::int32_t> m_anIndices;
        std::vector<std::int32_t> m_anQuads;
    };
    // A fan starts at the first corner, so five corners make three triangles; two corners make no
    // face. "f -3 -2 -1" names positions 3 to 5 and still gives 0, 1, 2, because vertices are
    // numbered as corners first use them.
    const SCase aCases[] = {
        {"f 1 2 3\n", {0, 1, 2}, {}},
        {"f 1 2 3 4\n", {}, {0, 1, 2, 3}},
        {"f 1 2 3 4 5\n", {0, 1, 2, 0, 2, 3, 0, 3, 4}, {}},
        {"f 1 2\n", {}, {}},
        {"f -3 -2 -1\n", {0, 1, 2}, {}},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_pFace);
        const CAssets::SMeshLod lod = ReadObj(std::string(kpSquare) + sCase.m_pFace);
        EXPECT_EQ(lod.Indices, sCase.m_anIndices);
        EXPECT_EQ(lod.QuadIndices, sCase.m_anQuads);
    }
}

// A reference has to be resolved when its face is read. Resolved at the end of the file, with six
// positions, -3 would mean position 4 instead of 3.
TEST(ObjMeshReader, NegativeReferencesCountBackFromTheLastRead)
{
    // Right after the fifth "v", -3 -2 -1 are positions 3, 4 and 5.
    const CAssets::SMeshLod lod = ReadObj(std::string(kpSquare) + "f -3 -2 -1\nv 9 9 9\n");
    // Six positions are read but only the three that the face uses become vertices.
    ASSERT_EQ(lod.Vertices.size(), 3u);
    EXPECT_EQ(lod.Vertices[0].Position, SVector3(1.0f, 1.0f, 0.0f));
    EXPECT_EQ(lod.Vertices[1].Position, SVector3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(lod.Vertices[2].Position, SVector3(0.5f, 1.5f, 0.0f));
    // The extents, lowest corner first and then the highest, count all positions read, also the
    // one at 9 that no face uses.
    EXPECT_EQ(lod.OrigExtents, (std::array<float, 6>{0, 0, 0, 9, 9, 9}));
}

TEST(ObjMeshReader, CornersWithoutANormalReferenceGetPlusZ)
{
    // Each file holds the normal +X, so +Z proves it was not applied. In the first no corner names
    // it; in the second, normal 1 does not exist yet when the face asks for it.
    const char* const apFiles[] = {
        // Normals in the file, corners p/t.
        "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nvn 1 0 0\nf 1/1 2/2 3/3\n",
        // The normal comes after the face that names it.
        "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1//1 2//1 3//1\nvn 1 0 0\n",
    };
    for (const char* pFile : apFiles)
    {
        SCOPED_TRACE(pFile);
        const CAssets::SMeshLod lod = ReadObj(pFile);
        ASSERT_EQ(lod.Vertices.size(), 3u);
        for (const SMeshLodVertex& v : lod.Vertices)
            EXPECT_EQ(v.Normal, SVector3(0.0f, 0.0f, 1.0f));
    }
}

TEST(ObjMeshReader, ReadsNormalsAndTextureCoordinatesOfEachCorner)
{
    // One face mixes the corner forms p/t/n, p//n and p/t. The normal 0 0 3 has to come out with
    // length 1, and the corner without a texture reference gets (0, 0).
    const CAssets::SMeshLod lod =
        ReadObj("v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0.25 0.5\nvn 0 0 3\nf 1/1/1 2//1 3/1\n");
    ASSERT_EQ(lod.Vertices.size(), 3u);
    EXPECT_EQ(lod.Vertices[0].TexCoord, (std::array<float, 2>{0.25f, 0.5f}));
    EXPECT_EQ(lod.Vertices[0].Normal, SVector3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(lod.Vertices[1].TexCoord, (std::array<float, 2>{0.0f, 0.0f}));
    EXPECT_EQ(lod.Vertices[2].TexCoord, (std::array<float, 2>{0.25f, 0.5f}));
}

TEST(ObjMeshReader, MakesNormalsFromTheFacesWhenTheFileHasNone)
{
    // A square in the plane z = 0 and a triangle standing on its edge x = 1, facing +X.
    const CAssets::SMeshLod lod = ReadObj("v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 1 0 1\nf 1 2 3 4\nf 2 3 5\n");
    // The faces share positions 2 and 3, which stay single vertices, so each can gather the
    // normals of both faces.
    ASSERT_EQ(lod.Vertices.size(), 5u);
    EXPECT_EQ(lod.Vertices[0].Normal, SVector3(0.0f, 0.0f, 1.0f));
    // Position 2 lies on both faces: between +Z and +X.
    EXPECT_FLOAT_EQ(lod.Vertices[1].Normal.x, std::sqrt(0.5f));
    // (0, 0, 1) plus (1, 0, 0) is (1, 0, 1), which at length 1 has the root of 0.5 in x and z.
    EXPECT_EQ(lod.Vertices[1].Normal.y, 0.0f);
    EXPECT_FLOAT_EQ(lod.Vertices[1].Normal.z, std::sqrt(0.5f));
    EXPECT_EQ(lod.Vertices[4].Normal, SVector3(1.0f, 0.0f, 0.0f));
}

TEST(ObjMeshReader, WeldsEqualCornersAcrossFacesAndGroups)
{
    const CAssets::SMeshLod lod =
        ReadObj("v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 1\ng a\nf 1/1 2/1 3/1\ng b\nf 1/1 3/1 2/2\n");
    // Position 2 with texture coordinate 2 is a second vertex.
    EXPECT_EQ(lod.Vertices.size(), 4u);
    // The second face finds 1/1 and 3/1 again as vertices 0 and 2, although the group has changed.
    // Only 2/2 is new and becomes 3.
    EXPECT_EQ(lod.Indices, (std::vector<std::int32_t>{0, 1, 2, 0, 2, 3}));
}

TEST(ObjMeshReader, StatementsIgnoreCaseButNotLength)
{
    // If "vx" were taken for "v", position 3 would be (5, 5, 5) and the face would use it.
    const CAssets::SMeshLod lod = ReadObj("V 0 0 0\nV 1 0 0\nvx 5 5 5\nV 0 1 0\nVT 0.5 0.5\nF 1/1 2/1 3/1\n");
    ASSERT_EQ(lod.Vertices.size(), 3u);
    EXPECT_EQ(lod.Vertices[2].Position, SVector3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(lod.Vertices[2].TexCoord, (std::array<float, 2>{0.5f, 0.5f}));
}

TEST(ObjMeshReader, AGroupFilterKeepsOnlyTheFacesOfItsGroups)
{
    const std::string strFile = std::string(kpSquare) +
                                "f 1 2 3\ng stem\nf 1 3 4\ng Stem_2\nf 2 3 4\ng STEM\nf 3 4 5\ng\nf 1 2 4\n";
    struct SCase
    {
        const char* m_pSuffix;
        std::size_t m_nTriangles;
    };
    // Without a filter all five faces count. "#Stem" takes those under "stem" and "STEM" but not
    // "Stem_2"; the faces before the first "g" and after the bare "g" belong to no named group, so
    // a filter drops them.
    const SCase aCases[] = {{"", 5}, {"#Stem", 2}, {"#Stem_2", 1}, {"#Leaf", 0}};
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_pSuffix);
        const CAssets::SMeshLod lod = ReadObj(strFile, sCase.m_pSuffix);
        EXPECT_EQ(lod.Indices.size(), 3 * sCase.m_nTriangles);
        if (sCase.m_nTriangles == 0)
        {
            // When no face is kept, the positions read from the file leave no vertices behind.
            EXPECT_TRUE(lod.Vertices.empty());
        }
    }
}

TEST(ObjMeshReader, AForeignByteInAStatementBuildsNothing)
{
    // A byte order mark opens the first file, and a control character follows a complete face in
    // the second. Even that face must not survive: the level stays empty as a whole.
    for (const char* pFile : {"\xEF\xBB\xBFv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n",
                              "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n\x01x\n"})
    {
        const CAssets::SMeshLod lod = ReadObj(pFile);
        EXPECT_TRUE(lod.Vertices.empty());
        EXPECT_TRUE(lod.Indices.empty());
    }
}

TEST(ObjMeshReader, FacesNamingMissingPointsAreSkippedWithAWarning)
{
    // Has to exist before the read, since the warning is given while the file is read.
    CCaptureConsoleApp app;
    const CAssets::SMeshLod lod = ReadObj("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nf 0 1 2\nf 1 2 4\nf 1 2 99999999999\n");
    // Reference 0 is invalid because counting starts at 1, 4 is past the three positions, and
    // 99999999999 does not fit 32 bits and must not wrap round to a valid one. The good face
    // before them stays.
    EXPECT_EQ(lod.Indices, (std::vector<std::int32_t>{0, 1, 2}));
    EXPECT_NE(app.TakeText().find("<warning>Mesh ["), std::string::npos);
}

TEST(ObjMeshReader, MissingNumbersReadAsZero)
{
    // "v 1" ends with its line and becomes (1, 0, 0). It must not take its missing numbers from
    // the next line, or the later positions would shift.
    const CAssets::SMeshLod lod = ReadObj("v 1\nv 1 1 0\nv 0 1\nf 1 2 3\n");
    ASSERT_EQ(lod.Vertices.size(), 3u);
    EXPECT_EQ(lod.Vertices[0].Position, SVector3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(lod.Vertices[2].Position, SVector3(0.0f, 1.0f, 0.0f));
}

TEST(ObjMeshReader, NumbersReadInTheirOwnSyntax)
{
    // Sign and power belong to the number. Were "-2E+2" split at its plus, the 2 after it would
    // land in z in place of 4.
    const CAssets::SMeshLod lod = ReadObj("v 1.5e-3 -2E+2 +4\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    ASSERT_FALSE(lod.Vertices.empty());
    EXPECT_FLOAT_EQ(lod.Vertices[0].Position.x, 0.0015f);
    EXPECT_EQ(lod.Vertices[0].Position.y, -200.0f);
    EXPECT_EQ(lod.Vertices[0].Position.z, 4.0f);
}

TEST(ObjMeshReader, AFileCutAnywhereGivesValidFaces)
{
    const std::string strFull =
        "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvn 0 0 1\nf 1/1/1 2/1/1 3/1/1 4/1/1\nf 1 3 4\n";
    // Runs from the empty file up to the full text, so a cut falls inside every statement, number
    // and corner once.
    for (std::size_t nLength = 0; nLength <= strFull.size(); ++nLength)
    {
        SCOPED_TRACE(nLength);
        CCaptureConsoleApp app;
        const CAssets::SMeshLod lod = ReadObj(strFull.substr(0, nLength));
        EXPECT_EQ(lod.Indices.size() % 3, 0u);
        EXPECT_EQ(lod.QuadIndices.size() % 4, 0u);
        // The cast turns a negative index into a huge number, so this one comparison catches
        // indices below zero as well as those past the end.
        for (const std::vector<std::int32_t>* pList : {&lod.Indices, &lod.QuadIndices})
            for (const std::int32_t nIndex : *pList)
                EXPECT_LT(std::size_t(nIndex), lod.Vertices.size());
    }
}
