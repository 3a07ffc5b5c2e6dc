#pragma once

#include "framework/SSpinePoint.h"
#include "framework/SVector3.h"
#include "mesh/SSkinMesh.h"

#include <vector>

// What a branch keeps while it takes part in a subdivision skin: the skin the cage fills for it,
// its start as handed to the parent, the smoothed spine its children sit on, and whether its
// attachment to the parent failed.
struct SSubdivisionRecord
{
    SSkinMesh m_sSkin;
    SVector3 m_vecStartPosition;
    // Follows the subdivided surface, which lies inside the polygon skin.
    std::vector<SSpinePoint> m_vSmoothedSpine;
    bool m_bIntersectionFailed = false;
};
