/*
 * Checks the XML form of a node's extra data, both by writing and reading it back and by reading
 * hand-made documents. Round trips write one node and read the text into a fresh one, so a value
 * can arrive through the text alone. The hand-made documents hold absent elements, older layouts,
 * and counts that do not fit their payload. Damaged data must be dropped and reported, with the
 * rest of the node still usable.
 */
#include "framework/ZelBezierSpline.h"
#include "framework/ZelMasterXMLInterface.h"
#include "nodes/SHandDrawnRecord.h"
#include "nodes/SNodeFreehandData.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/nodes/TestNode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The document root is the same "Extra" that Document() writes, so both kinds of text go through
// the same reader.
std::string WriteExtra(CTestNode& node)
{
    ZelMasterXMLInterface xml;
    xml.NewDocument("Extra", "");
    node.WriteExtraXml(xml);
    return xml.SaveToString();
}

// A failed ASSERT leaves just this helper, not the test that called it, so the caller goes on with
// a node that was not read.
void ReadExtra(CTestNode& node, const std::string& strText)
{
    ZelMasterXMLInterface xml;
    ASSERT_TRUE(xml.LoadFromString(strText));
    node.ReadExtraXml(xml);
}

// Encodes raw memory, so the payloads follow the byte layout of the float arrays handed in.
std::string Base64(const void* pBytes, size_t nLength)
{
    std::string strText;
    Base64Encode(pBytes, nLength, strText);
    return strText;
}

std::string Document(const std::string& strBody)
{
    return "<?xml version=\"1.0\"?><Extra>" + strBody + "</Extra>";
}
} // namespace

// The offset is stored as the bit pattern of the float, written as an integer, so reading it back
// loses no precision.
TEST(CNodeFileData, EditOffsetIsWrittenAsTheFloatBitsAndReadBack)
{
    CTestNode node;
    node.SetCommonEdit(CNode::CE_X, 0.5f);
    const std::string strText = WriteExtra(node);
    // 0.5f has the bits 0x3F000000, which is 1056964608 in decimal.
    EXPECT_NE(strText.find("offset=\"1056964608\""), std::string::npos);
    EXPECT_NE(strText.find("<x index=\"0\""), std::string::npos);

    CTestNode copy;
    ReadExtra(copy, strText);
    ASSERT_EQ(copy.GetEdits().size(), 1u);
    EXPECT_EQ(copy.GetEdits()[0].m_value.GetFloat(), 0.5f);
    EXPECT_EQ(copy.GetCommonEditIndex(CNode::CE_X), 0);
    EXPECT_EQ(copy.GetCommonEditIndex(CNode::CE_Y), -1);
}

// An index means nothing without its edit, so the stray index 3 is not written either. The flags
// do not depend on edits and are still written.
TEST(CNodeFileData, NodeWithoutEditsWritesNeitherEditsNorIndices)
{
    CTestNode node;
    node.m_anCommonEditIndex[CNode::CE_Z] = 3;
    const std::string strText = WriteExtra(node);
    EXPECT_EQ(strText.find("<Edits"), std::string::npos);
    EXPECT_EQ(strText.find("<Indices"), std::string::npos);
    EXPECT_NE(strText.find("<m_bAllowForces>true</m_bAllowForces>"), std::string::npos);
}

// A constant-zero curve comes back as no curve at all, while the edit that held it keeps its
// place, so the second edit is still entry 1.
TEST(CNodeFileData, ConstantZeroProfileIsNotWrittenButOthersRoundTrip)
{
    CTestNode node;
    node.SetCommonEdit(CNode::CE_X, 1.0f);
    node.SetCommonEdit(CNode::CE_Y, 2.0f);
    node.m_vecEdits[0].m_pCurve = std::make_unique<ZelBezierSpline>();
    // Preset 2 is the constant-zero curve.
    node.m_vecEdits[0].m_pCurve->SetPreset(2);
    node.m_vecEdits[1].m_pCurve = std::make_unique<ZelBezierSpline>(0.25f, 0.1f, 0.75f, 0.1f);
    node.m_vecEdits[1].m_nOverride = SNodeEdit::knOverrideOff;

    CTestNode copy;
    ReadExtra(copy, WriteExtra(node));
    ASSERT_EQ(copy.GetEdits().size(), 2u);
    EXPECT_EQ(copy.GetEdits()[0].m_pCurve, nullptr);
    ASSERT_NE(copy.GetEdits()[1].m_pCurve, nullptr);
    EXPECT_TRUE(*copy.GetEdits()[1].m_pCurve == *node.m_vecEdits[1].m_pCurve);
    EXPECT_EQ(copy.GetEdits()[1].m_nOverride, SNodeEdit::knOverrideOff);
}

// With one edit in the list, 0 is the sole valid index. The y entry points at 1 and falls back to
// -1 with a report, and the unknown tag does not disturb the entries beside it.
TEST(CNodeFileData, CommonIndexBeyondTheEditsIsDroppedAndReported)
{
    CCaptureConsoleApp app;
    CTestNode node;
    ReadExtra(node, Document("<Edits><Edit offset=\"1\"/></Edits><Indices><x index=\"0\"/><y index=\"1\"/>"
                             "<Z index=\"0\"/><unknown index=\"0\"/></Indices>"));
    EXPECT_EQ(node.GetCommonEditIndex(CNode::CE_X), 0);
    EXPECT_EQ(node.GetCommonEditIndex(CNode::CE_Y), -1);
    // The tag is an upper-case Z, beside lower-case x and y, and it is still read as CE_Z.
    EXPECT_EQ(node.GetCommonEditIndex(CNode::CE_Z), 0);
    EXPECT_NE(app.TakeText().find("Node edit index out of range for 'y'.  Edit removed."), std::string::npos);
}

// An absent element leaves the current value in place, so the allow-forces bit stays on. The text
// "TRUE" in capitals counts as true.
TEST(CNodeFileData, FlagsKeepTheirValueWhenAbsentAndAreReadWhenPresent)
{
    CTestNode node;
    node.SetState(CNode::NS_DELETED, false);
    ReadExtra(node, Document("<m_bDeleted>TRUE</m_bDeleted><m_nAnchorIndex>7</m_nAnchorIndex>"));
    EXPECT_TRUE(node.TestState(CNode::NS_DELETED));
    EXPECT_TRUE(node.TestState(CNode::NS_ALLOW_FORCES));
    EXPECT_EQ(node.m_nAnchorIndex, 7);
}

// The record has two points but four control point styles, so each list has to keep its own
// length.
TEST(CNodeFileData, HandDrawnRecordAndStartValuesRoundTrip)
{
    CTestNode node;
    node.m_pHandDrawn = std::make_unique<SHandDrawnRecord>();
    node.m_pHandDrawn->m_vHandDrawnPoints = {SVector3(1.0f, 2.0f, 3.0f), SVector3(-4.0f, 0.5f, 6.0f)};
    node.m_pHandDrawn->m_vControlPointStyles = {0, 2, 1, 2};
    node.m_pHandDrawn->m_vecOffset = SVector3(0.0f, 0.0f, 9.0f);
    node.m_pHandDrawn->m_bAllowFirstControlPointToMove = true;
    node.m_fAbsoluteStartPercent = 0.375f;
    // Lies above 2147483647, so it survives just if the seed is read as an unsigned number.
    node.SetSeedId(4000000000u);

    CTestNode copy;
    ReadExtra(copy, WriteExtra(node));
    ASSERT_NE(copy.GetHandDrawnRecord(), nullptr);
    const SHandDrawnRecord& record = *copy.GetHandDrawnRecord();
    ASSERT_EQ(record.m_vHandDrawnPoints.size(), 2u);
    EXPECT_EQ(record.m_vHandDrawnPoints[1].x, -4.0f);
    EXPECT_EQ(record.m_vHandDrawnPoints[1].z, 6.0f);
    EXPECT_EQ(record.m_vControlPointStyles, (std::vector<std::int32_t>{0, 2, 1, 2}));
    EXPECT_EQ(record.m_vecOffset.z, 9.0f);
    EXPECT_TRUE(record.m_bAllowFirstControlPointToMove);
    EXPECT_EQ(copy.m_fAbsoluteStartPercent, 0.375f);
    EXPECT_EQ(copy.GetSeedId(), 4000000000u);
}

// The reader must compare the count with the bytes that arrived. One point takes 12 bytes, or 16
// Base64 characters, so cuts of 0, 1, 8 and 15 are too short for a count of 1, and the full 16 are
// too short for a count of 2.
TEST(CNodeFileData, HandDrawnCountBeyondItsPayloadIsRefused)
{
    CCaptureConsoleApp app;
    const float afPoint[3] = {1.0f, 2.0f, 3.0f};
    const std::string strPayload = Base64(afPoint, sizeof(afPoint));
    struct SCase
    {
        const char* m_pCount;
        size_t m_nCut;
    };
    const SCase aCases[] = {{"1", 0}, {"1", 1}, {"1", 8}, {"1", 15}, {"2", 16}, {"2147483647", 16}, {"-1", 16}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(std::string(c.m_pCount) + " " + std::to_string(c.m_nCut));
        CTestNode node;
        node.m_pHandDrawn = std::make_unique<SHandDrawnRecord>();
        // A point already in the record shows whether a refused list leaves the old one untouched.
        node.m_pHandDrawn->m_vHandDrawnPoints = {SVector3(7.0f, 7.0f, 7.0f)};
        ReadExtra(node, Document(std::string("<HandDrawn><NumHandDrawnPoints>") + c.m_pCount +
                                 "</NumHandDrawnPoints><HandDrawnPoints>" + strPayload.substr(0, c.m_nCut) +
                                 "</HandDrawnPoints></HandDrawn>"));
        ASSERT_NE(node.GetHandDrawnRecord(), nullptr);
        const std::vector<SVector3>& aPoints = node.GetHandDrawnRecord()->m_vHandDrawnPoints;
        // A negative count is handled differently: it empties the list instead of keeping the old
        // point.
        if (std::string(c.m_pCount) == "-1")
        {
            EXPECT_TRUE(aPoints.empty());
            continue;
        }
        ASSERT_EQ(aPoints.size(), 1u);
        EXPECT_EQ(aPoints[0].x, 7.0f);
    }
    // Looked for once after the loop, so it shows that at least one of the cases was reported.
    EXPECT_NE(app.TakeText().find("'HandDrawnPoints' is damaged or truncated"), std::string::npos);
}

// Unlike the single flags, a missing FreeHand element is meaningful: it removes the data the node
// already has.
TEST(CNodeFileData, AbsentFreeHandRemovesTheFreehandData)
{
    CTestNode node;
    node.m_pFreehand = std::make_unique<SNodeFreehandData>();
    ReadExtra(node, Document(""));
    EXPECT_EQ(node.GetFreehandData(), nullptr);
}

// Fills different parts of the freehand data with values unlike the defaults, so a field lost on
// the way shows up.
TEST(CNodeFileData, FreehandBendsSpotsTrimAndLayersRoundTrip)
{
    CTestNode node;
    node.m_pFreehand = std::make_unique<SNodeFreehandData>();
    SNodeFreehandData& data = *node.m_pFreehand;
    SFreehandBend bend;
    bend.m_fCurvature = 0.25f;
    bend.m_bShift = true;
    bend.m_vecBendPos = SVector3(1.0f, 2.0f, 3.0f);
    data.m_aBends = {bend, bend};
    // One past the last of the two bends; the reader must keep it and not clamp it to 1.
    data.m_nCurrentBendIndex = 2;
    data.m_aSpots.resize(2);
    data.m_aSpots[1].m_uClickPlace = 5;
    data.m_aSpots[1].m_nAnchorIndex = -3;
    data.m_aSpots[1].m_uOverride = 1;
    data.m_nTrimStyle = 2;
    data.m_fTrimDistance = 4.5f;
    SRamChunk& red = data.m_aLayers[SNodeFreehandData::LAYER_RED];
    red.m_nWidth = 2;
    red.m_nHeight = 3;
    red.m_pData = std::make_unique<float[]>(6);
    // The last of the 2 by 3 texels, so a layer cut short would lose it.
    red.m_pData[5] = 0.75f;
    red.m_bWasClear = false;

    CTestNode copy;
    ReadExtra(copy, WriteExtra(node));
    ASSERT_NE(copy.GetFreehandData(), nullptr);
    const SNodeFreehandData& read = *copy.GetFreehandData();
    ASSERT_EQ(read.m_aBends.size(), 2u);
    EXPECT_EQ(read.m_nCurrentBendIndex, 2);
    EXPECT_EQ(read.m_aBends[1].m_fCurvature, 0.25f);
    EXPECT_TRUE(read.m_aBends[1].m_bShift);
    EXPECT_EQ(read.m_aBends[1].m_vecBendPos.y, 2.0f);
    ASSERT_EQ(read.m_aSpots.size(), 2u);
    EXPECT_EQ(read.m_aSpots[1].m_uClickPlace, 5u);
    EXPECT_EQ(read.m_aSpots[1].m_nAnchorIndex, -3);
    EXPECT_EQ(read.m_aSpots[1].m_uOverride, 1);
    EXPECT_EQ(read.m_nTrimStyle, 2);
    EXPECT_EQ(read.m_fTrimDistance, 4.5f);
    const SRamChunk& readRed = read.m_aLayers[SNodeFreehandData::LAYER_RED];
    ASSERT_TRUE(readRed.HasData());
    EXPECT_EQ(readRed.m_nWidth, 2);
    EXPECT_EQ(readRed.m_nHeight, 3);
    EXPECT_EQ(readRed.m_pData[5], 0.75f);
    EXPECT_FALSE(readRed.m_bWasClear);
    // A layer without data stays without it and is not created by reading its neighbour.
    EXPECT_FALSE(read.m_aLayers[SNodeFreehandData::LAYER_GREEN].HasData());
}

// A short spot record is accepted: its first two floats become position and angle, and the fields
// it lacks take the defaults of a new spot, such as 0.3 for the first and second values.
TEST(CNodeFileData, OldTwelveByteSpotsTakeNewSpotDefaults)
{
    const float afOld[3] = {0.5f, 0.25f, 0.0f};
    CTestNode node;
    ReadExtra(node, Document("<FreeHand><Clicks><NumClicks>1</NumClicks><Spots>" + Base64(afOld, sizeof(afOld)) +
                             "</Spots></Clicks></FreeHand>"));
    ASSERT_NE(node.GetFreehandData(), nullptr);
    ASSERT_EQ(node.GetFreehandData()->m_aSpots.size(), 1u);
    const SClickSpot& spot = node.GetFreehandData()->m_aSpots[0];
    EXPECT_EQ(spot.m_fPosition, 0.5f);
    EXPECT_EQ(spot.m_fAngle, 0.25f);
    EXPECT_EQ(spot.m_fFirstValue, 0.3f);
    EXPECT_EQ(spot.m_fSecondValue, 0.3f);
    EXPECT_EQ(spot.m_nAnchorIndex, 0);
    EXPECT_EQ(spot.m_uOverride, 0);
}

// This flag is written as 1 inside a layer, whereas the flags of the node are written as the word
// true.
TEST(CNodeFileData, WasClearIsReadAsAnInteger)
{
    const float afTexel[1] = {0.5f};
    CTestNode node;
    ReadExtra(node, Document("<FreeHand><PaintRed><m_nWidth>1</m_nWidth><m_nHeight>1</m_nHeight>"
                             "<m_bWasClear>1</m_bWasClear><m_pData>" +
                             Base64(afTexel, sizeof(afTexel)) + "</m_pData></PaintRed></FreeHand>"));
    const SRamChunk& red = node.GetFreehandData()->m_aLayers[SNodeFreehandData::LAYER_RED];
    EXPECT_TRUE(red.m_bWasClear);
    ASSERT_TRUE(red.HasData());
    EXPECT_EQ(red.m_pData[0], 0.5f);
}

// The payload holds one texel, or 4 bytes, so the sizes must not be multiplied in 32 bits. There
// 65536 times 65536 wraps to 0, and 2147483647 squared wraps to 1, which would match the payload
// exactly.
TEST(CNodeFileData, LayerSizeBeyondItsPayloadIsRefused)
{
    CCaptureConsoleApp app;
    const float afTexel[1] = {0.5f};
    const char* const apSizes[] = {"<m_nWidth>2</m_nWidth><m_nHeight>1</m_nHeight>",
                                   "<m_nWidth>65536</m_nWidth><m_nHeight>65536</m_nHeight>",
                                   "<m_nWidth>2147483647</m_nWidth><m_nHeight>2147483647</m_nHeight>"};
    for (const char* pSize : apSizes)
    {
        SCOPED_TRACE(pSize);
        CTestNode node;
        ReadExtra(node, Document(std::string("<FreeHand><PaintRed>") + pSize + "<m_pData>" +
                                 Base64(afTexel, sizeof(afTexel)) + "</m_pData></PaintRed></FreeHand>"));
        // Just the layer is refused; the freehand data around it still exists.
        EXPECT_FALSE(node.GetFreehandData()->m_aLayers[SNodeFreehandData::LAYER_RED].HasData());
    }
    EXPECT_NE(app.TakeText().find("'PaintRed' is damaged or truncated"), std::string::npos);
}

// The short text AAAA decodes to 3 bytes, far from the spots claimed, and the vertex edits carry
// no editors at all. Both lists stay empty, and each one is reported under its own name.
TEST(CNodeFileData, HugeSpotAndVertexEditCountsAreRefused)
{
    CCaptureConsoleApp app;
    CTestNode node;
    ReadExtra(node, Document("<FreeHand><VertexEdits><NumSkins>2147483647</NumSkins><NumLods>2147483647</NumLods>"
                             "</VertexEdits><Clicks><NumClicks>2147483647</NumClicks><Spots>AAAA</Spots></Clicks>"
                             "</FreeHand>"));
    ASSERT_NE(node.GetFreehandData(), nullptr);
    EXPECT_TRUE(node.GetFreehandData()->m_aSpots.empty());
    EXPECT_TRUE(node.GetFreehandData()->m_aVertexEdits.empty());
    const std::string strText = app.TakeText();
    EXPECT_NE(strText.find("'Spots' is damaged"), std::string::npos);
    EXPECT_NE(strText.find("'VertexEdits' is damaged"), std::string::npos);
}

// A damaged entry is dropped alone. Five moves would need 60 bytes, but skin 1 carries the same 12
// bytes that are enough for the single move of skin 0.
TEST(CNodeFileData, VertexEditsThatFailToReadAreDroppedNotKeptHalfRead)
{
    CCaptureConsoleApp app;
    const float afMove[3] = {1.0f, 2.0f, 3.0f};
    const std::string strMove = Base64(afMove, sizeof(afMove));
    CTestNode node;
    // Skin 0 is sound; skin 1 claims five moves but carries one.
    ReadExtra(node, Document("<FreeHand><VertexEdits><NumSkins>2</NumSkins><NumLods>1</NumLods><Editors>"
                             "<Editor><Skin>0</Skin><Lod>0</Lod><NumEdits>1</NumEdits><VertexMoves>" +
                             strMove +
                             "</VertexMoves></Editor>"
                             "<Editor><Skin>1</Skin><Lod>0</Lod><NumEdits>5</NumEdits><VertexMoves>" +
                             strMove + "</VertexMoves></Editor></Editors></VertexEdits></FreeHand>"));
    ASSERT_NE(node.GetFreehandData(), nullptr);
    const auto& aEdits = node.GetFreehandData()->m_aVertexEdits;
    // The table keeps its full shape of two skins by one LOD, indexed by skin first, and the
    // damaged entry is left as a null pointer. Code that walks the table has to expect such gaps.
    ASSERT_EQ(aEdits.size(), 2u);
    ASSERT_EQ(aEdits[0].size(), 1u);
    ASSERT_EQ(aEdits[1].size(), 1u);
    ASSERT_NE(aEdits[0][0], nullptr);
    ASSERT_EQ(aEdits[0][0]->VertexMoves.size(), 1u);
    EXPECT_EQ(aEdits[0][0]->VertexMoves[0].y, 2.0f);
    EXPECT_EQ(aEdits[1][0], nullptr);
    EXPECT_NE(app.TakeText().find("Vertex edits of skin 1, LOD 0 are damaged at \"NumEdits\""), std::string::npos);
}
