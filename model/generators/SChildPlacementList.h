#pragma once

#include "model/generators/SChildPlacement.h"

#include <deque>

class CGenerator;

// The placements one linked child generator makes on one parent in one pass of child placement.
struct SChildPlacementList
{
    CGenerator* m_pGenerator = nullptr; // not owned
    // Appended at the end only; records stay where they are.
    std::deque<SChildPlacement> m_aPlacements;
    // The generator is placed in this call.
    bool m_bActive = false;
};
