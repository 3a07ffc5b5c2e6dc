#pragma once

#include <cstdint>

namespace ArborvaneDataBuffer::GameEngine8
{

// One vertex as the engine draws it; vectors in export axes, directions unit length.
struct SVertex
{
    float m_afAnchor[3] = {};
    float m_afOffset[3] = {};
    float m_afLodOffset[3] = {};
    float m_afNormal[3] = {};
    float m_afTangent[3] = {};
    float m_afBinormal[3] = {};
    float m_afTexCoord[2] = {};
    float m_afLightmapTexCoord[2] = {};
    float m_afColor[3] = {};
    // The legacy wind weight word and its packed direction.
    float m_fWindScalar = 0.0f;
    float m_fWindDirection = 0.0f;
    // Frond or leaf wind values, by the vertex's original geometry type.
    float m_afWindExtra[3] = {};
    float m_fReserved = 0.0f;
    float m_fAmbientOcclusion = 0.0f;
    float m_fAlpha = 0.0f;
    std::uint32_t m_nBoneId = 0;
    // 0 for the first leaf wind group.
    std::uint8_t m_nLeafWindGroup = 0;
    std::uint8_t m_aPadding[3] = {};
};
static_assert(sizeof(SVertex) == 140, "vertices are stored as they lie in memory");

} // namespace ArborvaneDataBuffer::GameEngine8
