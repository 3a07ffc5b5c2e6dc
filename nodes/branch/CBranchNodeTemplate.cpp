/*
 * Describes the properties of a branch node in one static table and turns it into property
 * records. FillRecords sends each row to the record it names, and FillBranchRecord translates that
 * row's numbers, strings and kBt flags into the record's fields and flag bytes. ClassPropertyOrder
 * reads the same table but returns only the record indices in row order, so moving a row changes
 * the creation order and not the record it fills. The seed numbers in the rows run parallel to the
 * names from ClassSeedNames. The table is constant, so these functions share no changing state.
 */
#include "nodes/branch/CBranchNode.h"

#include "framework/ZelProperty.h"
#include "nodes/SPropertyTemplate.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// The branch's property template as one table, one row per property in the order generators
// create them. A row names its record, so the record order (which node code and the random
// streams depend on) and the creation order are both kept here.
namespace
{
// The largest finite float, used as a bound where a property has no practical limit.
// Spine:Shape:Gravity runs from its negative to its positive, while Spine:Length:Absolute runs
// from 0 up to it. As a finite number it still compares and subtracts in the ordinary way, though
// doubling it overflows to infinity.
constexpr float kfBtBig = 3.4028235e38f;

// Each value is a single bit, so a row combines them with |. The bits are private to this table:
// FillBranchRecord maps them one by one to the flags of SPropertyTemplate, so their positions
// carry no meaning outside. A new flag has no effect until it is given its own test there. Bits 0
// to 16 are taken, which leaves 17 to 31 free in the 32-bit field.
enum : std::uint32_t
{
    // Independent of the variance number in the row. Spine:Length:Absolute has the flag with a
    // variance of 0, so the property offers variance but starts without it. Rows with a variance
    // above 0 carry the flag as well.
    kBtVariance = 1u << 0,       // a curve property that carries variance
    // Works in reverse: a row without this bit gets kA5ValueRow, and a row with it does not. The
    // rows that set it name a parent or a profile curve, because the curve is all they have to
    // offer, and none of them sets kBtVariance. Displacement:Sharpness is one, with profile preset
    // 4 and no parent curve.
    kBtCurveOnly = 1u << 1,      // its curve is read; it has no value of its own
    // Separate from kBtGeometry, and neither implies the other. Most structural properties set
    // both bits, but Dynamic LOD:Weight sets only this one. A row that needs both passes has to
    // say so.
    kBtNode = 1u << 2,           // a change reruns the structure pass
    // Stands alone on properties that leave the structure as it is, such as Skin:Roll and
    // Displacement:Amount. A row with neither this bit nor kBtNode, such as Lightmap:Weight, asks
    // for neither pass.
    kBtGeometry = 1u << 3,       // a change reruns the geometry pass
    // Set by most of the Growth rows and by Spine:Length:Stop shape control. It comes on top of
    // kBtNode and kBtGeometry in those rows and does not replace them.
    kBtFull = 1u << 4,           // a change recomputes the whole model
    // Also an addition to the pass bits, not a substitute. Dynamic LOD:Optimization and the three
    // Dynamic LOD curves set it together with kBtNode and kBtGeometry; Dynamic LOD:Weight does not
    // set it.
    kBtLodOnly = 1u << 5,        // only level-of-detail geometry depends on it
    // Lighter than kBtAdapt and independent of it. Skin:Welding:Enabled sets only this bit,
    // Segments:Features:Mesh:Enabled sets only kBtAdapt, and Spine:Style sets both.
    kBtBar = 1u << 6,            // a change refreshes the property bar
    // The one bit here that sets flags in two different bytes of the record, kB7RefreshEditor and
    // kC0ReloadAll. It belongs on properties whose value decides what else applies, such as
    // Skin:Type or UV Mapping:Tiling:Style.
    kBtAdapt = 1u << 7,          // a change adapts dependent properties and rebuilds the bar
    // Carried by the two Hand Drawn:Resample rows but not by their Hand Drawn:New counterparts, so
    // changing a setting for new curves does not rebuild the points of existing ones. On the curve
    // fit scalar it is the only flag, so that row asks for no pass of its own.
    kBtControlPoints = 1u << 8,  // a change rebuilds hand-drawn control points
    // Used by the two Hand Drawn buttons and by Wind:Edit global wind. These rows have type 'B', a
    // default of 0 and no curves.
    kBtAction = 1u << 9,         // a button; its per-node property stays a plain Boolean
    // The seed rows share one pattern: an integer with default 15000, variance 15000 and the range
    // 0 to 30000. The default sits in the middle, so 15000 either way covers the range exactly. A
    // new seed row should keep the three numbers in step.
    kBtSeed = 1u << 10,          // a seed property
    // Copied to the record without a look at the profile preset. Growth:Smoothing, for example,
    // sets it although its profile preset is 0.
    kBtClampProfile = 1u << 11,  // the profile curve is clamped to [0, 1]
    // Brings the most along: two list flags, the UV patch column and the redirect to the
    // displacement source. Materials:Branch and Materials:Extension are the rows that use it.
    kBtMaterialList = 1u << 12,  // rows of materials with weights and UV patches
    // Set on Displacement:Source alone, the same record that knBranchDropTarget names as the
    // target for material lists.
    kBtDisplacement = 1u << 13,  // chooses a displacement source
    // Qualifies the profile curve, so the rows that set it also have a profile preset:
    // Segments:Length:Absolute, Spine:Droop:Pin:Additional, Physics:Bones and Lightmap:Weight.
    kBtDistribution = 1u << 14,  // the profile curve is a distribution
    // Not the same as kBtLodOnly: this bit concerns how the curve is treated, that one what a
    // change affects. The four rows with this bit happen to set both.
    kBtLod = 1u << 15,           // the profile curve is a level-of-detail curve
    // Used by the three Segments:Resolution rows, which take the profile presets 21 and 22 that no
    // other row uses.
    kBtResolution = 1u << 16,    // the profile curve is a resolution curve
};

// Material lists take a dropped displacement map into "Displacement:Source".
constexpr int knBranchDropTarget = CBranchNode::R_DISPLACEMENT_SOURCE;

// One line of the table. The rows are filled by position, so the order of these fields is part of
// the table's format: putting a new field anywhere but at the end shifts the meaning of every
// value after it. A field added at the end would be zero or null in rows that do not mention it.
// The three strings are literals, so the pointers stay valid for the whole run and nothing has to
// free them.
struct SBranchTemplateRow
{
    // Index of the record to fill, taken from the CBranchNode constants. It is not the row's
    // position in the table. Each record needs exactly one row: the static_assert below compares
    // only the totals, so one index used twice and another left out would still compile. The
    // braces reject a constant that does not fit into 16 bits.
    std::int16_t m_nRecord;
    // The full path with its groups separated by colons, as in Spine:Length:Clamp:Min. It reaches
    // the record exactly as written, so blanks count: "Segments:Length: + Relative" has one after
    // the second colon and "Spine:Length:+ % of parent" has none.
    const char* m_szKey;
    // Says how the numbers in the row are meant, because they are all stored as float. A default
    // of 1 means on for 'B', the whole number 1 for 'I' and 1.0 for 'R'.
    char m_cType;            // 'B'oolean, 'I'nteger, 'R'eal
    // For a list of choices this is the value of the choice, not always its position.
    // Segments:Length:Style has 1 and so starts at Legacy, the second name.
    // Forces:Obstruction:Give up action has 4, which its list assigns to "Destroy it", the fourth
    // name, at position 3. A float holds whole numbers exactly up to 16777216, so the integer rows
    // lose nothing.
    float m_fDefault;
    // Spread that goes with the default, in the same unit. Spine:Break:Spot has 0.5 with 0.25,
    // Skin:Radius:+ % of parent has 0.75 with 0.05. Zero means no spread at first, not that
    // variance is ruled out.
    float m_fVariance;
    float m_fMinimum;        // 0 and 1 where no range applies, as a fresh record has
    // On a list of choices the 1 is no limit on the choice. Skin:Type has four names, with values
    // 0 to 3, and still says 0 and 1 here. For numbers the pair is a real range, such as 1 to 2
    // for Decorator:Scale or 0.001 and up for Physics:Radius scalar.
    float m_fMaximum;
    // Counts in the order of ClassSeedNames: 0 Spine, 1 Branch, 2 LOD, 3 Vertex colors, 4 Welding.
    // Skin:Welding:Offset has 4, Vertex Color:Red:Value has 3. The stream need not follow the
    // group in the key: Skin:Splits:Chance draws from 0, while Skin:Roll draws from 1.
    std::int8_t m_nSeed;     // stream, -1 none
    // Stands before the profile preset here, but SetCurvePresets takes the profile first. Rows
    // with a parent curve use 1, apart from Spine:Break:Chance, which uses 9.
    std::int8_t m_nParentPreset;   // 0: no parent curve
    // Picks the curve the property starts with. It is independent of the parent preset:
    // Skin:Splits:Blend has a profile and no parent curve, Skin:Roll the reverse, and
    // Spine:Shape:Gravity has both.
    std::int8_t m_nProfilePreset;  // 0: no profile curve
    // Any combination of the kBt bits, or 0 for a property without special behaviour, as in Hand
    // Drawn:New:Curve fit.
    std::uint32_t m_uFlags;
    // Null for a property that is not a list of choices. "Corner|Linear|Smooth" gives the values
    // 0, 1 and 2, and "Keep it=0|Prune it=2" gives 0 and 2. Names may contain commas and brackets,
    // as the UV Mapping:Style row shows, but not the separator itself.
    const char* m_szEnum;    // names separated by '|', "name=value" where values are not 0, 1, 2, ...
    // Replaces the key in the editor only; the key stays what it is. This allows a property to
    // appear under another group: Forces:Obstruction:Bounce:Chance is shown as Geometry Force
    // Crawling:Follow:Bounce:Chance. Null leaves the record's editor name as it was.
    const char* m_szEditorName;
};

using R = CBranchNode;

// clang-format off
const SBranchTemplateRow kaBranchTemplateRows[] = {
    {R::R_HAND_DRAWN_CONVERT_TO_HAND_DRAWN, "Hand Drawn:Convert to hand drawn", 'B', 0, 0, 0, 1, -1, 0, 0, kBtNode | kBtGeometry | kBtAdapt | kBtAction, nullptr, nullptr},
    {R::R_HAND_DRAWN_FIT_TO_MESH, "Hand Drawn:Fit to mesh", 'B', 0, 0, 0, 1, -1, 0, 0, kBtNode | kBtGeometry | kBtAdapt | kBtAction, nullptr, nullptr},
    {R::R_HAND_DRAWN_NEW_CONTROL_POINT_STYLE, "Hand Drawn:New:Control point style", 'I', 0, 0, 0, 1, -1, 0, 0, kBtNode | kBtGeometry, "Corner|Linear|Smooth", nullptr},
    {R::R_HAND_DRAWN_NEW_CURVE_FIT, "Hand Drawn:New:Curve fit", 'R', 0.75f, 0, 0, kfBtBig, -1, 1, 0, 0, nullptr, nullptr},
    {R::R_HAND_DRAWN_RESAMPLE_CONTROL_POINT_STYLE, "Hand Drawn:Resample:Control point style", 'I', 0, 0, 0, 1, -1, 0, 0, kBtNode | kBtGeometry | kBtControlPoints, "Corner|Linear|Smooth", nullptr},
    {R::R_HAND_DRAWN_RESAMPLE_CURVE_FIT_SCALAR, "Hand Drawn:Resample:Curve fit scalar", 'R', 1, 0, 0, kfBtBig, -1, 1, 0, kBtControlPoints, nullptr, nullptr},
    {R::R_SEGMENTS_ACCURACY, "Segments:Accuracy", 'I', 50, 0, 0, 100000, -1, 0, 0, kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SEGMENTS_INFLUENCE, "Segments:Influence", 'R', 1, 0, 0, kfBtBig, -1, 1, 0, kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SEGMENTS_SCALAR, "Segments:Scalar", 'R', 1, 0, 0, kfBtBig, -1, 1, 0, kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SEGMENTS_LENGTH_STYLE, "Segments:Length:Style", 'I', 1, 0, 0, 1, 0, 0, 0, kBtNode | kBtGeometry, "Default|Legacy", nullptr},
    {R::R_SEGMENTS_LENGTH_ABSOLUTE, "Segments:Length:Absolute", 'I', 10, 0, 0, 100000, -1, 1, 1, kBtNode | kBtGeometry | kBtDistribution, nullptr, nullptr},
    {R::R_SEGMENTS_LENGTH_RELATIVE, "Segments:Length: + Relative", 'R', 1, 0, 0, kfBtBig, -1, 1, 0, kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SEGMENTS_LENGTH_RELATIVE_BASIS, "Segments:Length:Relative basis", 'I', 0, 0, 0, 1, 0, 0, 0, kBtNode | kBtGeometry, "Length only|Length / radius ratio|Parent's length segments", nullptr},
    {R::R_SEGMENTS_LENGTH_WELD_SCALAR, "Segments:Length:Weld scalar", 'R', 1, 0, 0, kfBtBig, -1, 1, 0, kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SEGMENTS_LENGTH_OPTIMIZATION, "Segments:Length:Optimization", 'R', 0, 0, 0, kfBtBig, -1, 1, 1, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SEGMENTS_RADIAL_ABSOLUTE, "Segments:Radial:Absolute", 'I', 3, 0, 0, 100000, -1, 1, 1, kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SEGMENTS_RADIAL_RELATIVE, "Segments:Radial: + Relative", 'R', 1, 0, 0, kfBtBig, -1, 1, 0, kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SEGMENTS_RADIAL_RELATIVE_BASIS, "Segments:Radial:Relative basis", 'I', 0, 0, 0, 1, 0, 0, 0, kBtNode | kBtGeometry, "Radius|Parent's radial segments", nullptr},
    {R::R_SEGMENTS_FEATURES_MESH_ENABLED, "Segments:Features:Mesh:Enabled", 'B', 0, 0, 0, 1, 0, 0, 0, kBtNode | kBtGeometry | kBtAdapt, nullptr, nullptr},
    {R::R_SEGMENTS_FEATURES_MESH_KEEP_CHANCE, "Segments:Features:Mesh:Keep chance", 'R', 1, 0, 0, 1, -1, 1, 0, kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SEGMENTS_FEATURES_MESH_SCALE, "Segments:Features:Mesh:Scale", 'R', 1, 0, 0, 1, -1, 1, 0, kBtNode | kBtGeometry, nullptr, "Segments:Features:Mesh:Vertex %"},
    {R::R_SEGMENTS_FEATURES_MESH_LOD_OFFSET, "Segments:Features:Mesh:LOD offset", 'I', 0, 0, -2.4f, 2.4f, -1, 1, 0, kBtGeometry, nullptr, nullptr},
    {R::R_SEGMENTS_FEATURES_MESH_STITCHING_STYLE, "Segments:Features:Mesh:Stitching:Style", 'I', 1, 0, 0, 1, 0, 0, 0, kBtNode | kBtGeometry, "No new segments|Preserve cross section", nullptr},
    {R::R_SEGMENTS_FEATURES_MESH_STITCHING_SCALE_U, "Segments:Features:Mesh:Stitching:Scale U", 'R', 1, 0, 0, 2, -1, 1, 0, kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SEGMENTS_FEATURES_MESH_STITCHING_SCALE_V, "Segments:Features:Mesh:Stitching:Scale V", 'R', 1, 0, 0, 2, -1, 1, 0, kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SEGMENTS_FEATURES_FREEHAND_DENSITY, "Segments:Features:Freehand:Density", 'R', 1, 0, 0, kfBtBig, -1, 1, 0, kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SEGMENTS_FEATURES_FREEHAND_SEED, "Segments:Features:Freehand:Seed", 'I', 15000, 15000, 0, 30000, 0, 1, 0, kBtVariance | kBtNode | kBtGeometry | kBtSeed, nullptr, nullptr},
    {R::R_SEGMENTS_RESOLUTION_LENGTH, "Segments:Resolution:Length", 'R', 1, 0, 0, 1, 0, 0, 21, kBtCurveOnly | kBtNode | kBtGeometry | kBtResolution, nullptr, nullptr},
    {R::R_SEGMENTS_RESOLUTION_RADIAL, "Segments:Resolution:Radial", 'R', 1, 0, 0, 1, 0, 0, 22, kBtCurveOnly | kBtNode | kBtGeometry | kBtResolution, nullptr, nullptr},
    {R::R_SEGMENTS_RESOLUTION_FEATURES, "Segments:Resolution:Features", 'R', 1, 0, 0, 1, 0, 0, 22, kBtCurveOnly | kBtNode | kBtGeometry | kBtResolution, nullptr, nullptr},
    {R::R_SPINE_DEBUG, "Spine:Debug", 'I', 0, 0, 0, 100000, -1, 0, 0, kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SPINE_STYLE, "Spine:Style", 'I', 0, 0, 0, 1, 0, 0, 0, kBtNode | kBtGeometry | kBtBar | kBtAdapt, "Default|Match parent", nullptr},
    {R::R_SPINE_MATCH_PARENT_START, "Spine:Match parent:Start", 'R', 0, 0, 0, 1, 0, 1, 1, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SPINE_MATCH_PARENT_END, "Spine:Match parent:End", 'R', 1, 0, 0, 1, 0, 1, 1, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SPINE_LENGTH_ABSOLUTE, "Spine:Length:Absolute", 'R', 20, 0, 0, kfBtBig, 0, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SPINE_LENGTH_OF_PARENT, "Spine:Length:+ % of parent", 'R', 0.5f, 0, 0, kfBtBig, 0, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SPINE_LENGTH_OF_RADIUS, "Spine:Length:+ % of radius", 'R', 0, 0, 0, kfBtBig, 0, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SPINE_LENGTH_MATCH_ONE_V_TILE, "Spine:Length:Match one v tile", 'B', 0, 0, 0, 1, 0, 0, 0, kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SPINE_LENGTH_NEAREST_WHOLE_V_TILE, "Spine:Length:Nearest whole v tile", 'B', 0, 0, 0, 1, 0, 0, 0, kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SPINE_LENGTH_STOP_SHAPE_CONTROL, "Spine:Length:Stop shape control", 'B', 0, 0, 0, 1, 0, 0, 0, kBtNode | kBtGeometry | kBtFull, nullptr, nullptr},
    {R::R_SPINE_LENGTH_SHAPE_SCALE, "Spine:Length:Shape scale", 'R', 1, 0, 0, kfBtBig, 0, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SPINE_LENGTH_CLAMP_MIN, "Spine:Length:Clamp:Min", 'R', 0, 0, 0, kfBtBig, 0, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SPINE_LENGTH_CLAMP_MAX, "Spine:Length:Clamp:Max", 'R', 0, 0, 0, kfBtBig, 0, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SPINE_ORIENTATION_START_ANGLE, "Spine:Orientation:Start angle", 'R', 0, 0, 0, 1, 0, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SPINE_ORIENTATION_START_ROLL, "Spine:Orientation:Start roll", 'R', 0, 0, -kfBtBig, kfBtBig, 0, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SPINE_ORIENTATION_ALIGNMENT, "Spine:Orientation:Alignment", 'R', 1, 0, 0, 1, 0, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SPINE_ORIENTATION_ROLL, "Spine:Orientation:Roll", 'R', 0, 0, -1, 1, 0, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SPINE_ORIENTATION_UNIFY, "Spine:Orientation:Unify", 'B', 0, 0, 0, 1, -1, 0, 0, kBtNode | kBtGeometry | kBtBar, nullptr, nullptr},
    {R::R_SPINE_ORIENTATION_WELD_START, "Spine:Orientation:Weld start", 'B', 0, 0, 0, 1, -1, 0, 0, kBtNode | kBtGeometry | kBtBar, nullptr, nullptr},
    {R::R_SPINE_SHAPE_GRAVITY, "Spine:Shape:Gravity", 'R', 0, 0, -kfBtBig, kfBtBig, 0, 1, 4, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SPINE_SHAPE_ANCESTOR, "Spine:Shape:Ancestor", 'R', 0, 0, -1, 1, 0, 1, 5, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SPINE_SHAPE_STRAIGHTNESS, "Spine:Shape:Straightness", 'R', 0, 0, 0, 1, 0, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SPINE_SHAPE_TWIST, "Spine:Shape:Twist", 'R', 0, 0, -kfBtBig, kfBtBig, 0, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SPINE_SHAPE_PARENT_CURL_UP, "Spine:Shape:Parent Curl:Up", 'R', 0, 0, -kfBtBig, kfBtBig, 0, 1, 4, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SPINE_SHAPE_PARENT_CURL_RIGHT, "Spine:Shape:Parent Curl:Right", 'R', 0, 0, -kfBtBig, kfBtBig, 0, 1, 4, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SPINE_SHAPE_PARENT_CURL_OUT, "Spine:Shape:Parent Curl:Out", 'R', 0, 0, -kfBtBig, kfBtBig, 0, 1, 4, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SPINE_SHAPE_ZIGZAG_INTENSITY, "Spine:Shape:Zigzag:Intensity", 'R', 0, 0, -kfBtBig, kfBtBig, 0, 1, 1, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SPINE_SHAPE_ZIGZAG_SEGMENT_LENGTH_ABSOLUTE, "Spine:Shape:Zigzag:Segment length:Absolute", 'R', 0, 0, -kfBtBig, kfBtBig, 0, 1, 1, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SPINE_SHAPE_ZIGZAG_SEGMENT_LENGTH_RELATIVE, "Spine:Shape:Zigzag:Segment length:+ Relative", 'R', 1, 0, -kfBtBig, kfBtBig, 0, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SPINE_PRUNE_INTERIOR, "Spine:Prune:Interior", 'R', 0, 0, 0, 1, 0, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SPINE_PRUNE_UP, "Spine:Prune:Up", 'R', 0, 0, 0, 1, 0, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SPINE_PRUNE_DOWN, "Spine:Prune:Down", 'R', 0, 0, 0, 1, 0, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SPINE_PRUNE_GENERAL, "Spine:Prune:General", 'R', 0, 0, 0, 1, 0, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SPINE_PRUNE_GROUND, "Spine:Prune:Ground", 'B', 0, 0, 0, 1, 0, 0, 0, kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SPINE_PATH_AMOUNT, "Spine:Path:Amount", 'R', 0, 0, 0, kfBtBig, 0, 1, 3, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SPINE_PATH_TWIST, "Spine:Path:Twist", 'R', 0, 0, 0, kfBtBig, 0, 1, 3, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SPINE_PATH_LENGTH, "Spine:Path:Length", 'R', 5, 0, 0, kfBtBig, 0, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SPINE_PATH_OFFSET, "Spine:Path:Offset", 'R', 0, 0, -kfBtBig, kfBtBig, 0, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SPINE_NOISE_EARLY_AMOUNT, "Spine:Noise:Early:Amount", 'R', 0, 0, 0, kfBtBig, 0, 1, 4, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SPINE_NOISE_EARLY_TURBULENCE, "Spine:Noise:Early:Turbulence", 'R', 0.5f, 0, 0, kfBtBig, 0, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SPINE_NOISE_EARLY_THRESHOLD, "Spine:Noise:Early:Threshold", 'R', 0.5f, 0, 0, kfBtBig, 0, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SPINE_NOISE_LATE_AMOUNT, "Spine:Noise:Late:Amount", 'R', 0, 0, 0, kfBtBig, 0, 1, 4, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SPINE_NOISE_LATE_TURBULENCE, "Spine:Noise:Late:Turbulence", 'R', 0.5f, 0, 0, kfBtBig, 0, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SPINE_NOISE_LATE_SMOOTH, "Spine:Noise:Late:Smooth", 'R', 0, 0, 0, 1, 0, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SPINE_NOISE_SEED, "Spine:Noise:Seed", 'I', 15000, 15000, 0, 30000, 0, 1, 0, kBtVariance | kBtNode | kBtGeometry | kBtSeed, nullptr, nullptr},
    {R::R_SPINE_JINK_AMOUNT, "Spine:Jink:Amount", 'R', 0, 0, 0, 1, 0, 1, 1, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SPINE_JINK_ABSOLUTE, "Spine:Jink:Absolute", 'I', 2, 0, 0, 100000, 0, 1, 1, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SPINE_JINK_RELATIVE, "Spine:Jink:+ Relative", 'R', 0.1f, 0, 0, kfBtBig, 0, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SPINE_JINK_UNIFORMITY, "Spine:Jink:Uniformity", 'R', 0.1f, 0, 0, 1, 0, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SPINE_JINK_SEED, "Spine:Jink:Seed", 'I', 15000, 15000, 0, 30000, 0, 1, 0, kBtVariance | kBtNode | kBtGeometry | kBtSeed, nullptr, nullptr},
    {R::R_SPINE_BREAK_BROKEN, "Spine:Break:Broken", 'B', 0, 0, 0, 1, -1, 0, 0, kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SPINE_BREAK_CHANCE, "Spine:Break:Chance", 'R', 0, 0, 0, 1, 0, 9, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SPINE_BREAK_SPOT, "Spine:Break:Spot", 'R', 0.5f, 0.25f, 0, 1, 0, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SPINE_BREAK_SEED, "Spine:Break:Seed", 'I', 15000, 15000, 0, 30000, 0, 1, 0, kBtVariance | kBtNode | kBtGeometry | kBtSeed, nullptr, nullptr},
    {R::R_SPINE_DROOP_ENABLED, "Spine:Droop:Enabled", 'B', 0, 0, 0, 1, 0, 0, 0, kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SPINE_DROOP_STYLE, "Spine:Droop:Style", 'I', 1, 0, 0, 1, 0, 0, 0, kBtNode | kBtGeometry, "Off|On", nullptr},
    {R::R_SPINE_DROOP_AMOUNT, "Spine:Droop:Amount", 'R', 0, 0, 0, kfBtBig, 0, 1, 1, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SPINE_DROOP_FRICTION, "Spine:Droop:Friction", 'R', 0.75f, 0, 0, 1, 0, 1, 1, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SPINE_DROOP_STIFFNESS, "Spine:Droop:Stiffness", 'R', 0, 0, 0, 1, 0, 1, 1, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SPINE_DROOP_ITERATIONS, "Spine:Droop:Iterations", 'I', 50, 0, 0, 100000, 0, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SPINE_DROOP_RESOLVE_STEPS, "Spine:Droop:Resolve steps", 'I', 10, 0, 0, 100000, 0, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SPINE_DROOP_SELF_COLLIDE, "Spine:Droop:Self-collide", 'B', 0, 0, 0, 1, 0, 0, 0, kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SPINE_DROOP_PIN_START, "Spine:Droop:Pin:Start", 'B', 1, 0, 0, 1, 0, 0, 0, kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SPINE_DROOP_PIN_END, "Spine:Droop:Pin:End", 'B', 1, 0, 0, 1, 0, 0, 0, kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SPINE_DROOP_PIN_HAND_DRAWN, "Spine:Droop:Pin:Hand-drawn", 'B', 1, 0, 0, 1, 0, 0, 0, kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SPINE_DROOP_PIN_ADDITIONAL, "Spine:Droop:Pin:Additional", 'I', 0, 0, 0, 100000, 0, 1, 1, kBtVariance | kBtNode | kBtGeometry | kBtDistribution, nullptr, nullptr},
    {R::R_SHAPE_CONTROL_STYLE, "Shape Control:Style", 'I', 0, 0, 0, 1, 0, 0, 0, kBtNode | kBtGeometry | kBtBar | kBtAdapt, "None|Sphere|Enabled geometry forces", nullptr},
    {R::R_SHAPE_CONTROL_POSITION, "Shape Control:Position", 'R', 0.75f, 0.05f, -kfBtBig, kfBtBig, 1, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SHAPE_CONTROL_DISTRIBUTION_STYLE, "Shape Control:Distribution style", 'I', 1, 0, 0, 1, 0, 0, 0, kBtNode | kBtGeometry | kBtBar | kBtAdapt, "Branches only|All descendants", nullptr},
    {R::R_SHAPE_CONTROL_DISTRIBUTION, "Shape Control:Distribution", 'R', 0.75f, 0, 0, 1, 1, 1, 0, kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SHAPE_CONTROL_SIZE_ABSOLUTE, "Shape Control:Size:Absolute", 'R', 0, 0.05f, 0, kfBtBig, 1, 1, 1, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SHAPE_CONTROL_SIZE_OF_SIZE, "Shape Control:Size:+ % of size", 'R', 1.5f, 0, 0, kfBtBig, 1, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SKIN_TYPE, "Skin:Type", 'I', 0, 0, 0, 1, -1, 0, 0, kBtNode | kBtGeometry | kBtBar | kBtAdapt, "Polygons|SubD surface (rectangular attachments)|SubD surface (arbitrary attachments)|Spine only", nullptr},
    {R::R_SKIN_VISIBILITY, "Skin:Visibility", 'R', 1, 0, 0, 1, -1, 1, 0, kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SKIN_RADIUS_ABSOLUTE, "Skin:Radius:Absolute", 'R', 0, 0, 0, kfBtBig, 1, 1, 5, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SKIN_RADIUS_OF_PARENT, "Skin:Radius:+ % of parent", 'R', 0.75f, 0.05f, 0, kfBtBig, 1, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SKIN_RADIUS_CLAMP_TO_PARENT, "Skin:Radius:Clamp to parent", 'B', 0, 0, 0, 1, -1, 0, 0, kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SKIN_RADIUS_LENGTH_COMPENSATION, "Skin:Radius:Length compensation", 'R', 1, 0, 0, kfBtBig, 1, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SKIN_RADIUS_LENGTH_KILL_RATIO, "Skin:Radius:Length kill ratio", 'R', 500, 0, 0, kfBtBig, 1, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SKIN_RADIUS_CLAMP_MIN, "Skin:Radius:Clamp:Min", 'R', 0, 0, 0, kfBtBig, 1, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SKIN_RADIUS_CLAMP_MAX, "Skin:Radius:Clamp:Max", 'R', 0, 0, 0, kfBtBig, 1, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SKIN_LIGHT_SEAM_REDUCTION, "Skin:Light seam reduction", 'R', 0, 0, 0, 1, 1, 1, 1, kBtVariance | kBtGeometry, nullptr, nullptr},
    {R::R_SKIN_ROLL, "Skin:Roll", 'R', 0, 0, -1, 1, 1, 1, 0, kBtVariance | kBtGeometry, nullptr, nullptr},
    {R::R_SKIN_SMOOTH, "Skin:Smooth", 'R', 0, 0, 0, 1, 1, 1, 0, kBtVariance | kBtGeometry, nullptr, nullptr},
    {R::R_SKIN_WELDING_ENABLED, "Skin:Welding:Enabled", 'B', 0, 0, 0, 1, -1, 0, 0, kBtNode | kBtGeometry | kBtBar, nullptr, nullptr},
    {R::R_SKIN_WELDING_ALLOW, "Skin:Welding:Allow", 'R', 1, 0, 0, kfBtBig, -1, 1, 0, kBtCurveOnly | kBtNode | kBtGeometry, nullptr, "Skin:Welding:Keep"},
    {R::R_SKIN_WELDING_KEEP_FAILED, "Skin:Welding:Keep failed", 'B', 0, 0, 0, 1, -1, 0, 0, kBtNode | kBtGeometry | kBtBar, nullptr, nullptr},
    {R::R_SKIN_WELDING_FORCE_RAY_CASTS, "Skin:Welding:Force ray casts", 'B', 0, 0, 0, 1, -1, 0, 0, kBtNode | kBtGeometry | kBtBar, nullptr, nullptr},
    {R::R_SKIN_WELDING_OFFSET, "Skin:Welding:Offset", 'R', 1, 0, 0, kfBtBig, 4, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SKIN_WELDING_SPREAD_START_ANGLE_ADJUST, "Skin:Welding:Spread:Start angle adjust", 'R', 0, 0, 0, kfBtBig, 4, 1, 4, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SKIN_WELDING_SPREAD_AMOUNT, "Skin:Welding:Spread:Amount", 'R', 0.1f, 0, 0, kfBtBig, 4, 1, 5, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SKIN_WELDING_SPREAD_UPPER_SCALE, "Skin:Welding:Spread:Upper scale", 'R', 0.25f, 0, 0, kfBtBig, 4, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SKIN_WELDING_SPREAD_LOWER_SCALE, "Skin:Welding:Spread:Lower scale", 'R', 0.25f, 0, 0, kfBtBig, 4, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SKIN_WELDING_BLEND_TEXTURE, "Skin:Welding:Blend:Texture", 'R', 0.75f, 0, 0, 5, 4, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SKIN_WELDING_BLEND_TEXTURE_SCALE, "Skin:Welding:Blend:Texture scale", 'R', 1, 0, 0, 1, 4, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SKIN_WELDING_BLEND_CONTRAST, "Skin:Welding:Blend:Contrast", 'R', 5, 0, 0, kfBtBig, 4, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SKIN_WELDING_BLEND_NOISE, "Skin:Welding:Blend:Noise", 'R', 3, 0, 0, kfBtBig, 4, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SKIN_WELDING_BLEND_LIGHTING, "Skin:Welding:Blend:Lighting", 'R', 0, 0, 0, 1, -1, 0, 7, kBtCurveOnly | kBtGeometry, nullptr, nullptr},
    {R::R_SKIN_SUBDIVISION_RELAX_SCALE, "Skin:Subdivision:Relax scale", 'R', 1, 0, 0, 1, 1, 1, 7, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SKIN_SUBDIVISION_SMOOTH, "Skin:Subdivision:Smooth", 'R', 0.5f, 0.05f, 0, kfBtBig, 1, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SKIN_SUBDIVISION_TEXTURE_DENSITY, "Skin:Subdivision:Texture density", 'R', 1, 0, 0, kfBtBig, -1, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SKIN_SUBDIVISION_UPPER_SPREAD, "Skin:Subdivision:Upper spread", 'R', 2, 0, 0, kfBtBig, 4, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SKIN_SUBDIVISION_LOWER_SPREAD, "Skin:Subdivision:Lower spread", 'R', 2, 0, 0, kfBtBig, 4, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SKIN_INTERSECTION_TEXTURE_BLEND_ENABLED, "Skin:Intersection:Texture Blend:Enabled", 'B', 1, 0, 0, 1, -1, 0, 0, kBtGeometry, nullptr, nullptr},
    {R::R_SKIN_INTERSECTION_TEXTURE_BLEND_PULL, "Skin:Intersection:Texture Blend:Pull", 'R', 0.2f, 0, 0, 1, -1, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SKIN_INTERSECTION_TEXTURE_BLEND_OFFSET, "Skin:Intersection:Texture Blend:Offset", 'R', 0, 0, -2, 0.5f, -1, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SKIN_SQUASH_AMOUNT, "Skin:Squash:Amount", 'R', 0, 0, 0, 1, 1, 1, 1, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SKIN_SQUASH_ROTATE, "Skin:Squash:Rotate", 'R', 0, 0, -kfBtBig, kfBtBig, 1, 1, 1, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SKIN_SPLITS_CHANCE, "Skin:Splits:Chance", 'R', 0, 0, 0, 1, 0, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SKIN_SPLITS_BLEND, "Skin:Splits:Blend", 'R', 1, 0, 0, 1, 1, 0, 4, kBtCurveOnly | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SKIN_SPLITS_BALANCE, "Skin:Splits:Balance", 'R', 0.5f, 0, 0, 1, 0, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SKIN_SPLITS_SEED, "Skin:Splits:Seed", 'I', 15000, 15000, 0, 30000, 0, 1, 0, kBtVariance | kBtNode | kBtGeometry | kBtSeed, nullptr, nullptr},
    {R::R_SKIN_SPLITS_SPREAD_1, "Skin:Splits:Spread 1", 'R', 0, 0, 0, 1, 0, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, "Skin:Splits:Spread:Side 1"},
    {R::R_SKIN_SPLITS_SPREAD_2, "Skin:Splits:Spread 2", 'R', 0, 0, 0, 1, 0, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, "Skin:Splits:Spread:Side 2"},
    {R::R_SKIN_SPLITS_EXPAND_SIDE_1, "Skin:Splits:Expand:Side 1", 'R', 0, 0, 0, kfBtBig, 0, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SKIN_SPLITS_EXPAND_SIDE_2, "Skin:Splits:Expand:Side 2", 'R', 0, 0, 0, kfBtBig, 0, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SKIN_SPLITS_SMOOTH_INNER, "Skin:Splits:Smooth:Inner", 'R', 0.25f, 0, 0, 1, 0, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SKIN_SPLITS_SMOOTH_OUTER, "Skin:Splits:Smooth:Outer", 'R', 0.5f, 0, 0, 1, 0, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_EXTENSIONS_SPINE_LENGTH_SCALE, "Extensions:Spine:Length scale", 'R', 1, 0, 0, kfBtBig, 0, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_EXTENSIONS_SPINE_SPREAD, "Extensions:Spine:Spread", 'R', 0, 0, 0, kfBtBig, 0, 1, 4, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_EXTENSIONS_SKIN_RADIUS, "Extensions:Skin:Radius", 'R', 0, 0, 0, kfBtBig, 1, 1, 1, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_EXTENSIONS_SKIN_NORMAL_SMOOTH, "Extensions:Skin:Normal smooth", 'R', 0, 0, 0, kfBtBig, 1, 1, 5, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_EXTENSIONS_SKIN_DISPLACEMENT_SCALE, "Extensions:Skin:Displacement scale", 'R', 1, 0, 0, kfBtBig, 0, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_UV_MAPPING_STYLE, "UV Mapping:Style", 'I', 0, 0, 0, 1, -1, 0, 0, kBtNode | kBtGeometry, "Unrestricted|U locked [0, 1], V unrestricted|U and V locked [0, 1]", nullptr},
    {R::R_UV_MAPPING_V_OVERRIDE_V_COORDS_FOR_EXTENSIONS, "UV Mapping:V:Override V coords for extensions", 'I', 0, 0, 0, 1, 0, 0, 0, kBtNode | kBtGeometry | kBtAdapt, "Automatic|Manual (match)|Manual (match u only)|Manual (full control)", "UV Mapping:Extension style"},
    {R::R_UV_MAPPING_U_ABSOLUTE, "UV Mapping:U:Absolute", 'I', 1, 0, -kfBtBig, kfBtBig, 1, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_UV_MAPPING_U_RELATIVE, "UV Mapping:U:+ Relative", 'R', 1, 0, -kfBtBig, kfBtBig, 1, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_UV_MAPPING_U_OFFSET, "UV Mapping:U:Offset", 'R', 0, 1, -kfBtBig, kfBtBig, 1, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_UV_MAPPING_U_FRACTIONAL_ENABLE, "UV Mapping:U:Fractional:Enable", 'B', 0, 0, 0, 1, -1, 0, 0, kBtNode | kBtGeometry | kBtBar | kBtAdapt, nullptr, nullptr},
    {R::R_UV_MAPPING_U_FRACTIONAL_AUTO, "UV Mapping:U:Fractional:Auto", 'B', 0, 0, 0, 1, -1, 0, 0, kBtNode | kBtGeometry | kBtBar | kBtAdapt, nullptr, nullptr},
    {R::R_UV_MAPPING_U_FRACTIONAL_VALUE, "UV Mapping:U:Fractional:Value", 'R', 1, 0, -kfBtBig, kfBtBig, 1, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_UV_MAPPING_U_TWIST_AMOUNT, "UV Mapping:U:Twist:Amount", 'R', 0, 0, -kfBtBig, kfBtBig, 1, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_UV_MAPPING_U_TWIST_RANDOM_FLIP, "UV Mapping:U:Twist:Random flip", 'B', 1, 0, 0, 1, -1, 0, 0, kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_UV_MAPPING_V_STYLE, "UV Mapping:V:Style", 'I', 1, 0, 0, 1, -1, 0, 0, kBtNode | kBtGeometry, "Absolute|Relative (keep aspect ratio)|Relative", nullptr},
    {R::R_UV_MAPPING_V_ANCHOR, "UV Mapping:V:Anchor", 'I', 0, 0, 0, 1, -1, 0, 0, kBtNode | kBtGeometry, "Start|End", nullptr},
    {R::R_UV_MAPPING_V_SCALE, "UV Mapping:V:Scale", 'R', 1, 0, -kfBtBig, kfBtBig, 1, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_UV_MAPPING_V_SKEW_CORRECTION, "UV Mapping:V:Skew correction", 'R', 0, 0, 0, 1, 1, 1, 1, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_UV_MAPPING_V_PINCH, "UV Mapping:V:Pinch", 'R', 0, 0, -kfBtBig, kfBtBig, 1, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_UV_MAPPING_V_OFFSET, "UV Mapping:V:Offset", 'R', 0, 1, -kfBtBig, kfBtBig, 1, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_UV_MAPPING_TILING_STYLE, "UV Mapping:Tiling:Style", 'I', 0, 0, 0, 1, -1, 0, 0, kBtNode | kBtGeometry | kBtAdapt, "Tiling|0-1 patches (choose one assigned material)|0-1 patches (use all assigned materials)", nullptr},
    {R::R_UV_MAPPING_TILING_OPTIMIZE_SEGMENTS, "UV Mapping:Tiling:Optimize segments", 'B', 1, 0, 0, 1, -1, 0, 0, kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_UV_MAPPING_TILING_V_TOLERANCE, "UV Mapping:Tiling:V tolerance", 'R', 0.025f, 0, 0, 0.25f, 1, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_UV_MAPPING_TILING_SEED, "UV Mapping:Tiling:Seed", 'I', 15000, 15000, 0, 30000, 1, 1, 0, kBtVariance | kBtGeometry | kBtSeed, nullptr, nullptr},
    {R::R_MATERIALS_BRANCH, "Materials:Branch", 'I', 0, 0, 0, 1, 1, 0, 0, kBtNode | kBtGeometry | kBtMaterialList, nullptr, nullptr},
    {R::R_MATERIALS_EXTENSION, "Materials:Extension", 'I', 0, 0, 0, 1, 1, 0, 0, kBtNode | kBtGeometry | kBtMaterialList, nullptr, nullptr},
    {R::R_DISPLACEMENT_AMOUNT, "Displacement:Amount", 'R', 0.5f, 0, -kfBtBig, kfBtBig, 1, 1, 1, kBtVariance | kBtGeometry, nullptr, "Displacement:Radial amount"},
    {R::R_DISPLACEMENT_LENGTH_AMOUNT, "Displacement:Length amount", 'R', 0, 0, -kfBtBig, kfBtBig, 1, 1, 1, kBtVariance | kBtGeometry, nullptr, nullptr},
    {R::R_DISPLACEMENT_SHARPNESS, "Displacement:Sharpness", 'R', 0.5f, 0, 0, 1, 1, 0, 4, kBtCurveOnly | kBtGeometry, nullptr, nullptr},
    {R::R_DISPLACEMENT_SOURCE, "Displacement:Source", 'I', 0, 0, 0, 1, -1, 0, 0, kBtNode | kBtGeometry | kBtDisplacement, nullptr, nullptr},
    {R::R_DISPLACEMENT_MAPPING, "Displacement:Mapping", 'I', 0, 0, 0, 1, -1, 0, 0, kBtGeometry, "Use UVs|Fit to geometry", nullptr},
    {R::R_DISPLACEMENT_U_SCALE, "Displacement:U scale", 'R', 1, 0, 0, kfBtBig, 1, 1, 0, kBtVariance | kBtGeometry, nullptr, nullptr},
    {R::R_DISPLACEMENT_V_SCALE, "Displacement:V scale", 'R', 1, 0, 0, kfBtBig, 1, 1, 0, kBtVariance | kBtGeometry, nullptr, nullptr},
    {R::R_DISPLACEMENT_SEED, "Displacement:Seed", 'I', 15000, 15000, 0, 30000, 1, 1, 0, kBtVariance | kBtGeometry | kBtSeed, nullptr, nullptr},
    {R::R_DISPLACEMENT_FINE_AMOUNT, "Displacement:Fine:Amount", 'R', 0, 0, -kfBtBig, kfBtBig, 1, 1, 1, kBtVariance | kBtGeometry, nullptr, nullptr},
    {R::R_DISPLACEMENT_FINE_SHARPNESS, "Displacement:Fine:Sharpness", 'R', 0.5f, 0, 0, 1, 1, 0, 4, kBtCurveOnly | kBtGeometry, nullptr, nullptr},
    {R::R_DISPLACEMENT_FINE_SCALE, "Displacement:Fine:Scale", 'R', 1, 0, 0, kfBtBig, 1, 1, 0, kBtVariance | kBtGeometry, nullptr, nullptr},
    {R::R_DISPLACEMENT_SHAPE_AMOUNT, "Displacement:Shape:Amount", 'R', 0, 0, 0, kfBtBig, 1, 1, 5, kBtVariance | kBtGeometry, nullptr, nullptr},
    {R::R_DISPLACEMENT_SHAPE_TWIST, "Displacement:Shape:Twist", 'R', 0, 0, 0, kfBtBig, 1, 1, 0, kBtVariance | kBtGeometry, nullptr, nullptr},
    {R::R_DISPLACEMENT_SHAPE_SCALE, "Displacement:Shape:Scale", 'R', 2, 0, 0, kfBtBig, 1, 1, 0, kBtVariance | kBtGeometry, nullptr, nullptr},
    {R::R_DISPLACEMENT_SHAPE_SEED, "Displacement:Shape:Seed", 'I', 15000, 15000, 0, 30000, 1, 1, 0, kBtVariance | kBtGeometry | kBtSeed, nullptr, nullptr},
    {R::R_DISPLACEMENT_FLARES_RADIUS, "Displacement:Flares:Radius", 'R', 0.5f, 0, 0, kfBtBig, 1, 1, 0, kBtVariance | kBtGeometry, nullptr, nullptr},
    {R::R_DISPLACEMENT_FLARES_NOISE_SCALE, "Displacement:Flares:Noise scale", 'R', 1, 0, 0, kfBtBig, 1, 1, 1, kBtVariance | kBtGeometry, nullptr, nullptr},
    {R::R_DISPLACEMENT_FLARES_HEIGHT, "Displacement:Flares:Height", 'R', 0.25f, 0, 0, 1, 1, 1, 7, kBtVariance | kBtGeometry, nullptr, nullptr},
    {R::R_DISPLACEMENT_FLARES_PINCH, "Displacement:Flares:Pinch", 'R', 0.5f, 0, 0, 1, 1, 1, 1, kBtVariance | kBtGeometry, nullptr, nullptr},
    {R::R_DISPLACEMENT_FLARES_ANGLE, "Displacement:Flares:Angle", 'R', 0, 0, -kfBtBig, kfBtBig, 1, 1, 1, kBtVariance | kBtGeometry, nullptr, nullptr},
    {R::R_DISPLACEMENT_FLARES_SEED, "Displacement:Flares:Seed", 'I', 15000, 15000, 0, 30000, 1, 1, 0, kBtVariance | kBtGeometry | kBtSeed, nullptr, nullptr},
    {R::R_DYNAMIC_LOD_WEIGHT, "Dynamic LOD:Weight", 'R', 1, 0, 0, kfBtBig, 2, 1, 0, kBtVariance | kBtNode, nullptr, nullptr},
    {R::R_DYNAMIC_LOD_OPTIMIZATION, "Dynamic LOD:Optimization", 'R', 0, 0, 0, kfBtBig, 2, 1, 4, kBtVariance | kBtNode | kBtGeometry | kBtLodOnly | kBtLod, nullptr, nullptr},
    {R::R_DYNAMIC_LOD_LENGTH_SEGMENTS, "Dynamic LOD:Length segments", 'R', 1, 0, 0, 1, -1, 0, 1, kBtCurveOnly | kBtNode | kBtGeometry | kBtLodOnly | kBtLod, nullptr, nullptr},
    {R::R_DYNAMIC_LOD_RADIAL_SEGMENTS, "Dynamic LOD:Radial segments", 'R', 1, 0, 0, 1, -1, 0, 1, kBtCurveOnly | kBtNode | kBtGeometry | kBtLodOnly | kBtLod, nullptr, nullptr},
    {R::R_DYNAMIC_LOD_FEATURES, "Dynamic LOD:Features", 'R', 1, 0, 0, 1, -1, 0, 1, kBtCurveOnly | kBtNode | kBtGeometry | kBtLodOnly | kBtLod, nullptr, nullptr},
    {R::R_WIND_APPLY, "Wind:Apply", 'B', 0, 0, 0, 1, -1, 0, 0, kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_WIND_WEIGHT_STYLE, "Wind:Weight:Style", 'I', 0, 0, 0, 1, -1, 0, 0, kBtNode | kBtGeometry | kBtBar | kBtAdapt, "Absolute|Anatomical", nullptr},
    {R::R_WIND_WEIGHT, "Wind:Weight", 'R', 1, 0, -kfBtBig, kfBtBig, 0, 1, 6, kBtVariance | kBtNode | kBtGeometry, nullptr, "Wind:Weight:Value"},
    {R::R_WIND_WEIGHT_AMOUNT, "Wind:Weight:Amount", 'R', 0, 0, 0, kfBtBig, 0, 1, 4, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_WIND_INHERITED_WEIGHT_SCALE, "Wind:Inherited weight scale", 'R', 1, 0, 0, kfBtBig, 0, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_WIND_LEVEL_OFFSET, "Wind:Level offset", 'I', 0, 0, 0, 4, 0, 0, 0, kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_WIND_OFFSET, "Wind:Offset", 'R', 0, 1, -1, 1, 0, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_WIND_ROTATION, "Wind:Rotation", 'R', 0, 1, -kfBtBig, kfBtBig, 0, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_WIND_EDIT_GLOBAL_WIND, "Wind:Edit global wind", 'B', 0, 0, 0, 1, -1, 0, 0, kBtNode | kBtGeometry | kBtAction, nullptr, nullptr},
    {R::R_WIND_VFX_APPLY, "Wind:VFX:Apply", 'B', 0, 0, 0, 1, -1, 0, 0, kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_WIND_VFX_WEIGHT, "Wind:VFX:Weight", 'R', 1, 0, -kfBtBig, kfBtBig, 0, 1, 6, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_WIND_VFX_INHERITED_WEIGHT_SCALE, "Wind:VFX:Inherited weight scale", 'R', 1, 0, 0, kfBtBig, 0, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_WIND_VFX_LEVEL_OFFSET, "Wind:VFX:Level offset", 'I', 0, 0, 0, 4, 0, 0, 0, kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_WIND_GAMES_APPLY, "Wind:Games:Apply", 'B', 0, 0, 0, 1, -1, 0, 0, kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_WIND_GAMES_WEIGHT_STYLE, "Wind:Games:Weight:Style", 'I', 0, 0, 0, 1, -1, 0, 0, kBtNode | kBtGeometry | kBtBar | kBtAdapt, "Absolute|Anatomical", nullptr},
    {R::R_WIND_GAMES_WEIGHT_VALUE, "Wind:Games:Weight:Value", 'R', 1, 0, -kfBtBig, kfBtBig, 0, 1, 6, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_WIND_GAMES_WEIGHT_AMOUNT, "Wind:Games:Weight:Amount", 'R', 1, 0, -kfBtBig, kfBtBig, 0, 1, 6, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_WIND_GAMES_LEVEL_OFFSET, "Wind:Games:Level offset", 'I', 0, 0, 0, 4, 0, 0, 0, kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_WIND_LEGACY_UE4_QUORVEL_APPLY, "Wind:Legacy UE4/Quorvel:Apply", 'B', 0, 0, 0, 1, -1, 0, 0, kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_WIND_LEGACY_UE4_QUORVEL_WEIGHT, "Wind:Legacy UE4/Quorvel:Weight", 'R', 1, 0, -kfBtBig, kfBtBig, 0, 1, 6, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_WIND_LEGACY_UE4_QUORVEL_ROTATION, "Wind:Legacy UE4/Quorvel:Rotation", 'R', 0, 1, -kfBtBig, kfBtBig, 0, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_WIND_LUMBERYARD_APPLY, "Wind:Lumberyard:Apply", 'B', 0, 0, 0, 1, -1, 0, 0, kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_WIND_LUMBERYARD_WEIGHT, "Wind:Lumberyard:Weight", 'R', 1, 0, -kfBtBig, kfBtBig, 0, 1, 6, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_SEASON_START_OFFSET, "Season:Start offset", 'R', 0, 0.05f, -0.25f, 0.25f, 1, 1, 0, kBtVariance | kBtGeometry, nullptr, nullptr},
    {R::R_SEASON_TIME_SCALE, "Season:Time scale", 'R', 1, 0.05f, 0, 1, 1, 1, 4, kBtVariance | kBtGeometry, nullptr, nullptr},
    {R::R_SEASON_DESCENDANT_OFFSET, "Season:Descendant offset", 'R', 0, 0, 0, 2, 1, 1, 0, kBtVariance | kBtGeometry, nullptr, nullptr},
    {R::R_SEASON_GRAVITY, "Season:Gravity", 'R', 0, 0, 0, 1, 1, 1, 4, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_GROWTH_SPEED_SCALE, "Growth:Speed scale", 'R', 1, 0, 0, kfBtBig, 1, 1, 4, kBtVariance | kBtNode | kBtGeometry | kBtFull | kBtClampProfile, nullptr, nullptr},
    {R::R_GROWTH_RADIUS_STYLE, "Growth:Radius style", 'I', 0, 0, 0, 1, -1, 0, 0, kBtNode | kBtGeometry | kBtFull | kBtBar, "Reveal profile|Stretch profile", nullptr},
    {R::R_GROWTH_RADIUS, "Growth:Radius", 'R', 0, 0, 0, kfBtBig, 1, 0, 4, kBtCurveOnly | kBtNode | kBtGeometry | kBtFull | kBtClampProfile, nullptr, nullptr},
    {R::R_GROWTH_SMOOTHING, "Growth:Smoothing", 'R', 0, 0, 0, 1, 1, 1, 0, kBtVariance | kBtNode | kBtGeometry | kBtFull | kBtClampProfile, nullptr, nullptr},
    {R::R_GROWTH_UNFURL, "Growth:Unfurl", 'R', 0, 0, 0, 1, 1, 1, 7, kBtVariance | kBtNode | kBtGeometry | kBtFull, nullptr, nullptr},
    {R::R_GROWTH_ALLOW_EXTENSION_CONTROL, "Growth:Allow extension control", 'B', 0, 0, 0, 1, 0, 0, 0, kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_GROWTH_TIMING_STYLE, "Growth:Timing:Style", 'I', 0, 0, 0, 1, 1, 0, 0, kBtNode | kBtGeometry | kBtFull | kBtBar, "In place|Parent|Parent's start and end", nullptr},
    {R::R_GROWTH_TIMING_START, "Growth:Timing:Start %", 'R', 1, 0, 0, 1, 1, 1, 0, kBtVariance | kBtNode | kBtGeometry | kBtFull | kBtClampProfile, nullptr, nullptr},
    {R::R_GROWTH_TIMING_OFFSET, "Growth:Timing:Offset", 'I', 0, 0, 0, 100000, 1, 1, 0, kBtVariance | kBtNode | kBtGeometry | kBtFull | kBtClampProfile, nullptr, nullptr},
    {R::R_GROWTH_NOISE_WOBBLE_AMOUNT, "Growth:Noise:Wobble:Amount", 'R', 0.1f, 0, 0, 1, 1, 1, 7, kBtVariance | kBtNode | kBtGeometry | kBtFull | kBtClampProfile, nullptr, nullptr},
    {R::R_GROWTH_NOISE_WOBBLE_FREQUENCY, "Growth:Noise:Wobble:Frequency", 'R', 1, 0, 0, kfBtBig, 0, 1, 0, kBtVariance | kBtNode | kBtGeometry | kBtFull | kBtClampProfile, nullptr, nullptr},
    {R::R_GROWTH_NOISE_SPEED_AMOUNT, "Growth:Noise:Speed:Amount", 'R', 0.5f, 0, 0, kfBtBig, 1, 1, 7, kBtVariance | kBtNode | kBtGeometry | kBtFull | kBtClampProfile, nullptr, nullptr},
    {R::R_GROWTH_NOISE_SPEED_FREQUENCY, "Growth:Noise:Speed:Frequency", 'R', 1, 0, 0, kfBtBig, 0, 1, 0, kBtVariance | kBtNode | kBtGeometry | kBtFull | kBtClampProfile, nullptr, nullptr},
    {R::R_GROWTH_NOISE_SEED, "Growth:Noise:Seed", 'I', 15000, 15000, 0, 30000, 0, 1, 0, kBtVariance | kBtNode | kBtGeometry | kBtFull | kBtSeed, nullptr, nullptr},
    {R::R_GROWTH_MAPPING_ANIMATE_TEXTURE, "Growth:Mapping:Animate texture", 'B', 1, 0, 0, 1, -1, 0, 0, kBtNode | kBtGeometry | kBtFull | kBtBar, nullptr, nullptr},
    {R::R_GROWTH_MAPPING_ANIMATE_DISPLACEMENT, "Growth:Mapping:Animate displacement", 'B', 0, 0, 0, 1, -1, 0, 0, kBtNode | kBtGeometry | kBtFull | kBtBar, nullptr, nullptr},
    {R::R_PHYSICS_BONE_STYLE, "Physics:Bone style", 'I', 0, 0, 0, 1, -1, 0, 0, kBtNode | kBtGeometry | kBtBar | kBtAdapt, "Absolute|Relative", nullptr},
    {R::R_PHYSICS_BONES, "Physics:Bones", 'I', 1, 0, 0, 100000, -1, 1, 1, kBtVariance | kBtNode | kBtGeometry | kBtDistribution, nullptr, nullptr},
    {R::R_PHYSICS_RADIUS_SCALAR, "Physics:Radius scalar", 'R', 1, 0, 0.001f, kfBtBig, -1, 1, 1, kBtGeometry, nullptr, nullptr},
    {R::R_PHYSICS_LENGTH_SCALAR, "Physics:Length scalar", 'R', 1, 0, 0, 1, -1, 1, 0, kBtGeometry, nullptr, nullptr},
    {R::R_PHYSICS_DENSITY, "Physics:Density", 'R', 1, 0.1f, 0, kfBtBig, 0, 1, 1, kBtVariance | kBtGeometry, nullptr, nullptr},
    {R::R_PHYSICS_BREAKABLE_CHANCE, "Physics:Breakable chance", 'R', 0, 0, 0, 1, -1, 1, 2, kBtVariance | kBtGeometry, nullptr, nullptr},
    {R::R_VERTEX_COLOR_RED_STYLE, "Vertex Color:Red:Style", 'I', 1, 0, 0, 1, -1, 0, 0, kBtNode | kBtGeometry | kBtAdapt, "Set|Offset from parent", nullptr},
    {R::R_VERTEX_COLOR_RED_VALUE, "Vertex Color:Red:Value", 'R', 0, 0, -kfBtBig, kfBtBig, 3, 1, 1, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_VERTEX_COLOR_GREEN_STYLE, "Vertex Color:Green:Style", 'I', 1, 0, 0, 1, -1, 0, 0, kBtNode | kBtGeometry | kBtAdapt, "Set|Offset from parent", nullptr},
    {R::R_VERTEX_COLOR_GREEN_VALUE, "Vertex Color:Green:Value", 'R', 0, 0, -kfBtBig, kfBtBig, 3, 1, 1, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_VERTEX_COLOR_BLUE_STYLE, "Vertex Color:Blue:Style", 'I', 1, 0, 0, 1, -1, 0, 0, kBtNode | kBtGeometry | kBtAdapt, "Set|Offset from parent", nullptr},
    {R::R_VERTEX_COLOR_BLUE_VALUE, "Vertex Color:Blue:Value", 'R', 0, 0, -kfBtBig, kfBtBig, 3, 1, 1, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_VERTEX_COLOR_HIDDEN_GREEN_VALUE, "Vertex Color:Hidden Green:Value", 'R', 0.5f, 0.5f, 0, 1, 3, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    // Set up like the lightmap weight of the other skinned node types.
    {R::R_LIGHTMAP_WEIGHT, "Lightmap:Weight", 'R', 1, 0, 0, kfBtBig, 1, 1, 9, kBtVariance | kBtDistribution, nullptr, nullptr},
    {R::R_DECORATOR_ENABLED, "Decorator:Enabled", 'B', 0, 0, 0, 1, 0, 0, 0, kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_DECORATOR_EXTENSION_STYLE, "Decorator:Extension style", 'I', 0, 0, 0, 1, 0, 0, 0, kBtNode | kBtGeometry, "Automatic|Manual|None", nullptr},
    {R::R_DECORATOR_POSITION, "Decorator:Position", 'R', 0.5f, 0.25f, 0, 1, 0, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_DECORATOR_SCALE, "Decorator:Scale", 'R', 1.05f, 0, 1, 2, 0, 1, 1, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_FORCES_ALIGN_STYLE, "Forces:Align:Style", 'I', 1, 0, 0, 1, 0, 0, 0, kBtNode | kBtGeometry | kBtBar, "None|Individual|Group", nullptr},
    {R::R_FORCES_ALIGN_AMOUNT, "Forces:Align:Amount", 'R', 1, 0, 0, 1, 0, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, nullptr},
    {R::R_FORCES_OBSTRUCTION_MAX_ITERATIONS, "Forces:Obstruction:Max iterations", 'I', 30, 0, 0, 100000, 0, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, "Geometry Force Crawling:Max iterations"},
    {R::R_FORCES_OBSTRUCTION_DEFLECTION_LIMIT, "Forces:Obstruction:Deflection limit", 'R', 0.5f, 0, 0, 1, 0, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, "Geometry Force Crawling:Max bend angle"},
    {R::R_FORCES_OBSTRUCTION_TOLERANCE, "Forces:Obstruction:Tolerance", 'R', 0.1f, 0, 0, 1, 0, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, "Geometry Force Crawling:Tolerance"},
    {R::R_FORCES_OBSTRUCTION_LOOK_AHEAD, "Forces:Obstruction:Look ahead", 'I', 2, 0, 0, 100000, 0, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, "Geometry Force Crawling:Look ahead"},
    {R::R_FORCES_OBSTRUCTION_HIT_BACKFACES, "Forces:Obstruction:Hit backfaces", 'B', 1, 0, 0, 1, 0, 0, 0, kBtNode | kBtGeometry, nullptr, "Geometry Force Crawling:Hit backfaces"},
    {R::R_FORCES_OBSTRUCTION_FOLLOW_STRENGTH, "Forces:Obstruction:Follow:Strength", 'R', 0, 0, 0, kfBtBig, 0, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, "Geometry Force Crawling:Follow:Strength"},
    {R::R_FORCES_OBSTRUCTION_FOLLOW_ANGLE, "Forces:Obstruction:Follow:Angle", 'R', 0, 0, -kfBtBig, kfBtBig, 0, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, "Geometry Force Crawling:Follow:Angle"},
    {R::R_FORCES_OBSTRUCTION_BOUNCE_CHANCE, "Forces:Obstruction:Bounce:Chance", 'R', 0, 0, 0, 1, 0, 1, 1, kBtVariance | kBtNode | kBtGeometry, nullptr, "Geometry Force Crawling:Follow:Bounce:Chance"},
    {R::R_FORCES_OBSTRUCTION_BOUNCE_STRENGTH, "Forces:Obstruction:Bounce:Strength", 'R', 0.5f, 0, 0, kfBtBig, 0, 1, 1, kBtVariance | kBtNode | kBtGeometry, nullptr, "Geometry Force Crawling:Follow:Bounce:Strength"},
    {R::R_FORCES_OBSTRUCTION_BOUNCE_RECOVERY, "Forces:Obstruction:Bounce:Recovery", 'R', 1, 0, 0, kfBtBig, 0, 1, 1, kBtVariance | kBtNode | kBtGeometry, nullptr, "Geometry Force Crawling:Follow:Bounce:Recovery"},
    {R::R_FORCES_OBSTRUCTION_BOUNCE_VARIATION, "Forces:Obstruction:Bounce:Variation", 'R', 0.5f, 0, 0, 1, 0, 1, 0, kBtVariance | kBtNode | kBtGeometry, nullptr, "Geometry Force Crawling:Follow:Bounce:Variation"},
    {R::R_FORCES_OBSTRUCTION_FOLLOW_NOISE_AMOUNT, "Forces:Obstruction:Follow:Noise:Amount", 'R', 0, 0, 0, kfBtBig, 0, 1, 4, kBtVariance | kBtNode | kBtGeometry, nullptr, "Geometry Force Crawling:Follow:Noise:Amount"},
    {R::R_FORCES_OBSTRUCTION_FOLLOW_NOISE_TURBULENCE, "Forces:Obstruction:Follow:Noise:Turbulence", 'R', 0.5f, 0, 0, kfBtBig, 0, 1, 1, kBtVariance | kBtNode | kBtGeometry, nullptr, "Geometry Force Crawling:Follow:Noise:Turbulence"},
    {R::R_FORCES_OBSTRUCTION_FOLLOW_NOISE_SEED, "Forces:Obstruction:Follow:Noise:Seed", 'I', 15000, 15000, 0, 30000, 0, 1, 0, kBtVariance | kBtNode | kBtGeometry | kBtSeed, nullptr, "Geometry Force Crawling:Follow:Noise:Seed"},
    {R::R_FORCES_OBSTRUCTION_GIVE_UP_ACTION, "Forces:Obstruction:Give up action", 'I', 4, 0, 0, 1, 0, 0, 0, kBtNode | kBtGeometry, "Keep it=0|Prune it=2|Stop it=3|Destroy it=4", "Geometry Force Crawling:Results:Failed"},
    {R::R_FORCES_OBSTRUCTION_KEEP_ACTION, "Forces:Obstruction:Keep action", 'I', 0, 0, 0, 1, 0, 0, 0, kBtNode | kBtGeometry, "Keep all|Keep hits|Keep misses|Reject mesh escapees", "Geometry Force Crawling:Results:Succeeded"},
};
// clang-format on

static_assert(sizeof(kaBranchTemplateRows) / sizeof(kaBranchTemplateRows[0]) == CBranchNode::RECORD_COUNT,
              "one row per record");

// Turns one row into one record. It expects a fresh record: the choice names and values are
// appended and the flag bytes B to E are only added to, so a second run on the same record would
// double its choices and could not take a flag away. Flag byte A is the exception, because it is
// put together in a local variable and then assigned whole.
void FillBranchRecord(const SBranchTemplateRow& row, SPropertyTemplate& record)
{
    // Latin-1 maps each byte to one character, which is enough because the strings in the table
    // are plain ASCII. Text outside Latin-1 would need another conversion here and for the two
    // strings below.
    record.m_strKey = QString::fromLatin1(row.m_szKey);
    if (row.m_szEditorName != nullptr)
        record.m_strEditorName = QString::fromLatin1(row.m_szEditorName);
    // Default and variance travel together with the type letter, so the float values of the table
    // are given their type in one place.
    record.SetTypedDefault(row.m_cType, row.m_fDefault, row.m_fVariance);
    // Copied for every row, including switches and lists, which is why the table has to state 0
    // and 1 even where no range applies.
    record.m_fMinimum = row.m_fMinimum;
    record.m_fMaximum = row.m_fMaximum;
    // Goes across unchanged, so -1 remains the mark for a property without a stream.
    record.m_nSeedSlot = row.m_nSeed;

    // Without a list the record's names and values are not touched.
    if (row.m_szEnum != nullptr)
    {
        // Splitting keeps empty parts, so a doubled or trailing separator would add a nameless
        // choice and move the ones after it up by one value.
        const QStringList astrEntries = QString::fromLatin1(row.m_szEnum).split(QLatin1Char('|'));
        // Remembers whether at least one entry gave its own number; a single one is enough to keep
        // the values of the whole list.
        bool bExplicitValues = false;
        for (const QString& strEntry : astrEntries)
        {
            // Looks for the last equals sign, so a name could contain one itself as long as a
            // value follows at the end. The result is -1 when there is none.
            const qsizetype nEquals = strEntry.lastIndexOf(QLatin1Char('='));
            // For "Prune it=2" the sign is at position 8, so the first 8 characters, "Prune it",
            // become the name.
            record.m_astrEnumNames.append(nEquals < 0 ? strEntry : strEntry.left(nEquals));
            // An entry without a number gets the count of values stored so far, which is its
            // position in the list. It does not continue from the entry before: "a=5|b" would give
            // 5 and 1, not 5 and 6. toInt yields 0 when the text after the sign is not a number.
            record.m_anEnumValues.append(nEquals < 0 ? qint32(record.m_anEnumValues.size())
                                                     : strEntry.mid(nEquals + 1).toInt());
            bExplicitValues = bExplicitValues || nEquals >= 0;
        }
        // When no entry had a number the values merely repeat the positions, so the list is
        // emptied. An empty m_anEnumValues beside filled names therefore means that value and
        // position are the same. Of the rows above, only Forces:Obstruction:Give up action keeps
        // its values, 0, 2, 3 and 4.
        if (!bExplicitValues)
            record.m_anEnumValues.clear();
    }

    const std::uint32_t u = row.m_uFlags;
    // Sets up both curves and returns the first bits of flag byte A, to which the tests below add
    // theirs. Mind the argument order: profile first, parent second, the opposite of the row. Both
    // are small integers, so the compiler would accept a mix-up without a word.
    std::uint8_t uA = record.SetCurvePresets(row.m_nProfilePreset, row.m_nParentPreset);
    // The next two tests describe the profile curve and reach the record through byte A. The other
    // two curve flags, for clamping and for resolution, go to bytes C and D further down.
    if (u & kBtDistribution)
        uA |= SPropertyTemplate::kA2Distribution;
    if (u & kBtLod)
        uA |= SPropertyTemplate::kA3SecondEditorColor;
    // Depends on the flag alone and not on the variance number, so a row with variance 0 still
    // gets it.
    if (u & kBtVariance)
        uA |= SPropertyTemplate::kA4VarianceButton;
    // The only negated test. A row gets a value of its own unless it says otherwise, which keeps
    // the table short, as few rows are curves alone.
    if (!(u & kBtCurveOnly))
        uA |= SPropertyTemplate::kA5ValueRow;
    // The two pass bits are copied separately, so a row can ask for one, both or neither.
    if (u & kBtNode)
        uA |= SPropertyTemplate::kA6InvalidateNode;
    if (u & kBtGeometry)
        uA |= SPropertyTemplate::kA7InvalidateGeometry;
    // Assigned and not added, so whatever byte A held before is replaced. For Skin:Roll, which
    // sets kBtVariance and kBtGeometry, the result is the curve bits plus kA4VarianceButton,
    // kA5ValueRow and kA7InvalidateGeometry, without kA6InvalidateNode.
    record.m_uFlagsA = uA;

    // A material list needs all of the following together, so one table flag stands for the whole
    // set and a row cannot ask for half of it.
    if (u & kBtMaterialList)
    {
        record.m_uFlagsB |= SPropertyTemplate::kB0MaterialList | SPropertyTemplate::kB1Multi;
        record.m_uFlagsE |= SPropertyTemplate::kE4UvPatchColumn;
        // Holds a record index, not a row position, so it stays right when rows are moved. Both
        // material rows point to the same target.
        record.m_nRedirectIndex = knBranchDropTarget;
    }
    // Marks the record that the redirect above leads to.
    if (u & kBtDisplacement)
        record.m_uFlagsB |= SPropertyTemplate::kB5DisplacementList;
    // Tested apart from kBtAdapt, so Spine:Style, which has both, ends up with
    // kB6RefreshPropertyBar, kB7RefreshEditor and kC0ReloadAll.
    if (u & kBtBar)
        record.m_uFlagsB |= SPropertyTemplate::kB6RefreshPropertyBar;
    if (u & kBtAdapt)
    {
        // These two flags are set as a pair, here and nowhere else in this function.
        record.m_uFlagsB |= SPropertyTemplate::kB7RefreshEditor;
        record.m_uFlagsC |= SPropertyTemplate::kC0ReloadAll;
    }
    // Bytes B to E are changed with |=, so the order of the tests from here down does not matter
    // and bits set earlier survive.
    if (u & kBtClampProfile)
        record.m_uFlagsC |= SPropertyTemplate::kC6ProfileClamp;
    if (u & kBtControlPoints)
        record.m_uFlagsD |= SPropertyTemplate::kD1ResetControlPoints;
    // Concerns the kind of property made for each node, whereas the type letter handed to
    // SetTypedDefault is still 'B' for these rows.
    if (u & kBtAction)
        record.m_uFlagsD |= SPropertyTemplate::kD3PlainBoolean;
    if (u & kBtResolution)
        record.m_uFlagsD |= SPropertyTemplate::kD6FirstGuide;
    // Added to the pass bits already in byte A. Growth:Speed scale, for instance, ends with both
    // pass bits, this one and kC6ProfileClamp from above.
    if (u & kBtFull)
        record.m_uFlagsD |= SPropertyTemplate::kD7FullRecompute;
    // The record's name for this bit differs from the table's: kBtLodOnly becomes kE0LightChange.
    // Search for both when tracing what a level-of-detail property does.
    if (u & kBtLodOnly)
        record.m_uFlagsE |= SPropertyTemplate::kE0LightChange;
    // The flag alone marks a seed. The name, the type and the usual 15000 are not looked at, so a
    // new seed row without kBtSeed would pass as an ordinary integer.
    if (u & kBtSeed)
        record.m_uFlagsE |= SPropertyTemplate::kE1Seed;
}
} // namespace

// The position of a name is the stream number used in m_nSeed, so the order matters more than the
// text. Swapping two names would put the wrong label on the streams, and a new one belongs at the
// end, where it becomes number 5 and leaves 0 to 4 as they are.
std::vector<QString> CBranchNode::ClassSeedNames()
{
    // Builds a new list for each call, so the caller may change its copy freely. QStringLiteral
    // prepares the text at compile time, so the strings themselves need no conversion at run time.
    return {QStringLiteral("Random Seeds:Spine"), QStringLiteral("Random Seeds:Branch"),
            QStringLiteral("Random Seeds:LOD"), QStringLiteral("Random Seeds:Vertex colors"),
            QStringLiteral("Random Seeds:Welding")};
}

// The caller must have sized aRecords beforehand, since nothing is added here. Records are
// expected fresh, because FillBranchRecord adds to lists and flags. As each row writes to the
// record it names, the order of the rows has no influence on the result.
void CBranchNode::FillRecords(std::vector<SPropertyTemplate>& aRecords)
{
    for (const SBranchTemplateRow& row : kaBranchTemplateRows)
    {
        // A row whose index lies outside the list is passed over without a message, so a list that
        // is too short leads to missing properties and not to a write past its end. The sign is
        // tested before the cast, because a negative number would turn into a huge unsigned one.
        if (row.m_nRecord >= 0 && std::size_t(row.m_nRecord) < aRecords.size())
            FillBranchRecord(row, aRecords[std::size_t(row.m_nRecord)]);
    }
}

// Element i is the record index of the property that is created as number i. The first is
// R_HAND_DRAWN_CONVERT_TO_HAND_DRAWN because its row comes first, whatever number that constant
// has. To change the order, move the row; to change the record numbers, change the constants in
// CBranchNode.
std::vector<int> CBranchNode::ClassPropertyOrder()
{
    std::vector<int> anOrder;
    // The size is known from the table and equals RECORD_COUNT, so one allocation is enough.
    anOrder.reserve(std::size(kaBranchTemplateRows));
    // Indices are passed on unchecked, unlike in FillRecords, so the caller gets one entry for
    // each row.
    for (const SBranchTemplateRow& row : kaBranchTemplateRows)
        anOrder.push_back(row.m_nRecord);
    return anOrder;
}

// The same for every branch node, as it reads neither the node nor the table. It is a fixed
// number, so moving rows in the table does not adjust it.
int CBranchNode::GetSeedInsertIndex() const
{
    return 2;
}
