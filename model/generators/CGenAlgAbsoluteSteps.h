#pragma once

#include "model/generators/CGenAlgStepsBase.h"

#include <cstdint>

// Generation mode 4, "Absolute steps": the Steps value is the number of rings on every parent.
class CGenAlgAbsoluteSteps : public CGenAlgStepsBase
{
public:
    explicit CGenAlgAbsoluteSteps(CGenerator* pGenerator);

    void CreateProperties() override;
    bool Generate(std::uint32_t uiSeed, int nSeedOffset, PlacementList& aPlacements, float fParentLength,
                  CNode* pParent, float* pFirst, float* pLast) override;
    CSplineProperty* GetJumbleProperty() const override;
    CSplineProperty* GetSpreadProperty() const override;

protected:
    int CountSteps(float fSteps, CNode* pParent) const override;
};
