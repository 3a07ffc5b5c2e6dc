#pragma once

#include "framework/SMatrix3x3.h"
#include "framework/SVector3.h"

#include <vector>

class CControlPoint;

// The working record of a hand-drawn branch: its control points placed in the model and the
// evenly sampled path through them. Rebuilt by every first pass of the node.
struct SHandDrawnPath
{
    std::vector<SVector3> m_vControlPoints;
    std::vector<SVector3> m_vPath;
    SMatrix3x3 m_matFirstFrame;
    // The viewport objects of the control polygon, one per entry; owned by the node, listed by the
    // model. Deleted by the node's ReleaseControlPoints.
    std::vector<CControlPoint*> m_apControlPointObjects;
    // Set when ReleaseControlPoints deleted objects; cleared when they are built again.
    bool m_bControlPointsRemoved = false;
    SMatrix3x3 m_matDrawingFrame;
    SVector3 m_vecStartPoint;
    // The first spine point the skin uses; the points before it lie inside the weld.
    int m_nWeldStart = 0;
};
