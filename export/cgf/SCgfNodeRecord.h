#pragma once

#include <cstdint>

// The record that starts a node chunk; the property text follows it.
struct SCgfNodeRecord
{
    char m_acName[64] = {};
    std::int32_t m_nObjectId = 0;
    std::int32_t m_nParentId = 0;
    std::int32_t m_nChildren = 0;
    std::int32_t m_nMaterialId = 0;
    std::int32_t m_nReserved = 0;
    float m_afTransform[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float m_afPosition[3] = {};
    float m_afRotation[4] = {};
    float m_afScale[3] = {};
    std::int32_t m_anControllers[3] = {};
    std::int32_t m_nPropertyLength = 0;
};
static_assert(sizeof(SCgfNodeRecord) == 204);
