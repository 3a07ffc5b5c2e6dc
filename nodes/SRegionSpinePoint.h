#pragma once

#include "framework/SMatrix3x3.h"
#include "framework/SPlane.h"
#include "framework/SVector3.h"

// One cross-section sample of a limb axis traced inside a mesh: its centre, the section plane, a
// twist-continuous frame (Z along the tangent) and the half-chords measured there.
struct SRegionSpinePoint
{
    SVector3 m_vecCentre;
    SVector3 m_vecTangent;
    SPlane m_plane;
    float m_fRadius = 0.0f;
    // Distance along the spine from the first sample, and that distance over the total.
    float m_fLength = 0.0f;
    float m_fV = 0.0f;
    SMatrix3x3 m_matFrame;
    float m_fMinimum = 0.0f;
    float m_fMaximum = 0.0f;
};
