#pragma once

#include "framework/SMatrix3x3.h"
#include "framework/SVector3.h"

// One bend a user applied to a node with the freehand tools, with the frames and positions
// recorded when it was applied.
struct SFreehandBend
{
    float m_fPivot = -1.0f;
    float m_fGrab = -1.0f;
    float m_fCurvature = 0.0f;
    float m_fTwist = 0.0f;
    bool m_bTwist = false;
    bool m_bShift = false;
    SMatrix3x3 m_matStartWhenApplied;
    SMatrix3x3 m_matInverseWhenApplied;
    SVector3 m_vecStartPos;
    SVector3 m_vecGrabAtBend;
    SVector3 m_vecBendPos;
    SMatrix3x3 m_matPivotWhenApplied;
    SMatrix3x3 m_matPivotInverseWhenApplied;
    SVector3 m_vecPivotPosWhenApplied;
};
