#pragma once

#include "framework/SMatrix4x4.h"
#include "framework/SVector3.h"

// One sampled pose of an animated capture camera: matrices, derived axes and lens values.
struct SCameraMatrices
{
    // The model-view matrix after the camera was applied.
    SMatrix4x4 m_matView;
    // Camera to world.
    SMatrix4x4 m_matInverse;
    // Rows right, up and forward of the inverse, turned 180 degrees about Y.
    SMatrix4x4 m_matIcon;
    SVector3 m_vecPosition;
    SVector3 m_vecUp;
    SVector3 m_vecRight;
    SVector3 m_vecForward;
    float m_fFieldOfView = 45.0f;
    float m_fAspect = 1.0f;
    float m_fNear = 0.1f;
    float m_fFar = 10.0f;
    float m_fOrthoWidth = 1.0f;
    float m_fOrthoHeight = 1.0f;
    bool m_bOrthographic = false;
};
