#pragma once

#include "framework/SVector3.h"

#include <cstdint>

class CForceObject;

// The user record of a point query on a force's scene, filled by the triangles' point-query
// function. A point was found when both ids are set.
struct SClosestPointQuery
{
    static constexpr std::uint32_t knNone = 0xffffffffu;

    SVector3 m_vecQueryPoint;
    SVector3 m_vecClosest;
    float m_fDistance = 0.0f;
    std::uint32_t m_uPrimitive = knNone;
    std::uint32_t m_uGeometry = knNone;
    const CForceObject* m_pForce = nullptr;
    bool m_bComputeNormal = false;
    SVector3 m_vecNormal;

    bool Found() const { return m_uPrimitive != knNone && m_uGeometry != knNone; }
};
