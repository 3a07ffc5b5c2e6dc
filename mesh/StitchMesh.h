#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct SMeshVertex;
struct SMeshVertexExtra;
struct SPlane;
struct SSkinMesh;
struct SVector3;

// Positions, pivots, normals, binormals, tangents and base texture coordinates within 1e-5 per
// component, equal ids and equal colours.
bool SameVertex(const SMeshVertex& a, const SMeshVertex& b);

// Splits the triangle whose corners sit at i0, i1 and i2 of the index vector where the plane
// crosses it. A corner counts as above only when strictly on the normal's side. The triangle's
// entries become -1 and its parts are appended (winding kept), each crossing edge giving a new
// vertex interpolated by nMode; with bRemoveAbove the part above is not appended, and a triangle
// wholly above is removed. bMarkCut sets the opacity (word 22) of every corner on or below the
// plane to -1 and of the new vertices to -2, so that opacity below -1.5 marks the cut line. The new
// vertices' positions and indices go to the two lists when given. Callers drop the -1 entries
// afterwards. Entries that name no vertex leave the triangle alone.
void ClipTriangleByPlane(const SPlane& plane, std::vector<SMeshVertex>& aVertices, std::vector<std::int32_t>& aIndices,
                         std::size_t i0, std::size_t i1, std::size_t i2, int nMode, bool bRemoveAbove, bool bMarkCut,
                         std::vector<SVector3>* pCutPoints, std::vector<std::int32_t>* pCutIndices);

// Merges vertices whose texture coordinates lie within fUvTolerance and positions within
// fPositionTolerance of each other on every axis: each vertex joins the earliest earlier kept vertex
// within both, else it is kept itself; kept vertices are renumbered in input order and the indices
// (and pIndexList, where consecutive repeats collapse) follow. False, with nothing changed, for a
// tolerance of 0 or less or a vertex with a NaN position or texture coordinate; false after the
// weld when an index named no vertex, whose triangle then becomes (0, 0, 0).
bool WeldStitchVertices(std::vector<SMeshVertex>& aVertices, std::vector<std::int32_t>& aIndices,
                        float fPositionTolerance, float fUvTolerance, std::vector<std::int32_t>* pIndexList);

// Half the smallest distance between two vertex positions, distances of 1e-5 or less not
// counting; half of FLT_MAX when no pair counts. The unit of the stitch builders' weld tolerance.
float HalfMinimumVertexGap(const std::vector<SMeshVertex>& aVertices);

// The working mesh into the skin mesh: vertices with w = 1, their extra records from pAuxiliary
// or initialised, the indices as they are. An empty vertex vector leaves the mesh empty.
void FillSkinMesh(SSkinMesh& mesh, const std::vector<SMeshVertex>& aVertices, const std::vector<std::int32_t>& aIndices,
                  const std::vector<SMeshVertexExtra>* pAuxiliary);

// Nearest hit of the ray on either face of the mesh's triangles, with the vertex and extra record
// interpolated there (the position is the hit itself); false without a hit.
bool CastRayBothFaces(const SSkinMesh& mesh, const SVector3& vecOrigin, const SVector3& vecDirection,
                      SMeshVertex& hit, SMeshVertexExtra& extra);
