#pragma once

#include "mesh/SSkinMesh.h"

#include <cstdint>
#include <vector>

// The mesh's triangle and quad index lists as plain vectors, to compare whole.
inline std::vector<std::uint32_t> Indices(const SSkinMesh& cMesh)
{
    return std::vector<std::uint32_t>(cMesh.m_pIndices, cMesh.m_pIndices + cMesh.m_uiNumIndices);
}

inline std::vector<std::uint32_t> Quads(const SSkinMesh& cMesh)
{
    return std::vector<std::uint32_t>(cMesh.m_pQuadIndices, cMesh.m_pQuadIndices + cMesh.m_uiNumQuadIndices);
}

// Replaces the mesh's contents with the given vertices and triangles.
inline void Fill(SSkinMesh& cMesh, const std::vector<SMeshVertex>& aVertices, const std::vector<std::uint32_t>& aIndices)
{
    cMesh.ResetCounts();
    cMesh.AppendVertices(aVertices, aIndices);
}
