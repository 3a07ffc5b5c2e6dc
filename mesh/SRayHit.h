#pragma once

#include "framework/SVector3.h"

#include <cstdint>

// Where a ray met the mesh of a ray caster.
struct SRayHit
{
    // Origin + t x direction, t in units of the direction given.
    SVector3 m_vPoint;
    // The hit triangle's geometric normal as the ray tracer gives it, not normalised.
    SVector3 m_vNormal;
    // 3 x the triangle's number: where its first vertex index sits in the index array.
    std::int32_t m_nFirstIndex = 0;
    // Barycentric: the hit is (1 - u - v) corner 0 + u corner 1 + v corner 2.
    float m_fU = 0.0f;
    float m_fV = 0.0f;
};
