/*
 * Registers the frond node type, describes its editable properties in one static table and
 * implements the overrides that editing, saving and mesh queries call on a frond. FillRecords
 * turns the table rows into property templates, and the constructor loads the node's parameter
 * array from the finished templates. Templates, parameters, curves and the property order all go
 * by the same record numbers, so a change to the records has to be carried through all of them.
 * The remaining methods either read those parameters and the stored path and meshes, or add a
 * small frond-specific step before or after the base class does its part.
 */
#include "nodes/frond/CFrondNode.h"

#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/LeafParameters.h"
#include "nodes/NodeToolbarGroups.h"
#include "nodes/NodeTypeRegistry.h"
#include "nodes/SPropertyTemplate.h"

#include <QString>

#include <cstdint>
#include <iterator>

namespace
{
// Runs during static initialisation, before any code can look the type up by its string. The
// factory returns a bare new node and keeps no pointer to it, so whoever calls it must take
// ownership.
const SNodeTypeRegistration s_frondNodeRegistration("CFrondNode", []() -> CNode* { return new CFrondNode; });

// The largest finite float, used as a range end that never limits a value. A row with 0 and this
// number accepts anything from zero up; a row with its negative as the minimum as well is open on
// both sides.
constexpr float kfFrondBig = 3.4028235e38f;

// Curve presets by their names.
constexpr int knFrondMax = 1;
// These numbers go unchanged into SetCurvePresets, so they must stay equal to the numbers it
// knows. No preset here may be 0, because a 0 in a row stands for no curve.
constexpr int knFrondMin = 2;
constexpr int knFrondLinearGrowth = 4;
constexpr int knFrondExpDecay = 7;
constexpr int knFrondDroop = 9;
constexpr int knFrondSCurve = 12;
constexpr int knFrondResolutionAggressive = 22;

// One template record: 'B' yes/no, 'I' whole number (enumerations and material lists too), 'R'
// real; the seed is 'L' leaves, 'D' LOD, 'V' vertex colours or '-'; presets 0 mean no such curve;
// the five flag bytes are the record's own.
struct SFrondTemplateRow
{
    // Index of the template this row fills. Rows may stand in any order because placement goes by
    // this number, not by position. The static assert below the table only counts rows, so a
    // number used twice would still compile and leave another record unfilled.
    int m_nRecord;
    // Colon-separated path and also the property's identity: OnPropertyAction and IsActionProperty
    // compare property names with it, and the toolbar groups name its leading parts. Rename a key
    // only together with those uses.
    const char* m_szKey;
    char m_cType;
    // Held as a float for every type. Yes/no rows use 0 or 1, and the whole numbers in the table,
    // up to 100000, are exactly representable in a float.
    float m_fDefault;
    // Non-zero only for the season start offset and time scale, whose 0.05 gives fronds a spread
    // by default; the other properties start out without variance.
    float m_fVariance;
    float m_fMinimum;
    float m_fMaximum;
    // Letter that FrondSeedSlot turns into a position in ClassSeedNames.
    char m_cSeed;
    // Stands before the profile preset here, while SetCurvePresets takes the profile first; mind
    // the swap when editing either place.
    int m_nParentPreset;
    int m_nProfilePreset;
    // Copied byte by byte, in this order, into the record's flags A to E.
    std::uint8_t m_auFlags[5];
    // Choice names separated by '|', or null when the property is no named choice. Their order
    // matters: IsAffectedByCollisions tests the numbers 0 and 1, not the words, so a name put in
    // front of others would shift its meaning.
    const char* m_szEnum;
    // Null when the editor needs no name other than the key. The collision and shade pruning rows
    // set it; no key begins with "Post:", only these names do, and that is the prefix the Post
    // toolbar group asks for.
    const char* m_szEditorName;
};

using FR = CFrondNode;
// Short forms that keep each table row on one line.
constexpr float FRB = kfFrondBig;
constexpr int FRM = knFrondMax;
constexpr int FRG = knFrondLinearGrowth;
constexpr int FRS = knFrondSCurve;
constexpr int FRX = knFrondExpDecay;

// In the order the template is filled.
// clang-format off
const SFrondTemplateRow kaFrondRows[] = {
    {FR::R_FORCES_ALIGN_AMOUNT, "Forces:Align:Amount", 'R', 1, 0, 0, 1, 'L', FRM, 0, {0xF2, 0, 0, 1, 0}, nullptr, nullptr},
    // Material
    {FR::R_MATERIAL_FLIP, "Material:Flip", 'B', 1, 0, 0, 1, '-', 0, 0, {0xB0, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_MATERIAL_TWO_SIDED, "Material:Two sided", 'B', 0, 0, 0, 1, '-', 0, 0, {0xB0, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_MATERIAL_FROND, "Material:Frond", 'I', 0, 0, 0, 1, 'L', 0, 0, {0xE0, 0x13, 0, 0x21, 0x04}, nullptr, nullptr},
    {FR::R_MATERIAL_MESH_INDEX, "Material:Mesh:Index", 'I', 0, 0, 0, 2.9f, '-', FRM, 0, {0xA2, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_MATERIAL_MESH_RESOLUTION, "Material:Mesh:Resolution", 'R', 1, 0, 0, 1, '-', 0, knFrondResolutionAggressive, {0xC1, 0, 0, 0x41, 0}, nullptr, nullptr},
    // Shape
    {FR::R_SHAPE_BOUNDARY_START, "Shape:Boundary:Start", 'R', 0, 0, 0, 1, 'L', FRM, 0, {0xF2, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_SHAPE_BOUNDARY_END, "Shape:Boundary:End", 'R', 1, 0, 0, 1, 'L', FRM, 0, {0xF2, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_SHAPE_SCALE_WIDTH, "Shape:Scale:Width", 'R', 1, 0, 0, FRB, 'L', FRM, FRM, {0xF3, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_SHAPE_SCALE_HEIGHT, "Shape:Scale:Height", 'R', 1, 0, 0, FRB, 'L', FRM, FRM, {0xF3, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_SHAPE_FOLD, "Shape:Fold", 'R', 0, 0, -1, 1, 'L', FRM, FRM, {0xF3, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_SHAPE_CURL, "Shape:Curl", 'R', 0, 0, -FRB, FRB, 'L', FRM, FRG, {0xF3, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_SHAPE_LEFT_RIGHT_VARIANCE_AMOUNT, "Shape:Left-Right Variance:Amount", 'R', 0, 0, 0, FRB, 'L', FRM, 0, {0xF2, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_SHAPE_LEFT_RIGHT_VARIANCE_SEED, "Shape:Left-Right Variance:Seed", 'I', 15000, 0, 0, 30000, 'L', 0, 0, {0xF0, 0, 0, 1, 0x02}, nullptr, nullptr},
    {FR::R_SHAPE_UNIFICATION, "Shape:Unification", 'I', 0, 0, 0, 1, 'L', 0, 0, {0xE0, 0, 0, 1, 0}, "Global|Deep|Intermediate|Local|None|Origin", nullptr},
    {FR::R_SHAPE_GRAVITY, "Shape:Gravity", 'R', 0, 0, -FRB, FRB, 'L', FRM, FRG, {0xF3, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_SHAPE_ROLL, "Shape:Roll", 'R', 0, 0, -FRB, FRB, 'L', FRM, FRG, {0xF3, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_SHAPE_HEIGHT_AMOUNT, "Shape:Height:Amount", 'R', 0, 0, -FRB, FRB, 'L', FRM, FRG, {0xF3, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_SHAPE_HEIGHT_OFFSET, "Shape:Height:Offset", 'R', 0.5f, 0, 0, 1, 'L', FRM, 0, {0xF2, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_SHAPE_SECTION_VARIANCE_FOLD_AMOUNT, "Shape:Section Variance:Fold:Amount", 'R', 0, 0, -FRB, FRB, 'L', FRM, FRS, {0xF3, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_SHAPE_SECTION_VARIANCE_FOLD_OFFSET, "Shape:Section Variance:Fold:Offset", 'R', 0, 0, -FRB, FRB, 'L', FRM, FRG, {0xF3, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_SHAPE_SECTION_VARIANCE_GRAVITY_AMOUNT, "Shape:Section Variance:Gravity:Amount", 'R', 0, 0, 0, FRB, 'L', FRM, FRS, {0xF3, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_SHAPE_SECTION_VARIANCE_GRAVITY_OFFSET, "Shape:Section Variance:Gravity:Offset", 'R', 0, 0, -FRB, FRB, 'L', FRM, FRG, {0xF3, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_SHAPE_SECTION_VARIANCE_CURL_AMOUNT, "Shape:Section Variance:Curl:Amount", 'R', 0, 0, -FRB, FRB, 'L', FRM, FRS, {0xF3, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_SHAPE_SECTION_VARIANCE_CURL_OFFSET, "Shape:Section Variance:Curl:Offset", 'R', 0, 0, -FRB, FRB, 'L', FRM, FRG, {0xF3, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_SHAPE_SECTION_VARIANCE_ROLL_AMOUNT, "Shape:Section Variance:Roll:Amount", 'R', 0, 0, -FRB, FRB, 'L', FRM, FRS, {0xF3, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_SHAPE_SECTION_VARIANCE_ROLL_OFFSET, "Shape:Section Variance:Roll:Offset", 'R', 0, 0, -FRB, FRB, 'L', FRM, FRG, {0xF3, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_SHAPE_SECTION_VARIANCE_SEED, "Shape:Section Variance:Seed", 'I', 15000, 0, 0, 30000, 'L', 0, 0, {0xF0, 0, 0, 1, 0x02}, nullptr, nullptr},
    {FR::R_SHAPE_SECTION_VARIANCE_FAVOR_OUTLIERS, "Shape:Section Variance:Favor outliers", 'R', 0.8f, 0, 0, 1, 'L', FRM, 0, {0xF2, 0, 0, 1, 0}, nullptr, nullptr},
    // Segments
    {FR::R_SEGMENTS_ACCURACY, "Segments:Accuracy", 'I', 50, 0, 0, 100000, '-', 0, 0, {0xE0, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_SEGMENTS_WIDTH_ABSOLUTE, "Segments:Width:Absolute", 'I', 4, 0, 0, 100000, '-', FRM, 0, {0xE6, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_SEGMENTS_WIDTH_RELATIVE, "Segments:Width: + Relative", 'R', 1, 0, 0, FRB, '-', FRM, 0, {0xE6, 0, 0, 1, 0}, nullptr, nullptr},
    // Lighting
    {FR::R_LIGHTING_ALIGNMENT, "Lighting:Alignment", 'R', 0, 0, 0, FRB, 'L', FRM, FRM, {0xF3, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_LIGHTING_SPREAD, "Lighting:Spread", 'R', 0, 0, 0, FRB, 'L', FRM, FRM, {0xF3, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_LIGHTING_SMOOTH, "Lighting:Smooth", 'R', 0, 0, 0, 1, 'L', FRM, 0, {0xF2, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_LIGHTING_PARENT_PUFFINESS_AMOUNT, "Lighting:Parent Puffiness:Amount", 'R', 0, 0, -1, 1, 'L', FRM, FRM, {0xF3, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_LIGHTING_PARENT_PUFFINESS_ANCHOR, "Lighting:Parent Puffiness:Anchor", 'I', 1, 0, 0, 1, 'L', 0, 0, {0xE0, 0, 0, 1, 0}, "Global|Deep|Intermediate|Local|None|Origin|Surface X|Surface Y|Surface Z", nullptr},
    {FR::R_LIGHTING_ADJUSTMENTS_UP, "Lighting:Adjustments:Up", 'R', 0, 0, -FRB, FRB, 'L', FRM, 0, {0xF2, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_LIGHTING_ADJUSTMENTS_RIGHT, "Lighting:Adjustments:Right", 'R', 0, 0, -FRB, FRB, 'L', FRM, 0, {0xF2, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_LIGHTING_ADJUSTMENTS_OUT, "Lighting:Adjustments:Out", 'R', 0, 0, -FRB, FRB, 'L', FRM, 0, {0xF2, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_LIGHTING_STYLE, "Lighting:Style", 'I', 1, 0, 0, 1, '-', 0, 0, {0xE0, 0, 0x01, 1, 0}, "Global|Local", nullptr},
    {FR::R_LIGHTING_GLOBAL_ADJUSTMENTS_TINY, "Lighting:Global Adjustments:Tiny", 'R', 0, 0, -1, 1, 'L', FRM, 0, {0xF2, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_LIGHTING_GLOBAL_ADJUSTMENTS_SMALL, "Lighting:Global Adjustments:Small", 'R', 0, 0, -1, 1, 'L', FRM, 0, {0xF2, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_LIGHTING_GLOBAL_ADJUSTMENTS_MEDIUM, "Lighting:Global Adjustments:Medium", 'R', 0, 0, -1, 1, 'L', FRM, 0, {0xF2, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_LIGHTING_GLOBAL_ADJUSTMENTS_LARGE, "Lighting:Global Adjustments:Large", 'R', 0, 0, -1, 1, 'L', FRM, 0, {0xF2, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_LIGHTING_GLOBAL_ADJUSTMENTS_HUGE, "Lighting:Global Adjustments:Huge", 'R', 0, 0, -1, 1, 'L', FRM, 0, {0xF2, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_LIGHTING_GLOBAL_ADJUSTMENTS_WORLD_UP, "Lighting:Global Adjustments:World:Up", 'R', 0, 0, -1, 1, 'L', FRM, 0, {0xF2, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_LIGHTING_GLOBAL_ADJUSTMENTS_WORLD_PROJECTORS, "Lighting:Global Adjustments:World:Projectors", 'R', 0, 0, -1, 1, 'L', FRM, 0, {0xF2, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_LIGHTING_GLOBAL_ADJUSTMENTS_EDIT_GLOBAL_SETTINGS, "Lighting:Global Adjustments:Edit global settings...", 'B', 0, 0, 0, 1, '-', 0, 0, {0xE0, 0, 0, 0x09, 0}, nullptr, nullptr},
    // Wind
    {FR::R_WIND_AMOUNT, "Wind:Amount", 'R', 1, 0, 0, FRB, 'L', FRM, FRM, {0xF3, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_WIND_CROSS, "Wind:Cross", 'R', 1, 0, 0, 1, 'L', 0, FRG, {0x01, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_WIND_RIBS_APPLY_BRANCH_WIND, "Wind:Ribs:Apply branch wind", 'B', 0, 0, 0, 1, '-', 0, 0, {0xF0, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_WIND_RIBS_AMOUNT, "Wind:Ribs:Amount", 'R', 1, 0, 0, 1, 'L', FRM, FRG, {0x33, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_WIND_BOOST, "Wind:Boost", 'R', 1, 0, 0, 1, 'L', 0, knFrondMin, {0x01, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_WIND_VFX_WEIGHT, "Wind:VFX:Weight", 'R', 1, 0, 0, FRB, 'L', FRM, FRM, {0xF3, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_WIND_VFX_CROSS, "Wind:VFX:Cross", 'R', 1, 0, 0, 1, 'L', 0, FRG, {0x01, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_WIND_VFX_RIBS_APPLY_BRANCH_WIND, "Wind:VFX:Ribs:Apply branch wind", 'B', 0, 0, 0, 1, '-', 0, 0, {0xF0, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_WIND_VFX_RIBS_WEIGHT, "Wind:VFX:Ribs:Weight", 'R', 1, 0, 0, 1, 'L', FRM, FRG, {0x33, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_WIND_VFX_BOOST, "Wind:VFX:Boost", 'R', 1, 0, 0, 1, 'L', 0, knFrondMin, {0x01, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_WIND_GAMES_WEIGHT, "Wind:Games:Weight", 'R', 1, 0, 0, FRB, 'L', FRM, FRM, {0xF3, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_WIND_GAMES_CROSS, "Wind:Games:Cross", 'R', 1, 0, 0, 1, 'L', 0, FRG, {0x01, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_WIND_GAMES_RIBS_APPLY_BRANCH_WIND, "Wind:Games:Ribs:Apply branch wind", 'B', 0, 0, 0, 1, '-', 0, 0, {0xF0, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_WIND_GAMES_RIBS_WEIGHT, "Wind:Games:Ribs:Weight", 'R', 1, 0, 0, 1, 'L', FRM, FRG, {0x33, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_WIND_GAMES_BOOST, "Wind:Games:Boost", 'R', 1, 0, 0, 1, 'L', 0, knFrondMin, {0x01, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_WIND_LEGACY_WEIGHT, "Wind:Legacy UE4/Quorvel:Weight", 'R', 1, 0, 0, FRB, 'L', FRM, FRM, {0xF3, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_WIND_LEGACY_CROSS, "Wind:Legacy UE4/Quorvel:Cross", 'R', 1, 0, 0, 1, 'L', 0, FRG, {0x01, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_WIND_LEGACY_BOOST, "Wind:Legacy UE4/Quorvel:Boost", 'R', 1, 0, 0, 1, 'L', 0, knFrondMin, {0x01, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_WIND_LUMBERYARD_WEIGHT, "Wind:Lumberyard:Weight", 'R', 1, 0, 0, 1, 'L', FRM, FRM, {0xF3, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_WIND_LUMBERYARD_CROSS, "Wind:Lumberyard:Cross", 'R', 1, 0, 0, 1, 'L', 0, FRG, {0x01, 0, 0, 1, 0}, nullptr, nullptr},
    // Growth
    {FR::R_GROWTH_SPEED_SCALE, "Growth:Speed scale", 'R', 1, 0, 0, FRB, 'L', FRM, FRG, {0xF3, 0, 0x40, 1, 0}, nullptr, nullptr},
    {FR::R_GROWTH_TRANSITIONS_GRAVITY, "Growth:Transitions:Gravity", 'R', 0, 0, -FRB, FRB, 'L', FRM, FRX, {0xF3, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_GROWTH_TRANSITIONS_ROLL, "Growth:Transitions:Roll", 'R', 0, 0, -FRB, FRB, 'L', FRM, FRX, {0xF3, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_GROWTH_TRANSITIONS_CURL, "Growth:Transitions:Curl", 'R', 0, 0, -FRB, FRB, 'L', FRM, FRX, {0xF3, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_GROWTH_TRANSITIONS_FOLD, "Growth:Transitions:Fold", 'R', 0, 0, -FRB, FRB, 'L', FRM, FRX, {0xF3, 0, 0, 1, 0}, nullptr, nullptr},
    // Season
    {FR::R_SEASON_START_OFFSET, "Season:Start offset", 'R', 0, 0.05f, -0.25f, 0.25f, 'L', FRM, 0, {0xF2, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_SEASON_TIME_SCALE, "Season:Time scale", 'R', 1, 0.05f, 0, 2, 'L', FRM, 0, {0xF2, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_SEASON_GRAVITY, "Season:Gravity", 'R', 0, 0, -FRB, FRB, 'L', FRM, FRG, {0xF3, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_SEASON_CURL, "Season:Curl", 'R', 0, 0, -FRB, FRB, 'L', FRM, FRG, {0xF3, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_SEASON_FOLD, "Season:Fold", 'R', 0, 0, -FRB, FRB, 'L', FRM, FRG, {0xF3, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_SEASON_DROP_TIME, "Season:Drop time", 'R', 1, 0, 0, 1, 'L', FRM, 0, {0xB2, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_LIGHTMAP_WEIGHT, "Lightmap:Weight", 'R', 1, 0, 0, FRB, 'L', FRM, knFrondDroop, {0xF7, 0, 0, 1, 0}, nullptr, nullptr},
    // Collision and shade pruning
    {FR::R_COLLISION_STYLE, "Collision:Style", 'I', 0, 0, 0, 1, '-', 0, 0, {0xE0, 0, 0, 1, 0}, "Everything|Ignore siblings|Knock out others only|Nothing", "Post:Collision:Style"},
    {FR::R_COLLISION_WEIGHT, "Collision:Weight", 'R', 1, 0, 0, FRB, 'L', FRM, 0, {0x32, 0, 0, 1, 0}, nullptr, "Post:Collision:Weight"},
    {FR::R_COLLISION_PIVOT_THRESHOLD, "Collision:Pivot threshold", 'R', 0.2f, 0, 0, 1, 'L', 0, 0, {0x30, 0, 0, 1, 0}, nullptr, "Post:Collision:Pivot threshold"},
    {FR::R_COLLISION_ALSO_REMOVE_DESCENDANTS, "Collision:Also remove descendants", 'B', 0, 0, 0, 1, '-', 0, 0, {0xE0, 0, 0, 1, 0x08}, nullptr, "Post:Take descendants"},
    {FR::R_SHADE_PRUNING_STYLE, "Shade Pruning:Style", 'I', 1, 0, 0, 1, '-', 0, 0, {0xE0, 0, 0, 1, 0x08}, "None|Interior|Exterior", "Post:Shade Pruning:Style"},
    {FR::R_SHADE_PRUNING_THRESHOLD, "Shade Pruning:Threshold", 'R', 0.2f, 0, 0, 1, 'L', FRM, 0, {0x32, 0, 0, 1, 0x08}, nullptr, "Post:Shade Pruning:Threshold"},
    // Dynamic LOD
    {FR::R_DYNAMIC_LOD_WEIGHT, "Dynamic LOD:Weight", 'R', 1, 0, 0, FRB, 'D', FRM, 0, {0x72, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_DYNAMIC_LOD_MESH, "Dynamic LOD:Mesh", 'R', 1, 0, 0, 1, '-', 0, FRM, {0x89, 0, 0, 1, 0}, nullptr, nullptr},
    // Vertex colour
    {FR::R_VERTEX_COLOR_RED_STYLE, "Vertex Color:Red:Style", 'I', 1, 0, 0, 1, '-', 0, 0, {0xE0, 0, 0x01, 1, 0}, "Set|Offset from parent", nullptr},
    {FR::R_VERTEX_COLOR_RED_VALUE, "Vertex Color:Red:Value", 'R', 0, 0, -FRB, FRB, 'V', FRM, FRM, {0xF3, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_VERTEX_COLOR_RED_CROSS, "Vertex Color:Red:Cross", 'R', 1, 0, 0, 1, 'V', 0, FRM, {0xC1, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_VERTEX_COLOR_GREEN_STYLE, "Vertex Color:Green:Style", 'I', 1, 0, 0, 1, '-', 0, 0, {0xE0, 0, 0x01, 1, 0}, "Set|Offset from parent", nullptr},
    {FR::R_VERTEX_COLOR_GREEN_VALUE, "Vertex Color:Green:Value", 'R', 0, 0, -FRB, FRB, 'V', FRM, FRM, {0xF3, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_VERTEX_COLOR_GREEN_CROSS, "Vertex Color:Green:Cross", 'R', 1, 0, 0, 1, 'V', 0, FRM, {0xC1, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_VERTEX_COLOR_BLUE_STYLE, "Vertex Color:Blue:Style", 'I', 1, 0, 0, 1, '-', 0, 0, {0xE0, 0, 0x01, 1, 0}, "Set|Offset from parent", nullptr},
    {FR::R_VERTEX_COLOR_BLUE_VALUE, "Vertex Color:Blue:Value", 'R', 0, 0, -FRB, FRB, 'V', FRM, FRM, {0xF3, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_VERTEX_COLOR_BLUE_CROSS, "Vertex Color:Blue:Cross", 'R', 1, 0, 0, 1, 'V', 0, FRM, {0xC1, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_VERTEX_COLOR_MESH_ASSET_CONTRIBUTION, "Vertex Color:Mesh Asset:Contribution", 'R', 0, 0, 0, 1, 'V', FRM, FRM, {0xF3, 0, 0, 1, 0}, nullptr, nullptr},
    {FR::R_VERTEX_COLOR_MESH_ASSET_STYLE, "Vertex Color:Mesh Asset:Style", 'I', 0, 0, 0, 1, '-', 0, 0, {0xE0, 0, 0x01, 1, 0}, "Interpolate|Add", nullptr},
};
// clang-format on
static_assert(std::size(kaFrondRows) == CFrondNode::RECORD_COUNT, "one row per record");

// Maps a row's seed letter to a position in ClassSeedNames, so the two must change together. The
// row "Dynamic LOD:Weight" has 'D', which gives 1, the entry "Random Seeds:LOD".
std::int32_t FrondSeedSlot(char cSeed)
{
    switch (cSeed)
    {
    case 'L':
        return 0;
    case 'D':
        return 1;
    case 'V':
        return 2;
    default:
        // Reached by '-', meaning no seed. An unknown letter ends here too, so a mistyped one
        // gives a property without a seed rather than an error.
        return -1;
    }
}

// Fills one template in place from its row. Optional columns that are null leave the matching
// field as the record already had it, so the record should come in freshly constructed. The text
// is converted to QString, so the record does not depend on the row's character pointers.
void FillFrondRecord(const SFrondTemplateRow& row, SPropertyTemplate& record)
{
    record.m_strKey = QString::fromLatin1(row.m_szKey);
    if (row.m_szEditorName != nullptr)
        record.m_strEditorName = QString::fromLatin1(row.m_szEditorName);
    // The type letter decides how the float default is stored, which is why type, default and
    // variance go in together.
    record.SetTypedDefault(row.m_cType, row.m_fDefault, row.m_fVariance);
    record.m_fMinimum = row.m_fMinimum;
    record.m_fMaximum = row.m_fMaximum;
    record.m_nSeedSlot = FrondSeedSlot(row.m_cSeed);
    // Splitting "Set|Offset from parent" gives two names, "Set" at 0 and "Offset from parent" at
    // 1; the vertex colour styles default to 1 and so start with the second.
    if (row.m_szEnum != nullptr)
        record.m_astrEnumNames = QString::fromLatin1(row.m_szEnum).split(QLatin1Char('|'));
    // Profile first, then parent, the reverse of the row's columns. "Wind:Cross" has parent 0 and
    // profile 4, so the call receives (4, 0): a profile curve and no parent curve.
    record.SetCurvePresets(row.m_nProfilePreset, row.m_nParentPreset);
    record.m_uFlagsA = row.m_auFlags[0];
    record.m_uFlagsB = row.m_auFlags[1];
    record.m_uFlagsC = row.m_auFlags[2];
    record.m_uFlagsD = row.m_auFlags[3];
    record.m_uFlagsE = row.m_auFlags[4];
    // The material list exchanges its drawn value with the node through column 0.
    if (row.m_nRecord == CFrondNode::R_MATERIAL_FROND)
        record.m_nCustomId = 0;
}
} // namespace

CFrondNode::CFrondNode()
{
    // Parameters and templates pair up by record number, so the array must have an entry for each
    // record.
    ResetParametersToDefaults(m_aParameters.data(), m_aParameters.size(), GetPropertyTemplates());
    // Points into this object's own array, so it is valid only while the node lives. A memberwise
    // copy would keep pointing at the source node's parameters.
    m_pParameters = m_aParameters.data();
}

CFrondNode::~CFrondNode() = default;

// ---- Class template ----

std::vector<QString> CFrondNode::ClassSeedNames()
{
    // The order is the numbering that FrondSeedSlot returns: leaves 0, LOD 1, vertex colours 2.
    // Append new seeds at the end and give them a letter there.
    return {QStringLiteral("Random Seeds:Leaves"), QStringLiteral("Random Seeds:LOD"),
            QStringLiteral("Random Seeds:Vertex colors")};
}

// Writes through unchecked indexing, so the caller must pass a vector that already holds at least
// RECORD_COUNT entries; nothing is appended here.
void CFrondNode::FillRecords(std::vector<SPropertyTemplate>& aRecords)
{
    for (const SFrondTemplateRow& row : kaFrondRows)
        FillFrondRecord(row, aRecords[std::size_t(row.m_nRecord)]);
}

// Gives the properties' sequence as record numbers, independent of the table's row order. The list
// holds each number from 0 to 99 exactly once, matching the table's 100 rows; a new record needs
// an entry here as well as a row, and none may appear twice.
std::vector<int> CFrondNode::ClassPropertyOrder()
{
    return {49, 2,  0,  1,  37, 82, 83, 50, 7,  8,  51, 3,  4,  9,  10, 5,  6,  93, 86, 87, 84, 85, 88, 89, 90,
            91, 92, 73, 11, 12, 45, 47, 46, 70, 71, 72, 81, 74, 75, 76, 77, 78, 79, 80, 13, 14, 15, 16, 17, 99,
            96, 97, 98, 18, 19, 48, 20, 21, 22, 94, 95, 23, 24, 54, 52, 53, 55, 56, 59, 57, 58, 60, 61, 64, 62,
            63, 65, 66, 67, 68, 69, 40, 41, 43, 44, 42, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 39, 36, 38};
}

// ---- Helpers ----

CTreeModel* CFrondNode::FrondModel() const
{
    // Null for a node that has no generator, so callers must check the result before using it.
    return m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
}

// Evaluates this node's own curve for a record at fX. When the record has no curve the caller's
// fMissing comes back, so pass the neutral value of the calculation: 1 where the result is
// multiplied in, 0 where it is added.
float CFrondNode::ParamCurve(float fX, int nRecord, float fMissing) const
{
    const SLeafCurvePair pair = LeafCurvePair(*this, nRecord, RECORD_COUNT);
    return pair.IsSet() ? pair.Evaluate(fX) : fMissing;
}

// Evaluates the generator's curve for the same record number, where ParamCurve reads the node's
// own. Without a generator the result is 1, which leaves a product unchanged.
float CFrondNode::ParentCurve(float fX, int nRecord) const
{
    return m_pGenerator != nullptr ? m_pGenerator->EvaluatePropertyCurve(nRecord, fX) : 1.0f;
}

// ---- Display-object interface ----

void CFrondNode::Update()
{
    // While updates are suspended nothing happens at all, neither the base update nor the property
    // flags, so a change made in that time needs another Update once the state is cleared.
    if (TestState(NS_SUSPEND_UPDATE))
        return;
    CNode::Update();
    // Comes after the base update so that the frond's own flags have the last word within this
    // call.
    ApplyOwnPropertyFlags();
}

// Opens the global lighting settings when their property is triggered, then lets the base class
// handle the action. Without an application object the settings stay closed but the base class is
// still called.
void CFrondNode::OnPropertyAction(ZelProperty* pProperty)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    // Loading and undo can touch properties without the user asking for anything. Returning here
    // keeps a dialog from opening then, and the base class does not see the action either.
    if (pApp != nullptr && (pApp->IsLoading() || pApp->IsApplyingUndo()))
        return;
    if (pApp != nullptr && pProperty != nullptr &&
        pProperty->GetName() ==
            GetPropertyTemplates()[R_LIGHTING_GLOBAL_ADJUSTMENTS_EDIT_GLOBAL_SETTINGS].m_strKey)
        ShowGlobalLightingSettings(*this);
    // Reached for the settings property as well; opening the settings does not replace the base
    // handling.
    CNode::OnPropertyAction(pProperty);
}

// Must recognise the same property that OnPropertyAction reacts to, and both take the name from
// the same template record so they cannot drift apart. Other properties, and null, are left to the
// base class.
bool CFrondNode::IsActionProperty(ZelProperty* pProperty)
{
    if (pProperty != nullptr &&
        pProperty->GetName() == GetPropertyTemplates()[R_LIGHTING_GLOBAL_ADJUSTMENTS_EDIT_GLOBAL_SETTINGS].m_strKey)
        return true;
    return CNode::IsActionProperty(pProperty);
}

// The groups are fixed, so the generator's properties are not consulted.
void CFrondNode::BuildToolbarGroups(std::vector<SToolbarGroup>& aGroups,
                                    const std::vector<ZelProperty*>* /*pGeneratorProperties*/)
{
    // Each pair is a group name and the '|'-separated property prefixes it gathers. A prefix may
    // serve several groups: "Segments:", "Lighting:" and "Material:" belong to Geometry and to a
    // group of their own. A new top-level property prefix has to be added here to be listed in a
    // group.
    BuildNodeToolbarGroups(aGroups, false,
                           {
                               {"Geometry", "Shape:|Segments:|Material:|Lighting:"},
                               {"Forces", "Forces:"},
                               {"Segments", "Segments:"},
                               {"Lighting", "Lighting:"},
                               {"Material", "Season:|Vertex Color:|Material:|Lightmap"},
                               {"Post", "Post:"},
                               {"Animation", "Wind:|Growth:"},
                               {"LOD", "Dynamic LOD:"},
                           });
}

void CFrondNode::WriteExtraXml(ZelMasterXMLInterface& xml)
{
    CNode::WriteExtraXml(xml);
    // Zero is left out because ReadExtraXml takes a missing element as 0. An offset of 3 is
    // written and read back as 3; an offset of 0 writes nothing and still reads back as 0. Keep
    // the two defaults equal.
    if (m_nAltOffset != 0)
        xml.SetChildInt("AltOffset", m_nAltOffset);
}

void CFrondNode::ReadExtraXml(ZelMasterXMLInterface& xml)
{
    CNode::ReadExtraXml(xml);
    // Assigned even when the element is missing, so reading into a node that had an offset resets
    // it to 0 instead of keeping the old one.
    m_nAltOffset = xml.GetChildInt("AltOffset", 0);
    // Called after the offset is stored, so that whatever is rebuilt as a result uses the loaded
    // value.
    Invalidate();
}

// Id 0 is the custom id that FillFrondRecord gives the frond material record; other ids are
// ignored without notice. The value goes into its own member and not into the parameter array, so
// the material setting itself is not overwritten.
void CFrondNode::SetCustomValue(int nId, std::int32_t nValue)
{
    if (nId == 0)
        m_nGeneratedValue = nValue;
}

// Counterpart of SetCustomValue. Unknown ids answer 0, which a caller cannot tell from a stored 0.
std::int32_t CFrondNode::GetCustomValue(int nId) const
{
    return nId == 0 ? m_nGeneratedValue : 0;
}

// ---- Node interface ----

float CFrondNode::GetLength() const
{
    // Guards the front and back access below, which is undefined on an empty path; a single point
    // has no extent either.
    if (m_aPath.size() < 2)
        return 0.0f;
    // The points carry a running length that need not begin at 0, so the start is subtracted: a
    // path running from 0.4 to 1.9 is 1.5 long. This relies on the points being stored in order of
    // length.
    return m_aPath.back().m_point.m_fLength - m_aPath.front().m_point.m_fLength;
}

// Looks the bone up on the parent, passing the position unchanged along with this node's seed id.
// With no parent the result is 0.
std::uint32_t CFrondNode::GetBoneIdAt(float fPosition)
{
    CNode* pParent = GetParentNode();
    return pParent != nullptr ? pParent->GetChildBoneId(fPosition, m_uiSeedId) : 0u;
}

// True for the styles "Everything" (0) and "Ignore siblings" (1). With "Knock out others only" (2)
// and "Nothing" (3) the frond itself is not affected. The default is 0, so a new frond takes part.
bool CFrondNode::IsAffectedByCollisions() const
{
    const std::int32_t nStyle = ParamEnum(R_COLLISION_STYLE);
    return nStyle == 0 || nStyle == 1;
}

// Clears the front and back meshes of m_lod0 in every case.
void CFrondNode::ClearMeshVertexAttributes()
{
    m_lod0.m_main.ClearVertexAttributes();
    m_lod0.m_back.ClearVertexAttributes();
    // The base version runs only when the option to remove descendants too is on; otherwise the
    // clearing ends with this frond's own two meshes.
    if (ParamBool(R_COLLISION_ALSO_REMOVE_DESCENDANTS))
        CNode::ClearMeshVertexAttributes();
}

// Part 0 is the front and part 1 the back. Any other number gets a visible "Error" name instead of
// an empty string or a failure.
QString CFrondNode::GetGeometryPartName(int nPart) const
{
    switch (nPart)
    {
    case 0:
        return QStringLiteral("Front");
    case 1:
        return QStringLiteral("Back");
    default:
        return QStringLiteral("Error");
    }
}
