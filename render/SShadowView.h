#pragma once

#include "framework/SBox.h"
#include "framework/SMatrix4x4.h"
#include "framework/SVector3.h"

// The light's view of a model for its shadow map: an orthographic box fitted around the model's
// bounds, looking along the light, so the whole tree lands in the map at any scale.
struct SShadowView
{
    SMatrix4x4 m_matProjection;
    // The light camera's inverse, axes orthonormalised.
    SMatrix4x4 m_matView;
    // View, then projection: world points to the light's clip space (p·M).
    SMatrix4x4 m_matShadow;
    SVector3 m_vecEye;
    // Half the width of the orthographic box; its depth runs from 1 past the far side of the model.
    float m_fHalfExtent = 0.0f;
    float m_fFar = 1.0f;

    // The direction a light with this orientation shines along: its negative third axis, as a
    // camera with that orientation looks.
    static SVector3 LightDirection(const SMatrix4x4& matOrientation);
    // An invalid box is fitted as a point at the origin.
    static SShadowView Fit(const SBox& boxModel, const SMatrix4x4& matOrientation);
};
