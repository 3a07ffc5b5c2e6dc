#pragma once

#include "framework/SAxisAngle.h"
#include "framework/SVector3.h"

// A rotation as a quaternion, four floats in the order x, y, z, w.
struct SQuaternion
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr bool operator==(const SQuaternion& q) const = default;

    // The unit quaternion of the rotation whose rows (images of X, Y, Z) are given; a result of
    // length exactly 0 is left unnormalised.
    static SQuaternion FromRows(const SVector3& vecRow0, const SVector3& vecRow1, const SVector3& vecRow2);

    // Angle in degrees, in [0, 180] for a proper rotation. Without rotation the axis is the raw
    // x, y, z, normally (0, 0, 0).
    SAxisAngle ToAxisAngle() const;
};

static_assert(sizeof(SQuaternion) == 4 * sizeof(float));
