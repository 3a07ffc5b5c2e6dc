#pragma once

#include "framework/SMatrix3x3.h"
#include "framework/SSpinePoint.h"
#include "framework/SVector3.h"
#include "mesh/SSkinMesh.h"
#include "nodes/CNode.h"
#include "nodes/IGrowthSource.h"
#include "nodes/NodeTypes.h"
#include "nodes/branch/SBranchLodGeometry.h"
#include "nodes/SNodeParameter.h"
#include "nodes/TNodeType.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

struct SBranchGrowthRecord;
struct SDisplacementSettings;
struct SFlareSettings;
struct SHandDrawnPath;
struct SMeshInfo;
struct SMeshVertex;
struct SNodeVertexEdits;
struct SNodeFreehandData;
struct SShapeDisplacementSettings;
struct SSpineObstruction;
struct SSubdivisionSkin;
struct SUvMappingSettings;
struct SWeldBand;
struct SUvTileState;
struct SVertexDisplacementInput;
class CForceObject;

// The node of type "Branch": trunks, branches and twigs. Each node grows a spine from its start
// frame, skins it at every level of detail and answers the frame queries its children sit on.
class CBranchNode : public TNodeType<CBranchNode, NODE_TYPE_BRANCH>, public IGrowthSource
{
public:
    // Template records in record order; node code reads every setting through these indices.
    enum ERecord
    {
        R_SEGMENTS_ACCURACY, // "Segments:Accuracy"
        R_SEGMENTS_LENGTH_ABSOLUTE, // "Segments:Length:Absolute"
        R_SEGMENTS_LENGTH_RELATIVE, // "Segments:Length: + Relative"
        R_SPINE_LENGTH_ABSOLUTE, // "Spine:Length:Absolute"
        R_SPINE_ORIENTATION_START_ANGLE, // "Spine:Orientation:Start angle"
        R_SPINE_BREAK_CHANCE, // "Spine:Break:Chance"
        R_SPINE_BREAK_BROKEN, // "Spine:Break:Broken"
        R_SPINE_BREAK_SPOT, // "Spine:Break:Spot"
        R_SPINE_BREAK_SEED, // "Spine:Break:Seed"
        R_SPINE_ORIENTATION_ALIGNMENT, // "Spine:Orientation:Alignment"
        R_SPINE_ORIENTATION_ROLL, // "Spine:Orientation:Roll"
        R_SPINE_SHAPE_TWIST, // "Spine:Shape:Twist"
        R_SKIN_TYPE, // "Skin:Type"
        R_SEGMENTS_RADIAL_ABSOLUTE, // "Segments:Radial:Absolute"
        R_SEGMENTS_RADIAL_RELATIVE, // "Segments:Radial: + Relative"
        R_SKIN_RADIUS_ABSOLUTE, // "Skin:Radius:Absolute"
        R_SKIN_RADIUS_OF_PARENT, // "Skin:Radius:+ % of parent"
        R_SKIN_LIGHT_SEAM_REDUCTION, // "Skin:Light seam reduction"
        R_MATERIALS_BRANCH, // "Materials:Branch"
        R_UV_MAPPING_U_ABSOLUTE, // "UV Mapping:U:Absolute"
        R_UV_MAPPING_U_RELATIVE, // "UV Mapping:U:+ Relative"
        R_UV_MAPPING_U_OFFSET, // "UV Mapping:U:Offset"
        R_UV_MAPPING_U_TWIST_AMOUNT, // "UV Mapping:U:Twist:Amount"
        R_UV_MAPPING_U_TWIST_RANDOM_FLIP, // "UV Mapping:U:Twist:Random flip"
        R_UV_MAPPING_V_STYLE, // "UV Mapping:V:Style"
        R_UV_MAPPING_V_ANCHOR, // "UV Mapping:V:Anchor"
        R_UV_MAPPING_V_SCALE, // "UV Mapping:V:Scale"
        R_UV_MAPPING_V_OFFSET, // "UV Mapping:V:Offset"
        R_DISPLACEMENT_AMOUNT, // "Displacement:Amount"
        R_DISPLACEMENT_SOURCE, // "Displacement:Source"
        R_DISPLACEMENT_MAPPING, // "Displacement:Mapping"
        R_DISPLACEMENT_U_SCALE, // "Displacement:U scale"
        R_DISPLACEMENT_V_SCALE, // "Displacement:V scale"
        R_DISPLACEMENT_FINE_AMOUNT, // "Displacement:Fine:Amount"
        R_DISPLACEMENT_FINE_SCALE, // "Displacement:Fine:Scale"
        R_DISPLACEMENT_SEED, // "Displacement:Seed"
        R_DISPLACEMENT_SHAPE_AMOUNT, // "Displacement:Shape:Amount"
        R_DISPLACEMENT_SHAPE_TWIST, // "Displacement:Shape:Twist"
        R_DISPLACEMENT_SHAPE_SCALE, // "Displacement:Shape:Scale"
        R_DISPLACEMENT_SHAPE_SEED, // "Displacement:Shape:Seed"
        R_DISPLACEMENT_FLARES_NOISE_SCALE, // "Displacement:Flares:Noise scale"
        R_DISPLACEMENT_FLARES_RADIUS, // "Displacement:Flares:Radius"
        R_DISPLACEMENT_FLARES_HEIGHT, // "Displacement:Flares:Height"
        R_DISPLACEMENT_FLARES_PINCH, // "Displacement:Flares:Pinch"
        R_DISPLACEMENT_FLARES_ANGLE, // "Displacement:Flares:Angle"
        R_DISPLACEMENT_FLARES_SEED, // "Displacement:Flares:Seed"
        R_SKIN_WELDING_ENABLED, // "Skin:Welding:Enabled"
        R_SKIN_INTERSECTION_TEXTURE_BLEND_PULL, // "Skin:Intersection:Texture Blend:Pull"
        R_SKIN_INTERSECTION_TEXTURE_BLEND_ENABLED, // "Skin:Intersection:Texture Blend:Enabled"
        R_SEGMENTS_LENGTH_WELD_SCALAR, // "Segments:Length:Weld scalar"
        R_SKIN_SUBDIVISION_UPPER_SPREAD, // "Skin:Subdivision:Upper spread"
        R_SKIN_SUBDIVISION_LOWER_SPREAD, // "Skin:Subdivision:Lower spread"
        R_PHYSICS_BONES, // "Physics:Bones"
        R_DYNAMIC_LOD_LENGTH_SEGMENTS, // "Dynamic LOD:Length segments"
        R_DYNAMIC_LOD_RADIAL_SEGMENTS, // "Dynamic LOD:Radial segments"
        R_WIND_APPLY, // "Wind:Apply"
        R_WIND_WEIGHT, // "Wind:Weight"
        R_WIND_OFFSET, // "Wind:Offset"
        R_WIND_ROTATION, // "Wind:Rotation"
        R_PHYSICS_BONE_STYLE, // "Physics:Bone style"
        R_PHYSICS_BREAKABLE_CHANCE, // "Physics:Breakable chance"
        R_PHYSICS_DENSITY, // "Physics:Density"
        R_PHYSICS_RADIUS_SCALAR, // "Physics:Radius scalar"
        R_PHYSICS_LENGTH_SCALAR, // "Physics:Length scalar"
        R_SEGMENTS_LENGTH_OPTIMIZATION, // "Segments:Length:Optimization"
        R_DYNAMIC_LOD_OPTIMIZATION, // "Dynamic LOD:Optimization"
        R_HAND_DRAWN_NEW_CURVE_FIT, // "Hand Drawn:New:Curve fit"
        R_HAND_DRAWN_NEW_CONTROL_POINT_STYLE, // "Hand Drawn:New:Control point style"
        R_HAND_DRAWN_RESAMPLE_CURVE_FIT_SCALAR, // "Hand Drawn:Resample:Curve fit scalar"
        R_HAND_DRAWN_RESAMPLE_CONTROL_POINT_STYLE, // "Hand Drawn:Resample:Control point style"
        R_WIND_EDIT_GLOBAL_WIND, // "Wind:Edit global wind"
        R_HAND_DRAWN_CONVERT_TO_HAND_DRAWN, // "Hand Drawn:Convert to hand drawn"
        R_SKIN_ROLL, // "Skin:Roll"
        R_SPINE_LENGTH_OF_PARENT, // "Spine:Length:+ % of parent"
        R_SKIN_INTERSECTION_TEXTURE_BLEND_OFFSET, // "Skin:Intersection:Texture Blend:Offset"
        R_GROWTH_SPEED_SCALE, // "Growth:Speed scale"
        R_GROWTH_RADIUS, // "Growth:Radius"
        R_GROWTH_NOISE_WOBBLE_AMOUNT, // "Growth:Noise:Wobble:Amount"
        R_GROWTH_SMOOTHING, // "Growth:Smoothing"
        R_SKIN_WELDING_OFFSET, // "Skin:Welding:Offset"
        R_SKIN_WELDING_SPREAD_AMOUNT, // "Skin:Welding:Spread:Amount"
        R_SKIN_WELDING_SPREAD_UPPER_SCALE, // "Skin:Welding:Spread:Upper scale"
        R_SKIN_WELDING_SPREAD_LOWER_SCALE, // "Skin:Welding:Spread:Lower scale"
        R_SKIN_WELDING_BLEND_TEXTURE, // "Skin:Welding:Blend:Texture"
        R_SKIN_WELDING_BLEND_LIGHTING, // "Skin:Welding:Blend:Lighting"
        R_GROWTH_TIMING_START, // "Growth:Timing:Start %"
        R_GROWTH_TIMING_STYLE, // "Growth:Timing:Style"
        R_GROWTH_TIMING_OFFSET, // "Growth:Timing:Offset"
        R_GROWTH_NOISE_WOBBLE_FREQUENCY, // "Growth:Noise:Wobble:Frequency"
        R_GROWTH_MAPPING_ANIMATE_DISPLACEMENT, // "Growth:Mapping:Animate displacement"
        R_GROWTH_MAPPING_ANIMATE_TEXTURE, // "Growth:Mapping:Animate texture"
        R_LIGHTMAP_WEIGHT, // "Lightmap:Weight"
        R_SPINE_ORIENTATION_UNIFY, // "Spine:Orientation:Unify"
        R_SPINE_NOISE_EARLY_AMOUNT, // "Spine:Noise:Early:Amount"
        R_SPINE_NOISE_EARLY_TURBULENCE, // "Spine:Noise:Early:Turbulence"
        R_SPINE_NOISE_EARLY_THRESHOLD, // "Spine:Noise:Early:Threshold"
        R_SPINE_NOISE_LATE_AMOUNT, // "Spine:Noise:Late:Amount"
        R_SPINE_NOISE_LATE_TURBULENCE, // "Spine:Noise:Late:Turbulence"
        R_SPINE_NOISE_LATE_SMOOTH, // "Spine:Noise:Late:Smooth"
        R_SPINE_SHAPE_STRAIGHTNESS, // "Spine:Shape:Straightness"
        R_SPINE_NOISE_SEED, // "Spine:Noise:Seed"
        R_SPINE_SHAPE_ANCESTOR, // "Spine:Shape:Ancestor"
        R_SKIN_SUBDIVISION_SMOOTH, // "Skin:Subdivision:Smooth"
        R_SKIN_SUBDIVISION_RELAX_SCALE, // "Skin:Subdivision:Relax scale"
        R_SKIN_SUBDIVISION_TEXTURE_DENSITY, // "Skin:Subdivision:Texture density"
        R_SEASON_START_OFFSET, // "Season:Start offset"
        R_SEASON_TIME_SCALE, // "Season:Time scale"
        R_SEASON_DESCENDANT_OFFSET, // "Season:Descendant offset"
        R_SEGMENTS_RESOLUTION_LENGTH, // "Segments:Resolution:Length"
        R_SEGMENTS_RESOLUTION_RADIAL, // "Segments:Resolution:Radial"
        R_SKIN_SPLITS_CHANCE, // "Skin:Splits:Chance"
        R_SKIN_SPLITS_BLEND, // "Skin:Splits:Blend"
        R_SKIN_SPLITS_SPREAD_1, // "Skin:Splits:Spread 1"
        R_SKIN_SPLITS_SPREAD_2, // "Skin:Splits:Spread 2"
        R_SKIN_SPLITS_BALANCE, // "Skin:Splits:Balance"
        R_SKIN_SPLITS_SEED, // "Skin:Splits:Seed"
        R_SKIN_SPLITS_SMOOTH_INNER, // "Skin:Splits:Smooth:Inner"
        R_SKIN_SPLITS_SMOOTH_OUTER, // "Skin:Splits:Smooth:Outer"
        R_SPINE_PRUNE_INTERIOR, // "Spine:Prune:Interior"
        R_SPINE_PRUNE_UP, // "Spine:Prune:Up"
        R_SPINE_PRUNE_DOWN, // "Spine:Prune:Down"
        R_SKIN_SMOOTH, // "Skin:Smooth"
        R_SHAPE_CONTROL_STYLE, // "Shape Control:Style"
        R_SHAPE_CONTROL_POSITION, // "Shape Control:Position"
        R_SHAPE_CONTROL_SIZE_ABSOLUTE, // "Shape Control:Size:Absolute"
        R_SHAPE_CONTROL_SIZE_OF_SIZE, // "Shape Control:Size:+ % of size"
        R_SHAPE_CONTROL_DISTRIBUTION, // "Shape Control:Distribution"
        R_SPINE_LENGTH_SHAPE_SCALE, // "Spine:Length:Shape scale"
        R_SPINE_LENGTH_STOP_SHAPE_CONTROL, // "Spine:Length:Stop shape control"
        R_SPINE_PRUNE_GROUND, // "Spine:Prune:Ground"
        R_SPINE_SHAPE_GRAVITY, // "Spine:Shape:Gravity"
        R_SKIN_WELDING_BLEND_CONTRAST, // "Skin:Welding:Blend:Contrast"
        R_SKIN_WELDING_BLEND_NOISE, // "Skin:Welding:Blend:Noise"
        R_UV_MAPPING_V_OVERRIDE_V_COORDS_FOR_EXTENSIONS, // "UV Mapping:V:Override V coords for extensions"
        R_DECORATOR_ENABLED, // "Decorator:Enabled"
        R_DECORATOR_POSITION, // "Decorator:Position"
        R_DECORATOR_SCALE, // "Decorator:Scale"
        R_SKIN_VISIBILITY, // "Skin:Visibility"
        R_WIND_LEVEL_OFFSET, // "Wind:Level offset"
        R_DISPLACEMENT_SHARPNESS, // "Displacement:Sharpness"
        R_DISPLACEMENT_FINE_SHARPNESS, // "Displacement:Fine:Sharpness"
        R_SKIN_SQUASH_AMOUNT, // "Skin:Squash:Amount"
        R_SKIN_SQUASH_ROTATE, // "Skin:Squash:Rotate"
        R_SKIN_RADIUS_CLAMP_TO_PARENT, // "Skin:Radius:Clamp to parent"
        R_SKIN_RADIUS_LENGTH_COMPENSATION, // "Skin:Radius:Length compensation"
        R_SKIN_RADIUS_LENGTH_KILL_RATIO, // "Skin:Radius:Length kill ratio"
        R_SPINE_LENGTH_OF_RADIUS, // "Spine:Length:+ % of radius"
        R_GROWTH_NOISE_SEED, // "Growth:Noise:Seed"
        R_GROWTH_NOISE_SPEED_AMOUNT, // "Growth:Noise:Speed:Amount"
        R_GROWTH_NOISE_SPEED_FREQUENCY, // "Growth:Noise:Speed:Frequency"
        R_DYNAMIC_LOD_WEIGHT, // "Dynamic LOD:Weight"
        R_SPINE_LENGTH_MATCH_ONE_V_TILE, // "Spine:Length:Match one v tile"
        R_VERTEX_COLOR_RED_STYLE, // "Vertex Color:Red:Style"
        R_VERTEX_COLOR_RED_VALUE, // "Vertex Color:Red:Value"
        R_VERTEX_COLOR_GREEN_STYLE, // "Vertex Color:Green:Style"
        R_VERTEX_COLOR_GREEN_VALUE, // "Vertex Color:Green:Value"
        R_VERTEX_COLOR_BLUE_STYLE, // "Vertex Color:Blue:Style"
        R_VERTEX_COLOR_BLUE_VALUE, // "Vertex Color:Blue:Value"
        R_UV_MAPPING_STYLE, // "UV Mapping:Style"
        R_MATERIALS_EXTENSION, // "Materials:Extension"
        R_VERTEX_COLOR_HIDDEN_GREEN_VALUE, // "Vertex Color:Hidden Green:Value"
        R_SPINE_PRUNE_GENERAL, // "Spine:Prune:General"
        R_WIND_INHERITED_WEIGHT_SCALE, // "Wind:Inherited weight scale"
        R_SHAPE_CONTROL_DISTRIBUTION_STYLE, // "Shape Control:Distribution style"
        R_UV_MAPPING_U_FRACTIONAL_ENABLE, // "UV Mapping:U:Fractional:Enable"
        R_UV_MAPPING_U_FRACTIONAL_VALUE, // "UV Mapping:U:Fractional:Value"
        R_SPINE_PATH_AMOUNT, // "Spine:Path:Amount"
        R_SPINE_PATH_LENGTH, // "Spine:Path:Length"
        R_SPINE_PATH_OFFSET, // "Spine:Path:Offset"
        R_SPINE_PATH_TWIST, // "Spine:Path:Twist"
        R_HAND_DRAWN_FIT_TO_MESH, // "Hand Drawn:Fit to mesh"
        R_SPINE_ORIENTATION_WELD_START, // "Spine:Orientation:Weld start"
        R_SKIN_WELDING_KEEP_FAILED, // "Skin:Welding:Keep failed"
        R_SKIN_WELDING_FORCE_RAY_CASTS, // "Skin:Welding:Force ray casts"
        R_GROWTH_ALLOW_EXTENSION_CONTROL, // "Growth:Allow extension control"
        R_GROWTH_UNFURL, // "Growth:Unfurl"
        R_SEGMENTS_INFLUENCE, // "Segments:Influence"
        R_UV_MAPPING_TILING_STYLE, // "UV Mapping:Tiling:Style"
        R_UV_MAPPING_TILING_SEED, // "UV Mapping:Tiling:Seed"
        R_SPINE_LENGTH_NEAREST_WHOLE_V_TILE, // "Spine:Length:Nearest whole v tile"
        R_SPINE_JINK_AMOUNT, // "Spine:Jink:Amount"
        R_SPINE_JINK_ABSOLUTE, // "Spine:Jink:Absolute"
        R_SPINE_JINK_RELATIVE, // "Spine:Jink:+ Relative"
        R_SPINE_JINK_UNIFORMITY, // "Spine:Jink:Uniformity"
        R_SPINE_JINK_SEED, // "Spine:Jink:Seed"
        R_UV_MAPPING_V_PINCH, // "UV Mapping:V:Pinch"
        R_SEGMENTS_LENGTH_RELATIVE_BASIS, // "Segments:Length:Relative basis"
        R_UV_MAPPING_U_FRACTIONAL_AUTO, // "UV Mapping:U:Fractional:Auto"
        R_SEGMENTS_FEATURES_FREEHAND_DENSITY, // "Segments:Features:Freehand:Density"
        R_SEGMENTS_FEATURES_FREEHAND_SEED, // "Segments:Features:Freehand:Seed"
        R_FORCES_OBSTRUCTION_MAX_ITERATIONS, // "Forces:Obstruction:Max iterations"
        R_FORCES_OBSTRUCTION_DEFLECTION_LIMIT, // "Forces:Obstruction:Deflection limit"
        R_FORCES_OBSTRUCTION_TOLERANCE, // "Forces:Obstruction:Tolerance"
        R_FORCES_OBSTRUCTION_GIVE_UP_ACTION, // "Forces:Obstruction:Give up action"
        R_FORCES_OBSTRUCTION_LOOK_AHEAD, // "Forces:Obstruction:Look ahead"
        R_FORCES_OBSTRUCTION_FOLLOW_STRENGTH, // "Forces:Obstruction:Follow:Strength"
        R_FORCES_OBSTRUCTION_FOLLOW_ANGLE, // "Forces:Obstruction:Follow:Angle"
        R_SPINE_ORIENTATION_START_ROLL, // "Spine:Orientation:Start roll"
        R_FORCES_OBSTRUCTION_HIT_BACKFACES, // "Forces:Obstruction:Hit backfaces"
        R_FORCES_OBSTRUCTION_FOLLOW_NOISE_AMOUNT, // "Forces:Obstruction:Follow:Noise:Amount"
        R_FORCES_OBSTRUCTION_FOLLOW_NOISE_TURBULENCE, // "Forces:Obstruction:Follow:Noise:Turbulence"
        R_FORCES_OBSTRUCTION_FOLLOW_NOISE_SEED, // "Forces:Obstruction:Follow:Noise:Seed"
        R_FORCES_OBSTRUCTION_BOUNCE_CHANCE, // "Forces:Obstruction:Bounce:Chance"
        R_FORCES_OBSTRUCTION_BOUNCE_STRENGTH, // "Forces:Obstruction:Bounce:Strength"
        R_FORCES_OBSTRUCTION_BOUNCE_VARIATION, // "Forces:Obstruction:Bounce:Variation"
        R_FORCES_ALIGN_AMOUNT, // "Forces:Align:Amount"
        R_FORCES_ALIGN_STYLE, // "Forces:Align:Style"
        R_FORCES_OBSTRUCTION_KEEP_ACTION, // "Forces:Obstruction:Keep action"
        R_SPINE_SHAPE_PARENT_CURL_UP, // "Spine:Shape:Parent Curl:Up"
        R_SPINE_SHAPE_PARENT_CURL_RIGHT, // "Spine:Shape:Parent Curl:Right"
        R_SPINE_SHAPE_PARENT_CURL_OUT, // "Spine:Shape:Parent Curl:Out"
        R_SPINE_SHAPE_ZIGZAG_SEGMENT_LENGTH_ABSOLUTE, // "Spine:Shape:Zigzag:Segment length:Absolute"
        R_SPINE_SHAPE_ZIGZAG_SEGMENT_LENGTH_RELATIVE, // "Spine:Shape:Zigzag:Segment length:+ Relative"
        R_SPINE_SHAPE_ZIGZAG_INTENSITY, // "Spine:Shape:Zigzag:Intensity"
        R_WIND_WEIGHT_AMOUNT, // "Wind:Weight:Amount"
        R_WIND_WEIGHT_STYLE, // "Wind:Weight:Style"
        R_SKIN_SPLITS_EXPAND_SIDE_1, // "Skin:Splits:Expand:Side 1"
        R_SKIN_SPLITS_EXPAND_SIDE_2, // "Skin:Splits:Expand:Side 2"
        R_SEGMENTS_FEATURES_MESH_LOD_OFFSET, // "Segments:Features:Mesh:LOD offset"
        R_FORCES_OBSTRUCTION_BOUNCE_RECOVERY, // "Forces:Obstruction:Bounce:Recovery"
        R_UV_MAPPING_TILING_OPTIMIZE_SEGMENTS, // "UV Mapping:Tiling:Optimize segments"
        R_UV_MAPPING_TILING_V_TOLERANCE, // "UV Mapping:Tiling:V tolerance"
        R_SEGMENTS_FEATURES_MESH_ENABLED, // "Segments:Features:Mesh:Enabled"
        R_DECORATOR_EXTENSION_STYLE, // "Decorator:Extension style"
        R_UV_MAPPING_V_SKEW_CORRECTION, // "UV Mapping:V:Skew correction"
        R_SEGMENTS_LENGTH_STYLE, // "Segments:Length:Style"
        R_DISPLACEMENT_LENGTH_AMOUNT, // "Displacement:Length amount"
        R_GROWTH_RADIUS_STYLE, // "Growth:Radius style"
        R_SPINE_DEBUG, // "Spine:Debug"
        R_WIND_VFX_APPLY, // "Wind:VFX:Apply"
        R_WIND_VFX_WEIGHT, // "Wind:VFX:Weight"
        R_WIND_VFX_INHERITED_WEIGHT_SCALE, // "Wind:VFX:Inherited weight scale"
        R_WIND_VFX_LEVEL_OFFSET, // "Wind:VFX:Level offset"
        R_WIND_GAMES_APPLY, // "Wind:Games:Apply"
        R_WIND_GAMES_WEIGHT_STYLE, // "Wind:Games:Weight:Style"
        R_WIND_GAMES_WEIGHT_VALUE, // "Wind:Games:Weight:Value"
        R_WIND_GAMES_WEIGHT_AMOUNT, // "Wind:Games:Weight:Amount"
        R_WIND_GAMES_LEVEL_OFFSET, // "Wind:Games:Level offset"
        R_WIND_LEGACY_UE4_QUORVEL_APPLY, // "Wind:Legacy UE4/Quorvel:Apply"
        R_WIND_LEGACY_UE4_QUORVEL_WEIGHT, // "Wind:Legacy UE4/Quorvel:Weight"
        R_WIND_LEGACY_UE4_QUORVEL_ROTATION, // "Wind:Legacy UE4/Quorvel:Rotation"
        R_WIND_LUMBERYARD_APPLY, // "Wind:Lumberyard:Apply"
        R_WIND_LUMBERYARD_WEIGHT, // "Wind:Lumberyard:Weight"
        R_SEGMENTS_FEATURES_MESH_SCALE, // "Segments:Features:Mesh:Scale"
        R_SEGMENTS_RESOLUTION_FEATURES, // "Segments:Resolution:Features"
        R_DYNAMIC_LOD_FEATURES, // "Dynamic LOD:Features"
        R_SKIN_WELDING_BLEND_TEXTURE_SCALE, // "Skin:Welding:Blend:Texture scale"
        R_SKIN_WELDING_ALLOW, // "Skin:Welding:Allow"
        R_EXTENSIONS_SPINE_LENGTH_SCALE, // "Extensions:Spine:Length scale"
        R_EXTENSIONS_SPINE_SPREAD, // "Extensions:Spine:Spread"
        R_EXTENSIONS_SKIN_RADIUS, // "Extensions:Skin:Radius"
        R_EXTENSIONS_SKIN_NORMAL_SMOOTH, // "Extensions:Skin:Normal smooth"
        R_SEGMENTS_FEATURES_MESH_STITCHING_STYLE, // "Segments:Features:Mesh:Stitching:Style"
        R_SEGMENTS_FEATURES_MESH_STITCHING_SCALE_U, // "Segments:Features:Mesh:Stitching:Scale U"
        R_SEGMENTS_FEATURES_MESH_STITCHING_SCALE_V, // "Segments:Features:Mesh:Stitching:Scale V"
        R_SEGMENTS_FEATURES_MESH_KEEP_CHANCE, // "Segments:Features:Mesh:Keep chance"
        R_EXTENSIONS_SKIN_DISPLACEMENT_SCALE, // "Extensions:Skin:Displacement scale"
        R_SEGMENTS_RADIAL_RELATIVE_BASIS, // "Segments:Radial:Relative basis"
        R_SEGMENTS_SCALAR, // "Segments:Scalar"
        R_SKIN_RADIUS_CLAMP_MIN, // "Skin:Radius:Clamp:Min"
        R_SKIN_RADIUS_CLAMP_MAX, // "Skin:Radius:Clamp:Max"
        R_SPINE_LENGTH_CLAMP_MIN, // "Spine:Length:Clamp:Min"
        R_SPINE_LENGTH_CLAMP_MAX, // "Spine:Length:Clamp:Max"
        R_SPINE_DROOP_ENABLED, // "Spine:Droop:Enabled"
        R_SPINE_DROOP_AMOUNT, // "Spine:Droop:Amount"
        R_SPINE_DROOP_FRICTION, // "Spine:Droop:Friction"
        R_SPINE_DROOP_STIFFNESS, // "Spine:Droop:Stiffness"
        R_SPINE_DROOP_ITERATIONS, // "Spine:Droop:Iterations"
        R_SPINE_DROOP_RESOLVE_STEPS, // "Spine:Droop:Resolve steps"
        R_SPINE_DROOP_SELF_COLLIDE, // "Spine:Droop:Self-collide"
        R_SPINE_DROOP_PIN_START, // "Spine:Droop:Pin:Start"
        R_SPINE_DROOP_PIN_END, // "Spine:Droop:Pin:End"
        R_SPINE_DROOP_PIN_HAND_DRAWN, // "Spine:Droop:Pin:Hand-drawn"
        R_SPINE_DROOP_PIN_ADDITIONAL, // "Spine:Droop:Pin:Additional"
        R_SPINE_STYLE, // "Spine:Style"
        R_SPINE_MATCH_PARENT_START, // "Spine:Match parent:Start"
        R_SPINE_MATCH_PARENT_END, // "Spine:Match parent:End"
        R_SPINE_DROOP_STYLE, // "Spine:Droop:Style"
        R_SKIN_WELDING_SPREAD_START_ANGLE_ADJUST, // "Skin:Welding:Spread:Start angle adjust"
        R_SEASON_GRAVITY, // "Season:Gravity"
        RECORD_COUNT
    };

    // The node's random streams, in the order of its seed names.
    enum ESeed
    {
        SEED_SPINE,
        SEED_BRANCH,
        SEED_LOD,
        SEED_VERTEX_COLORS,
        SEED_WELDING,
        SEED_COUNT
    };

    // Bits of m_uiBranchFlags.
    static constexpr std::uint8_t kuWelded = 0x01;
    static constexpr std::uint8_t kuBuiltByForces = 0x02;
    static constexpr std::uint8_t kuStartFlipped = 0x04;
    static constexpr std::uint8_t kuSubdivisionParticipant = 0x08;
    static constexpr std::uint8_t kuSplitOrder = 0x10;
    static constexpr std::uint8_t kuKeptExtension = 0x20;
    static constexpr std::uint8_t kuGrowthApplied = 0x40;
    static constexpr std::uint8_t kuHitObstacle = 0x80;
    // Bits of m_uiBranchFlags2.
    static constexpr std::uint8_t kuWindLevelAssigned = 0x01;
    static constexpr std::uint8_t kuIntact = 0x02;
    static constexpr std::uint8_t kuCollisionRefreshPending = 0x04;
    static constexpr std::uint8_t kuDisplacementDeferred = 0x08;
    static constexpr std::uint8_t kuWindWeightsComputed = 0x10;
    // The full-detail skin did not fit the tree's skin budget, so no level has a skin.
    static constexpr std::uint8_t kuSkinOverBudget = 0x20;

    // Where a child query found its place on the spine: the segment ending at m_nSegment and the
    // fraction along it. Written into the details record of the attachment query when one is given.
    struct SSpineLocation
    {
        std::int32_t m_nSegment = 0;
        float m_fOffset = 0.0f;
    };

    CBranchNode();
    ~CBranchNode() override;

    // ---- Class template ----
    static std::vector<QString> ClassSeedNames();
    static void FillRecords(std::vector<SPropertyTemplate>& aRecords);
    static std::vector<int> ClassPropertyOrder();
    int GetSeedInsertIndex() const override;

    // ---- Identity ----
    // Colour of the generator in the generation editor, by its decorator, droop and skin settings.
    std::array<float, 4> GetEditorColor(const PropertyList* pGeneratorProperties) const override;
    bool LoadNodeIcon(const PropertyList* pGeneratorProperties) override;
    // "Branch" with "_Polygons", "_SubD" or "_Spine" by the skin type.
    QString GetGeometryKind(const PropertyList* pGeneratorProperties) const override;
    int GetNodeTypeCode() const override;
    bool IsBranchLike() const override;
    bool SupportsBends() const override;
    bool SupportsClickPlace() const override;
    bool CanBeHandDrawn() const override;
    // The nearest place along the spine and the turn around it under a point seen in a view.
    bool GetSurfaceCoordinates(const SVector3& vecPoint, float& fPosition, float& fAngle, int& nKind,
                               const SVector3& vecAxis1, const SVector3& vecAxis2,
                               const SVector3& vecDirection) const override;
    bool IsSubdivisionParticipant() const override;
    bool CanJoinSubdivisionCage() const override { return true; }
    bool HasFailedAttachment() const override;
    const std::vector<SCageFace>* GetCageRecords() const override;
    SSkinMesh* GetSubdivisionSkin(int nChannel) override;
    void GetSubdivisionAttributes(SVertexAttributes& attributes) const override;
    int GetWindWeightCount() const override;
    int AttachSubdivisionChild(SVector3& vecAttach, float& fRoll, float& fParentValue,
                               const SMatrix3x3& matChildFrame, float fChildRadius, float fUpper, float fLower,
                               std::vector<SCageVertex>& aRing, std::vector<std::int32_t>& aHole,
                               bool bRectangular) override;
    void ReleaseSubdivisionChild(const std::vector<std::int32_t>& aHole) override;
    // Caps and other end pieces ask these of the branch they close.
    bool IsLodRecordMarked(int nLevel) const override;
    bool HasUvDrops() const override;
    bool GetTileMaterial(int nTileU, int nTileV, std::int32_t& nMaterial, std::int32_t& nUvArea) const override;
    int GetChildMaterialRecord() const override;
    // The UV drops in a model file: "UvDrops" with one "Drop" per drop.
    void WriteExtraXml(ZelMasterXMLInterface& xml) override;
    void ReadExtraXml(ZelMasterXMLInterface& xml) override;
    int LodKind() const override;

    // ---- Reactions to properties ----
    // The generator rows of a branch by its decorator, droop, wind and texture settings; enables
    // or greys out rows along the way, so every rule that disables a row enables it elsewhere.
    bool IsPropertyVisible(ZelProperty* pProperty, const PropertyList* pGeneratorProperties, bool bHandDrawn,
                           bool bComputesVertexColors) const override;
    // "Decorator:Enabled" in a generator's branch properties.
    static bool IsDecoratorEnabled(const PropertyList* pGeneratorProperties);
    // The same rules for the node's own edit rows, read with the node's edits.
    bool IsPropertyShown(ZelProperty* pProperty) override;
    // The node's own seed rows get a button that draws a new seed.
    bool IsRandomSeedProperty(ZelProperty* pProperty) override;
    void Update() override;
    void OnPropertyAction(ZelProperty* pProperty) override;
    bool IsActionProperty(ZelProperty* pProperty) override;
    // "Wind:Edit global wind", "Hand Drawn:Convert to hand drawn" and "Hand Drawn:Fit to mesh"
    // pressed on a generator.
    bool IsGeneratorActionProperty(const ZelProperty* pProperty) const override;
    void OnGeneratorPropertyAction(ZelProperty* pProperty, CGenerator* pGenerator) override;
    void BuildToolbarGroups(std::vector<SToolbarGroup>& aGroups,
                            const std::vector<ZelProperty*>* pGeneratorProperties) override;
    // Carries the material lists and, when asked, the texture-coordinate settings from one
    // generator's properties to another's.
    void CopyAssetSettings(ZelPropertyContainer* pFrom, ZelPropertyContainer* pTo,
                           bool bWithTextureCoordinates) const override;
    void ApplyGrowthWizard(PropertyList& aGeneratorProperties, bool bFirstStyle, int nLevel) override;

    // ---- Lengths, sizes and geometry parts ----
    float GetLength() const override;
    // "Forces:Align:Style" and "Forces:Align:Amount": how far the forces turn the start frame.
    int GetForceFrameMode() const override;
    float GetForceFrameWeight() const override;
    // The radius at the start; a spine-only branch answers with its parent's.
    float GetRadius() const override;
    SMatrix3x3 GetStartFrame() const override;
    void ExpandBounds(SBox& box) const override;
    // Part 0 is the skin, part 1 the weld band.
    int GetSkinCount() const override;
    QString GetGeometryPartName(int nPart) const override;
    SSkinMesh* GetGeometryPartBuffer(int nPart, int nLod) override;
    // A stitch parent cuts the skin's base; the skin is rebuilt after every stitch change.
    bool HasStitchableGeometry() const override;
    bool GetStitchMeshes(int nLod, const SSkinMesh*& pSource, SSkinMesh*& pMesh) override;
    std::int32_t GetStitchMaterial() const override { return m_iMaterial; }
    int GetSegmentCount() const override;
    // The spine and skins a child attaches to: a split part, the reversed spine (-5) or the whole
    // branch (-1).
    void GetSegment(int nSegment, int nSpineLevel, const std::vector<SSpinePoint>*& pSamples,
                    const SSkinMesh*& pSkin, const SSkinMesh*& pWeldSkin, bool& bSkinny, bool& bBreak,
                    bool bForward) const override;
    // A spine-only branch is skinned by its parent's skin owner.
    CNode* GetSkinOwner() override;
    // The level-0 main skin (the subdivision skin of a participant).
    bool IntersectSkinRay(const SVector3& vecOrigin, const SVector3& vecDirection, float fMinDistance,
                          SMeshVertex& vertex, SMeshVertexExtra& extra, std::uint32_t uiKey, float fMaxDistance,
                          const void* pHint, std::int32_t& nTriangle) override;
    const SSkinMesh* GetSkinSearchedByRays() override;
    // The level-0 spine length measured on its points.
    float GetSpineLength() const;
    float GetSurfaceArea() const;
    // Levels of detail rank branches by their side area.
    float GetLodSize() const override { return GetSurfaceArea(); }

    // ---- Frame queries for children ----
    // Position, turned frame, distance from the tree's base and 85% of the radius at fPosition
    // along the level-0 spine; false without a spine, without a valid position, or when a mask of
    // pGenerator rejects the point.
    bool GetAttachmentFrame(float fPosition, float fAngle, int nAnchorIndex, SVector3& vecPosition,
                            SMatrix3x3& matFrame, SMatrix3x3& matParentFrame, float& fAttachValue,
                            float& fAttachRadius, void* pDetails, std::uint32_t uiSeedId, CGenerator* pGenerator,
                            bool bFlag) override;
    // Participants offer children outside the cage a place on their smoothed spine.
    bool AttachesChildrenAtTip() const override;
    bool AttachAtEnd(float fPosition, float fAngle, SVector3& vecPosition, SMatrix3x3& matFrame, float& fAttachValue,
                     std::uint32_t uiSeedId, CGenerator* pGenerator) override;
    // 85% of the spine radius at fPosition, and 85% of the second radius in fDepth.
    float GetRadiusAt(float fPosition, std::uint32_t uiSeed, float& fDepth) const override;
    bool GetFrameAt(float fPosition, float fTurn, SVector3& vecPosition, SMatrix3x3& matFrame, float& fDistance,
                    float& fRadius, SSpineLocation* pLocation, CGenerator* pGenerator);
    bool GetSubdivisionFrameAt(float fPosition, float fTurn, SVector3& vecPosition, SMatrix3x3& matFrame,
                               float& fDistance, CGenerator* pGenerator);
    // The untwisted frame at fPosition for attachments; nKind is always 16.
    bool GetAttachFrameAt(float fPosition, SVector3& vecPosition, SMatrix3x3& matFrame, int& nKind,
                          float& fRadius) const;
    // The point of a level's spine nearest to vecPoint, as an interpolated spine point.
    bool SampleSpinePoint(int nLevel, const SVector3& vecPoint, SSpinePoint& point, float& fDistance) const override;
    // The first point at or beyond fPosition on the subdivision record's smoothed spine.
    bool LocateOnSkinSpine(float fPosition, int& nBefore, int& nAt, float& fLocal) const;

    // ---- Settings in the form the skin builders read ----
    void GetUvMappingSettings(SUvMappingSettings& settings) const;

    // The radius at the start and the U span of the first skin ring; false without a spine.
    bool GetFirstRingUSpan(float& fRadius, float& fSpan) const;

    // ---- Small queries of editing tools and the model ----
    bool GetBendHandlePosition(float fFraction, SVector3& vecPosition, int nOffset) const;
    // A turn about world up by "Spine:Orientation:Roll" half-turns.
    SMatrix3x3 GetRollFrame() const;
    float GetWindCurveValue(float fX) const;
    // Freehand tools work on branches but not on decorators.
    bool CanUseFreehandTool() const;
    bool CanPaintDisplacement() const override;
    bool CanPaintFeatureVertices() const override;
    bool CanPaintColors() const override;
    // Strokes wrap around the branch and stop at its ends.
    void GetPaintWrap(bool& bWrapU, bool& bWrapV) const override;
    bool PaintsInTextureSpace() const override;
    float GetNewCurveFit() const override;
    int GetNewControlPointStyle() const override;
    float GetResampleCurveFitScalar() const override;
    int GetResampleControlPointStyle() const override;
    bool ClearHandDrawn() override;
    // The roll frame: a drawn spine is laid out turned by it, so a stroke is recorded in it too.
    void GetSurfaceFrame(SMatrix3x3& matFrame) const override;
    // Drawing a spine switches its forces off (unless bKeepForces) and drops the edits that rolled,
    // turned or moved its start, since the drawing now decides them.
    void SetHandDrawn(bool bOn, const SVector3& vecStart, const SMatrix3x3& matBasis, float fCurveFit,
                      bool bKeepForces) override;
    // Called by the collision pass: the skins lose their vertex attributes until the next compute.
    void ClearMeshVertexAttributes() override;
    // One viewport object per entry of the drawn polygon, reused while the entry count holds.
    void CreateControlPoints() override;
    void ReleaseControlPoints() override;
    // Takes the objects out of the model's list, then deletes them.
    void ForgetControlPoints();

    // ---- Export ----
    void AddGeometryBatches(IExportGeometrySink& geometry) override;
    // The export's level: the skin (with the weld band as its blend mesh) and the level's bones.
    void SubmitExportGeometry(IExportGeometrySink& geometry);
    // A decorator answers for the branch it decorates; a point before the first bone takes the
    // parent's bone at the attachment.
    std::uint32_t GetBoneIdAt(float fPosition) override;
    std::int32_t GetInheritedMaterial(int nPropertyIndex, std::int32_t& nUvArea) const override;
    // Gives every vertex of the skins the bone it moves with.
    void AssignVertexIds(const SBranchLodGeometry& record, SSkinMesh& mesh, SSkinMesh* pWeldMesh);
    // Radius times sampled length.
    float GetSizeMeasure() const override;
    CNode* GetBranchHost() override { return this; }
    float GetCollisionSize() const override;
    bool FitCollisionCapsule(SVector3& vecStart, float& fRadius, std::uint8_t& uClipped, SVector3& vecEnd,
                             float fFraction) override;
    // The level-0 spine from its start to the last point within fFractionLimit, moved back by the
    // sink depth; the radius is twice the widest covered point's.
    bool GetCollisionCapsule(SVector3& vecStart, float& fRadius, bool& bClipped, SVector3& vecEnd,
                             float fFractionLimit) const;
    bool VertexAttributesCleared() const;
    // Widens the generator's "Spine:Length:Absolute" to this node's length.
    void UpdateLengthRange();

    // ---- Bones ----
    // Cuts the level-0 spine into bones under parentBone and hangs each child from the bone it
    // sits on.
    void BuildBones(SBoneRecord& parentBone, std::uint32_t& uiNextId, float fValue, bool bFlag) override;
    void MeasureBones() override;
    bool HasBonesToMeasure() const override;

    // ---- Wind weights and vertex colours ----
    // The wind values of the application's wind mode into the record's spine points, then their
    // colours.
    void ComputeWindWeightsAndColors(SBranchLodGeometry& record);
    void ComputeVfxWindWeights(SBranchLodGeometry& record);
    void ComputeGamesWindWeights(SBranchLodGeometry& record);
    void ComputeLegacyWindWeights(SBranchLodGeometry& record);
    void ComputeLumberyardWindWeights(SBranchLodGeometry& record);
    // The per-point values of wind level l shared by the VFX and Lumberyard modes: ancestor
    // entries scaled by the length this branch adds, then the level's direction and weight.
    void WriteLevelWindWeights(std::vector<SSpinePoint>& aPoints, const SVertexAttributes& inherited, int l,
                               float fDirection, float fWeight, float fLevelLength, int nWeightCurve, float fInheritedScale) const;
    void GatherWindStatistics(SVector3& vecSum, int& nCount, std::array<float, 4>& afMaxLengths) override;
    // The wind values at fPosition along level 0; nCount receives the wind level.
    // Only the level the branch starts gains weight along it; a level it inherits is the same all
    // along, so its gain is 0.
    SVector3 GetGamesWindValue(int nLevel, float fPosition) const override;
    void GetVertexAttributesAt(SVertexAttributes& attributes, float fPosition, int nAnchorIndex,
                               std::uint32_t uiSeedId, int& nCount, bool bFlag) const override;
    int GetWindLevel() const override;
    // Shape control by "Shape Control:Style", stopped by "Spine:Length:Stop shape control".
    void GetShapeControlFlags(bool& bHas, bool& bStop, bool& bHas2,
                              const PropertyList& aGeneratorProperties) const override;
    // Empties the user's texture-tile drops.
    void ClearClassEdits() override;
    // ---- Wind wizard (CBranchNodeWindWizard.cpp) ----
    bool HasWindLevels() const override { return true; }
    bool UsesWindWeights() const override { return true; }
    // The weight of the application's wind mode: legacy, games or visual effects.
    int GetWindWeightPropertyIndex() const override;
    int GetWindCurveIndex() const override;
    int GetWindCurvePropertyIndex() const override { return R_WIND_GAMES_WEIGHT_AMOUNT; }
    int GetWindSwitchPropertyIndex() const override { return R_WIND_GAMES_WEIGHT_STYLE; }
    // The apply switch of the application's wind mode; the other modes have none to set.
    void SetWindApply(bool bApply, PropertyList& aGeneratorProperties) override;
    // Only "Spine only" branches have no skin.
    bool HasSkin(const PropertyList& aGeneratorProperties) const override;
    // The colour of every point of the list, from the vertex-colour settings or the wind colours.
    void ComputeSpineVertexColors(std::vector<SSpinePoint>& aPoints) const;
    std::array<float, 3> GetColorAt(float fPosition, int nAnchorIndex, bool bAtEnd,
                                    const SVector3& vecChildStart) const override;

    // ---- Growth along the timeline ----
    // Runs the growth pass while the timeline animates growth.
    void PostPass() override;
    // Rebuilds level 0 as the branch stands at the timeline's growth time; true when it welds.
    bool ComputeGrowthPass();
    SGrowthState GetGrowthState() const override;
    float GetGrowthTimeAt(float fLength) const override;
    bool GetGrowthFrameAt(float fPosition, float fAngle, int nAnchorIndex, SVector3& vecPosition,
                          SMatrix3x3& matFrame, SVector3& vecExtra) override;
    SBranchGrowthRecord* GetGrowthRecord() const { return m_pGrowth.get(); }
    bool IsNotYetGrown() const { return m_bNotYetGrown; }
    // Created while the timeline animates growth and freed otherwise.
    void UpdateGrowthRecord(bool bGrowing);
    // Keeps the fully grown level 0 (and how its weld band lies) for the growth pass.
    void StoreFullGrownSpine();

    // ---- Fitting hand-drawn spines into a mesh ----
    // Centres every control point in the parent's skin around it; records the undo step "Fit to mesh".
    void FitToMesh();
    bool FitPointToMesh(SVector3& vecPosition, const SMatrix3x3& matFrame, float fRadius) override;

    // ---- Freehand bends and tool queries ----
    // A bend drag: the first move after a press (bNewRecord) adds a bend record with the undo step
    // "Bend", later moves only move its target.
    void ApplyBend(float fPivot, float fGrab, const SVector3& vecGrabPoint, const SVector3& vecTarget, bool bNewRecord,
                   float fCurvature, bool bShift);
    // The same for a twist by fAngle degrees.
    void ApplyTwist(float fPivot, float fGrab, float fAngle, bool bNewRecord, float fCurvature);
    // The fraction (by points) of the spine nearest to the line through the two points.
    float NearestSpineFractionToRay(const SVector3& vecLineA, const SVector3& vecLineB) const;
    // The spine's segments between two fractions, as pairs of points.
    void GetSpineSectionSegments(float fStart, float fEnd, std::vector<SVector3>& aSegments) const;
    // Around-the-ring and along-the-branch place of a point of a paint-skin triangle.
    bool GetPaintTexCoord(int nTriangle, float fU, float fV, float& fTexU, float& fTexV,
                          float& fAspect) const override;
    // The direction from the spine at fFraction to vecPoint; answers the radius there.
    float GetSkinDirectionAt(float fFraction, const SVector3& vecPoint, SVector3& vecDirection) const;

    // ---- Manipulator handles ----
    // Six property arcs (none while hand drawn) and a marker per force entry, kept up to date by
    // UpdateManipulators while the manipulator holds the list.
    void CreateManipulators(SManipulatorHandleList& handles) override;
    void UpdateManipulators() override;
    int GetManipulatorKind() const override { return 0; }
    void BuildManipulators(SManipulatorHandleList& handles);
    void AddSpineManipulators(SManipulatorHandleList& handles, int& nIndex);
    void AddRadiusManipulators(SManipulatorHandleList& handles, int& nIndex);
    // Set while the handle list no longer matches the node (a write was refused).
    bool AreManipulatorsOutOfDate() const { return m_bManipulatorsOutOfDate; }

    // ---- Hierarchy, drawing and older files ----
    // A stitch parent follows its branch, so it is invalidated first.
    void Invalidate() override;
    // Indices of node edits in older files, which had six properties more.
    int MapLegacyTemplateIndex(int nIndex) const override;
    void CollectSpineStartPoints(std::vector<SVector3>& aPoints) override;
    // Every point of the spine.
    void GetSpinePolyline(std::vector<SVector3>& aPoints) const override;
    // The first skin vertex, its base U and the side axis of the first spine point.
    void GetSpineStartHint(SVector3& vecPosition, float& fValue, SVector3& vecDirection) const override;
    // The start position and the growth direction at the second spine point; (1, 1, 1) without a spine.
    void GetStartPointAndUp(SVector3& vecPoint, SVector3& vecUp) const override;
    // The skin shown at level 0: the subdivision skin while the node takes part in one.
    void CollectRenderParts(std::vector<SSkinMesh*>& apParts) override;
    // Only a branch cut into texture tiles submits batches itself: one per tile.
    void SubmitRenderBatches(int nKey, int nRow, int nBucket, int nBucketCount, bool bForce) override;
    // The first and last rings, and between them every few where the skin runs straight; of each
    // ring every few sides where its chords stay close to it.
    const SSkinMesh* BuildLowDetailSkin(float fTolerance, std::vector<std::uint32_t>& aIndices) const override;
    SSkinMesh* GetPaintMesh() override;
    // Overlays of one level: the spine of a "Spine only" branch, failed cage faces, vertex frames,
    // bones and hints; then the children.
    void Draw(bool bDrawChildren, int nLevel, int nMode, const SCameraView& view) override;
    // The level's skin vertices as large points with their attributes.
    void DrawVertexPoints(int nLevel);
    // The failed cage's faces, by which the depth pick finds a participant whose subdivision failed.
    void DrawForDepthPick() override;
    // Markers (the caller's display list) along the level's spine, full size around the centre of
    // the from-to span and shrinking towards its width; the colour and line width are set even
    // when disabled.
    void DrawMarkerPulse(int nLevel, bool bEnabled, float fFrom, float fTo, float fCentre, float fWidth,
                         float fSharpness, int nIgnored, std::uint32_t uiDisplayList, bool bAlternateColor);
    // Keeps one record per level; level 0 lives in the node.
    void SetLodCount(int nCount) override;

    // ---- Compute ----
    // The first pass: material, start frame, radius and the spine, then shape control and droop.
    void ComputeSpine() override;
    // The full-detail pass: runs ComputeFullGeometry.
    void BuildGeometry(std::uint8_t uState) override;
    // Level 0: its spine points, skins and bounds, and the records that go with them.
    void ComputeFullGeometry();
    // A level's spine points sampled from the node's spine with radii and wind; false when it
    // cannot be sampled, which at full detail also forgets the node's computed data.
    bool SampleSkinSpine(SBranchLodGeometry& record, float fDetail);
    // The sampling itself: rings placed along the node's spine by the length segment settings,
    // cut at breaks, stops and the trim, aligned and smoothed, and thinned where nearly straight
    // when pRecord owns aPoints.
    bool ResampleSpine(std::vector<SSpinePoint>& aPoints, SBranchLodGeometry* pRecord, float fDetail);
    // The number of length segments of a skin at a level-of-detail parameter, before the
    // "Segments:Scalar" and resolution factors; -1 when the count is out of all proportion.
    int ComputeLengthSegmentBasis(float fDetail) const;
    // Where along the spine (0 to 1) the rings fall, breaks and stops included.
    void PlaceSamplePositions(std::vector<float>& afPositions, float fDetail);
    // A participant's skin starts where the parent's smoothed cage leaves room for it.
    void TrimSubdivisionStart(std::vector<SSpinePoint>& aPoints) const;
    // Cuts the points at the freehand trim distance (styles 0 and 1) and shortens fSampledLength
    // and the record's sampled length to it.
    void ApplyTrim(std::vector<SSpinePoint>& aPoints, float& fSampledLength, SBranchLodGeometry* pRecord);
    // Decorators build their shells instead of a skin.
    void BuildDecoratorGeometry(SBranchLodGeometry& record, int nLevel);
    // A B-spline through the level-0 spine points that children of a participant follow.
    void BuildSmoothedSpine();
    // Hands level 0 to the cage as faces and control vertices.
    void BuildSubdivisionSkin();
    // Rounds the band between the parent's surface and the first ring.
    void RelaxSubdivisionSkin();
    // The structure pass's part for a participant: marks the node as one (it never welds), hands
    // back its last hole and asks a participating parent for a new one. False when the parent
    // refused the node (the failure is reported and remembered).
    bool AttachToSubdivisionParent(CNode* pParent, bool bExtension);
    // Pulls the first rings onto a parent that shapes its children's bases.
    void ConformBaseToStitchParent(SBranchLodGeometry& record);
    // Frees the levels above 0 and empties the level-0 spine and skins, keeping their storage.
    void FreeSkinBuffers();
    // Forgets the spine, levels and bounds and marks the position invalid.
    void ResetComputedData();

    // ---- Spine pass ----
    // Length from the three length settings, before size scaling and clamps.
    float ComputeLength() const;
    // The start radius from the radius settings; may invalidate the position when the parent is
    // too thin for the minimum. GetRadius answers the cached result.
    float ComputeRadius();
    // Degrees between the parent and the spine's start.
    float GetStartAngle() const;
    // The target length, or -1 when an ancestor's shape control leaves none; turns matFrame into
    // the spine's start frame and gives the roll applied (degrees).
    float ComputeSpineLength(SMatrix3x3& matFrame, float& fRoll);
    int ComputeRadialSegments(float fX, int nLevel) const;
    int GetSegmentsForSize(int nKind, float fSize) const override;
    // The "Skin:Radius:Absolute" curve at a fraction along the branch.
    float EvaluateRadiusProfile(float fPosition) const;
    void ComputeShapeControl();
    // Grows m_vSpine from the start frame under the shape settings, forces and obstruction.
    void ApplyForcesAndObstruction();
    // Shaping after the forces: "Spine:Noise:Late:*" noise across the spine (before obstacles:
    // stopped at the first sample that touched one and faded out over nLookAhead samples before
    // it), "Spine:Shape:Straightness" and "Spine:Jink:*".
    void ApplyLateNoise(float s);
    void ApplyLateNoiseBeforeObstacles(float s, int nLookAhead);
    void StraightenSpine();
    void ApplyJinks();
    // "Spine:Noise:Late:Amount" x spine length x 0.1.
    float GetLateNoiseScale() const;
    // Distance of the first skin vertex from the first sample; 0 before the first skin.
    float GetSkinBaseRadius() const;
    // False when the branch grows into the interior of its parent's crown.
    bool PassesInteriorPrune(float fThreshold, const SVector3& vecDirection) const;
    // Fills the settings from the node and lists its obstructing forces; the first, or null.
    // nMode 0: spine walk and droop; 1: start deflection.
    CForceObject* PrepareObstruction(SSpineObstruction& settings, int nMode, bool& bFailed);
    // The node's season progress in [0, 1]; uOut is always 0.
    float ComputeSeasonProgress(bool bKeepOwnOffset, std::uint8_t& uOut) const;
    float GetSeasonProgress() const override;
    // "Season:Descendant offset": what the branch adds to its descendants' season offset.
    float GetOwnOffset() const override;
    // Turns a newly placed branch's start direction away from its obstructing geometry.
    void DeflectByObstruction(const SVector3& vecPosition, const SVector3& vecSide, SVector3& vecDirection) override;
    // One collision record per spine segment up to point nCount - 1 (all of them for nCount < 0).
    void AnnotateSpine(int nCount) const;
    void SimulateDroop();
    // Replays the freehand bends and twists in force on the spine, in the order they were made.
    using CNode::ApplyFreehandBends;
    void ApplyFreehandBends();
    // The spine sampled for detail fDetail (0: full detail) into aOut, with position fractions by
    // length; false, with the position made invalid, when fewer than 2 samples remain.
    bool SampleLevelSpine(std::vector<SSpinePoint>& aOut, const std::vector<SSpinePoint>& aSource, float fDetail);
    void BuildHandDrawnSpine();
    void AlignHandDrawnRoll();
    SHandDrawnPath* GetHandDrawnPath() const { return m_pHandDrawnSpine.get(); }
    // Pairs of (position fraction, roll in turns) where the spine bends sharply enough to fork.
    void FindForkPoints(float fThreshold, float fAngleFactor, float fSpacing, float fLocality,
                        std::vector<std::pair<float, float>>& aPoints, bool bBeforeBendEdits) const;
    // Distance from vecOrigin along vecDirection to the shape-control envelope; -1 for none.
    float DistanceToShapeEnvelope(const SVector3& vecOrigin, const SVector3& vecSizePoint,
                                  const SVector3& vecDirection, float fScale, int nDepth) const;
    float GetCutFraction() const { return m_fCutFraction; }
    bool IsBroken() const { return m_bBroken; }
    float GetBreakFraction() const { return m_fBreakFraction; }
    float GetShapeControlSize() const { return m_fShapeControlSize; }
    const SVector3& GetShapeControlPosition() const { return m_vecShapeControlPos; }
    const SVector3& GetShapeControlDirection() const { return m_vecShapeControlDir; }
    bool IsShapeControlActive() const { return m_bShapeControlActive; }

    // ---- Skin ----
    // Turns the level's spine points into its main skin: rings, texture coordinates, frames and
    // triangles (and quads when wanted). fDetail is 0 at full detail.
    // pWeld, when given, stands in for the node's weld band during this call.
    void BuildSkinGeometry(SBranchLodGeometry& record, float fDetail, int nLevel, SWeldBand* pWeld = nullptr);
    // The full-detail weld band resampled to this level's ring size.
    void BuildLodRings(SWeldBand& replacement, int nLevel, float fDetail) const;
    void BuildSkinLevel(SBranchLodGeometry& record, float fDetail, int nLevel);
    // Sets or clears the record's feature-vertex flag.
    void DecideFeatureVertices(SBranchLodGeometry& record, int nLevel);
    // Ring sizes and ring vertices around the level's spine; false, leaving the level without a
    // skin, when the rings do not fit the tree's skin budget.
    bool BuildSkinRings(SBranchLodGeometry& record, float fDetail, int nLevel, const SUvMappingSettings& settings);
    // Normal, binormal and tangent of every ring vertex.
    void ComputeSkinFrames(SBranchLodGeometry& record) const;
    // V per spine point, U and V per ring vertex; outside decorator mode also the per-vertex copies
    // from the spine.
    void ComputeSkinTexCoords(SBranchLodGeometry& record, const SUvMappingSettings& settings, bool bDecorator,
                              bool bVOnly);
    // One triangle strip per band between consecutive rings.
    static void BuildTriangleStrips(SBranchLodGeometry& record);
    // Quads between consecutive rings and the triangles made from them.
    void BuildQuadIndices(SBranchLodGeometry& record) const;
    // The spine in reverse order, for children of root-like parents.
    void BuildReversedSpine(SBranchLodGeometry& record) const;
    // Geometry of level nLevel at detail fraction fDetail (level / (levels - 1)). With bMorph the
    // level above gets morph targets towards this level; bDrop removes the node from this level.
    using CNode::BuildLodGeometry;
    void BuildLodGeometry(int nLevel, float fDetail, bool bDrop, bool bMorph);
    // The model's level pass: occlusion and scales are for leaves; the second stitch pass writes no
    // morph targets.
    void BuildLodGeometry(int nLod, float fFraction, bool bCulled, const SAmbientOcclusionStats& frame, float fScale,
                          float fNextScale, bool bFirstPass) override;
    // Removes nearly straight spine points of a level.
    void OptimizeLengthSegments(SBranchLodGeometry& record, float fDetail) const;
    // Vertices around a ring at this detail fraction, at least 4.
    int ComputeSkinRadialSegments(float fDetail, int nLevel = 0) const;
    // A participant's sum of distances between its first ring, turned by the angles, and the cage.
    float MeasureRingAlignment(float fAngle, float fBaseAngle, const SSpinePoint& point, int nCount) const;
    // A ring size that puts whole texture tiles around the ring.
    int SnapSegmentCount(int nCount, const SUvMappingSettings& settings) const;
    // Blends an extension's normals along its skin.
    void SmoothExtensionNormals(SBranchLodGeometry& record) const;
    // The ring of point in skin at x in [0, 1] around it: position, frame and texture coordinates
    // blended linearly between the two vertices around x (the frame not renormalised).
    static void SampleSkinRing(const SSkinMesh& skin, const SSpinePoint& point, float x, SMeshVertex& out);
    // The spine and main skin at level nLevel of the parent's part this node grows from; both null
    // when the parent has none.
    void GetParentPart(int nLevel, const std::vector<SSpinePoint>*& pSpine, const SSkinMesh*& pSkin) const;
    // Pulls the first rings of a skin onto the stitch parent's surface, fading out over the band.
    void ShapeStitchStart(SBranchLodGeometry& record) const;
    // Pulls a ring vertex toward the ring's squash axis (row 0 of the point's frame turned by the
    // "Skin:Squash:Rotate" curve x fAngleScale degrees) by the "Skin:Squash:Amount" curve x
    // fWeight x fAmount at fPosition; false, leaving the vertex, when fAmount is not above 0.
    bool ComputeSquash(SVector3& vecVertex, float fAmount, float fAngleScale, const SVector3& vecCentre,
                       const SSpinePoint& point, float fPosition, float fWeight) const;

    // ---- Displacement and flares ----
    // Fills the settings from the displacement properties; answers the extension reach.
    float GatherDisplacementSettings(SDisplacementSettings& settings, bool bExtension, int nCallerFlag) const;
    void GatherFlareSettings(SFlareSettings& settings) const;
    void GatherShapeDisplacement(SShapeDisplacementSettings& settings) const;
    // Widens fRadius by the flares at fraction a along the spine and u around the ring.
    void ComputeFlareOffset(const SFlareSettings& settings, float a, float u, float& fRadius) const;
    // Displaces one skin vertex from its spine; a participant records the offset in entry nEntry.
    void ApplyVertexDisplacement(SMeshVertex& vertex, const SDisplacementSettings& settings,
                                 const SVertexDisplacementInput& input, const SNodeFreehandData* pFreehand,
                                 const std::vector<SSpinePoint>* pParentSpine, const SSkinMesh* pParentSkin,
                                 bool bExtension, int nEntry) const;
    // The same from a displacement map sampled by texture coordinates, once tile materials are known.
    void ApplyDisplacement(int nMaterial, SMeshVertex& vertex, const SDisplacementSettings& settings,
                           const SVertexDisplacementInput& input, const SNodeFreehandData* pFreehand,
                           const std::vector<SSpinePoint>* pParentSpine, const SSkinMesh* pParentSkin,
                           bool bExtension, int nEntry) const;

    // ---- Texture tiles ----
    // V coordinates and tile choices of a node with a texture-tile record, before its rings.
    void ApplyUvTiling(const SUvMappingSettings& settings, SBranchLodGeometry& record, int nLevel);
    // Starts a full-detail build of the tiles: no picks and no recorded aspects yet.
    void PrepareUvTiling();
    // V of the spine points as the tiling pass needs them; sets the record's tile scale.
    void ComputeVCoordinates(SBranchLodGeometry& record, const SUvMappingSettings& settings);
    // Puts a spine point on every tile boundary and gives V by tiles.
    void ResampleSpineForTiling(SBranchLodGeometry& record, int nLevel, const SUvMappingSettings& settings);
    // The aspect ratio of the next tile's material covering nCount columns; full detail draws,
    // a level of detail (bReplay) repeats what full detail drew.
    float PickTileAspect(bool bReplay, int nCount);
    // Drops spine points that lie within the tolerance of a tile boundary.
    void RemoveCrowdingRings(SBranchLodGeometry& record);
    // One render batch per texture tile of level nRow, each with its tile's material.
    void SubmitUvPatchBatches(int nKind, int nRow, int nBucket);
    SUvTileState* GetUvTileState() const { return m_pUvTileState.get(); }
    float GetVScale() const { return m_fVScale; }

    // ---- Welding to the parent ----
    // The structure pass's weld: moves the start onto the parent's skin and records the weld band;
    // on failure the node ends unwelded or removed. bUseParentRayCaster casts against the owner's
    // accelerated caster instead of its skin near the attachment.
    void WeldToParent(bool bUseParentRayCaster);
    // A trunk on the tree's root: flat rings on the ground.
    void WeldToGround();
    // The weld found purely by rays cast along the branch, for mesh parents.
    void WeldByRayCasts();
    // Whether a node whose ray-cast weld failed stays in the model.
    bool KeepAfterFailedWeld() const;
    // After a failed ray-cast weld: a node that may not stay loses its position and skins. True
    // when it stays.
    bool HandleWeldFailure();
    float ComputeWeldSpreadScale(float fAngle, float fStartAngle, float fSpread, float fLower, float fUpper,
                                 float fAdjust) const;
    float GetAngleStartEditOffset() const;
    // Welds a hand-drawn spine where it enters the parent's skin.
    void WeldHandDrawnSpine();
    void WeldHandDrawnToMesh();
    SWeldBand* GetWeldBand() const { return m_pWeld.get(); }
    SWeldBand& EnsureWeldBand();
    // The skin over the branch's base that blends into the parent (ring levels and feature levels).
    void BuildWeldSkin(SBranchLodGeometry& record);
    void BuildFeatureWeldSkin(SBranchLodGeometry& record);

    // ---- Feature vertices ----
    // Re-meshes a level's main skin by Delaunay triangulation of its unrolled rings and the user's
    // feature points. fDetail is 0 at full detail.
    void BuildFeatureSkin(SBranchLodGeometry& record, int nLevel, float fDetail);
    // Feature points of the re-meshed skin, in its parameter plane (u x W, normalised distance).
    // Mesh points consume positions of the vertex edits' deletion list from nDeletedCursor on;
    // aSeams receives the second point of each seam pair.
    void AppendFeatureMeshPoints(const SBranchLodGeometry& record, int nLevel, float fDetail, double W,
                                 const SNodeVertexEdits* pEdits, int& nDeletedCursor, std::vector<double>& aPoints,
                                 std::vector<std::uint32_t>& aSeams) const;
    void AppendPaintedFeaturePoints(float fDetail, double W, std::vector<double>& aPoints,
                                    std::vector<std::uint32_t>& aSeams) const;
    // The cutout mesh ids the node's materials may place as features; -3 stands for none.
    void CollectCutoutMeshCandidates(std::vector<int>& aOut) const;
    // The mesh level that features of level nLevel come from; -1 without a mesh.
    int ChooseFeatureMeshLod(const SMeshInfo* pMesh, int nLevel, int nOffset) const;
    bool HasFeatureMeshVertices(int nLevel) const;
    // The share of each feature mesh's vertices that is placed at this detail.
    float GetFeatureKeepFraction(float fDetail) const;


    // ---- Splits ----
    // Whether this node's skin splits into two lobes (m_nSplitParts 1 or 2).
    void DecideSplits(const SUvMappingSettings& settings);
    // Moves the level's ring vertices onto the two lobes and builds one spine per lobe.
    void BuildSplits(SBranchLodGeometry& record, const SUvMappingSettings& settings);
    int GetSplitParts() const { return m_nSplitParts; }

    // ---- State ----
    const std::vector<SSpinePoint>& GetSpine() const { return m_vSpine; }
    std::vector<SSpinePoint>& GetSpine() { return m_vSpine; }
    SBranchLodGeometry& GetLevelZero() { return m_sLod0; }
    std::vector<SBoneRecord>* GetBoneRecords() override { return &m_sLod0.m_vBones; }
    const SBranchLodGeometry& GetLevelZero() const { return m_sLod0; }
    // Level 0 or an entry of the level array; null for a level the node does not have.
    SBranchLodGeometry* GetLevel(int nLevel);
    const SBranchLodGeometry* GetLevel(int nLevel) const;
    int GetLevelCount() const;
    SSubdivisionSkin* GetSubdivisionSkin() const { return m_pSubdivision.get(); }
    SSubdivisionSkin& EnsureSubdivisionSkin();
    std::uint8_t GetBranchFlags() const { return m_uiBranchFlags; }
    std::uint8_t GetBranchFlags2() const { return m_uiBranchFlags2; }
    void SetRadius(float fRadius) { m_fRadius = fRadius; }
    // The skin's material as the spine pass resolved it.
    std::int32_t GetMaterialId() const { return m_iMaterial; }
    void SetMaterialId(std::int32_t nMaterial) { m_iMaterial = nMaterial; }
    void SetReportedLength(float fLength) { m_fReportedLength = fLength; }
    void SetLength(float fLength) { m_fLength = fLength; }
    // Where the force pass broke and stopped the branch, as fractions along it; -1 for none.
    void SetBreak(bool bBroken, float fSpot) { m_bBroken = bBroken; m_fBreakFraction = fSpot; }
    void SetCutFraction(float fStop) { m_fCutFraction = fStop; }
    bool IsTrimmed() const { return m_bTrimmed; }
    void SetBranchFlags(std::uint8_t uiFlags) { m_uiBranchFlags = uiFlags; }

    // Parameter reads with the node's edits.
    float GetFloatSetting(int nRecord) const;
    std::int32_t GetIntSetting(int nRecord) const;
    bool GetBoolSetting(int nRecord) const;

private:
    // The node's own edit property of a template record; null before it was prepared for editing.
    ZelProperty* OwnEditProperty(int nRecord);
    // The grown fraction at the timeline's time (-1 before the start) and the speed slope there.
    float ComputeGrownFraction(const SGrowthState& parent, float& fSlope);
    // Finds the weld band on the parent again from the moved start; false when a ray misses.
    bool ReweldGrowthBand(const SMatrix3x3& matNewStart, float fParentScale);
    // Wind values inherited from the wind parent at the attachment; the parent's wind level.
    int InheritWindValues(SVertexAttributes& attributes, bool bFromSkinOwner, bool bZerosWithoutParent) const;
    // A child's place on the spine for wind and colour queries: points i - 1 and i and the weight.
    bool FindSpinePair(float fPosition, int& nIndex, float& fWeight) const;
    // A setting's curve at fX; a node without a generator reads flat curves of 1.
    float SkinCurveAt(int nRecord, float fX) const;
    // V per spine point by the texture settings (bWriteV false: only the V scale).
    void ComputeSpineVCoordinates(std::vector<SSpinePoint>& aPoints, const SUvMappingSettings& settings,
                                  bool bWriteV);
    // The texture tiles of one level cut from its skins.
    void BuildUvTileMeshes(SBranchLodGeometry& record, int nLevel);
    float SharpenDisplacementNoise(int nRecord, float fNoise, float fScale) const;
    void FinishVertexDisplacement(SMeshVertex& vertex, const SDisplacementSettings& settings,
                                  const SVertexDisplacementInput& input, float m, float h,
                                  const SNodeFreehandData* pFreehand, const std::vector<SSpinePoint>* pParentSpine,
                                  const SSkinMesh* pParentSkin, bool bExtension, int nEntry) const;
    // A participant's V at its cage vertices, from level 0.
    void ComputeCageRingV();
    // An extension's first ring takes the parent's last ring, and both share its normals.
    void JoinExtensionToParent(SBranchLodGeometry& record, int nLevel);
    bool IsSpineOnly() const;
    // A curve of the node's generator at fX with the node's edit; 1 for a node outside a generator.
    float EvaluateSpineCurve(float fX, int nRecord) const;
    // Bones the level-0 spine is cut into; 0 when the node makes none of its own.
    int OwnBoneCount() const;
    // The level-0 bones, unnumbered and unlinked.
    void MeasureBoneRecords(int nBones, std::vector<SBoneRecord>& aBones) const;
    void WalkHandDrawnSpine(const std::vector<SMatrix3x3>& aRotations);
    bool PassesGeneratorMasks(CGenerator* pGenerator, const SVector3& vecPosition, const SMatrix3x3& matFrame);
    void ApplySinkAlongSecondPoint(SVector3& vecPosition) const;

    std::array<SNodeParameter, RECORD_COUNT> m_aParameters;

    // Spine
    SBranchLodGeometry m_sLod0;
    // Levels 1 and up; empty while the node has level 0 only.
    std::vector<SBranchLodGeometry> m_vLods;
    std::vector<SSpinePoint> m_vSpine;
    float m_fCutFraction = -1.0f; // where growth stopped along the spine; -1 when it did not
    float m_fLength = 0.0f;
    float m_fReportedLength = 0.0f;
    float m_fSampledLength = 0.0f;
    float m_fRadius = 0.0f;
    float m_fVScale = 1.0f;
    bool m_bBroken = false;
    // MeasureBones made the level-0 bones that the next bone pass numbers and links.
    bool m_bBonesMeasured = false;
    bool m_bTrimmed = false;
    float m_fBreakFraction = -1.0f;
    float m_fThickness = 0.0f;
    std::unique_ptr<SHandDrawnPath> m_pHandDrawnSpine;
    bool m_bShapeControlActive = false;
    bool m_bInsideShapeControl = true;

    // Welding and materials
    std::unique_ptr<SVector3> m_pWeldStart;
    std::unique_ptr<SWeldBand> m_pWeld;
    std::int32_t m_iMaterial = 0;
    std::int32_t m_iWindLevel = 0;

    // Subdivision and splits
    std::unique_ptr<SSubdivisionSkin> m_pSubdivision;
    std::unique_ptr<SUvTileState> m_pUvTileState;
    std::int16_t m_nSplitParts = 1;

    // Shape control
    float m_fShapeControlSize = 0.0f;
    SVector3 m_vecShapeControlPos;
    SVector3 m_vecShapeControlDir;
    float m_fLengthCompensation = 0.0f;

    // Manipulator handles: the manipulator's list, not owned.
    SManipulatorHandleList* m_pHandles = nullptr;
    bool m_bManipulatorsOutOfDate = false;

    // Growth
    std::unique_ptr<SBranchGrowthRecord> m_pGrowth;
    // The timeline's growth has not reached the node: it shows nothing.
    bool m_bNotYetGrown = false;

    // Skin
    SSkinMesh m_sKeptSkin;
    float m_fGrowthScale = 1.0f;
    std::int32_t m_iUvArea = -10;
    float m_fMaxRadius = 0.0f;
    std::uint8_t m_uiBranchFlags = 0;
    std::uint8_t m_uiBranchFlags2 = kuIntact;
};
