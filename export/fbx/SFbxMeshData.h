#pragma once

#include <cstdint>
#include <vector>

// The polygon lists of one mesh, kept until the file is written.
struct SFbxMeshData
{
    std::vector<double> m_adPoints;
    std::vector<std::int32_t> m_anPolygonVertices;
    std::vector<std::int32_t> m_anCornerVertices;
    std::vector<std::int32_t> m_anMaterials;
};
