/*
 * Checks the cap node by itself, with no model and no parent: its registration, property records,
 * default values, geometry parts, export and XML round trip. The tests work on a bare CCapNode and
 * fill the lip and disc meshes of its first level by hand, as nothing computes them here. Exports
 * go to a recording sink, whose batches are then compared by mesh address and order. The XML test
 * writes per-node edits from one node and reads them into another, whose name map has to be built
 * before the read.
 */
#include "nodes/cap/CCapNode.h"

#include "framework/ZelMasterXMLInterface.h"
#include "nodes/IExportGeometrySink.h"
#include "nodes/NodeTypeRegistry.h"
#include "nodes/SGeometryBatch.h"
#include "nodes/SNodeEdit.h"
#include "nodes/SNodeParameter.h"
#include "nodes/SPropertyTemplate.h"
#include "tests/support/RecordingExportSink.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

TEST(CCapNode, TypeIsRegisteredUnderItsClassName)
{
    std::unique_ptr<CNode> pNode(CreateNodeOfType(QStringLiteral("CCapNode")));
    ASSERT_NE(dynamic_cast<CCapNode*>(pNode.get()), nullptr);
    // The registry is asked for the class name "CCapNode", whereas the type key is the shorter
    // "Cap"; the two are different strings and cannot replace each other.
    EXPECT_EQ(pNode->GetTypeKey().toStdString(), "Cap");
    EXPECT_EQ(pNode->GetDisplayName().toStdString(), "Cap");
    std::unique_ptr<CNode> pClone(pNode->Clone());
    EXPECT_NE(dynamic_cast<CCapNode*>(pClone.get()), nullptr);
}

TEST(CCapNode, TemplateHoldsTheTwentyFourRecordsInGeneratorOrder)
{
    CCapNode cap;
    const std::vector<SPropertyTemplate>& aRecords = cap.GetPropertyTemplates();
    ASSERT_EQ(aRecords.size(), std::size_t(CCapNode::RECORD_COUNT));
    // Building again changes nothing.
    cap.BuildPropertyTemplate();
    EXPECT_EQ(cap.GetPropertyTemplates().size(), std::size_t(CCapNode::RECORD_COUNT));
    // The display order is a permutation of the record indices 0 to 23, not the index order
    // itself: 0 and 23 stand between 7 and 8, 21 follows 8 and 22 follows 9. A record's index
    // therefore says nothing about its place in the list.
    EXPECT_EQ(cap.GetPropertyOrder(),
              (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 0, 23, 8, 21, 9, 22, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));
    ASSERT_EQ(cap.GetSeedNames().size(), 3u);
    EXPECT_EQ(cap.GetSeedNames()[0].toStdString(), "Random Seeds:Geometry");
    EXPECT_EQ(cap.GetSeedNames()[2].toStdString(), "Random Seeds:LOD");
    EXPECT_EQ(cap.GetSeedInsertIndex(), 0);

    struct SCase
    {
        int m_nRecord;
        const char* m_szKey;
        float m_fDefault;
        bool m_bGeometryReaction;
        bool m_bNodeReaction;
    };
    // Each row checks both reaction flags, so a record that invalidates too much fails just like
    // one that invalidates too little. The ring segments of the dynamic LOD are the one row here
    // that expects neither.
    const SCase aCases[] = {
        {CCapNode::R_CAP_ANGLE, "Cap:Angle", 0.0f, true, false},
        {CCapNode::R_CAP_SLOPE, "Cap:Slope", 0.5f, true, false},
        {CCapNode::R_CAP_MATERIAL, "Cap:Material", 0.0f, false, true},
        {CCapNode::R_SEGMENTS_RINGS, "Segments:Rings", 1.0f, true, false},
        {CCapNode::R_DISPLACEMENT_AMOUNT, "Displacement:Amount", 0.25f, true, false},
        {CCapNode::R_DYNAMIC_LOD_RING_SEGMENTS, "Dynamic LOD:Ring segments", 1.0f, false, false},
        {CCapNode::R_CAP_VARIATION_SEED, "Cap:Variation seed", 15000.0f, false, true},
        {CCapNode::R_LIGHTMAP_CAP_WEIGHT, "Lightmap:Cap weight", 0.0f, false, true},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szKey);
        const SPropertyTemplate& record = aRecords[std::size_t(c.m_nRecord)];
        EXPECT_EQ(record.m_strKey.toStdString(), c.m_szKey);
        // Records of type 3 keep their default as an integer and have to be read as one; the
        // others listed here are read as floats. Converting to float loses nothing, as even 15000
        // is exact, so the plain equality below is enough.
        const float fDefault =
            record.m_nType == 3 ? float(record.m_defaultValue.GetInt()) : record.m_defaultValue.GetFloat();
        EXPECT_EQ(fDefault, c.m_fDefault);
        EXPECT_EQ(record.HasA(SPropertyTemplate::kA7InvalidateGeometry), c.m_bGeometryReaction);
        EXPECT_EQ(record.HasA(SPropertyTemplate::kA6InvalidateNode), c.m_bNodeReaction);
    }
    // The material rows carry a UV patch that lands in the node's first custom value.
    const SPropertyTemplate& material = aRecords[CCapNode::R_CAP_MATERIAL];
    EXPECT_TRUE(material.HasB(SPropertyTemplate::kB0MaterialList));
    EXPECT_TRUE(material.HasE(SPropertyTemplate::kE4UvPatchColumn));
    EXPECT_EQ(material.m_nCustomId, 0);
}

TEST(CCapNode, NewAndClonedNodesStartFromTheDefaults)
{
    CCapNode cap;
    cap.SetCustomValue(0, 3);
    EXPECT_EQ(cap.GetCustomValue(0), 3);
    // The marker of the material row's UV patch: set, the row counts as edited on this node.
    EXPECT_FALSE(cap.IsParameterOverridden(CCapNode::R_CAP_MATERIAL));
    cap.SetCustomFloat(0, 1.0f);
    EXPECT_EQ(cap.GetCustomFloat(0), 1.0f);
    EXPECT_TRUE(cap.IsParameterOverridden(CCapNode::R_CAP_MATERIAL));
    EXPECT_FALSE(cap.IsParameterOverridden(CCapNode::R_CAP_SLOPE));
    // The clone is taken from a node whose custom value is 3 and whose UV patch marker is set. It
    // must still come out with 0 in both, so cloning does not carry these per-node values over.
    std::unique_ptr<CNode> pClone(cap.Clone());
    auto* pCap = static_cast<CCapNode*>(pClone.get());
    EXPECT_EQ(pCap->GetCustomValue(0), 0);
    EXPECT_EQ(pCap->GetCustomFloat(0), 0.0f);
    EXPECT_EQ(pCap->GetCapUvArea(), -10);
    EXPECT_EQ(pCap->GetLipUvArea(), -10);
    EXPECT_FLOAT_EQ(pCap->GetHandleSize(), 1.0f);
    EXPECT_FLOAT_EQ(pCap->GetFloatSetting(CCapNode::R_CAP_SCALE), 1.0f);
    EXPECT_EQ(pCap->GetLevelCount(), 1);
}

TEST(CCapNode, PartsAndForwardedQueries)
{
    CCapNode cap;
    EXPECT_EQ(cap.GetGeometryPartName(0).toStdString(), "Branch");
    EXPECT_EQ(cap.GetGeometryPartName(1).toStdString(), "Cap");
    EXPECT_EQ(cap.GetGeometryPartName(2).toStdString(), "Error");
    // The parts are compared by address: a part buffer is the level's own mesh, not a copy. A
    // fresh node has level 0 only, so asking for level 1 gives null.
    EXPECT_EQ(cap.GetGeometryPartBuffer(0, 0), &cap.GetLevel(0)->m_sLip);
    EXPECT_EQ(cap.GetGeometryPartBuffer(1, 0), &cap.GetLevel(0)->m_sDisc);
    EXPECT_EQ(cap.GetGeometryPartBuffer(1, 1), nullptr);
    // Without a parent there is nothing to forward to.
    EXPECT_EQ(cap.GetLength(), 0.0f);
    EXPECT_EQ(cap.GetEndArea(), 0.0f);
    EXPECT_FALSE(cap.IsSubdivisionParticipant());
    EXPECT_EQ(cap.LodKind(), 1);
    cap.SetLodCount(4);
    EXPECT_EQ(cap.GetLevelCount(), 4);
    cap.SetLodCount(1);
    EXPECT_EQ(cap.GetLevelCount(), 1);
}

TEST(CCapNode, ExportSubmitsLipThenDiscAndSkipsRemovedLevels)
{
    CCapNode cap;
    // The node was never placed by a compute, so the test marks its position as valid itself.
    cap.SetState(CNode::NS_VALID_POSITION, true);
    SCapNodeGeometry& level = *cap.GetLevel(0);
    for (SSkinMesh* pMesh : {&level.m_sLip, &level.m_sDisc})
    {
        // Three vertices and three indices make the smallest mesh that holds a triangle. Their
        // contents do not matter, because the sink's batches are compared by mesh pointer.
        pMesh->ResizeVertices(3);
        pMesh->ResizeIndices(3);
    }
    CRecordingExportSink sink;
    cap.AddGeometryBatches(sink);
    ASSERT_EQ(sink.m_aBatches.size(), 2u);
    EXPECT_EQ(sink.m_aBatches[0].m_eGeometryType, int(SGeometryBatch::Branches));
    EXPECT_EQ(sink.m_aBatches[0].m_pMesh, &level.m_sLip);
    EXPECT_EQ(sink.m_aBatches[1].m_eGeometryType, int(SGeometryBatch::Caps));
    EXPECT_EQ(sink.m_aBatches[1].m_pMesh, &level.m_sDisc);

    // A lip cut into tiles goes out as its tiles.
    level.m_pLipTiles = std::make_unique<std::vector<std::unique_ptr<SSkinMesh>>>();
    // With two tiles the export has three batches: the tiles in their order, then the disc. The
    // uncut lip still has its three vertices but must not go out beside its tiles.
    for (int i = 0; i < 2; ++i)
    {
        level.m_pLipTiles->push_back(std::make_unique<SSkinMesh>());
        level.m_pLipTiles->back()->ResizeVertices(3);
        level.m_pLipTiles->back()->ResizeIndices(3);
    }
    sink.m_aBatches.clear();
    cap.AddGeometryBatches(sink);
    ASSERT_EQ(sink.m_aBatches.size(), 3u);
    EXPECT_EQ(sink.m_aBatches[0].m_pMesh, (*level.m_pLipTiles)[0].get());
    EXPECT_EQ(sink.m_aBatches[1].m_pMesh, (*level.m_pLipTiles)[1].get());

    // The meshes and tiles keep their data, so the flag alone has to hold the level back.
    level.m_bRemoved = true;
    sink.m_aBatches.clear();
    cap.AddGeometryBatches(sink);
    EXPECT_TRUE(sink.m_aBatches.empty());
}

namespace
{
// A cap whose per-node edits the test sets directly.
class CEditedCap : public CCapNode
{
public:
    void EditRecord(int nRecord, std::int32_t nValue)
    {
        // The index is taken from the vector's size before the push, which is the slot the edit
        // then lands in: 0 for the first edit, 1 for the second.
        SNodeEdit edit;
        edit.m_value.SetInt(nValue);
        GetParameters()[nRecord].m_nEditIndex = std::int16_t(m_vecEdits.size());
        m_vecEdits.push_back(edit);
    }
};
} // namespace

TEST(CCapNode, PerNodeEditsRoundTripThroughTheModelFile)
{
    CEditedCap cap;
    // Both nodes get the same base value of 2 by hand, so the final comparison of the settings
    // turns on whether the edit of 3 arrived and was linked to its record.
    cap.GetParameters()[CCapNode::R_SEGMENTS_RINGS].m_base.SetInt(2);
    cap.EditRecord(CCapNode::R_SEGMENTS_RINGS, 3);
    ZelMasterXMLInterface xml;
    xml.NewDocument("Node", "");
    cap.WriteExtraXml(xml);
    const std::string strText = xml.SaveToString();

    CEditedCap loaded;
    // The model builds the class's name map with its templates; edits are linked by key through it.
    loaded.BuildPropertyNameMap();
    loaded.GetParameters()[CCapNode::R_SEGMENTS_RINGS].m_base.SetInt(2);
    ZelMasterXMLInterface reader;
    ASSERT_TRUE(reader.LoadFromString(strText)) << strText;
    loaded.ReadExtraXml(reader);
    ASSERT_EQ(loaded.GetEdits().size(), 1u);
    EXPECT_EQ(loaded.GetEdits()[0].m_value.GetInt(), 3);
    EXPECT_TRUE(loaded.IsParameterOverridden(CCapNode::R_SEGMENTS_RINGS));
    EXPECT_FALSE(loaded.IsParameterOverridden(CCapNode::R_CAP_SLOPE));
    EXPECT_EQ(loaded.GetIntSetting(CCapNode::R_SEGMENTS_RINGS), cap.GetIntSetting(CCapNode::R_SEGMENTS_RINGS));
}
