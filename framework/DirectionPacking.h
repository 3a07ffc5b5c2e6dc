#pragma once

#include "framework/SVector3.h"

// Directions packed into single floats, for the per-vertex wind attributes.

// Unit direction as three two-digit fields, X + Y / 100 + Z / 10000; +Z packs to 50.5099. Y and Z
// are scaled by 0.99 to stay below 100; X is held below 100 as well, since a field of 100 would
// read back as about -1.
float PackDirection(float x, float y, float z);
inline float PackDirection(const SVector3& vecDirection)
{
    return PackDirection(vecDirection.x, vecDirection.y, vecDirection.z);
}
// The unit direction of a packed value (two-digit precision); a zero result stays zero.
SVector3 UnpackDirection(float fPacked);

// Vector as its length in tenths (whole part) with azimuth and elevation fractions behind it;
// 0.0001 stands for the zero vector, and any value below 1 unpacks to length 0.
float PackDirectionPolar(const SVector3& vecVector);
SVector3 UnpackDirectionPolar(float fPacked);

// Interpolation of packed values; equal inputs pass through unchanged.
float LerpDirectionPolar(float fA, float fB, float fT);
float BlendDirectionPolar3(float fA, float fB, float fC, const float afWeights[3]);
// The weighted sum is normalised (unless zero) before it is packed.
float BlendDirection3(float fA, float fB, float fC, const float afWeights[3]);
