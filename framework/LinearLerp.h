#pragma once

// a at t = 0, b at t = 1; the plain form, which saved results were computed with.
inline float LinearLerp(float a, float b, float t)
{
    return a + (b - a) * t;
}
