#pragma once

#include "nodes/SBoneRecord.h"

#include <cstdint>
#include <deque>

// The tree's physics bones: the root first, then what the node types append. Records never move
// once appended, so bones can point at their children.
struct SBoneList
{
    std::deque<SBoneRecord> m_aBones;
    // The id the next appended bone takes.
    std::uint32_t m_uiNextId = 1;

    // Exactly one record, the root with id 0; the next id is 1.
    void ResetToRoot();
    // A new bone with the next id, linked as a child of parent.
    SBoneRecord& Append(SBoneRecord& parent);
};
