#pragma once

#include "framework/SVector3.h"

#include <cstdint>
#include <vector>

class ZelMasterXMLInterface;

// One physics bone of a spine. The tree model keeps the tree's bones in one list whose first
// record is the root; the node types append theirs and link them as children.
struct SBoneRecord
{
    std::uint32_t m_uiID = 0;           // the root bone is 0
    std::int32_t m_nParentID = 0;
    SVector3 m_vecStart;
    SVector3 m_vecEnd;
    float m_fRadius = 0.0f;
    float m_fMass = 0.0f;
    float m_fMassWithChildren = 0.0f;
    std::int32_t m_nDepth = 0;          // number of ancestors
    std::int32_t m_nNumChildren = 0;    // all descendants, not only direct children
    bool m_bBreakable = true;
    // Position along the node's spine; the branch node type hangs a child's bones from the bone
    // whose position its start passes. Not written to files.
    float m_fPosition = 0.0f;
    // Direct children; the list does not own them.
    std::vector<SBoneRecord*> m_apChildren;

    // This bone gets depth nDepth, every descendant its own distance below it.
    void SetDepth(int nDepth);
    // Own mass plus that of all descendants, stored and returned.
    float AccumulateMass();
    // Stores the number of descendants and returns it plus one for this bone.
    int CountChildren();

    // Appends one "Bone" element at the cursor; the cursor is left where it was.
    void WriteXml(ZelMasterXMLInterface& xml) const;
};
