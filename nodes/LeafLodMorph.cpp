/*
 * Writes the position each vertex moves to when a leaf blends into its next level of detail. One
 * function scales an already built level, positions and targets together; the other changes just
 * the targets and reads the anchors stored in the vertices beforehand.
 */
#include "nodes/LeafLodMorph.h"

#include "framework/SMeshVertex.h"
#include "framework/SVector3.h"
#include "mesh/SSkinMesh.h"

#include <cstdint>

void ScaleLeafLodAboutCollapsePoint(SSkinMesh& skin, const SVector3& vecCollapsePoint, float fScaleFactor,
                                    float fCurrentSize, float fNextSize)
{
    // With a factor of 0.5 a size of 0.5 eases to 0.75; a factor of 0 turns both sizes into 1.
    const float h = (fCurrentSize - 1.0f) * fScaleFactor + 1.0f;
    const float g = (fNextSize - 1.0f) * fScaleFactor + 1.0f;
    for (std::uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
    {
        SMeshVertex& vertex = skin.m_pVertices[i];
        const SVector3 vecFrom = vertex.m_vecPosition - vecCollapsePoint;
        const SVector3 vecLod = g > 0.0f ? vecCollapsePoint + vecFrom * g : vertex.m_vecPosition;
        vertex.m_afLodData[0] = vecLod.x;
        vertex.m_afLodData[1] = vecLod.y;
        vertex.m_afLodData[2] = vecLod.z;
        if (g > 0.0f)
            vertex.m_vecPosition = vecCollapsePoint + vecFrom * h;
    }
}

void MorphLeafLodTowardCollapsePoint(SSkinMesh& skin, const SVector3& vecCollapsePoint)
{
    for (std::uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
    {
        SMeshVertex& vertex = skin.m_pVertices[i];
        const SVector3 vecPivot(vertex.m_afAnchor[0], vertex.m_afAnchor[1], vertex.m_afAnchor[2]);
        // For an anchor at 0 and a collapse point at 4 the target lands at 3.
        const SVector3 vecLod = vecPivot + (vecCollapsePoint - vecPivot) * 0.75f;
        vertex.m_afLodData[0] = vecLod.x;
        vertex.m_afLodData[1] = vecLod.y;
        vertex.m_afLodData[2] = vecLod.z;
    }
}
