#pragma once

#include "assets/CAssets.h"
#include "nodes/CNode.h"

#include <cstdint>
#include <vector>

class CGenerator;

// One anchor of a mesh level as child generators see it: where along the mesh it sits and its group.
struct SMeshAnchorSite
{
    float m_fDistance = 0.0f;
    std::int32_t m_nGroup = 0;
    // The anchor's side (0 or 1) for the placement's attachment level; -1 keeps the placement's own.
    std::int32_t m_nSide = -1;
};

// One placement per site of group nGroup (any for 0) whose distance lies in [fFirst, fLast], in
// site order, sized, sunk and pruned by the child generator's hierarchy properties with cursors
// seeded from its generation seed and nSeedOffset. The placement's anchor index is the site's.
void AppendMeshAnchorPlacements(const CNode& parent, const std::vector<SMeshAnchorSite>& aSites,
                                CNode::PlacementList& aPlacements, CGenerator* pChildGenerator, int nSeedOffset,
                                float fFirst, float fLast, int nGroup);

// The sites of a mesh level: its frame anchors (the mesh file's anchor nodes) where it has them,
// else the cutout's point anchors.
std::vector<SMeshAnchorSite> MeshLevelAnchorSites(const CAssets::SMeshLod& lod);
