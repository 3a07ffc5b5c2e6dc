#pragma once

#include "framework/SMatrix3x3.h"
#include "framework/SVector3.h"

#include <vector>

class CControlPoint;

// What a drawn subdivision limb keeps of its last walk for its control-point objects: the control
// points in world space, the frames the walk started from and the objects the user drags.
struct SHandDrawnCurve
{
    std::vector<SVector3> m_vecSampledPoints;  // one per control point, offsets included
    SMatrix3x3 m_matFirstFrame;
    SMatrix3x3 m_matStartFrame;                // the frame control points and drag offsets are read in
    std::vector<CControlPoint*> m_apControlPoints; // owned; listed by the tree model
    // Set when ReleaseControlPoints deleted objects; cleared when they are built again.
    bool m_bControlPointsRemoved = false;
};
