#include "model/generators/CGenAlgProportionalSteps.h"

#include "model/generators/GenerationHelpers.h"

CGenAlgProportionalSteps::CGenAlgProportionalSteps(CGenerator* pGenerator) : CGenAlgStepsBase(pGenerator)
{
}

void CGenAlgProportionalSteps::CreateProperties()
{
    // This mode has always called its per-step spread "Offset"; documents keep the key.
    CreateStepProperties(QStringLiteral("Proportional Steps"), QStringLiteral("Offset"));
}

bool CGenAlgProportionalSteps::Generate(std::uint32_t uiSeed, int nSeedOffset, PlacementList& aPlacements,
                                        float fParentLength, CNode* pParent, float* pFirst, float* pLast)
{
    return GenerateSteps(uiSeed, nSeedOffset, aPlacements, fParentLength, pParent, pFirst, pLast);
}

int CGenAlgProportionalSteps::CountSteps(float fSteps, CNode* pParent) const
{
    // Steps already carries +0.5 as a rounded value, so a factor of 1 and 3 steps give 4.
    return LimitChildCount(TruncateToInt(GetProportionalFactor(pParent) * fSteps + 0.5f));
}
