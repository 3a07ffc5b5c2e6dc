/*
 * Decides, for many combinations of values, which property rows of a branch node are shown and
 * which are greyed out. The values come from two sources: SBranchRows holds a separate list of
 * rows indexed by record, while SEditedBranch asks a node about its own rows and parameters. In
 * both, asking whether a row shows also refreshes the enabled flags, so the tests write values
 * first, ask next, and read IsEnabled() last. A CWindModeApp stands in for the window whose wind
 * kind selects the group of wind rows, and it is in place before the rows are asked about.
 */
#include "nodes/branch/CBranchNode.h"

#include "framework/CUvPatchProperty.h"
#include "framework/ZelProperty.h"
#include "framework/ZelPropertyContainer.h"
#include "model/generators/CGenerator.h"
#include "tests/framework/WindModeApp.h"

#include <QString>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
// Supplies the overrides a concrete container needs here, so that rows can be created by key
// without a node owning them.
class CBranchRowHolder : public ZelPropertyContainer
{
public:
    SGUID GetClassId() const override { return SGUID(); }
    QString GetTypeKey() const override { return QStringLiteral("BranchRowHolder"); }
};

// Generator-like rows of every branch record, by record index, all whole numbers starting at 0.
struct SBranchRows
{
    // Keys are taken from the node's own templates and the rows are pushed in record order, so
    // apList[i] is the row of record i; Get and the node's rules both rely on that. Each row is an
    // integer whatever the template's own type, so switches are written as 0 or 1.
    SBranchRows()
    {
        const std::vector<SPropertyTemplate>& aRecords = node.GetPropertyTemplates();
        for (int i = 0; i < CBranchNode::RECORD_COUNT; ++i)
        {
            ZelProperty* pProperty = container.CreateProperty(aRecords[std::size_t(i)].m_strKey, PT_INTEGER, 1);
            // The zero is written rather than assumed, because the cases name only the values that
            // differ from it.
            pProperty->SetInt(0);
            apList.push_back(pProperty);
        }
    }
    // There is no range check: nRecord must lie between 0 and RECORD_COUNT - 1, and a negative
    // index would wrap to a huge one.
    ZelProperty* Get(int nRecord) const { return apList[std::size_t(nRecord)]; }
    void Set(int nRecord, int nValue) const { Get(nRecord)->SetInt(nValue); }
    // Besides answering for pProperty, the call updates the enabled flags of other rows in the
    // list, so asking about one row is enough to refresh another.
    bool Visible(ZelProperty* pProperty, bool bColors = true) const
    {
        return node.IsPropertyVisible(pProperty, &apList, false, bColors);
    }

    // This node only answers questions; its own parameters are left alone, since the values under
    // test sit in apList.
    CBranchNode node;
    CBranchRowHolder container;
    // Plain pointers to rows created by the container, in record order.
    CNode::PropertyList apList;
};

using B = CBranchNode;
} // namespace

// Each case starts from a fresh set of zeros, applies its few overrides and asks about a single
// row, so no case depends on the one before it.
TEST(CBranchNodeVisibility, RowsShowByDecoratorDroopAndWindSettings)
{
    struct SCase
    {
        const char* m_szName;
        // Pairs of record and value written over the zeros; an empty list means a plain branch
        // without droop, decorator or tiling.
        std::vector<std::pair<int, int>> m_aValues;
        // Kinds 6, 7 and 8 each bring out their own group of wind rows and hide others. Kind 9
        // shows the legacy rows and serves as the neutral choice for the cases that are not about
        // wind.
        int m_nWindKind;
        bool m_bColors;
        int m_nAsked;
        bool m_bVisible;
    };
    // Some rows hang on two switches: the match-parent range needs droop 1 and spine style 1, so
    // droop 1 alone, with the style still 0, leaves it hidden. The games weight rows take turns:
    // style 0 shows the value and hides the amount, style 1 does the reverse, and under style 2
    // the value is hidden as well.
    const SCase aCases[] = {
        {"colours off hide colour rows", {}, 9, false, B::R_VERTEX_COLOR_RED_STYLE, false},
        {"colours on show them", {}, 9, true, B::R_VERTEX_COLOR_RED_STYLE, true},
        {"hidden green never shows", {}, 9, true, B::R_VERTEX_COLOR_HIDDEN_GREEN_VALUE, false},
        {"always hidden", {}, 9, true, B::R_SPINE_DROOP_ENABLED, false},
        {"decorator hides spine rows", {{B::R_DECORATOR_ENABLED, 1}}, 9, true, B::R_SPINE_LENGTH_ABSOLUTE, false},
        {"decorator shows its own rows", {{B::R_DECORATOR_ENABLED, 1}}, 9, true, B::R_DECORATOR_POSITION, true},
        {"decorator shows its texture rows", {{B::R_DECORATOR_ENABLED, 1}}, 9, true, B::R_UV_MAPPING_V_SCALE, true},
        {"decorator hides tiling style", {{B::R_DECORATOR_ENABLED, 1}}, 9, true, B::R_UV_MAPPING_TILING_STYLE, false},
        {"decorator hides tiling rows", {{B::R_DECORATOR_ENABLED, 1}}, 9, true, B::R_UV_MAPPING_TILING_SEED, false},
        {"plain branch hides decorator rows", {}, 9, true, B::R_DECORATOR_POSITION, false},
        {"droop off hides spine style", {}, 9, true, B::R_SPINE_STYLE, false},
        {"droop on shows spine style", {{B::R_SPINE_DROOP_ENABLED, 1}}, 9, true, B::R_SPINE_STYLE, true},
        {"match parent shows its range",
         {{B::R_SPINE_DROOP_ENABLED, 1}, {B::R_SPINE_STYLE, 1}},
         9,
         true,
         B::R_SPINE_MATCH_PARENT_START,
         true},
        {"default spine hides the range", {{B::R_SPINE_DROOP_ENABLED, 1}}, 9, true, B::R_SPINE_MATCH_PARENT_END, false},
        {"match parent hides spine shaping",
         {{B::R_SPINE_DROOP_ENABLED, 1}, {B::R_SPINE_STYLE, 1}},
         9,
         true,
         B::R_SPINE_NOISE_EARLY_AMOUNT,
         false},
        {"match parent hides wind",
         {{B::R_SPINE_DROOP_ENABLED, 1}, {B::R_SPINE_STYLE, 1}},
         9,
         true,
         B::R_WIND_LEGACY_UE4_QUORVEL_APPLY,
         false},
        {"broken flag hidden", {}, 9, true, B::R_SPINE_BREAK_BROKEN, false},
        {"skin type shown", {}, 9, true, B::R_SKIN_TYPE, true},
        {"old wind hidden", {}, 6, true, B::R_WIND_APPLY, false},
        {"games absolute shows value", {}, 6, true, B::R_WIND_GAMES_WEIGHT_VALUE, true},
        {"games absolute hides amount", {}, 6, true, B::R_WIND_GAMES_WEIGHT_AMOUNT, false},
        {"games anatomical shows amount", {{B::R_WIND_GAMES_WEIGHT_STYLE, 1}}, 6, true, B::R_WIND_GAMES_WEIGHT_AMOUNT,
         true},
        {"games anatomical hides value", {{B::R_WIND_GAMES_WEIGHT_STYLE, 1}}, 6, true, B::R_WIND_GAMES_WEIGHT_VALUE,
         false},
        {"games unknown style hides both", {{B::R_WIND_GAMES_WEIGHT_STYLE, 2}}, 6, true, B::R_WIND_GAMES_WEIGHT_VALUE,
         false},
        {"games hides effects wind", {}, 6, true, B::R_WIND_VFX_APPLY, false},
        {"effects shows its wind", {}, 7, true, B::R_WIND_VFX_WEIGHT, true},
        {"effects hides games wind", {}, 7, true, B::R_WIND_GAMES_APPLY, false},
        {"Lumberyard shows its wind", {}, 8, true, B::R_WIND_LUMBERYARD_WEIGHT, true},
        {"Lumberyard hides legacy wind", {}, 8, true, B::R_WIND_LEGACY_UE4_QUORVEL_APPLY, false},
        {"no window shows legacy wind", {}, 9, true, B::R_WIND_LEGACY_UE4_QUORVEL_WEIGHT, true},
        {"legacy kind hides Lumberyard wind", {}, 3, true, B::R_WIND_LUMBERYARD_APPLY, false},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        // A new app for each case keeps one wind kind from carrying over into the next.
        CWindModeApp app(c.m_nWindKind);
        SBranchRows rows;
        for (const auto& [nRecord, nValue] : c.m_aValues)
            rows.Set(nRecord, nValue);
        EXPECT_EQ(rows.Visible(rows.Get(c.m_nAsked), c.m_bColors), c.m_bVisible);
    }
}

// A controlled row here stays in the list and is only greyed. The question is put to one row and
// the flag is read from another, which proves that a single call refreshes them.
TEST(CBranchNodeVisibility, ControllingValuesGreyRowsOutAndLightThemAgain)
{
    struct SCase
    {
        const char* m_szName;
        std::vector<std::pair<int, int>> m_aValues;
        int m_nRow;
        bool m_bEnabled;
    };
    // The rules go by value, not by on and off. Tiling style 0 greys the tiling rows and 1 lights
    // them, while 2 greys V scale and skew correction. Shape control 0 greys the position, 1
    // lights it, and 2 greys it again but lights the distribution.
    const SCase aCases[] = {
        {"tiling style 0 greys tiling rows", {}, B::R_UV_MAPPING_TILING_SEED, false},
        {"patches light tiling rows", {{B::R_UV_MAPPING_TILING_STYLE, 1}}, B::R_UV_MAPPING_TILING_V_TOLERANCE, true},
        {"all materials grey V scale", {{B::R_UV_MAPPING_TILING_STYLE, 2}}, B::R_UV_MAPPING_V_SCALE, false},
        {"all materials grey skew correction", {{B::R_UV_MAPPING_TILING_STYLE, 2}}, B::R_UV_MAPPING_V_SKEW_CORRECTION,
         false},
        {"one material keeps V scale", {{B::R_UV_MAPPING_TILING_STYLE, 1}}, B::R_UV_MAPPING_V_SCALE, true},
        {"no shape control greys its position", {}, B::R_SHAPE_CONTROL_POSITION, false},
        {"sphere lights its position", {{B::R_SHAPE_CONTROL_STYLE, 1}}, B::R_SHAPE_CONTROL_POSITION, true},
        {"geometry forces grey the position", {{B::R_SHAPE_CONTROL_STYLE, 2}}, B::R_SHAPE_CONTROL_POSITION, false},
        {"geometry forces light distribution", {{B::R_SHAPE_CONTROL_STYLE, 2}}, B::R_SHAPE_CONTROL_DISTRIBUTION, true},
        {"fractional U greys absolute U", {{B::R_UV_MAPPING_U_FRACTIONAL_ENABLE, 1}}, B::R_UV_MAPPING_U_ABSOLUTE, false},
        {"fractional U lights its value", {{B::R_UV_MAPPING_U_FRACTIONAL_ENABLE, 1}}, B::R_UV_MAPPING_U_FRACTIONAL_VALUE,
         true},
        {"whole U greys the fraction", {}, B::R_UV_MAPPING_U_FRACTIONAL_VALUE, false},
        {"mesh features light their offset", {{B::R_SEGMENTS_FEATURES_MESH_ENABLED, 1}},
         B::R_SEGMENTS_FEATURES_MESH_LOD_OFFSET, true},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        CWindModeApp app(9);
        SBranchRows rows;
        // The opposite state first: the flag must be set either way, not only cleared.
        rows.Get(c.m_nRow)->SetEnabled(!c.m_bEnabled);
        for (const auto& [nRecord, nValue] : c.m_aValues)
            rows.Set(nRecord, nValue);
        // The spine length shows under all the overrides in this table, so it is a steady row to
        // ask about; without this call the flag would keep the opposite state set above.
        EXPECT_TRUE(rows.Visible(rows.Get(B::R_SPINE_LENGTH_ABSOLUTE)));
        EXPECT_EQ(rows.Get(c.m_nRow)->IsEnabled(), c.m_bEnabled);
    }
}

// Types 1 and 2 light the smoothing row, 0 and 3 grey it. One set of rows serves all four types,
// so the flag has to switch on and then off again.
TEST(CBranchNodeVisibility, SubdivisionRowsFollowTheSkinType)
{
    CWindModeApp app(9);
    SBranchRows rows;
    ZelProperty* pSmooth = rows.Get(B::R_SKIN_SUBDIVISION_SMOOTH);
    // The first entry fixes the element type of the list; the bare braces after it are converted
    // to that pair.
    for (const auto& [nSkinType, bEnabled] : {std::pair{0, false}, {1, true}, {2, true}, {3, false}})
    {
        SCOPED_TRACE(nSkinType);
        rows.Set(B::R_SKIN_TYPE, nSkinType);
        EXPECT_TRUE(rows.Visible(pSmooth));
        EXPECT_EQ(pSmooth->IsEnabled(), bEnabled);
    }
}

// These rows are not in apList, so the node has to judge them by what they are, while the switches
// that govern them are still read from the list.
TEST(CBranchNodeVisibility, PatchChoosersAndGeneratorRowsOfADecorator)
{
    CWindModeApp app(9);
    SBranchRows rows;
    // The container takes the row through AddProperty, and the test does not delete it.
    auto* pPatch = new CUvPatchProperty(QStringLiteral("Materials:Branch:Patch"), &rows.container);
    rows.container.AddProperty(pPatch);
    // The tiling style is still 0 here; the patch chooser appears once it becomes 1.
    EXPECT_FALSE(rows.Visible(pPatch));
    rows.Set(B::R_UV_MAPPING_TILING_STYLE, 1);
    EXPECT_TRUE(rows.Visible(pPatch));

    // On a decorator the knockout row stays and the mode row goes, so the switch does not hide all
    // generation rows alike. The mode row is asked about before and after the switch to show that
    // the decorator makes the difference.
    ZelProperty* pKnockout = rows.container.CreateProperty(QStringLiteral("Generation:Knockout:Style"), PT_INTEGER, 1);
    ZelProperty* pMode = rows.container.CreateProperty(QStringLiteral("Generation:Mode"), PT_INTEGER, 1);
    EXPECT_TRUE(rows.Visible(pMode));
    rows.Set(B::R_DECORATOR_ENABLED, 1);
    EXPECT_TRUE(B::IsDecoratorEnabled(&rows.apList));
    EXPECT_TRUE(rows.Visible(pKnockout));
    EXPECT_FALSE(rows.Visible(pMode));
}

// An extension that is the only node of its generator is textured by its parent: its material row
// is hidden and its texture rows are grey until the override row hands some of them back.
TEST(CBranchNodeVisibility, ALoneExtensionFollowsItsParentsTexture)
{
    CWindModeApp app(9);
    SBranchRows rows;
    // Declared before the generator, which points to it, so that it is destroyed after the
    // generator.
    CBranchNode templateNode;
    CGenerator generator(nullptr, &templateNode);
    // Nodes added to the generator are created on the heap and left to DeleteAllNodes at the end
    // of the test.
    auto* pNode = new CBranchNode;
    pNode->SetGenerator(&generator);
    generator.AddNode(pNode);
    pNode->SetState(CNode::NS_EXTENSION, true);
    // Asks the node inside the generator instead of rows.node, which has no generator; the values
    // still come from rows.
    const auto visible = [&](int nRecord) {
        return pNode->IsPropertyVisible(rows.Get(nRecord), &rows.apList, false, true);
    };

    EXPECT_FALSE(visible(B::R_MATERIALS_BRANCH));
    // Shown but grey: this call also sets the flags of V scale and tiling style that are read
    // below.
    EXPECT_TRUE(visible(B::R_UV_MAPPING_U_OFFSET));
    EXPECT_FALSE(rows.Get(B::R_UV_MAPPING_U_OFFSET)->IsEnabled());
    EXPECT_FALSE(rows.Get(B::R_UV_MAPPING_V_SCALE)->IsEnabled());
    EXPECT_FALSE(rows.Get(B::R_UV_MAPPING_TILING_STYLE)->IsEnabled());

    // "Manual (match u only)": V and the tiling style are the extension's own, U is not.
    rows.Set(B::R_UV_MAPPING_V_OVERRIDE_V_COORDS_FOR_EXTENSIONS, 2);
    // The question has to be put again after the change, as the flags still hold the result of the
    // previous call.
    EXPECT_TRUE(visible(B::R_UV_MAPPING_U_OFFSET));
    EXPECT_FALSE(rows.Get(B::R_UV_MAPPING_U_OFFSET)->IsEnabled());
    EXPECT_TRUE(rows.Get(B::R_UV_MAPPING_V_SCALE)->IsEnabled());
    EXPECT_TRUE(rows.Get(B::R_UV_MAPPING_TILING_STYLE)->IsEnabled());

    // A second node makes it an ordinary generator again.
    rows.Set(B::R_UV_MAPPING_V_OVERRIDE_V_COORDS_FOR_EXTENSIONS, 0);
    // The first node keeps its extension state; only the number of nodes in the generator changes.
    auto* pSecond = new CBranchNode;
    pSecond->SetGenerator(&generator);
    generator.AddNode(pSecond);
    // The override is back at 0, which greyed U for the lone extension, so a lit U row can only
    // come from the second node.
    EXPECT_TRUE(visible(B::R_MATERIALS_BRANCH));
    EXPECT_TRUE(rows.Get(B::R_UV_MAPPING_U_OFFSET)->IsEnabled());
    EXPECT_TRUE(rows.Get(B::R_UV_MAPPING_TILING_STYLE)->IsEnabled());
    generator.DeleteAllNodes();
}

namespace
{
// A branch prepared for editing: its own rows exist and read the node's values.
struct SEditedBranch
{
    // Turns the templates into rows belonging to the node; Own finds its rows among these.
    SEditedBranch() { node.CreateCommonEditProperties(node.GetPropertyTemplates()); }
    // Looks the row up by its template key, so nRecord must be a valid record index. Tests that
    // depend on the row assert that the result is not null.
    ZelProperty* Own(int nRecord) const
    {
        return node.FindProperty(node.GetPropertyTemplates()[std::size_t(nRecord)].m_strKey);
    }
    // Writes the node's parameter and not the row, because the rules for a node's own rows follow
    // its parameters.
    void Set(int nRecord, int nValue) { node.GetParameters()[nRecord].m_base.SetInt(nValue); }

    // Declared before the node, so the app exists while the node is built and is destroyed after
    // it.
    CWindModeApp app{9};
    CBranchNode node;
};
} // namespace

TEST(CBranchNodeVisibility, NodeRowsFollowTheNodesOwnValues)
{
    struct SCase
    {
        const char* m_szName;
        std::vector<std::pair<int, int>> m_aValues;
        int m_nAsked;
        bool m_bVisible;
        int m_nRow;
        // Read only when m_nRow names a row.
        bool m_bEnabled;
    };
    // Tiling style 1 lights the seed row in a plain list of rows, but this node has no tiles, so
    // the same value leaves its own seed row grey. The node has no parent either, which is why its
    // shape scale is grey.
    const SCase aCases[] = {
        {"polygons weld", {}, B::R_SKIN_WELDING_OFFSET, true, B::R_SKIN_WELDING_OFFSET, true},
        {"a subdivided skin does not weld", {{B::R_SKIN_TYPE, 1}}, B::R_SKIN_WELDING_OFFSET, true,
         B::R_SKIN_WELDING_OFFSET, false},
        {"a subdivided skin lights its smoothing", {{B::R_SKIN_TYPE, 2}}, B::R_SKIN_SUBDIVISION_SMOOTH, true,
         B::R_SKIN_SUBDIVISION_SMOOTH, true},
        {"no shaping ancestor greys the shape scale", {}, B::R_SKIN_WELDING_OFFSET, true,
         B::R_SPINE_LENGTH_SHAPE_SCALE, false},
        {"without tiles the tiling rows are grey", {{B::R_UV_MAPPING_TILING_STYLE, 1}}, B::R_SKIN_WELDING_OFFSET, true,
         B::R_UV_MAPPING_TILING_SEED, false},
        {"a decorator node hides spine rows", {{B::R_DECORATOR_ENABLED, 1}}, B::R_SPINE_NOISE_SEED, false, -1, false},
        {"a node without droop hides droop rows", {}, B::R_SPINE_DROOP_AMOUNT, false, -1, false},
        {"a drooping node shows its droop rows", {{B::R_SPINE_DROOP_ENABLED, 1}}, B::R_SPINE_DROOP_AMOUNT, true, -1,
         false},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        SEditedBranch edited;
        ZelProperty* pAsked = edited.Own(c.m_nAsked);
        ASSERT_NE(pAsked, nullptr);
        // -1: the case looks only at whether the row shows.
        ZelProperty* pRow = c.m_nRow >= 0 ? edited.Own(c.m_nRow) : nullptr;
        if (pRow != nullptr)
            pRow->SetEnabled(!c.m_bEnabled);
        for (const auto& [nRecord, nValue] : c.m_aValues)
            edited.Set(nRecord, nValue);
        // One question refreshes the flags of other rows too: the shape scale and the tiling seed
        // are checked after asking about the welding offset.
        EXPECT_EQ(edited.node.IsPropertyShown(pAsked), c.m_bVisible);
        if (pRow != nullptr)
        {
            EXPECT_EQ(pRow->IsEnabled(), c.m_bEnabled);
        }
    }
}

// Being a seed by name is not enough: the jink seed is left out although four other seeds are
// randomized, and the skin type stands for ordinary rows.
TEST(CBranchNodeVisibility, OnlyTheNodesSeedRowsAreRandomized)
{
    SEditedBranch edited;
    for (const auto& [nRecord, bRandom] :
         {std::pair{B::R_SPINE_NOISE_SEED, true}, {B::R_SPINE_BREAK_SEED, true}, {B::R_DISPLACEMENT_SEED, true},
          {B::R_DISPLACEMENT_FLARES_SEED, true}, {B::R_SPINE_JINK_SEED, false}, {B::R_SKIN_TYPE, false}})
    {
        SCOPED_TRACE(nRecord);
        ZelProperty* pOwn = edited.Own(nRecord);
        ASSERT_NE(pOwn, nullptr);
        EXPECT_EQ(edited.node.IsRandomSeedProperty(pOwn), bRandom);
    }
    // A node not prepared for editing has no rows of its own to randomize.
    SBranchRows rows;
    EXPECT_FALSE(rows.node.IsRandomSeedProperty(rows.Get(B::R_SPINE_NOISE_SEED)));
    // Without rows of its own only the rules by key apply to a node.
    EXPECT_TRUE(rows.node.IsPropertyShown(rows.Get(B::R_SPINE_DEBUG)));
}
