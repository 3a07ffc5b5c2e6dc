#pragma once

#include <cstdint>

// One triangle of a cutout triangulation; a negative index marks a record no longer usable.
struct SCutoutTriangle
{
    std::int32_t m_anCorners[3] = {0, 0, 0};
    float m_fCentreX = 0.0f;
    float m_fCentreY = 0.0f;
    float m_fRadiusSquared = 0.0f;
    // Sum of the squared edge lengths: orders triangles largest first in tessellation.
    float m_fSizeKey = 0.0f;
    float m_fCentroidX = 0.0f;
    float m_fCentroidY = 0.0f;
};
