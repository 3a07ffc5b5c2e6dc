#pragma once

#include "framework/SVector3.h"

#include <cstdint>

struct RTCSceneTy;

// The first hit of a ray on a force scene, with what the geometry tests ask of it.
struct SSceneRayHit
{
    static constexpr std::uint32_t knNone = 0xffffffffu;

    SVector3 m_vecPoint;
    // Unit, carried into world space by the instance's normal matrix.
    SVector3 m_vecNormal;
    // From the first origin, in units of the direction.
    float m_fDistance = 0.0f;
    std::uint32_t m_uGeometry = knNone;
    std::uint32_t m_uPrimitive = knNone;
    // Interpolated vertex attributes; left as they are when the hit's scene cannot be found.
    SVector3 m_vecInterpolatedNormal;
    SVector3 m_vecInterpolatedBinormal;
    SVector3 m_vecInterpolatedTangent;
};

// Casts from vecOrigin along vecDirection. With bSkipBackFaces, hits on faces seen from behind are
// passed through. bInterpolate asks for the three interpolated attributes.
bool TraceSceneRay(RTCSceneTy* pScene, const SVector3& vecOrigin, const SVector3& vecDirection, SSceneRayHit& hit,
                   bool bSkipBackFaces, bool bInterpolate = false);
