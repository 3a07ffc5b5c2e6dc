/*
 * Exercises how an SSkinMesh is stored and read back: as XML in a full and a compact form, and
 * from a raw binary file. The helpers write a mesh to text, and the tests read that text into
 * another mesh, either as it is or after replacing or removing single elements. The damage tests
 * first fill the target mesh with recognisable content and compare it afterwards, because a failed
 * read has to leave the mesh as it was. CCaptureConsoleApp collects the error text that such a
 * read prints.
 */
#include "mesh/SSkinMesh.h"

#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/ZelMasterXMLInterface.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/mesh/SkinMeshTestMeshes.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// Three vertices with a distinct value in every stored field.
void FillStoredMesh(SSkinMesh& cMesh)
{
    // Has to come first: it creates the three vertices and extras that the loop below writes into.
    FillUnitTriangle(cMesh);
    for (std::uint32_t i = 0; i < 3; ++i)
    {
        // Runs 1, 2, 3, so values scaled by it differ between vertices and a stream read back in
        // the wrong vertex order shows up.
        const float f = float(i + 1);
        SMeshVertex& v = cMesh.m_pVertices[i];
        v.m_vecNormal = SVector3(0.5f * f, 0, 1);
        v.m_vecBinormal = SVector3(0, f, 0.25f);
        v.m_vecTangent = SVector3(f, 0.125f, 0);
        v.m_afTexCoords[0] = 0.1f * f;
        v.m_afTexCoords[1] = 0.2f * f;
        // These two and m_afAnchor[3] below travel in the WindExtra stream, so they are not stored
        // when a write leaves that stream off.
        v.m_afTexCoords[2] = 17.0f + f;
        v.m_afTexCoords[3] = 18.0f + f;
        v.m_afLodData[0] = 5.0f * f;
        v.m_afAnchor[3] = 38.0f + f;
        // Whole-and-fraction values of the legacy wind layout and plain values after them.
        for (int k = 0; k < 12; ++k)
            v.m_sAttributes.m_afValues[k] = 12.75f + float(k) + 100.0f * f;
        SMeshVertexExtra& e = cMesh.m_pVertexExtras[i];
        e.m_vAmbientOcclusion[0] = 0.1f * f;
        e.m_vAmbientOcclusion[3] = 0.3f * f;
        // Gives 0, -7 and -14; the negative numbers show that the sign survives storage.
        e.m_nBoneId = -7 * int(i);
    }
}

// Writes the mesh as one element under Root and returns the document text. The element is named
// after the prefix, so "Branch" gives "BranchSkin".
std::string WriteToText(const SSkinMesh& cMesh, bool bFull, bool bWindExtra, const std::string& strPrefix = "Branch")
{
    ZelMasterXMLInterface xml;
    xml.NewDocument("Root", "");
    // The 3 is the material number, which the round trip test finds again in the Material child.
    cMesh.WriteXml(bFull, xml, strPrefix, 3, bWindExtra);
    // WriteXml enters an element of its own and has to step back out, so that a caller can go on
    // writing where it was.
    EXPECT_EQ(xml.GetName(), "Root");
    return xml.SaveToString();
}

// The names of the element's children in document order.
std::vector<std::string> ChildNames(const std::string& strText, const std::string& strElement)
{
    ZelMasterXMLInterface xml;
    EXPECT_TRUE(xml.LoadFromString(strText));
    std::vector<std::string> aNames;
    // EnterFirstChild already stands on a child, hence the loop that records a name before it
    // moves on. A missing or childless element gives an empty list.
    if (xml.EnterChild(strElement) && xml.EnterFirstChild())
        do
            aNames.push_back(xml.GetName());
        while (xml.NextSibling());
    return aNames;
}

// Parses the text and returns what ReadXml reports. The cursor must be back on Root after a failed
// read too, which the damage tests check by coming through here.
bool ReadFromText(SSkinMesh& cMesh, const std::string& strText, bool bFull, const std::string& strPrefix = "Branch",
                  const std::string& strAlternate = "")
{
    ZelMasterXMLInterface xml;
    EXPECT_TRUE(xml.LoadFromString(strText));
    const bool bRead = cMesh.ReadXml(xml, strPrefix, strAlternate, bFull);
    EXPECT_EQ(xml.GetName(), "Root");
    return bRead;
}

// The text of the first element of that name, and its position.
size_t FindText(const std::string& strText, const std::string& strName, size_t& nLength)
{
    // The angle bracket belongs to the search text, so looking for one name does not stop inside a
    // longer name that ends the same way.
    const std::string strOpen = "<" + strName + ">";
    const size_t nStart = strText.find(strOpen);
    EXPECT_NE(nStart, std::string::npos) << strName;
    const size_t nTextStart = nStart + strOpen.size();
    nLength = strText.find("</" + strName + ">", nTextStart) - nTextStart;
    return nTextStart;
}

// Takes the text by value, so the caller's document stays intact and many damaged variants can be
// made from one good text.
std::string ReplaceText(std::string strText, const std::string& strName, const std::string& strNew)
{
    size_t nLength = 0;
    const size_t nStart = FindText(strText, strName, nLength);
    return strText.replace(nStart, nLength, strNew);
}

std::string RemoveElement(std::string strText, const std::string& strName)
{
    size_t nLength = 0;
    const size_t nStart = FindText(strText, strName, nLength);
    // The opening tag starts its name plus two brackets before the text. For "BoneIDs" that is 9
    // characters back, and the erased length is the text plus 2 * 7 + 5 = 19 for both tags.
    const size_t nOpen = nStart - strName.size() - 2;
    return strText.erase(nOpen, nLength + 2 * strName.size() + 5);
}

std::string Base64(const void* pBytes, size_t nLength)
{
    std::string strText;
    Base64Encode(pBytes, nLength, strText);
    return strText;
}

} // namespace

// XML, full form

TEST(SSkinMesh, FullFormWritesItsChildrenInOrder)
{
    SSkinMesh cMesh;
    // An empty mesh still writes both counts, but no vertex streams and no index list.
    EXPECT_EQ(ChildNames(WriteToText(cMesh, true, true), "BranchSkin"),
              (std::vector<std::string>{"Material", "AnchorX", "AnchorY", "AnchorZ", "m_uiNumVertices",
                                        "m_uiNumIndices"}));
    FillStoredMesh(cMesh);
    EXPECT_EQ(ChildNames(WriteToText(cMesh, true, true), "BranchSkin"),
              (std::vector<std::string>{"Material", "AnchorX", "AnchorY", "AnchorZ", "m_uiNumVertices", "Positions",
                                        "Normals", "Binormals", "Tangents", "BaseTexCoords", "LodPositions",
                                        "AmbientOcclusion", "BoneIDs", "WindData", "WindAttributes", "WindExtra",
                                        "m_uiNumIndices", "m_pIndices"}));
    // The writer's last argument alone decides about WindExtra; the mesh holds the same values as
    // before.
    const std::vector<std::string> aWithoutExtra = ChildNames(WriteToText(cMesh, true, false), "BranchSkin");
    EXPECT_EQ(std::count(aWithoutExtra.begin(), aWithoutExtra.end(), "WindExtra"), 0);
}

TEST(SSkinMesh, FullFormRoundTripsEveryStoredValue)
{
    SSkinMesh cSource;
    FillStoredMesh(cSource);
    // The anchor is marked valid, so the writer adds it to the positions and LOD positions it
    // stores.
    cSource.SetAnchor({1, 2, 3}, true);
    const std::string strText = WriteToText(cSource, true, true);
    ZelMasterXMLInterface xml;
    ASSERT_TRUE(xml.LoadFromString(strText));
    ASSERT_TRUE(xml.EnterChild("BranchSkin"));
    EXPECT_EQ(xml.GetChildInt("Material", 0), 3);
    EXPECT_EQ(xml.GetChildFloat("AnchorZ", 0), 3.0f);

    SSkinMesh cRead;
    ASSERT_TRUE(ReadFromText(cRead, strText, true));
    ASSERT_EQ(cRead.m_uiNumVertices, 3u);
    // The stored positions already contain the anchor. Marking it valid again after reading would
    // shift the mesh a second time.
    EXPECT_FALSE(cRead.m_bAnchorValid);
    EXPECT_TRUE(cRead.m_bHasWindExtra);
    ASSERT_EQ(cRead.m_uiNumIndices, 3u);
    EXPECT_EQ(cRead.m_pIndices[2], 2u);
    for (std::uint32_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const SMeshVertex& a = cSource.m_pVertices[i];
        const SMeshVertex& b = cRead.m_pVertices[i];
        // Stored absolute: the anchor is added.
        EXPECT_EQ(b.m_vecPosition, a.m_vecPosition + SVector3(1, 2, 3));
        // For vertex 0 this is 5 + 1 = 6. Exact comparison works because the streams hold the
        // values' bytes as Base64, not rounded decimals.
        EXPECT_EQ(b.m_afLodData[0], a.m_afLodData[0] + 1.0f);
        EXPECT_EQ(b.m_afLodData[2], 3.0f);
        EXPECT_EQ(b.m_vecNormal, a.m_vecNormal);
        EXPECT_EQ(b.m_vecBinormal, a.m_vecBinormal);
        EXPECT_EQ(b.m_vecTangent, a.m_vecTangent);
        EXPECT_EQ(b.m_afTexCoords[0], a.m_afTexCoords[0]);
        EXPECT_EQ(b.m_afTexCoords[1], a.m_afTexCoords[1]);
        EXPECT_EQ(b.m_afTexCoords[2], a.m_afTexCoords[2]);
        EXPECT_EQ(b.m_afTexCoords[3], a.m_afTexCoords[3]);
        EXPECT_EQ(b.m_afAnchor[3], a.m_afAnchor[3]);
        EXPECT_EQ(b.m_sAttributes, a.m_sAttributes);
        EXPECT_EQ(cRead.m_pVertexExtras[i].m_nBoneId, cSource.m_pVertexExtras[i].m_nBoneId);
        // 16 bytes are the four floats of one vertex.
        EXPECT_EQ(std::memcmp(cRead.m_pVertexExtras[i].m_vAmbientOcclusion,
                              cSource.m_pVertexExtras[i].m_vAmbientOcclusion, 16),
                  0);
        // A full read fills the staging list as well as the vertex extras, with one entry per
        // vertex.
        EXPECT_EQ(cRead.m_vAmbientOcclusion[i][3], cSource.m_pVertexExtras[i].m_vAmbientOcclusion[3]);
    }
}

TEST(SSkinMesh, WindDataSurvivesSaveAndReload)
{
    // A legacy-wind weight of 12 with a fraction of 0.75, and the plain values of the other layouts.
    SSkinMesh cSource;
    FillUnitTriangle(cSource);
    for (int k = 0; k < 12; ++k)
        cSource.m_pVertices[0].m_sAttributes.m_afValues[k] = k == 0 ? 12.75f : 50.5099f + float(k);
    SSkinMesh cRead;
    ASSERT_TRUE(ReadFromText(cRead, WriteToText(cSource, true, false), true));
    // Both parts of the number have to survive; a read that kept just 12 or just 0.75 would fail
    // here.
    EXPECT_EQ(cRead.m_pVertices[0].m_sAttributes.m_afValues[0], 12.75f);
    EXPECT_EQ(cRead.m_pVertices[0].m_sAttributes, cSource.m_pVertices[0].m_sAttributes);
}

TEST(SSkinMesh, ElementWithoutWindExtraLeavesThoseFields)
{
    SSkinMesh cSource;
    FillStoredMesh(cSource);
    SSkinMesh cRead;
    FillUnitTriangle(cRead);
    // Values the source does not contain, so a field that was left alone can be told from one that
    // was zeroed or overwritten. The flag starts as true because the read has to clear it.
    cRead.m_pVertices[1].m_afTexCoords[2] = -5.0f;
    cRead.m_pVertices[1].m_afAnchor[3] = -6.0f;
    cRead.m_bHasWindExtra = true;
    ASSERT_TRUE(ReadFromText(cRead, WriteToText(cSource, true, false), true));
    EXPECT_FALSE(cRead.m_bHasWindExtra);
    EXPECT_EQ(cRead.m_pVertices[1].m_afTexCoords[2], -5.0f);
    EXPECT_EQ(cRead.m_pVertices[1].m_afAnchor[3], -6.0f);
}

TEST(SSkinMesh, ElementWithoutOptionalStreamsReadsZeros)
{
    // Older elements lack streams: absent ones read as zero, the attributes past "WindData" stay.
    SSkinMesh cSource;
    FillStoredMesh(cSource);
    std::string strText = WriteToText(cSource, true, true);
    for (const char* pName : {"Normals", "BoneIDs", "WindAttributes", "WindExtra"})
        strText = RemoveElement(strText, pName);
    SSkinMesh cRead;
    FillUnitTriangle(cRead);
    // Preset to tell "kept" from "zeroed": attribute 9 belongs to the removed WindAttributes
    // stream, while attribute 3 below still arrives through WindData.
    cRead.m_pVertices[2].m_sAttributes.m_afValues[9] = 4.0f;
    ASSERT_TRUE(ReadFromText(cRead, strText, true));
    EXPECT_EQ(cRead.m_pVertices[2].m_vecNormal, SVector3());
    EXPECT_EQ(cRead.m_pVertexExtras[2].m_nBoneId, 0);
    EXPECT_EQ(cRead.m_pVertices[2].m_sAttributes.m_afValues[9], 4.0f);
    EXPECT_EQ(cRead.m_pVertices[2].m_sAttributes.m_afValues[3], cSource.m_pVertices[2].m_sAttributes.m_afValues[3]);
    // A stream that is present reads correctly although its neighbours are gone, so streams are
    // found by name and not by position.
    EXPECT_EQ(cRead.m_pVertices[2].m_vecTangent, cSource.m_pVertices[2].m_vecTangent);
}

// XML, compact form

TEST(SSkinMesh, CompactFormStoresOpennessAsBytes)
{
    SSkinMesh cSource;
    // Five vertices in one spot and no triangles are enough, because the compact form stores
    // nothing but the count and one byte per vertex.
    FillSkinMesh(cSource, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {});
    const float afOpenness[] = {0.999f, 1.5f, -0.2f, 1.0f, 0.5f};
    for (std::uint32_t i = 0; i < 5; ++i)
        cSource.m_pVertexExtras[i].m_vAmbientOcclusion[3] = afOpenness[i];
    const std::string strText = WriteToText(cSource, false, true);
    EXPECT_EQ(ChildNames(strText, "BranchSkin"), (std::vector<std::string>{"m_uiNumVertices", "CompressedAO"}));

    ZelMasterXMLInterface xml;
    ASSERT_TRUE(xml.LoadFromString(strText));
    ASSERT_TRUE(xml.EnterChild("BranchSkin"));
    std::uint8_t aBytes[5] = {};
    ASSERT_TRUE(xml.GetChildBinary("CompressedAO", aBytes, 5));
    // The value is limited to 0 to 1, multiplied by 255 and truncated: 0.999 gives 254.7 and so
    // 254, 0.5 gives 127.5 and so 127, while 1.5 and -0.2 end at 255 and 0.
    EXPECT_EQ(std::vector<int>(aBytes, aBytes + 5), (std::vector<int>{254, 255, 0, 255, 127}));

    SSkinMesh cRead;
    ASSERT_TRUE(ReadFromText(cRead, strText, false));
    ASSERT_EQ(cRead.m_vAmbientOcclusion.size(), 5u);
    // The byte goes to the fourth component; the other three are not stored and read as zero.
    EXPECT_EQ(cRead.m_vAmbientOcclusion[1], (std::array<float, 4>{0, 0, 0, 1}));
    EXPECT_EQ(cRead.m_vAmbientOcclusion[0][3], 254.0f / 255.0f);
    // A compact read fills the staging list and creates no vertices.
    EXPECT_EQ(cRead.m_uiNumVertices, 0u);
}

TEST(SSkinMesh, CompactReadOfAFullElementFillsOnlyTheStagingList)
{
    SSkinMesh cSource;
    FillStoredMesh(cSource);
    SSkinMesh cRead;
    FillSkinMesh(cRead, {{9, 9, 9}}, {});
    ASSERT_TRUE(ReadFromText(cRead, WriteToText(cSource, true, true), false));
    // The mesh keeps its one vertex while the staging list has three entries, so after a compact
    // read the list's size need not match m_uiNumVertices.
    EXPECT_EQ(cRead.m_uiNumVertices, 1u);
    EXPECT_EQ(cRead.m_pVertices[0].m_vecPosition, SVector3(9, 9, 9));
    ASSERT_EQ(cRead.m_vAmbientOcclusion.size(), 3u);
    EXPECT_EQ(cRead.m_vAmbientOcclusion[2][0], cSource.m_pVertexExtras[2].m_vAmbientOcclusion[0]);
}

TEST(SSkinMesh, FullReadOfACompactElementGivesItsVertexCount)
{
    SSkinMesh cSource;
    FillUnitTriangle(cSource);
    SSkinMesh cRead;
    // Written compact, read as full: the vertex count is taken over even though the element has no
    // positions, and the absent index count reads as zero.
    ASSERT_TRUE(ReadFromText(cRead, WriteToText(cSource, false, true), true));
    EXPECT_EQ(cRead.m_uiNumVertices, 3u);
    EXPECT_EQ(cRead.m_uiNumIndices, 0u);
    EXPECT_EQ(cRead.m_vAmbientOcclusion.size(), 3u);
}

TEST(SSkinMesh, ReadXmlFallsBackToTheAlternatePrefix)
{
    SSkinMesh cSource;
    FillUnitTriangle(cSource);
    const std::string strText = WriteToText(cSource, true, true, "Frond");
    struct SCase
    {
        const char* pPrefix;
        const char* pAlternate;
        std::uint32_t nVertices;
    };
    // The text holds only a Frond element. When neither prefix matches, the read still succeeds
    // and the mesh keeps the one vertex it had.
    const SCase aCases[] = {{"Frond", "", 3}, {"Branch", "Frond", 3}, {"Branch", "", 1}, {"Branch", "Cap", 1}};
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(testing::Message() << sCase.pPrefix << "/" << sCase.pAlternate);
        SSkinMesh cRead;
        FillSkinMesh(cRead, {{9, 9, 9}}, {});
        EXPECT_TRUE(ReadFromText(cRead, strText, true, sCase.pPrefix, sCase.pAlternate));
        EXPECT_EQ(cRead.m_uiNumVertices, sCase.nVertices);
    }
}

// XML, damaged elements

TEST(SSkinMesh, DamagedElementIsAnErrorAndChangesNothing)
{
    SSkinMesh cSource;
    FillStoredMesh(cSource);
    const std::string strFull = WriteToText(cSource, true, true);
    size_t nLength = 0;
    const size_t nStart = FindText(strFull, "Positions", nLength);
    const std::string strPositions = strFull.substr(nStart, nLength);
    // Three vertices allow the indices 0 to 2, so 3 is the first value out of range.
    const std::uint32_t auiOutside[3] = {0, 1, 3};
    std::string strNotBase64 = strPositions;
    // An asterisk is not in the Base64 alphabet.
    strNotBase64[0] = '*';

    struct SCase
    {
        const char* pName;
        std::string strText;
        const char* pProblem;
    };
    // Each case spoils one thing in a good document. 4294967295 is the largest 32-bit count and a
    // multiple of 3, so as an index count it passes the triangle check and has to fail on the size
    // of the data. 4294967296 no longer fits 32 bits and is refused as a number. The added "AAAA"
    // is valid Base64 for three more bytes, so that stream fails on its length alone.
    const SCase aCases[] = {
        {"more vertices than data", ReplaceText(strFull, "m_uiNumVertices", "4"),
         "a vertex stream does not match the vertex count"},
        {"fewer vertices than data", ReplaceText(strFull, "m_uiNumVertices", "2"),
         "a vertex stream does not match the vertex count"},
        {"huge vertex count", ReplaceText(strFull, "m_uiNumVertices", "4294967295"),
         "a vertex stream does not match the vertex count"},
        {"vertex count beyond 32 bits", ReplaceText(strFull, "m_uiNumVertices", "4294967296"),
         "the vertex count is not a count"},
        {"negative vertex count", ReplaceText(strFull, "m_uiNumVertices", "-1"), "the vertex count is not a count"},
        {"vertex count not a number", ReplaceText(strFull, "m_uiNumVertices", "3x"),
         "the vertex count is not a count"},
        {"vertex count without data",
         "<Root><BranchSkin><m_uiNumVertices>1000000000</m_uiNumVertices></BranchSkin></Root>",
         "the vertex count has no vertex data"},
        {"stream too long", ReplaceText(strFull, "Positions", strPositions + "AAAA"),
         "a vertex stream does not match the vertex count"},
        {"not Base64", ReplaceText(strFull, "Normals", strNotBase64), "a vertex stream is not Base64"},
        {"index count not whole triangles", ReplaceText(strFull, "m_uiNumIndices", "2"),
         "the index count is not a whole number of triangles"},
        {"more indices than data", ReplaceText(strFull, "m_uiNumIndices", "6"),
         "the index list does not match the index count"},
        {"huge index count", ReplaceText(strFull, "m_uiNumIndices", "4294967295"),
         "the index list does not match the index count"},
        {"indices missing", RemoveElement(strFull, "m_pIndices"), "the index list does not match the index count"},
        {"index outside the vertices", ReplaceText(strFull, "m_pIndices", Base64(auiOutside, 12)),
         "an index lies outside the vertices"},
        {"compact, count without data", RemoveElement(WriteToText(cSource, false, true), "CompressedAO"),
         "the vertex count has no vertex data"},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.pName);
        // A new capture for each case keeps the message of one case out of the next.
        CCaptureConsoleApp app;
        SSkinMesh cRead;
        FillSkinMesh(cRead, {{9, 9, 9}}, {0, 0, 0});
        cRead.m_vAmbientOcclusion = {{1, 2, 3, 4}};
        const std::vector<char> aBefore = Bytes(cRead);

        EXPECT_FALSE(ReadFromText(cRead, sCase.strText, true));
        EXPECT_EQ(app.TakeText(), std::string("<error>The skin data [BranchSkin] is damaged or truncated: ") +
                                      sCase.pProblem + ".\n");
        // The index list is the last child, yet damage there must not leave new vertices behind.
        // The whole element therefore has to be checked before the mesh is changed.
        EXPECT_EQ(Bytes(cRead), aBefore);
        EXPECT_EQ(cRead.m_uiNumIndices, 3u);
        EXPECT_EQ(cRead.m_vAmbientOcclusion, (std::vector<std::array<float, 4>>{{1, 2, 3, 4}}));
    }
}

TEST(SSkinMesh, TruncatedStreamIsAnErrorAtEveryLength)
{
    SSkinMesh cSource;
    FillStoredMesh(cSource);
    for (const bool bFull : {true, false})
    {
        const std::string strText = WriteToText(cSource, bFull, true);
        const char* pStream = bFull ? "Positions" : "CompressedAO";
        size_t nLength = 0;
        const size_t nStart = FindText(strText, pStream, nLength);
        // Covers cuts inside a Base64 group as well as cuts on a group boundary, where the text is
        // still valid but too short.
        for (size_t nCut = 0; nCut < nLength; ++nCut)
        {
            SCOPED_TRACE(testing::Message() << pStream << " cut to " << nCut);
            // A stream cut to nothing is an absent one.
            std::string strCut = nCut == 0 ? RemoveElement(strText, pStream)
                                           : ReplaceText(strText, pStream, strText.substr(nStart, nCut));
            CCaptureConsoleApp app;
            SSkinMesh cRead;
            const bool bRead = ReadFromText(cRead, strCut, bFull);
            // Without Positions the full element still has other vertex streams, so it reads with
            // three vertices. CompressedAO is the compact element's one stream, so removing it
            // leaves a count without data, which is an error.
            EXPECT_EQ(bRead, nCut == 0 && bFull);
            EXPECT_EQ(cRead.m_uiNumVertices, bRead ? 3u : 0u);
        }
    }
}

// Raw binary mesh

namespace
{

// The content of a raw mesh file without its two counts. RawBytes takes those separately, so a
// test can write counts that contradict the data.
struct SRawMesh
{
    std::vector<SMeshVertex> aVertices;
    std::vector<std::uint32_t> aIndices;
};

SRawMesh MakeRawMesh()
{
    SRawMesh sMesh;
    for (int i = 0; i < 4; ++i)
    {
        // The positions are (0, 0, 0), (1, -1, 2), (2, -2, 0) and (3, -3, 2), which gives the
        // bounds from (0, -3, 0) to (3, 0, 2) expected after loading.
        SMeshVertex v = MakeVertex({float(i), float(-i), 2.0f * float(i % 2)}, 0.25f * float(i), 0.5f);
        v.m_fPositionW = 0.2f * float(i);
        v.m_nPickIndex = i;
        sMesh.aVertices.push_back(v);
    }
    sMesh.aIndices = {0, 1, 2, 0, 2, 3};
    return sMesh;
}

// Lays the file out as a 4-byte vertex count n, the vertices, a 4-byte index count m and the
// indices. Vertices are written as they lie in memory, so a change to the fields of SMeshVertex
// changes the file format too.
QByteArray RawBytes(const SRawMesh& sMesh, std::uint32_t n, std::uint32_t m)
{
    QByteArray aBytes;
    aBytes.append(reinterpret_cast<const char*>(&n), 4);
    aBytes.append(reinterpret_cast<const char*>(sMesh.aVertices.data()),
                  qsizetype(sMesh.aVertices.size() * sizeof(SMeshVertex)));
    aBytes.append(reinterpret_cast<const char*>(&m), 4);
    aBytes.append(reinterpret_cast<const char*>(sMesh.aIndices.data()),
                  qsizetype(sMesh.aIndices.size() * sizeof(std::uint32_t)));
    return aBytes;
}

QString WriteFile(const QTemporaryDir& dir, const QByteArray& aBytes)
{
    const QString strPath = dir.filePath("material_tex.skd");
    QFile file(strPath);
    // The same path is reused within one directory, so the old content has to go; otherwise a
    // shorter file would keep the tail of a longer one. The file closes on return, before the
    // caller loads it.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(aBytes);
    return strPath;
}

} // namespace

TEST(SSkinMesh, LoadBinaryReadsTheRawMesh)
{
    QTemporaryDir dir;
    const SRawMesh sRaw = MakeRawMesh();
    SSkinMesh cMesh;
    FillStoredMesh(cMesh);
    // Quads and a buffer range from the previous mesh, which loading has to reset because they
    // would refer to vertices that are gone.
    cMesh.SetQuadIndices({0, 1, 2, 2}, true);
    cMesh.m_uiBufferVertexEnd = 8;

    ASSERT_TRUE(cMesh.LoadBinary(WriteFile(dir, RawBytes(sRaw, 4, 6))));
    ASSERT_EQ(cMesh.m_uiNumVertices, 4u);
    EXPECT_EQ(cMesh.m_uiComputedVertices, 4u);
    EXPECT_EQ(std::memcmp(static_cast<const void*>(cMesh.m_pVertices), sRaw.aVertices.data(), 4 * sizeof(SMeshVertex)),
              0);
    EXPECT_EQ(std::vector<std::uint32_t>(cMesh.m_pIndices, cMesh.m_pIndices + cMesh.m_uiNumIndices), sRaw.aIndices);
    EXPECT_EQ(cMesh.m_uiNumQuadIndices, 0u);
    EXPECT_EQ(cMesh.m_uiBufferVertexEnd, 0u);
    EXPECT_EQ(cMesh.m_cBounds, SBox({0, -3, 0}, {3, 0, 2}));
    SMeshVertexExtra sExpected;
    // Clears the padding too, since the comparison below covers every byte. After that only the
    // fourth occlusion component is set, from the vertex's w: 0.2 * 3 = 0.6 for vertex 3.
    std::memset(static_cast<void*>(&sExpected), 0, sizeof(sExpected));
    sExpected.m_vAmbientOcclusion[3] = sRaw.aVertices[3].m_fPositionW;
    EXPECT_EQ(std::memcmp(&cMesh.m_pVertexExtras[3], &sExpected, sizeof(sExpected)), 0);
}

TEST(SSkinMesh, LoadBinaryOfAnEmptyMesh)
{
    QTemporaryDir dir;
    SSkinMesh cMesh;
    FillUnitTriangle(cMesh);
    // Two zero counts, eight bytes in all, are a valid file that empties the mesh.
    ASSERT_TRUE(cMesh.LoadBinary(WriteFile(dir, RawBytes(SRawMesh(), 0, 0))));
    EXPECT_EQ(cMesh.m_uiNumVertices + cMesh.m_uiNumIndices, 0u);
    // Without points the box stays invalid instead of becoming a point at the origin.
    EXPECT_FALSE(cMesh.m_cBounds.IsValid());
}

TEST(SSkinMesh, LoadBinaryOfAMissingFileFails)
{
    CCaptureConsoleApp app;
    QTemporaryDir dir;
    SSkinMesh cMesh;
    FillUnitTriangle(cMesh);
    const QString strPath = dir.filePath("missing.skd");
    EXPECT_FALSE(cMesh.LoadBinary(strPath));
    EXPECT_EQ(app.TakeText(), "<error>Could not open the mesh file [" + strPath.toStdString() + "].\n");
    // The file is opened before the mesh is touched, so the old triangle is still there.
    EXPECT_EQ(cMesh.m_uiNumVertices, 3u);
}

TEST(SSkinMesh, LoadBinaryRejectsFilesThatDoNotMatchTheirCounts)
{
    QTemporaryDir dir;
    const SRawMesh sRaw = MakeRawMesh();
    const QByteArray aGood = RawBytes(sRaw, 4, 6);
    std::vector<std::pair<std::string, QByteArray>> aCases;
    // The cuts run from an empty file to one byte short, and so fall inside both counts, the
    // vertices and the indices.
    for (qsizetype nCut = 0; nCut < aGood.size(); ++nCut)
        aCases.emplace_back("cut to " + std::to_string(nCut), aGood.left(nCut));
    aCases.emplace_back("trailing bytes", aGood + QByteArray(4, '\0'));
    // With such a count the data size no longer fits 32 bits, so a size computed in 32 bits could
    // not be compared with the file's length.
    aCases.emplace_back("huge vertex count", RawBytes(sRaw, 0xFFFFFFFFu, 6));
    aCases.emplace_back("huge index count", RawBytes(sRaw, 4, 0xFFFFFFFFu));
    SRawMesh sPartial = sRaw;
    // Data and count agree on 4 here, so the rule of whole triangles is the one that fails.
    sPartial.aIndices.resize(4);
    aCases.emplace_back("index count not whole triangles", RawBytes(sPartial, 4, 4));
    SRawMesh sOutside = sRaw;
    sOutside.aIndices[5] = 4;
    aCases.emplace_back("index outside the vertices", RawBytes(sOutside, 4, 6));

    for (const auto& [strName, aBytes] : aCases)
    {
        SCOPED_TRACE(strName);
        CCaptureConsoleApp app;
        SSkinMesh cMesh;
        FillUnitTriangle(cMesh);
        const std::vector<char> aBefore = Bytes(cMesh);
        const QString strPath = WriteFile(dir, aBytes);
        EXPECT_FALSE(cMesh.LoadBinary(strPath));
        EXPECT_EQ(app.TakeText(), "<error>The mesh file [" + strPath.toStdString() + "] is damaged or truncated.\n");
        EXPECT_EQ(Bytes(cMesh), aBefore);
        EXPECT_EQ(cMesh.m_uiNumIndices, 3u);
    }
}
