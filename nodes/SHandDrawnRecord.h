#pragma once

#include "framework/SMatrix3x3.h"
#include "framework/SVector3.h"

#include <cstdint>
#include <vector>

// The stroke and fitted control polygon of a hand-drawn node. A node holds at most one; a node
// without one is not hand-drawn. The polygon has 0 or 3n - 2 entries: P0, out0, in1, P1, ...
struct SHandDrawnRecord
{
    std::vector<SVector3> m_vHandDrawnPoints; // world coordinates as last given
    SVector3 m_vecStartPos;
    SMatrix3x3 m_matStart;
    SMatrix3x3 m_matStartInverse; // always set together with m_matStart
    float m_fStartSizeScalar = 1.0f;
    float m_fControlPointScalar = 1.0f;
    std::vector<SVector3> m_vTransformedControlPoints; // start-frame coordinates
    std::vector<SVector3> m_vControlPointOffsets;      // empty or as long as the polygon
    std::vector<std::int32_t> m_vControlPointStyles;   // 0 "Corner", 1 "Linear", 2 "Smooth"
    std::vector<bool> m_vDeleteMarks;                  // only between marking and removal
    std::int16_t m_bControlPointsEdited = 0;
    SVector3 m_vecStartHintPos;
    SVector3 m_vecStartHintDir{1.0f, 0.0f, 0.0f};
    float m_fStartHintValue = 0.0f;
    float m_fStartHintAngle = 0.0f;
    bool m_bStartHintSet = false;
    bool m_bBuilt = false;
    bool m_bAllowFirstControlPointToMove = false;
    SVector3 m_vecOffset;
};
