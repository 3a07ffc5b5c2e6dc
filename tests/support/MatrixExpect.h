#pragma once

#include "framework/SMatrix3x3.h"
#include "framework/SMatrix4x4.h"
#include "tests/support/VectorExpect.h"

#include <gtest/gtest.h>

// Element-wise comparison of two matrices; a failure names the element.
inline void ExpectMatrixNear(const SMatrix4x4& matActual, const SMatrix4x4& matExpected, float fTolerance = 1e-5f)
{
    for (int i = 0; i < 16; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(matActual.m_afData[i], matExpected.m_afData[i], fTolerance);
    }
}

// Row-wise comparison of two frames; a failure names the row.
inline void ExpectMatrixNear(const SMatrix3x3& matActual, const SMatrix3x3& matExpected, float fTolerance = 1e-5f)
{
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        ExpectVectorNear(matActual.GetRow(i), matExpected.GetRow(i), fTolerance);
    }
}
