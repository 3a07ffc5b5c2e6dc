#pragma once

#include "framework/SVector3.h"

#include <functional>

struct SMeshVertex;
struct SMeshVertexExtra;
struct SSkinMesh;

// What building a stitch's band rings reads from the stitch: the centres of the two cuts, the
// stitch frame, lengths and texture settings, and the two services it calls.
struct SBandRingSettings
{
    SVector3 m_vecParentPoint;
    SVector3 m_vecChildPoint;
    SVector3 m_vecAxisX;
    SVector3 m_vecAxisZ;
    // The stitch's unit of length.
    float m_fScale = 1.0f;
    // Band V added on the first ring and taken from the last, as fractions.
    float m_fPinchLow = 0.0f;
    float m_fPinchHigh = 0.0f;
    float m_fUShift = 0.0f;
    float m_fVScale = 1.0f;
    // Width over height of the band material's main texture; 0 or less when unknown.
    float m_fTextureAspect = 0.0f;
    // Texture coordinates from the band's own cylinder instead of the child's cut mesh.
    bool m_bSelfMapped = false;
    int m_nAttributeMode = 0;
    // The band's overlap profile at a spine parameter: 0 keeps the parent's surface, 1 the child's.
    std::function<float(float)> m_fnOverlap;
    // Nearest hit of a ray on a mesh, with the vertex and extra record interpolated there.
    std::function<bool(const SSkinMesh&, const SVector3&, const SVector3&, SMeshVertex&, SMeshVertexExtra&)>
        m_fnCastRay;
};
