#pragma once

#include "framework/SSpinePoint.h"
#include "framework/SVector3.h"
#include "framework/SVertexAttributes.h"
#include "mesh/SSkinMesh.h"
#include "nodes/SCageFace.h"
#include "nodes/SCageQuad.h"
#include "nodes/SCageVertex.h"

#include <cstdint>
#include <vector>

// What a branch keeps while it takes part in a subdivision skin: the skin the cage fills for it,
// the faces and control vertices it hands to the cage, its start as handed to the parent, the
// smoothed spine its children sit on, and whether its attachment to the parent failed.
struct SSubdivisionRecord
{
    SSkinMesh m_sSkin;
    // Band faces first, then one per skin quad.
    std::vector<SCageFace> m_vFaces;
    std::vector<SCageQuad> m_vQuads;
    // Points on the parent's surface around the base; empty without an intersection.
    std::vector<SCageVertex> m_vIntersectionRing;
    std::vector<std::int32_t> m_vCoveredParentFaces;
    // One per level-0 skin vertex, then the intersection ring.
    std::vector<SCageVertex> m_vCageVertices;
    // Displacement of the skin vertices, kept apart because the cage owns their positions.
    std::vector<SVector3> m_vVertexOffsets;
    std::vector<SVector3> m_vRingOffsets;
    std::vector<float> m_vRingV;
    // Four per skin quad; a ring's seam vertex is replaced by the ring's first.
    std::vector<std::uint32_t> m_vQuadIndices;
    SVector3 m_vecStartPosition;
    // Follows the subdivided surface, which lies inside the polygon skin.
    std::vector<SSpinePoint> m_vSmoothedSpine;
    SVertexAttributes m_sFirstPointAttributes;
    float m_fUTileCount = 1.0f;
    bool m_bIntersectionFailed = false;
};
