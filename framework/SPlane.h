#pragma once

#include "framework/SVector3.h"

// The plane n·p + d = 0; through point p with unit normal n, d = -n·p.
struct SPlane
{
    SVector3 m_vecNormal;
    float m_fDistance = 0.0f;

    constexpr SPlane() = default;
    constexpr SPlane(const SVector3& vecNormal, float fDistance) : m_vecNormal(vecNormal), m_fDistance(fDistance) {}

    constexpr bool operator==(const SPlane& p) const = default;

    // Through the point, with the direction normalised as its normal; a zero direction is kept.
    static SPlane FromNormalAndPoint(const SVector3& vecDirection, const SVector3& vecPoint);

    // Ray o + t·v. A ray parallel to the plane writes nothing and returns false. Otherwise t is
    // written; a t not above 0 (the ray starts on the plane or points away) returns false, else
    // the hit point is written too. With a non-unit direction t is in units of its length.
    bool IntersectRay(const SVector3& vecOrigin, const SVector3& vecDirection, SVector3& vecHit, float& fT) const;
};

static_assert(sizeof(SPlane) == 4 * sizeof(float));
