/*
 * Supplies the child count for the absolute mode and leaves the placing to CGenAlgNumberBase,
 * which gets the count through CountChildren.
 */
#include "model/generators/CGenAlgAbsoluteNumber.h"

#include "model/generators/GenerationHelpers.h"

CGenAlgAbsoluteNumber::CGenAlgAbsoluteNumber(CGenerator* pGenerator) : CGenAlgNumberBase(pGenerator)
{
}

void CGenAlgAbsoluteNumber::CreateProperties()
{
    CreateNumberProperties(QStringLiteral("Absolute"));
}

void CGenAlgAbsoluteNumber::ConfigureProperties()
{
    ConfigureNumberProperties(1.0f);
}

bool CGenAlgAbsoluteNumber::Generate(std::uint32_t uiSeed, int nSeedOffset, PlacementList& aPlacements,
                                     float fParentLength, CNode* pParent, float* pFirst, float* pLast)
{
    return GenerateByNumber(uiSeed, nSeedOffset, aPlacements, fParentLength, pParent, pFirst, pLast);
}

int CGenAlgAbsoluteNumber::CountChildren(float fNumber, int nEdit, CNode* /*pParent*/) const
{
    // The fraction is cut off before the edit is added: 4.9 with an edit of -1 gives 3. The sum is
    // formed in 64 bits so that it can't overflow before it is limited.
    return LimitChildCount(std::int64_t(TruncateToInt(fNumber)) + nEdit);
}
