#pragma once

#include <cstdint>

// One triangle of a zone mesh that children may land on: the position of its first index in the
// mesh's index list, its score from the forces (and area), and its area.
struct SZoneCandidate
{
    std::uint32_t m_uFirstIndex = 0;
    float m_fScore = 0.0f;
    float m_fArea = 0.0f;
};
