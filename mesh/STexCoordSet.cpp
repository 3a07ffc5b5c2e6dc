/*
 * Remaps each vertex's texture coordinates in place by interpolating along the c0-c1 and c3-c2
 * edges by u, then between those two results by v.
 */
#include "mesh/STexCoordSet.h"

#include "framework/SMeshVertex.h"
#include "mesh/SSkinMesh.h"

#include <cstdint>

void STexCoordSet::MapToPatch(SSkinMesh& mesh, const std::array<float, 2>& c0, const std::array<float, 2>& c1,
                              const std::array<float, 2>& c2, const std::array<float, 2>& c3)
{
    for (std::uint32_t i = 0; i < mesh.m_uiNumVertices; ++i)
    {
        float* pUv = mesh.m_pVertices[i].m_afTexCoords;
        // Both inputs are copied first because the k = 0 pass overwrites pUv[0].
        const float u = pUv[0];
        const float v = pUv[1];
        for (int k = 0; k < 2; ++k)
        {
            const float fBottom = c0[k] + (c1[k] - c0[k]) * u;
            const float fTop = c3[k] + (c2[k] - c3[k]) * u;
            pUv[k] = fBottom + (fTop - fBottom) * v;
        }
    }
}
