#pragma once

#include <cstdint>

// One quad of a branch skin or subdivision cage: two vertices of one ring and the matching two of
// the next. Vectors of quads grow with default elements, which the builders then fill.
struct SControlQuad
{
    std::int32_t m_anIndices[4] = {-1, -1, -1, -1};   // -1: unset
    bool m_bEnabled = true;
    float m_afValues[18] = {};
    float m_afWeights[4] = {1.0f, 1.0f, 1.0f, 1.0f};

    SControlQuad() = default;
};
