#pragma once

#include "nodes/CNode.h"

#include <cstdint>
#include <vector>

class CGenerator;

// One anchor of a mesh level as child generators see it: where along the mesh it sits and its group.
struct SMeshAnchorSite
{
    float m_fDistance = 0.0f;
    std::int32_t m_nGroup = 0;
};

// One placement per site of group nGroup (any for 0) whose distance lies in [fFirst, fLast], in
// site order, sized, sunk and pruned by the child generator's hierarchy properties with cursors
// seeded from its generation seed and nSeedOffset. The placement's anchor index is the site's.
void AppendMeshAnchorPlacements(const CNode& parent, const std::vector<SMeshAnchorSite>& aSites,
                                CNode::PlacementList& aPlacements, CGenerator* pChildGenerator, int nSeedOffset,
                                float fFirst, float fLast, int nGroup);
