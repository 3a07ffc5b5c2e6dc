#pragma once

#include <cstdint>

// The cage-vertex indices of one participant face.
struct SCageQuad
{
    std::int32_t m_anVertices[4] = {-1, -1, -1, -1};
    std::uint8_t m_ucFlag = 1;
    std::uint32_t m_auCageData[18] = {}; // the cage's own
    float m_afWeights[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};
