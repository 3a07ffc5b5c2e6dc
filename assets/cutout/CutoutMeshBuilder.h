#pragma once

#include "assets/CAssets.h"
#include "assets/cutout/SCutoutBuildInput.h"
#include "framework/SVector3.h"

#include <array>
#include <cstdint>
#include <vector>

// Turning a cutout outline into the geometry of a mesh level. The cutout editor and the installed
// data's leaf shapes share these steps, so an outline drawn either way yields the same mesh.

// Triangles that fill a simple polygon (either winding) by ear clipping, as indices into the
// outline, counter-clockwise in texture space. A polygon of fewer than three points, or one whose
// corners all lie on a line, yields none.
void TriangulateCutoutOutline(const std::vector<std::array<float, 2>>& aOutline, std::vector<std::int32_t>& anIndices);

class CCutoutStrip;
class CCutoutTriangulation;

// The editor's mesh from its outline and controls: mirror, snap onto nearby edges, triangulate,
// cull against the mask and the opaque area, tessellate, weld. The same input gives the same mesh.
void BuildCutoutMesh(const SCutoutBuildInput& input, SCutoutBuildResult& result);

// Adds points to a culled triangulation: nSplits interior points by the style, nRefine outline
// splits. Every re-triangulation culls with the two bitmaps and their flags.
void TessellateCutoutMesh(CCutoutTriangulation& triangulation, int nSplits, int nRefine, ECutoutStyle eStyle,
                          const std::vector<std::uint32_t>& auiMask, int nMaskWidth, int nMaskHeight,
                          bool bMaskRequireAll, const std::vector<std::uint32_t>& auiOpacity, int nOpacityWidth,
                          int nOpacityHeight, bool bOpacityRequireAll);

// Merges points closer than 1e-6 in x and in y (z takes no part; the first point of a group is
// kept), renumbers the indices in the points' sorted order, and drops triangles that repeat an
// index or have no area.
void WeldCutoutMesh(std::vector<SVector3>& aPoints, std::vector<std::int32_t>& anIndices);

// Writes built points (texture space, z = 0) and triangles into level nLod of the mesh, from the
// cutout fields that level holds (pivot, angle, colour grid, two-sidedness): vertices about the
// pivot, x stretched by fAspect (texture width over height), a tangent frame from the texture
// coordinates, and the bounds; Med and Low take High's scale. Marks the geometry as the document's
// own. The caller loads the level afterwards (CAssets::LoadMesh).
// With a strip, texture coordinates are the points mapped from straightened to texture space.
void WriteCutoutGeometry(CAssets::SMesh& mesh, int nLod, const std::vector<SVector3>& aPoints,
                         const std::vector<std::int32_t>& anIndices, float fAspect,
                         const CCutoutStrip* pStrip = nullptr);
