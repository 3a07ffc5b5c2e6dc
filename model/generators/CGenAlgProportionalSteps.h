#pragma once

#include "model/generators/CGenAlgStepsBase.h"

#include <cstdint>

// Generation mode 2, "Proportional steps": the number of rings scales with how long the parent is
// compared with the nominal length of its generator's nodes.
class CGenAlgProportionalSteps : public CGenAlgStepsBase
{
public:
    explicit CGenAlgProportionalSteps(CGenerator* pGenerator);

    void CreateProperties() override;
    bool Generate(std::uint32_t uiSeed, int nSeedOffset, PlacementList& aPlacements, float fParentLength,
                  CNode* pParent, float* pFirst, float* pLast) override;

protected:
    int CountSteps(float fSteps, CNode* pParent) const override;
};
