#pragma once

#include "framework/SVector3.h"

#include <cstdint>
#include <vector>

struct SSkinMesh;

// What the collecting callback keeps while a point query walks the caster's scene.
struct SRayCastCollectQuery
{
    std::int32_t m_nLastTriangle = -1;
    std::int32_t m_nLastGeometryId = -1;
    const SSkinMesh* m_pSource = nullptr;
    SVector3 m_vCentre;
    float m_fRadius = 0.0f;
    std::int32_t m_nCount = 0;
    // The caller's list: 3 x the number of each triangle found is appended.
    std::vector<std::uint32_t>* m_pList = nullptr;
};
