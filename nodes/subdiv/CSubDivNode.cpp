/*
 * Defines the parameter table of the subdivision branch node and the behaviour that hangs on it:
 * edits, property-bar visibility, hand-drawn conversion, and queries for radius, bend, wind and
 * texture settings. One table row per record feeds the class template through FillRecords, and the
 * same rows later tell Update how far a changed edit reaches. The queries read rings and spine
 * points already stored on the node and build none themselves. Smoothing belongs to an enclosing
 * cage node: this node offers it two skins and invalidates it when an edit alters the shape.
 */
#include "nodes/subdiv/CSubDivNode.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/NodeToolbarGroups.h"
#include "nodes/NodeTypeRegistry.h"
#include "nodes/SPropertyTemplate.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{
// Constructing this static object gives the registry the class name and a factory, so nodes of
// this type can be created by name.
const SNodeTypeRegistration s_subDivNodeRegistration("CSubDivNode", []() -> CNode* { return new CSubDivNode; });

// Serves as the bound of records without a practical limit, negated for the lower side.
constexpr float kfSubDivBig = 3.4028235e38f;
// The largest float below 2^31.
constexpr float kfSubDivLargestWhole = 2147483520.0f;
// Curve preset used for both curves of a template record and again by ResetLightmapWeights, so a
// reset weight gets the same parent curve as a new one.
constexpr int knSubDivPresetMax = 1;

// What a change of the node's own edit of a record asks for.
enum ESubDivReaction : std::uint8_t
{
    // Invalidates both the node and its geometry: the strongest reaction, for edits that move or
    // resize the limb.
    kSubDivPlace,
    // Invalidates the geometry only; the placement stays.
    kSubDivGeometry,
    // Sets neither invalidation flag. Update then leaves the cage alone and only asks the model to
    // compute again.
    kSubDivCompute,
};

struct SSubDivTemplateRow
{
    // Rows are also looked up by position, as kaSubDivRows[nRecord], in Update, GetNominalLength
    // and IsPropertyVisible. Each row must therefore stand at the index of its own record; a new
    // record needs its row in the matching place.
    int m_nRecord;
    const char* m_szKey;
    // Also decides other things in FillSubDivRecord: 'R' rows get curves, 'I' rows get a capped
    // maximum and 'B' rows the plain boolean flag.
    char m_cType; // 'I' whole, 'R' real, 'B' yes/no
    float m_fDefault;
    // A value other than 0 also gives the record its variance button.
    float m_fVariance;
    float m_fMinimum;
    float m_fMaximum;
    // The first label belongs to value 0, so with "Relative|Absolute" a stored 1 means Absolute.
    // An empty string means the record is no enumeration.
    const char* m_szLabels; // '|' between enumeration labels
    int m_nSeed;            // 0 "Random Seeds:Spine", 1 "Random Seeds:Skin", -1 none
    ESubDivReaction m_eReaction;
};

using SD = CSubDivNode;

// clang-format off
const SSubDivTemplateRow kaSubDivRows[] = {
    {SD::R_SEGMENTS_ACCURACY, "Segments:Accuracy", 'I', 50.0f, 0.0f, 0.0f, 100000.0f, "", -1, kSubDivPlace},
    {SD::R_SEGMENTS_LENGTH_STYLE, "Segments:Length Style", 'I', 1.0f, 0.0f, 0.0f, 1.0f, "Relative|Absolute", -1, kSubDivPlace},
    {SD::R_SEGMENTS_RELATIVE_LENGTH, "Segments:Relative length", 'R', 20.0f, 0.0f, 0.0f, kfSubDivBig, "", -1, kSubDivPlace},
    {SD::R_SEGMENTS_ABSOLUTE_LENGTH, "Segments:Absolute length", 'I', 20.0f, 0.0f, 1.0f, 100000.0f, "", -1, kSubDivPlace},
    {SD::R_SEGMENTS_RADIAL, "Segments:Radial", 'I', 10.0f, 0.0f, 3.0f, 100000.0f, "", -1, kSubDivGeometry},
    {SD::R_SEGMENTS_CAP_RINGS, "Segments:Cap rings", 'I', 2.0f, 0.0f, 1.0f, 100000.0f, "", -1, kSubDivPlace},
    {SD::R_SPINE_LENGTH_STYLE, "Spine:Length style", 'I', 0.0f, 0.0f, 0.0f, 1.0f, "Absolute|Relative", -1, kSubDivPlace},
    {SD::R_SPINE_LENGTH, "Spine:Length", 'R', 20.0f, 5.0f, 0.0f, kfSubDivBig, "", 0, kSubDivPlace},
    {SD::R_SPINE_LENGTH_PERCENT, "Spine:Length %", 'R', 0.5f, 0.0f, 0.0f, kfSubDivBig, "", 0, kSubDivPlace},
    {SD::R_SPINE_START_ANGLE, "Spine:Start angle", 'R', 0.0f, 0.0f, 0.0f, 1.0f, "", 0, kSubDivPlace},
    {SD::R_SPINE_ROLL, "Spine:Roll", 'R', 0.0f, 0.0f, -1.0f, 1.0f, "", 0, kSubDivPlace},
    {SD::R_PERTURBANCE_ENABLED, "Spine:Perturbance:Enabled", 'B', 1.0f, 0.0f, 0.0f, 1.0f, "", -1, kSubDivPlace},
    {SD::R_PERTURBANCE_DISTURBANCE, "Spine:Perturbance:Disturbance", 'R', 0.1f, 0.05f, -kfSubDivBig, kfSubDivBig, "", 0, kSubDivPlace},
    {SD::R_PERTURBANCE_SEED, "Spine:Perturbance:Seed", 'I', 15000.0f, 15000.0f, 0.0f, 2147483648.0f, "", 0, kSubDivPlace},
    {SD::R_PERTURBANCE_JINK_FREQUENCY, "Spine:Perturbance:Jink frequency", 'R', 0.05f, 0.0f, 0.0f, 1.0f, "", 0, kSubDivPlace},
    {SD::R_PERTURBANCE_JINK_AMOUNT, "Spine:Perturbance:Jink amount", 'R', 0.25f, 0.2f, 0.0f, kfSubDivBig, "", 0, kSubDivPlace},
    {SD::R_PERTURBANCE_RETURN, "Spine:Perturbance:Return", 'R', 0.25f, 0.0f, 0.0f, kfSubDivBig, "", 0, kSubDivPlace},
    {SD::R_BRANCH_RADIUS_STYLE, "Branch:Radius style", 'I', 0.0f, 0.0f, 0.0f, 1.0f, "Absolute|Relative", -1, kSubDivPlace},
    {SD::R_BRANCH_ABSOLUTE_RADIUS, "Branch:Absolute radius", 'R', 3.0f, 0.05f, 0.0f, kfSubDivBig, "", 1, kSubDivPlace},
    {SD::R_BRANCH_RELATIVE_RADIUS, "Branch:Relative radius", 'R', 1.0f, 0.05f, 0.0f, kfSubDivBig, "", 1, kSubDivPlace},
    {SD::R_BRANCH_INTERSECTION_SMOOTH, "Branch:Intersection:Smooth", 'R', 0.5f, 0.05f, 0.0f, kfSubDivBig, "", 1, kSubDivPlace},
    {SD::R_BRANCH_INTERSECTION_UPPER_SPREAD, "Branch:Intersection:Upper spread", 'R', 0.0f, 0.05f, 0.0f, kfSubDivBig, "", 1, kSubDivPlace},
    {SD::R_BRANCH_INTERSECTION_LOWER_SPREAD, "Branch:Intersection:Lower spread", 'R', 0.0f, 0.05f, 0.0f, kfSubDivBig, "", 1, kSubDivPlace},
    {SD::R_BRANCH_INTERSECTION_RELAX_SCALE, "Branch:Intersection:Relax scale", 'R', 1.0f, 0.0f, 0.0f, 1.0f, "", 1, kSubDivPlace},
    {SD::R_BRANCH_INTERSECTION_TEXTURE_PULL, "Branch:Intersection:Texture pull", 'R', 1.0f, 0.0f, 0.0f, 2.0f, "", -1, kSubDivPlace},
    {SD::R_BRANCH_INTERSECTION_TEXTURE_DENSITY, "Branch:Intersection:Texture density", 'R', 1.0f, 0.0f, 0.0f, kfSubDivBig, "", -1, kSubDivPlace},
    {SD::R_BRANCH_FLARES_STYLE, "Branch:Flares:Style", 'I', 0.0f, 0.0f, 0.0f, 1.0f, "Standard (external)|Internal", -1, kSubDivPlace},
    {SD::R_BRANCH_FLARES_SEED, "Branch:Flares:Seed", 'I', 15000.0f, 15000.0f, 0.0f, 2147483648.0f, "", 1, kSubDivGeometry},
    {SD::R_BRANCH_FLARES_NUMBER, "Branch:Flares:Number", 'I', 0.0f, 0.0f, 0.0f, kfSubDivBig, "", 1, kSubDivGeometry},
    {SD::R_BRANCH_FLARES_BALANCE, "Branch:Flares:Balance", 'R', 1.0f, 0.0f, 0.0f, 1.0f, "", 1, kSubDivGeometry},
    {SD::R_BRANCH_FLARES_LENGTH, "Branch:Flares:Length", 'R', 1.0f, 0.0f, 0.0f, kfSubDivBig, "", 1, kSubDivGeometry},
    {SD::R_BRANCH_FLARES_WIDTH, "Branch:Flares:Width", 'R', 0.5f, 0.0f, 0.0f, kfSubDivBig, "", 1, kSubDivGeometry},
    {SD::R_BRANCH_FLARES_HEIGHT, "Branch:Flares:Height", 'R', 3.0f, 0.0f, 0.0f, kfSubDivBig, "", 1, kSubDivGeometry},
    {SD::R_BRANCH_FLARES_PINCH, "Branch:Flares:Pinch", 'R', 0.0f, 0.0f, 0.0f, kfSubDivBig, "", 1, kSubDivGeometry},
    {SD::R_BRANCH_FLARES_TWIST, "Branch:Flares:Twist", 'R', 0.0f, 0.0f, -kfSubDivBig, kfSubDivBig, "", 1, kSubDivGeometry},
    {SD::R_BRANCH_FLARES_CONTRIBUTION, "Branch:Flares:Contribution", 'R', 0.0f, 0.0f, 0.0f, 1.0f, "", 1, kSubDivGeometry},
    {SD::R_CAP_BORDER, "Cap:Border", 'R', 0.1f, 0.05f, 0.0f, kfSubDivBig, "", 1, kSubDivPlace},
    {SD::R_CAP_OFFSET, "Cap:Offset", 'R', 0.0f, 0.0f, -kfSubDivBig, kfSubDivBig, "", 1, kSubDivPlace},
    {SD::R_CAP_LIP, "Cap:Lip", 'R', 0.05f, 0.0f, 0.0f, kfSubDivBig, "", 1, kSubDivPlace},
    {SD::R_CAP_LIP_SHARPNESS, "Cap:Lip sharpness", 'R', 0.0f, 0.0f, 0.0f, 1.0f, "", 1, kSubDivPlace},
    {SD::R_CAP_ANGLE, "Cap:Angle", 'R', 0.0f, 0.0f, -kfSubDivBig, kfSubDivBig, "", 1, kSubDivPlace},
    {SD::R_CAP_SLOPE, "Cap:Slope", 'R', 0.0f, 0.0f, -kfSubDivBig, kfSubDivBig, "", 1, kSubDivPlace},
    {SD::R_TEX_BASE_STYLE, "Texture Coordinates:Base:Style", 'I', 0.0f, 0.0f, 0.0f, 3.0f, "Relative|U relative|V relative|Absolute", -1, kSubDivGeometry},
    {SD::R_TEX_BASE_U_TILE, "Texture Coordinates:Base:U tile", 'R', 1.0f, 0.0f, -kfSubDivBig, kfSubDivBig, "", 1, kSubDivGeometry},
    {SD::R_TEX_BASE_V_TILE, "Texture Coordinates:Base:V tile", 'R', 1.0f, 0.0f, -kfSubDivBig, kfSubDivBig, "", 1, kSubDivGeometry},
    {SD::R_TEX_BASE_U_OFFSET, "Texture Coordinates:Base:U offset", 'R', 0.0f, 1.0f, -kfSubDivBig, kfSubDivBig, "", 1, kSubDivGeometry},
    {SD::R_TEX_BASE_V_OFFSET, "Texture Coordinates:Base:V offset", 'R', 0.0f, 1.0f, -kfSubDivBig, kfSubDivBig, "", 1, kSubDivGeometry},
    {SD::R_TEX_BASE_TWIST, "Texture Coordinates:Base:Twist", 'R', 0.0f, 0.0f, -kfSubDivBig, kfSubDivBig, "", 1, kSubDivGeometry},
    {SD::R_TEX_BASE_FLIP_TWIST, "Texture Coordinates:Base:Flip twist", 'B', 1.0f, 0.0f, 0.0f, 1.0f, "", -1, kSubDivGeometry},
    {SD::R_TEX_DETAIL_STYLE, "Texture Coordinates:Detail:Style", 'I', 0.0f, 0.0f, 0.0f, 3.0f, "Relative|U relative|V relative|Absolute", -1, kSubDivGeometry},
    {SD::R_TEX_DETAIL_U_TILE, "Texture Coordinates:Detail:U tile", 'R', 1.0f, 0.0f, -kfSubDivBig, kfSubDivBig, "", 1, kSubDivGeometry},
    {SD::R_TEX_DETAIL_V_TILE, "Texture Coordinates:Detail:V tile", 'R', 1.0f, 0.0f, -kfSubDivBig, kfSubDivBig, "", 1, kSubDivGeometry},
    {SD::R_TEX_DETAIL_U_OFFSET, "Texture Coordinates:Detail:U offset", 'R', 0.0f, 0.0f, -kfSubDivBig, kfSubDivBig, "", 1, kSubDivGeometry},
    {SD::R_TEX_DETAIL_V_OFFSET, "Texture Coordinates:Detail:V offset", 'R', 0.0f, 0.0f, -kfSubDivBig, kfSubDivBig, "", 1, kSubDivGeometry},
    {SD::R_TEX_DETAIL_TWIST, "Texture Coordinates:Detail:Twist", 'R', 0.0f, 0.0f, -kfSubDivBig, kfSubDivBig, "", 1, kSubDivGeometry},
    {SD::R_TEX_DETAIL_FLIP_TWIST, "Texture Coordinates:Detail:Flip twist", 'B', 1.0f, 0.0f, 0.0f, 1.0f, "", -1, kSubDivGeometry},
    {SD::R_TEX_DETAIL_CLAMP_STYLE, "Texture Coordinates:Detail:Clamp:Style", 'I', 0.0f, 0.0f, 0.0f, 3.0f, "Both|U|V|Neither", -1, kSubDivGeometry},
    {SD::R_TEX_DETAIL_CLAMP_LEFT, "Texture Coordinates:Detail:Clamp:Left", 'R', 0.0f, 0.0f, -kfSubDivBig, kfSubDivBig, "", 1, kSubDivGeometry},
    {SD::R_TEX_DETAIL_CLAMP_RIGHT, "Texture Coordinates:Detail:Clamp:Right", 'R', 1.0f, 0.0f, -kfSubDivBig, kfSubDivBig, "", 1, kSubDivGeometry},
    {SD::R_TEX_DETAIL_CLAMP_BOTTOM, "Texture Coordinates:Detail:Clamp:Bottom", 'R', 0.0f, 0.0f, -kfSubDivBig, kfSubDivBig, "", 1, kSubDivGeometry},
    {SD::R_TEX_DETAIL_CLAMP_TOP, "Texture Coordinates:Detail:Clamp:Top", 'R', 1.0f, 0.0f, -kfSubDivBig, kfSubDivBig, "", 1, kSubDivGeometry},
    {SD::R_TEX_DETAIL_START, "Texture Coordinates:Detail:Start", 'I', 0.0f, 0.0f, 0.0f, 1.0f, "From bottom|From top", -1, kSubDivGeometry},
    {SD::R_TEX_CAP_COVERAGE, "Texture Coordinates:Cap:Coverage", 'R', 1.0f, 0.0f, 0.01f, 1.0f, "", 1, kSubDivGeometry},
    {SD::R_TEX_CAP_ANGLE, "Texture Coordinates:Cap:Angle", 'R', 0.0f, 0.0f, -1.0f, 1.0f, "", 1, kSubDivGeometry},
    {SD::R_MATERIALS_BRANCH, "Materials:Branch", 'I', 0.0f, 0.0f, 0.0f, kfSubDivBig, "", 1, kSubDivPlace},
    {SD::R_MATERIALS_CAP, "Materials:Cap", 'I', 0.0f, 0.0f, 0.0f, kfSubDivBig, "", 1, kSubDivPlace},
    {SD::R_DISPLACEMENT_BRANCH_SOURCE, "Displacement:Branch:Source", 'I', 0.0f, 0.0f, 0.0f, kfSubDivBig, "", -1, kSubDivGeometry},
    {SD::R_DISPLACEMENT_BRANCH_MAPPING, "Displacement:Branch:Mapping", 'I', 1.0f, 0.0f, 0.0f, 1.0f, "Use base tex coords|Override base tex coords", -1, kSubDivGeometry},
    {SD::R_DISPLACEMENT_BRANCH_AMOUNT, "Displacement:Branch:Amount", 'R', 0.5f, 0.0f, -kfSubDivBig, kfSubDivBig, "", 1, kSubDivGeometry},
    {SD::R_DISPLACEMENT_BRANCH_DIRECTION_OFFSET, "Displacement:Branch:Direction offset", 'R', 0.0f, 0.0f, 0.0f, 1.0f, "", 1, kSubDivGeometry},
    {SD::R_DISPLACEMENT_BRANCH_U_TILE, "Displacement:Branch:U tile", 'I', 1.0f, 0.0f, 0.0f, 100000.0f, "", 1, kSubDivGeometry},
    {SD::R_DISPLACEMENT_BRANCH_V_TILE, "Displacement:Branch:V tile", 'R', 1.0f, 0.0f, -kfSubDivBig, kfSubDivBig, "", 1, kSubDivGeometry},
    {SD::R_DISPLACEMENT_BRANCH_U_OFFSET, "Displacement:Branch:U offset", 'R', 0.0f, 0.0f, -kfSubDivBig, kfSubDivBig, "", 1, kSubDivGeometry},
    {SD::R_DISPLACEMENT_BRANCH_V_OFFSET, "Displacement:Branch:V offset", 'R', 0.0f, 0.0f, -kfSubDivBig, kfSubDivBig, "", 1, kSubDivGeometry},
    {SD::R_DISPLACEMENT_BRANCH_OFFSET, "Displacement:Branch:Offset", 'R', 0.0f, 0.0f, -1.0f, 1.0f, "", 1, kSubDivGeometry},
    {SD::R_DISPLACEMENT_CAP_SOURCE, "Displacement:Cap:Source", 'I', 0.0f, 0.0f, 0.0f, kfSubDivBig, "", -1, kSubDivGeometry},
    {SD::R_DISPLACEMENT_CAP_AMOUNT, "Displacement:Cap:Amount", 'R', 0.25f, 0.0f, -kfSubDivBig, kfSubDivBig, "", 1, kSubDivGeometry},
    {SD::R_DISPLACEMENT_CAP_U_OFFSET, "Displacement:Cap:U offset", 'R', 0.0f, 0.0f, -kfSubDivBig, kfSubDivBig, "", 1, kSubDivGeometry},
    {SD::R_DISPLACEMENT_CAP_V_OFFSET, "Displacement:Cap:V offset", 'R', 0.0f, 0.0f, -kfSubDivBig, kfSubDivBig, "", 1, kSubDivGeometry},
    {SD::R_DISPLACEMENT_CAP_UV_TILE, "Displacement:Cap:UV tile", 'R', 1.0f, 0.0f, -kfSubDivBig, kfSubDivBig, "", 1, kSubDivGeometry},
    {SD::R_DISPLACEMENT_CAP_ANGLE, "Displacement:Cap:Angle", 'R', 0.0f, 0.0f, -kfSubDivBig, kfSubDivBig, "", 1, kSubDivGeometry},
    {SD::R_WIND_APPLY, "Wind:Apply", 'B', 0.0f, 0.0f, 0.0f, 1.0f, "", -1, kSubDivPlace},
    {SD::R_WIND_WEIGHT, "Wind:Weight", 'R', 1.0f, 0.0f, -kfSubDivBig, kfSubDivBig, "", 0, kSubDivPlace},
    {SD::R_WIND_ROTATION, "Wind:Rotation", 'R', 0.0f, 1.0f, -kfSubDivBig, kfSubDivBig, "", 0, kSubDivPlace},
    {SD::R_AMBIENT_OCCLUSION_OFFSET, "Ambient Occlusion:Offset", 'R', 0.3f, 0.0f, -kfSubDivBig, kfSubDivBig, "", -1, kSubDivCompute},
    {SD::R_AMBIENT_OCCLUSION_CONTRAST, "Ambient Occlusion:Contrast", 'R', 1.0f, 0.0f, 0.0f, kfSubDivBig, "", -1, kSubDivCompute},
    {SD::R_AMBIENT_OCCLUSION_MIN, "Ambient Occlusion:Min", 'R', 0.3f, 0.0f, 0.0f, 1.0f, "", -1, kSubDivCompute},
    {SD::R_AMBIENT_OCCLUSION_MAX, "Ambient Occlusion:Max", 'R', 1.0f, 0.0f, 0.0f, 1.0f, "", -1, kSubDivCompute},
    {SD::R_HAND_DRAWN_TOGGLE_HAND_DRAWN, "Hand Drawn:Toggle hand drawn", 'B', 0.0f, 0.0f, 0.0f, 1.0f, "", -1, kSubDivPlace},
    {SD::R_HAND_DRAWN_NEW_CURVE_FIT, "Hand Drawn:New:Curve fit", 'R', 0.75f, 0.0f, 0.0f, kfSubDivBig, "", -1, kSubDivCompute},
    {SD::R_HAND_DRAWN_NEW_CONTROL_POINT_STYLE, "Hand Drawn:New:Control point style", 'I', 0.0f, 0.0f, 0.0f, 2.0f, "Corner|Linear|Smooth", -1, kSubDivPlace},
    {SD::R_HAND_DRAWN_RESAMPLE_CURVE_FIT_SCALAR, "Hand Drawn:Resample:Curve fit scalar", 'R', 1.0f, 0.0f, 0.0f, kfSubDivBig, "", -1, kSubDivCompute},
    {SD::R_HAND_DRAWN_RESAMPLE_CONTROL_POINT_STYLE, "Hand Drawn:Resample:Control point style", 'I', 0.0f, 0.0f, 0.0f, 2.0f, "Corner|Linear|Smooth", -1, kSubDivPlace},
    {SD::R_PHYSICS_BONES, "Physics:Bones", 'I', 1.0f, 0.0f, 0.0f, 100000.0f, "", -1, kSubDivCompute},
    {SD::R_PHYSICS_BONE_STYLE, "Physics:Bone style", 'I', 0.0f, 0.0f, 0.0f, 1.0f, "Absolute|Relative", -1, kSubDivPlace},
    {SD::R_PHYSICS_BREAKABLE_CHANCE, "Physics:Breakable chance", 'R', 0.0f, 0.0f, 0.0f, 1.0f, "", -1, kSubDivGeometry},
    {SD::R_PHYSICS_DENSITY, "Physics:Density", 'R', 1.0f, 0.1f, 0.0f, kfSubDivBig, "", 0, kSubDivGeometry},
    {SD::R_PHYSICS_RADIUS_SCALAR, "Physics:Radius scalar", 'R', 1.0f, 0.0f, 0.001f, kfSubDivBig, "", -1, kSubDivGeometry},
    {SD::R_PHYSICS_LENGTH_SCALAR, "Physics:Length scalar", 'R', 1.0f, 0.0f, 0.0f, 1.0f, "", -1, kSubDivGeometry},
    {SD::R_LIGHTMAP_WEIGHT, "Lightmap:Weight", 'R', 1.0f, 0.0f, 0.0f, kfSubDivBig, "", 1, kSubDivPlace},
    {SD::R_BRANCH_COLLISION_RADIUS_SCALE, "Branch:Collision radius scale", 'R', 1.0f, 0.05f, 0.0f, 2.0f, "", 1, kSubDivPlace},
    {SD::R_BRANCH_SQUEEZE_AMOUNT, "Branch:Squeeze:Amount", 'R', 0.0f, 0.05f, 0.0f, 1.0f, "", 1, kSubDivPlace},
    {SD::R_BRANCH_SQUEEZE_VERTICAL_DAMPENING, "Branch:Squeeze:Vertical dampening", 'R', 0.0f, 0.05f, 0.0f, 1.0f, "", 1, kSubDivPlace},
    {SD::R_BRANCH_CONTRIBUTE_TO_COLLECTIONS, "Branch:Contribute to collections", 'B', 1.0f, 0.0f, 0.0f, 1.0f, "", -1, kSubDivPlace},
};
// clang-format on

static_assert(std::size(kaSubDivRows) == CSubDivNode::RECORD_COUNT, "one row per record");

// Display order of the records: each entry is a record number and its place in the list is the
// place in the property bar. Record 13, for example, comes after 16, and 88 to 92 are shown
// between 13 and 17. This lets records be shown next to related ones without being renumbered.
const int kanSubDivOrder[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 14, 15, 16, 13, 88, 89, 90, 91,
                              92, 17, 18, 19, 100, 20, 23, 21, 22, 24, 25, 26, 28, 29, 30, 31, 32, 33, 34, 27, 35,
                              101, 102, 103, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 61, 49, 50, 51,
                              52, 53, 54, 55, 56, 57, 58, 59, 60, 63, 62, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73,
                              74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 94, 93, 97, 98, 96, 95, 99};

// Compares counts only, so whoever adds a record must also see that no number is listed twice,
// since a repeat would push another record out.
static_assert(std::size(kanSubDivOrder) == CSubDivNode::RECORD_COUNT, "every record listed once");

// Records whose curve the limb reads along its length.
bool SubDivHasCurve(const SSubDivTemplateRow& row)
{
    // All real-valued records have a curve; of the whole-number ones only these three do, because
    // the other whole numbers are single choices, counts or seeds.
    switch (row.m_nRecord)
    {
    case SD::R_SEGMENTS_RELATIVE_LENGTH:
    case SD::R_SEGMENTS_ABSOLUTE_LENGTH:
    case SD::R_PHYSICS_BONES:
        return true;
    default:
        return row.m_cType == 'R';
    }
}

// Translates one table row into the template record. The A flags are gathered in a local and
// assigned in one go, replacing what the record held, while the B, D and E flags are added to the
// existing bits.
void FillSubDivRecord(const SSubDivTemplateRow& row, SPropertyTemplate& record)
{
    record.m_strKey = QString::fromLatin1(row.m_szKey);
    record.SetTypedDefault(row.m_cType, row.m_fDefault, row.m_fVariance);
    // Whole-number rows that use the huge float bound, such as the material records, end up with
    // 2147483520, which still converts to a 32-bit signed integer. The float 2147483648 of the
    // seed rows is one step too large and is lowered to the same value.
    record.m_fMinimum = row.m_fMinimum;
    // Whole-number records keep their bounds inside the integer range.
    record.m_fMaximum = row.m_cType == 'I' ? std::min(row.m_fMaximum, kfSubDivLargestWhole) : row.m_fMaximum;
    record.m_nSeedSlot = row.m_nSeed;
    // Rows with no labels keep the record's list of names as it was.
    if (row.m_szLabels[0] != '\0')
        record.m_astrEnumNames = QString::fromLatin1(row.m_szLabels).split(QLatin1Char('|'));
    std::uint8_t uA = SPropertyTemplate::kA5ValueRow;
    // SetCurvePresets returns flag bits as well as setting the presets, so its result has to be
    // merged into the A flags.
    if (SubDivHasCurve(row))
        uA |= record.SetCurvePresets(knSubDivPresetMax, knSubDivPresetMax);
    if (row.m_fVariance != 0.0f)
        uA |= SPropertyTemplate::kA4VarianceButton;
    // The same three whole-number records that have curves are also marked as distributions.
    if (row.m_nRecord == SD::R_SEGMENTS_RELATIVE_LENGTH || row.m_nRecord == SD::R_SEGMENTS_ABSOLUTE_LENGTH ||
        row.m_nRecord == SD::R_PHYSICS_BONES)
        uA |= SPropertyTemplate::kA2Distribution;
    // Compute-only rows match neither branch and so carry no invalidation flag.
    if (row.m_eReaction == kSubDivPlace)
        uA |= SPropertyTemplate::kA6InvalidateNode | SPropertyTemplate::kA7InvalidateGeometry;
    else if (row.m_eReaction == kSubDivGeometry)
        uA |= SPropertyTemplate::kA7InvalidateGeometry;
    // Must follow every change to uA above; a bit added to the local after this line would be
    // lost.
    record.m_uFlagsA = uA;
    if (row.m_cType == 'B')
        record.m_uFlagsD |= SPropertyTemplate::kD3PlainBoolean;
    if (row.m_nRecord == SD::R_MATERIALS_BRANCH || row.m_nRecord == SD::R_MATERIALS_CAP)
        record.m_uFlagsB |= SPropertyTemplate::kB0MaterialList;
    if (row.m_nRecord == SD::R_DISPLACEMENT_BRANCH_SOURCE || row.m_nRecord == SD::R_DISPLACEMENT_CAP_SOURCE)
        record.m_uFlagsB |= SPropertyTemplate::kB5DisplacementList;
    if (row.m_nRecord == SD::R_PERTURBANCE_SEED || row.m_nRecord == SD::R_BRANCH_FLARES_SEED)
        record.m_uFlagsE |= SPropertyTemplate::kE1Seed;
    // These change which rows the property bar shows.
    switch (row.m_nRecord)
    {
    case SD::R_SEGMENTS_LENGTH_STYLE:
    case SD::R_SPINE_LENGTH_STYLE:
    case SD::R_PERTURBANCE_ENABLED:
    case SD::R_BRANCH_FLARES_STYLE:
    case SD::R_BRANCH_CONTRIBUTE_TO_COLLECTIONS:
        record.m_uFlagsB |= SPropertyTemplate::kB7RefreshEditor;
        break;
    default:
        break;
    }
}

bool SubDivKeyIs(const ZelProperty* pProperty, const char* szKey)
{
    // A null property matches no key, so callers may pass list entries unchecked.
    return pProperty != nullptr && pProperty->GetName() == QLatin1String(szKey);
}

// The generator's value of a record, read by key from its property list.
ZelProperty* SubDivFindProperty(const CNode::PropertyList* pProperties, const char* szKey)
{
    // Searches by key, not by index, so it works on a list in any order. Null means no list or no
    // such key, and callers choose their own fallback.
    if (pProperties == nullptr)
        return nullptr;
    for (ZelProperty* pProperty : *pProperties)
    {
        if (SubDivKeyIs(pProperty, szKey))
            return pProperty;
    }
    return nullptr;
}
} // namespace

// ---- Class template ----

std::vector<QString> CSubDivNode::ClassSeedNames()
{
    // The order matters: the seed numbers in the table rows are indices into this list, 0 for the
    // spine and 1 for the skin.
    return {QStringLiteral("Random Seeds:Spine"), QStringLiteral("Random Seeds:Skin")};
}

void CSubDivNode::FillRecords(std::vector<SPropertyTemplate>& aRecords)
{
    for (const SSubDivTemplateRow& row : kaSubDivRows)
    {
        // Rows beyond the end of the given list are skipped; the cast turns a negative number into
        // a huge one, which is skipped as well.
        if (std::size_t(row.m_nRecord) < aRecords.size())
            FillSubDivRecord(row, aRecords[std::size_t(row.m_nRecord)]);
    }
}

std::vector<int> CSubDivNode::ClassPropertyOrder()
{
    return std::vector<int>(std::begin(kanSubDivOrder), std::end(kanSubDivOrder));
}

CSubDivNode::CSubDivNode()
{
    UseParameters(m_aParameters);
}

CSubDivNode::~CSubDivNode()
{
    ForgetHandDrawnCurve();
}

// ---- Edits ----

void CSubDivNode::Update()
{
    // While updates are suspended even the base class update is held back.
    if (TestState(NS_SUSPEND_UPDATE))
        return;
    CNode::Update();
    // Only a node with edits of its own has records to look through; the others are done after the
    // base update.
    if (!TestState(NS_OWN_PROPERTIES))
        return;
    bool bAny = false;
    bool bShape = false;
    bool bModes = false;
    for (int i = 0; i < RECORD_COUNT; ++i)
    {
        // One pass over all the records gathers three answers: whether anything changed, whether
        // the shape is affected and whether the property modes must be worked out again. It cannot
        // stop at the first change, because a later record may set another of the flags.
        const ZelProperty* pProperty = GetOwnEditProperty(i);
        if (pProperty == nullptr || !pProperty->IsChanged())
            continue;
        bAny = true;
        // Everything except a compute-only record counts as a change of shape. An edit of the
        // ambient occlusion contrast, for example, leaves bShape false, while one of the radial
        // segments sets it.
        bShape = bShape || kaSubDivRows[i].m_eReaction != kSubDivCompute;
        bModes = bModes || i == R_SEGMENTS_LENGTH_STYLE || i == R_HAND_DRAWN_TOGGLE_HAND_DRAWN ||
                 i == R_PHYSICS_BONE_STYLE;
    }
    // Comes after the loop, which has to read the changed marks first.
    ApplyOwnPropertyFlags();
    if (bModes)
        UpdatePropertyModes();
    // The cage smooths this limb's quads with everyone else's: it refines again.
    if (bShape)
    {
        // The limb may have no cage above it, in which case nothing needs refining again.
        if (CNode* pCage = FindOwningCage())
            pCage->Invalidate();
    }
    // Asked for on any change, compute-only ones included. A node without a generator or model has
    // nobody to ask.
    if (bAny && m_pGenerator != nullptr && m_pGenerator->GetModel() != nullptr)
        m_pGenerator->GetModel()->SetNeedsCompute();
}

bool CSubDivNode::IsActionProperty(ZelProperty* pProperty)
{
    // The node's own toggle is recognised by pointer, which only makes sense while it has edits of
    // its own. The generator's toggle is recognised by name in IsGeneratorActionProperty.
    if (pProperty != nullptr && TestState(NS_OWN_PROPERTIES) &&
        pProperty == GetOwnEditProperty(R_HAND_DRAWN_TOGGLE_HAND_DRAWN))
        return true;
    return IsGeneratorActionProperty(pProperty) || CNode::IsActionProperty(pProperty);
}

namespace
{
bool IsSubDivDocumentBusy()
{
    // Loading a document or applying an undo also sets properties, and those settings must not run
    // as user actions.
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr && (pApp->IsDocumentSerializing() || pApp->IsApplyingUndo());
}
} // namespace

void CSubDivNode::OnPropertyAction(ZelProperty* pProperty)
{
    // Without this, a toggle restored from a document or an undo step would convert the node a
    // second time.
    if (IsSubDivDocumentBusy())
        return;
    if (pProperty != nullptr && TestState(NS_OWN_PROPERTIES) &&
        pProperty == GetOwnEditProperty(R_HAND_DRAWN_TOGGLE_HAND_DRAWN))
    {
        // A node that has no generator, or whose generator has no model, cannot be converted, but
        // the redraw and property-bar refresh below still happen.
        if (CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr)
            pModel->ConvertToHandDrawn(this, true, true, false);
        if (ZelSysApp* pApp = ZelSysApp::Get())
        {
            pApp->RequestRedraw();
            pApp->RequestPropertyBarRefresh(true, true);
        }
    }
    // The base class also gets the action when the toggle was handled above.
    CNode::OnPropertyAction(pProperty);
}

bool CSubDivNode::IsGeneratorActionProperty(const ZelProperty* pProperty) const
{
    // Asked of the generator's template node, which has no edits of its own.
    return pProperty != nullptr && pProperty->GetName() == QLatin1String("Hand Drawn:Toggle hand drawn");
}

// Estimates a length from the generator's settings alone, without a grown node. In the absolute
// style it is the plain length setting; in the relative style it is the parent generator's length
// factor times the percentage, so a factor of 40 and a percentage of 0.5 give 20. Whatever
// prevents an answer gives 0.
float CSubDivNode::GetNominalLength(CGenerator* pGenerator, const PropertyList& aGeneratorProperties) const
{
    const auto valueOf = [&](int nRecord) -> float {
        ZelProperty* pSetting = SubDivFindProperty(&aGeneratorProperties, kaSubDivRows[nRecord].m_szKey);
        if (pSetting == nullptr)
            return 0.0f;
        // For a property with curves only the base value is taken. A setting missing from the list
        // counts as 0.
        return pSetting->IsSplineProperty() ? static_cast<const CSplineProperty*>(pSetting)->GetBaseValue()
                                            : pSetting->GetFloat();
    };
    ZelProperty* pStyle = SubDivFindProperty(&aGeneratorProperties, kaSubDivRows[R_SPINE_LENGTH_STYLE].m_szKey);
    // A missing style setting is treated as absolute.
    if (pStyle == nullptr || pStyle->GetInt() != 1)
        return valueOf(R_SPINE_LENGTH);
    CTreeModel* pModel = pGenerator != nullptr ? pGenerator->GetModel() : nullptr;
    if (pModel == nullptr)
        return 0.0f;
    std::vector<CGenerator*> apParents;
    pModel->GetParentGenerators(pGenerator, apParents);
    // A relative length needs exactly one parent: with none there is nothing to relate to, and
    // with several there is no single answer.
    if (apParents.size() != 1 || apParents.front() == nullptr || apParents.front()->GetTemplateNode() == nullptr)
        return 0.0f;
    CGenerator* pParent = apParents.front();
    const float fParent = pParent->GetTemplateNode()->GetParentLengthFactor(pParent, pParent->GetRecordProperties());
    // Keeps the estimate from going negative, whatever factor the parent reports.
    return std::max(0.0f, fParent * valueOf(R_SPINE_LENGTH_PERCENT));
}

void CSubDivNode::OnGeneratorPropertyAction(ZelProperty* pProperty, CGenerator* pGenerator)
{
    // This is the generator's counterpart of OnPropertyAction: it toggles the whole generator
    // instead of converting one node, and ignores every property but the toggle.
    if (IsSubDivDocumentBusy() || pGenerator == nullptr || !IsGeneratorActionProperty(pProperty))
        return;
    if (CTreeModel* pModel = pGenerator->GetModel())
        pModel->ToggleHandDrawn(pGenerator);
}

// Decides whether a row is shown, and for the perturbance rows also whether it is enabled, so a
// call can change the property despite the const. Rows are recognised by key, and keys without a
// rule are shown.
bool CSubDivNode::IsPropertyVisible(ZelProperty* pProperty, const PropertyList* pGeneratorProperties,
                                    bool /*bHandDrawn*/, bool /*bDisplayFlag*/) const
{
    if (pProperty == nullptr)
        return true;
    const auto valueOf = [&](int nRecord) -> std::int32_t {
        // The generator's list comes first; if there is no list or the key is absent, the node's
        // own parameter answers.
        if (ZelProperty* pSetting = SubDivFindProperty(pGeneratorProperties, kaSubDivRows[nRecord].m_szKey))
            return pSetting->GetInt();
        return m_aParameters[std::size_t(nRecord)].GetInt(m_vecEdits);
    };
    if (SubDivKeyIs(pProperty, "Spine:Perturbance:Disturbance") ||
        SubDivKeyIs(pProperty, "Spine:Perturbance:Jink amount") ||
        SubDivKeyIs(pProperty, "Spine:Perturbance:Jink frequency"))
    {
        // These rows stay visible but are greyed out while perturbance is off, so the layout does
        // not jump.
        pProperty->SetEnabled(valueOf(R_PERTURBANCE_ENABLED) != 0);
        return true;
    }
    // Each pair of rows follows one style setting. With a style of 0 the relative length shows and
    // the absolute one hides; with 1 it is the other way round. The test is against the opposite
    // value, so an unexpected style would show both rows, not neither.
    if (SubDivKeyIs(pProperty, "Segments:Relative length"))
        return valueOf(R_SEGMENTS_LENGTH_STYLE) != 1;
    if (SubDivKeyIs(pProperty, "Segments:Absolute length"))
        return valueOf(R_SEGMENTS_LENGTH_STYLE) != 0;
    // The labels run the other way here: style 0 is the absolute length and 1 the percentage. The
    // radius rows below follow this order too.
    if (SubDivKeyIs(pProperty, "Spine:Length"))
        return valueOf(R_SPINE_LENGTH_STYLE) != 1;
    if (SubDivKeyIs(pProperty, "Spine:Length %"))
        return valueOf(R_SPINE_LENGTH_STYLE) != 0;
    if (SubDivKeyIs(pProperty, "Branch:Relative radius"))
        return valueOf(R_BRANCH_RADIUS_STYLE) != 0;
    if (SubDivKeyIs(pProperty, "Branch:Absolute radius"))
        return valueOf(R_BRANCH_RADIUS_STYLE) != 1;
    if (SubDivKeyIs(pProperty, "Physics:Breakable chance"))
        return false;
    return true;
}

void CSubDivNode::BuildToolbarGroups(std::vector<SToolbarGroup>& aGroups,
                                     const std::vector<ZelProperty*>* /*pGeneratorProperties*/)
{
    // Each pair is a group title and its key patterns, separated by '|'. The patterns refer to the
    // keys in the record table, so renaming a key there means changing it here as well.
    BuildNodeToolbarGroups(aGroups, NodeToolbarShowsGeneration(false),
                           {{"Spine", "Segments:|Spine:|Forces:|Wind:"},
                            {"Branch", "Segments:|Branch:"},
                            {"Cap", "Segments:|Cap:|Texture Coordinates:Cap"},
                            {"Material", "Texture|Material|Normal|Ambient|Light"},
                            {"Animation", "Wind:|Growth:"}});
}

float CSubDivNode::GetNewCurveFit() const
{
    return ParamFloat(R_HAND_DRAWN_NEW_CURVE_FIT);
}

int CSubDivNode::GetNewControlPointStyle() const
{
    return ParamEnum(R_HAND_DRAWN_NEW_CONTROL_POINT_STYLE);
}

float CSubDivNode::GetResampleCurveFitScalar() const
{
    // Kept at zero or above, whatever the edits yield.
    return std::max(ParamFloat(R_HAND_DRAWN_RESAMPLE_CURVE_FIT_SCALAR), 0.0f);
}

int CSubDivNode::GetResampleControlPointStyle() const
{
    return ParamEnum(R_HAND_DRAWN_RESAMPLE_CONTROL_POINT_STYLE);
}

float CSubDivNode::ParamCurve(float fX, int nRecord) const
{
    // Without a generator or a curve the factor is 1, so a caller that multiplies by it leaves its
    // value unchanged.
    if (m_pGenerator == nullptr || m_pGenerator->GetPropertyCurve(nRecord) == nullptr)
        return 1.0f;
    return EvaluateParameterCurve(fX, nRecord);
}

// ---- Queries ----

float CSubDivNode::GetBaseRadius() const
{
    // The value -1 means that no override is set; any other value makes the stored radius win over
    // all settings and over the limit of the parent's radius.
    if (m_nRadiusOverride != -1)
        return m_fRadiusOverride;
    // The radius at the point of attachment. A negative value means there is none to compare with,
    // so neither style is limited by it.
    const float P = m_fAttachRadius;
    if (ParamEnum(R_BRANCH_RADIUS_STYLE) == 1)
    {
        float r = ParamFloat(R_BRANCH_RELATIVE_RADIUS);
        // A child never gets thicker than its parent at the joint. With a parent radius of 2, a
        // relative radius of 0.5 gives 1, while 1.5 would give 3 and is held at 2. Without a
        // parent radius the relative value is used directly as the radius.
        if (P >= 0.0f)
            r = std::min(r * P, P);
        return r;
    }
    float r = ParamFloat(R_BRANCH_ABSOLUTE_RADIUS);
    if (P >= 0.0f)
        r = std::min(r, P);
    return r;
}

float CSubDivNode::GetStartAngleDegrees() const
{
    // The setting is a fraction of a half turn: 0.25 becomes 45 degrees. The clamp catches values
    // that fall outside 0 to 1.
    return std::clamp(ParamFloat(R_SPINE_START_ANGLE) * 180.0f, 0.0f, 180.0f);
}

// Builds a rotation about the X axis from the start angle. An angle of 0 gives the identity; 90
// degrees turns row 2 from +Z to (0, 1, 0) and row 1 to (0, 0, -1), up to rounding.
SMatrix3x3 CSubDivNode::GetStartRotation() const
{
    const float a = GetStartAngleDegrees() * 0.017453292f;
    SMatrix3x3 m;
    m.SetRow(0, SVector3(1.0f, 0.0f, 0.0f));
    m.SetRow(1, SVector3(0.0f, std::cos(a), -std::sin(a)));
    m.SetRow(2, SVector3(0.0f, std::sin(a), std::cos(a)));
    return m;
}

// Finds the two rings around a position and the blend factor between them. The rings must be in
// rising order of position fraction, since the first one at or beyond t is taken. With rings at 0,
// 0.5 and 1, a t of 0.75 gives rings 1 and 2 and a factor of 0.5. False means that t lies past the
// last ring or that there are no rings; the outputs are then untouched.
bool CSubDivNode::FindRingSpan(float t, std::size_t& uiLower, std::size_t& uiUpper, float& fFactor) const
{
    for (std::size_t k = 0; k < m_vecRings.size(); ++k)
    {
        // The small tolerance lets a t that rounding has pushed just past a ring still match it,
        // which matters most at the last ring.
        if (m_vecRings[k].m_fPositionFraction >= t - 1e-7f)
        {
            uiUpper = k;
            // At or before the first ring both indices are 0, so the blend yields that ring
            // itself.
            uiLower = k == 0 ? 0 : k - 1;
            const float t0 = m_vecRings[uiLower].m_fPositionFraction;
            const float t1 = m_vecRings[uiUpper].m_fPositionFraction;
            // Two rings at the same fraction, or the first ring paired with itself, would divide
            // by zero; a factor of 1 picks the upper ring.
            fFactor = t1 == t0 ? 1.0f : (t - t0) / (t1 - t0);
            return true;
        }
    }
    return false;
}

// Returns the interpolated ring radius times 0.85 and writes the same value to fOut. Halfway
// between radii of 2 and 1 the result is 0.85 * 1.5 = 1.275. A limb without rings gives 0.
float CSubDivNode::GetRadiusAt(float fPosition, std::uint32_t /*uiSeed*/, float& fOut) const
{
    std::size_t a = 0;
    std::size_t b = 0;
    float f = 0.0f;
    float r = 0.0f;
    if (!m_vecRings.empty())
    {
        // Beyond the last ring the last two rings bracket the position.
        if (!FindRingSpan(fPosition, a, b, f))
        {
            b = m_vecRings.size() - 1;
            // With a single ring both indices are 0. The factor of 1 set next makes the last
            // ring's radius hold for everything beyond it.
            a = b == 0 ? 0 : b - 1;
            f = 1.0f;
        }
        r = 0.85f * (m_vecRings[a].m_fRadius + (m_vecRings[b].m_fRadius - m_vecRings[a].m_fRadius) * f);
    }
    fOut = r;
    return r;
}

// Gives one pair per ring: its position fraction and the angle in degrees between the segments
// that meet there. Two collinear segments give 0 and a right-angled corner gives 90.
void CSubDivNode::GetSpineBendAngles(std::vector<std::pair<float, float>>& aAngles) const
{
    const std::size_t n = m_vecRings.size();
    // A bend needs two segments, hence three rings; with fewer the caller's list is left as it
    // was.
    if (n < 3)
        return;
    aAngles.assign(n, {0.0f, 0.0f});
    // The end rings have no second segment, so their angle stays 0. Their positions are written as
    // 0 and 1 rather than read from the rings.
    aAngles[n - 1] = {1.0f, 0.0f};
    for (std::size_t i = 1; i + 1 < n; ++i)
    {
        const SVector3 a = m_vecRings[i].m_vecPosition - m_vecRings[i - 1].m_vecPosition;
        const SVector3 b = m_vecRings[i + 1].m_vecPosition - m_vecRings[i].m_vecPosition;
        float fAngle = 0.0f;
        const float la = a.Length();
        const float lb = b.Length();
        // Coinciding rings have no direction, and dividing by their zero length would spoil the
        // angle, so it stays 0.
        if (la > 0.0f && lb > 0.0f)
        {
            const float c = a.Dot(b) / (la * lb);
            // Rounding can carry the cosine slightly past 1 or -1, where acos returns NaN; the end
            // cases are therefore answered directly.
            fAngle = c >= 1.0f ? 0.0f : (c <= -1.0f ? 180.0f : std::acos(c) * 57.295776f);
        }
        aAngles[i] = {m_vecRings[i].m_fPositionFraction, fAngle};
    }
}

std::int32_t CSubDivNode::GetInheritedMaterial(int nPropertyIndex, std::int32_t& /*nUvArea*/) const
{
    // Only the two material records have an answer; every other index gives 0. The area argument
    // is never written.
    if (nPropertyIndex == R_MATERIALS_BRANCH)
        return m_nBranchMaterial;
    if (nPropertyIndex == R_MATERIALS_CAP)
        return m_nCapMaterial;
    return 0;
}

void CSubDivNode::GetVertexAttributesAt(SVertexAttributes& attributes, float fPosition, int /*nAnchorIndex*/,
                                        std::uint32_t /*uiSeedId*/, int& nCount, bool /*bFlag*/) const
{
    attributes = SVertexAttributes();
    // Set before the early return, so the caller gets the wind level even for a limb without
    // rings.
    nCount = m_nWindLevel;
    if (m_vecRings.empty())
        return;
    const int nMode = SVertexAttributes::CurrentMode();
    std::size_t a = 0;
    std::size_t b = 0;
    float d = 0.0f;
    const bool bFound = FindRingSpan(fPosition, a, b, d);
    // In these two modes the packing is left to Lerp, and positions outside the rings take the
    // nearest end ring. In the other modes a position past the last ring gives cleared attributes.
    if (nMode == 6 || nMode == 7)
    {
        if (bFound)
            attributes = SVertexAttributes::Lerp(m_vecRings[a].m_sAttributes, m_vecRings[b].m_sAttributes, d, nMode);
        else if (fPosition >= 1.0f)
            attributes = m_vecRings.back().m_sAttributes;
        else if (fPosition <= 0.0f)
            attributes = m_vecRings.front().m_sAttributes;
        return;
    }
    attributes.Clear();
    if (!bFound)
        return;
    // Weights are packed as whole thousandths with the rotation code in the fraction.
    const float* a0 = m_vecRings[a].m_sAttributes.m_afValues;
    const float* a1 = m_vecRings[b].m_sAttributes.m_afValues;
    // Values 0 and 2 are packed, so a plain blend would mix weight and rotation code. The weights
    // are unpacked, blended and packed again, while the fraction is copied from the lower ring.
    // For 500.25 and 1000.75 at d = 0.5, the weights 0.5 and 1 blend to 0.75, giving 750 + 0.25 =
    // 750.25.
    for (int e : {0, 2})
    {
        const float I0 = std::trunc(a0[e]) / 1000.0f;
        const float I1 = std::trunc(a1[e]) / 1000.0f;
        attributes.m_afValues[e] = (a0[e] - std::trunc(a0[e])) + float(int(((I1 - I0) * d + I0) * 1000.0f));
    }
    // Values 1 and 3 are blended directly as ordinary numbers.
    for (int e : {1, 3})
        attributes.m_afValues[e] = a0[e] + (a1[e] - a0[e]) * d;
}

void CSubDivNode::GetSpinePolyline(std::vector<SVector3>& aPoints) const
{
    // Points are appended to what the list already holds, so the reserve counts the present size
    // too.
    aPoints.reserve(aPoints.size() + m_vecSpine.size());
    for (const SSpinePoint& point : m_vecSpine)
        aPoints.push_back(point.m_vecPosition);
}

bool CSubDivNode::IsDrawable(bool bWithAncestors) const
{
    if (!TestState(NS_VALID_POSITION) || TestState(NS_CULLED) || TestState(NS_DELETED) || IsHidden())
        return false;
    if (m_pGenerator != nullptr && m_pGenerator->IsHidden())
        return false;
    // The walk up the ancestors is made only on request, and only after the cheaper tests on the
    // node itself have passed.
    return !bWithAncestors || AreAncestorsVisible();
}

// Collects the base texture settings in the form the skin builder reads. The style labels run
// Relative, U relative, V relative, Absolute, so U is fixed for 2 and 3, where it is not relative,
// and V goes by position for 1 and 3.
CSubDivNode::STexSettings CSubDivNode::GetBaseTexCoordSettings() const
{
    STexSettings s;
    const int nStyle = ParamEnum(R_TEX_BASE_STYLE);
    s.m_bUFixed = nStyle == 2 || nStyle == 3;
    s.m_bVByPosition = nStyle == 1 || nStyle == 3;
    s.m_fUTile = ParamFloat(R_TEX_BASE_U_TILE);
    s.m_fUOffset = ParamFloat(R_TEX_BASE_U_OFFSET);
    s.m_fVTile = ParamFloat(R_TEX_BASE_V_TILE);
    // The V offset is stored negated, so a positive setting shifts the coordinate downwards; the
    // detail layer does the same.
    s.m_fVOffset = -ParamFloat(R_TEX_BASE_V_OFFSET);
    s.m_fTwist = ParamFloat(R_TEX_BASE_TWIST);
    // Half the nodes get the opposite twist: an even seed flips the sign and an odd one keeps it,
    // so the choice is stable for a given node.
    if (ParamBool(R_TEX_BASE_FLIP_TWIST) && (m_uiSeedId % 2u) == 0u)
        s.m_fTwist = -s.m_fTwist;
    if (!s.m_bVByPosition)
    {
        const float fScalar = GetSizeScalar();
        // Relative V tiling is divided by the size scalar: a tile of 2 at a scalar of 4 becomes
        // 0.5. A scalar of 0 gives a tile of 0 instead of a division by zero.
        s.m_fVTile *= fScalar != 0.0f ? 1.0f / fScalar : 0.0f;
    }
    return s;
}

CSubDivNode::STexSettings CSubDivNode::GetDetailTexCoordSettings() const
{
    STexSettings s;
    const int nStyle = ParamEnum(R_TEX_DETAIL_STYLE);
    s.m_bUFixed = nStyle == 2 || nStyle == 3;
    s.m_bVByPosition = nStyle == 1 || nStyle == 3;
    s.m_fUTile = ParamFloat(R_TEX_DETAIL_U_TILE);
    s.m_fUOffset = ParamFloat(R_TEX_DETAIL_U_OFFSET);
    s.m_fVTile = ParamFloat(R_TEX_DETAIL_V_TILE);
    s.m_fVOffset = -ParamFloat(R_TEX_DETAIL_V_OFFSET);
    s.m_fTwist = ParamFloat(R_TEX_DETAIL_TWIST);
    if (!s.m_bVByPosition)
    {
        const float fScalar = GetSizeScalar();
        s.m_fVTile *= fScalar != 0.0f ? 1.0f / fScalar : 0.0f;
    }
    const int nClamp = ParamEnum(R_TEX_DETAIL_CLAMP_STYLE);
    // The clamp labels run Both, U, V, Neither, so U is clamped for 0 and 1, V for 0 and 2, and
    // nothing for 3.
    s.m_bClampU = nClamp == 0 || nClamp == 1;
    s.m_bClampV = nClamp == 0 || nClamp == 2;
    s.m_fLeft = ParamFloat(R_TEX_DETAIL_CLAMP_LEFT);
    s.m_fRight = ParamFloat(R_TEX_DETAIL_CLAMP_RIGHT);
    s.m_fBottom = ParamFloat(R_TEX_DETAIL_CLAMP_BOTTOM);
    s.m_fTop = ParamFloat(R_TEX_DETAIL_CLAMP_TOP);
    return s;
}

float CSubDivNode::ClampDetailV(const STexSettings& detail, float fV)
{
    // With clamping on, V from 0 to 1 is mapped onto the range from bottom to top and held at its
    // ends. For a bottom of 0.2 and a top of 0.6, a V of 0.5 gives 0.4 and a V of 3 gives 0.6.
    // With clamping off, V passes through unchanged.
    return detail.m_bClampV ? detail.m_fBottom + (detail.m_fTop - detail.m_fBottom) * std::clamp(fV, 0.0f, 1.0f) : fV;
}

// ---- Subdivision ----

CNode* CSubDivNode::FindOwningCage() const
{
    // Starts at the parent and returns the nearest cage above, or null when the limb stands in
    // none; callers have to handle that.
    for (CNode* pNode = GetParentNode(); pNode != nullptr; pNode = pNode->GetParentNode())
    {
        if (pNode->GetNodeTypeIndex() == NODE_TYPE_CAGE)
            return pNode;
    }
    return nullptr;
}

SSkinMesh* CSubDivNode::GetSubdivisionSkin(int nChannel)
{
    // Channel 0 is the branch and 1 the cap; null tells the caller that there are no more. The
    // skins are members, so the node keeps ownership of them.
    if (nChannel == 0)
        return &m_sBranchSkin;
    if (nChannel == 1)
        return &m_sCapSkin;
    return nullptr;
}

void CSubDivNode::CollectGeneratorIds(std::set<std::int32_t>& anIds)
{
    // The cage smooths this limb, so the collections its generator uses count for the limb as
    // well. The set drops those already present, and the base class adds the node's own
    // afterwards.
    if (const CNode* pCage = FindOwningCage(); pCage != nullptr && pCage->GetGenerator() != nullptr)
    {
        std::vector<std::int32_t> anCollections;
        pCage->GetGenerator()->GetCollectionIds(anCollections);
        anIds.insert(anCollections.begin(), anCollections.end());
    }
    CNode::CollectGeneratorIds(anIds);
}

// ---- Generator services ----

void CSubDivNode::SetWindApply(bool bApply, PropertyList& aGeneratorProperties)
{
    // Here the list is indexed by record number, not searched by key, so it has to be in record
    // order. A list that is too short or an empty entry is passed over.
    if (std::size_t(R_WIND_APPLY) < aGeneratorProperties.size() && aGeneratorProperties[R_WIND_APPLY] != nullptr)
        aGeneratorProperties[R_WIND_APPLY]->SetBool(bApply);
}

void CSubDivNode::PrepareHandDrawnProperties(PropertyList& aGeneratorProperties)
{
    if (std::size_t(R_PERTURBANCE_ENABLED) < aGeneratorProperties.size() &&
        aGeneratorProperties[R_PERTURBANCE_ENABLED] != nullptr)
        aGeneratorProperties[R_PERTURBANCE_ENABLED]->SetBool(false);
}

void CSubDivNode::ResetLightmapScalars()
{
    // An undo step is recorded only when there is an override to lose, and it is added while that
    // override is still in place, before the reload below.
    if (IsParameterOverridden(R_LIGHTMAP_WEIGHT))
    {
        if (ZelSysApp* pApp = ZelSysApp::Get())
            pApp->AddUndo(this, QStringLiteral("reset lightmap scalars"), false);
    }
    ReloadParameter(R_LIGHTMAP_WEIGHT);
    CNode::ResetLightmapScalars();
}

void CSubDivNode::ResetLightmapWeights(PropertyList& aGeneratorProperties)
{
    constexpr int knPresetDroop = 9;
    if (std::size_t(R_LIGHTMAP_WEIGHT) >= aGeneratorProperties.size())
        return;
    // The cast gives null both for an empty entry and for a property without curves, and then
    // nothing is reset.
    auto* pWeight = dynamic_cast<CSplineProperty*>(aGeneratorProperties[R_LIGHTMAP_WEIGHT]);
    if (pWeight == nullptr)
        return;
    // Writes the value only when it differs, so an untouched weight is not set again.
    if (pWeight->GetBaseValue() != 1.0f)
        pWeight->SetValue(1.0f);
    // Has to come before the next line, because front() on an empty list of curves is undefined;
    // the profile curve below is likewise ensured before it is used.
    pWeight->EnsureParentCurve();
    pWeight->GetParentCurves().front().SetPreset(knSubDivPresetMax);
    pWeight->EnsureProfileCurve();
    pWeight->GetProfileCurve()->SetPreset(knPresetDroop);
}
