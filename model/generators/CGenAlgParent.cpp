/*
 * Places a number of children that all keep the default position and roll of a fresh placement and
 * are marked with the parent-generation flag. The count is an absolute part plus a part
 * proportional to the scaled parent length; the properties for both come from the base class.
 * Siblings can differ only in what the size and sink evaluation gives them.
 */
#include "model/generators/CGenAlgParent.h"

#include "framework/CSplineProperty.h"
#include "model/generators/GenerationHelpers.h"
#include "model/generators/SChildPlacement.h"
#include "model/generators/SPlacementContext.h"

#include <algorithm>
#include <cstdint>
#include <limits>

CGenAlgParent::CGenAlgParent(CGenerator* pGenerator) : CGenAlgCountBase(pGenerator)
{
}

void CGenAlgParent::CreateProperties()
{
    CreateCountProperties(QStringLiteral("Parent"));
}

bool CGenAlgParent::Generate(std::uint32_t uiSeed, int nSeedOffset, PlacementList& aPlacements, float fParentLength,
                             CNode* pParent, float* /*pFirst*/, float* /*pLast*/)
{
    const size_t nStart = aPlacements.size();
    const SPlacementContext context(GetGenerator(), pParent, uiSeed);
    const float fLength = context.ScaleParentLength(fParentLength);
    // Written as a negated comparison so that a NaN length is turned away along with zero and
    // negative ones.
    if (!(fLength > 0.0f))
        return true;

    // The count and the pruning use A; the loop advances only B and C.
    std::uint32_t uiCursorA = context.MakeCursor(1, nSeedOffset);
    std::uint32_t uiCursorB = context.MakeCursor(1, nSeedOffset);
    std::uint32_t uiCursorC = context.MakeCursor(-1, nSeedOffset);

    // Absolute is rounded, so truncating it rounds its value.
    const int nAbsolute = TruncateToInt(context.EvaluateForParent(GetAbsolute(), &uiCursorA, 0.0f));
    const float fRelative = context.EvaluateForParent(GetRelative(), &uiCursorA, 0.0f);
    // Summed wide: both parts may be as large as an int holds.
    const std::int64_t nSum = std::int64_t(nAbsolute) + std::int64_t(TruncateToInt(fRelative * fLength));
    const int nCount = LimitChildCount(nSum);
    // Example: an Absolute of 3 evaluates to 3.5 and gives 3, and a Relative of 0.5 on a length of
    // 9 gives 4.5, cut to 4, so 7 children are placed.
    for (int i = 0; i < nCount; ++i)
    {
        // At the parent's own start: the node takes its parent's start frame.
        SChildPlacement placement = context.MakePlacement();
        placement.SetFlag(SChildPlacement::kuFlagParentGeneration, true);
        context.EvaluateSizeAndSink(placement, uiCursorB, uiCursorC);
        aPlacements.push_back(placement);
    }

    ApplyPruning(aPlacements, unsigned(nStart), unsigned(aPlacements.size()), uiCursorA, pParent);
    return false;
}
