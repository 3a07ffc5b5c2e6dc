/*
 * Checks the raw XML mesh reader and the two number-list parsers beneath it. The parsers are
 * called directly with preset outputs, so that entries they leave alone show. The reader is run
 * through ReadRaw on a fixture of several objects or on small texts wrapped by RawFile. Objects
 * add their vertices one after another to a single level, so later indices are shifted by the
 * vertices before them. A bad face is skipped with a warning, while a wrong count discards the
 * whole level.
 */
#include "assets/RawXmlMeshReader.h"

#include "assets/SMeshLod.h"
#include "tests/assets/MeshTestFiles.h"
#include "tests/framework/CaptureConsoleApp.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace
{

// Always reads into a fresh level. The name may end in "#object", which the reader takes from
// Filename; it opens the file itself, so no scanner is needed here.
CAssets::SMeshLod ReadRaw(const std::string& strFilename)
{
    CAssets::SMeshLod lod;
    lod.Filename = strFilename;
    ReadRawXmlMesh(lod);
    return lod;
}

// One object with a triangle; the texts stand in for the object's elements.
std::string RawFile(const std::string& strObjectBody)
{
    return "<ArborvaneRaw><Objects><Object ID=\"1\" Name=\"A\">" + strObjectBody + "</Object></Objects></ArborvaneRaw>";
}

const char* const kpTrianglePoints = "<Points Count=\"3\"><X>0 1 0</X><Y>0 0 1</Y><Z>0 0 0</Z></Points>";
// Gives only the z part of each normal, so the other vertex lists are absent. Its count of three
// matches the points above, which the damaged-count test relies on.
const char* const kpTriangleVertices = "<Vertices Count=\"3\"><NormalZ>1 1 1</NormalZ></Vertices>";

// The size of m_afExpected is also the size of the output buffer. It may exceed m_nCount, so that
// a write past the count shows as a changed 9.
struct SRealListCase
{
    const char* m_pText;
    int m_nCount;
    std::vector<float> m_afExpected;
};

} // namespace

TEST(RawXmlMeshReader, ParseRealListReadsNumbers)
{
    // Outputs start at 9 so that untouched entries show.
    const SRealListCase aCases[] = {
        {"1 2 3", 3, {1.0f, 2.0f, 3.0f}},
        {"1 2 3 ", 3, {1.0f, 2.0f, 3.0f}},
        {"2.5e-3", 1, {0.0025f}},
        {"1e+5 7", 2, {100000.0f, 7.0f}},
        {"1E5 -1.5E-1", 2, {100000.0f, -0.15f}},
        {"+4 -0.5 .25", 3, {4.0f, -0.5f, 0.25f}},
        {"\t1\r\n2\n", 2, {1.0f, 2.0f}},
        {"1 2", 4, {1.0f, 2.0f, 9.0f, 9.0f}},
        {"1 2 ", 4, {1.0f, 2.0f, 0.0f, 9.0f}},
        {"", 2, {9.0f, 9.0f}},
        {"1x 2", 2, {1.0f, 2.0f}},
        {"abc 3", 2, {0.0f, 3.0f}},
        {"1 2 3", 2, {1.0f, 2.0f, 9.0f}},
        {"1e99999999999", 1, {std::numeric_limits<float>::infinity()}},
        {"1e-99999999999 0e99999", 2, {0.0f, 0.0f}},
    };
    // A blank at the end opens one more entry: "1 2 " with room for four writes a third value of
    // 0, but "1 2" stops after two. Text that is no number reads as 0, and what follows a number
    // up to the next blank is ignored, so "1x" is 1. Powers too large give infinity, too small
    // give 0.
    for (const SRealListCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_pText);
        std::vector<float> afOut(sCase.m_afExpected.size(), 9.0f);
        ParseRealList(sCase.m_pText, afOut.data(), sizeof(float), sCase.m_nCount);
        EXPECT_EQ(afOut, sCase.m_afExpected);
    }
}

TEST(RawXmlMeshReader, ParseRealListWritesAtStride)
{
    struct SPoint
    {
        float x = 9.0f;
        float y = 9.0f;
    };
    SPoint asPoints[3];
    // The stride counts bytes from one written value to the next. With the size of SPoint it skips
    // each x, which has to keep its 9.
    ParseRealList("1 2 3", &asPoints[0].y, sizeof(SPoint), 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(asPoints[i].x, 9.0f);
        EXPECT_EQ(asPoints[i].y, float(i + 1));
    }
}

TEST(RawXmlMeshReader, ParseIntListReadsIntegers)
{
    struct SCase
    {
        const char* m_pText;
        int m_nCount;
        std::vector<int> m_anExpected;
    };
    // Integers differ from reals in two ways. A blank at the end writes no extra 0, and a fraction
    // is dropped, so 5.7 gives 5. A number too large stops at 2147483647 and does not wrap, and
    // the one after it is still read.
    const SCase aCases[] = {
        {"0 1 2", 3, {0, 1, 2}},
        {"-3 12", 2, {-3, 12}},
        {"1 2", 4, {1, 2, 9, 9}},
        {"1 2 ", 4, {1, 2, 9, 9}},
        {"5.7 6", 2, {5, 6}},
        {"99999999999999 1", 2, {2147483647, 1}},
        {"", 1, {9}},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_pText);
        std::vector<int> anOut(sCase.m_anExpected.size(), 9);
        ParseIntList(sCase.m_pText, anOut.data(), sizeof(int), sCase.m_nCount);
        EXPECT_EQ(anOut, sCase.m_anExpected);
    }
}

TEST(RawXmlMeshReader, ReadsEveryObjectWithItsVerticesNumberedOnward)
{
    const CAssets::SMeshLod lod = ReadRaw(MeshFixturePath("raw_objects.xml"));
    // The trunk gives vertices 0 to 3, the branch 4 to 7 and the last object 8 to 10.
    ASSERT_EQ(lod.Vertices.size(), 11u);
    // The branch's quads, both of them, follow the trunk's; its vertex indices start at 4.
    EXPECT_EQ(lod.QuadIndices, (std::vector<std::int32_t>{0, 1, 2, 3, 7, 6, 5, 4, 4, 5, 6, 7}));
    // The last object's triangle is shifted by the eight vertices before it.
    EXPECT_EQ(lod.Indices, (std::vector<std::int32_t>{8, 9, 10}));

    // Positions come from the points plus the object's offset; the last corner naming a vertex
    // decides its point.
    EXPECT_EQ(lod.Vertices[2].Position, SVector3(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(lod.Vertices[4].Position, SVector3(2.0f, 1.0f, 0.0f));
    EXPECT_EQ(lod.Vertices[10].Position, SVector3(0.0f, 1.0f, 5.0f));
    EXPECT_EQ(lod.Vertices[1].TexCoord, (std::array<float, 2>{1.0f, 0.0f}));
    EXPECT_EQ(lod.Vertices[0].Color, SVector3(0.5f, 1.0f, 1.0f));
    EXPECT_EQ(lod.Vertices[0].Normal, SVector3(0.0f, 0.0f, 1.0f));
    // Lists the file leaves out keep the vertex defaults.
    EXPECT_EQ(lod.Vertices[9].Color, SVector3(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(lod.Vertices[9].TexCoord, (std::array<float, 2>{0.5f, 0.0f}));
}

TEST(RawXmlMeshReader, LeafReferencesBecomeInstancesGroupedByMaterial)
{
    const CAssets::SMeshLod lod = ReadRaw(MeshFixturePath("raw_objects.xml"));
    ASSERT_EQ(lod.m_vInstances.size(), 4u);
    // The instances keep their order and are not sorted by group: group 1 returns after group 2.
    const int anGroups[4] = {1, 1, 2, 1};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(lod.m_vInstances[i].m_nGroup, anGroups[i]);
        EXPECT_EQ(lod.m_vInstances[i].m_nFirstIndex, -1);
    }
    EXPECT_EQ(lod.m_vInstances[0].m_vPoint, SVector3(0.5f, 0.5f, 2.0f));
    EXPECT_EQ(lod.m_vInstances[3].m_vPoint, SVector3(3.0f, 1.0f, 1.0f));
    // 90 degrees about Z takes the X axis to Y.
    const SVector3 vXAxis = lod.m_vInstances[0].m_mOrientation.GetRow(0);
    // Compared with a tolerance because the cosine of 90 degrees does not come out as exactly 0 in
    // floating point.
    EXPECT_NEAR(vXAxis.x, 0.0f, 1e-6f);
    EXPECT_NEAR(vXAxis.y, 1.0f, 1e-6f);
    EXPECT_EQ(lod.m_vInstances[1].m_mOrientation, SMatrix3x3());
}

TEST(RawXmlMeshReader, AnObjectFilterReadsTheNamedObjectAndItsChildren)
{
    struct SCase
    {
        const char* m_pSuffix;
        std::size_t m_nVertices;
        std::size_t m_nInstances;
    };
    // "#trunk" gives 8 vertices, its own 4 and the branch's 4, and all 4 instances, of which 2 are
    // the branch's. Case does not matter, a name that matches nothing gives an empty level, and a
    // bare "#" filters nothing.
    const SCase aCases[] = {{"#trunk", 8, 4}, {"#Branch", 4, 2}, {"#OTHER", 3, 0}, {"#Leaf", 0, 0}, {"#", 11, 4}};
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_pSuffix);
        const CAssets::SMeshLod lod = ReadRaw(MeshFixturePath("raw_objects.xml") + sCase.m_pSuffix);
        EXPECT_EQ(lod.Vertices.size(), sCase.m_nVertices);
        EXPECT_EQ(lod.m_vInstances.size(), sCase.m_nInstances);
    }
}

TEST(RawXmlMeshReader, ListsReadPowersWithAPlusAsOneNumber)
{
    CMeshTestFolder folder;
    // Each list has exactly three numbers for a count of 3. Splitting "1e+1" at its plus would
    // make four, and the values after it would move to the wrong points.
    const CAssets::SMeshLod lod = ReadRaw(folder.Write(
        "plus.xml", RawFile("<Points Count=\"3\"><X>0 1e+1 0 </X><Y>0 0 2.5E+0 </Y><Z>1e+5 0 0 </Z></Points>" +
                            std::string(kpTriangleVertices) +
                            "<Triangles Count=\"1\"><PointIndices>0 1 2</PointIndices>"
                            "<VertexIndices>0 1 2</VertexIndices></Triangles>")));
    ASSERT_EQ(lod.Vertices.size(), 3u);
    EXPECT_EQ(lod.Vertices[0].Position, SVector3(0.0f, 0.0f, 100000.0f));
    EXPECT_EQ(lod.Vertices[1].Position, SVector3(10.0f, 0.0f, 0.0f));
    EXPECT_EQ(lod.Vertices[2].Position, SVector3(0.0f, 2.5f, 0.0f));
}

TEST(RawXmlMeshReader, FacesNamingMissingPointsOrVerticesAreSkipped)
{
    CCaptureConsoleApp app;
    CMeshTestFolder folder;
    // The index lists are read in threes. Triangle 2 names point 3 of points 0 to 2, triangle 3
    // names point -1, and triangle 4 names vertex 7; the first alone is valid.
    const CAssets::SMeshLod lod = ReadRaw(folder.Write(
        "bad.xml", RawFile(std::string(kpTrianglePoints) + kpTriangleVertices +
                           "<Triangles Count=\"4\"><PointIndices>0 1 2 0 1 3 0 1 -1 0 1 2</PointIndices>"
                           "<VertexIndices>0 1 2 0 1 2 0 1 2 0 1 7</VertexIndices></Triangles>")));
    EXPECT_EQ(lod.Indices, (std::vector<std::int32_t>{0, 1, 2}));
    EXPECT_NE(app.TakeText().find("<warning>Mesh ["), std::string::npos);
}

TEST(RawXmlMeshReader, CountsBeyondTheirListsLeaveTheLevelUnchanged)
{
    // The first count is just past a list of three. The next is -1 when read as a signed 32-bit
    // number, the third is the largest such number, and the last does not fit 32 bits at all. None
    // may lead to a read or an allocation of that size.
    const char* const apCounts[] = {"4", "4294967295", "2147483647", "99999999999"};
    for (const char* pCount : apCounts)
    {
        SCOPED_TRACE(pCount);
        // Only the element under test gets the wrong count and the others keep their true ones, so
        // each count has to be checked on its own.
        for (const char* pElement : {"Points", "Vertices", "Triangles", "LeafReferences"})
        {
            SCOPED_TRACE(pElement);
            const std::string strCount = std::string(" Count=\"") + pCount + "\"";
            std::string strBody;
            strBody += std::string("<Points") + (pElement == std::string("Points") ? strCount : " Count=\"3\"") +
                       "><X>0 1 0</X><Y>0 0 1</Y><Z>0 0 0</Z></Points>";
            strBody += std::string("<Vertices") + (pElement == std::string("Vertices") ? strCount : " Count=\"3\"") +
                       "><NormalZ>1 1 1</NormalZ></Vertices>";
            strBody += std::string("<Triangles") + (pElement == std::string("Triangles") ? strCount : " Count=\"1\"") +
                       "><PointIndices>0 1 2</PointIndices><VertexIndices>0 1 2</VertexIndices></Triangles>";
            // Added only for its own case; in the others the object has no leaf references.
            if (pElement == std::string("LeafReferences"))
                strBody += "<LeafReferences" + strCount + "><X>0</X><Y>0</Y><Z>0</Z></LeafReferences>";

            CCaptureConsoleApp app;
            CMeshTestFolder folder;
            CAssets::SMeshLod lod;
            lod.Filename = folder.Write("count.xml", RawFile(strBody));
            ReadRawXmlMesh(lod);
            // Nothing may remain, not even from the elements that were read before the wrong count
            // turned up.
            EXPECT_TRUE(lod.Vertices.empty());
            EXPECT_TRUE(lod.Indices.empty());
            EXPECT_TRUE(lod.m_vInstances.empty());
            EXPECT_NE(app.TakeText().find("is damaged"), std::string::npos);
        }
    }
}

TEST(RawXmlMeshReader, AFileThatIsNoRawMeshAddsNothing)
{
    // A wrong root, a root in the wrong case and a root without objects. Unlike object names in a
    // filter, the root's name must match in case.
    const char* const apFiles[] = {
        "<Other><Objects/></Other>",
        "<arborvaneraw><Objects><Object><Points Count=\"1\"><X>1</X></Points></Object></Objects></arborvaneraw>",
        "<ArborvaneRaw><Things/></ArborvaneRaw>",
    };
    for (const char* pFile : apFiles)
    {
        SCOPED_TRACE(pFile);
        CCaptureConsoleApp app;
        CMeshTestFolder folder;
        const CAssets::SMeshLod lod = ReadRaw(folder.Write("other.xml", pFile));
        EXPECT_TRUE(lod.Vertices.empty());
        // Such a file may simply be of another kind, so it is passed over without a message.
        EXPECT_EQ(app.TakeText(), "");
    }
    // A file that cannot be opened must also leave the level empty. Here the console text is
    // captured but not compared.
    CCaptureConsoleApp app;
    EXPECT_TRUE(ReadRaw("/nonexistent/folder/mesh.xml").Vertices.empty());
}

TEST(RawXmlMeshReader, AFileCutAnywhereGivesValidFaces)
{
    const std::string strFull = ReadWholeFile(MeshFixturePath("raw_objects.xml"));
    // With an unreadable fixture the loop would run once on an empty text and pass without testing
    // anything.
    ASSERT_FALSE(strFull.empty());
    CMeshTestFolder folder;
    for (std::size_t nLength = 0; nLength <= strFull.size(); ++nLength)
    {
        SCOPED_TRACE(nLength);
        CCaptureConsoleApp app;
        // Each pass writes over the same file, which is truncated when opened, so nothing of the
        // cut before remains.
        const CAssets::SMeshLod lod = ReadRaw(folder.Write("cut.xml", strFull.substr(0, nLength)));
        for (const std::vector<std::int32_t>* pList : {&lod.Indices, &lod.QuadIndices})
            for (const std::int32_t nIndex : *pList)
                EXPECT_LT(std::size_t(nIndex), lod.Vertices.size());
    }
}
