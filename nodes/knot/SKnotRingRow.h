#pragma once

#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"

#include <vector>

// One sampled row of a knot part: a closed loop of vertices whose last lies on top of the first,
// with the companion record of each.
struct SKnotRingRow
{
    std::vector<SMeshVertex> m_aVertices;
    std::vector<SMeshVertexExtra> m_aExtras;
};
