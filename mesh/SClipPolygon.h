#pragma once

#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"

// One triangle being cut along texture-coordinate grid lines: corners 0-2 are the triangle
// (counter-clockwise), corners 3 and 4 receive the cut points of a split.
struct SClipPolygon
{
    SMeshVertex m_asCorners[5];
    SMeshVertexExtra m_asExtras[5];
};

// Corner 2 moves to place 0, corner 0 to place 1 and corner 1 to place 2, each with its extra
// record; places 3 and 4 stay.
void RotateTriangleCorners(SClipPolygon& sPolygon);
