#pragma once

#include "model/generators/CGenAlgNumberBase.h"

#include <cstdint>

// Generation mode 1, "Proportional": the Number of children scaled by how long the parent is
// against the nominal length of its generator's nodes, so that short parents get fewer children.
class CGenAlgProportional : public CGenAlgNumberBase
{
public:
    explicit CGenAlgProportional(CGenerator* pGenerator);

    void CreateProperties() override;
    void ConfigureProperties() override;
    bool Generate(std::uint32_t uiSeed, int nSeedOffset, PlacementList& aPlacements, float fParentLength,
                  CNode* pParent, float* pFirst, float* pLast) override;

protected:
    int CountChildren(float fNumber, int nEdit, CNode* pParent) const override;
};
