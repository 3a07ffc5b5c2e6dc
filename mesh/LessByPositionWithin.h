#pragma once

#include "framework/SVector3.h"

#include <cmath>

// Orders positions axis by axis (x, then y, then z); an axis decides only when the two values
// differ by more than the tolerance, so positions within it on every axis are equivalent.
struct LessByPositionWithin
{
    float m_fTolerance = 0.0f;

    bool operator()(const SVector3& a, const SVector3& b) const
    {
        for (int nAxis = 0; nAxis < 3; ++nAxis)
        {
            if (std::fabs(a[nAxis] - b[nAxis]) > m_fTolerance)
                return a[nAxis] < b[nAxis];
        }
        return false;
    }
};
