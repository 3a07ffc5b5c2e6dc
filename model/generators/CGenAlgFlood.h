#pragma once

#include "model/generators/CGenAlgCountBase.h"

#include <cstdint>

// Generation mode 8, "Flood": scatters its children over the whole parent at random positions
// and rolls.
class CGenAlgFlood : public CGenAlgCountBase
{
public:
    explicit CGenAlgFlood(CGenerator* pGenerator);

    void CreateProperties() override;
    // Writes neither First nor Last.
    bool Generate(std::uint32_t uiSeed, int nSeedOffset, PlacementList& aPlacements, float fParentLength,
                  CNode* pParent, float* pFirst, float* pLast) override;
};
