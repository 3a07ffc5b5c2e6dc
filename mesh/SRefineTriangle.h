#pragma once

#include <utility>
#include <vector>

class CPositionIds;
struct SMeshVertex;

// One refinable triangle of a stitch mesh: its corners, its edges keyed by position ids, and the
// priority with which it is refined (large, elongated triangles first).
struct SRefineTriangle
{
    int m_anVertices[3] = {0, 0, 0};    // counter-clockwise
    // Edge k joins corner k and corner k + 1: (smaller, larger) of their position ids.
    std::pair<int, int> m_aEdgeKeys[3];
    float m_fPriority = 0.0f;

    // Recomputes the edge keys and the priority from the corners. Vertices within the ids'
    // tolerance share a position id, also across vertex copies at texture seams.
    void Update(const std::vector<SMeshVertex>& aVertices, CPositionIds& ids);
};
