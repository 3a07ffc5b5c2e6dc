#pragma once

#include "mesh/LessByPositionWithin.h"

#include <map>
#include <utility>
#include <vector>

struct SMeshVertex;

// Position ids of one refinement: vertices within the tolerance of each other share an id, also
// across vertex copies at texture seams.
using SPositionIdMap = std::map<SVector3, int, LessByPositionWithin>;

// One refinable triangle of a stitch mesh: its corners, its edges keyed by position ids, and the
// priority with which it is refined (large, elongated triangles first).
struct SRefineTriangle
{
    int m_anVertices[3] = {0, 0, 0};    // counter-clockwise
    // Edge k joins corner k and corner k + 1: (smaller, larger) of their position ids.
    std::pair<int, int> m_aEdgeKeys[3];
    float m_fPriority = 0.0f;

    // Recomputes the edge keys and the priority from the corners; positions not yet in the map get
    // the next id.
    void Update(const std::vector<SMeshVertex>& aVertices, SPositionIdMap& mapIds);
};
