#pragma once

#include "framework/SSpinePoint.h"
#include "framework/SVector3.h"
#include "framework/SVertexAttributes.h"
#include "mesh/SSkinMesh.h"
#include "nodes/SCageFace.h"
#include "nodes/branch/SCageQuad.h"
#include "nodes/SCageVertex.h"

#include <cstdint>
#include <mutex>
#include <vector>

// What a branch keeps while it takes part in a subdivision skin: the skin the cage fills for it,
// the faces and control vertices it hands to the cage, its start as handed to the parent, the
// smoothed spine its children sit on, and whether its attachment to the parent failed.
struct SSubdivisionSkin
{
    // A new structure pass starts over; the skin mesh and the lists' storage stay.
    void ResetAttachment()
    {
        m_vIntersectionRing.clear();
        m_vCoveredParentFaces.clear();
        m_vecStartPosition = SVector3();
        m_fParentValue = 0.0f;
        m_fAttachRoll = 0.0f;
        m_bIntersectionFailed = false;
    }

    SSkinMesh m_sSkin;
    // Band faces first, then one per skin quad. A face takes part while m_ucFlagA is set; a child's
    // hole may take it only when m_ucSkinFace is set as well.
    std::vector<SCageFace> m_vFaces;
    // The control-vertex indices of m_vFaces; m_ucFlag says the face is still available.
    std::vector<SCageQuad> m_vQuads;
    // The rim of the hole the parent opened for this node, copied from the parent's control vertices.
    std::vector<SCageVertex> m_vIntersectionRing;
    // The parent's faces that hole removed; handed back before the next attachment.
    std::vector<std::int32_t> m_vCoveredParentFaces;
    // One per level-0 skin vertex, then the intersection ring.
    std::vector<SCageVertex> m_vCageVertices;
    // Displacement of the skin vertices, kept apart because the cage owns their positions.
    std::vector<SVector3> m_vVertexOffsets;
    std::vector<float> m_vRingV;
    // Four per skin quad; a ring's seam vertex is replaced by the ring's first.
    std::vector<std::uint32_t> m_vQuadIndices;
    // The start handed to the parent; the parent moves it onto its surface.
    SVector3 m_vecStartPosition;
    // Follows the subdivided surface, which lies inside the polygon skin.
    std::vector<SSpinePoint> m_vSmoothedSpine;
    SVertexAttributes m_sFirstPointAttributes;
    float m_fUTileCount = 1.0f;
    // Handed down from parent to child at every attachment.
    float m_fParentValue = 0.0f;
    // Degrees from the parent quad's U axis to the ring's first vertex.
    float m_fAttachRoll = 0.0f;
    bool m_bIntersectionFailed = false;
    // Held by the parent while a child opens or hands back a hole in its faces.
    std::mutex m_attachLock;
};
