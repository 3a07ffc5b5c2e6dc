#pragma once

#include <cstddef>

// The self bounds every geometry sample carries: min x, y, z then max x, y, z. No points give the
// empty box (min above max).
struct SAbcGeomBounds
{
    double m_adBox[6];

    SAbcGeomBounds(const float* pPositions, std::size_t uPoints);
};
