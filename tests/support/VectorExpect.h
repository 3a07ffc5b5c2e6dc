#pragma once

#include "framework/SVector3.h"

#include <gtest/gtest.h>

// Component-wise comparison of two vectors; the default suits values of order one computed in floats.
inline void ExpectVectorNear(const SVector3& vecActual, const SVector3& vecExpected, float fTolerance = 1e-5f)
{
    EXPECT_NEAR(vecActual.x, vecExpected.x, fTolerance);
    EXPECT_NEAR(vecActual.y, vecExpected.y, fTolerance);
    EXPECT_NEAR(vecActual.z, vecExpected.z, fTolerance);
}
