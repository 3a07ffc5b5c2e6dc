#pragma once

#include "framework/SMatrix3x3.h"

// a·b for row-vector matrices: v·(a·b) = (v·a)·b. The frames of nodes chain this way.
inline SMatrix3x3 Multiply(const SMatrix3x3& a, const SMatrix3x3& b)
{
    SMatrix3x3 m;
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j)
            m(i, j) = a(i, 0) * b(0, j) + a(i, 1) * b(1, j) + a(i, 2) * b(2, j);
    }
    return m;
}
