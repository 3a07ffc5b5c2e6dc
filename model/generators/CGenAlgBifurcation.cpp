/*
 * Asks the parent node for its forks and turns those within the First to Last range into children,
 * one after the other in the order reported. A fork may be dropped because its roll is too close
 * to that of the last one used, and its roll may be pulled towards alternating sides. Children
 * from the user's edit follow, and pruning runs last over what this call appended. The random
 * cursors are passed along through all of this, so the order of the steps is part of the result
 * for a seed.
 */
#include "model/generators/CGenAlgBifurcation.h"

#include "framework/CSplineProperty.h"
#include "framework/RandomTable.h"
#include "model/generators/AlgorithmPlacementHelpers.h"
#include "model/generators/CGenerator.h"
#include "model/generators/GenerationHelpers.h"
#include "model/generators/SChildPlacement.h"
#include "model/generators/SPlacementContext.h"
#include "nodes/CNode.h"

#include <QList>
#include <QStringList>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace
{
// How far the aligned roll lies from the reported one once whole turns have moved it to between
// half a turn below and 0.4 turn above it.
float AlignedOffset(float fAim, float fReported)
{
    const float fDifference = fAim - fReported;
    // The bound keeps the loops below to about a thousand turns at most, and it keeps out
    // differences that are not finite.
    if (std::isfinite(fDifference) && std::fabs(fDifference) <= 1024.0f)
    {
        // An aim of 0.8 against a reported 0.1 differs by 0.7; one turn off leaves an offset of
        // -0.3, the shorter way round.
        while (fAim - fReported > 0.4f)
            fAim -= 1.0f;
        while (fAim - fReported < -0.5f)
            fAim += 1.0f;
        return fAim - fReported;
    }
    // A far-off or broken roll: whole turns come off the difference instead, since stepping a huge
    // roll by one turn may not change it at all.
    float fOffset = std::isfinite(fDifference) ? fDifference - std::trunc(fDifference) : 0.0f;
    // A difference of 2000.75 arrives here as 0.75 and leaves as -0.25. One that is not finite
    // arrives as 0, which keeps the reported roll.
    while (fOffset > 0.4f)
        fOffset -= 1.0f;
    while (fOffset < -0.5f)
        fOffset += 1.0f;
    return fOffset;
}
} // namespace

CGenAlgBifurcation::CGenAlgBifurcation(CGenerator* pGenerator) : CGenerationAlgorithm(pGenerator)
{
}

void CGenAlgBifurcation::CreateProperties()
{
    CGenerator* pGenerator = GetGenerator();
    m_pThreshold = CreateAlgorithmSpline(pGenerator, QStringLiteral("Generation:Bifurcation:Threshold"));
    m_pSpacing = CreateAlgorithmSpline(pGenerator, QStringLiteral("Generation:Bifurcation:Spacing"));
    m_pBalance = CreateAlgorithmSpline(pGenerator, QStringLiteral("Generation:Bifurcation:Balance"));
    m_pLocality = CreateAlgorithmSpline(pGenerator, QStringLiteral("Generation:Bifurcation:Locality"));
    m_pAlign = CreateAlgorithmSpline(pGenerator, QStringLiteral("Generation:Bifurcation:Align"));
    // The labels stand in the order of the EAct values, so they must be changed together.
    m_pAct = CreateAlgorithmProperty(pGenerator, QStringLiteral("Generation:Bifurcation:Act"), PT_INTEGER, QString(),
                                     {QStringLiteral("Before bend edits"), QStringLiteral("After bend edits")});
}

void CGenAlgBifurcation::ConfigureProperties()
{
    PresetDashedSpline(m_pThreshold, 0.5f, 0, false, false, 0.0f, FLT_MAX);
    // The others keep a "Max" profile curve that is switched off.
    PresetDashedSpline(m_pSpacing, 0.1f, 1, false, false, 0.0f, 1.0f);
    PresetDashedSpline(m_pBalance, 0.0f, 1, false, false, 0.0f, 1.0f);
    PresetDashedSpline(m_pLocality, 0.0f, 1, false, false, 0.0f, 1.0f);
    PresetDashedSpline(m_pAlign, 0.0f, 1, false, false, 0.0f, 1.0f);
    if (m_pAct != nullptr)
        m_pAct->SetInt(ACT_BEFORE_BEND_EDITS);
}

bool CGenAlgBifurcation::HaveSettingsChanged()
{
    // The flags are dropped first, so that a change found by an earlier call isn't reported again.
    ClearFlags();
    if (AnyPropertyChanged({m_pThreshold, m_pSpacing, m_pBalance, m_pLocality, m_pAlign, m_pAct}))
        SetChanged(true);
    return HasChanged();
}

bool CGenAlgBifurcation::OwnsProperty(ZelProperty* pProperty, bool bIdle, bool bCurrent)
{
    // Without this test a null argument would match a member that has not been created.
    if (pProperty == nullptr)
        return false;
    const bool bOwned = pProperty == m_pThreshold || pProperty == m_pSpacing || pProperty == m_pBalance ||
                        pProperty == m_pLocality || pProperty == m_pAlign || pProperty == m_pAct;
    // With bCurrent set, the property counts as owned only if bIdle is set too; without bCurrent,
    // bIdle makes no difference.
    return bOwned && (!bCurrent || bIdle);
}

bool CGenAlgBifurcation::FlagsParentGenerator() const
{
    return true;
}

void CGenAlgBifurcation::ResetOption()
{
    if (m_pAlign != nullptr)
        m_pAlign->SetValue(0.0f);
}

void CGenAlgBifurcation::DecrementCount()
{
    // Fewer children means a higher threshold: 0.5 goes to 0.6.
    if (m_pThreshold != nullptr)
        SetCountValue(m_pThreshold, std::max(m_pThreshold->GetBaseValue() + 0.1f, 0.0f));
}

void CGenAlgBifurcation::IncrementCount()
{
    // The threshold stops at 0, so from 0.05 the next step gives 0 and further ones change
    // nothing.
    if (m_pThreshold != nullptr)
        SetCountValue(m_pThreshold, std::max(m_pThreshold->GetBaseValue() - 0.1f, 0.0f));
}

bool CGenAlgBifurcation::Generate(std::uint32_t uiSeed, int nSeedOffset, PlacementList& aPlacements,
                                  float fParentLength, CNode* pParent, float* pFirst, float* pLast)
{
    // The list may already hold placements from before this call; pruning must start behind them.
    const size_t nStart = aPlacements.size();
    const SPlacementContext context(GetGenerator(), pParent, uiSeed);
    // Written as a negated comparison so that a length that is not a number also ends here. The
    // result is true when nothing was attempted, and pFirst and pLast are then left untouched.
    if (!(context.ScaleParentLength(fParentLength) > 0.0f) || pParent == nullptr)
        return true;

    std::uint32_t uiCursorA = context.MakeCursor(1, nSeedOffset);
    std::uint32_t uiCursorB = context.MakeCursor(1, nSeedOffset);
    std::uint32_t uiCursorC = context.MakeCursor(-1, nSeedOffset);

    float fFirst = 0.0f;
    float fLast = 1.0f;
    context.EvaluateRange(uiCursorA, fFirst, fLast);
    if (pFirst != nullptr)
        *pFirst = fFirst;
    if (pLast != nullptr)
        *pLast = fLast;
    // An empty range would make the curve coordinate below divide by zero. The range has already
    // been handed out by then.
    if (fFirst == fLast)
        return true;

    // These evaluations share cursor A, so their order must stay as it is for a seed to give the
    // same children.
    const float fThreshold = context.EvaluateForParent(m_pThreshold, &uiCursorA, 0.0f);
    const float fHalfSpacing = context.EvaluateForParent(m_pSpacing, &uiCursorA, 0.0f) / 2.0f;
    const float fAlign = context.EvaluateForParent(m_pAlign, &uiCursorA, 0.0f);
    const float fBalance = context.EvaluateForParent(m_pBalance, &uiCursorA, 0.0f);
    const float fLocality = context.EvaluateForParent(m_pLocality, &uiCursorA, 0.0f);

    std::vector<std::pair<float, float>> aForks;
    pParent->FindBifurcationPoints(fThreshold, kfForkQueryArgument, fHalfSpacing, fLocality, aForks,
                                   StoredInt(m_pAct, ACT_BEFORE_BEND_EDITS) == ACT_BEFORE_BEND_EDITS);

    // Which side the first aligned child turns to.
    int nSide = TruncateToInt(DrawRandom(uiCursorA) * 1000.0f);
    bool bPlaced = false;
    float fPreviousRoll = 0.0f;
    for (const std::pair<float, float>& fork : aForks)
    {
        const float fAt = fork.first;
        const float fReported = fork.second;
        if (fAt < fFirst || fAt > fLast)
            continue;
        // Thinning compares with the last fork that got a child, not the last one reported.
        if (bPlaced && fBalance > std::fabs(fReported - fPreviousRoll))
            continue;

        SChildPlacement placement = context.MakePlacement();
        placement.m_fPosition = fAt;
        placement.m_fCurveCoordinate = (fAt - fFirst) / (fLast - fFirst);
        placement.m_fRoll = fReported;
        if (fAlign > 0.0f)
        {
            const float fAlignRoll = ComputeAlignRoll(fAt, pParent);
            float fAim = nSide % 2 == 0 ? fAlignRoll + 0.25f : fAlignRoll - 0.25f;
            // Advanced only for children that are placed, so a dropped fork doesn't break the
            // alternation.
            ++nSide;
            // Align scales the offset: reported 0.1, offset -0.3 and an align of 0.5 give a roll
            // of -0.05.
            placement.m_fRoll = fReported + AlignedOffset(fAim, fReported) * fAlign;
        }
        context.EvaluateSizeAndSink(placement, uiCursorB, uiCursorC);
        aPlacements.push_back(placement);
        bPlaced = true;
        // The reported roll is kept, not the turned one, so Align has no influence on which forks
        // are thinned out.
        fPreviousRoll = fReported;
    }

    // Added before pruning, so the extra children can be pruned like the others.
    AppendEditChildren(context, aPlacements, fFirst, fLast, uiCursorA, uiCursorB, uiCursorC);
    ApplyPruning(aPlacements, unsigned(nStart), unsigned(aPlacements.size()), uiCursorA, pParent);
    return false;
}
