#pragma once

#include <cstdint>

// The global-lighting values that the scene light hands to its tree model, read by leaf and frond
// geometry: 15 fields, of which 12 and 13 are integers.
struct SGlobalLighting
{
    // Field 0 (kept by the model), then the puffiness of tiny, small and medium leaves.
    float m_afFirst[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    // Puffiness of large and huge leaves, projector weight, world up.
    float m_afSecond[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Field 8 (kept by the model), then fields 9 to 11, which the light sets to 1.
    float m_afThird[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    // Normal visualisation: step (1 or 10) and show mode.
    std::int32_t m_nFirst = 1;
    std::int32_t m_nSecond = 1;
    // Normal visualisation scale.
    float m_fLast = 1.0f;
};
