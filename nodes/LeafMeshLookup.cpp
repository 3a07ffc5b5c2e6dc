/*
 * Resolves a leaf mesh id either to a quad built in memory or to a mesh of the model's library.
 * The quad is built once, on first use, and then shared, so the reference stays valid for the rest
 * of the program's run.
 */
#include "nodes/LeafMeshLookup.h"

#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "model/CTreeModel.h"

#include <cmath>

const SMeshInfo& BuiltInLeafMesh()
{
    static const SMeshInfo s_mesh = [] {
        SMeshInfo mesh;
        mesh.m_vLods.resize(1);
        CAssets::SMeshLod& lod = mesh.m_vLods.front();
        const float afCorners[4][2] = {{-0.5f, 0.0f}, {0.5f, 0.0f}, {0.5f, 1.0f}, {-0.5f, 1.0f}};
        for (const auto& afCorner : afCorners)
        {
            SMeshLodVertex vertex;
            vertex.Position = SVector3(afCorner[0], afCorner[1], 0.0f);
            vertex.Normal = SVector3(0.0f, 0.0f, 1.0f);
            vertex.Binormal = SVector3(0.0f, 1.0f, 0.0f);
            vertex.Tangent = SVector3(1.0f, 0.0f, 0.0f);
            vertex.TexCoord = {afCorner[0] + 0.5f, afCorner[1]};
            lod.Vertices.push_back(vertex);
            // Distances are divided by the length of the top corners, so those get 1 and the
            // bottom ones about 0.447.
            lod.m_vVertexDistances.push_back(vertex.Position.Length() / std::sqrt(1.25f));
        }
        lod.Indices = {0, 1, 2, 0, 2, 3};
        lod.QuadIndices = {0, 1, 2, 3};
        lod.Extents = {-0.5f, 0.0f, 0.0f, 0.5f, 1.0f, 0.0f};
        mesh.Unitized = true;
        return mesh;
    }();
    return s_mesh;
}

const SMeshInfo* LeafMeshOfId(const CTreeModel* pModel, std::int32_t nMesh)
{
    // Tested before the model is looked at, so the built-in id resolves even without one.
    if (nMesh == knBuiltInLeafMesh)
        return &BuiltInLeafMesh();
    CAssets* pAssets = pModel != nullptr ? pModel->GetAssets() : nullptr;
    return pAssets != nullptr ? pAssets->GetMesh(nMesh) : nullptr;
}
