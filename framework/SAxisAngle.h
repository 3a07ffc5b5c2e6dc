#pragma once

#include "framework/SVector3.h"

// A rotation as an axis and an angle in degrees; four floats: the axis x, y, z, then the angle.
struct SAxisAngle
{
    SVector3 m_vecAxis;
    float m_fAngle = 0.0f;

    constexpr SAxisAngle() = default;
    constexpr SAxisAngle(const SVector3& vecAxis, float fAngle) : m_vecAxis(vecAxis), m_fAngle(fAngle) {}
    constexpr SAxisAngle(float fX, float fY, float fZ, float fAngle) : m_vecAxis(fX, fY, fZ), m_fAngle(fAngle) {}

    constexpr bool operator==(const SAxisAngle& r) const = default;
};

static_assert(sizeof(SAxisAngle) == 4 * sizeof(float));
