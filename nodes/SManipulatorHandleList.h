#pragma once

#include "nodes/SManipulatorHandle.h"

#include <vector>

// The handles of the selected node, held by the node manipulator; nodes append theirs.
struct SManipulatorHandleList
{
    std::vector<SManipulatorHandle> m_aHandles;

    // Destroys every handle; the list becomes empty.
    void Clear();
    int GetCount() const { return int(m_aHandles.size()); }
};
