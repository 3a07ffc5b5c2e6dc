#include "nodes/LeafSurfaceColor.h"

#include "framework/SMeshVertex.h"
#include "mesh/SSkinMesh.h"

SVector3 UnpackLeafColor(std::uint32_t uiColor)
{
    return SVector3(float(uiColor & 0xffu) / 255.0f, float((uiColor >> 8) & 0xffu) / 255.0f,
                    float((uiColor >> 16) & 0xffu) / 255.0f);
}

SVector3 LeafSurfaceColor(const SSkinMesh& skin, std::uint32_t uiTriangle)
{
    const std::uint64_t uiFirst = std::uint64_t(uiTriangle) * 3u;
    if (skin.m_pIndices == nullptr || uiFirst >= skin.m_uiNumIndices || skin.m_pIndices[uiFirst] >= skin.m_uiNumVertices)
        return SVector3();
    return UnpackLeafColor(skin.m_pVertices[skin.m_pIndices[uiFirst]].m_uiColor);
}
