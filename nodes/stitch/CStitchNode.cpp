/*
 * Defines the stitch node's property records and reacts when their values change or a tool button
 * is pressed. FillRecords builds the template table, with each record placed by its R_ index, and
 * Update, IsActionProperty, OnPropertyAction and LoadNodeIcon find properties again through those
 * same indices. Update turns the reaction flags stored in the records into invalidations of this
 * node and its parent. OnPropertyAction sends button presses to the placement and band tools. The
 * last methods manage the LOD records, where level 0 is a member of its own and the higher levels
 * sit in a vector.
 */
#include "nodes/stitch/CStitchNode.h"
#include "nodes/NodeIcon.h"

#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "nodes/BlendMaskNames.h"
#include "nodes/NodeTypeRegistry.h"
#include "nodes/SPropertyTemplate.h"
#include "scene/helpers/SPlacementClipboard.h"

#include <QStringList>

#include <algorithm>
#include <cfloat>

namespace
{
// The constructor of this constant runs during static initialization, so the factory is handed
// over without any call from elsewhere. The factory returns a raw pointer from new.
const SNodeTypeRegistration s_stitchRegistration("CStitchNode", []() -> CNode* { return new CStitchNode; });


// Curve presets of the class's profile curves.
constexpr int knStitchPresetMax = 1;
constexpr int knStitchPresetLinearGrowth = 4;
constexpr int knStitchPresetLinearDecay = 5;
constexpr int knStitchPresetDroop = 9;
constexpr int knStitchPresetRound = 10;
constexpr int knStitchPresetSCurve = 12;

// Seed numbers are positions in the list from ClassSeedNames, so 0 is "Random Seeds:Geometry" and
// 1 is "Random Seeds:LOD". Both places have to change together; -1 marks a property that uses no
// seed.
constexpr int knStitchSeedGeometry = 0;
constexpr int knStitchSeedLod = 1;
constexpr int knStitchNoSeed = -1;

// What a change of the node's own value does.
enum EStitchReaction
{
    // The values are bits and can be combined: the style record passes STITCH_NODE | STITCH_BAR,
    // which is 5.
    STITCH_NONE = 0,
    STITCH_NODE = 1,     // re-place the node and its parent
    STITCH_GEOMETRY = 2, // rebuild the node's geometry and re-place its parent
    STITCH_BAR = 4,      // refresh the property bar when the node is selected
};

// One record: key, shown name (empty: the key), type ('B', 'I' or 'R'), default, range, seed and
// reaction. A profile preset of 0 makes a plain property.
SPropertyTemplate& StitchRecord(std::vector<SPropertyTemplate>& aRecords, int nIndex, const char* szKey,
                                const char* szEditorName, char cType, float fDefault, float fMinimum, float fMaximum,
                                int nProfilePreset, int nSeed, int nReaction)
{
    // The index is not checked, so the vector must already be large enough for every R_ value
    // before the first record is built.
    SPropertyTemplate& record = aRecords[std::size_t(nIndex)];
    record.m_strKey = QString::fromLatin1(szKey);
    if (szEditorName != nullptr)
        record.m_strEditorName = QString::fromLatin1(szEditorName);
    record.SetTypedDefault(cType, fDefault, 0.0f);
    // A boolean ignores the range passed in and always gets 0 to 1.
    record.m_fMinimum = cType == 'B' ? 0.0f : fMinimum;
    record.m_fMaximum = cType == 'B' ? 1.0f : fMaximum;
    record.m_nSeedSlot = nSeed;
    // The bits are gathered in a local first because m_uFlagsA is assigned as a whole further
    // down. The C and E flags are only added to. A caller that wants more A bits must set them
    // after this function returns, as the LOD weight does.
    std::uint8_t uA = record.SetCurvePresets(nProfilePreset, 0) | SPropertyTemplate::kA5ValueRow;
    if ((nReaction & STITCH_NODE) != 0)
    {
        uA |= SPropertyTemplate::kA6InvalidateNode;
        record.m_uFlagsE |= SPropertyTemplate::kE3InvalidateParent;
    }
    // Both reactions mark the parent as well; they differ in whether Update calls Invalidate or
    // InvalidateGeometry on the node. If a record had both bits, Update would act on the node bit
    // alone.
    if ((nReaction & STITCH_GEOMETRY) != 0)
    {
        uA |= SPropertyTemplate::kA7InvalidateGeometry;
        record.m_uFlagsE |= SPropertyTemplate::kE3InvalidateParent;
    }
    record.m_uFlagsA = uA;
    if ((nReaction & STITCH_BAR) != 0)
        record.m_uFlagsC |= SPropertyTemplate::kC0RebuildPropertyBar;
    // The reference lets callers add what the parameters do not cover, such as enum names or extra
    // flags.
    return record;
}

// Boolean tools show as buttons; their value does not matter.
void StitchTool(std::vector<SPropertyTemplate>& aRecords, int nIndex, const char* szKey, bool bDefault = false)
{
    // Every tool gets the node reaction and no seed. There is no parameter for a shown name, so a
    // tool whose shown name differs from its key has it set afterwards.
    SPropertyTemplate& record =
        StitchRecord(aRecords, nIndex, szKey, nullptr, 'B', bDefault ? 1.0f : 0.0f, 0, 1, 0, knStitchNoSeed, STITCH_NODE);
    // A plain boolean: the three-way choice of the other booleans would draw a drop-down, not a button.
    record.m_uFlagsD |= SPropertyTemplate::kD3PlainBoolean;
}

void StitchChoice(std::vector<SPropertyTemplate>& aRecords, int nIndex, const char* szKey, const char* szEditorName,
                  const QStringList& astrNames, int nSeed, int nReaction)
{
    // The value is a position in the name list, with the first name as default. Four names give a
    // range of 0 to 3; an empty list gives 0 to 0 instead of a negative maximum.
    SPropertyTemplate& record = StitchRecord(aRecords, nIndex, szKey, szEditorName, 'I', 0.0f, 0.0f,
                                             float(std::max<qsizetype>(astrNames.size() - 1, 0)), 0, nSeed, nReaction);
    record.m_astrEnumNames = astrNames;
}

// Used as a maximum for "no upper limit", and negated as a minimum where negative values are
// allowed.
constexpr float kfStitchUnbounded = FLT_MAX;
} // namespace

// ---- Template ----

std::vector<QString> CStitchNode::ClassSeedNames()
{
    // The order matters: it defines what the knStitchSeed constants refer to.
    return {QStringLiteral("Random Seeds:Geometry"), QStringLiteral("Random Seeds:LOD")};
}

void CStitchNode::FillRecords(std::vector<SPropertyTemplate>& aRecords)
{
    // The builders may run in any order, because each record is written at its own index. The
    // lightmap weight belongs to no group and is added here directly.
    BuildSettingsTemplates(aRecords);
    BuildWrapTemplates(aRecords);
    BuildBandTemplates(aRecords);
    BuildWeldTemplates(aRecords);
    StitchRecord(aRecords, R_LIGHTMAP_WEIGHT, "Lightmap:Weight", nullptr, 'R', 1.0f, 0.0f, kfStitchUnbounded,
                 knStitchPresetDroop, knStitchSeedGeometry, STITCH_NODE);
    BuildDynamicLodTemplates(aRecords);
    BuildBakeTemplates(aRecords);
}

void CStitchNode::BuildSettingsTemplates(std::vector<SPropertyTemplate>& a)
{
    const int G = knStitchSeedGeometry;
    const int N = knStitchNoSeed;
    StitchRecord(a, R_LOCKED, "Settings:Locked", nullptr, 'B', 0, 0, 1, 0, N, STITCH_NODE);
    StitchRecord(a, R_ENABLED, "Settings:Enabled", nullptr, 'B', 1, 0, 1, 0, N, STITCH_NODE);
    SPropertyTemplate& style =
        StitchRecord(a, R_STYLE, "Settings:Style", nullptr, 'I', float(STYLE_WRAP), 0.0f, float(STYLE_BAKE), 0, G,
                     STITCH_NODE | STITCH_BAR);
    // Names and values pair up by position, so both lists must be reordered together. The order
    // shown is independent of the enum: the range above ends at STYLE_BAKE although "Bake" is
    // listed first.
    style.m_astrEnumNames = {QStringLiteral("Bake"), QStringLiteral("Band"), QStringLiteral("Wrap"),
                             QStringLiteral("Cut"), QStringLiteral("Disabled")};
    style.m_anEnumValues = {STYLE_BAKE, STYLE_BAND, STYLE_WRAP, STYLE_CUT, STYLE_DISABLED};
    StitchRecord(a, R_IN_PLACE, "Settings:In place", nullptr, 'B', 0, 0, 1, 0, N, STITCH_NODE);
    // Key and shown name may differ: this record has the key "Blend Region:Height" but appears
    // under "Settings:Height". Code that looks a property up by key must use the first form.
    StitchRecord(a, R_HEIGHT, "Blend Region:Height", "Settings:Height", 'R', 0.05f, 0.001f, kfStitchUnbounded,
                 knStitchPresetMax, G, STITCH_NODE);
    StitchRecord(a, R_CLEARANCE, "Blend Region:Clearance", "Settings:Clearance", 'R', 1.2f, 1.0f, kfStitchUnbounded, 0,
                 G, STITCH_NODE);
    StitchRecord(a, R_CLEARANCE_SPREAD, "Blend Region:Clearance spread", "Settings:Clearance spread", 'R', 0.0f, 0.0f,
                 kfStitchUnbounded, 0, G, STITCH_NODE);
    StitchRecord(a, R_LOOP_TOLERANCE_SCALE, "Settings:Loop tolerance scale", nullptr, 'R', 0.0f, 0.0f,
                 kfStitchUnbounded, 0, G, STITCH_NODE);
    StitchRecord(a, R_WELD_THRESHOLD, "Settings:Weld threshold", nullptr, 'R', 0.0f, 0.0f, kfStitchUnbounded, 0, G,
                 STITCH_NODE);
    StitchRecord(a, R_WELD_SCALE_POSITION, "Settings:Weld Scale:Position", nullptr, 'R', 1.0f, 0.0f, kfStitchUnbounded,
                 0, G, STITCH_NODE);
    StitchRecord(a, R_WELD_SCALE_UV, "Settings:Weld Scale:UV", nullptr, 'R', 1.0f, 0.0f, kfStitchUnbounded, 0, G,
                 STITCH_NODE);
    // A new tool button needs three entries: the record here, its index in the list of
    // IsActionProperty and a branch in OnPropertyAction.
    StitchTool(a, R_TOOL_CENTER, "Settings:Tools:Center");
    // Despite its group this is an ordinary number from 0 to 1 with a profile curve, not a button,
    // so it is built with StitchRecord.
    StitchRecord(a, R_TOOL_ALIGN_LENGTH_SCALE, "Settings:Tools:Align length scale", nullptr, 'R', 1.0f, 0.0f, 1.0f,
                 knStitchPresetLinearDecay, G, STITCH_NODE);
    StitchTool(a, R_TOOL_ALIGN_SHORT, "Settings:Tools:Align with parent (short branch)");
    StitchTool(a, R_TOOL_ALIGN_MEDIUM, "Settings:Tools:Align with parent (medium branch)");
    StitchTool(a, R_TOOL_ALIGN_LONG, "Settings:Tools:Align with parent (long branch)");
    StitchTool(a, R_TOOL_ORIENT, "Settings:Tools:Orient to look vector");
    StitchTool(a, R_TOOL_RESET, "Settings:Tools:Reset");
    StitchTool(a, R_TOOL_COPY_PLACEMENT, "Settings:Tools:Copy placement");
    StitchTool(a, R_TOOL_PASTE_PLACEMENT, "Settings:Tools:Paste placement");
}

void CStitchNode::BuildWrapTemplates(std::vector<SPropertyTemplate>& a)
{
    const int G = knStitchSeedGeometry;
    const int N = knStitchNoSeed;
    const float U = kfStitchUnbounded;
    StitchRecord(a, R_WRAP_OPACITY_ENABLE, "Blend Region:Opacity:Enable", "Wrap:Opacity:Enable", 'B', 1, 0, 1, 0, N,
                 STITCH_NODE);
    StitchRecord(a, R_WRAP_OPACITY_FADE, "Blend Region:Opacity:Fade", "Wrap:Opacity:Fade", 'R', 1, -U, U,
                 knStitchPresetLinearDecay, G, STITCH_NODE);
    StitchRecord(a, R_WRAP_NOISE_AMOUNT, "Blend Region:Opacity:Noise:Amount", "Wrap:Opacity:Noise:Amount", 'R', 1, 0,
                 1, 0, G, STITCH_NODE);
    StitchRecord(a, R_WRAP_NOISE_SCALE, "Blend Region:Opacity:Noise:Scale", "Wrap:Opacity:Noise:Scale", 'R', 1, -U, U,
                 0, G, STITCH_NODE);
    // The only record of this group with the geometry reaction: a new noise seed makes Update call
    // InvalidateGeometry, while its neighbours lead to Invalidate.
    StitchRecord(a, R_WRAP_NOISE_SEED, "Blend Region:Opacity:Noise:Seed", "Wrap:Opacity:Noise:Seed", 'I', 15000, 0,
                 30000, 0, G, STITCH_GEOMETRY);
    StitchRecord(a, R_WRAP_NOISE_CONTRAST, "Blend Region:Opacity:Noise:Contrast", "Wrap:Opacity:Noise:Contrast", 'R',
                 1, -U, U, knStitchPresetSCurve, G, STITCH_NODE);
    // Holds only what differs between the texture blend records. The loop below supplies the rest:
    // type 'R', minimum 0, no profile curve, the geometry seed and no reaction.
    struct SBlendRow
    {
        int m_nRecord;
        const char* m_szKey;
        const char* m_szEditorName;
        float m_fDefault;
        float m_fMaximum;
    };
    const SBlendRow aBlendRows[] = {
        {R_WRAP_BLEND_NOISE_SCALE, "Blend Region:Texture Blend:Noise scale", "Wrap:Texture Blend:Noise scale", 10, U},
        {R_WRAP_BLEND_PINCH, "Blend Region:Texture Blend:Pinch", "Wrap:Texture Blend:Pinch", 0.1f, 1},
        {R_WRAP_BLEND_NORMAL_AMOUNT, "Blend Region:Texture Blend:Normal map amount",
         "Wrap:Texture Blend:Normal map amount", 0.3f, U},
        {R_WRAP_BLEND_NORMAL_SHARPNESS, "Blend Region:Texture Blend:Normal map sharpness",
         "Wrap:Texture Blend:Normal map sharpness", 0.15f, 1},
        {R_WRAP_BLEND_CUSTOM_AMOUNT, "Blend Region:Texture Blend:Custom map amount",
         "Wrap:Texture Blend:Custom map amount", 0, 1},
        {R_WRAP_BLEND_5, "Blend Region:Texture Blend:5", "Wrap:Texture Blend:5", 0, 1},
        {R_WRAP_BLEND_SHARPNESS, "Blend Region:Texture Blend:Sharpness", "Wrap:Texture Blend:Sharpness", 0.1f, 1},
    };
    // The texture blend only shows in bakes, so a change re-places nothing.
    for (const SBlendRow& row : aBlendRows)
        StitchRecord(a, row.m_nRecord, row.m_szKey, row.m_szEditorName, 'R', row.m_fDefault, 0, row.m_fMaximum, 0, G,
                     STITCH_NONE);
    // Kept out of the table because it is a boolean without a seed and, unlike the rows above, it
    // does re-place the node.
    StitchRecord(a, R_WRAP_BLEND_RANDOMIZE, "Blend Region:Texture Blend:Randomize", "Wrap:Texture Blend:Randomize",
                 'B', 1, 0, 1, 0, N, STITCH_NODE);
    StitchRecord(a, R_WRAP_SEAL, "Blend Region:Geometry:Seal", "Wrap:Geometry:Seal", 'R', 0, 0, 1,
                 knStitchPresetLinearGrowth, G, STITCH_NODE);
    StitchRecord(a, R_WRAP_MINIMUM_GAP, "Blend Region:Geometry:Minimum gap", "Wrap:Geometry:Minimum gap", 'R', 0, 0, 1,
                 knStitchPresetRound, G, STITCH_NODE);
    StitchRecord(a, R_WRAP_CHILD_SHAPING, "Blend Region:Geometry:Child shaping", "Wrap:Geometry:Child shaping", 'R', 1,
                 0.001f, U, knStitchPresetLinearDecay, G, STITCH_NODE);
    StitchRecord(a, R_WRAP_SEGMENTS, "Blend Region:Geometry:Segments", "Wrap:Geometry:Segments", 'I', 1, 1, 15,
                 knStitchPresetMax, G, STITCH_NODE);
    // The key is spelled "Tesselate" and the shown name "Tessellate". They are separate strings,
    // so the displayed spelling can change without touching the key that lookups use.
    StitchRecord(a, R_WRAP_TESSELATE, "Blend Region:Geometry:Tesselate", "Wrap:Geometry:Tessellate", 'R', 0, 0, U, 0,
                 G, STITCH_NODE);
}

void CStitchNode::BuildBandTemplates(std::vector<SPropertyTemplate>& a)
{
    const int G = knStitchSeedGeometry;
    const int N = knStitchNoSeed;
    const float U = kfStitchUnbounded;
    StitchRecord(a, R_BAND_ENABLE, "Band Region:Enable", "Band:Enable", 'B', 1, 0, 1, 0, N, STITCH_NODE);
    StitchRecord(a, R_BAND_SEGMENTS, "Band Region:Geometry:Segments", "Band:Geometry:Segments", 'I', 1, 1, 15,
                 knStitchPresetMax, G, STITCH_NODE);
    StitchRecord(a, R_BAND_OVERLAP, "Band Region:Geometry:Overlap", "Band:Geometry:Overlap", 'R', 0, 0, U,
                 knStitchPresetSCurve, G, STITCH_NODE);
    StitchRecord(a, R_BAND_TESSELATE, "Band Region:Geometry:Tesselate", "Band:Geometry:Tessellate", 'R', 0, 0, U, 0, G,
                 STITCH_NODE);
    StitchRecord(a, R_BAND_CHILD_RADIUS_SCALE, "Band Region:Geometry:Child radius scale",
                 "Band:Geometry:Child radius scale", 'R', 1, 0, U, 0, G, STITCH_NODE);
    // Choices store the position of the name, so inserting or reordering names changes what an
    // existing value means. Value 0, "Make new maps", is the default.
    StitchChoice(a, R_BAND_UV_STYLE, "Band Region:Geometry:UV style", "Band:Geometry:UV:Style",
                 {QStringLiteral("Make new maps"), QStringLiteral("Use existing maps")}, N, STITCH_NODE);
    StitchRecord(a, R_BAND_U_SHIFT, "Band Region:Geometry:U shift", "Band:Geometry:UV:U shift", 'R', 0, -U, U, 0, G,
                 STITCH_NODE);
    StitchRecord(a, R_BAND_V_SCALE, "Band Region:Geometry:V Scale", "Band:Geometry:UV:V Scale", 'R', 1, -U, U, 0, G,
                 STITCH_NODE);
    StitchRecord(a, R_BAND_PINCH_V_LOW, "Band Region:Geometry:Pinch V:Low", "Band:Geometry:UV:Pinch V:Low", 'R', 0, 0,
                 1, 0, G, STITCH_NODE);
    StitchRecord(a, R_BAND_PINCH_V_HIGH, "Band Region:Geometry:Pinch V:High", "Band:Geometry:UV:Pinch V:High", 'R', 0,
                 0, 1, 0, G, STITCH_NODE);
    StitchChoice(a, R_BAND_SHOW, "Band Region:Texture Blend:Show", "Band:Texture Blend:Show",
                 {QStringLiteral("Background & Blends"), QStringLiteral("Blends only"),
                  QStringLiteral("Background only"), QStringLiteral("Nothing")},
                 N, STITCH_NODE);
    // The upper limit comes from the number of mask names returned while the templates are built.
    // A longer list later does not widen the range of records already made.
    StitchChoice(a, R_BAND_MASK, "Band Region:Texture Blend:Mask", "Band:Texture Blend:Mask", ListBlendMaskNames(), N,
                 STITCH_NODE);
    StitchRecord(a, R_BAND_STRETCH, "Band Region:Texture Blend:Stretch", "Band:Texture Blend:Stretch", 'R', 0.5f, 0, 1,
                 0, N, STITCH_NODE);
    StitchRecord(a, R_BAND_SHIFT, "Band Region:Texture Blend:Shift", "Band:Texture Blend:Shift", 'R', 0, -U, U, 0, N,
                 STITCH_NODE);
    StitchRecord(a, R_BAND_REPEAT, "Band Region:Texture Blend:Repeat", "Band:Texture Blend:Repeat", 'I', 1, 1, 100000,
                 0, N, STITCH_NODE);
    // The stored value is the position, not the size in pixels: 0 means 4096, 2 means 1024 and 3
    // means 512. With no reaction set, a change leaves node and parent as they are.
    StitchChoice(a, R_BAND_TEXTURE_SIZE, "Band Region:Band Material:Texture size", "Band:Band Material:Texture size",
                 {QStringLiteral("4096"), QStringLiteral("2048"), QStringLiteral("1024"), QStringLiteral("512")}, G,
                 STITCH_NONE);
    StitchTool(a, R_BAND_CREATE_MATERIAL, "Band:Band Material:Create/Apply material...", true);
    StitchTool(a, R_BAND_GENERATE_TEXTURES, "Band Region:Band Material:Generate textures...", true);
    // StitchTool set no shown name, so it is filled in here; otherwise the "Band Region" key would
    // be shown.
    a[std::size_t(R_BAND_GENERATE_TEXTURES)].m_strEditorName = QStringLiteral("Band:Band Material:Generate textures...");
    StitchRecord(a, R_BAND_ALLOW_UV_AREAS, "Band Region:Band Material:Allow UV areas",
                 "Band:Band Material:Allow UV areas", 'B', 0, 0, 1, 0, N, STITCH_NODE);
    // Rows of (material, weight, UV patch).
    SPropertyTemplate& material = StitchRecord(a, R_BAND_MATERIAL, "Band Region:Band Material:Material",
                                               "Band:Band Material:Material", 'I', 0, 0, U, 0, G, STITCH_NODE);
    // StitchRecord never touches the B flags and only adds to the E flags, so these bits can
    // safely be added after it without losing the parent reaction.
    material.m_uFlagsB |= SPropertyTemplate::kB0MaterialList | SPropertyTemplate::kB1Multi;
    material.m_uFlagsE |= SPropertyTemplate::kE4UvPatchColumn;
}

void CStitchNode::BuildWeldTemplates(std::vector<SPropertyTemplate>& a)
{
    const int G = knStitchSeedGeometry;
    const int N = knStitchNoSeed;
    const float U = kfStitchUnbounded;
    // No record of this group passes a shown name, so the key doubles as the label. Rewording a
    // label here therefore changes the key as well.
    StitchRecord(a, R_WELD_ENABLED, "Weld:Enabled", nullptr, 'B', 1, 0, 1, 0, N, STITCH_NODE);
    StitchRecord(a, R_WELD_SPREAD_AMOUNT, "Weld:Spread:Amount", nullptr, 'R', 0.05f, 0, U, knStitchPresetLinearDecay,
                 G, STITCH_NODE);
    StitchRecord(a, R_WELD_SPREAD_UPPER, "Weld:Spread:+ Upper", nullptr, 'R', 0, 0, U, 0, G, STITCH_NODE);
    StitchRecord(a, R_WELD_SPREAD_LOWER, "Weld:Spread:+ Lower", nullptr, 'R', 0, 0, U, 0, G, STITCH_NODE);
    StitchRecord(a, R_WELD_STRETCH, "Weld:Geometry:Stretch", nullptr, 'R', 0.5f, 0, 1, 0, G, STITCH_NODE);
    StitchRecord(a, R_WELD_OFFSET, "Weld:Geometry:Offset", nullptr, 'R', 0.1f, 0, U, 0, G, STITCH_NODE);
    StitchRecord(a, R_WELD_BLEND_ENABLED, "Weld:Blend:Enabled", nullptr, 'B', 1, 0, 1, 0, N, STITCH_NODE);
    StitchRecord(a, R_WELD_BLEND_AMOUNT, "Weld:Blend:Amount", nullptr, 'R', 0.5f, 0, 1, knStitchPresetLinearGrowth, G,
                 STITCH_NODE);
    StitchRecord(a, R_WELD_BLEND_CONTRAST, "Weld:Blend:Contrast", nullptr, 'R', 5, 0, U, 0, G, STITCH_NODE);
    StitchRecord(a, R_WELD_BLEND_NOISE, "Weld:Blend:Noise", nullptr, 'R', 2, 0, U, 0, G, STITCH_NODE);
}

void CStitchNode::BuildDynamicLodTemplates(std::vector<SPropertyTemplate>& a)
{
    const int N = knStitchNoSeed;
    // The weight has a value, a variance and a parent curve; nothing else of the class does.
    SPropertyTemplate& weight = StitchRecord(a, R_LOD_WEIGHT, "Dynamic LOD:Weight", nullptr, 'R', 1, 0,
                                             kfStitchUnbounded, 0, knStitchSeedLod, STITCH_NODE);
    // The second SetCurvePresets call gives preset 0 for the profile and a real one for the parent
    // curve. Its bits are added with |= so that the value row and node bits set by StitchRecord
    // survive.
    weight.m_uFlagsA |= weight.SetCurvePresets(0, knStitchPresetMax) | SPropertyTemplate::kA4VarianceButton;
    StitchRecord(a, R_LOD_RESTITCH, "Dynamic LOD:Restitch lower LODs", nullptr, 'B', 0, 0, 1, 0, N, STITCH_NODE);
    // Segments and tesselation use the geometry reaction, so Update calls InvalidateGeometry for
    // them, while the weight and the restitch switch above only re-place the node.
    StitchRecord(a, R_LOD_SEGMENTS, "Dynamic LOD:Segments", nullptr, 'R', 1, 0, 1, knStitchPresetMax, N,
                 STITCH_GEOMETRY);
    StitchRecord(a, R_LOD_TESSELATION, "Dynamic LOD:Tesselation", nullptr, 'R', 1, 0, 1, knStitchPresetMax, N,
                 STITCH_GEOMETRY);
}

void CStitchNode::BuildBakeTemplates(std::vector<SPropertyTemplate>& a)
{
    const int G = knStitchSeedGeometry;
    const int N = knStitchNoSeed;
    const float U = kfStitchUnbounded;
    // This group is shown under "Bake", but its keys start with "Snap Region"; a search for
    // "Bake:" among the keys finds none of them.
    StitchRecord(a, R_BAKE_REVERSE, "Snap Region:Reverse", "Bake:Reverse", 'B', 0, 0, 1, 0, N, STITCH_NODE);
    StitchRecord(a, R_BAKE_ROTATE, "Snap Region:Rotate", "Bake:Rotate", 'I', 0, -10000, 10000, 0, G, STITCH_NODE);
    StitchRecord(a, R_BAKE_FALLOFF, "Snap Region:Falloff", "Bake:Falloff", 'R', 0.2f, 0, U, knStitchPresetLinearDecay,
                 G, STITCH_NODE);
    StitchRecord(a, R_BAKE_BLEND_RANGE, "Snap Region:Blend:Range", "Bake:Blend:Range", 'R', 1, 0, U,
                 knStitchPresetLinearDecay, N, STITCH_NODE);
    StitchRecord(a, R_BAKE_BLEND_RELAX, "Snap Region:Blend:Relax", "Bake:Blend:Relax", 'I', 0, 0, 30000,
                 knStitchPresetMax, N, STITCH_NODE);
    StitchChoice(a, R_BAKE_BLEND_MASK, "Snap Region:Blend:Mask", "Bake:Blend:Mask", ListBlendMaskNames(), N,
                 STITCH_NODE);
    StitchRecord(a, R_BAKE_BLEND_STRETCH, "Snap Region:Blend:Stretch", "Bake:Blend:Stretch", 'R', 0.5f, 0, 1, 0, N,
                 STITCH_NODE);
    StitchRecord(a, R_BAKE_BLEND_SHIFT, "Snap Region:Blend:Shift", "Bake:Blend:Shift", 'R', 0, -U, U, 0, N,
                 STITCH_NODE);
    StitchRecord(a, R_BAKE_BLEND_REPEAT, "Snap Region:Blend:Repeat", "Bake:Blend:Repeat", 'I', 1, 1, 100000, 0, N,
                 STITCH_NODE);
}

std::vector<int> CStitchNode::ClassPropertyOrder()
{
    // A permutation of 0 to 82, one entry for each of the 83 records the builders fill. A new
    // record needs its index added here too, and none may appear twice.
    return {82, 79, 16, 64, 1,  2,  65, 81, 71, 74, 75, 7,  58, 56, 72, 73, 8,  57, 59, 60, 9,
            6,  3,  4,  12, 5,  34, 35, 36, 37, 38, 39, 40, 41, 10, 13, 0,  15, 11, 43, 33, 44,
            28, 76, 61, 62, 63, 31, 32, 30, 52, 53, 54, 55, 42, 80, 29, 78, 27, 49, 50, 51, 66,
            77, 67, 68, 69, 70, 20, 17, 18, 19, 22, 21, 26, 23, 24, 25, 45, 46, 47, 48, 14};
}

// ---- Construction ----

CStitchNode::CStitchNode()
{
    // This has to happen in the constructor body or later: m_aParams is a member of this class and
    // does not exist yet while the base constructor runs.
    UseParameters(m_aParams);
    // Each plane starts as the horizontal plane through the origin, with a normal of unit length,
    // so the planes hold a valid value before any placement is computed.
    for (SPlane& plane : m_aPlanes)
        plane = SPlane(SVector3(0.0f, 0.0f, 1.0f), 0.0f);
}

CStitchNode::~CStitchNode() = default;

// ---- Property reactions and tools ----

void CStitchNode::Update()
{
    // While updates are suspended even the base class is skipped, so neither its work nor any
    // invalidation below takes place.
    if (TestState(NS_SUSPEND_UPDATE))
        return;
    CNode::Update();
    if (!TestState(NS_OWN_PROPERTIES))
        return;
    const std::vector<SPropertyTemplate>& aRecords = GetPropertyTemplates();
    bool bRefreshBar = false;
    // Bounded by both the template list and RECORD_COUNT, so a shorter list is not read past its
    // end and records beyond this class's own are ignored.
    for (int nRecord = 0; nRecord < int(aRecords.size()) && nRecord < RECORD_COUNT; ++nRecord)
    {
        ZelProperty* pProperty = GetOwnEditProperty(nRecord);
        if (pProperty == nullptr || !pProperty->IsChanged())
            continue;
        const SPropertyTemplate& record = aRecords[std::size_t(nRecord)];
        // Collected before the reaction is looked at, so a record that only refreshes the bar
        // still counts although the last branch skips the rest of the loop body.
        bRefreshBar = bRefreshBar || record.HasC(SPropertyTemplate::kC0RebuildPropertyBar);
        // The stitch is cut out of its parent's mesh, so the parent follows every change.
        if (record.HasA(SPropertyTemplate::kA6InvalidateNode))
            Invalidate();
        else if (record.HasA(SPropertyTemplate::kA7InvalidateGeometry))
            InvalidateGeometry();
        else
            continue;
        // Reached only when the node itself was invalidated. A changed style calls Invalidate on
        // node and parent; a changed band texture size takes the continue and leaves both alone.
        if (CNode* pParent = GetParentNode())
            pParent->Invalidate();
    }
    // The request is made once after the loop, however many properties changed, and only for a
    // selected node.
    if (bRefreshBar && IsSelected())
    {
        if (ZelSysApp* pApp = ZelSysApp::Get())
            pApp->RequestPropertyBarRefresh(true, false);
    }
}

bool CStitchNode::IsActionProperty(ZelProperty* pProperty)
{
    if (pProperty != nullptr)
    {
        // The same ten records that OnPropertyAction handles. One missing here would not be
        // reported as an action by this class, even with a branch there.
        for (const int nRecord : {R_TOOL_CENTER, R_TOOL_ORIENT, R_BAND_GENERATE_TEXTURES, R_TOOL_ALIGN_SHORT,
                                  R_TOOL_RESET, R_TOOL_COPY_PLACEMENT, R_TOOL_PASTE_PLACEMENT, R_TOOL_ALIGN_MEDIUM,
                                  R_TOOL_ALIGN_LONG, R_BAND_CREATE_MATERIAL})
        {
            // Compares by key and not by pointer, so a property object that is not this node's own
            // edit property is recognized as well.
            if (pProperty->GetName() == GetPropertyTemplates()[std::size_t(nRecord)].m_strKey)
                return true;
        }
    }
    return CNode::IsActionProperty(pProperty);
}

void CStitchNode::OnPropertyAction(ZelProperty* pProperty)
{
    // Returns before the base class is called too, so setting tool properties while a scene loads
    // or an undo is applied starts nothing.
    if (AreActionsBlocked())
        return;
    if (pProperty != nullptr && TestState(NS_OWN_PROPERTIES))
    {
        // Here the pointer must be the node's own edit property; a matching name is not enough. A
        // missing property gives no match, because pProperty is known to be non-null.
        auto Is = [&](int nRecord) { return pProperty == GetOwnEditProperty(nRecord); };
        // The Z axis of the start frame, copied by value before any tool runs, so it keeps the old
        // direction even if the alignment changes the frame. The three align tools differ only in
        // their second argument.
        const SVector3 vecAxis = m_matStartFrame.GetRow(2);
        if (Is(R_TOOL_CENTER))
            CenterStitch();
        else if (Is(R_TOOL_ALIGN_SHORT))
            AlignWithParent(0.2f, 3, vecAxis);
        else if (Is(R_TOOL_ALIGN_MEDIUM))
            AlignWithParent(0.2f, 7, vecAxis);
        else if (Is(R_TOOL_ALIGN_LONG))
            AlignWithParent(0.2f, 15, vecAxis);
        else if (Is(R_TOOL_ORIENT))
            OrientToLookVector();
        else if (Is(R_TOOL_RESET))
            ResetStitchPlacement();
        else if (Is(R_TOOL_COPY_PLACEMENT))
            CopyPlacement();
        else if (Is(R_TOOL_PASTE_PLACEMENT))
            PastePlacement();
        else if (Is(R_BAND_GENERATE_TEXTURES))
            GenerateBandTextures();
        else if (Is(R_BAND_CREATE_MATERIAL))
            CreateBandMaterial();
    }
    // The base class receives the action even after a tool above has handled it.
    CNode::OnPropertyAction(pProperty);
}

bool CStitchNode::AreActionsBlocked()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    // Without an application object nothing counts as blocked.
    return pApp != nullptr && (pApp->IsLoading() || pApp->IsApplyingUndo());
}

void CStitchNode::CopyPlacement() const
{
    // The clipboard is shared and not part of the node, so a copy replaces the placement stored by
    // an earlier one. Position and orientation are written together to keep them a matching pair.
    SPlacementClipboard& clipboard = SPlacementClipboard::Get();
    clipboard.m_bFilled = true;
    clipboard.m_vecPosition = m_vecStartPosition;
    clipboard.m_matOrientation = m_matStartFrame;
}

bool CStitchNode::LoadNodeIcon(const PropertyList* pGeneratorProperties)
{
    // The generator's list is indexed by the same record numbers as the node's. A null or too
    // short list, or an empty entry, falls through to the ordinary icon.
    ZelProperty* pInPlace = pGeneratorProperties != nullptr && std::size_t(R_IN_PLACE) < pGeneratorProperties->size()
                                ? (*pGeneratorProperties)[R_IN_PLACE]
                                : nullptr;
    // Brought up to date before GetBool reads it, so the icon follows the current value.
    if (pInPlace != nullptr)
        pInPlace->Update();
    const bool bInPlace = pInPlace != nullptr && pInPlace->GetBool();
    return BindNodeIcon(bInPlace ? "/../app_data/generator_stitch_node_in_place.tga"
                                 : "/../app_data/generator_stitch_node.tga");
}

bool CStitchNode::TakesFreehandEdits() const
{
    // The cut and disabled styles are the ones left out.
    return m_eStyle == STYLE_WRAP || m_eStyle == STYLE_BAND || m_eStyle == STYLE_BAKE;
}

// ---- Levels of detail ----

void CStitchNode::SetLodCount(int nCount)
{
    // The count includes level 0, which lives in m_sLod0: a count of 3 creates two entries, for
    // levels 1 and 2, and a count of 1 or less creates none. Clearing first makes every entry a
    // fresh record, and it invalidates pointers obtained earlier from GetLodRecord for levels
    // above 0.
    m_aLods.clear();
    if (nCount > 1)
        m_aLods.resize(std::size_t(nCount - 1));
    // Level 0 is not recreated, so its removed mark has to be cleared by hand; the rest of the
    // record stays as it was.
    m_sLod0.SetRemoved(false);
}

float CStitchNode::GetLodWeight() const
{
    return ParamFloat(R_LOD_WEIGHT);
}

const SStitchLodGeometry* CStitchNode::GetLodRecord(int nLevel) const
{
    if (nLevel == 0)
        return &m_sLod0;
    // Level n is stored at index n - 1. With two entries, level 2 gives index 1 and level 3 gives
    // null. The sign is tested before the cast, since a negative level would turn into a huge
    // unsigned number.
    return nLevel > 0 && std::size_t(nLevel) <= m_aLods.size() ? &m_aLods[std::size_t(nLevel - 1)] : nullptr;
}

SStitchLodGeometry* CStitchNode::LodRecord(int nLevel)
{
    // Shares the lookup with the const version. Dropping const is valid because this method is
    // itself non-const. The result can be null for an unknown level.
    return const_cast<SStitchLodGeometry*>(GetLodRecord(nLevel));
}

bool CStitchNode::IsLodRecordMarked(int nLevel) const
{
    const SStitchLodGeometry* pRecord = GetLodRecord(nLevel);
    // A level that does not exist also returns false, so the answer alone does not tell whether
    // the record is there.
    return pRecord != nullptr && pRecord->IsRemoved();
}
