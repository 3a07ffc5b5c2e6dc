#include "nodes/SNodeVertexEdits.h"

#include "framework/ZelMasterXMLInterface.h"
#include "tests/framework/CaptureConsoleApp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

SGUID MakeGuid(std::uint8_t uSeed)
{
    SGUID guid;
    guid.m_nData1 = 0x01020300u + uSeed;
    guid.m_nData2 = std::uint16_t(uSeed * 3);
    for (int i = 0; i < 8; ++i)
        guid.m_anData4[i] = std::uint8_t(uSeed + i);
    return guid;
}

// A record of three vertices with every kind of edit.
SNodeVertexEdits MakeEditedRecord()
{
    SNodeVertexEdits edits(1, 2);
    edits.VertexMoves = {SVector3(0.5f, -1.0f, 2.0f), SVector3(), SVector3(3.0f, 0.0f, 0.25f)};
    edits.VertexRotates.assign(3, SMatrix3x3());
    edits.VertexRotates[2].RotateX(33.0f);
    edits.CustomVerts = {{0.25f, 0.75f}, {0.5f, 0.125f}};
    edits.Deleted = {0, 1, 0, 1, 0};
    edits.RigRecs.resize(3);
    edits.RigRecs[1] = {MakeGuid(7), MakeGuid(9), 0.625f, SVertexRigRecord::ACTION_ASSIGNED};
    edits.RigRecs[2].Action = SVertexRigRecord::ACTION_STATIONARY;
    edits.m_aSelection.resize(3);
    edits.m_aSelection[0].State = 1;
    edits.m_aSelection[0].Strength = 1.0f;
    edits.m_aSelection[2].Strength = 0.375f;
    edits.m_uiLastCount = 3;
    edits.m_bSoftSelection = false;
    edits.m_bIgnoreBackfaces = true;
    edits.m_bFlow = false;
    edits.m_fFalloffDistance = 2.5f;
    edits.m_eFalloff = 3;
    return edits;
}

// The record's own children inside an "Editor" element, as document text.
std::string WriteToText(SNodeVertexEdits& edits)
{
    ZelMasterXMLInterface xml;
    xml.NewDocument("Editor", "");
    edits.WriteNodeEdits(xml);
    return xml.SaveToString();
}

bool ReadFromText(SNodeVertexEdits& edits, const std::string& strText)
{
    ZelMasterXMLInterface xml;
    EXPECT_TRUE(xml.LoadFromString(strText));
    return edits.ReadNodeEdits(xml);
}

std::string EditsBase64(const void* pBytes, size_t nLength)
{
    std::string strText;
    Base64Encode(pBytes, nLength, strText);
    return strText;
}

// The six scalars every record carries, with their defaults.
const char* const kszScalars = "<m_uiLastCount>0</m_uiLastCount><m_bSoftSelection>true</m_bSoftSelection>"
                               "<m_bIgnoreBackfaces>false</m_bIgnoreBackfaces><m_bFlow>true</m_bFlow>"
                               "<m_fFalloffDistance>1</m_fFalloffDistance><m_eFalloff>1</m_eFalloff>";

} // namespace

TEST(SNodeVertexEdits, EditsRoundTripThroughTheDocument)
{
    SNodeVertexEdits original = MakeEditedRecord();
    const std::string strText = WriteToText(original);
    EXPECT_EQ(original.m_nSelectedCount, 1u);

    SNodeVertexEdits read(1, 2);
    ASSERT_TRUE(ReadFromText(read, strText));
    EXPECT_TRUE(read.m_bModified);
    EXPECT_EQ(read.VertexMoves, original.VertexMoves);
    EXPECT_EQ(read.VertexRotates, original.VertexRotates);
    EXPECT_EQ(read.CustomVerts, original.CustomVerts);
    EXPECT_EQ(read.Deleted, original.Deleted);
    ASSERT_EQ(read.RigRecs.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(read.RigRecs[i].GeneratorGuid, original.RigRecs[i].GeneratorGuid);
        EXPECT_EQ(read.RigRecs[i].NodeGuid, original.RigRecs[i].NodeGuid);
        EXPECT_EQ(read.RigRecs[i].Strength, original.RigRecs[i].Strength);
        EXPECT_EQ(read.RigRecs[i].Action, original.RigRecs[i].Action);
        EXPECT_EQ(read.m_aSelection[i].State, original.m_aSelection[i].State);
        EXPECT_EQ(read.m_aSelection[i].Strength, original.m_aSelection[i].Strength);
    }
    EXPECT_EQ(read.m_aSelectionColors.size(), 3u);
    EXPECT_EQ(read.m_aPointColors[2], SVector3(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(read.m_nSelectedCount, 1u);
    EXPECT_EQ(read.m_strSelectionTitle, QStringLiteral("Vertex 0"));
    EXPECT_EQ(read.m_uiLastCount, 3u);
    EXPECT_FALSE(read.m_bSoftSelection);
    EXPECT_TRUE(read.m_bIgnoreBackfaces);
    EXPECT_FALSE(read.m_bFlow);
    EXPECT_EQ(read.m_fFalloffDistance, 2.5f);
    EXPECT_EQ(read.m_eFalloff, 3);

    // Written again, the record gives the same document.
    EXPECT_EQ(WriteToText(read), strText);
}

TEST(SNodeVertexEdits, DocumentFormHoldsTheRawBytes)
{
    SNodeVertexEdits edits(0, 0);
    edits.VertexMoves = {SVector3(1.0f, 2.0f, 3.0f)};
    ZelMasterXMLInterface xml;
    xml.NewDocument("Editor", "");
    edits.WriteNodeEdits(xml);
    EXPECT_EQ(xml.GetChildInt("NumEdits", -1), 1);
    EXPECT_EQ(xml.GetChildString("VertexMoves", ""), EditsBase64(&edits.VertexMoves[0], 12));
    EXPECT_EQ(xml.CountChildren("NumRotates"), 0);
    EXPECT_EQ(xml.CountChildren("NumSelected"), 0);
    for (const char* pName : {"m_uiLastCount", "m_bSoftSelection", "m_bIgnoreBackfaces", "m_bFlow",
                              "m_fFalloffDistance", "m_eFalloff"})
        EXPECT_EQ(xml.CountChildren(pName), 1) << pName;
}

TEST(SNodeVertexEdits, ARecordWithoutEditsCarriesOnlyTheScalars)
{
    SNodeVertexEdits edits(0, 0);
    edits.m_fFalloffDistance = 4.0f;
    edits.m_eFalloff = 0;
    SNodeVertexEdits read(0, 0);
    ASSERT_TRUE(ReadFromText(read, WriteToText(edits)));
    EXPECT_TRUE(read.VertexMoves.empty());
    EXPECT_TRUE(read.VertexRotates.empty());
    EXPECT_TRUE(read.RigRecs.empty());
    EXPECT_TRUE(read.m_aSelection.empty());
    EXPECT_EQ(read.m_fFalloffDistance, 4.0f);
    EXPECT_EQ(read.m_eFalloff, 0);
    EXPECT_TRUE(read.m_bModified);
}

TEST(SNodeVertexEdits, ReadingRepairsCountsThatDisagree)
{
    // Two rotations for three moves: every rotation becomes the identity.
    {
        SNodeVertexEdits edits = MakeEditedRecord();
        edits.VertexRotates.resize(2);
        SNodeVertexEdits read(0, 0);
        ASSERT_TRUE(ReadFromText(read, WriteToText(edits)));
        ASSERT_EQ(read.VertexRotates.size(), 3u);
        for (const SMatrix3x3& matRotate : read.VertexRotates)
            EXPECT_EQ(matRotate, SMatrix3x3());
    }
    // A selection of another size is ignored.
    {
        SNodeVertexEdits edits = MakeEditedRecord();
        edits.m_aSelection.resize(4);
        edits.m_aSelection[3].State = 1;
        SNodeVertexEdits read(0, 0);
        ASSERT_TRUE(ReadFromText(read, WriteToText(edits)));
        ASSERT_EQ(read.m_aSelection.size(), 3u);
        for (const SVertexSelection& selection : read.m_aSelection)
        {
            EXPECT_EQ(selection.State, 0);
            EXPECT_EQ(selection.Strength, 0.0f);
        }
        EXPECT_EQ(read.m_nSelectedCount, 0u);
    }
    // Rigging of another size is cleared.
    {
        SNodeVertexEdits edits = MakeEditedRecord();
        edits.RigRecs.resize(2);
        SNodeVertexEdits read(0, 0);
        ASSERT_TRUE(ReadFromText(read, WriteToText(edits)));
        ASSERT_EQ(read.RigRecs.size(), 3u);
        for (const SVertexRigRecord& rig : read.RigRecs)
        {
            EXPECT_EQ(rig.Strength, 0.0f);
            EXPECT_EQ(rig.Action, 0);
        }
    }
}

TEST(SNodeVertexEdits, AnyNonZeroSelectionByteReadsAsSelected)
{
    const SVector3 avecMoves[2] = {SVector3(), SVector3()};
    const std::uint8_t auStates[2] = {7, 0};
    const float afStrengths[2] = {0.5f, 0.25f};
    const std::string strText = "<Editor><NumEdits>2</NumEdits><VertexMoves>" + EditsBase64(avecMoves, sizeof(avecMoves)) +
                                "</VertexMoves><NumSelected>2</NumSelected><SelectedStates>" +
                                EditsBase64(auStates, 2) + "</SelectedStates><SelectedStrengths>" +
                                EditsBase64(afStrengths, 8) + "</SelectedStrengths>" + kszScalars + "</Editor>";
    SNodeVertexEdits read(0, 0);
    ASSERT_TRUE(ReadFromText(read, strText));
    ASSERT_EQ(read.m_aSelection.size(), 2u);
    EXPECT_EQ(read.m_aSelection[0].State, 1);
    EXPECT_EQ(read.m_aSelection[0].Strength, 0.5f);
    EXPECT_EQ(read.m_aSelection[1].State, 0);
    EXPECT_EQ(read.m_aSelection[1].Strength, 0.25f);
    // Rigging that is missing is one cleared record per vertex.
    EXPECT_EQ(read.RigRecs.size(), 2u);
}

TEST(SNodeVertexEdits, MissingRigArraysLeaveTheirFieldsZero)
{
    const SVector3 avecMoves[2] = {SVector3(), SVector3()};
    const std::int32_t anActions[2] = {2, 1};
    const std::string strText = "<Editor><NumEdits>2</NumEdits><VertexMoves>" + EditsBase64(avecMoves, sizeof(avecMoves)) +
                                "</VertexMoves><NumRigRecs>2</NumRigRecs><RigRecActions>" + EditsBase64(anActions, 8) +
                                "</RigRecActions>" + kszScalars + "</Editor>";
    SNodeVertexEdits read(0, 0);
    ASSERT_TRUE(ReadFromText(read, strText));
    ASSERT_EQ(read.RigRecs.size(), 2u);
    EXPECT_EQ(read.RigRecs[0].Action, 2);
    EXPECT_EQ(read.RigRecs[1].Action, 1);
    EXPECT_EQ(read.RigRecs[0].Strength, 0.0f);
    EXPECT_TRUE(read.RigRecs[0].GeneratorGuid.IsNull());
}

TEST(SNodeVertexEdits, DamagedRecordsAreRefusedAndLeaveTheRecordAsItWas)
{
    const SVector3 avecMove[1] = {SVector3(1.0f, 2.0f, 3.0f)};
    const std::string strMove = EditsBase64(avecMove, 12);
    struct SCase
    {
        const char* m_szName;
        std::string m_strChildren;
    };
    const SCase aCases[] = {
        {"negative count", "<NumEdits>-1</NumEdits><VertexMoves>" + strMove + "</VertexMoves>"},
        {"count without data", "<NumEdits>1</NumEdits>"},
        {"huge count without data", "<NumCustom>2147483647</NumCustom>"},
        {"count 0xFFFFFFFF", "<NumDeleted>4294967295</NumDeleted><Deleted>AA==</Deleted>"},
        {"count beyond its data", "<NumEdits>2</NumEdits><VertexMoves>" + strMove + "</VertexMoves>"},
        {"not EditsBase64", "<NumEdits>1</NumEdits><VertexMoves>AAAA*AAAAAAAAAAA</VertexMoves>"},
        {"rotations beyond their data", "<NumRotates>1000000</NumRotates><VertexRotates>AAAA</VertexRotates>"},
        {"rig count without arrays", "<NumRigRecs>100000000</NumRigRecs>"},
        {"rig array too short", "<NumRigRecs>3</NumRigRecs><RigRecActions>AAAAAA==</RigRecActions>"},
        {"negative rig count", "<NumRigRecs>-5</NumRigRecs>"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        CCaptureConsoleApp app;
        SNodeVertexEdits edits = MakeEditedRecord();
        edits.m_bModified = false;
        const std::string strBefore = WriteToText(edits);
        EXPECT_FALSE(ReadFromText(edits, "<Editor>" + c.m_strChildren + kszScalars + "</Editor>"));
        EXPECT_EQ(app.TakeText().rfind("<error>Vertex edits of skin 1, LOD 2 are damaged at \"", 0), 0u);
        EXPECT_FALSE(edits.m_bModified);
        EXPECT_EQ(WriteToText(edits), strBefore);
    }
}

TEST(SNodeVertexEdits, TruncatedDataIsRefusedAtEveryLength)
{
    SNodeVertexEdits original = MakeEditedRecord();
    ZelMasterXMLInterface xml;
    xml.NewDocument("Editor", "");
    original.WriteNodeEdits(xml);
    for (const char* pName : {"VertexMoves", "VertexRotates", "CustomVerts", "Deleted", "RigRecGeneratorGuids",
                              "RigRecNodeGuids", "RigRecStrengths", "RigRecActions"})
    {
        const std::string strFull = xml.GetChildString(pName, "");
        ASSERT_FALSE(strFull.empty()) << pName;
        // Whole EditsBase64 groups only: a group cut short of its padding still decodes.
        for (size_t nLength = 0; nLength + 4 <= strFull.size(); ++nLength)
        {
            SCOPED_TRACE(std::string(pName) + " cut to " + std::to_string(nLength));
            ZelMasterXMLInterface cut;
            cut.NewDocument("Editor", "");
            original.WriteNodeEdits(cut);
            std::string strText = cut.SaveToString();
            const std::string strOpen = std::string("<") + pName + ">";
            const size_t nStart = strText.find(strOpen) + strOpen.size();
            strText.replace(nStart, strFull.size(), strFull.substr(0, nLength));
            CCaptureConsoleApp app;
            SNodeVertexEdits read(0, 0);
            EXPECT_FALSE(ReadFromText(read, strText));
            EXPECT_TRUE(read.VertexMoves.empty());
            EXPECT_FALSE(read.m_bModified);
        }
    }
}
