#pragma once

#include "model/generators/CGenAlgCountBase.h"

#include <cstdint>

// Generation mode 9, "Parent": every child starts at the parent's own start, so the children grow
// from the same base as the parent instead of along it.
class CGenAlgParent : public CGenAlgCountBase
{
public:
    explicit CGenAlgParent(CGenerator* pGenerator);

    void CreateProperties() override;
    // Writes neither First nor Last.
    bool Generate(std::uint32_t uiSeed, int nSeedOffset, PlacementList& aPlacements, float fParentLength,
                  CNode* pParent, float* pFirst, float* pLast) override;
};
