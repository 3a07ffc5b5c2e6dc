#pragma once

#include <cstdint>
#include <vector>

class CNoiseGenerator;
class CTreeModel;
struct SLeafMeshBuildParams;
struct SMatrix3x3;
struct SMeshLodVertex;
struct SMeshVertexExtra;
struct SMeshInfo;
struct SSkinMesh;
struct SVector3;

// Stamps level nLod of the mesh into the target's vertices from uiFirst on, one per asset vertex:
// deformed, scaled, turned into the leaf frame (rows X, Y, Z in world space), and given wind, colour
// and companion data. The target must already hold the vertices; a missing level writes nothing.
// The model serves height-map samples and may be null when the leaf has no height deformation.
void BuildLeafMeshVertices(const SMeshInfo& mesh, std::uint32_t uiFirst, SSkinMesh& target, int nLod,
                           const SMatrix3x3& matFrame, const SLeafMeshBuildParams& params, bool bVertexColors,
                           int nWindMode, const CTreeModel* pModel, std::int32_t nMaterial);

// Copies the polygons of a mesh level (uiCorners indices each: 3 for the triangles, 4 for the quads)
// into the skin's triangle or quad list. The indices come from a file: a polygon naming a vertex
// at or past uiVertices is left out rather than read past the vertex block.
void CopyLeafMeshIndices(const std::vector<std::int32_t>& anSource, std::uint32_t uiVertices, std::uint32_t uiCorners,
                         SSkinMesh& skin, bool bQuads);

// Turns the normal frames of the range away from the anchor point (toward it for a negative amount);
// amount 1 turns each normal onto the direction from the anchor.
void PuffNormalsFromPoint(float fAmount, const SVector3& vecAnchor, float fSize, SSkinMesh& target,
                          std::uint32_t uiFirst, std::uint32_t uiCount);

// Turns the vertex frames of the range away from the centre of the range's bounding box: fully onto
// the outward direction a quarter of the box's largest extent divided by the amount from the centre,
// proportionally nearer it. Vertices at the centre keep their frames.
void PuffNormalsFromCentre(float fAmount, SSkinMesh& target, std::uint32_t uiFirst, std::uint32_t uiCount);

// Turns the vertex frames of the range by the lighting adjustments, half a turn per unit: up about
// X, out about Z, right about -Y; a mirrored leaf turns the other way about Z and Y. No adjustment
// leaves the frames untouched.
void TurnLeafLightingFrames(float fUp, float fOut, float fRight, bool bMirrored, SSkinMesh& target,
                            std::uint32_t uiFirst, std::uint32_t uiCount);

// Pulls the normals and tangents of the range toward their common direction.
void UnifyLeafNormals(float fAmount, SSkinMesh& target, std::uint32_t uiFirst, std::uint32_t uiCount);

// Red, green and blue clamped to [0, 1] in bytes, red lowest, alpha 255.
std::uint32_t LeafPackColor(float fRed, float fGreen, float fBlue);

// The vertex noise of mesh-placing node types: two octaves of cubic value noise.
void ConfigureLeafVertexNoise(CNoiseGenerator& noise, std::int32_t nSeed);

// The companion record of a vertex stamped from an asset vertex: no occlusion yet, the growth
// motion, the asset vertex's two stored words, the owning node and the owner's factor.
void FillLeafVertexExtra(SMeshVertexExtra& extra, const SVector3& vecGrowth, const SMeshLodVertex& source,
                         const void* pOwner, float fFactor);
