#pragma once

#include "assets/SMeshLod.h"
#include "nodes/leafmesh/CLeafMeshNode.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// A mesh of nLods levels built from the built-in square: level k has k + 1 squares side by side,
// so that a level can be recognised by its vertex count. Levels in anEmpty have no vertices.
inline SMeshInfo MakeLeafLevelMesh(int nLods, std::vector<int> anEmpty = {})
{
    SMeshInfo mesh;
    const CAssets::SMeshLod& square = CLeafMeshNode::BuiltInLeafMesh().m_vLods[0];
    mesh.m_vLods.resize(std::size_t(nLods));
    for (int k = 0; k < nLods; ++k)
    {
        if (std::find(anEmpty.begin(), anEmpty.end(), k) != anEmpty.end())
            continue;
        CAssets::SMeshLod& lod = mesh.m_vLods[std::size_t(k)];
        for (int s = 0; s <= k; ++s)
        {
            const std::int32_t nBase = std::int32_t(lod.Vertices.size());
            lod.Vertices.insert(lod.Vertices.end(), square.Vertices.begin(), square.Vertices.end());
            lod.m_vVertexDistances.insert(lod.m_vVertexDistances.end(), square.m_vVertexDistances.begin(),
                                          square.m_vVertexDistances.end());
            for (const std::int32_t nIndex : square.Indices)
                lod.Indices.push_back(nBase + nIndex);
        }
        lod.Extents = square.Extents;
    }
    return mesh;
}

// Places the leaf on its parent and builds all of its geometry.
inline void PlaceAndBuildLeaf(CNode& leaf)
{
    leaf.ComputeSpine();
    leaf.BuildGeometry(0xff);
}
