/*
 * Exercises the editor that lets a user move, scale and rotate the items of a texture atlas. Items
 * go in through SetItems, ApplyPick changes the selection, Drag or the manual setters change the
 * selected items, and GetAtlasAdjustments returns what differs from the identity, by key text. The
 * first test takes that map through a real layout and back, and the last one through a saved
 * model. The others use ThreeItems, where pick indices 0, 1 and 2 stand for materials 1, 2 and 3.
 */
#include "export/CAtlasItemEditor.h"

#include "export/CExportManager.h"
#include "geometry/CTreeGeometry.h"
#include "model/CTreeModel.h"
#include "tests/support/AtlasTestItem.h"
#include "tests/support/SampleTree.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace
{

// Items 1 (a quarter in the lower left), 2 (a strip on the right) and 3 (upper left).
CAtlasItemEditor ThreeItems()
{
    // Item 2 is the full-height strip that several tests treat apart: it moves and scales sideways
    // but does not rotate. The item map is local, so the returned editor works on its own copy.
    CAtlasItemEditor editor;
    CAtlasItemEditor::Items items;
    items[AtlasTestKey(1)] = AtlasTestItem(0.0f, 0.0f, 0.5f, 0.5f);
    items[AtlasTestKey(2)] = AtlasTestItem(0.75f, 0.0f, 0.25f, 1.0f, true);
    items[AtlasTestKey(3)] = AtlasTestItem(0.0f, 0.5f, 0.5f, 0.5f);
    editor.SetItems(items, {}, false);
    return editor;
}

void Select(CAtlasItemEditor& editor, int nIndex)
{
    // A plain click: neither Ctrl nor adding, so the item ends up selected alone.
    editor.ApplyPick(nIndex, false, false);
}

const SUnwrapChart& ItemOf(const CAtlasItemEditor& editor, int nMaterial)
{
    // at() throws for an unknown material instead of adding an item. The reference points into the
    // editor and is good as long as the editor keeps that item.
    return editor.GetItems().at(AtlasTestKey(nMaterial));
}

} // namespace

// The real layout of a textured sample: every item's drawn triangles lie in its laid-out box,
// and adjustments made in the editor reach the next layout through the key-text map.
TEST(CAtlasItemEditor, SampleLayoutIsDrawnInsideItsBoxesAndAdjustmentsSurviveARecompute)
{
    SSampleTree tree;
    ASSERT_TRUE(tree.Load("Learning/Hazel.avp"));
    CTreeModel& model = tree.Model();
    ASSERT_TRUE(model.ComputeHeadless(0));
    SExportOptions o;
    // These options are shared by both layouts, so the adjustments passed in are the one input
    // that differs between them.
    o.m_bGameExport = true;
    o.m_bAtlasAllowSeparate = false;
    o.m_bAtlasAllowVWrapping = true;
    o.m_eAtlasInclude = 2;
    // Builds a fresh geometry from the same model. Materials have to be built before the unwrap,
    // which takes the adjustments, or null for an untouched layout.
    const auto layOut = [&](const CAtlasItemEditor::Adjustments* pAdjustments) {
        auto pGeometry = std::make_unique<CTreeGeometry>(model, o);
        model.PrepareForExport(*pGeometry);
        EXPECT_TRUE(pGeometry->BuildMaterials(nullptr));
        EXPECT_TRUE(pGeometry->UnwrapGeometry(std::string(), nullptr, false, true, pAdjustments));
        return pGeometry;
    };
    std::unique_ptr<CTreeGeometry> pGeometry = layOut(nullptr);
    // The test picks items 0 and 1 further down, so at least two are needed.
    ASSERT_GT(pGeometry->m_mapBakedMaterials.size(), 1u);
    CAtlasItemEditor editor;
    editor.SetItems(pGeometry->m_mapBakedMaterials, pGeometry->m_mapMaterialAtlasNames, false);
    std::vector<CAtlasItemEditor::SVertex> aVertices;
    for (const auto& [key, item] : editor.GetItems())
    {
        SCOPED_TRACE(key.ToString());
        // The vector is reused across items, so the call has to replace its contents; left-over
        // vertices would be checked against the wrong box.
        CAtlasItemEditor::BuildTriangles(item, aVertices);
        ASSERT_FALSE(aVertices.empty());
        EXPECT_EQ(aVertices.size() % 3, 0u);
        for (const CAtlasItemEditor::SVertex& v : aVertices)
            for (int k = 0; k < 2; ++k)
            {
                const float fLow = item.m_vAtlasOffset[k];
                // An item that wraps in V may be drawn up to the top of the atlas, whatever its
                // own extent, so its upper limit in that direction is 1.
                const float fHigh = item.m_bWrapV && k == 1 ? 1.0f : fLow + item.m_vAtlasExtent[k];
                EXPECT_GE(v.m_afPosition[k], fLow - 1e-4f);
                EXPECT_LE(v.m_afPosition[k], fHigh + 1e-4f);
            }
    }

    // The first item moved and scaled, the second rotated.
    editor.ApplyPick(0, false, false);
    // Both drags act on item 0, the current selection, so one adjustment combines a move with a
    // scale.
    editor.Drag(CAtlasItemEditor::Translate, 0.1f, 0.05f);
    editor.Drag(CAtlasItemEditor::Scale, 0.2f, 0.0f);
    editor.ApplyPick(1, false, false);
    editor.Drag(CAtlasItemEditor::Rotate, 0.0f, 0.3f);
    CAtlasItemEditor::Adjustments mapAdjustments;
    editor.GetAtlasAdjustments(mapAdjustments);
    // An empty map would let the comparison below pass without checking anything.
    ASSERT_FALSE(mapAdjustments.empty());

    std::unique_ptr<CTreeGeometry> pNext = layOut(&mapAdjustments);
    // Refilled from the new layout, so the adjustments read next have come through UnwrapGeometry.
    editor.SetItems(pNext->m_mapBakedMaterials, pNext->m_mapMaterialAtlasNames, false);
    pGeometry = std::move(pNext);
    CAtlasItemEditor::Adjustments mapAgain;
    editor.GetAtlasAdjustments(mapAgain);
    ASSERT_EQ(mapAgain.size(), mapAdjustments.size());
    for (const auto& [strKey, a] : mapAdjustments)
    {
        // Looked up by key text, which has to come out the same in both layouts for an adjustment
        // to find its item again.
        SCOPED_TRACE(strKey);
        ASSERT_EQ(mapAgain.count(strKey), 1u);
        const CTreeGeometry::SAtlasAdjustment& b = mapAgain.at(strKey);
        EXPECT_FLOAT_EQ(a.m_vTranslate[0], b.m_vTranslate[0]);
        EXPECT_FLOAT_EQ(a.m_vTranslate[1], b.m_vTranslate[1]);
        EXPECT_FLOAT_EQ(a.m_vScale[0], b.m_vScale[0]);
        EXPECT_FLOAT_EQ(a.m_vScale[1], b.m_vScale[1]);
        EXPECT_FLOAT_EQ(a.m_fRotation, b.m_fRotation);
    }
}

TEST(CAtlasItemEditor, AdjustmentsListOnlyItemsAwayFromTheIdentity)
{
    struct SCase
    {
        float m_fScaleX;
        float m_fTranslateY;
        float m_fRotation;
        bool m_bListed;
    };
    // The limit lies between 0.000005 and 0.00002 away from the identity. The sign does not
    // matter, as the small negative rotation is listed, and a scale of -1 is a mirrored item, not
    // an identity.
    const SCase aCases[] = {
        {1.0f, 0.0f, 0.0f, false},      {1.000005f, 0.0f, 0.0f, false}, {1.00002f, 0.0f, 0.0f, true},
        {1.0f, 0.000005f, 0.0f, false}, {1.0f, 0.00002f, 0.0f, true},   {1.0f, 0.0f, -0.001f, true},
        {-1.0f, 0.0f, 0.0f, true},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.m_fScaleX << " " << c.m_fTranslateY << " " << c.m_fRotation);
        CAtlasItemEditor::Items items;
        SUnwrapChart item = AtlasTestItem(0.0f, 0.0f, 1.0f, 1.0f);
        item.m_vUserScale[0] = c.m_fScaleX;
        item.m_vUserTranslate[1] = c.m_fTranslateY;
        item.m_fUserRotation = c.m_fRotation;
        items[AtlasTestKey(7)] = item;
        CAtlasItemEditor editor;
        editor.SetItems(items, {}, false);
        CAtlasItemEditor::Adjustments map;
        // The map starts with a foreign entry, which shows that GetAtlasAdjustments replaces the
        // contents instead of adding to them.
        map["stale"] = {};
        editor.GetAtlasAdjustments(map);
        // Stops before begin() is used on a map that might be empty.
        ASSERT_EQ(map.size(), c.m_bListed ? 1u : 0u);
        if (c.m_bListed)
        {
            EXPECT_EQ(map.begin()->first, AtlasTestKey(7).ToString());
            EXPECT_FLOAT_EQ(map.begin()->second.m_vScale[0], c.m_fScaleX);
        }
    }
}

TEST(CAtlasItemEditor, ResetActsOnTheSelectionOrOnEverything)
{
    // With nothing selected a reset clears all three items; with two selected it clears those and
    // leaves the third.
    for (int nSelected : {0, 2})
    {
        SCOPED_TRACE(nSelected);
        CAtlasItemEditor editor = ThreeItems();
        editor.ApplyPick(0, true, true);
        editor.ApplyPick(2, true, true);
        editor.Drag(CAtlasItemEditor::Translate, 0.1f, 0.1f);
        // A plain pick drops items 1 and 3, so this second drag moves the strip alone. By now all
        // three items carry an adjustment.
        editor.ApplyPick(1, false, false);
        editor.Drag(CAtlasItemEditor::Translate, 0.1f, 0.0f);
        // Select items 1 and 3 again, or none.
        editor.ApplyPick(-16, false, false);
        if (nSelected == 2)
        {
            // The selection was just emptied by the background pick, so these Ctrl toggles switch
            // the items on.
            editor.ApplyPick(0, true, false);
            editor.ApplyPick(2, true, false);
        }
        ASSERT_EQ(editor.CountSelected(), nSelected);
        editor.ResetAtlasAdjustments();
        CAtlasItemEditor::Adjustments map;
        editor.GetAtlasAdjustments(map);
        EXPECT_EQ(map.size(), nSelected == 2 ? 1u : 0u);
        if (nSelected == 2)
        {
            // Material 2 was not selected at the reset, so its move is the one that is left.
            EXPECT_EQ(map.begin()->first, AtlasTestKey(2).ToString());
        }
    }
}

TEST(CAtlasItemEditor, PicksSelectAloneAddOrToggleWithCtrl)
{
    struct SStep
    {
        int m_nHit;
        bool m_bControl;
        bool m_bAdd;
        int m_nExpectedCount;
        // The material of the first selected item in item order, not in click order; 0 when
        // nothing is selected.
        int m_nFirstMaterial;
    };
    // One sequence of clicks and drags: background, item, Ctrl-drag, Ctrl-click toggle, plain click.
    const SStep aSteps[] = {
        {-16, false, false, 0, 0}, {1, false, false, 1, 2}, {0, true, true, 2, 1},  {0, true, true, 2, 1},
        {0, true, false, 1, 2},    {-16, true, false, 1, 2}, {2, false, true, 1, 3}, {-16, false, true, 0, 0},
        {99, false, false, 0, 0},
    };
    CAtlasItemEditor editor = ThreeItems();
    int nStep = 0;
    // The editor is kept between steps, so each result depends on the ones before. Adding item 0
    // twice leaves 2 selected, while a Ctrl-click without adding removes it again. The add flag
    // without Ctrl selects alone, Ctrl on the background keeps the selection, and the out-of-range
    // index 99 clears it.
    for (const SStep& s : aSteps)
    {
        SCOPED_TRACE(nStep++);
        editor.ApplyPick(s.m_nHit, s.m_bControl, s.m_bAdd);
        EXPECT_EQ(editor.CountSelected(), s.m_nExpectedCount);
        EXPECT_EQ(editor.GetSelectedMaterialId(), s.m_nFirstMaterial);
    }
}

TEST(CAtlasItemEditor, PickColoursCountFromSixteenAndCarry)
{
    const struct
    {
        int m_nIndex;
        std::uint8_t m_aRgb[3];
    } aCases[] = {{0, {16, 0, 0}}, {1, {17, 0, 0}}, {239, {255, 0, 0}}, {240, {0, 1, 0}}, {65520, {0, 0, 1}}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.m_nIndex);
        std::uint8_t r = 0, g = 0, b = 0;
        CAtlasItemEditor::EncodePickColor(c.m_nIndex, r, g, b);
        EXPECT_EQ(r, c.m_aRgb[0]);
        EXPECT_EQ(g, c.m_aRgb[1]);
        EXPECT_EQ(b, c.m_aRgb[2]);
        EXPECT_EQ(CAtlasItemEditor::DecodePickColor(r, g, b), c.m_nIndex);
    }
    // Black decodes to 0 - 16, the value the picks in this document use for the background; real
    // items start at red 16.
    EXPECT_EQ(CAtlasItemEditor::DecodePickColor(0, 0, 0), -16);
    // The results are half the largest power of two that fits the side: 600 and 800 both hold 512,
    // which gives 256, and 3 holds 2, which gives 1.
    const int aSizes[][3] = {{1024, 1024, 512}, {1200, 1024, 512}, {800, 600, 256}, {3, 3, 1}, {8, 8, 4}};
    for (const auto& s : aSizes)
        EXPECT_EQ(CAtlasItemEditor::PickSize(s[0], s[1]), s[2]) << s[0] << "x" << s[1];
}

TEST(CAtlasItemEditor, DragsByToolKeepFullHeightStripsUpright)
{
    struct SCase
    {
        int m_nTool;
        int m_nMaterial;
        float m_afExpected[5];   // translate x, y, scale x, y, rotation
    };
    // The drag is 0.1 across and 0.2 up. Moving takes both as they are, rotating takes the
    // vertical part, and scaling adds a quarter: 1 + 0.1 / 4 = 1.025 and 1 + 0.2 / 4 = 1.05.
    // Uniform scaling uses the vertical part for both axes. The strip, item 2, drops whatever
    // would change its height or turn it.
    const SCase aCases[] = {
        {CAtlasItemEditor::Translate, 1, {0.1f, 0.2f, 1.0f, 1.0f, 0.0f}},
        {CAtlasItemEditor::Translate, 2, {0.1f, 0.0f, 1.0f, 1.0f, 0.0f}},
        {CAtlasItemEditor::Rotate, 1, {0.0f, 0.0f, 1.0f, 1.0f, 0.2f}},
        {CAtlasItemEditor::Rotate, 2, {0.0f, 0.0f, 1.0f, 1.0f, 0.0f}},
        {CAtlasItemEditor::ScaleUniform, 1, {0.0f, 0.0f, 1.05f, 1.05f, 0.0f}},
        {CAtlasItemEditor::ScaleUniform, 2, {0.0f, 0.0f, 1.0f, 1.0f, 0.0f}},
        {CAtlasItemEditor::Scale, 1, {0.0f, 0.0f, 1.025f, 1.05f, 0.0f}},
        {CAtlasItemEditor::Scale, 2, {0.0f, 0.0f, 1.025f, 1.0f, 0.0f}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << "tool " << c.m_nTool << " item " << c.m_nMaterial);
        CAtlasItemEditor editor = ThreeItems();
        // Items 1 and 2 selected together: the strip never keeps the others from moving up.
        editor.ApplyPick(0, true, true);
        editor.ApplyPick(1, true, true);
        editor.Drag(c.m_nTool, 0.1f, 0.2f);
        const SUnwrapChart& item = ItemOf(editor, c.m_nMaterial);
        const float afActual[5] = {item.m_vUserTranslate[0], item.m_vUserTranslate[1], item.m_vUserScale[0],
                                   item.m_vUserScale[1], item.m_fUserRotation};
        for (int k = 0; k < 5; ++k)
            EXPECT_NEAR(afActual[k], c.m_afExpected[k], 1e-6f) << k;
        // Item 3 was not selected, so the drag must leave it alone.
        EXPECT_TRUE(CAtlasItemEditor::IsIdentity(ItemOf(editor, 3)));
    }
}

TEST(CAtlasItemEditor, KeysSwitchTools)
{
    // The rows are key, current tool and expected tool. R enters at tool 2 and then switches
    // between 2 and 3; a key without a tool gives -1, not the current tool.
    const int aCases[][3] = {{'W', 3, 0}, {'E', 0, 1}, {'R', 1, 2}, {'R', 2, 3}, {'R', 3, 2}, {'Q', 2, -1}};
    for (const auto& c : aCases)
        EXPECT_EQ(CAtlasItemEditor::ToolForKey(c[0], c[1]), c[2]) << char(c[0]) << " from " << c[1];
}

TEST(CAtlasItemEditor, ManualFieldsReadAndWriteThePlacedCorners)
{
    struct SCase
    {
        const char* m_pName;
        int m_nIndex;
        int m_nField;   // 0 position, 1 scale, 2 rotation
        float m_afValues[2];
        float m_afExpected[5];   // x, y, w, h, rotation shown afterwards
    };
    // Scaling keeps the centre: item 0 has it at (0.25, 0.25), so a size of 0.25 by 1 puts the
    // corner at (0.125, -0.25). The strip keeps its left edge at 0.75 instead. A width of 0 is not
    // applied, while the height given with it still is: 0.25 - 0.125 = 0.125 for y.
    const SCase aCases[] = {
        {"move", 0, 0, {0.2f, 0.3f}, {0.2f, 0.3f, 0.5f, 0.5f, 0.0f}},
        {"move strip ignores y", 1, 0, {0.5f, 0.7f}, {0.5f, 0.0f, 0.25f, 1.0f, 0.0f}},
        {"scale", 0, 1, {0.25f, 1.0f}, {0.125f, -0.25f, 0.25f, 1.0f, 0.0f}},
        {"scale strip keeps height", 1, 1, {0.125f, 0.5f}, {0.75f, 0.0f, 0.125f, 1.0f, 0.0f}},
        {"zero width keeps the scale", 0, 1, {0.0f, 0.25f}, {0.0f, 0.125f, 0.5f, 0.25f, 0.0f}},
        {"rotate", 0, 2, {0.5f, 0.0f}, {0.0f, 0.0f, 0.5f, 0.5f, 0.5f}},
        {"rotate strip does nothing", 1, 2, {0.5f, 0.0f}, {0.75f, 0.0f, 0.25f, 1.0f, 0.0f}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pName);
        CAtlasItemEditor editor = ThreeItems();
        Select(editor, c.m_nIndex);
        if (c.m_nField == 0)
            editor.SetSelectedPos(c.m_afValues[0], c.m_afValues[1]);
        else if (c.m_nField == 1)
            editor.SetSelectedScale(c.m_afValues[0], c.m_afValues[1]);
        else
            editor.SetSelectedRotate(c.m_afValues[0]);
        float af[5] = {};
        ASSERT_TRUE(editor.GetSelectedTransform(af[0], af[1], af[2], af[3], af[4]));
        // Turning moves the reported corner, so this case compares lengths and angle and skips the
        // full comparison below.
        if (c.m_nField == 2 && c.m_nIndex == 0)
        {
            // Turned about the centre: the first corner moves, the edge lengths stay.
            EXPECT_NEAR(af[2], 0.5f, 1e-5f);
            EXPECT_NEAR(af[3], 0.5f, 1e-5f);
            EXPECT_NEAR(af[4], 0.5f, 1e-6f);
            continue;
        }
        for (int k = 0; k < 5; ++k)
            EXPECT_NEAR(af[k], c.m_afExpected[k], 1e-5f) << k;
    }
    CAtlasItemEditor editor = ThreeItems();
    // The nines mark the outputs: without a selection the call returns false and must leave them
    // as they were.
    float afUntouched[5] = {9, 9, 9, 9, 9};
    EXPECT_FALSE(editor.GetSelectedTransform(afUntouched[0], afUntouched[1], afUntouched[2], afUntouched[3],
                                             afUntouched[4]));
    EXPECT_EQ(afUntouched[0], 9.0f);
    // With nothing selected a setter has no item to act on, so item 1 stays at its identity.
    editor.SetSelectedPos(0.5f, 0.5f);
    EXPECT_TRUE(CAtlasItemEditor::IsIdentity(ItemOf(editor, 1)));
}

TEST(CAtlasItemEditor, TransformToAtlasPlacesTheWholeTexture)
{
    struct SCase
    {
        float m_afAdjustment[5];
        float m_afIn[2];
        float m_afOut[2];
    };
    // Item at (0.5, 0.25) of size (0.25, 0.5).
    const SCase aCases[] = {
        {{0, 0, 1, 1, 0}, {0, 0}, {0.5f, 0.25f}},
        {{0, 0, 1, 1, 0}, {1, 1}, {0.75f, 0.75f}},
        {{0, 0, -1, 1, 0}, {0, 0.5f}, {0.75f, 0.5f}},
        {{0.1f, -0.1f, 1, 1, 0}, {0.5f, 0.5f}, {0.725f, 0.4f}},
        {{0, 0, 1, 1, float(M_PI)}, {0, 0}, {0.75f, 0.75f}},
    };
    // The item's centre is (0.625, 0.5), and scale and rotation work around it. Mirroring in x
    // takes 0.5 to 0.75, a half turn takes the corner (0.5, 0.25) to (0.75, 0.75), and a move is
    // added last: 0.625 + 0.1 = 0.725.
    for (const SCase& c : aCases)
    {
        SUnwrapChart item = AtlasTestItem(0.5f, 0.25f, 0.25f, 0.5f);
        item.m_vUserTranslate[0] = c.m_afAdjustment[0];
        item.m_vUserTranslate[1] = c.m_afAdjustment[1];
        item.m_vUserScale[0] = c.m_afAdjustment[2];
        item.m_vUserScale[1] = c.m_afAdjustment[3];
        item.m_fUserRotation = c.m_afAdjustment[4];
        float u = 0.0f, v = 0.0f;
        CAtlasItemEditor::TransformToAtlas(item, c.m_afIn[0], c.m_afIn[1], u, v);
        EXPECT_NEAR(u, c.m_afOut[0], 1e-5f);
        EXPECT_NEAR(v, c.m_afOut[1], 1e-5f);
        // The preview's placement agrees for an item over the whole texture.
        float x = 0.0f, y = 0.0f;
        CAtlasItemEditor::PlacePoint(item, c.m_afIn[0], c.m_afIn[1], x, y);
        EXPECT_NEAR(x, u, 1e-5f);
        EXPECT_NEAR(y, v, 1e-5f);
    }
}

TEST(CAtlasItemEditor, SeparateAtlasesShowOnlyTheNamedOnes)
{
    CAtlasItemEditor::Items items;
    items[AtlasTestKey(1)] = AtlasTestItem(0.0f, 0.0f, 0.5f, 0.5f);
    items[AtlasTestKey(2)] = AtlasTestItem(0.5f, 0.0f, 0.5f, 0.5f);
    // Material 1 has no name here, so it belongs to the unnamed atlas, the one shown until
    // SetAtlasName is called.
    const std::map<int, std::string> mapNames = {{2, "Bark"}};
    for (bool bSeparate : {false, true})
    {
        SCOPED_TRACE(bSeparate);
        CAtlasItemEditor editor;
        editor.SetItems(items, mapNames, bSeparate);
        EXPECT_EQ(editor.GetShownKeys().size(), bSeparate ? 1u : 2u);
        editor.ApplyPick(0, false, false);
        EXPECT_EQ(editor.GetSelectedMaterialId(), 1);
        editor.SetAtlasName("Bark");
        // Changing the atlas drops the selection, as an index picked before may stand for another
        // item now.
        EXPECT_EQ(editor.CountSelected(), 0);
        ASSERT_EQ(editor.GetShownKeys().size(), bSeparate ? 1u : 2u);
        editor.ApplyPick(0, false, false);
        // Pick indices count the shown items, so index 0 is material 2 once "Bark" is shown
        // separately. Without separate atlases the name filters nothing, and index 0 remains
        // material 1.
        EXPECT_EQ(editor.GetSelectedMaterialId(), bSeparate ? 2 : 1);
    }
}

// The placements a Games export used become the tree's stored ones, saved with the model and read
// back by the next export.
TEST(StoredAtlasAdjustments, UsedAdjustmentsAreStoredInTheTreeAndSavedWithIt)
{
    QTemporaryDir folder;
    SSampleTree tree;
    ASSERT_TRUE(tree.Load("Learning/Hazel.avp"));
    CTreeModel& model = tree.Model();
    // Clears whatever the sample may carry, so that the first store below is a real change.
    model.SetAtlasAdjustments({});
    CExportManager::AtlasAdjustments mapUsed;
    // The order is translation, scale, rotation. All five numbers are exact in binary and differ
    // from one another, so a mixed-up field would show after reading.
    mapUsed["3_0_0_0_0"] = {{0.25f, -0.125f}, {-1.0f, 0.5f}, 0.75f};
    EXPECT_TRUE(CExportManager::StoreAtlasAdjustments(model, mapUsed));
    // The return value tells whether the tree changed: storing the same map again gives false.
    EXPECT_FALSE(CExportManager::StoreAtlasAdjustments(model, mapUsed));
    const QString strPath = folder.filePath("Stored.avp");
    ASSERT_TRUE(tree.m_document.SaveModel(strPath, nullptr));

    // A second tree, so that what is read next comes from the saved file and not from the model
    // still in memory.
    SSampleTree reopened;
    ASSERT_TRUE(reopened.m_document.LoadModel(strPath, false));
    const CExportManager::AtlasAdjustments mapRead = CExportManager::StoredAtlasAdjustments(reopened.Model());
    ASSERT_EQ(mapRead.size(), 1u);
    const CTreeGeometry::SAtlasAdjustment& a = mapRead.at("3_0_0_0_0");
    EXPECT_FLOAT_EQ(a.m_vTranslate[0], 0.25f);
    EXPECT_FLOAT_EQ(a.m_vTranslate[1], -0.125f);
    EXPECT_FLOAT_EQ(a.m_vScale[0], -1.0f);
    EXPECT_FLOAT_EQ(a.m_vScale[1], 0.5f);
    EXPECT_FLOAT_EQ(a.m_fRotation, 0.75f);
    // An export without adjustments empties what the tree kept.
    EXPECT_TRUE(CExportManager::StoreAtlasAdjustments(reopened.Model(), {}));
    EXPECT_TRUE(reopened.Model().GetAtlasAdjustments().empty());
}
