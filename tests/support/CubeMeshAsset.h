#pragma once

#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "framework/SVector3.h"

#include <cstddef>

// A library mesh of one level: the cube from -1 to 1 on each axis, scaled by fScale when placed.
inline SMeshInfo& AddCubeMeshAsset(CAssets& assets, const char* pName, int nId, float fScale = 1.0f)
{
    SMeshInfo& mesh = assets.GetMeshes()[assets.AddMesh(pName, nId)];
    mesh.Scale = fScale;
    CAssets::SMeshLod& level = mesh.m_vLods[0];
    level.Vertices.resize(8);
    for (int i = 0; i < 8; ++i)
    {
        level.Vertices[std::size_t(i)].Position =
            SVector3((i & 1) != 0 ? 1.0f : -1.0f, (i & 2) != 0 ? 1.0f : -1.0f, (i & 4) != 0 ? 1.0f : -1.0f);
        level.Vertices[std::size_t(i)].Normal = level.Vertices[std::size_t(i)].Position.Normalized();
    }
    // Two triangles per face, wound so that (P1 - P0) x (P2 - P0) points out.
    level.Indices = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                     2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    level.Extents = {-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
    level.OrigScale = 1.0f;
    return mesh;
}
