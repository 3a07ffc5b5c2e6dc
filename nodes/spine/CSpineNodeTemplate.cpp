/*
 * Declares the spine's properties in one static table and turns its rows into property records.
 * FillRecords walks the table and hands each row to FillSpineRecord, which copies the values and
 * translates the row's kSp flags into the record's flag bytes. ClassPropertyOrder reads the same
 * table again and turns the position column into a list of record numbers. ClassSeedNames supplies
 * the names for the stream numbers in the seed column. A new property therefore needs a row with a
 * free position, and a compile-time check ties the number of rows to CSpineNode::RECORD_COUNT.
 */
#include "nodes/spine/CSpineNode.h"

#include "framework/ZelProperty.h"
#include "nodes/SPropertyTemplate.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// The spine's property template as one table in record order; the last column is the position in
// which generators create and list the properties. Old models were saved against these records,
// so neither order may change.
namespace
{
// The largest finite float, used where a row has no real limit at that end. Integer rows such as
// Branch:Flares:Number use it too. It lies far outside the range of int, so it has to be clamped
// before it is converted to one.
constexpr float kfSpBig = 3.4028235e38f;
// The seed records' upper end as old models carry it; the property layer saturates it to the
// largest integer when it clamps, so a saved seed keeps its meaning.
constexpr float kfSpSeedMax = 2147483648.0f;

// The bits a row can combine in m_uFlags. FillSpineRecord reads them and maps them to the record's
// own bits, so the numbers here are private to the table and may change as long as each bit stays
// unique. The fixed unsigned type keeps a combination of them unsigned.
enum : std::uint32_t
{
    // Matters for rows with a curve. Spine:Broken has no curve and shows its value without this
    // bit, while Level of Detail:Bones has only a profile curve and, lacking the bit, asks for no
    // value row.
    kSpVal = 1u << 0,            // the value is shown and edited
    // Separate from kSpVal because a curve row can have a value without a variance, as
    // Segments:Radial does. A row without curves gets the variance in any case.
    kSpVar = 1u << 1,            // the variance is shown
    // Set on rows such as Segments:Length and Physics:Bones. It is independent of kSpLod, and each
    // of the two has its own bit in the record.
    kSpDist = 1u << 2,           // the profile curve is a distribution
    // Can stand without kSpVal: Level of Detail:Cap rings is edited through its curve alone,
    // whereas Level of Detail:Cap threshold combines the curve with a value and a variance.
    kSpLod = 1u << 3,            // the profile curve is a level-of-detail curve
    // Passed on to the record even when the row has no profile curve, as with Growth:Smoothing,
    // whose profile preset is 0.
    kSpClamp = 1u << 4,          // the profile curve is clamped to [0, 1]
    // Choosing between this bit and kSpGeometry decides how much a change redoes: Branch:Radius
    // re-places the node, while Branch:Light seam reduction rebuilds only its geometry.
    kSpNode = 1u << 5,           // a change re-places the node
    // A row with neither this bit nor kSpNode, such as Hand Drawn:New:Curve fit, requests no
    // update of the node through these flags.
    kSpGeometry = 1u << 6,       // a change rebuilds the node's geometry
    // Carried by Texture Coordinates:Layer, which chooses between Base, Detail and Both. That row
    // has neither kSpNode nor kSpGeometry, so switching the layer requests no new placement or
    // geometry.
    kSpBar = 1u << 7,            // a change only refreshes the property bar
    // An addition to kSpNode or kSpGeometry, not a replacement: Branch:Welding:Enabled sets it
    // together with kSpNode.
    kSpBarSelected = 1u << 8,    // a change refreshes the bar of a selected node
    // Found on selectors such as Segments:Style and Physics:Bone style, next to kSpNode, so the
    // node is re-placed as well.
    kSpForms = 1u << 9,          // a change adapts the forms of the node's own properties
    // Does not suppress the other updates. Geometry Types:Leaf style fronds combines it with
    // kSpNode and kSpBarSelected.
    kSpDisplay = 1u << 10,       // a change is a display change
    // The Hand Drawn:Resample rows carry it. The Hand Drawn:New rows leave it out, so a change to
    // them requests no re-fit.
    kSpRefit = 1u << 11,         // a change re-fits the hand-drawn curve
    // Includes the material list: FillSpineRecord sets both the list bit and the multi bit for it,
    // so a row need not add kSpMaterialList.
    kSpMaterialRows = 1u << 12,  // weighted material rows
    // Becomes two bits in different flag bytes, one for the column and one for the inherit choice,
    // so a row cannot ask for one without the other.
    kSpGeometryColumn = 1u << 13,// the rows lead with a geometry choice that may be "Inherited"
    // The counterpart of kSpMaterialRows without the multi bit, used by Physics:Cap override.
    kSpMaterialList = 1u << 14,  // the items are the library's materials
    // The items come from the library and not from the row, so m_szEnum stays null on the
    // Displacement source rows.
    kSpDisplacement = 1u << 15,  // the items are the library's displacement maps
    // The type letter 'B' does not imply it. Spine:Broken is a 'B' row without this bit, while
    // Wind:Edit global wind sets it.
    kSpTwoState = 1u << 16,      // the node's own property is a plain Boolean
    // Works the other way round from the other flags: it takes a bit away from the record instead
    // of adding one.
    kSpNotSaved = 1u << 17,      // not written to documents
    // Only marks the record. The range up to kfSpSeedMax and the random stream still have to be
    // given in the row's own columns.
    kSpSeed = 1u << 18,          // a random seed
    // Needs a row with an extra value, so m_nExtraValue must not be -1 there: Bifurcation:Angle
    // uses 1 and Bifurcation:Radius scale uses 2.
    kSpVarToExtra = 1u << 19,    // the node also receives the variance in its extra value
};

// One line of the table. The rows fill it by position, so the order of the fields is the order of
// the columns, and a new field needs a value in the same place of each row. Several neighbouring
// columns are small integers; two of them swapped would still compile, so check a new row field by
// field.
struct SSpineTemplateRow
{
    // The index into the vector that FillRecords receives. The compile-time check counts rows but
    // does not compare these numbers, so a record entered twice would pass it while another record
    // stayed unfilled.
    std::int16_t m_nRecord;
    // Read as Latin-1 by FillSpineRecord, so it must not hold characters outside that set. Colons
    // separate the groups from the name, and some keys nest deeper, such as
    // "Branch:Welding:Intersection Blending:Offset".
    const char* m_szKey;
    // Handed to SetTypedDefault together with the default and the variance, which are floats here
    // whatever the type.
    char m_cType;            // 'B'oolean, 'I'nteger, 'R'eal
    // A Boolean row writes 0 or 1, and a row with names writes the index of the default name.
    // Floats hold whole numbers exactly up to 16777216, which covers the integer defaults used
    // here, such as 15000.
    float m_fDefault;
    // Kept even where the variance is not shown. Rows without one write 0.
    float m_fVariance;
    // Can be above 0 where smaller values make no sense: Segments:Radial starts at 3 because a
    // ring needs three sides to enclose an area.
    float m_fMinimum;
    // Not derived from the number of names: Frond:Mapping lists three names and still has 1 here.
    // As a float the field cannot hold 2147483647, which rounds to the 2147483648 of kfSpSeedMax.
    float m_fMaximum;
    // The stream numbers run from 0 to 3 and follow the order of ClassSeedNames: 0 for Spine, 1
    // for Branch, 2 for Frond and 3 for LOD. Rows whose value is not randomised use -1.
    std::int8_t m_nSeed;     // stream, -1 none
    // Comes before the profile preset here, but SetCurvePresets takes the profile first.
    // Spine:Disturbance writes 1, 4, which means parent preset 1 and profile preset 4.
    std::int8_t m_nParentPreset;   // 0: no parent curve
    // May be set while the parent preset is 0. Branch:Welding:Normal blending has profile preset 7
    // and no parent curve.
    std::int8_t m_nProfilePreset;  // 0: no profile curve
    std::uint32_t m_uFlags;
    // Copied unchanged into the record's custom id, including the -1. Materials:Frond uses 0, so 0
    // is a real value here and does not mean none.
    std::int8_t m_nExtraValue;     // -1 none
    // A record number written as a plain literal. Counting rows from 0, Materials:Branch points
    // with 37 at Displacement:Branch:Source, Materials:Cap with 56 at Displacement:Cap:Source, and
    // Materials:Frond with 89 at Displacement:Frond:Source. The literals do not follow if records
    // move, so they have to be changed along with them.
    std::int16_t m_nDropTarget;    // -1 none
    // The place of a name is the stored value: in "Relative|U relative|V relative|Absolute" the
    // value 1 means U relative, which is how GetTexLayer reads it. New names therefore belong at
    // the end. Spaces next to a bar would become part of the name.
    const char* m_szEnum;    // names separated by '|'
    // Counts from 0 and must be unique, with the highest value one below the number of rows. It is
    // unrelated to the row's place in the table: Geometry Types:Frond stands far down and has
    // position 0.
    std::int16_t m_nPosition;
};

using R = CSpineNode;

// clang-format off
const SSpineTemplateRow kaSpineTemplateRows[] = {
    {R::R_SEGMENTS_ACCURACY, "Segments:Accuracy", 'I', 50, 0, 0, 100000, -1, 0, 0, kSpNode, -1, -1, nullptr, 11},
    {R::R_SEGMENTS_LENGTH, "Segments:Length", 'I', 20, 0, 1, 100000, -1, 1, 1, kSpVal | kSpDist | kSpNode, -1, -1, nullptr, 12},
    {R::R_SPINE_LENGTH, "Spine:Length", 'R', 20, 5, 0, kfSpBig, 0, 1, 0, kSpVal | kSpVar | kSpNode, -1, -1, nullptr, 22},
    {R::R_SPINE_START_ANGLE, "Spine:Start angle", 'R', 0, 0, -1, 1, 0, 1, 0, kSpVal | kSpVar | kSpNode, -1, -1, nullptr, 23},
    {R::R_SPINE_DISTURBANCE, "Spine:Disturbance", 'R', 0.1f, 0.05f, -kfSpBig, kfSpBig, 0, 1, 4, kSpVal | kSpVar | kSpNode, -1, -1, nullptr, 29},
    {R::R_SPINE_DISTURBANCE_SEED, "Spine:Disturbance seed", 'I', 15000, 15000, 0, kfSpSeedMax, 0, 1, 0, kSpVal | kSpVar | kSpNode | kSpSeed, -1, -1, nullptr, 28},
    {R::R_SPINE_BREAK_CHANCE, "Spine:Break chance", 'R', 0.2f, 0, 0, 1, 0, 9, 0, kSpVal | kSpVar | kSpNode, -1, -1, nullptr, 32},
    {R::R_SPINE_BROKEN, "Spine:Broken", 'B', 0, 0, 0, 1, -1, 0, 0, kSpNode, -1, -1, nullptr, 33},
    {R::R_SPINE_BREAK_SPOT, "Spine:Break spot", 'R', 0.5f, 0.25f, 0, 1, 0, 1, 0, kSpVal | kSpVar | kSpNode, -1, -1, nullptr, 34},
    {R::R_SPINE_BREAK_SEED, "Spine:Break seed", 'I', 15000, 15000, 0, kfSpSeedMax, 0, 1, 0, kSpVal | kSpVar | kSpNode | kSpSeed, -1, -1, nullptr, 35},
    {R::R_SPINE_ALIGNMENT, "Spine:Alignment", 'R', 1, 0, 0, 1, 0, 1, 0, kSpVal | kSpVar | kSpNode, -1, -1, nullptr, 24},
    {R::R_SPINE_ROLL, "Spine:Roll", 'R', 0, 0, -1, 1, 0, 1, 1, kSpVal | kSpVar | kSpNode, -1, -1, nullptr, 25},
    {R::R_GEOMETRY_TYPES_BRANCH, "Geometry Types:Branch", 'B', 1, 0, 0, 1, -1, 0, 0, kSpNode | kSpBarSelected, -1, -1, nullptr, 2},
    {R::R_SEGMENTS_RADIAL, "Segments:Radial", 'I', 10, 0, 3, 100000, -1, 1, 1, kSpVal | kSpGeometry, -1, -1, nullptr, 14},
    {R::R_BRANCH_RADIUS, "Branch:Radius", 'R', 0.75f, 0.05f, 0, kfSpBig, 1, 1, 5, kSpVal | kSpVar | kSpNode, -1, -1, nullptr, 77},
    {R::R_BRANCH_LIGHT_SEAM_REDUCTION, "Branch:Light seam reduction", 'R', 0, 0, 0, 1, 1, 1, 1, kSpVal | kSpVar | kSpGeometry, -1, -1, nullptr, 79},
    {R::R_MATERIALS_BRANCH, "Materials:Branch", 'I', 0, 0, 0, 1, 1, 0, 0, kSpMaterialRows | kSpNode, -1, 37, nullptr, 126},
    {R::R_TEXCOORDS_LAYER, "Texture Coordinates:Layer", 'I', 0, 0, 0, 1, -1, 0, 0, kSpBar | kSpNotSaved, -1, -1, "Base|Detail|Both", 103},
    {R::R_TEXCOORDS_BASE_STYLE, "Texture Coordinates:Base:Style", 'I', 0, 0, 0, 1, -1, 0, 0, kSpGeometry, -1, -1, "Relative|U relative|V relative|Absolute", 104},
    {R::R_TEXCOORDS_BASE_U_TILE, "Texture Coordinates:Base:U tile", 'R', 1, 0, -kfSpBig, kfSpBig, 1, 1, 0, kSpVal | kSpVar | kSpGeometry, -1, -1, nullptr, 107},
    {R::R_TEXCOORDS_BASE_V_TILE, "Texture Coordinates:Base:V tile", 'R', 1, 0, -kfSpBig, kfSpBig, 1, 1, 1, kSpVal | kSpVar | kSpGeometry, -1, -1, nullptr, 108},
    {R::R_TEXCOORDS_BASE_U_OFFSET, "Texture Coordinates:Base:U offset", 'R', 0, 1, -kfSpBig, kfSpBig, 1, 1, 0, kSpVal | kSpVar | kSpGeometry, -1, -1, nullptr, 109},
    {R::R_TEXCOORDS_BASE_V_OFFSET, "Texture Coordinates:Base:V offset", 'R', 0, 1, -kfSpBig, kfSpBig, 1, 1, 0, kSpVal | kSpVar | kSpGeometry, -1, -1, nullptr, 110},
    {R::R_TEXCOORDS_BASE_TWIST, "Texture Coordinates:Base:Twist", 'R', 0, 0, -kfSpBig, kfSpBig, 1, 1, 0, kSpVal | kSpVar | kSpGeometry, -1, -1, nullptr, 111},
    {R::R_TEXCOORDS_BASE_FLIP_TWIST, "Texture Coordinates:Base:Flip twist", 'B', 1, 0, 0, 1, -1, 0, 0, kSpGeometry, -1, -1, nullptr, 112},
    {R::R_TEXCOORDS_DETAIL_STYLE, "Texture Coordinates:Detail:Style", 'I', 0, 0, 0, 1, -1, 0, 0, kSpGeometry, -1, -1, "Relative|U relative|V relative|Absolute", 113},
    {R::R_TEXCOORDS_DETAIL_U_TILE, "Texture Coordinates:Detail:U tile", 'R', 1, 0, -kfSpBig, kfSpBig, 1, 1, 0, kSpVal | kSpVar | kSpGeometry, -1, -1, nullptr, 115},
    {R::R_TEXCOORDS_DETAIL_V_TILE, "Texture Coordinates:Detail:V tile", 'R', 1, 0, -kfSpBig, kfSpBig, 1, 1, 1, kSpVal | kSpVar | kSpGeometry, -1, -1, nullptr, 116},
    {R::R_TEXCOORDS_DETAIL_U_OFFSET, "Texture Coordinates:Detail:U offset", 'R', 0, 0, -kfSpBig, kfSpBig, 1, 1, 0, kSpVal | kSpVar | kSpGeometry, -1, -1, nullptr, 117},
    {R::R_TEXCOORDS_DETAIL_V_OFFSET, "Texture Coordinates:Detail:V offset", 'R', 0, 0, -kfSpBig, kfSpBig, 1, 1, 0, kSpVal | kSpVar | kSpGeometry, -1, -1, nullptr, 118},
    {R::R_TEXCOORDS_DETAIL_TWIST, "Texture Coordinates:Detail:Twist", 'R', 0, 0, -kfSpBig, kfSpBig, 1, 1, 0, kSpVal | kSpVar | kSpGeometry, -1, -1, nullptr, 119},
    {R::R_TEXCOORDS_DETAIL_FLIP_TWIST, "Texture Coordinates:Detail:Flip twist", 'B', 1, 0, 0, 1, -1, 0, 0, kSpGeometry, -1, -1, nullptr, 120},
    {R::R_TEXCOORDS_DETAIL_CLAMP_STYLE, "Texture Coordinates:Detail:Clamp:Style", 'I', 0, 0, 0, 1, -1, 0, 0, kSpGeometry, -1, -1, "Both|U|V|Neither", 121},
    {R::R_TEXCOORDS_DETAIL_CLAMP_LEFT, "Texture Coordinates:Detail:Clamp:Left", 'R', 0, 0, -kfSpBig, kfSpBig, 1, 1, 0, kSpVal | kSpVar | kSpGeometry, -1, -1, nullptr, 122},
    {R::R_TEXCOORDS_DETAIL_CLAMP_RIGHT, "Texture Coordinates:Detail:Clamp:Right", 'R', 1, 0, -kfSpBig, kfSpBig, 1, 1, 0, kSpVal | kSpVar | kSpGeometry, -1, -1, nullptr, 123},
    {R::R_TEXCOORDS_DETAIL_CLAMP_BOTTOM, "Texture Coordinates:Detail:Clamp:Bottom", 'R', 0, 0, -kfSpBig, kfSpBig, 1, 1, 0, kSpVal | kSpVar | kSpGeometry, -1, -1, nullptr, 124},
    {R::R_TEXCOORDS_DETAIL_CLAMP_TOP, "Texture Coordinates:Detail:Clamp:Top", 'R', 1, 0, -kfSpBig, kfSpBig, 1, 1, 0, kSpVal | kSpVar | kSpGeometry, -1, -1, nullptr, 125},
    {R::R_DISPLACEMENT_BRANCH_SOURCE, "Displacement:Branch:Source", 'I', 0, 0, 0, 1, -1, 0, 0, kSpDisplacement | kSpGeometry, -1, -1, nullptr, 130},
    {R::R_DISPLACEMENT_BRANCH_MAPPING, "Displacement:Branch:Mapping", 'I', 0, 0, 0, 1, -1, 0, 0, kSpGeometry, -1, -1, "Use base tex coords|Override base tex coords", 131},
    {R::R_DISPLACEMENT_BRANCH_AMOUNT, "Displacement:Branch:Amount", 'R', 0.5f, 0, -kfSpBig, kfSpBig, 1, 1, 1, kSpVal | kSpVar | kSpGeometry, -1, -1, nullptr, 132},
    {R::R_DISPLACEMENT_BRANCH_U_TILE, "Displacement:Branch:U tile", 'I', 1, 0, 0, 100000, 1, 1, 0, kSpVal | kSpVar | kSpGeometry, -1, -1, nullptr, 136},
    {R::R_DISPLACEMENT_BRANCH_V_TILE, "Displacement:Branch:V tile", 'R', 1, 0, -kfSpBig, kfSpBig, 1, 1, 0, kSpVal | kSpVar | kSpGeometry, -1, -1, nullptr, 137},
    {R::R_DISPLACEMENT_BRANCH_U_OFFSET, "Displacement:Branch:U offset", 'R', 0, 0, -kfSpBig, kfSpBig, 1, 1, 0, kSpVal | kSpVar | kSpGeometry, -1, -1, nullptr, 138},
    {R::R_DISPLACEMENT_BRANCH_V_OFFSET, "Displacement:Branch:V offset", 'R', 0, 0, -kfSpBig, kfSpBig, 1, 1, 0, kSpVal | kSpVar | kSpGeometry, -1, -1, nullptr, 139},
    {R::R_BRANCH_FLARES_SEED, "Branch:Flares:Seed", 'I', 15000, 15000, 0, kfSpSeedMax, 1, 1, 0, kSpVal | kSpVar | kSpGeometry | kSpSeed, -1, -1, nullptr, 81},
    {R::R_BRANCH_FLARES_NUMBER, "Branch:Flares:Number", 'I', 0, 0, 0, kfSpBig, 1, 1, 0, kSpVal | kSpVar | kSpGeometry, -1, -1, nullptr, 82},
    {R::R_BRANCH_FLARES_BALANCE, "Branch:Flares:Balance", 'R', 1, 0, 0, 1, 1, 1, 0, kSpVal | kSpVar | kSpGeometry, -1, -1, nullptr, 83},
    {R::R_BRANCH_FLARES_LENGTH, "Branch:Flares:Length", 'R', 1, 0, 0, kfSpBig, 1, 1, 1, kSpVal | kSpVar | kSpGeometry, -1, -1, nullptr, 85},
    {R::R_BRANCH_FLARES_WIDTH, "Branch:Flares:Width", 'R', 0.5f, 0, 0, kfSpBig, 1, 1, 0, kSpVal | kSpVar | kSpGeometry, -1, -1, nullptr, 84},
    {R::R_BRANCH_FLARES_HEIGHT, "Branch:Flares:Height", 'R', 3, 0, 0, kfSpBig, 1, 1, 5, kSpVal | kSpVar | kSpGeometry, -1, -1, nullptr, 86},
    {R::R_MATERIALS_CAP, "Materials:Cap", 'I', 0, 0, 0, 1, 1, 0, 0, kSpMaterialRows | kSpNode, -1, 56, nullptr, 127},
    {R::R_BRANCH_CAP_ANGLE, "Branch:Cap:Angle", 'R', 0, 0, -kfSpBig, kfSpBig, 1, 1, 0, kSpVal | kSpVar | kSpGeometry, -1, -1, nullptr, 87},
    {R::R_BRANCH_CAP_SCALE, "Branch:Cap:Scale", 'R', 1, 0, 0, 1, 1, 1, 0, kSpVal | kSpVar | kSpGeometry, -1, -1, nullptr, 88},
    {R::R_BRANCH_CAP_BORDER, "Branch:Cap:Border", 'R', 0, 0, 0, kfSpBig, 1, 1, 0, kSpVal | kSpVar | kSpGeometry, -1, -1, nullptr, 89},
    {R::R_BRANCH_CAP_OFFSET, "Branch:Cap:Offset", 'R', 0, 0, -kfSpBig, kfSpBig, 1, 1, 0, kSpVal | kSpVar | kSpGeometry, -1, -1, nullptr, 90},
    {R::R_SEGMENTS_CAP, "Segments:Cap", 'I', 1, 0, 1, 100000, -1, 1, 0, kSpVal | kSpGeometry, -1, -1, nullptr, 15},
    {R::R_DISPLACEMENT_CAP_SOURCE, "Displacement:Cap:Source", 'I', 0, 0, 0, 1, -1, 0, 0, kSpDisplacement | kSpGeometry, -1, -1, nullptr, 140},
    {R::R_DISPLACEMENT_CAP_AMOUNT, "Displacement:Cap:Amount", 'R', 0.25f, 0, -kfSpBig, kfSpBig, 1, 1, 1, kSpVal | kSpVar | kSpGeometry, -1, -1, nullptr, 141},
    {R::R_DISPLACEMENT_CAP_U_OFFSET, "Displacement:Cap:U offset", 'R', 0, 0, -kfSpBig, kfSpBig, 1, 1, 0, kSpVal | kSpVar | kSpGeometry, -1, -1, nullptr, 142},
    {R::R_DISPLACEMENT_CAP_V_OFFSET, "Displacement:Cap:V offset", 'R', 0, 0, -kfSpBig, kfSpBig, 1, 1, 0, kSpVal | kSpVar | kSpGeometry, -1, -1, nullptr, 143},
    {R::R_DISPLACEMENT_CAP_UV_TILE, "Displacement:Cap:UV tile", 'R', 1, 0, -kfSpBig, kfSpBig, 1, 1, 0, kSpVal | kSpVar | kSpGeometry, -1, -1, nullptr, 144},
    {R::R_DISPLACEMENT_CAP_ANGLE, "Displacement:Cap:Angle", 'R', 0, 0, -kfSpBig, kfSpBig, 1, 1, 0, kSpVal | kSpVar | kSpGeometry, -1, -1, nullptr, 145},
    {R::R_BRANCH_CAP_SLOPE, "Branch:Cap:Slope", 'R', 0.5f, 0, -kfSpBig, kfSpBig, 1, 1, 0, kSpVal | kSpVar | kSpGeometry, -1, -1, nullptr, 91},
    {R::R_WELDING_ENABLED, "Branch:Welding:Enabled", 'B', 0, 0, 0, 1, -1, 0, 0, kSpNode | kSpBarSelected, -1, -1, nullptr, 92},
    {R::R_WELDING_NORMAL_BLENDING, "Branch:Welding:Normal blending", 'R', 0, 0, 0, 1, -1, 0, 7, kSpGeometry, -1, -1, nullptr, 95},
    {R::R_WELDING_TEXTURE_PULL, "Branch:Welding:Intersection Blending:Texture pull", 'R', 0.2f, 0, 0, 1, -1, 1, 0, kSpVal | kSpVar | kSpNode, -1, -1, nullptr, 101},
    {R::R_WELDING_BLEND_TEXTURE, "Branch:Welding:Blend texture", 'B', 0, 0, 0, 1, -1, 0, 0, kSpGeometry, -1, -1, nullptr, 94},
    {R::R_SEGMENTS_WELD, "Segments:Weld", 'I', 2, 0, 1, 100000, -1, 1, 0, kSpVal | kSpNode, -1, -1, nullptr, 16},
    {R::R_WELDING_UPPER_SPREAD, "Branch:Welding:Upper spread", 'R', 2, 0, 0, kfSpBig, -1, 1, 0, kSpVal | kSpVar | kSpNode, -1, -1, nullptr, 98},
    {R::R_WELDING_LOWER_SPREAD, "Branch:Welding:Lower spread", 'R', 2, 0, 0, kfSpBig, -1, 1, 0, kSpVal | kSpVar | kSpNode, -1, -1, nullptr, 99},
    {R::R_WELDING_DISTANCE, "Branch:Welding:Distance", 'R', 1.5f, 0, 0, kfSpBig, -1, 1, 5, kSpVal | kSpVar | kSpNode, -1, -1, nullptr, 96},
    {R::R_GEOMETRY_TYPES_FROND, "Geometry Types:Frond", 'B', 0, 0, 0, 1, -1, 0, 0, kSpGeometry | kSpBarSelected, -1, -1, nullptr, 0},
    {R::R_SEGMENTS_FROND_SHAPE, "Segments:Frond shape", 'I', 1, 0, 1, 100000, -1, 1, 0, kSpVal | kSpGeometry, -1, -1, nullptr, 17},
    {R::R_FROND_CONTOUR_STYLE, "Frond:Shape:Contour style", 'I', 1, 0, 0, 1, -1, 0, 0, kSpGeometry, -1, -1, "Right side|Full width", 59},
    {R::R_FROND_CONTOUR, "Frond:Shape:Contour", 'R', 1, 0, 0, kfSpBig, 2, 0, 10, kSpGeometry, -1, -1, nullptr, 58},
    {R::R_FROND_WIDTH, "Frond:Shape:Width", 'R', 1, 0, 0, kfSpBig, 2, 1, 1, kSpVal | kSpVar | kSpGeometry, -1, -1, nullptr, 56},
    {R::R_FROND_HEIGHT, "Frond:Shape:Height", 'R', 0.5f, 0, -kfSpBig, kfSpBig, 2, 1, 1, kSpVal | kSpVar | kSpGeometry, -1, -1, nullptr, 57},
    {R::R_FROND_FLIP, "Frond:Flip", 'I', 0, 0, 0, 1, -1, 0, 0, kSpGeometry, -1, -1, "None|Mapping|Shape|Both", 61},
    {R::R_FROND_LOCK_ASPECT_RATIO, "Frond:Shape:Lock aspect ratio", 'B', 1, 0, 0, 1, -1, 0, 0, kSpGeometry, -1, -1, nullptr, 62},
    {R::R_MATERIALS_FROND, "Materials:Frond", 'I', 0, 0, 0, 1, 2, 0, 0, kSpMaterialRows | kSpGeometryColumn | kSpNode, 0, 89, nullptr, 128},
    {R::R_FROND_START, "Frond:Start", 'R', 0, 0, 0, 1, 2, 1, 0, kSpVal | kSpVar | kSpGeometry, -1, -1, nullptr, 63},
    {R::R_FROND_END, "Frond:End", 'R', 1, 0, 0, 1, 2, 1, 0, kSpVal | kSpVar | kSpGeometry, -1, -1, nullptr, 64},
    {R::R_FROND_COUNT, "Frond:Count", 'I', 1, 0, 1, 100000, -1, 1, 0, kSpVal | kSpVar | kSpGeometry, -1, -1, nullptr, 66},
    {R::R_FROND_SPACING, "Frond:Spacing", 'R', 1, 0, -kfSpBig, kfSpBig, 2, 1, 1, kSpVal | kSpVar | kSpGeometry, -1, -1, nullptr, 67},
    {R::R_FROND_MAPPING, "Frond:Mapping", 'I', 0, 0, 0, 1, -1, 0, 0, kSpNode, -1, -1, "Centered surface|Surface|Planar", 60},
    {R::R_FROND_NORMALS_ALIGNMENT, "Frond:Normals:Alignment", 'R', 1, 0, -kfSpBig, kfSpBig, 2, 1, 1, kSpVal | kSpVar | kSpGeometry, -1, -1, nullptr, 68},
    {R::R_FROND_NORMALS_SPREAD, "Frond:Normals:Spread", 'R', 0.5f, 0, -kfSpBig, kfSpBig, 2, 1, 1, kSpVal | kSpVar | kSpGeometry, -1, -1, nullptr, 69},
    {R::R_BIFURCATION_ADJUST_FROND_START, "Bifurcation:Adjust frond start", 'B', 0, 0, 0, 1, -1, 0, 0, kSpGeometry, -1, -1, nullptr, 48},
    {R::R_FROND_ROLL, "Frond:Roll", 'R', 1, 0, -kfSpBig, kfSpBig, 2, 1, 1, kSpVal | kSpVar | kSpGeometry, -1, -1, nullptr, 65},
    {R::R_DISPLACEMENT_FROND_SOURCE, "Displacement:Frond:Source", 'I', 0, 0, 0, 1, -1, 0, 0, kSpDisplacement | kSpGeometry, -1, -1, nullptr, 146},
    {R::R_DISPLACEMENT_FROND_AMOUNT, "Displacement:Frond:Amount", 'R', 0, 0, -kfSpBig, kfSpBig, 2, 1, 1, kSpVal | kSpVar | kSpGeometry, -1, -1, nullptr, 147},
    {R::R_DISPLACEMENT_FROND_U_TILE, "Displacement:Frond:U tile", 'R', 1, 0, 0, 100000, 2, 1, 0, kSpVal | kSpVar | kSpGeometry, -1, -1, nullptr, 149},
    {R::R_DISPLACEMENT_FROND_V_TILE, "Displacement:Frond:V tile", 'R', 1, 0, -kfSpBig, kfSpBig, 2, 1, 0, kSpVal | kSpVar | kSpGeometry, -1, -1, nullptr, 150},
    {R::R_DISPLACEMENT_FROND_U_OFFSET, "Displacement:Frond:U offset", 'R', 0, 0, -kfSpBig, kfSpBig, 2, 1, 0, kSpVal | kSpVar | kSpGeometry, -1, -1, nullptr, 151},
    {R::R_DISPLACEMENT_FROND_V_OFFSET, "Displacement:Frond:V offset", 'R', 0, 0, -kfSpBig, kfSpBig, 2, 1, 0, kSpVal | kSpVar | kSpGeometry, -1, -1, nullptr, 152},
    {R::R_SEGMENTS_STYLE, "Segments:Style", 'I', 1, 0, 0, 1, -1, 0, 0, kSpNode | kSpForms, -1, -1, "Relative|Length relative|Radial/width relative|Absolute", 10},
    {R::R_PHYSICS_BONES, "Physics:Bones", 'I', 1, 0, 0, 100000, -1, 1, 1, kSpVal | kSpVar | kSpDist | kSpGeometry, -1, -1, nullptr, 189},
    {R::R_LOD_LENGTH_SEGMENTS, "Level of Detail:Length segments", 'R', 1, 0, 0, 1, -1, 0, 1, kSpLod | kSpGeometry, -1, -1, nullptr, 156},
    {R::R_LOD_RADIAL_SEGMENTS, "Level of Detail:Radial segments", 'R', 1, 0, 0, 1, -1, 0, 1, kSpLod | kSpGeometry, -1, -1, nullptr, 157},
    {R::R_LOD_CAP_RINGS, "Level of Detail:Cap rings", 'R', 1, 0, 0, 1, -1, 0, 1, kSpLod | kSpGeometry, -1, -1, nullptr, 158},
    {R::R_LOD_FROND_SHAPE_SEGMENTS, "Level of Detail:Frond shape segments", 'R', 1, 0, 0, 1, -1, 0, 1, kSpLod | kSpGeometry, -1, -1, nullptr, 159},
    {R::R_LOD_FROND_COUNT, "Level of Detail:Frond count", 'R', 1, 0, 0, 1, -1, 0, 1, kSpLod | kSpGeometry, -1, -1, nullptr, 160},
    {R::R_LOD_BRANCH_VOLUME_THRESHOLD, "Level of Detail:Branch volume threshold", 'R', 1, 0, 0, 1, 3, 1, 9, kSpVal | kSpVar | kSpLod | kSpGeometry, -1, -1, nullptr, 162},
    {R::R_LOD_CAP_THRESHOLD, "Level of Detail:Cap threshold", 'R', 1, 0, 0, 1, 3, 1, 5, kSpVal | kSpVar | kSpLod | kSpGeometry, -1, -1, nullptr, 163},
    {R::R_LOD_FROND_AREA_THRESHOLD, "Level of Detail:Frond area threshold", 'R', 1, 0, 0, 1, 3, 1, 1, kSpVal | kSpVar | kSpLod | kSpGeometry, -1, -1, nullptr, 164},
    {R::R_LOD_BONES, "Level of Detail:Bones", 'R', 1, 0, 0, 1, -1, 0, 1, kSpLod | kSpGeometry, -1, -1, nullptr, 166},
    {R::R_BIFURCATION_SEED, "Bifurcation:Seed", 'I', 15000, 15000, 0, kfSpSeedMax, 0, 1, 0, kSpVal | kSpVar | kSpNode | kSpSeed, -1, -1, nullptr, 36},
    {R::R_BIFURCATION_CHANCE, "Bifurcation:Chance", 'R', 0.2f, 0, 0, 1, 0, 1, 0, kSpVal | kSpVar | kSpNode, -1, -1, nullptr, 37},
    {R::R_BIFURCATION_BIFURCATED, "Bifurcation:Bifurcated", 'B', 0, 0, 0, 1, -1, 0, 0, kSpNode, -1, -1, nullptr, 38},
    {R::R_BIFURCATION_SPOT, "Bifurcation:Spot", 'R', 0.4f, 0.1f, 0, 1, 0, 1, 0, kSpVal | kSpVar | kSpNode, -1, -1, nullptr, 39},
    {R::R_BIFURCATION_ANGLE, "Bifurcation:Angle", 'R', 0.25f, 0, 0, 1, 0, 1, 1, kSpVal | kSpVar | kSpVarToExtra | kSpNode, 1, -1, nullptr, 40},
    {R::R_BIFURCATION_DISTANCE, "Bifurcation:Distance", 'R', 0.8f, 0, 0, kfSpBig, 0, 1, 0, kSpVal | kSpVar | kSpNode, -1, -1, nullptr, 43},
    {R::R_BIFURCATION_WEB_ANGLE, "Bifurcation:Web:Angle", 'R', 0.9f, 0, 0.5f, 1, 0, 1, 0, kSpVal | kSpVar | kSpNode, -1, -1, nullptr, 49},
    {R::R_BIFURCATION_WEB_THICKNESS, "Bifurcation:Web:Thickness", 'R', 0.5f, 0, 0, 1, 0, 1, 0, kSpVal | kSpVar | kSpNode, -1, -1, nullptr, 50},
    {R::R_BIFURCATION_RADIUS_SCALE, "Bifurcation:Radius scale", 'R', 0.85f, 0, 0, 1, 0, 1, 0, kSpVal | kSpVar | kSpVarToExtra | kSpNode, 2, -1, nullptr, 44},
    {R::R_BIFURCATION_WEB_SPREAD, "Bifurcation:Web:Spread", 'R', 0.5f, 0, 0, 1, 0, 1, 0, kSpVal | kSpVar | kSpNode, -1, -1, nullptr, 51},
    {R::R_BIFURCATION_LEFT_ANGLE, "Bifurcation:Left angle", 'R', 0, 0, -kfSpBig, kfSpBig, 0, 1, 0, kSpVal | kSpVar | kSpNode, -1, -1, nullptr, 41},
    {R::R_BIFURCATION_LEFT_RADIUS_SCALE, "Bifurcation:Left radius scale", 'R', 1, 0, -kfSpBig, kfSpBig, 0, 1, 0, kSpVal | kSpVar | kSpNode, -1, -1, nullptr, 45},
    {R::R_BIFURCATION_RIGHT_ANGLE, "Bifurcation:Right angle", 'R', 0, 0, -kfSpBig, kfSpBig, 0, 1, 0, kSpVal | kSpVar | kSpNode, -1, -1, nullptr, 42},
    {R::R_BIFURCATION_RIGHT_RADIUS_SCALE, "Bifurcation:Right radius scale", 'R', 1, 0, -kfSpBig, kfSpBig, 0, 1, 0, kSpVal | kSpVar | kSpNode, -1, -1, nullptr, 46},
    {R::R_BIFURCATION_LEFT_BREAK_SPOT, "Bifurcation:Break:Left break spot", 'R', 0.1f, 0, -1, 1, 0, 1, 0, kSpVal | kSpVar | kSpNode, -1, -1, nullptr, 53},
    {R::R_BIFURCATION_RIGHT_BREAK_SPOT, "Bifurcation:Break:Right break spot", 'R', 0.1f, 0, -1, 1, 0, 1, 0, kSpVal | kSpVar | kSpNode, -1, -1, nullptr, 54},
    {R::R_BIFURCATION_BREAK_CAP_VARIANCE, "Bifurcation:Break:Cap variance", 'R', 0.5f, 0.25f, 0, 1, 0, 1, 0, kSpVal | kSpVar | kSpNode, -1, -1, nullptr, 55},
    {R::R_BIFURCATION_BREAK_STYLE, "Bifurcation:Break:Style", 'I', 0, 0, 0, 1, -1, 0, 0, kSpNode, -1, -1, "Random|Left|Right|Both|Neither", 52},
    {R::R_WIND_APPLY, "Wind:Apply", 'B', 0, 0, 0, 1, -1, 0, 0, kSpNode, -1, -1, nullptr, 167},
    {R::R_WIND_WEIGHT, "Wind:Weight", 'R', 1, 0, -kfSpBig, kfSpBig, 0, 1, 6, kSpVal | kSpVar | kSpNode, -1, -1, nullptr, 168},
    {R::R_WIND_OFFSET, "Wind:Offset", 'R', 0, 1, -1, 1, 0, 1, 0, kSpVal | kSpVar | kSpNode, -1, -1, nullptr, 169},
    {R::R_WIND_ROTATION, "Wind:Rotation", 'R', 0, 1, -kfSpBig, kfSpBig, 0, 1, 0, kSpVal | kSpVar | kSpNode, -1, -1, nullptr, 170},
    {R::R_SEGMENTS_MULTIPLIER, "Segments:Multiplier", 'R', 1, 0, 0, 2, -1, 0, 0, kSpNode, -1, -1, nullptr, 9},
    {R::R_SPINE_JINK_FREQUENCY, "Spine:Jink frequency", 'R', 0.05f, 0, 0, 1, 0, 1, 10, kSpVal | kSpVar | kSpNode, -1, -1, nullptr, 30},
    {R::R_SPINE_JINK_AMOUNT, "Spine:Jink amount", 'R', 0.25f, 0.2f, 0, kfSpBig, 0, 1, 10, kSpVal | kSpVar | kSpNode, -1, -1, nullptr, 31},
    {R::R_WIND_FRONDS_RIPPLE_U, "Wind:Fronds:Ripple U", 'R', 0.5f, 0.1f, -kfSpBig, kfSpBig, 2, 1, 0, kSpVal | kSpVar | kSpGeometry, -1, -1, nullptr, 172},
    {R::R_WIND_FRONDS_RIPPLE_V, "Wind:Fronds:Ripple V", 'R', 10, 1, -kfSpBig, kfSpBig, 2, 1, 0, kSpVal | kSpVar | kSpGeometry, -1, -1, nullptr, 173},
    {R::R_WIND_FRONDS_RIPPLE_SCALE, "Wind:Fronds:Ripple scale", 'R', 1, 0.1f, -kfSpBig, kfSpBig, 2, 1, 1, kSpVal | kSpVar | kSpGeometry, -1, -1, nullptr, 174},
    {R::R_LOD_KEEP_OVERRIDE, "Level of Detail:Keep override", 'B', 0, 0, 0, 1, -1, 0, 0, kSpGeometry, -1, -1, nullptr, 153},
    {R::R_LOD_SEGMENT_MULTIPLIER, "Level of Detail:Segment multiplier", 'R', 1, 0, 0, 1, -1, 0, 9, kSpLod | kSpGeometry, -1, -1, nullptr, 155},
    {R::R_PHYSICS_BONE_STYLE, "Physics:Bone style", 'I', 0, 0, 0, 1, -1, 0, 0, kSpNode | kSpBarSelected | kSpForms, -1, -1, "Absolute|Relative", 188},
    {R::R_PHYSICS_BREAKABLE_CHANCE, "Physics:Breakable chance", 'R', 0, 0, 0, 1, -1, 1, 2, kSpVal | kSpVar | kSpGeometry, -1, -1, nullptr, 193},
    {R::R_PHYSICS_CAP_OVERRIDE, "Physics:Cap override", 'I', 0, 0, 0, 1, 1, 0, 0, kSpMaterialList | kSpGeometry, -1, -1, nullptr, 194},
    {R::R_PHYSICS_USE_FROND_GEOMETRY, "Physics:Use frond geometry", 'B', 0, 0, 0, 1, -1, 0, 0, kSpNode, -1, -1, nullptr, 187},
    {R::R_PHYSICS_DENSITY, "Physics:Density", 'R', 1, 0.1f, 0, kfSpBig, 0, 1, 1, kSpVal | kSpVar | kSpGeometry, -1, -1, nullptr, 192},
    {R::R_PHYSICS_RADIUS_SCALAR, "Physics:Radius scalar", 'R', 1, 0, 0.001f, kfSpBig, -1, 1, 1, kSpVal | kSpGeometry, -1, -1, nullptr, 190},
    {R::R_PHYSICS_LENGTH_SCALAR, "Physics:Length scalar", 'R', 1, 0, 0, 1, -1, 1, 0, kSpVal | kSpGeometry, -1, -1, nullptr, 191},
    {R::R_BIFURCATION_ADJUST_FREQUENCY, "Bifurcation:Adjust frequency", 'B', 0, 0, 0, 1, -1, 0, 0, kSpNode, -1, -1, nullptr, 47},
    {R::R_DISPLACEMENT_BRANCH_OFFSET, "Displacement:Branch:Offset", 'R', 0, 0, -1, 1, 1, 1, 0, kSpVal | kSpVar | kSpGeometry, -1, -1, nullptr, 135},
    {R::R_DISPLACEMENT_FROND_OFFSET, "Displacement:Frond:Offset", 'R', 0, 0, -1, 1, 2, 1, 0, kSpVal | kSpVar | kSpGeometry, -1, -1, nullptr, 148},
    {R::R_SEGMENTS_OPTIMIZATION, "Segments:Optimization", 'R', 0, 0, 0, kfSpBig, -1, 1, 1, kSpVal | kSpVar | kSpNode, -1, -1, nullptr, 13},
    {R::R_SEGMENTS_FROND_OPTIMIZATION, "Segments:Frond optimization", 'R', 0, 0, 0, kfSpBig, -1, 1, 1, kSpVal | kSpVar | kSpGeometry, -1, -1, nullptr, 18},
    {R::R_BRANCH_CLAMP_RADIUS, "Branch:Clamp radius", 'B', 1, 0, 0, 1, -1, 0, 0, kSpNode | kSpBarSelected, -1, -1, nullptr, 78},
    {R::R_LOD_OPTIMIZATION, "Level of Detail:Optimization", 'R', 0.25f, 0, 0, kfSpBig, -1, 1, 4, kSpVal | kSpVar | kSpLod | kSpNode, -1, -1, nullptr, 154},
    {R::R_TEXCOORDS_BASE_U_CORRECTION, "Texture Coordinates:Base:U correction", 'I', 1, 0, 0, 1, -1, 0, 0, kSpGeometry, -1, -1, "None|Early|Late", 105},
    {R::R_GEOMETRY_TYPES_CAP, "Geometry Types:Cap", 'B', 1, 0, 0, 1, -1, 0, 0, kSpNode | kSpBarSelected, -1, -1, nullptr, 3},
    {R::R_DISPLACEMENT_BRANCH_JAGGEDNESS, "Displacement:Branch:Jaggedness", 'R', 0, 0, -kfSpBig, kfSpBig, 1, 1, 1, kSpVal | kSpVar | kSpGeometry, -1, -1, nullptr, 133},
    {R::R_DISPLACEMENT_BRANCH_JAGGEDNESS_TILE, "Displacement:Branch:Jaggedness tile", 'R', 1, 0, -kfSpBig, kfSpBig, 1, 1, 1, kSpVal | kSpVar | kSpGeometry, -1, -1, nullptr, 134},
    {R::R_FROND_MESH_NORMAL_BIAS, "Frond:Mesh:Normal bias", 'R', 1, 0, 0, 1, 2, 1, 0, kSpVal | kSpVar | kSpGeometry, -1, -1, nullptr, 73},
    {R::R_FROND_MESH_OFFSET_DIRECTION, "Frond:Mesh:Offset direction", 'I', 0, 0, 0, 1, 2, 0, 0, kSpGeometry, -1, -1, "Frond|Spine", 74},
    {R::R_FROND_MESH_Z_SCALE, "Frond:Mesh:Z scale", 'R', 1, 0, -kfSpBig, kfSpBig, 2, 1, 1, kSpVal | kSpVar | kSpGeometry, -1, -1, nullptr, 75},
    {R::R_HAND_DRAWN_NEW_CURVE_FIT, "Hand Drawn:New:Curve fit", 'R', 0.75f, 0, 0, kfSpBig, -1, 1, 0, kSpVal, -1, -1, nullptr, 6},
    {R::R_HAND_DRAWN_NEW_CONTROL_POINT_STYLE, "Hand Drawn:New:Control point style", 'I', 0, 0, 0, 1, -1, 0, 0, kSpNode, -1, -1, "Corner|Linear|Smooth", 5},
    {R::R_HAND_DRAWN_RESAMPLE_CURVE_FIT_SCALAR, "Hand Drawn:Resample:Curve fit scalar", 'R', 1, 0, 0, kfSpBig, -1, 1, 0, kSpVal | kSpRefit, -1, -1, nullptr, 8},
    {R::R_HAND_DRAWN_RESAMPLE_CONTROL_POINT_STYLE, "Hand Drawn:Resample:Control point style", 'I', 0, 0, 0, 1, -1, 0, 0, kSpNode | kSpRefit, -1, -1, "Corner|Linear|Smooth", 7},
    {R::R_LOD_FROND_SIZE_SCALAR, "Level of Detail:Frond size scalar", 'R', 1, 0, 0, kfSpBig, 3, 1, 0, kSpVal | kSpVar | kSpGeometry, -1, -1, nullptr, 161},
    {R::R_GEOMETRY_TYPES_LEAF_STYLE_FRONDS, "Geometry Types:Leaf style fronds", 'B', 0, 0, 0, 1, -1, 0, 0, kSpNode | kSpBarSelected | kSpDisplay, -1, -1, nullptr, 1},
    {R::R_WIND_GROUP, "Wind:Group", 'I', 0, 0, 0, 1, -1, 0, 0, kSpNode | kSpForms, -1, -1, "1|2", 175},
    {R::R_LOD_FROND_MESH_INDEX, "Level of Detail:Frond mesh index", 'R', 1, 0, 0, 1, -1, 1, 5, kSpVal | kSpLod | kSpGeometry, -1, -1, nullptr, 165},
    {R::R_WIND_EDIT_GLOBAL_WIND, "Wind:Edit global wind", 'B', 0, 0, 0, 1, -1, 0, 0, kSpTwoState | kSpNode, -1, -1, nullptr, 176},
    {R::R_SPINE_PERTURBANCE, "Spine:Perturbance", 'B', 1, 0, 0, 1, -1, 0, 0, kSpNode | kSpBarSelected, -1, -1, nullptr, 27},
    {R::R_HAND_DRAWN_TOGGLE_HAND_DRAWN, "Hand Drawn:Toggle hand drawn", 'B', 0, 0, 0, 1, -1, 0, 0, kSpTwoState | kSpNode | kSpForms, -1, -1, nullptr, 4},
    {R::R_FROND_NORMALS_INVERT, "Frond:Normals:Invert", 'B', 0, 0, 0, 1, -1, 0, 0, kSpGeometry | kSpBarSelected, -1, -1, nullptr, 72},
    {R::R_FROND_NORMALS_TWO_SIDED, "Frond:Normals:Two sided", 'B', 0, 0, 0, 1, -1, 0, 0, kSpGeometry | kSpBarSelected, -1, -1, nullptr, 71},
    {R::R_BRANCH_ROLL, "Branch:Roll", 'R', 0, 0, -1, 1, 1, 1, 0, kSpVal | kSpVar | kSpGeometry, -1, -1, nullptr, 80},
    {R::R_WIND_FROND_STYLE_RIPPLE, "Wind:Frond style ripple", 'B', 0, 0, 0, 1, -1, 0, 0, kSpTwoState | kSpNode, -1, -1, nullptr, 171},
    {R::R_TEXCOORDS_BASE_U_LOCK, "Texture Coordinates:Base:U lock", 'B', 1, 0, 0, 1, -1, 0, 0, kSpNode | kSpBarSelected, -1, -1, nullptr, 106},
    {R::R_TEXCOORDS_DETAIL_U_LOCK, "Texture Coordinates:Detail:U lock", 'B', 1, 0, 0, 1, -1, 0, 0, kSpNode | kSpBarSelected, -1, -1, nullptr, 114},
    {R::R_SPINE_LENGTH_STYLE, "Spine:Length style", 'I', 0, 0, 0, 1, -1, 0, 0, kSpNode | kSpBarSelected, -1, -1, "Absolute|Relative", 19},
    {R::R_SPINE_LENGTH_PERCENT, "Spine:Length %", 'R', 0.5f, 0, 0, kfSpBig, 0, 1, 0, kSpVal | kSpVar | kSpNode, -1, -1, nullptr, 20},
    {R::R_SPINE_LIMIT_LENGTH, "Spine:Limit length", 'B', 0, 0, 0, 1, -1, 0, 0, kSpNode | kSpBarSelected, -1, -1, nullptr, 21},
    {R::R_BRANCH_RADIUS_STYLE, "Branch:Radius style", 'I', 1, 0, 0, 1, -1, 0, 0, kSpNode, -1, -1, "Absolute|Relative", 76},
    {R::R_WELDING_INTERSECTION_OFFSET, "Branch:Welding:Intersection Blending:Offset", 'R', 0, 0, -2, 0.5f, -1, 1, 0, kSpVal | kSpVar | kSpNode, -1, -1, nullptr, 102},
    {R::R_MATERIALS_SYNC_INDEX, "Materials:Sync index", 'B', 1, 0, 0, 1, -1, 0, 0, kSpNode | kSpBarSelected, -1, -1, nullptr, 129},
    {R::R_WELDING_INTERSECTION_STYLE, "Branch:Welding:Intersection Blending:Style", 'I', 0, 0, 0, 1, -1, 0, 0, kSpNode | kSpForms, -1, -1, "Standard|Force|Disabled", 100},
    {R::R_GROWTH_SPEED_SCALE, "Growth:Speed scale", 'R', 1, 0, 0, kfSpBig, 1, 1, 4, kSpVal | kSpVar | kSpClamp | kSpNode, -1, -1, nullptr, 177},
    {R::R_GROWTH_RADIUS, "Growth:Radius", 'R', 0, 0, 0, kfSpBig, 1, 0, 4, kSpClamp | kSpNode, -1, -1, nullptr, 178},
    {R::R_GROWTH_START_ANGLE, "Growth:Start Scalars:Start angle", 'R', 1, 0, 0, kfSpBig, 1, 1, 4, kSpVal | kSpVar | kSpClamp | kSpNode, -1, -1, nullptr, 181},
    {R::R_GROWTH_SMOOTHING, "Growth:Smoothing", 'R', 0, 0, 0, 1, 1, 1, 0, kSpVal | kSpVar | kSpClamp | kSpNode, -1, -1, nullptr, 179},
    {R::R_WELDING_RATIO, "Branch:Welding:Ratio", 'R', 0.75f, 0, 0, kfSpBig, -1, 1, 5, kSpVal | kSpVar | kSpNode, -1, -1, nullptr, 97},
    {R::R_GROWTH_START_PERCENT, "Growth:Timing:Start %", 'R', 1, 0, 0, 1, 1, 1, 0, kSpVal | kSpVar | kSpClamp | kSpNode, -1, -1, nullptr, 183},
    {R::R_GROWTH_SYNC_WITH, "Growth:Timing:Sync with", 'I', 0, 0, 0, 1, 1, 0, 0, kSpNode | kSpBarSelected, -1, -1, "Parent|Siblings|Parent's start and end|In place", 182},
    {R::R_GROWTH_OFFSET, "Growth:Timing:Offset", 'R', 0, 0, -kfSpBig, kfSpBig, 1, 1, 0, kSpVal | kSpVar | kSpClamp | kSpNode, -1, -1, nullptr, 184},
    {R::R_GROWTH_START_SIZE, "Growth:Start Scalars:Size", 'R', 0, 0, 0, 1, 0, 1, 0, kSpVal | kSpVar | kSpClamp | kSpNode, -1, -1, nullptr, 180},
    {R::R_FROND_NORMALS_LIGHT_SEAM_REDUCTION, "Frond:Normals:Light seam reduction", 'R', 0, 0, 0, 1, 2, 1, 7, kSpVal | kSpVar | kSpGeometry, -1, -1, nullptr, 70},
    {R::R_WELDING_STYLE, "Branch:Welding:Style", 'I', 0, 0, 0, 1, -1, 0, 0, kSpNode | kSpBarSelected | kSpForms, -1, -1, "Classic|Growth friendly", 93},
    {R::R_GROWTH_ANIMATE_DISPLACEMENT, "Growth:Mapping:Animate displacement", 'B', 0, 0, 0, 1, -1, 0, 0, kSpNode | kSpBarSelected, -1, -1, nullptr, 186},
    {R::R_GROWTH_PULL_TEXTURE, "Growth:Mapping:Pull texture", 'B', 1, 0, 0, 1, -1, 0, 0, kSpNode | kSpBarSelected, -1, -1, nullptr, 185},
    {R::R_LIGHTMAP_WEIGHT, "Lightmap:Weight", 'R', 1, 0, 0, kfSpBig, 1, 1, 9, kSpVal | kSpVar | kSpDist | kSpNode, -1, -1, nullptr, 195},
    {R::R_SPINE_UNIFY_ORIENTATION, "Spine:Unify orientation", 'B', 0, 0, 0, 1, -1, 0, 0, kSpNode | kSpBarSelected, -1, -1, nullptr, 26},
};
// clang-format on

static_assert(sizeof(kaSpineTemplateRows) / sizeof(kaSpineTemplateRows[0]) == CSpineNode::RECORD_COUNT,
              "one row per record");

// Expects a fresh record. Flag byte A is built anew and overwritten, but bytes B to E are only
// added to, apart from the cleared saved bit, so bits left from an earlier use would survive. For
// Materials:Frond, a row without curves, byte A gets the value, variance and node bits, byte B the
// material list, multi and geometry column bits, and byte D the inherit bit.
void FillSpineRecord(const SSpineTemplateRow& row, SPropertyTemplate& record)
{
    record.m_strKey = QString::fromLatin1(row.m_szKey);
    // The type has to travel with the two numbers, since 1 can stand for true, for an integer or
    // for a real value.
    record.SetTypedDefault(row.m_cType, row.m_fDefault, row.m_fVariance);
    record.m_fMinimum = row.m_fMinimum;
    record.m_fMaximum = row.m_fMaximum;
    record.m_nSeedSlot = row.m_nSeed;
    // -1 is passed on as it is, so the record uses the same mark for no extra value as the table.
    record.m_nCustomId = row.m_nExtraValue;
    record.m_nRedirectIndex = row.m_nDropTarget;
    // Splitting gives one name more than there are bars, so "Base|Detail|Both" yields three.
    // Without names the record's list is left as it was, since a null pointer is not split.
    if (row.m_szEnum != nullptr)
        record.m_astrEnumNames = QString::fromLatin1(row.m_szEnum).split(QLatin1Char('|'));

    const std::uint32_t u = row.m_uFlags;
    // The profile comes first in this call, in reverse of the columns. Both arguments are small
    // integers, so an exchange would go unnoticed by the compiler. The result holds the curve bits
    // and is the starting value for byte A.
    std::uint8_t uA = record.SetCurvePresets(row.m_nProfilePreset, row.m_nParentPreset);
    // A plain property keeps the fresh record's shown value and variance; a curve property shows
    // what its row says.
    if (uA == 0)
        uA |= SPropertyTemplate::kA4VarianceButton | SPropertyTemplate::kA5ValueRow;
    // From here on bits are only added, so a plain row keeps the two it has just received even
    // when it carries neither kSpVal nor kSpVar.
    if (u & kSpVal)
        uA |= SPropertyTemplate::kA5ValueRow;
    if (u & kSpVar)
        uA |= SPropertyTemplate::kA4VarianceButton;
    if (u & kSpDist)
        uA |= SPropertyTemplate::kA2Distribution;
    // The level-of-detail mark reaches the record as an editor colour bit. It does not change the
    // curve presets chosen above.
    if (u & kSpLod)
        uA |= SPropertyTemplate::kA3SecondEditorColor;
    if (u & kSpNode)
        uA |= SPropertyTemplate::kA6InvalidateNode;
    if (u & kSpGeometry)
        uA |= SPropertyTemplate::kA7InvalidateGeometry;
    // A plain assignment is enough because uA already contains the bits that SetCurvePresets
    // returned. Writing the byte before the tests above would lose what they add.
    record.m_uFlagsA = uA;

    // Two bits at once: the list itself and the permission for several rows. The next test sets
    // the list bit alone, and a row carrying both flags would end up the same as with this one.
    if (u & kSpMaterialRows)
        record.m_uFlagsB |= SPropertyTemplate::kB0MaterialList | SPropertyTemplate::kB1Multi;
    if (u & kSpMaterialList)
        record.m_uFlagsB |= SPropertyTemplate::kB0MaterialList;
    // The column and the inherit choice live in different bytes, so both have to be set here to
    // belong together.
    if (u & kSpGeometryColumn)
    {
        record.m_uFlagsB |= SPropertyTemplate::kB2GeometryColumn;
        record.m_uFlagsD |= SPropertyTemplate::kD4Inherit;
    }
    if (u & kSpDisplacement)
        record.m_uFlagsB |= SPropertyTemplate::kB5DisplacementList;
    if (u & kSpBar)
        record.m_uFlagsB |= SPropertyTemplate::kB6RefreshPropertyBar;
    // Independent of the bit for kSpBar just above, so a row may request both kinds of refresh.
    if (u & kSpBarSelected)
        record.m_uFlagsB |= SPropertyTemplate::kB7RefreshEditor;
    if (u & kSpForms)
        record.m_uFlagsC |= SPropertyTemplate::kC0ReloadAll;
    if (u & kSpDisplay)
        record.m_uFlagsC |= SPropertyTemplate::kC3DisplayOnly;
    if (u & kSpClamp)
        record.m_uFlagsC |= SPropertyTemplate::kC6ProfileClamp;
    // Only the request is stored here. Which extra value receives the variance follows from the
    // custom id copied above.
    if (u & kSpVarToExtra)
        record.m_uFlagsC |= SPropertyTemplate::kC7CompanionVariance;
    if (u & kSpRefit)
        record.m_uFlagsD |= SPropertyTemplate::kD1ResetControlPoints;
    if (u & kSpTwoState)
        record.m_uFlagsD |= SPropertyTemplate::kD3PlainBoolean;
    // The one place where a bit is removed, which relies on a fresh record being marked as saved.
    // The cast brings the complement back to the width of a flag byte.
    if (u & kSpNotSaved)
        record.m_uFlagsD &= std::uint8_t(~SPropertyTemplate::kD0Saved);
    if (u & kSpSeed)
        record.m_uFlagsE |= SPropertyTemplate::kE1Seed;
}
} // namespace

// The order is part of the data: m_nSeed selects a stream by number, so Spine:Length with 0
// belongs to the first name and Level of Detail:Cap threshold with 3 to the last. A name inserted
// in front would shift the rows to other streams; a new one belongs at the end.
std::vector<QString> CSpineNode::ClassSeedNames()
{
    return {QStringLiteral("Random Seeds:Spine"), QStringLiteral("Random Seeds:Branch"),
            QStringLiteral("Random Seeds:Frond"), QStringLiteral("Random Seeds:LOD")};
}

// The caller supplies the vector already sized, and the method neither grows nor clears it.
// Records that no row addresses keep the state they came with.
void CSpineNode::FillRecords(std::vector<SPropertyTemplate>& aRecords)
{
    for (const SSpineTemplateRow& row : kaSpineTemplateRows)
    {
        // A row whose record lies outside the vector is skipped without a message, so a short
        // vector receives just the records it has room for. The sign is tested before the cast,
        // because a negative number would turn into a huge index.
        if (row.m_nRecord >= 0 && std::size_t(row.m_nRecord) < aRecords.size())
            FillSpineRecord(row, aRecords[std::size_t(row.m_nRecord)]);
    }
}

// Inverts the position column: the result at index p is the record whose row has position p.
// Geometry Types:Frond has position 0, Leaf style fronds 1 and Branch 2, so these three records
// lead the list although their rows are spread over the table.
std::vector<int> CSpineNode::ClassPropertyOrder()
{
    // A position that two rows claim, or that none does, leaves the order short, which the
    // template builder refuses.
    std::vector<int> anOrder(std::size(kaSpineTemplateRows), -1);
    for (const SSpineTemplateRow& row : kaSpineTemplateRows)
    {
        // The first row to claim a position keeps it, because a slot is written only while it
        // still holds -1. If two rows claimed 5 and none claimed 6, the second row would be
        // dropped and slot 6 would stay -1.
        if (row.m_nPosition >= 0 && std::size_t(row.m_nPosition) < anOrder.size() &&
            anOrder[std::size_t(row.m_nPosition)] == -1)
            anOrder[std::size_t(row.m_nPosition)] = row.m_nRecord;
    }
    // Closing the gaps moves later records forward, so a missing position shows only in the length
    // of the result and not as a -1 inside it. In the example above the list would be one entry
    // short.
    std::erase(anOrder, -1);
    return anOrder;
}

// A constant that depends neither on the node's state nor on the table, so moving rows or
// positions does not change it.
int CSpineNode::GetSeedInsertIndex() const
{
    return 2;
}
