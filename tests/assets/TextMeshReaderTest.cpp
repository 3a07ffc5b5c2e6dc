/*
 * Feeds small text meshes to the reader and checks the vertices, indices and messages that come
 * out. A file starts with a line holding the triangle count, followed by one line per corner. The
 * corner constants below are joined into such files, and a helper reads each into a fresh record.
 * The later tests cut files short or give absurd counts to show that the reader trusts the corners
 * it finds and not the number announced.
 */
#include "assets/TextMeshReader.h"

#include "assets/SMeshLod.h"
#include "tests/assets/MeshTestFiles.h"
#include "tests/framework/CaptureConsoleApp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

CAssets::SMeshLod ReadText(const std::string& strPath)
{
    CAssets::SMeshLod lod;
    ReadWithScanner(strPath, lod, ReadTextMesh);
    return lod;
}

// Each line holds a position, a normal, a texture coordinate, two more numbers and a colour.
// Corners 0, 1 and 2 form one triangle, and corner 3 completes the unit square.
const char* const kpCorner0 = "0 0 0  0 0 1  0 0  0 0  1 1 1\n";
const char* const kpCorner1 = "1 0 0  0 0 1  1 0  0 0  1 1 1\n";
const char* const kpCorner2 = "0 1 0  0 0 1  0 1  0 0  1 1 1\n";
const char* const kpCorner3 = "1 1 0  0 0 1  1 1  0 0  1 1 1\n";

} // namespace

TEST(TextMeshReader, ParseRealReadsTheNumberSyntax)
{
    struct SCase
    {
        const char* m_pText;
        float m_fExpected;
    };
    // Reading stops at the first character that does not fit, so "12abc" is 12 and "x1" is 0, but
    // blanks after the exponent letter are skipped. Extreme exponents must end in 0 and not in
    // NaN: "0e999999" must not become zero times infinity.
    const SCase aCases[] = {
        {"1.5e-3", 0.0015f}, {"-2E+2", -200.0f}, {"+4", 4.0f}, {"  7.25", 7.25f}, {"2.9", 2.9f},
        {"3e 2", 300.0f},    {"x1", 0.0f},       {"", 0.0f},   {"-", 0.0f},       {"0.1", 0.1f},
        {"12abc", 12.0f},    {"1e-400", 0.0f},   {".5", 0.5f}, {"0e999999", 0.0f},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_pText);
        // The comparison is exact, so "0.1" has to give the very float that the compiler makes of
        // 0.1f.
        EXPECT_EQ(ParseReal(sCase.m_pText), sCase.m_fExpected);
    }
}

TEST(TextMeshReader, EqualCornersWeldIntoOneVertex)
{
    CMeshTestFolder folder;
    const CAssets::SMeshLod lod =
        ReadText(folder.Write("one.avm", std::string("1\n") + kpCorner0 + kpCorner0 + kpCorner0));
    EXPECT_EQ(lod.Vertices.size(), 1u);
    // The triangle has no area but keeps its three indices, so the index count stays a multiple of
    // three.
    EXPECT_EQ(lod.Indices, (std::vector<std::int32_t>{0, 0, 0}));
}

TEST(TextMeshReader, TrianglesSharingAnEdgeShareItsVertices)
{
    CMeshTestFolder folder;
    const CAssets::SMeshLod lod = ReadText(folder.Write(
        "two.avm", std::string("2\n") + kpCorner0 + kpCorner1 + kpCorner2 + kpCorner2 + kpCorner1 + kpCorner3));
    ASSERT_EQ(lod.Vertices.size(), 4u);
    // Vertices are numbered by first appearance. The second triangle finds corners 2 and 1 again
    // and adds only corner 3, so six corners need four vertices.
    EXPECT_EQ(lod.Indices, (std::vector<std::int32_t>{0, 1, 2, 2, 1, 3}));
    EXPECT_EQ(lod.Vertices[3].Position, SVector3(1.0f, 1.0f, 0.0f));
    EXPECT_EQ(lod.Vertices[3].TexCoord, (std::array<float, 2>{1.0f, 1.0f}));
    EXPECT_EQ(lod.OrigExtents, (std::array<float, 6>{0, 0, 0, 1, 1, 0}));
}

TEST(TextMeshReader, CornerLinesMayLeaveOutColoursButNotTheFirstEightNumbers)
{
    struct SCase
    {
        const char* m_pLine;
        SVector3 m_vColor;
        bool m_bMessage;
    };
    // Eight numbers are the least a corner needs. The third line has seven and is reported, yet
    // its vertex is kept with a white colour; numbers after the thirteenth are ignored.
    const SCase aCases[] = {
        {"1 2 3 0 0 1 0.5 0.25 0 0 0.1 0.2 0.3", {0.1f, 0.2f, 0.3f}, false},
        {"1 2 3 0 0 1 0.5 0.25 0 0", {1.0f, 1.0f, 1.0f}, false},
        {"1 2 3 0 0 1 0.5", {1.0f, 1.0f, 1.0f}, true},
        {"1 2 3 0 0 1 0.5 0.25 0 0 0.1 0.2 0.3 9 9", {0.1f, 0.2f, 0.3f}, false},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_pLine);
        CCaptureConsoleApp app;
        CMeshTestFolder folder;
        const std::string strLine = std::string(sCase.m_pLine) + "\n";
        // Three equal corners weld into one vertex, so the checks below need to look at vertex 0
        // only.
        const CAssets::SMeshLod lod = ReadText(folder.Write("c.avm", "1\n" + strLine + strLine + strLine));
        ASSERT_EQ(lod.Vertices.size(), 1u);
        EXPECT_EQ(lod.Vertices[0].Position, SVector3(1.0f, 2.0f, 3.0f));
        EXPECT_EQ(lod.Vertices[0].Color, sCase.m_vColor);
        const std::string strText = app.TakeText();
        if (sCase.m_bMessage)
        {
            EXPECT_NE(strText.find("<error> Invalid mesh vertex data on line 2\n"), std::string::npos);
        }
        else
        {
            EXPECT_EQ(strText, "");
        }
    }
}

TEST(TextMeshReader, NormalsAreMadeUnitLengthUnlessZero)
{
    CMeshTestFolder folder;
    const CAssets::SMeshLod lod = ReadText(folder.Write(
        "n.avm", "1\n0 0 0 0 0 2 0 0 0 0 1 1 1\n1 0 0 0 0 0 0 0 0 0 1 1 1\n0 1 0 3 4 0 0 0 0 0 1 1 1\n"));
    // The third normal (3, 4, 0) has length 5 and becomes (0.6, 0.8, 0). The zero normal must stay
    // zero, as dividing by its length would give NaN.
    ASSERT_EQ(lod.Vertices.size(), 3u);
    EXPECT_EQ(lod.Vertices[0].Normal, SVector3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(lod.Vertices[1].Normal, SVector3(0.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(lod.Vertices[2].Normal.x, 0.6f);
    EXPECT_FLOAT_EQ(lod.Vertices[2].Normal.y, 0.8f);
}

TEST(TextMeshReader, TriangleCountDropsItsFraction)
{
    struct SCase
    {
        const char* m_pCount;
        std::size_t m_nIndices;
    };
    // The file holds nine corners, enough for three triangles, so the count alone sets the limit:
    // 2.9 becomes 2 triangles or 6 indices. Negative or unreadable counts read none.
    const SCase aCases[] = {{"2.9", 6}, {"1 ignored", 3}, {"0", 0}, {"-1", 0}, {"none", 0}, {"", 0}};
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_pCount);
        CMeshTestFolder folder;
        const CAssets::SMeshLod lod = ReadText(folder.Write(
            "n.avm", std::string(sCase.m_pCount) + "\n" + kpCorner0 + kpCorner1 + kpCorner2 + kpCorner2 + kpCorner1 +
                         kpCorner3 + kpCorner0 + kpCorner1 + kpCorner3));
        EXPECT_EQ(lod.Indices.size(), sCase.m_nIndices);
    }
}

TEST(TextMeshReader, OnlyCornersOfOneReadAreWelded)
{
    CMeshTestFolder folder;
    const std::string strPath = folder.Write("w.avm", std::string("1\n") + kpCorner0 + kpCorner1 + kpCorner2);
    CAssets::SMeshLod lod;
    ReadWithScanner(strPath, lod, ReadTextMesh);
    ReadWithScanner(strPath, lod, ReadTextMesh);
    // The second read appends to the record and looks for equal corners only among its own, so its
    // indices start at 3, the number of vertices already there.
    EXPECT_EQ(lod.Vertices.size(), 6u);
    EXPECT_EQ(lod.Indices, (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5}));
}

TEST(TextMeshReader, AFileCutAnywhereKeepsWholeTrianglesOnly)
{
    const std::string strFull =
        std::string("2\n") + kpCorner0 + kpCorner1 + kpCorner2 + kpCorner2 + kpCorner1 + kpCorner3;
    // Every length is tried, from the empty file to the whole one, so the cut also falls inside
    // numbers and between the corners of a triangle.
    for (std::size_t nLength = 0; nLength <= strFull.size(); ++nLength)
    {
        SCOPED_TRACE(nLength);
        CCaptureConsoleApp app;
        CMeshTestFolder folder;
        const CAssets::SMeshLod lod = ReadText(folder.Write("cut.avm", strFull.substr(0, nLength)));
        EXPECT_EQ(lod.Indices.size() % 3, 0u);
        // A negative index turns into a huge unsigned value in the conversion, so this one
        // comparison catches both ends of the range.
        for (const std::int32_t nIndex : lod.Indices)
            EXPECT_LT(std::size_t(nIndex), lod.Vertices.size());
    }
}

TEST(TextMeshReader, AHugeCountReadsOnlyTheCornersPresent)
{
    // Three times each of these counts does not fit into 32 bits, so the reader must neither
    // compute its work nor reserve its memory from the count.
    for (const char* pCount : {"4294967295", "1e30", "2147483647"})
    {
        SCOPED_TRACE(pCount);
        CMeshTestFolder folder;
        const CAssets::SMeshLod lod =
            ReadText(folder.Write("huge.avm", std::string(pCount) + "\n" + kpCorner0 + kpCorner1 + kpCorner2));
        EXPECT_EQ(lod.Indices.size(), 3u);
        EXPECT_EQ(lod.Vertices.size(), 3u);
    }
}
