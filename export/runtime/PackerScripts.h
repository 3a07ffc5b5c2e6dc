#pragma once

#include "framework/SBox.h"

#include <cstddef>
#include <string>
#include <vector>

class CTreeGeometry;
struct SGeometryNode;

// What the vertex packer and the mesh packer share: the script file's place, the head that makes its
// text the body of process_vertex, and the tree's extents they hand to it.
namespace PackerScripts
{
// The script file holds only the body: its line numbers equal the chunk's.
inline constexpr const char* kszProcessVertexHead =
    "function process_vertex(in_anchor, in_offset, in_lod_offset, in_texcoord, in_lightmap_texcoord, in_normal, "
    "in_binormal, in_tangent, in_vertex_color, in_vertex_alpha, in_ambient_occlusion, in_wind_branch1_position, "
    "in_wind_branch1_direction, in_wind_branch1_weight, in_wind_branch1_origin, in_wind_branch2_position, "
    "in_wind_branch2_direction, in_wind_branch2_weight, in_wind_branch2_origin, in_wind_ripple, in_bone_id, "
    "in_two_sided, in_geometry_type, in_original_geometry_type, in_tree_extents) ";

// A name that stays inside its folder: a plain relative path without "..", no drive, not empty.
bool IsNameInsideFolder(const std::string& strName);

// Widens the box by the valid boxes of the node and its descendants that hold vertices, in model
// axes. With bPollCancel a cancelled export stops the walk.
void MergeNodeBounds(const SGeometryNode& node, SBox& box, bool bPollCancel);
// Vertices of the node and its descendants.
std::size_t CountVertices(const SGeometryNode& node);
// Appends the node and its descendants that hold vertices, in the order a level numbers them.
void CollectVertexNodes(const SGeometryNode& node, std::vector<const SGeometryNode*>& apNodes);
// The box of the geometry's vertices in export axes; the empty box when no node has one.
SBox ExportBox(const CTreeGeometry& geometry);

// Seconds the packer's script may spend over one whole export of the geometry: a few seconds, and
// per vertex of the geometry many times what a plain packer takes, so only a runaway script meets it.
double ScriptTimeLimit(const CTreeGeometry& geometry);
// The value reads the same as a finite single-precision real (what the exported streams hold).
bool IsFiniteSingle(double dValue);
// A script's number as messages show it: "nan" without a sign, "inf", "-inf" or %g.
std::string ValueText(double dValue);

} // namespace PackerScripts
