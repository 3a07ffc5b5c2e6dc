/*
 * Exercises a leaf node without placing it: its identity and property templates, the choice of
 * geometry id, its extra XML data, and which properties it shows or treats as buttons. The XML
 * tests pass a leaf through WriteLeaf and feed the text, or a handmade document from LodsDocument,
 * to ReadLeaf. Because no parent or ComputeSpine is involved, tests that need a placed leaf set
 * NS_VALID_POSITION by hand. Target leaves often start with values that differ from the expected
 * ones, so that a read which changes nothing cannot pass.
 */
#include "nodes/leaf/CLeafNode.h"

#include "framework/SMeshVertex.h"
#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelProperty.h"
#include "nodes/NodeTypes.h"
#include "nodes/SPropertyTemplate.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/nodes/leaf/LegacyLeafTestNodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using LegacyLeafTests::CTestLegacyLeaf;
using R = CLeafNode;

namespace
{
// WriteExtraXml adds its elements to a document that is already open, so a root element is created
// first.
std::string WriteLeaf(CLeafNode& leaf)
{
    ZelMasterXMLInterface xml;
    xml.NewDocument("Node", "");
    leaf.WriteExtraXml(xml);
    return xml.SaveToString();
}

// A failed ASSERT returns only from this helper: the test is marked as failed but runs on with the
// leaf unread.
void ReadLeaf(CLeafNode& leaf, const std::string& strText)
{
    ZelMasterXMLInterface xml;
    ASSERT_TRUE(xml.LoadFromString(strText));
    leaf.ReadExtraXml(xml);
}

// Wraps a fragment in the same root element that WriteLeaf uses, so ReadExtraXml finds its
// elements at the level it expects.
std::string LodsDocument(const std::string& strLods)
{
    return "<?xml version=\"1.0\"?><Node>" + strLods + "</Node>";
}
} // namespace

TEST(CLeafNode, AnswersItsIdentityAndTemplate)
{
    CLeafNode leaf;
    EXPECT_EQ(leaf.GetTypeKey(), QStringLiteral("Leaf"));
    EXPECT_EQ(leaf.GetDisplayName(), QStringLiteral("Leaf"));
    EXPECT_EQ(leaf.GetClassId(), GuidFromBytes({0x12, 0x7b, 0xe9, 0x19, 0x4d, 0x87, 0x6d, 0x4b, 0xbb, 0x26, 0xf6, 0x6d,
                                               0x42, 0x5c, 0x98, 0x30}));
    EXPECT_EQ(leaf.GetGeneratorClassId(), GuidFromBytes({0xdc, 0x32, 0x6d, 0xff, 0x7c, 0x3d, 0x70, 0x4b, 0xbd, 0x94,
                                                         0xb5, 0xd7, 0x65, 0x31, 0x4a, 0x4a}));
    EXPECT_EQ(leaf.GetSeedNames(), (std::vector<QString>{QStringLiteral("Random Seeds:Placement"),
                                                         QStringLiteral("Random Seeds:Skin"),
                                                         QStringLiteral("Random Seeds:Level of detail")}));
    // The count has to match before records are looked up by their enum value.
    ASSERT_EQ(leaf.GetPropertyTemplates().size(), std::size_t(R::RECORD_COUNT));
    // The order is sorted as a copy and must then read 0, 1, 2 and so on. A missing or doubled
    // record would shift the values after it and fail the comparison.
    std::vector<int> anOrder = leaf.GetPropertyOrder();
    std::sort(anOrder.begin(), anOrder.end());
    for (int i = 0; i < R::RECORD_COUNT; ++i)
        EXPECT_EQ(anOrder[std::size_t(i)], i);
    EXPECT_EQ(leaf.GetPropertyOrder().front(), R::R_PLACEMENT_WELD);
    EXPECT_EQ(leaf.GetPropertyOrder().back(), R::R_LIGHTMAP_WEIGHT);
}

TEST(CLeafNode, TemplateRecordsCarryTheirKeysDefaultsSeedsAndReactions)
{
    // One record's expected template. A seed of -1 means that the record draws on no seed slot,
    // and m_bPlaces tells whether a change invalidates the node's placement and not just its
    // geometry.
    struct SCase
    {
        int m_nRecord;
        const char* m_szKey;
        float m_fDefault;
        int m_nSeed;
        bool m_bPlaces;
        bool m_bSpline;
    };
    const SCase aCases[] = {
        {R::R_LEAVES_SIZE, "Leaves:Size", 4.0f, 1, false, true},
        {R::R_PLACEMENT_MAX_DISTANCE, "Placement:Max distance", 4.0f, 0, true, true},
        {R::R_PLACEMENT_ANGLE, "Placement:Angle", 0.35f, 0, true, true},
        {R::R_LOD_KEEP, "Level of Detail:Keep", 0.25f, 2, false, true},
        {R::R_LOD_SIZE_INFLUENCE, "Level of Detail:Size influence", 0.0f, -1, false, false},
        {R::R_LOD_FUZZINESS, "Level of Detail:Fuzziness", 0.5f, 2, false, true},
        {R::R_WIND_SCALAR, "Wind:Scalar", 1.0f, 1, false, true},
        {R::R_LIGHTMAP_WEIGHT, "Lightmap:Weight", 0.0f, 1, true, true},
        {R::R_PLACEMENT_UNIFY_ORIENTATION, "Placement:Unify orientation", 0.0f, -1, true, false},
    };
    const std::vector<SPropertyTemplate>& aRecords = CLeafNode().GetPropertyTemplates();
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szKey);
        const SPropertyTemplate& record = aRecords[std::size_t(c.m_nRecord)];
        EXPECT_EQ(record.m_strKey, QLatin1String(c.m_szKey));
        // Only real records have their default compared; for a row of another type the number in
        // the table is ignored.
        if (record.m_nType == PT_REAL)
        {
            EXPECT_FLOAT_EQ(record.m_defaultValue.GetFloat(), c.m_fDefault);
        }
        EXPECT_EQ(record.m_nSeedSlot, c.m_nSeed);
        EXPECT_EQ(record.HasA(SPropertyTemplate::kA6InvalidateNode), c.m_bPlaces);
        // A change to any record in the table has to trigger some recompute, of the node or of its
        // geometry, or the edit would have no visible effect.
        EXPECT_TRUE(record.HasA(SPropertyTemplate::kA6InvalidateNode) ||
                    record.HasA(SPropertyTemplate::kA7InvalidateGeometry));
        EXPECT_EQ(record.IsSplineRecord(), c.m_bSpline);
    }
    // The type table starts every row at the built-in leaf and keeps the geometry in column 0.
    const SPropertyTemplate& type = aRecords[R::R_LEAVES_TYPE];
    EXPECT_TRUE(type.HasB(SPropertyTemplate::kB1Multi) && type.HasB(SPropertyTemplate::kB2GeometryColumn) &&
                type.HasB(SPropertyTemplate::kB4SimpleLeaf));
    EXPECT_EQ(type.m_nCustomId, 0);
    EXPECT_EQ(aRecords[R::R_MESHES_ORIENTATION].m_astrEnumNames,
              (QStringList{QStringLiteral("Default"), QStringLiteral("Sky sensitive"), QStringLiteral("Camera facing")}));
    EXPECT_FALSE(aRecords[R::R_MESHES_FACE_CAMERA].HasD(SPropertyTemplate::kD0Saved));
}

TEST(CLeafNode, GeometryOverrideResolvesAgainstTheGeneratedId)
{
    // Pairs of override and resulting id, with 7 as the generated id. An override of 0 means none
    // and yields 7, -1 selects the built-in leaf with id 0, and other values such as -2 and 12
    // pass through unchanged.
    const std::pair<std::int32_t, std::int32_t> aCases[] = {{0, 7}, {-1, 0}, {-2, -2}, {12, 12}};
    for (const auto& [nOverride, nExpected] : aCases)
    {
        CLeafNode leaf;
        leaf.SetCustomValue(0, 7);
        leaf.SetCustomFloat(0, float(nOverride));
        EXPECT_EQ(leaf.GetGeometryId(), nExpected) << nOverride;
        // With no override in place there is no edit on column 0, so the column is exempt; the
        // column index -1 is exempt whatever the override.
        EXPECT_EQ(leaf.IsEditExempt(0), nOverride == 0);
        EXPECT_TRUE(leaf.IsEditExempt(-1));
        // The override sits beside the generated id and must not overwrite it, or clearing the
        // override could not bring the 7 back.
        EXPECT_EQ(leaf.GetCustomValue(0), 7);
    }
}

TEST(CLeafNode, DocumentDataRoundTrips)
{
    CTestLegacyLeaf leaf;
    leaf.SetState(CNode::NS_VALID_POSITION, true);
    leaf.m_vecCollisionOffset = SVector3(1.5f, -2.0f, 0.25f);
    leaf.m_nGeometryOverride = 9;
    // The wind group is held from 0 but written from 1, so a value of 1 appears in the text as 2.
    leaf.SetInt(R::R_WIND_GROUP, 1);
    // Level 0 deliberately gets no mesh and level 1 a single triangle, which covers both forms of
    // a level in one document.
    leaf.m_aLodMeshes.resize(2);
    leaf.m_aLodMeshes[1].m_pMesh = std::make_unique<SSkinMesh>();
    SSkinMesh& mesh = *leaf.m_aLodMeshes[1].m_pMesh;
    mesh.ResizeVertices(3);
    mesh.ResizeIndices(3);
    for (std::uint32_t i = 0; i < 3; ++i)
    {
        // X differs for each vertex, so a read that mixes up or repeats vertices shows: vertex 2
        // must come back as (2, 1, 2).
        mesh.m_pVertices[i].m_vecPosition = SVector3(float(i), 1.0f, 2.0f);
        mesh.m_pIndices[i] = i;
    }

    const std::string strText = WriteLeaf(leaf);
    EXPECT_NE(strText.find("<WindGroup>2</WindGroup>"), std::string::npos);
    EXPECT_NE(strText.find("<AltOffset>9</AltOffset>"), std::string::npos);
    EXPECT_NE(strText.find("<LODs Count=\"2\">"), std::string::npos);

    CTestLegacyLeaf copy;
    ReadLeaf(copy, strText);
    EXPECT_EQ(copy.GetCollisionOffset(), SVector3(1.5f, -2.0f, 0.25f));
    EXPECT_FALSE(copy.IsCulled());
    EXPECT_EQ(copy.m_nGeometryOverride, 9);
    // The size is checked first because the lines below index both levels.
    ASSERT_EQ(copy.GetLodRecords().size(), 2u);
    // A level that was written without a mesh comes back with an empty one.
    ASSERT_NE(copy.GetLodRecords()[0].m_pMesh, nullptr);
    EXPECT_EQ(copy.GetLodRecords()[0].m_pMesh->m_uiNumVertices, 0u);
    ASSERT_NE(copy.GetLodRecords()[1].m_pMesh, nullptr);
    const SSkinMesh& read = *copy.GetLodRecords()[1].m_pMesh;
    ASSERT_EQ(read.m_uiNumVertices, 3u);
    ASSERT_EQ(read.m_uiNumIndices, 3u);
    EXPECT_EQ(read.m_pVertices[2].m_vecPosition, SVector3(2.0f, 1.0f, 2.0f));
    // Reading invalidates the node, so the next compute places it anew.
    EXPECT_TRUE(copy.TestState(CNode::NS_STRUCTURE_DIRTY));
}

TEST(CLeafNode, NoOverrideWritesNoAltOffsetAndReadsBackAsNone)
{
    CTestLegacyLeaf leaf;
    leaf.SetState(CNode::NS_VALID_POSITION, true);
    const std::string strText = WriteLeaf(leaf);
    // An override of 0 is expressed by leaving the element out, unlike the wind group, whose
    // default of 0 is still written, as 1.
    EXPECT_EQ(strText.find("AltOffset"), std::string::npos);
    EXPECT_NE(strText.find("<WindGroup>1</WindGroup>"), std::string::npos);
    CTestLegacyLeaf copy;
    // The copy starts with an override of 4, so the missing element has to reset it to 0 and not
    // leave it alone.
    copy.m_nGeometryOverride = 4;
    ReadLeaf(copy, strText);
    EXPECT_EQ(copy.m_nGeometryOverride, 0);
}

TEST(CLeafNode, CulledOrInactiveLeafWritesOnlyItsCollisionData)
{
    CTestLegacyLeaf leaf;
    // The position is valid, so being culled is the only reason for the leaf to leave out its
    // remaining data.
    leaf.SetState(CNode::NS_VALID_POSITION, true);
    leaf.SetCulled(true);
    // A level record is present, so a missing LODs element cannot be explained by an empty list.
    leaf.m_aLodMeshes.resize(1);
    const std::string strText = WriteLeaf(leaf);
    EXPECT_NE(strText.find("<Culled>true</Culled>"), std::string::npos);
    EXPECT_EQ(strText.find("WindGroup"), std::string::npos);
    EXPECT_EQ(strText.find("LODs"), std::string::npos);
    CTestLegacyLeaf copy;
    ReadLeaf(copy, strText);
    EXPECT_TRUE(copy.IsCulled());
}

TEST(CLeafNode, DamagedCollisionOffsetKeepsTheCurrentOne)
{
    // None of these texts yields a complete offset. The leaf starts with a non-zero vector, so
    // both a reset to zero and a partly overwritten vector would be noticed.
    for (const char* szOffset : {"AAAA", "!!!!!!!!!!!!!!!!", ""})
    {
        CTestLegacyLeaf leaf;
        leaf.m_vecCollisionOffset = SVector3(1.0f, 2.0f, 3.0f);
        ReadLeaf(leaf, LodsDocument(std::string("<Collision><CollisionOffset>") + szOffset +
                                    "</CollisionOffset></Collision>"));
        EXPECT_EQ(leaf.GetCollisionOffset(), SVector3(1.0f, 2.0f, 3.0f)) << szOffset;
    }
}

TEST(CLeafNode, LodCountFromAFileIsCappedByTheLodsItHolds)
{
    struct SCase
    {
        const char* m_szLods;
        std::size_t m_uExpected;
    };
    // A skin with zero vertices is enough to make a level receive a mesh object, which the last
    // part of the test looks for.
    const std::string strMesh = "<LeafMeshSkin><m_uiNumVertices>0</m_uiNumVertices></LeafMeshSkin>";
    // The list takes the smaller of Count and the number of LOD children. A count of 1 with two
    // LODs gives 1, while a huge count with two LODs gives 2. A negative or absent count gives 0,
    // and children with another name are not counted. A LOD with level 5 still counts towards the
    // size although its level does not fit.
    const SCase aCases[] = {
        // A count no file could fill does not size the list.
        {"<LODs Count=\"2000000000\"><LOD Level=\"0\"/><LOD Level=\"1\"/></LODs>", 2},
        {"<LODs Count=\"-5\"><LOD Level=\"0\"/></LODs>", 0},
        {"<LODs Count=\"3\"><LOD Level=\"0\"/><LOD Level=\"1\"/><LOD Level=\"2\"/></LODs>", 3},
        {"<LODs Count=\"1\"><LOD Level=\"0\"/><LOD Level=\"1\"/></LODs>", 1},
        {"<LODs Count=\"2\"><LOD Level=\"5\"/></LODs>", 1},
        {"<LODs Count=\"2\"><Other/><Other/></LODs>", 0},
        {"<LODs><LOD Level=\"0\"/></LODs>", 0},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szLods);
        CTestLegacyLeaf leaf;
        // Four records are in place beforehand, so the read has to replace the old list, even
        // where the result is 0.
        leaf.m_aLodMeshes.resize(4);
        ReadLeaf(leaf, LodsDocument(c.m_szLods));
        EXPECT_EQ(leaf.GetLodRecords().size(), c.m_uExpected);
    }

    // A level outside the count, or none, is skipped; entries without a "LOD" stay empty.
    CTestLegacyLeaf leaf;
    // Two LODs and a count of 2 give two entries. The first LOD fills entry 1, and the second has
    // no Level, so its mesh is dropped and entry 0 keeps a null pointer.
    ReadLeaf(leaf, LodsDocument("<LODs Count=\"2\"><LOD Level=\"1\">" + strMesh + "</LOD><LOD>" + strMesh +
                                "</LOD></LODs>"));
    ASSERT_EQ(leaf.GetLodRecords().size(), 2u);
    EXPECT_EQ(leaf.GetLodRecords()[0].m_pMesh, nullptr);
    EXPECT_NE(leaf.GetLodRecords()[1].m_pMesh, nullptr);
}

TEST(CLeafNode, OwnEditPropertiesFollowOrientationAndLightingStyle)
{
    struct SCase
    {
        std::int32_t m_nOrientation;
        std::int32_t m_nGlobalStyle;
        const char* m_szKey;
        bool m_bShown;
    };
    // Orientation 2, camera facing, hides Hang, Alignment and the sky sensitivity. Global style 0
    // shows the reference and style 1 the anchor in its place. The rows for Keep, Max distance and
    // Number of children expect them to be hidden even with both settings at 0.
    const SCase aCases[] = {
        {0, 0, "Meshes:Hang", true},
        {2, 0, "Meshes:Hang", false},
        {2, 0, "Meshes:Alignment", false},
        {1, 0, "Meshes:Sensitivity:Sky", true},
        {2, 0, "Meshes:Sensitivity:Sky", false},
        {0, 0, "Lighting:Global reference", true},
        {0, 1, "Lighting:Global reference", false},
        {0, 1, "Lighting:Global anchor", true},
        {0, 0, "Level of Detail:Keep", false},
        {0, 0, "Placement:Max distance", false},
        {0, 0, "Common:Number of children", false},
        {0, 0, "Leaves:Size", true},
    };
    CCaptureConsoleApp app;
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szKey);
        CTestLegacyLeaf leaf;
        leaf.SetInt(R::R_MESHES_ORIENTATION, c.m_nOrientation);
        leaf.SetInt(R::R_LIGHTING_GLOBAL_STYLE, c.m_nGlobalStyle);
        // The filter under test applies while the node's own properties are being edited, so this
        // state must be set before IsPropertyShown is asked.
        leaf.SetState(CNode::NS_OWN_PROPERTIES, true);
        // Each property is created as a real whatever its record holds, so the answer has to come
        // from the key.
        ZelProperty* pProperty = leaf.CreateProperty(QString::fromLatin1(c.m_szKey), PT_REAL, 0);
        ASSERT_NE(pProperty, nullptr);
        EXPECT_EQ(leaf.IsPropertyShown(pProperty), c.m_bShown);
        leaf.SetState(CNode::NS_OWN_PROPERTIES, false);
    }
}

TEST(CLeafNode, BothEditButtonsAreActions)
{
    CCaptureConsoleApp app;
    CTestLegacyLeaf leaf;
    for (const char* szKey : {"Placement:Edit leaf collision...", "Wind:Edit global wind"})
        EXPECT_TRUE(leaf.IsActionProperty(leaf.CreateProperty(QString::fromLatin1(szKey), PT_BOOLEAN, 0))) << szKey;
    // Weld is a boolean like the two buttons, so the type alone must not make a property an
    // action.
    EXPECT_FALSE(leaf.IsActionProperty(leaf.CreateProperty(QStringLiteral("Placement:Weld"), PT_BOOLEAN, 0)));
}
