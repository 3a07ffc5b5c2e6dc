#pragma once

#include "framework/SMeshVertex.h"
#include "framework/SVector3.h"

#include <cstdint>

// One marked edge of a cut mesh, as cut-loop detection collects them: its two ends in the
// orientation of the triangle it came from, with copies of their vertices.
struct SCutEdge
{
    SVector3 m_vecStart;
    SVector3 m_vecEnd;
    SMeshVertex m_sStartVertex;
    SMeshVertex m_sEndVertex;
    // Tolerance of the detection attempt that found the edge.
    float m_fTolerance = 0.0f;
    std::int32_t m_nStartIndex = 0;
    std::int32_t m_nEndIndex = 0;
};
