/*
 * Reads packed vertex colours from a skin through its index list, checking the list position and
 * the vertex number before a colour is fetched. The blended colour gets its corners from the same
 * checked lookup that callers can use directly, so both agree on which triangles exist and on the
 * corner order.
 */
#include "nodes/LeafSurfaceColor.h"

#include "framework/SMeshVertex.h"
#include "mesh/SSkinMesh.h"

#include <algorithm>
#include <utility>

SVector3 UnpackLeafColor(std::uint32_t uiColor)
{
    return SVector3(float(uiColor & 0xffu) / 255.0f, float((uiColor >> 8) & 0xffu) / 255.0f,
                    float((uiColor >> 16) & 0xffu) / 255.0f);
}

SVector3 LeafSurfaceColor(const SSkinMesh& skin, std::uint32_t uiTriangle)
{
    // Widened before multiplying, because a 32-bit product would wrap: triangle 0x55555556 would
    // become index 2 and could pass the range check.
    const std::uint64_t uiFirst = std::uint64_t(uiTriangle) * 3u;
    if (skin.m_pIndices == nullptr || uiFirst >= skin.m_uiNumIndices || skin.m_pIndices[uiFirst] >= skin.m_uiNumVertices)
        return SVector3();
    return UnpackLeafColor(skin.m_pVertices[skin.m_pIndices[uiFirst]].m_uiColor);
}

bool LeafSurfaceCorners(const SSkinMesh& skin, std::int64_t nFirst, bool bSwap, std::array<std::uint32_t, 3>& au)
{
    // All three indices must fit: with 6 in the list, nFirst 3 passes and 4 fails.
    if (skin.m_pIndices == nullptr || nFirst < 0 || std::uint64_t(nFirst) + 2u >= std::uint64_t(skin.m_uiNumIndices))
        return false;
    for (int c = 0; c < 3; ++c)
    {
        // Corners are stored as they are checked, so au may be partly overwritten when the answer
        // is false.
        au[std::size_t(c)] = skin.m_pIndices[nFirst + c];
        if (au[std::size_t(c)] >= skin.m_uiNumVertices)
            return false;
    }
    if (bSwap)
        std::swap(au[1], au[2]);
    return true;
}

SVector3 LeafAnchorColor(const SSkinMesh& skin, std::int64_t nFirst, bool bSwap, const SVector3& vecWeights)
{
    std::array<std::uint32_t, 3> au{};
    if (!LeafSurfaceCorners(skin, nFirst, bSwap, au))
        return SVector3();
    const SVector3 vecColor = UnpackLeafColor(skin.m_pVertices[au[0]].m_uiColor) * vecWeights.x +
                              UnpackLeafColor(skin.m_pVertices[au[1]].m_uiColor) * vecWeights.y +
                              UnpackLeafColor(skin.m_pVertices[au[2]].m_uiColor) * vecWeights.z;
    // Weights that are negative or sum to more than 1 can push a channel out of range.
    return SVector3(std::clamp(vecColor.x, 0.0f, 1.0f), std::clamp(vecColor.y, 0.0f, 1.0f),
                    std::clamp(vecColor.z, 0.0f, 1.0f));
}
