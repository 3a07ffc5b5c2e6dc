/*
 * Scales the Number by a factor for the parent and leaves the placing to the shared base class,
 * which calls back into CountChildren.
 */
#include "model/generators/CGenAlgProportional.h"

#include "model/generators/GenerationHelpers.h"

CGenAlgProportional::CGenAlgProportional(CGenerator* pGenerator) : CGenAlgNumberBase(pGenerator)
{
}

void CGenAlgProportional::CreateProperties()
{
    CreateNumberProperties(QStringLiteral("Proportional"));
}

void CGenAlgProportional::ConfigureProperties()
{
    ConfigureNumberProperties(2.0f);
}

bool CGenAlgProportional::Generate(std::uint32_t uiSeed, int nSeedOffset, PlacementList& aPlacements,
                                   float fParentLength, CNode* pParent, float* pFirst, float* pLast)
{
    return GenerateByNumber(uiSeed, nSeedOffset, aPlacements, fParentLength, pParent, pFirst, pLast);
}

// The edit is added after scaling: factor 0.5 and an evaluated Number of 4.5 give 2.75, cut to 2,
// and an edit of 1 makes 3.
int CGenAlgProportional::CountChildren(float fNumber, int nEdit, CNode* pParent) const
{
    // The Number already carries +0.5 as a rounded value, so a factor of 1 and a Number of 2 give 3.
    return LimitChildCount(std::int64_t(nEdit) + TruncateToInt(GetProportionalFactor(pParent) * fNumber + 0.5f));
}
