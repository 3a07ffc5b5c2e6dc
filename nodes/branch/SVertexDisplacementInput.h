#pragma once

#include "framework/SVector3.h"

#include <cstdint>

// Where one skin vertex sits relative to its spine, as displacement reads it.
struct SVertexDisplacementInput
{
    SVector3 m_vecCentre;
    float m_fDistance = 0.0f;          // position fraction along the spine
    float m_fAbsoluteDistance = 0.0f;  // length from the spine start
    float m_fAngle = 0.0f;             // fraction of a turn around the ring
    float m_fWeight = 1.0f;
    std::uint8_t m_ucInWeld = 0;
    float m_fWeldFraction = 0.0f;
    SVector3 m_vecDirection;           // along the spine
};
