#include "nodes/LeafPropertyGroups.h"

#include "framework/ZelProperty.h"
#include "nodes/leafmesh/CLeafMeshNode.h"
#include "nodes/SPropertyTemplate.h"

#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <vector>

TEST(LeafPropertyGroups, LeafMeshTemplateHasOneRecordPerKeyInOrder)
{
    CLeafMeshNode node;
    const std::vector<SPropertyTemplate>& aRecords = node.GetPropertyTemplates();
    ASSERT_EQ(aRecords.size(), std::size_t(CLeafMeshNode::RECORD_COUNT));
    for (int i = 0; i < CLeafMeshNode::RECORD_COUNT; ++i)
        EXPECT_EQ(aRecords[std::size_t(i)].m_strKey, QString::fromLatin1(CLeafMeshNode::RecordKeys()[i])) << i;

    // The display order names every record exactly once.
    std::vector<int> anOrder = node.GetPropertyOrder();
    std::sort(anOrder.begin(), anOrder.end());
    for (int i = 0; i < CLeafMeshNode::RECORD_COUNT; ++i)
        EXPECT_EQ(anOrder[std::size_t(i)], i);
    EXPECT_EQ(node.GetPropertyOrder().front(), CLeafMeshNode::R_FORCES_ALIGN_STYLE);
    EXPECT_EQ(node.GetSeedNames(), (std::vector<QString>{QStringLiteral("Random Seeds:Leaves"),
                                                         QStringLiteral("Random Seeds:LOD"),
                                                         QStringLiteral("Random Seeds:Vertex colors")}));
}

TEST(LeafPropertyGroups, LeafMeshRecordsCarryTheSharedAttributes)
{
    enum EReaction
    {
        PLACE,
        REBUILD,
        NOTHING
    };
    struct SCase
    {
        int m_nRecord;
        int m_nType;
        float m_fDefault;
        float m_fMinimum;
        float m_fMaximum;
        int m_nSeed;
        EReaction m_eReaction;
        int m_nLabels;
        const char* m_szEditorName;
    };
    using R = CLeafMeshNode;
    const SCase aCases[] = {
        {R::R_LEAVES_SIZE, PT_REAL, 1.0f, 0.0f, FLT_MAX, 0, PLACE, 0, ""},
        {R::R_LEAVES_FLIP, PT_BOOLEAN, 1.0f, 0.0f, 1.0f, -1, PLACE, 0, ""},
        {R::R_LEAVES_FIX_WINDING, PT_BOOLEAN, 1.0f, 0.0f, 1.0f, -1, PLACE, 0, ""},
        {R::R_LEAVES_RESOLUTION_MESH_LOD_OFFSET, PT_INTEGER, 0.0f, -2.4f, 2.4f, -1, PLACE, 0, ""},
        {R::R_SENSITIVITY_PARENT_ANCHOR, PT_INTEGER, 2.0f, 0.0f, 1.0f, 0, PLACE, 5, ""},
        {R::R_LIGHTING_PARENT_PUFFINESS_ANCHOR, PT_INTEGER, 1.0f, 0.0f, 1.0f, 0, PLACE, 9, ""},
        {R::R_FINAL_ADJUSTMENTS_UP, PT_REAL, 0.0f, -FLT_MAX, FLT_MAX, 0, PLACE, 0, ""},
        {R::R_SEASON_DROP_TIME, PT_REAL, 0.75f, 0.0f, 1.0f, 0, REBUILD, 0, ""},
        {R::R_SEASON_SIZE, PT_REAL, 0.0f, 0.0f, FLT_MAX, 0, REBUILD, 0, ""},
        {R::R_WIND_SCALAR, PT_REAL, 1.0f, -10.0f, 10.0f, 0, REBUILD, 0, ""},
        {R::R_WIND_GAMES_CROSS, PT_REAL, 0.0f, 0.0f, 1.0f, 0, NOTHING, 0, ""},
        {R::R_DYNAMIC_LOD_WEIGHT, PT_REAL, 1.0f, 0.0f, FLT_MAX, 1, PLACE, 0, ""},
        {R::R_DYNAMIC_LOD_SCALE_FACTOR, PT_REAL, 1.0f, 0.0f, FLT_MAX, 1, NOTHING, 0, ""},
        {R::R_VERTEX_COLOR_RED_VALUE, PT_REAL, 0.0f, -FLT_MAX, FLT_MAX, 2, PLACE, 0, ""},
        {R::R_VERTEX_COLOR_RED_STYLE, PT_INTEGER, 1.0f, 0.0f, 1.0f, -1, PLACE, 2, ""},
        {R::R_COLLISION_IGNORE_PARENT, PT_BOOLEAN, 0.0f, 0.0f, 1.0f, -1, PLACE, 0, "Post:Collision:Ignore parent"},
        {R::R_COLLISION_PIVOT_THRESHOLD, PT_REAL, 0.2f, 0.0f, 2.0f, 0, NOTHING, 0, "Post:Collision:Pivot threshold"},
        {R::R_SHADE_PRUNING_STYLE, PT_INTEGER, 1.0f, 0.0f, 1.0f, -1, PLACE, 3, "Post:Shade Pruning:Style"},
        {R::R_GROWTH_NOISE_SEED, PT_INTEGER, 15000.0f, 0.0f, 30000.0f, 0, PLACE, 0, ""},
        {R::R_GROWTH_TIMING_STYLE, PT_INTEGER, 0.0f, 0.0f, 1.0f, 0, PLACE, 3, ""},
    };
    CLeafMeshNode node;
    const std::vector<SPropertyTemplate>& aRecords = node.GetPropertyTemplates();
    for (const SCase& c : aCases)
    {
        const SPropertyTemplate& record = aRecords[std::size_t(c.m_nRecord)];
        SCOPED_TRACE(record.m_strKey.toStdString());
        EXPECT_EQ(record.m_nType, c.m_nType);
        const float fDefault = c.m_nType == PT_REAL      ? record.m_defaultValue.GetFloat()
                               : c.m_nType == PT_INTEGER ? float(record.m_defaultValue.GetInt())
                                                         : float(record.m_defaultValue.GetBool());
        EXPECT_FLOAT_EQ(fDefault, c.m_fDefault);
        EXPECT_FLOAT_EQ(record.m_fMinimum, c.m_fMinimum);
        EXPECT_FLOAT_EQ(record.m_fMaximum, c.m_fMaximum);
        EXPECT_EQ(record.m_nSeedSlot, c.m_nSeed);
        EXPECT_EQ(record.HasA(SPropertyTemplate::kA6InvalidateNode), c.m_eReaction == PLACE);
        EXPECT_EQ(record.HasA(SPropertyTemplate::kA7InvalidateGeometry), c.m_eReaction != NOTHING);
        EXPECT_EQ(record.m_astrEnumNames.size(), c.m_nLabels);
        EXPECT_EQ(record.m_strEditorName, QString::fromLatin1(c.m_szEditorName));
    }
    // The season variances come with the defaults.
    EXPECT_FLOAT_EQ(aRecords[R::R_SEASON_DROP_TIME].m_defaultVariance.GetFloat(), 0.2f);
    EXPECT_TRUE(aRecords[R::R_LEAVES_TYPE].HasE(SPropertyTemplate::kE2MeshColumn));
}

TEST(LeafPropertyGroups, ClassesHaveTheirOwnSubsets)
{
    struct SCase
    {
        const char* m_szKey;
        bool m_bMesh;
        bool m_bBatched;
        bool m_bCard;
    };
    const SCase aCases[] = {
        {"Collision:Ignore parent", true, false, false},
        {"Post:Collision:Ignore parent", false, true, false},
        {"Leaves:+ % of parent", true, false, false},
        {"Leaves:Resolution:Mesh LOD offset", true, false, true},
        {"Lighting:AO bias", false, true, false},
        {"Forces:Align:Amount", true, true, false},
        {"Growth:Speed scale", true, false, false},
        {"Lightmap:Weight", true, true, true},
        {"Dynamic LOD:Mesh index", true, false, true},
        {"Not a leaf property", false, false, false},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szKey);
        EXPECT_EQ(LeafClassHasProperty(LEAF_CLASS_MESH, c.m_szKey), c.m_bMesh);
        EXPECT_EQ(LeafClassHasProperty(LEAF_CLASS_BATCHED, c.m_szKey), c.m_bBatched);
        EXPECT_EQ(LeafClassHasProperty(LEAF_CLASS_CARD, c.m_szKey), c.m_bCard);
    }
}

TEST(LeafPropertyGroups, ClassDifferencesOverrideTheSharedRow)
{
    const char* const aszKeys[] = {"Leaves:Fix winding", "Final Adjustments:Up", "Collision:Sphere threshold",
                                   "Vertex Color:Red:Value", "Leaves:Type", "Growth:Speed scale"};
    std::vector<SPropertyTemplate> aBatched(6);
    EXPECT_EQ(FillLeafPropertyRecords(LEAF_CLASS_BATCHED, aszKeys, 6, aBatched), 2);
    EXPECT_FALSE(aBatched[0].m_defaultValue.GetBool());
    EXPECT_FLOAT_EQ(aBatched[1].m_fMinimum, -1.0f);
    EXPECT_EQ(aBatched[3].m_nSeedSlot, 0);
    EXPECT_FALSE(aBatched[4].HasA(SPropertyTemplate::kA6InvalidateNode));
    EXPECT_TRUE(aBatched[5].m_strKey.isEmpty());

    std::vector<SPropertyTemplate> aCard(6);
    EXPECT_EQ(FillLeafPropertyRecords(LEAF_CLASS_CARD, aszKeys, 6, aCard), 1);
    EXPECT_FLOAT_EQ(aCard[2].m_defaultValue.GetFloat(), 0.75f);
    EXPECT_EQ(aCard[3].m_nSeedSlot, 2);
    EXPECT_FALSE(aCard[4].HasE(SPropertyTemplate::kE2MeshColumn));
}
