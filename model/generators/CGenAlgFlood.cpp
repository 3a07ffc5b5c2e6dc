#include "model/generators/CGenAlgFlood.h"

#include "framework/CSplineProperty.h"
#include "framework/RandomTable.h"
#include "model/generators/GenerationHelpers.h"
#include "model/generators/SChildPlacement.h"
#include "model/generators/SPlacementContext.h"

#include <cstdint>

CGenAlgFlood::CGenAlgFlood(CGenerator* pGenerator) : CGenAlgCountBase(pGenerator)
{
}

void CGenAlgFlood::CreateProperties()
{
    CreateCountProperties(QStringLiteral("Flood"));
}

bool CGenAlgFlood::Generate(std::uint32_t uiSeed, int nSeedOffset, PlacementList& aPlacements, float fParentLength,
                            CNode* pParent, float* /*pFirst*/, float* /*pLast*/)
{
    const size_t nStart = aPlacements.size();
    const SPlacementContext context(GetGenerator(), pParent, uiSeed);
    const float fLength = context.ScaleParentLength(fParentLength);
    if (!(fLength > 0.0f))
        return true;

    std::uint32_t uiCursorA = context.MakeCursor(1, nSeedOffset);
    std::uint32_t uiCursorB = context.MakeCursor(1, nSeedOffset);
    std::uint32_t uiCursorC = context.MakeCursor(-1, nSeedOffset);

    // Absolute is rounded, so truncating it rounds its value.
    const int nAbsolute = TruncateToInt(context.EvaluateForParent(GetAbsolute(), &uiCursorA, 0.0f));
    const float fRelative = context.EvaluateForParent(GetRelative(), &uiCursorA, 0.0f);
    const int nCount = LimitChildCount(TruncateToInt(fRelative * fLength + float(nAbsolute)));
    for (int i = 0; i < nCount; ++i)
    {
        SChildPlacement placement = context.MakePlacement();
        // Anywhere on the parent: First and Last do not apply.
        const float fAt = DrawRandom(uiCursorA);
        placement.m_fRoll = DrawRandom(uiCursorA);
        placement.m_fPosition = fAt;
        placement.m_fCurveCoordinate = fAt;
        context.EvaluateSizeAndSink(placement, uiCursorB, uiCursorC);
        aPlacements.push_back(placement);
    }

    ApplyPruning(aPlacements, unsigned(nStart), unsigned(aPlacements.size()), uiCursorA, pParent);
    return false;
}
