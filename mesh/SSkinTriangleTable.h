#pragma once

#include "framework/SPlane.h"
#include "framework/SVector3.h"

#include <vector>

// Per-triangle planes and edges of a skin mesh, kept so that repeated nearest-triangle queries do
// no cross products. Built from positions without the anchor; not kept up to date by edits.
struct SSkinTriangleTable
{
    // Unit normal n and -n·p0, so n·x + d is the signed distance of x.
    std::vector<SPlane> m_aPlanes;
    std::vector<SVector3> m_aNormals;
    // p1 - p0 and p2 - p0.
    std::vector<SVector3> m_aFirstEdges;
    std::vector<SVector3> m_aSecondEdges;
};
