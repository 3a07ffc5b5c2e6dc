#pragma once

#include "framework/SVector3.h"

#include <cstdint>

struct SSkinMesh;

// What the closest-point callback keeps while a point query walks the caster's scene.
struct SRayCastPointQuery
{
    SVector3 m_vClosestPoint;
    float m_fDistance = 0.0f;
    // -1 until a triangle within the radius is found.
    std::int32_t m_nTriangle = -1;
    std::int32_t m_nGeometryId = -1;
    const SSkinMesh* m_pSource = nullptr;
};
