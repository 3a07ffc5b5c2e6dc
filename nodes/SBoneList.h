#pragma once

#include "nodes/SBoneRecord.h"

#include <cstdint>
#include <deque>

// The root of the tree's physics bones and the id the next bone takes; the node types keep their
// own bones and link them under it.
struct SBoneList
{
    std::deque<SBoneRecord> m_aBones;
    // The id the next appended bone takes.
    std::uint32_t m_uiNextId = 1;

    // Exactly one record, the root with id 0; the next id is 1.
    void ResetToRoot();
};
