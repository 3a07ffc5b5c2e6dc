#pragma once

#include <cstdint>

namespace ArborvaneDataBuffer::GameEngine9
{

// One vertex as the engine draws it; vectors in export axes, directions unit length, wind
// positions quantised into the grid over the export box and wind directions packed.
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
    float m_fAmbientOcclusion = 0.0f;
    float m_fAlpha = 0.0f;
    float m_fWindBranch1Position = 0.0f;
    float m_fWindBranch1Direction = 0.0f;
    float m_fWindBranch1Weight = 0.0f;
    float m_fWindBranch2Position = 0.0f;
    float m_fWindBranch2Direction = 0.0f;
    float m_fWindBranch2Weight = 0.0f;
    float m_fWindRipple = 0.0f;
    std::uint8_t m_bCameraFacing = 0;
    std::uint8_t m_aPadding[3] = {};
    std::uint32_t m_nBoneId = 0;
};
static_assert(sizeof(SVertex) == 144, "vertices are stored as they lie in memory");

} // namespace ArborvaneDataBuffer::GameEngine9
