#pragma once

#include "framework/SVector3.h"

// How exposed a node's geometry is: exposure over its vertices, the exposure-weighted centre, the
// mean exposed normal and two further unit directions. Levels of detail rank nodes by it and
// collapse culled leaves toward the centre. All zero until measured.
struct SAmbientOcclusionStats
{
    float m_fMinimum = 0.0f;
    float m_fMaximum = 0.0f;
    // Below 0 when nothing could be measured.
    float m_fMean = 0.0f;
    SVector3 m_vecCentre;
    SVector3 m_vecNormal;
    SVector3 m_vecFirst;
    SVector3 m_vecSecond;
};
