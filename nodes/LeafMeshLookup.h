#pragma once

#include <cstdint>

class CTreeModel;
struct SMeshInfo;

// The meshes leaf types name by id, shared by every type that places library meshes as leaves.

// Mesh id of the built-in leaf mesh.
inline constexpr std::int32_t knBuiltInLeafMesh = -3;

// A square leaf of unit length standing on its base along +Y, facing +Z: the mesh of leaves whose
// type names no mesh of their own.
const SMeshInfo& BuiltInLeafMesh();

// The mesh a leaf type names by id: the built-in leaf for knBuiltInLeafMesh, otherwise the model's
// library mesh; null without a model, a library or such a mesh.
const SMeshInfo* LeafMeshOfId(const CTreeModel* pModel, std::int32_t nMesh);
