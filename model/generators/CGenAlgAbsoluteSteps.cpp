/*
 * Turns the Steps value into a fixed number of rings and lets CGenAlgStepsBase do the placing; the
 * two getters hand out the base class's jumble and spread properties.
 */
#include "model/generators/CGenAlgAbsoluteSteps.h"

#include "model/generators/GenerationHelpers.h"

CGenAlgAbsoluteSteps::CGenAlgAbsoluteSteps(CGenerator* pGenerator) : CGenAlgStepsBase(pGenerator)
{
}

void CGenAlgAbsoluteSteps::CreateProperties()
{
    CreateStepProperties(QStringLiteral("Absolute Steps"), QStringLiteral("Spread"));
}

bool CGenAlgAbsoluteSteps::Generate(std::uint32_t uiSeed, int nSeedOffset, PlacementList& aPlacements,
                                    float fParentLength, CNode* pParent, float* pFirst, float* pLast)
{
    return GenerateSteps(uiSeed, nSeedOffset, aPlacements, fParentLength, pParent, pFirst, pLast);
}

CSplineProperty* CGenAlgAbsoluteSteps::GetJumbleProperty() const
{
    return GetJumble();
}

CSplineProperty* CGenAlgAbsoluteSteps::GetSpreadProperty() const
{
    return GetPerStepSpread();
}

int CGenAlgAbsoluteSteps::CountSteps(float fSteps, CNode* /*pParent*/) const
{
    // The fraction is dropped, so a value of 3.9 gives 3 rings whatever the parent's length.
    return LimitChildCount(TruncateToInt(fSteps));
}
