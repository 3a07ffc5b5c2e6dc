#pragma once

#include "framework/SMatrix3x3.h"
#include "framework/SVector3.h"

#include <array>
#include <cstdint>
#include <vector>

class CControlPoint;

// A hand-drawn spine's fitted shape: its control points in world space, the evenly resampled curve
// and the frames the fit started from. Control-point handles read it.
struct SHandDrawnFit
{
    std::vector<SVector3> m_vecWorldControlPoints;
    std::vector<SVector3> m_vecSamples;
    SMatrix3x3 m_matFirstFrame;
    std::array<float, 6> m_afUnused{};
    SMatrix3x3 m_matControlPointTransform;
    std::uint8_t m_uUnused = 0;
    // The viewport objects of the drawn chain while the node is edited; the tree model lists
    // them too, the node deletes them.
    std::vector<CControlPoint*> m_apControlPoints;
    bool m_bControlPointsRemoved = false;
};
