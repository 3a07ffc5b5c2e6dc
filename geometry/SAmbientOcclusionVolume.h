#pragma once

#include "framework/SVector3.h"

#include <array>
#include <vector>

// A regular grid of cells over the tree's box, each the mean direction the cell is seen from
// (unit length or 0) and its openness (1 unoccluded). Cell (x, y, z) is at x + G (y + G z) and
// lies at minimum + (x, y, z) size / (G - 1): the cells span the box corner to corner.
struct SAmbientOcclusionVolume
{
    int m_nGridSize = 0;
    std::vector<std::array<float, 4>> m_aCells;
    // The box the cells were laid over: the tree's box widened by one cell per side.
    SVector3 m_vMinimum{0.0f, 0.0f, 0.0f};
    SVector3 m_vSize{0.0f, 0.0f, 0.0f};

    // No cells, or a box too small to place them in.
    bool IsEmpty() const;
    // Trilinear openness at the point (1 for an empty volume) and, when asked, the blended
    // direction, not normalised. Points beyond the far side extrapolate from the last cells.
    float Sample(const SVector3& vecPoint, SVector3* pDirection = nullptr) const;
};
