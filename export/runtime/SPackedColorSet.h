#pragma once

#include <array>
#include <vector>

// One named colour set of the mesh packer's output: a colour per vertex, and what the values hold.
struct SPackedColorSet
{
    std::vector<std::array<float, 4>> m_aValues;
    // Cleared once any component lies outside 0 to 1.
    bool m_bInRange = true;
    // Set once any alpha is not exactly 1.
    bool m_bHasAlpha = false;
};
