#pragma once

#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "mesh/SClipPolygon.h"

#include <cstdint>
#include <vector>

// The pieces of a mesh that fall in one unit square of texture space, and the mesh welded from
// them.
struct SUvTile
{
    std::vector<SClipPolygon> m_aPolygons;
    std::vector<SMeshVertex> m_aVertices;
    std::vector<SMeshVertexExtra> m_aExtras;
    std::vector<std::uint32_t> m_aIndices;

    SUvTile();

    // Turns the polygons into vertices, extras and triangle indices. Corners with exactly the same
    // texture coordinates and position become one vertex, which keeps the first corner's values.
    // fSnap is not used by the comparison.
    void Weld(float fSnap);
};
