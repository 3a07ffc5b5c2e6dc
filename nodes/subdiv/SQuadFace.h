#pragma once

#include <cstdint>

// The ring-vertex indices of one control quad of a subdivision limb, in corner order, and whether a
// child's hole has taken the quad out of the cage.
struct SQuadFace
{
    std::int32_t m_anVertices[4] = {-1, -1, -1, -1};
    std::uint8_t m_ucEnabled = 1;
};
