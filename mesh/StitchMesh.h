#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct SMeshVertex;
struct SPlane;
struct SSkinMesh;
struct SVector3;

// Positions, pivots, normals, binormals, tangents and base texture coordinates within 1e-5 per
// component, equal ids and equal colours.
bool SameVertex(const SMeshVertex& a, const SMeshVertex& b);

// Splits the triangle whose corners sit at i0, i1 and i2 of the index vector where the plane
// crosses it. A corner counts as above only when strictly on the normal's side. The triangle's
// entries become -1 and its parts are appended (winding kept), each crossing edge giving a new
// vertex; with bRemoveAbove the part above is not appended. bMarkCut sets the opacity (word 22)
// of every corner on or below the plane to -1 and of the new vertices to -2. The new vertices'
// positions and indices go to the two lists when given. Callers drop the -1 entries afterwards.
void ClipTriangleByPlane(const SPlane& plane, std::vector<SMeshVertex>& aVertices, std::vector<std::int32_t>& aIndices,
                         std::size_t i0, std::size_t i1, std::size_t i2, int nMode, bool bRemoveAbove, bool bMarkCut,
                         std::vector<SVector3>* pCutPoints, std::vector<std::int32_t>* pCutIndices);
