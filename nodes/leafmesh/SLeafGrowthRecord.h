#pragma once

#include "framework/SMatrix3x3.h"
#include "framework/SVector3.h"

// What a leaf mesh keeps from its full compute to re-place and rebuild itself at any growth time.
struct SLeafGrowthRecord
{
    float m_fPositionAlong = 0.0f;
    // Turns.
    float m_fAngle = 0.0f;
    SMatrix3x3 m_matFinal;
    SMatrix3x3 m_matStart;
    // Final frame times the inverse of the start frame.
    SMatrix3x3 m_matRelative;
    // Frames.
    float m_fStartTime = 0.0f;
    SVector3 m_vecAttachment;
    // 0 or less: the leaf never shows.
    float m_fFullSize = 0.0f;
    float m_fCurl = 0.0f;
    float m_fFold = 0.0f;
    // From the attachment to the leaf origin.
    SVector3 m_vecOffsetDirection;
    float m_fOffsetLength = 0.0f;
    SMatrix3x3 m_matFinalInverse;
    bool m_bValid = false;
    float m_fInheritedValue = 0.0f;
    float m_fGrowthFraction = 0.0f;
    bool m_bParentTiming = false;
};
