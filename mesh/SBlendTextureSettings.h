#pragma once

#include "framework/SPlane.h"
#include "framework/SVector3.h"

#include <functional>

struct SMeshVertex;
struct SMeshVertexExtra;
struct SSkinMesh;

// What preparing the blend layer of a stitch's band texture reads from the stitch: the cut centres,
// frame and parent cut plane, the blend height with its profile, and the texture-blend settings.
struct SBlendTextureSettings
{
    SVector3 m_vecParentPoint;
    SVector3 m_vecChildPoint;
    SVector3 m_vecAxisX;
    SVector3 m_vecAxisZ;
    SPlane m_parentCutPlane;
    // The stitch's unit of length, and the blend height in it.
    float m_fScale = 1.0f;
    float m_fHeight = 0.0f;
    // The height profile at a U round the axis, as a fraction of the height.
    std::function<float(float)> m_fnHeightProfile;
    // The layer fades out with height; without it the layer stays opaque.
    bool m_bOpacity = true;
    // How far a vertex above the cut moves onto the band.
    float m_fSeal = 0.0f;
    int m_nRepeat = 1;
    float m_fShift = 0.0f;
    float m_fStretch = 0.0f;
    int m_nAttributeMode = 0;
    // Nearest hit of a ray on a mesh, with the vertex and extra record interpolated there.
    std::function<bool(const SSkinMesh&, const SVector3&, const SVector3&, SMeshVertex&, SMeshVertexExtra&)>
        m_fnCastRay;
};
