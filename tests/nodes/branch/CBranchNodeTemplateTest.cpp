/*
 * Compares the property list that a CBranchNode builds with a literal table of 280 rows and with a
 * set of separate expectations. The first test walks the table: a row's position is looked up in
 * GetPropertyOrder(), which must give the row's record number, and that number indexes
 * GetPropertyTemplates(). The record found there goes through the Expect helpers, which parse the
 * row's short texts and compare them with the record's fields and flags. The second test covers
 * what the table has no column for, such as enumeration names and special flags. The third one
 * builds the template again and creates a second node, and expects the same vector, order and
 * count.
 */
#include "nodes/branch/CBranchNode.h"

#include "framework/ZelBezierSpline.h"
#include "framework/ZelProperty.h"
#include "nodes/SPropertyTemplate.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

namespace
{
// One property as the branch's settings list it: creation position, record, key, type, default,
// variance ("-": none), range ("-": none applied, ">= a", "any", "a to b"), random stream, curves
// with their presets and what a change does.
struct SExpectedBranchProperty
{
    // Index into GetPropertyOrder(), counted from 0. The rows stand in this order, so a property
    // inserted in the middle moves the position of the rows behind it, while their record numbers
    // can stay as they are.
    int m_nPosition;
    // Index into GetPropertyTemplates(), independent of the position: Segments:Accuracy is record
    // 0 but stands at position 6, and Spine:Length:Absolute is record 3 at position 34. The
    // CBranchNode::R_ constants index the same vector.
    int m_nRecord;
    // Full path with a colon between levels, compared character by character with m_strKey. Spaces
    // count: "Segments:Length: + Relative" has one after the last colon, "Spine:Length:+ % of
    // parent" has none. The key also labels the failures of its row through SCOPED_TRACE.
    const char* m_szKey;
    // "Boolean", "Integer" or "Real". ExpectDefault() tests for the first two words and takes the
    // last branch for other text, so a misspelt type is checked as Real.
    const char* m_szType;
    // Read according to m_szType: for a Boolean "true" means true and other text means false,
    // otherwise toInt() or toFloat() is used. Those two return 0 for text they can't parse, and
    // the result flag isn't requested, so a typo here is compared as 0.
    const char* m_szDefault;
    // "0" and "-" mean different things. "0" says the property has a variance whose default is
    // zero; "-" says it has none, so the variance flag must be clear and the stored variance isn't
    // compared.
    const char* m_szVariance;
    // A lone "-" is a marker, while "-1 to 1" is a real range with a negative lower end. A row
    // marked "-" still has its bounds checked, against 0 and 1. Integer properties use the same
    // float bounds, as in "0 to 100000".
    const char* m_szRange;
    // Stream name without the "Random Seeds:" prefix, which the test adds before the lookup. Rows
    // with the same name expect the same slot, for example 0 for "Spine" and 3 for "Vertex
    // colors"; "-" expects slot -1.
    const char* m_szSeed;
    // Parts separated by semicolons, each written as "kind: preset". A row can hold one parent
    // curve and one curve of another kind, because profile, distribution, LOD and resolution
    // curves are compared with the same preset field of the record.
    const char* m_szCurves;
    // Words separated by commas and matched whole, in no fixed order. "adapt" stands for
    // kC0ReloadAll, "bar" for kB6RefreshPropertyBar and "LOD only" for kE0LightChange. With "-"
    // none of the change flags may be set.
    const char* m_szChange;
};

// clang-format off
const SExpectedBranchProperty kaExpectedBranchProperties[] = {
    {0, 71, "Hand Drawn:Convert to hand drawn", "Boolean", "false", "-", "-", "-", "-", "node, geometry, adapt"},
    {1, 170, "Hand Drawn:Fit to mesh", "Boolean", "false", "-", "-", "-", "-", "node, geometry, adapt"},
    {2, 67, "Hand Drawn:New:Control point style", "Integer", "0", "-", "-", "-", "-", "node, geometry"},
    {3, 66, "Hand Drawn:New:Curve fit", "Real", "0.75", "-", ">= 0", "-", "parent: Max", "-"},
    {4, 69, "Hand Drawn:Resample:Control point style", "Integer", "0", "-", "-", "-", "-", "node, geometry, control points"},
    {5, 68, "Hand Drawn:Resample:Curve fit scalar", "Real", "1", "-", ">= 0", "-", "parent: Max", "control points"},
    {6, 0, "Segments:Accuracy", "Integer", "50", "-", "0 to 100000", "-", "-", "node, geometry"},
    {7, 176, "Segments:Influence", "Real", "1", "-", ">= 0", "-", "parent: Max", "node, geometry"},
    {8, 258, "Segments:Scalar", "Real", "1", "-", ">= 0", "-", "parent: Max", "node, geometry"},
    {9, 225, "Segments:Length:Style", "Integer", "1", "-", "-", "Spine", "-", "node, geometry"},
    {10, 1, "Segments:Length:Absolute", "Integer", "10", "-", "0 to 100000", "-", "parent: Max; distribution: Max", "node, geometry"},
    {11, 2, "Segments:Length: + Relative", "Real", "1", "-", ">= 0", "-", "parent: Max", "node, geometry"},
    {12, 186, "Segments:Length:Relative basis", "Integer", "0", "-", "-", "Spine", "-", "node, geometry"},
    {13, 49, "Segments:Length:Weld scalar", "Real", "1", "-", ">= 0", "-", "parent: Max", "node, geometry"},
    {14, 64, "Segments:Length:Optimization", "Real", "0", "0", ">= 0", "-", "parent: Max; profile: Max", "node, geometry"},
    {15, 13, "Segments:Radial:Absolute", "Integer", "3", "-", "0 to 100000", "-", "parent: Max; profile: Max", "node, geometry"},
    {16, 14, "Segments:Radial: + Relative", "Real", "1", "-", ">= 0", "-", "parent: Max", "node, geometry"},
    {17, 257, "Segments:Radial:Relative basis", "Integer", "0", "-", "-", "Spine", "-", "node, geometry"},
    {18, 222, "Segments:Features:Mesh:Enabled", "Boolean", "false", "-", "-", "Spine", "-", "node, geometry, adapt"},
    {19, 255, "Segments:Features:Mesh:Keep chance", "Real", "1", "-", "0 to 1", "-", "parent: Max", "node, geometry"},
    {20, 243, "Segments:Features:Mesh:Scale", "Real", "1", "-", "0 to 1", "-", "parent: Max", "node, geometry"},
    {21, 218, "Segments:Features:Mesh:LOD offset", "Integer", "0", "-", "-2.4 to 2.4", "-", "parent: Max", "geometry"},
    {22, 252, "Segments:Features:Mesh:Stitching:Style", "Integer", "1", "-", "-", "Spine", "-", "node, geometry"},
    {23, 253, "Segments:Features:Mesh:Stitching:Scale U", "Real", "1", "-", "0 to 2", "-", "parent: Max", "node, geometry"},
    {24, 254, "Segments:Features:Mesh:Stitching:Scale V", "Real", "1", "-", "0 to 2", "-", "parent: Max", "node, geometry"},
    {25, 188, "Segments:Features:Freehand:Density", "Real", "1", "-", ">= 0", "-", "parent: Max", "node, geometry"},
    {26, 189, "Segments:Features:Freehand:Seed", "Integer", "15000", "15000", "0 to 30000", "Spine", "parent: Max", "node, geometry"},
    {27, 108, "Segments:Resolution:Length", "Real", "1", "-", "0 to 1", "Spine", "resolution: Resolution - standard", "node, geometry"},
    {28, 109, "Segments:Resolution:Radial", "Real", "1", "-", "0 to 1", "Spine", "resolution: Resolution - aggressive", "node, geometry"},
    {29, 244, "Segments:Resolution:Features", "Real", "1", "-", "0 to 1", "Spine", "resolution: Resolution - aggressive", "node, geometry"},
    {30, 228, "Spine:Debug", "Integer", "0", "-", "0 to 100000", "-", "-", "node, geometry"},
    {31, 274, "Spine:Style", "Integer", "0", "-", "-", "Spine", "-", "node, geometry, bar, adapt"},
    {32, 275, "Spine:Match parent:Start", "Real", "0", "0", "0 to 1", "Spine", "parent: Max; profile: Max", "node, geometry"},
    {33, 276, "Spine:Match parent:End", "Real", "1", "0", "0 to 1", "Spine", "parent: Max; profile: Max", "node, geometry"},
    {34, 3, "Spine:Length:Absolute", "Real", "20", "0", ">= 0", "Spine", "parent: Max", "node, geometry"},
    {35, 73, "Spine:Length:+ % of parent", "Real", "0.5", "0", ">= 0", "Spine", "parent: Max", "node, geometry"},
    {36, 146, "Spine:Length:+ % of radius", "Real", "0", "0", ">= 0", "Spine", "parent: Max", "node, geometry"},
    {37, 151, "Spine:Length:Match one v tile", "Boolean", "false", "-", "-", "Spine", "-", "node, geometry"},
    {38, 179, "Spine:Length:Nearest whole v tile", "Boolean", "false", "-", "-", "Spine", "-", "node, geometry"},
    {39, 128, "Spine:Length:Stop shape control", "Boolean", "false", "-", "-", "Spine", "-", "node, geometry, full recompute"},
    {40, 127, "Spine:Length:Shape scale", "Real", "1", "0", ">= 0", "Spine", "parent: Max", "node, geometry"},
    {41, 261, "Spine:Length:Clamp:Min", "Real", "0", "0", ">= 0", "Spine", "parent: Max", "node, geometry"},
    {42, 262, "Spine:Length:Clamp:Max", "Real", "0", "0", ">= 0", "Spine", "parent: Max", "node, geometry"},
    {43, 4, "Spine:Orientation:Start angle", "Real", "0", "0", "0 to 1", "Spine", "parent: Max", "node, geometry"},
    {44, 197, "Spine:Orientation:Start roll", "Real", "0", "0", "any", "Spine", "parent: Max", "node, geometry"},
    {45, 9, "Spine:Orientation:Alignment", "Real", "1", "0", "0 to 1", "Spine", "parent: Max", "node, geometry"},
    {46, 10, "Spine:Orientation:Roll", "Real", "0", "0", "-1 to 1", "Spine", "parent: Max", "node, geometry"},
    {47, 92, "Spine:Orientation:Unify", "Boolean", "false", "-", "-", "-", "-", "node, geometry, bar"},
    {48, 171, "Spine:Orientation:Weld start", "Boolean", "false", "-", "-", "-", "-", "node, geometry, bar"},
    {49, 130, "Spine:Shape:Gravity", "Real", "0", "0", "any", "Spine", "parent: Max; profile: Linear growth", "node, geometry"},
    {50, 101, "Spine:Shape:Ancestor", "Real", "0", "0", "-1 to 1", "Spine", "parent: Max; profile: Linear decay", "node, geometry"},
    {51, 99, "Spine:Shape:Straightness", "Real", "0", "0", "0 to 1", "Spine", "parent: Max", "node, geometry"},
    {52, 11, "Spine:Shape:Twist", "Real", "0", "0", "any", "Spine", "parent: Max", "node, geometry"},
    {53, 208, "Spine:Shape:Parent Curl:Up", "Real", "0", "0", "any", "Spine", "parent: Max; profile: Linear growth", "node, geometry"},
    {54, 209, "Spine:Shape:Parent Curl:Right", "Real", "0", "0", "any", "Spine", "parent: Max; profile: Linear growth", "node, geometry"},
    {55, 210, "Spine:Shape:Parent Curl:Out", "Real", "0", "0", "any", "Spine", "parent: Max; profile: Linear growth", "node, geometry"},
    {56, 213, "Spine:Shape:Zigzag:Intensity", "Real", "0", "0", "any", "Spine", "parent: Max; profile: Max", "node, geometry"},
    {57, 211, "Spine:Shape:Zigzag:Segment length:Absolute", "Real", "0", "0", "any", "Spine", "parent: Max; profile: Max", "node, geometry"},
    {58, 212, "Spine:Shape:Zigzag:Segment length:+ Relative", "Real", "1", "0", "any", "Spine", "parent: Max", "node, geometry"},
    {59, 118, "Spine:Prune:Interior", "Real", "0", "0", "0 to 1", "Spine", "parent: Max", "node, geometry"},
    {60, 119, "Spine:Prune:Up", "Real", "0", "0", "0 to 1", "Spine", "parent: Max", "node, geometry"},
    {61, 120, "Spine:Prune:Down", "Real", "0", "0", "0 to 1", "Spine", "parent: Max", "node, geometry"},
    {62, 161, "Spine:Prune:General", "Real", "0", "0", "0 to 1", "Spine", "parent: Max", "node, geometry"},
    {63, 129, "Spine:Prune:Ground", "Boolean", "false", "-", "-", "Spine", "-", "node, geometry"},
    {64, 166, "Spine:Path:Amount", "Real", "0", "0", ">= 0", "Spine", "parent: Max; profile: Half", "node, geometry"},
    {65, 169, "Spine:Path:Twist", "Real", "0", "0", ">= 0", "Spine", "parent: Max; profile: Half", "node, geometry"},
    {66, 167, "Spine:Path:Length", "Real", "5", "0", ">= 0", "Spine", "parent: Max", "node, geometry"},
    {67, 168, "Spine:Path:Offset", "Real", "0", "0", "any", "Spine", "parent: Max", "node, geometry"},
    {68, 93, "Spine:Noise:Early:Amount", "Real", "0", "0", ">= 0", "Spine", "parent: Max; profile: Linear growth", "node, geometry"},
    {69, 94, "Spine:Noise:Early:Turbulence", "Real", "0.5", "0", ">= 0", "Spine", "parent: Max", "node, geometry"},
    {70, 95, "Spine:Noise:Early:Threshold", "Real", "0.5", "0", ">= 0", "Spine", "parent: Max", "node, geometry"},
    {71, 96, "Spine:Noise:Late:Amount", "Real", "0", "0", ">= 0", "Spine", "parent: Max; profile: Linear growth", "node, geometry"},
    {72, 97, "Spine:Noise:Late:Turbulence", "Real", "0.5", "0", ">= 0", "Spine", "parent: Max", "node, geometry"},
    {73, 98, "Spine:Noise:Late:Smooth", "Real", "0", "0", "0 to 1", "Spine", "parent: Max", "node, geometry"},
    {74, 100, "Spine:Noise:Seed", "Integer", "15000", "15000", "0 to 30000", "Spine", "parent: Max", "node, geometry"},
    {75, 180, "Spine:Jink:Amount", "Real", "0", "0", "0 to 1", "Spine", "parent: Max; profile: Max", "node, geometry"},
    {76, 181, "Spine:Jink:Absolute", "Integer", "2", "0", "0 to 100000", "Spine", "parent: Max; profile: Max", "node, geometry"},
    {77, 182, "Spine:Jink:+ Relative", "Real", "0.1", "0", ">= 0", "Spine", "parent: Max", "node, geometry"},
    {78, 183, "Spine:Jink:Uniformity", "Real", "0.1", "0", "0 to 1", "Spine", "parent: Max", "node, geometry"},
    {79, 184, "Spine:Jink:Seed", "Integer", "15000", "15000", "0 to 30000", "Spine", "parent: Max", "node, geometry"},
    {80, 6, "Spine:Break:Broken", "Boolean", "false", "-", "-", "-", "-", "node, geometry"},
    {81, 5, "Spine:Break:Chance", "Real", "0", "0", "0 to 1", "Spine", "parent: Droop", "node, geometry"},
    {82, 7, "Spine:Break:Spot", "Real", "0.5", "0.25", "0 to 1", "Spine", "parent: Max", "node, geometry"},
    {83, 8, "Spine:Break:Seed", "Integer", "15000", "15000", "0 to 30000", "Spine", "parent: Max", "node, geometry"},
    {84, 263, "Spine:Droop:Enabled", "Boolean", "false", "-", "-", "Spine", "-", "node, geometry"},
    {85, 277, "Spine:Droop:Style", "Integer", "1", "-", "-", "Spine", "-", "node, geometry"},
    {86, 264, "Spine:Droop:Amount", "Real", "0", "0", ">= 0", "Spine", "parent: Max; profile: Max", "node, geometry"},
    {87, 265, "Spine:Droop:Friction", "Real", "0.75", "0", "0 to 1", "Spine", "parent: Max; profile: Max", "node, geometry"},
    {88, 266, "Spine:Droop:Stiffness", "Real", "0", "0", "0 to 1", "Spine", "parent: Max; profile: Max", "node, geometry"},
    {89, 267, "Spine:Droop:Iterations", "Integer", "50", "0", "0 to 100000", "Spine", "parent: Max", "node, geometry"},
    {90, 268, "Spine:Droop:Resolve steps", "Integer", "10", "0", "0 to 100000", "Spine", "parent: Max", "node, geometry"},
    {91, 269, "Spine:Droop:Self-collide", "Boolean", "false", "-", "-", "Spine", "-", "node, geometry"},
    {92, 270, "Spine:Droop:Pin:Start", "Boolean", "true", "-", "-", "Spine", "-", "node, geometry"},
    {93, 271, "Spine:Droop:Pin:End", "Boolean", "true", "-", "-", "Spine", "-", "node, geometry"},
    {94, 272, "Spine:Droop:Pin:Hand-drawn", "Boolean", "true", "-", "-", "Spine", "-", "node, geometry"},
    {95, 273, "Spine:Droop:Pin:Additional", "Integer", "0", "0", "0 to 100000", "Spine", "parent: Max; distribution: Max", "node, geometry"},
    {96, 122, "Shape Control:Style", "Integer", "0", "-", "-", "Spine", "-", "node, geometry, bar, adapt"},
    {97, 123, "Shape Control:Position", "Real", "0.75", "0.05", "any", "Branch", "parent: Max", "node, geometry"},
    {98, 163, "Shape Control:Distribution style", "Integer", "1", "-", "-", "Spine", "-", "node, geometry, bar, adapt"},
    {99, 126, "Shape Control:Distribution", "Real", "0.75", "-", "0 to 1", "Branch", "parent: Max", "node, geometry"},
    {100, 124, "Shape Control:Size:Absolute", "Real", "0", "0.05", ">= 0", "Branch", "parent: Max; profile: Max", "node, geometry"},
    {101, 125, "Shape Control:Size:+ % of size", "Real", "1.5", "0", ">= 0", "Branch", "parent: Max", "node, geometry"},
    {102, 12, "Skin:Type", "Integer", "0", "-", "-", "-", "-", "node, geometry, bar, adapt"},
    {103, 137, "Skin:Visibility", "Real", "1", "-", "0 to 1", "-", "parent: Max", "node, geometry"},
    {104, 15, "Skin:Radius:Absolute", "Real", "0", "0", ">= 0", "Branch", "parent: Max; profile: Linear decay", "node, geometry"},
    {105, 16, "Skin:Radius:+ % of parent", "Real", "0.75", "0.05", ">= 0", "Branch", "parent: Max", "node, geometry"},
    {106, 143, "Skin:Radius:Clamp to parent", "Boolean", "false", "-", "-", "-", "-", "node, geometry"},
    {107, 144, "Skin:Radius:Length compensation", "Real", "1", "0", ">= 0", "Branch", "parent: Max", "node, geometry"},
    {108, 145, "Skin:Radius:Length kill ratio", "Real", "500", "0", ">= 0", "Branch", "parent: Max", "node, geometry"},
    {109, 259, "Skin:Radius:Clamp:Min", "Real", "0", "0", ">= 0", "Branch", "parent: Max", "node, geometry"},
    {110, 260, "Skin:Radius:Clamp:Max", "Real", "0", "0", ">= 0", "Branch", "parent: Max", "node, geometry"},
    {111, 17, "Skin:Light seam reduction", "Real", "0", "0", "0 to 1", "Branch", "parent: Max; profile: Max", "geometry"},
    {112, 72, "Skin:Roll", "Real", "0", "0", "-1 to 1", "Branch", "parent: Max", "geometry"},
    {113, 121, "Skin:Smooth", "Real", "0", "0", "0 to 1", "Branch", "parent: Max", "geometry"},
    {114, 46, "Skin:Welding:Enabled", "Boolean", "false", "-", "-", "-", "-", "node, geometry, bar"},
    {115, 247, "Skin:Welding:Allow", "Real", "1", "-", ">= 0", "-", "parent: Max", "node, geometry"},
    {116, 172, "Skin:Welding:Keep failed", "Boolean", "false", "-", "-", "-", "-", "node, geometry, bar"},
    {117, 173, "Skin:Welding:Force ray casts", "Boolean", "false", "-", "-", "-", "-", "node, geometry, bar"},
    {118, 79, "Skin:Welding:Offset", "Real", "1", "0", ">= 0", "Welding", "parent: Max", "node, geometry"},
    {119, 278, "Skin:Welding:Spread:Start angle adjust", "Real", "0", "0", ">= 0", "Welding", "parent: Max; profile: Linear growth", "node, geometry"},
    {120, 80, "Skin:Welding:Spread:Amount", "Real", "0.1", "0", ">= 0", "Welding", "parent: Max; profile: Linear decay", "node, geometry"},
    {121, 81, "Skin:Welding:Spread:Upper scale", "Real", "0.25", "0", ">= 0", "Welding", "parent: Max", "node, geometry"},
    {122, 82, "Skin:Welding:Spread:Lower scale", "Real", "0.25", "0", ">= 0", "Welding", "parent: Max", "node, geometry"},
    {123, 83, "Skin:Welding:Blend:Texture", "Real", "0.75", "0", "0 to 5", "Welding", "parent: Max", "node, geometry"},
    {124, 246, "Skin:Welding:Blend:Texture scale", "Real", "1", "0", "0 to 1", "Welding", "parent: Max", "node, geometry"},
    {125, 131, "Skin:Welding:Blend:Contrast", "Real", "5", "0", ">= 0", "Welding", "parent: Max", "node, geometry"},
    {126, 132, "Skin:Welding:Blend:Noise", "Real", "3", "0", ">= 0", "Welding", "parent: Max", "node, geometry"},
    {127, 84, "Skin:Welding:Blend:Lighting", "Real", "0", "-", "0 to 1", "-", "profile: Exp decay", "geometry"},
    {128, 103, "Skin:Subdivision:Relax scale", "Real", "1", "0", "0 to 1", "Branch", "parent: Max; profile: Exp decay", "node, geometry"},
    {129, 102, "Skin:Subdivision:Smooth", "Real", "0.5", "0.05", ">= 0", "Branch", "parent: Max", "node, geometry"},
    {130, 104, "Skin:Subdivision:Texture density", "Real", "1", "0", ">= 0", "-", "parent: Max", "node, geometry"},
    {131, 50, "Skin:Subdivision:Upper spread", "Real", "2", "0", ">= 0", "Welding", "parent: Max", "node, geometry"},
    {132, 51, "Skin:Subdivision:Lower spread", "Real", "2", "0", ">= 0", "Welding", "parent: Max", "node, geometry"},
    {133, 48, "Skin:Intersection:Texture Blend:Enabled", "Boolean", "true", "-", "-", "-", "-", "geometry"},
    {134, 47, "Skin:Intersection:Texture Blend:Pull", "Real", "0.2", "0", "0 to 1", "-", "parent: Max", "node, geometry"},
    {135, 74, "Skin:Intersection:Texture Blend:Offset", "Real", "0", "0", "-2 to 0.5", "-", "parent: Max", "node, geometry"},
    {136, 141, "Skin:Squash:Amount", "Real", "0", "0", "0 to 1", "Branch", "parent: Max; profile: Max", "node, geometry"},
    {137, 142, "Skin:Squash:Rotate", "Real", "0", "0", "any", "Branch", "parent: Max; profile: Max", "node, geometry"},
    {138, 110, "Skin:Splits:Chance", "Real", "0", "0", "0 to 1", "Spine", "parent: Max", "node, geometry"},
    {139, 111, "Skin:Splits:Blend", "Real", "1", "-", "0 to 1", "Branch", "profile: Linear growth", "node, geometry"},
    {140, 114, "Skin:Splits:Balance", "Real", "0.5", "0", "0 to 1", "Spine", "parent: Max", "node, geometry"},
    {141, 115, "Skin:Splits:Seed", "Integer", "15000", "15000", "0 to 30000", "Spine", "parent: Max", "node, geometry"},
    {142, 112, "Skin:Splits:Spread 1", "Real", "0", "0", "0 to 1", "Spine", "parent: Max", "node, geometry"},
    {143, 113, "Skin:Splits:Spread 2", "Real", "0", "0", "0 to 1", "Spine", "parent: Max", "node, geometry"},
    {144, 216, "Skin:Splits:Expand:Side 1", "Real", "0", "0", ">= 0", "Spine", "parent: Max", "node, geometry"},
    {145, 217, "Skin:Splits:Expand:Side 2", "Real", "0", "0", ">= 0", "Spine", "parent: Max", "node, geometry"},
    {146, 116, "Skin:Splits:Smooth:Inner", "Real", "0.25", "0", "0 to 1", "Spine", "parent: Max", "node, geometry"},
    {147, 117, "Skin:Splits:Smooth:Outer", "Real", "0.5", "0", "0 to 1", "Spine", "parent: Max", "node, geometry"},
    {148, 248, "Extensions:Spine:Length scale", "Real", "1", "0", ">= 0", "Spine", "parent: Max", "node, geometry"},
    {149, 249, "Extensions:Spine:Spread", "Real", "0", "0", ">= 0", "Spine", "parent: Max; profile: Linear growth", "node, geometry"},
    {150, 250, "Extensions:Skin:Radius", "Real", "0", "0", ">= 0", "Branch", "parent: Max; profile: Max", "node, geometry"},
    {151, 251, "Extensions:Skin:Normal smooth", "Real", "0", "0", ">= 0", "Branch", "parent: Max; profile: Linear decay", "node, geometry"},
    {152, 256, "Extensions:Skin:Displacement scale", "Real", "1", "0", ">= 0", "Spine", "parent: Max", "node, geometry"},
    {153, 158, "UV Mapping:Style", "Integer", "0", "-", "-", "-", "-", "node, geometry"},
    {154, 133, "UV Mapping:V:Override V coords for extensions", "Integer", "0", "-", "-", "Spine", "-", "node, geometry, adapt"},
    {155, 19, "UV Mapping:U:Absolute", "Integer", "1", "0", "any", "Branch", "parent: Max", "node, geometry"},
    {156, 20, "UV Mapping:U:+ Relative", "Real", "1", "0", "any", "Branch", "parent: Max", "node, geometry"},
    {157, 21, "UV Mapping:U:Offset", "Real", "0", "1", "any", "Branch", "parent: Max", "node, geometry"},
    {158, 164, "UV Mapping:U:Fractional:Enable", "Boolean", "false", "-", "-", "-", "-", "node, geometry, bar, adapt"},
    {159, 187, "UV Mapping:U:Fractional:Auto", "Boolean", "false", "-", "-", "-", "-", "node, geometry, bar, adapt"},
    {160, 165, "UV Mapping:U:Fractional:Value", "Real", "1", "0", "any", "Branch", "parent: Max", "node, geometry"},
    {161, 22, "UV Mapping:U:Twist:Amount", "Real", "0", "0", "any", "Branch", "parent: Max", "node, geometry"},
    {162, 23, "UV Mapping:U:Twist:Random flip", "Boolean", "true", "-", "-", "-", "-", "node, geometry"},
    {163, 24, "UV Mapping:V:Style", "Integer", "1", "-", "-", "-", "-", "node, geometry"},
    {164, 25, "UV Mapping:V:Anchor", "Integer", "0", "-", "-", "-", "-", "node, geometry"},
    {165, 26, "UV Mapping:V:Scale", "Real", "1", "0", "any", "Branch", "parent: Max", "node, geometry"},
    {166, 224, "UV Mapping:V:Skew correction", "Real", "0", "0", "0 to 1", "Branch", "parent: Max; profile: Max", "node, geometry"},
    {167, 185, "UV Mapping:V:Pinch", "Real", "0", "0", "any", "Branch", "parent: Max", "node, geometry"},
    {168, 27, "UV Mapping:V:Offset", "Real", "0", "1", "any", "Branch", "parent: Max", "node, geometry"},
    {169, 177, "UV Mapping:Tiling:Style", "Integer", "0", "-", "-", "-", "-", "node, geometry, adapt"},
    {170, 220, "UV Mapping:Tiling:Optimize segments", "Boolean", "true", "-", "-", "-", "-", "node, geometry"},
    {171, 221, "UV Mapping:Tiling:V tolerance", "Real", "0.025", "0", "0 to 0.25", "Branch", "parent: Max", "node, geometry"},
    {172, 178, "UV Mapping:Tiling:Seed", "Integer", "15000", "15000", "0 to 30000", "Branch", "parent: Max", "geometry"},
    {173, 18, "Materials:Branch", "Integer", "0", "-", "-", "Branch", "-", "node, geometry"},
    {174, 159, "Materials:Extension", "Integer", "0", "-", "-", "Branch", "-", "node, geometry"},
    {175, 28, "Displacement:Amount", "Real", "0.5", "0", "any", "Branch", "parent: Max; profile: Max", "geometry"},
    {176, 226, "Displacement:Length amount", "Real", "0", "0", "any", "Branch", "parent: Max; profile: Max", "geometry"},
    {177, 139, "Displacement:Sharpness", "Real", "0.5", "-", "0 to 1", "Branch", "profile: Linear growth", "geometry"},
    {178, 29, "Displacement:Source", "Integer", "0", "-", "-", "-", "-", "node, geometry"},
    {179, 30, "Displacement:Mapping", "Integer", "0", "-", "-", "-", "-", "geometry"},
    {180, 31, "Displacement:U scale", "Real", "1", "0", ">= 0", "Branch", "parent: Max", "geometry"},
    {181, 32, "Displacement:V scale", "Real", "1", "0", ">= 0", "Branch", "parent: Max", "geometry"},
    {182, 35, "Displacement:Seed", "Integer", "15000", "15000", "0 to 30000", "Branch", "parent: Max", "geometry"},
    {183, 33, "Displacement:Fine:Amount", "Real", "0", "0", "any", "Branch", "parent: Max; profile: Max", "geometry"},
    {184, 140, "Displacement:Fine:Sharpness", "Real", "0.5", "-", "0 to 1", "Branch", "profile: Linear growth", "geometry"},
    {185, 34, "Displacement:Fine:Scale", "Real", "1", "0", ">= 0", "Branch", "parent: Max", "geometry"},
    {186, 36, "Displacement:Shape:Amount", "Real", "0", "0", ">= 0", "Branch", "parent: Max; profile: Linear decay", "geometry"},
    {187, 37, "Displacement:Shape:Twist", "Real", "0", "0", ">= 0", "Branch", "parent: Max", "geometry"},
    {188, 38, "Displacement:Shape:Scale", "Real", "2", "0", ">= 0", "Branch", "parent: Max", "geometry"},
    {189, 39, "Displacement:Shape:Seed", "Integer", "15000", "15000", "0 to 30000", "Branch", "parent: Max", "geometry"},
    {190, 41, "Displacement:Flares:Radius", "Real", "0.5", "0", ">= 0", "Branch", "parent: Max", "geometry"},
    {191, 40, "Displacement:Flares:Noise scale", "Real", "1", "0", ">= 0", "Branch", "parent: Max; profile: Max", "geometry"},
    {192, 42, "Displacement:Flares:Height", "Real", "0.25", "0", "0 to 1", "Branch", "parent: Max; profile: Exp decay", "geometry"},
    {193, 43, "Displacement:Flares:Pinch", "Real", "0.5", "0", "0 to 1", "Branch", "parent: Max; profile: Max", "geometry"},
    {194, 44, "Displacement:Flares:Angle", "Real", "0", "0", "any", "Branch", "parent: Max; profile: Max", "geometry"},
    {195, 45, "Displacement:Flares:Seed", "Integer", "15000", "15000", "0 to 30000", "Branch", "parent: Max", "geometry"},
    {196, 150, "Dynamic LOD:Weight", "Real", "1", "0", ">= 0", "LOD", "parent: Max", "node"},
    {197, 65, "Dynamic LOD:Optimization", "Real", "0", "0", ">= 0", "LOD", "parent: Max; LOD: Linear growth", "node, geometry, LOD only"},
    {198, 53, "Dynamic LOD:Length segments", "Real", "1", "-", "0 to 1", "-", "LOD: Max", "node, geometry, LOD only"},
    {199, 54, "Dynamic LOD:Radial segments", "Real", "1", "-", "0 to 1", "-", "LOD: Max", "node, geometry, LOD only"},
    {200, 245, "Dynamic LOD:Features", "Real", "1", "-", "0 to 1", "-", "LOD: Max", "node, geometry, LOD only"},
    {201, 55, "Wind:Apply", "Boolean", "false", "-", "-", "-", "-", "node, geometry"},
    {202, 215, "Wind:Weight:Style", "Integer", "0", "-", "-", "-", "-", "node, geometry, bar, adapt"},
    {203, 56, "Wind:Weight", "Real", "1", "0", "any", "Spine", "parent: Max; profile: Exp growth", "node, geometry"},
    {204, 214, "Wind:Weight:Amount", "Real", "0", "0", ">= 0", "Spine", "parent: Max; profile: Linear growth", "node, geometry"},
    {205, 162, "Wind:Inherited weight scale", "Real", "1", "0", ">= 0", "Spine", "parent: Max", "node, geometry"},
    {206, 138, "Wind:Level offset", "Integer", "0", "-", "0 to 4", "Spine", "-", "node, geometry"},
    {207, 57, "Wind:Offset", "Real", "0", "1", "-1 to 1", "Spine", "parent: Max", "node, geometry"},
    {208, 58, "Wind:Rotation", "Real", "0", "1", "any", "Spine", "parent: Max", "node, geometry"},
    {209, 70, "Wind:Edit global wind", "Boolean", "false", "-", "-", "-", "-", "node, geometry"},
    {210, 229, "Wind:VFX:Apply", "Boolean", "false", "-", "-", "-", "-", "node, geometry"},
    {211, 230, "Wind:VFX:Weight", "Real", "1", "0", "any", "Spine", "parent: Max; profile: Exp growth", "node, geometry"},
    {212, 231, "Wind:VFX:Inherited weight scale", "Real", "1", "0", ">= 0", "Spine", "parent: Max", "node, geometry"},
    {213, 232, "Wind:VFX:Level offset", "Integer", "0", "-", "0 to 4", "Spine", "-", "node, geometry"},
    {214, 233, "Wind:Games:Apply", "Boolean", "false", "-", "-", "-", "-", "node, geometry"},
    {215, 234, "Wind:Games:Weight:Style", "Integer", "0", "-", "-", "-", "-", "node, geometry, bar, adapt"},
    {216, 235, "Wind:Games:Weight:Value", "Real", "1", "0", "any", "Spine", "parent: Max; profile: Exp growth", "node, geometry"},
    {217, 236, "Wind:Games:Weight:Amount", "Real", "1", "0", "any", "Spine", "parent: Max; profile: Exp growth", "node, geometry"},
    {218, 237, "Wind:Games:Level offset", "Integer", "0", "-", "0 to 4", "Spine", "-", "node, geometry"},
    {219, 238, "Wind:Legacy UE4/Quorvel:Apply", "Boolean", "false", "-", "-", "-", "-", "node, geometry"},
    {220, 239, "Wind:Legacy UE4/Quorvel:Weight", "Real", "1", "0", "any", "Spine", "parent: Max; profile: Exp growth", "node, geometry"},
    {221, 240, "Wind:Legacy UE4/Quorvel:Rotation", "Real", "0", "1", "any", "Spine", "parent: Max", "node, geometry"},
    {222, 241, "Wind:Lumberyard:Apply", "Boolean", "false", "-", "-", "-", "-", "node, geometry"},
    {223, 242, "Wind:Lumberyard:Weight", "Real", "1", "0", "any", "Spine", "parent: Max; profile: Exp growth", "node, geometry"},
    {224, 105, "Season:Start offset", "Real", "0", "0.05", "-0.25 to 0.25", "Branch", "parent: Max", "geometry"},
    {225, 106, "Season:Time scale", "Real", "1", "0.05", "0 to 1", "Branch", "parent: Max; profile: Linear growth", "geometry"},
    {226, 107, "Season:Descendant offset", "Real", "0", "0", "0 to 2", "Branch", "parent: Max", "geometry"},
    {227, 279, "Season:Gravity", "Real", "0", "0", "0 to 1", "Branch", "parent: Max; profile: Linear growth", "node, geometry"},
    {228, 75, "Growth:Speed scale", "Real", "1", "0", ">= 0", "Branch", "parent: Max; profile: Linear growth", "node, geometry, full recompute"},
    {229, 227, "Growth:Radius style", "Integer", "0", "-", "-", "-", "-", "node, geometry, full recompute, bar"},
    {230, 76, "Growth:Radius", "Real", "0", "-", ">= 0", "Branch", "profile: Linear growth", "node, geometry, full recompute"},
    {231, 78, "Growth:Smoothing", "Real", "0", "0", "0 to 1", "Branch", "parent: Max", "node, geometry, full recompute"},
    {232, 175, "Growth:Unfurl", "Real", "0", "0", "0 to 1", "Branch", "parent: Max; profile: Exp decay", "node, geometry, full recompute"},
    {233, 174, "Growth:Allow extension control", "Boolean", "false", "-", "-", "Spine", "-", "node, geometry"},
    {234, 86, "Growth:Timing:Style", "Integer", "0", "-", "-", "Branch", "-", "node, geometry, full recompute, bar"},
    {235, 85, "Growth:Timing:Start %", "Real", "1", "0", "0 to 1", "Branch", "parent: Max", "node, geometry, full recompute"},
    {236, 87, "Growth:Timing:Offset", "Integer", "0", "0", "0 to 100000", "Branch", "parent: Max", "node, geometry, full recompute"},
    {237, 77, "Growth:Noise:Wobble:Amount", "Real", "0.1", "0", "0 to 1", "Branch", "parent: Max; profile: Exp decay", "node, geometry, full recompute"},
    {238, 88, "Growth:Noise:Wobble:Frequency", "Real", "1", "0", ">= 0", "Spine", "parent: Max", "node, geometry, full recompute"},
    {239, 148, "Growth:Noise:Speed:Amount", "Real", "0.5", "0", ">= 0", "Branch", "parent: Max; profile: Exp decay", "node, geometry, full recompute"},
    {240, 149, "Growth:Noise:Speed:Frequency", "Real", "1", "0", ">= 0", "Spine", "parent: Max", "node, geometry, full recompute"},
    {241, 147, "Growth:Noise:Seed", "Integer", "15000", "15000", "0 to 30000", "Spine", "parent: Max", "node, geometry, full recompute"},
    {242, 90, "Growth:Mapping:Animate texture", "Boolean", "true", "-", "-", "-", "-", "node, geometry, full recompute, bar"},
    {243, 89, "Growth:Mapping:Animate displacement", "Boolean", "false", "-", "-", "-", "-", "node, geometry, full recompute, bar"},
    {244, 59, "Physics:Bone style", "Integer", "0", "-", "-", "-", "-", "node, geometry, bar, adapt"},
    {245, 52, "Physics:Bones", "Integer", "1", "0", "0 to 100000", "-", "parent: Max; distribution: Max", "node, geometry"},
    {246, 62, "Physics:Radius scalar", "Real", "1", "-", ">= 0.001", "-", "parent: Max; profile: Max", "geometry"},
    {247, 63, "Physics:Length scalar", "Real", "1", "-", "0 to 1", "-", "parent: Max", "geometry"},
    {248, 61, "Physics:Density", "Real", "1", "0.1", ">= 0", "Spine", "parent: Max; profile: Max", "geometry"},
    {249, 60, "Physics:Breakable chance", "Real", "0", "0", "0 to 1", "-", "parent: Max; profile: Min", "geometry"},
    {250, 152, "Vertex Color:Red:Style", "Integer", "1", "-", "-", "-", "-", "node, geometry, adapt"},
    {251, 153, "Vertex Color:Red:Value", "Real", "0", "0", "any", "Vertex colors", "parent: Max; profile: Max", "node, geometry"},
    {252, 154, "Vertex Color:Green:Style", "Integer", "1", "-", "-", "-", "-", "node, geometry, adapt"},
    {253, 155, "Vertex Color:Green:Value", "Real", "0", "0", "any", "Vertex colors", "parent: Max; profile: Max", "node, geometry"},
    {254, 156, "Vertex Color:Blue:Style", "Integer", "1", "-", "-", "-", "-", "node, geometry, adapt"},
    {255, 157, "Vertex Color:Blue:Value", "Real", "0", "0", "any", "Vertex colors", "parent: Max; profile: Max", "node, geometry"},
    {256, 160, "Vertex Color:Hidden Green:Value", "Real", "0.5", "0.5", "0 to 1", "Vertex colors", "parent: Max", "node, geometry"},
    {257, 91, "Lightmap:Weight", "Real", "1", "0", ">= 0", "Branch", "parent: Max; distribution: Droop", "-"},
    {258, 134, "Decorator:Enabled", "Boolean", "false", "-", "-", "Spine", "-", "node, geometry"},
    {259, 223, "Decorator:Extension style", "Integer", "0", "-", "-", "Spine", "-", "node, geometry"},
    {260, 135, "Decorator:Position", "Real", "0.5", "0.25", "0 to 1", "Spine", "parent: Max", "node, geometry"},
    {261, 136, "Decorator:Scale", "Real", "1.05", "0", "1 to 2", "Spine", "parent: Max; profile: Max", "node, geometry"},
    {262, 206, "Forces:Align:Style", "Integer", "1", "-", "-", "Spine", "-", "node, geometry, bar"},
    {263, 205, "Forces:Align:Amount", "Real", "1", "0", "0 to 1", "Spine", "parent: Max", "node, geometry"},
    {264, 190, "Forces:Obstruction:Max iterations", "Integer", "30", "0", "0 to 100000", "Spine", "parent: Max", "node, geometry"},
    {265, 191, "Forces:Obstruction:Deflection limit", "Real", "0.5", "0", "0 to 1", "Spine", "parent: Max", "node, geometry"},
    {266, 192, "Forces:Obstruction:Tolerance", "Real", "0.1", "0", "0 to 1", "Spine", "parent: Max", "node, geometry"},
    {267, 194, "Forces:Obstruction:Look ahead", "Integer", "2", "0", "0 to 100000", "Spine", "parent: Max", "node, geometry"},
    {268, 198, "Forces:Obstruction:Hit backfaces", "Boolean", "true", "-", "-", "Spine", "-", "node, geometry"},
    {269, 195, "Forces:Obstruction:Follow:Strength", "Real", "0", "0", ">= 0", "Spine", "parent: Max", "node, geometry"},
    {270, 196, "Forces:Obstruction:Follow:Angle", "Real", "0", "0", "any", "Spine", "parent: Max", "node, geometry"},
    {271, 202, "Forces:Obstruction:Bounce:Chance", "Real", "0", "0", "0 to 1", "Spine", "parent: Max; profile: Max", "node, geometry"},
    {272, 203, "Forces:Obstruction:Bounce:Strength", "Real", "0.5", "0", ">= 0", "Spine", "parent: Max; profile: Max", "node, geometry"},
    {273, 219, "Forces:Obstruction:Bounce:Recovery", "Real", "1", "0", ">= 0", "Spine", "parent: Max; profile: Max", "node, geometry"},
    {274, 204, "Forces:Obstruction:Bounce:Variation", "Real", "0.5", "0", "0 to 1", "Spine", "parent: Max", "node, geometry"},
    {275, 199, "Forces:Obstruction:Follow:Noise:Amount", "Real", "0", "0", ">= 0", "Spine", "parent: Max; profile: Linear growth", "node, geometry"},
    {276, 200, "Forces:Obstruction:Follow:Noise:Turbulence", "Real", "0.5", "0", ">= 0", "Spine", "parent: Max; profile: Max", "node, geometry"},
    {277, 201, "Forces:Obstruction:Follow:Noise:Seed", "Integer", "15000", "15000", "0 to 30000", "Spine", "parent: Max", "node, geometry"},
    {278, 193, "Forces:Obstruction:Give up action", "Integer", "4", "-", "-", "Spine", "-", "node, geometry"},
    {279, 207, "Forces:Obstruction:Keep action", "Integer", "0", "-", "-", "Spine", "-", "node, geometry"},
};
// clang-format on

int PresetNumber(const QString& strName)
{
    // Turns a preset name back into its number by asking for the name of one number after another.
    // Searching by name keeps the table readable and free of preset numbers, so renumbering the
    // presets needs no edit in the rows, whereas renaming one does.
    for (int n = 0; n < ZelBezierSpline::c_nPresetCount; ++n)
    {
        // The match is exact, including case and inner spaces, so callers trim the text first. If
        // two presets had the same name, the lower number would be returned.
        if (QString::fromStdString(GetCurvePresetName(n)) == strName)
            return n;
    }
    // ADD_FAILURE() records a failure without leaving the function, so an unknown name fails the
    // test by itself, whatever the caller does with the result, and the remaining checks of the
    // row still run.
    ADD_FAILURE() << "no curve preset " << strName.toStdString();
    // -1 lies outside the searched numbers 0 to c_nPresetCount - 1, so it can't be mistaken for a
    // preset that was found.
    return -1;
}

// Translates the range text into two floats and compares them with the record's bounds. There are
// four forms: "-", "any", ">= a" and "a to b". The function has to return void because ASSERT_EQ
// leaves it with a plain return.
void ExpectRange(const SPropertyTemplate& record, const QString& strRange)
{
    // These starting values are also the expectation for "-": no branch below changes them, so a
    // property without an applied range must still hold the bounds 0 and 1. Boolean rows such as
    // Spine:Prune:Ground are checked this way too.
    float fMinimum = 0.0f;
    float fMaximum = 1.0f;
    if (strRange == QLatin1String("any"))
    {
        // -FLT_MAX is the lowest finite float. FLT_MIN would be wrong here, since it is the
        // smallest positive normal value and not a negative one.
        fMinimum = -FLT_MAX;
        fMaximum = FLT_MAX;
    }
    else if (strRange.startsWith(QLatin1String(">= ")))
    {
        // The prefix ">= " is three characters long, so mid(3) leaves just the number: ">= 0.001"
        // of Physics:Radius scalar gives 0.001. The space belongs to the prefix; text written as
        // ">=0" would fall through to the "a to b" branch and fail its size check.
        fMinimum = strRange.mid(3).toFloat();
        // A range with only a lower end is stored with the largest finite float as its upper
        // bound, so ">= 0" expects 0 and FLT_MAX.
        fMaximum = FLT_MAX;
    }
    else if (strRange != QLatin1String("-"))
    {
        // The separator includes both spaces, so minus signs and decimal points stay with their
        // numbers: "-0.25 to 0.25" splits into "-0.25" and "0.25".
        const QStringList astrEnds = strRange.split(QStringLiteral(" to "));
        // Needed before the indexing below, because text without the separator yields a list of
        // one element and astrEnds[1] would be out of range. The assertion ends only this helper;
        // the calling test goes on with the other checks of the row.
        ASSERT_EQ(astrEnds.size(), 2);
        fMinimum = astrEnds[0].toFloat();
        fMaximum = astrEnds[1].toFloat();
    }
    // EXPECT_FLOAT_EQ accepts a difference of up to 4 units in the last place, enough to absorb
    // rounding between a parsed decimal such as 0.1 and a stored constant.
    EXPECT_FLOAT_EQ(record.m_fMinimum, fMinimum);
    EXPECT_FLOAT_EQ(record.m_fMaximum, fMaximum);
}

// Checks type, default value and variance together, because the type decides how the two texts are
// parsed and which accessor reads the record. The checks are nonfatal, so a wrong type is reported
// along with the value mismatches that may follow from it.
void ExpectDefault(const SPropertyTemplate& record, const SExpectedBranchProperty& expected)
{
    const QString strType = QString::fromLatin1(expected.m_szType);
    const QString strDefault = QString::fromLatin1(expected.m_szDefault);
    const QString strVariance = QString::fromLatin1(expected.m_szVariance);
    if (strType == QLatin1String("Boolean"))
    {
        EXPECT_EQ(record.m_nType, PT_BOOLEAN);
        // Compares two booleans, so a record holding true fails against "false" as surely as the
        // other way round. Most Boolean rows expect false; Spine:Droop:Pin:Start is one that
        // expects true.
        EXPECT_EQ(record.m_defaultValue.GetBool(), strDefault == QLatin1String("true"));
    }
    else if (strType == QLatin1String("Integer"))
    {
        EXPECT_EQ(record.m_nType, PT_INTEGER);
        EXPECT_EQ(record.m_defaultValue.GetInt(), strDefault.toInt());
        // The default variance is looked at only when the row names one.
        // Segments:Features:Freehand:Seed has "15000" for both value and variance and so compares
        // both, while Segments:Accuracy, with 50 and "-", stops after the value.
        if (strVariance != QLatin1String("-"))
        {
            EXPECT_EQ(record.m_defaultVariance.GetInt(), strVariance.toInt());
        }
    }
    else
    {
        // Reached for "Real" and for other words than the two tested above. The numbers are
        // compared as floats with a small tolerance, since defaults such as 0.1 or 1.05 have no
        // exact binary form.
        EXPECT_EQ(record.m_nType, PT_REAL);
        EXPECT_FLOAT_EQ(record.m_defaultValue.GetFloat(), strDefault.toFloat());
        if (strVariance != QLatin1String("-"))
        {
            EXPECT_FLOAT_EQ(record.m_defaultVariance.GetFloat(), strVariance.toFloat());
        }
    }
    // Stands outside the branches so that it holds for the three types alike, and it works both
    // ways: a row with "0" needs the flag set, a row with "-" needs it clear. Boolean rows list
    // "-", so a variance button on a Boolean property would fail here.
    EXPECT_EQ(record.HasA(SPropertyTemplate::kA4VarianceButton), strVariance != QLatin1String("-"));
}

// Splits the curve text, checks the presets that are named and then compares five flags in both
// directions, so a curve the record has but the row doesn't list also fails. Example: "parent:
// Max; distribution: Max" expects the parent, profile and distribution flags set and the second
// editor color and first guide flags clear.
void ExpectCurves(const SPropertyTemplate& record, const QString& strCurves)
{
    bool bParent = false;
    bool bProfile = false;
    // Stays empty when the row lists no curve or just a parent curve. It then equals none of the
    // kinds compared at the end, which makes those three flags expected clear.
    QString strProfileKind;
    // "-" must skip the loop: split() would return it as one part, which would be taken for a
    // profile curve with an empty preset name.
    if (strCurves != QLatin1String("-"))
    {
        for (const QString& strPart : strCurves.split(QLatin1Char(';')))
        {
            // section() with 0, 0 takes the text before the first colon. Trimming is needed
            // because the split at the semicolon leaves a space in front of the second part: "
            // profile: Linear decay" gives "profile".
            const QString strKind = strPart.section(QLatin1Char(':'), 0, 0).trimmed();
            // Section 1 without an end runs to the end of the text, so the whole preset name is
            // kept: "resolution: Resolution - standard" gives "Resolution - standard". An unknown
            // name has already been reported by PresetNumber() when the comparison with -1
            // follows.
            const int nPreset = PresetNumber(strPart.section(QLatin1Char(':'), 1).trimmed());
            if (strKind == QLatin1String("parent"))
            {
                bParent = true;
                // The preset is compared only for a curve the row names. Without a parent curve
                // the preset field of the record is left unchecked and only the flag has to be
                // clear.
                EXPECT_EQ(record.m_nParentCurvePreset, nPreset);
            }
            else
            {
                bProfile = true;
                // Keeps the kind for the flag checks after the loop. A second part of another kind
                // than "parent" would overwrite it, which is why a row may hold just one.
                strProfileKind = strKind;
                EXPECT_EQ(record.m_nProfileCurvePreset, nPreset);
            }
        }
    }
    EXPECT_EQ(record.HasA(SPropertyTemplate::kA1ParentCurve), bParent);
    // Set for all four kinds other than "parent". Distribution, LOD and resolution curves are
    // profile curves with one more flag on top: "LOD: Max" of Dynamic LOD:Features expects
    // kA0ProfileCurve and kA3SecondEditorColor.
    EXPECT_EQ(record.HasA(SPropertyTemplate::kA0ProfileCurve), bProfile);
    EXPECT_EQ(record.HasA(SPropertyTemplate::kA2Distribution), strProfileKind == QLatin1String("distribution"));
    EXPECT_EQ(record.HasA(SPropertyTemplate::kA3SecondEditorColor), strProfileKind == QLatin1String("LOD"));
    // The resolution kind is marked in another flag group than the distribution and LOD kinds,
    // hence HasD() here and HasA() above. Just the three Segments:Resolution rows use it.
    EXPECT_EQ(record.HasD(SPropertyTemplate::kD6FirstGuide), strProfileKind == QLatin1String("resolution"));
}

// Compares what a change to the property triggers. Seven flags are tested for being both set and
// clear, so a reaction that the row doesn't list fails just as a missing one does.
void ExpectReactions(const SPropertyTemplate& record, const QString& strChange)
{
    // The text is split into entries because contains() on a list compares whole entries, while
    // the same call on the string would find parts of words. "node, geometry, bar" becomes "node",
    // "geometry" and "bar" once the spaces are trimmed. For "-" the list holds that one sign,
    // which matches no word below.
    QStringList astrWords;
    for (const QString& strWord : strChange.split(QLatin1Char(',')))
        astrWords.append(strWord.trimmed());
    // Node and geometry are separate reactions. Skin:Roll lists "geometry" alone, so this flag
    // must be clear there while the next one is set; Dynamic LOD:Weight lists "node" alone and is
    // the reverse.
    EXPECT_EQ(record.HasA(SPropertyTemplate::kA6InvalidateNode), astrWords.contains(QLatin1String("node")));
    EXPECT_EQ(record.HasA(SPropertyTemplate::kA7InvalidateGeometry), astrWords.contains(QLatin1String("geometry")));
    EXPECT_EQ(record.HasD(SPropertyTemplate::kD7FullRecompute), astrWords.contains(QLatin1String("full recompute")));
    // "LOD only" comes in addition to the invalidations and doesn't replace them: Dynamic
    // LOD:Length segments lists "node, geometry, LOD only" and needs all three flags. Dynamic
    // LOD:Weight doesn't list it, so the flag doesn't follow from the key's group.
    EXPECT_EQ(record.HasE(SPropertyTemplate::kE0LightChange), astrWords.contains(QLatin1String("LOD only")));
    EXPECT_EQ(record.HasB(SPropertyTemplate::kB6RefreshPropertyBar), astrWords.contains(QLatin1String("bar")));
    EXPECT_EQ(record.HasC(SPropertyTemplate::kC0ReloadAll), astrWords.contains(QLatin1String("adapt")));
    // Expected for two rows, the control point style and the curve fit scalar under Hand
    // Drawn:Resample. The second of them lists nothing else, so its node and geometry flags must
    // be clear.
    EXPECT_EQ(record.HasD(SPropertyTemplate::kD1ResetControlPoints),
              astrWords.contains(QLatin1String("control points")));
    // Has no word in the table because it is expected of all 280 rows, even of Lightmap:Weight,
    // whose change text is "-". A property that isn't meant to be saved would need a column or an
    // exception here.
    EXPECT_TRUE(record.HasD(SPropertyTemplate::kD0Saved));
}
} // namespace

// Runs the whole table against one node. The fatal assertions guard the indexing and the order;
// the helpers report most mismatches without stopping, so one run can show the deviations of many
// properties.
TEST(CBranchNodeTemplate, EveryPropertyInItsPlaceWithDefaultsRangesCurvesAndReactions)
{
    CBranchNode node;
    // The three lists are bound by reference and node lives to the end of the test. The
    // constructor is the only step before the getters, so the template must be complete once a
    // node has been constructed.
    const std::vector<SPropertyTemplate>& aRecords = node.GetPropertyTemplates();
    const std::vector<int>& anOrder = node.GetPropertyOrder();
    const std::vector<QString>& astrSeeds = node.GetSeedNames();
    // The largest record number in the table is 279, so this size makes the unchecked indexing in
    // the loop valid. It has to be fatal for that reason. The count also fails if records were
    // appended twice.
    ASSERT_EQ(aRecords.size(), 280u);
    // With as many table rows as order entries, and positions running from 0 to 279, no entry of
    // the order goes unvisited. A property added to the branch without a row here is caught by
    // this line or the one above.
    ASSERT_EQ(anOrder.size(), std::size(kaExpectedBranchProperties));

    for (const SExpectedBranchProperty& expected : kaExpectedBranchProperties)
    {
        // Adds the key to the messages of failures raised until the end of this iteration,
        // including those in the helpers. Without it a failure would show a line of a shared
        // helper but not which of the 280 properties it belongs to.
        SCOPED_TRACE(expected.m_szKey);
        // Fatal on purpose of the loop: one missing entry shifts those behind it, and each
        // following row would fail as well. For row 7 the order must give 176, the record of
        // Segments:Influence.
        ASSERT_EQ(anOrder[size_t(expected.m_nPosition)], expected.m_nRecord);
        // Taken by the row's record number and not by its position. Record 7 is Spine:Break:Spot,
        // which stands at position 82, so mixing up the two indexes would pick another property.
        const SPropertyTemplate& record = aRecords[size_t(expected.m_nRecord)];
        // Confirms that the record number leads to the named property before its details are
        // compared. QString is converted to std::string so that the macro compares text, not
        // pointers, and prints it readably.
        EXPECT_EQ(record.m_strKey.toStdString(), expected.m_szKey);
        ExpectDefault(record, expected);
        ExpectRange(record, QString::fromLatin1(expected.m_szRange));
        const QString strSeed = QString::fromLatin1(expected.m_szSeed);
        // The slot is the distance of the prefixed name from the start of the list: "Welding"
        // becomes "Random Seeds:Welding", the fifth name, which gives 4. A name not in the list
        // makes find() return the end, so the distance is the list's size, 5, one past the last
        // slot.
        const int nSeed = strSeed == QLatin1String("-")
                              ? -1
                              : int(std::find(astrSeeds.begin(), astrSeeds.end(),
                                              QStringLiteral("Random Seeds:") + strSeed) - astrSeeds.begin());
        EXPECT_EQ(record.m_nSeedSlot, nSeed);
        ExpectCurves(record, QString::fromLatin1(expected.m_szCurves));
        ExpectReactions(record, QString::fromLatin1(expected.m_szChange));
    }
}

// Checks single records by their R_ constants for properties that the table can't express. Several
// checks come in pairs, one record with a flag and one without, so that a flag set on both would
// be noticed.
TEST(CBranchNodeTemplate, SeedsEnumerationsEditorNamesAndSpecialRecords)
{
    CBranchNode node;
    // The table test derives slot numbers from this same list, so it follows if names and slots
    // are swapped together. Comparing the whole vector with literals fixes the order itself: Spine
    // 0, Branch 1, LOD 2, Vertex colors 3, Welding 4.
    EXPECT_EQ(node.GetSeedNames(),
              (std::vector<QString>{QStringLiteral("Random Seeds:Spine"), QStringLiteral("Random Seeds:Branch"),
                                    QStringLiteral("Random Seeds:LOD"), QStringLiteral("Random Seeds:Vertex colors"),
                                    QStringLiteral("Random Seeds:Welding")}));
    EXPECT_EQ(node.GetSeedInsertIndex(), 2);
    const std::vector<SPropertyTemplate>& aRecords = node.GetPropertyTemplates();

    // Values that are not 0, 1, 2, ... are kept with their names.
    const SPropertyTemplate& giveUp = aRecords[CBranchNode::R_FORCES_OBSTRUCTION_GIVE_UP_ACTION];
    // Names and values are parallel lists, so both need the same length and order.
    EXPECT_EQ(giveUp.m_astrEnumNames, (QStringList{QStringLiteral("Keep it"), QStringLiteral("Prune it"),
                                                   QStringLiteral("Stop it"), QStringLiteral("Destroy it")}));
    // The value 1 is left out, so a value can't be used as an index into the names. The default of
    // this property is 4 in the table, which belongs to "Destroy it", the name at index 3; taken
    // as an index, 4 would lie past the end of the list.
    EXPECT_EQ(giveUp.m_anEnumValues, (QList<qint32>{0, 2, 3, 4}));
    const SPropertyTemplate& skinType = aRecords[CBranchNode::R_SKIN_TYPE];
    EXPECT_EQ(skinType.m_astrEnumNames.size(), 4);
    EXPECT_EQ(skinType.m_astrEnumNames[3], QStringLiteral("Spine only"));
    // An empty value list is the form for plain numbering, where the index serves as the value:
    // "Spine only" at index 3 then has the value 3. This is the counterpart to the explicit values
    // checked above.
    EXPECT_TRUE(skinType.m_anEnumValues.isEmpty());

    // The editor name is a field apart from the key: the table test finds this property under
    // "Displacement:Amount" and still the name given here differs. Changing one of the two doesn't
    // change the other, so both are pinned.
    EXPECT_EQ(aRecords[CBranchNode::R_DISPLACEMENT_AMOUNT].m_strEditorName,
              QStringLiteral("Displacement:Radial amount"));
    EXPECT_EQ(aRecords[CBranchNode::R_SKIN_WELDING_ALLOW].m_strEditorName, QStringLiteral("Skin:Welding:Keep"));
    // The editor name may sit in an entirely different path from the key, which is
    // "Forces:Obstruction:Keep action" in the table.
    EXPECT_EQ(aRecords[CBranchNode::R_FORCES_OBSTRUCTION_KEEP_ACTION].m_strEditorName,
              QStringLiteral("Geometry Force Crawling:Results:Succeeded"));
    // Without a separate editor name the field stays empty and isn't filled with a copy of the
    // key.
    EXPECT_TRUE(aRecords[CBranchNode::R_SEGMENTS_ACCURACY].m_strEditorName.isEmpty());

    // Curve-only records carry no value of their own.
    EXPECT_FALSE(aRecords[CBranchNode::R_SEGMENTS_RESOLUTION_LENGTH].HasA(SPropertyTemplate::kA5ValueRow));
    // The counterpart with a value row. The difference can't be read from the defaults, since the
    // table lists a default for both properties, 1 for Segments:Resolution:Length and 20 for this
    // one; only the flag tells them apart.
    EXPECT_TRUE(aRecords[CBranchNode::R_SPINE_LENGTH_ABSOLUTE].HasA(SPropertyTemplate::kA5ValueRow));

    for (int nRecord : {CBranchNode::R_MATERIALS_BRANCH, CBranchNode::R_MATERIALS_EXTENSION})
    {
        const SPropertyTemplate& record = aRecords[size_t(nRecord)];
        EXPECT_TRUE(record.HasB(SPropertyTemplate::kB0MaterialList));
        EXPECT_TRUE(record.HasB(SPropertyTemplate::kB1Multi));
        EXPECT_TRUE(record.HasE(SPropertyTemplate::kE4UvPatchColumn));
        // The redirect is a record number, the same kind of index that selects from aRecords, and
        // not a position in the property order. Both material records point to the displacement
        // source, whose own list flag is checked after the loop.
        EXPECT_EQ(record.m_nRedirectIndex, int(CBranchNode::R_DISPLACEMENT_SOURCE));
    }
    EXPECT_TRUE(aRecords[CBranchNode::R_DISPLACEMENT_SOURCE].HasB(SPropertyTemplate::kB5DisplacementList));
    for (int nRecord : {CBranchNode::R_HAND_DRAWN_CONVERT_TO_HAND_DRAWN, CBranchNode::R_HAND_DRAWN_FIT_TO_MESH,
                        CBranchNode::R_WIND_EDIT_GLOBAL_WIND})
        EXPECT_TRUE(aRecords[size_t(nRecord)].HasD(SPropertyTemplate::kD3PlainBoolean));
    // The flag marks a property that is itself a seed, not one that draws from a random stream.
    // Spine:Break:Seed and Spine:Break:Chance both use the "Spine" slot in the table, yet only the
    // first has the flag.
    EXPECT_TRUE(aRecords[CBranchNode::R_SPINE_BREAK_SEED].HasE(SPropertyTemplate::kE1Seed));
    EXPECT_FALSE(aRecords[CBranchNode::R_SPINE_BREAK_CHANCE].HasE(SPropertyTemplate::kE1Seed));
    // Both growth properties have a profile curve, Linear growth here and Exp decay on the next
    // line, so the clamp doesn't come with the curve but is set per property.
    EXPECT_TRUE(aRecords[CBranchNode::R_GROWTH_SPEED_SCALE].HasC(SPropertyTemplate::kC6ProfileClamp));
    EXPECT_FALSE(aRecords[CBranchNode::R_GROWTH_UNFURL].HasC(SPropertyTemplate::kC6ProfileClamp));
}

// Expects the records to be one vector shared by the nodes, and a further build to leave the
// address, the count and the order as they were. The state is captured first, then the template is
// built again and a second node is constructed.
TEST(CBranchNodeTemplate, ASecondBuildChangesNothing)
{
    CBranchNode node;
    // Kept as a pointer because the identity of the vector matters here, not just its contents.
    // Two nodes alive at the same time can't have separate vectors at one address, so equal
    // addresses prove that the storage is shared.
    const std::vector<SPropertyTemplate>* pRecords = &node.GetPropertyTemplates();
    // A copy, unlike the reference in the first test. With a reference the comparison below could
    // end up holding a changed vector against itself and would pass in any case.
    const std::vector<int> anOrder = node.GetPropertyOrder();
    // An explicit build on a node whose records were already available before the call. It must
    // leave the existing records in place and not add to them.
    node.BuildPropertyTemplate();
    CBranchNode other;
    // Compares addresses, so a second vector with equal contents would fail. Because the storage
    // is shared, a change to a record made for one node would show in the others too.
    EXPECT_EQ(&other.GetPropertyTemplates(), pRecords);
    EXPECT_EQ(other.GetPropertyOrder(), anOrder);
    // Read through the pointer taken before the second build. Had that build or the second node
    // appended their records again, the count would be above 280, for example 560 after one
    // repetition.
    EXPECT_EQ(pRecords->size(), 280u);
}
