/*
 * Declares a mode that decides just its property names, its default number and its count; the
 * overrides forward the rest to the shared base class.
 */
#pragma once

#include "model/generators/CGenAlgNumberBase.h"

#include <cstdint>

// Generation mode 3, "Absolute": places the Number of children on every parent.
class CGenAlgAbsoluteNumber : public CGenAlgNumberBase
{
public:
    explicit CGenAlgAbsoluteNumber(CGenerator* pGenerator);

    void CreateProperties() override;
    void ConfigureProperties() override;
    bool Generate(std::uint32_t uiSeed, int nSeedOffset, PlacementList& aPlacements, float fParentLength,
                  CNode* pParent, float* pFirst, float* pLast) override;

protected:
    // The count depends on the number and the edit alone; pParent is not read.
    int CountChildren(float fNumber, int nEdit, CNode* pParent) const override;
};
