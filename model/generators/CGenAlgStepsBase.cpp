/*
 * Places children in rings: the Steps profile curve yields the ring positions, and each ring gets
 * its own count, roll, sweep and spread. GenerateSteps handles one ring at a time, first appending
 * its children with raw rolls, then centring and turning just those entries. The derived mode
 * decides through CountSteps how many rings a parent gets. Random cursors are shared across rings,
 * so the draws of one ring influence those that follow it.
 */
#include "model/generators/CGenAlgStepsBase.h"

#include "framework/CSplineProperty.h"
#include "framework/RandomTable.h"
#include "model/generators/AlgorithmPlacementHelpers.h"
#include "model/generators/CGenerator.h"
#include "model/generators/GenerationHelpers.h"
#include "model/generators/SChildPlacement.h"
#include "model/generators/SPlacementContext.h"
#include "nodes/CNode.h"

#include <QStringList>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstdint>
#include <vector>

namespace
{
// A missing property reads as 0, which cancels whatever the profile multiplies and adds nothing
// where it is summed.
float Profile(const CSplineProperty* pProperty, float fX)
{
    return pProperty != nullptr ? pProperty->EvaluateProfile(fX) : 0.0f;
}
} // namespace

CGenAlgStepsBase::CGenAlgStepsBase(CGenerator* pGenerator) : CGenerationAlgorithm(pGenerator)
{
}

// The last part of the spread key is a parameter because modes name it differently; the
// proportional one passes "Offset".
void CGenAlgStepsBase::CreateStepProperties(const QString& strMode, const QString& strSpread)
{
    CGenerator* pGenerator = GetGenerator();
    const QString strPrefix = QStringLiteral("Generation:") + strMode + QLatin1Char(':');
    m_pSteps = CreateAlgorithmSpline(pGenerator, strPrefix + QStringLiteral("Steps"));
    m_pPerStepNumber = CreateAlgorithmSpline(pGenerator, strPrefix + QStringLiteral("Per Step:Number"));
    m_pPerStepSpread = CreateAlgorithmSpline(pGenerator, strPrefix + QStringLiteral("Per Step:") + strSpread);
    m_pPerStepRoll = CreateAlgorithmSpline(pGenerator, strPrefix + QStringLiteral("Per Step:Roll"));
    m_pJumble = CreateAlgorithmSpline(pGenerator, strPrefix + QStringLiteral("Jumble"));
    m_pSweep = CreateAlgorithmSpline(pGenerator, strPrefix + QStringLiteral("Sweep"));
    m_pRoll = CreateAlgorithmSpline(pGenerator, strPrefix + QStringLiteral("Roll"));
    m_pAlignStyle = CreateAlgorithmProperty(pGenerator, strPrefix + QStringLiteral("Align style"), PT_INTEGER);
    m_pAlign = CreateAlgorithmProperty(pGenerator, strPrefix + QStringLiteral("Align"), PT_BOOLEAN);
}

void CGenAlgStepsBase::ConfigureProperties()
{
    const quint32 uRoundedCount =
        CSplineProperty::kWholeNumber | CSplineProperty::kClampProfileValue;
    // Only Steps carries the density mark, as its curve supplies the ring positions; the per-step
    // curves are read as plain profiles.
    PresetAlgorithmSpline(m_pSteps, 1.0f, true, 1, uRoundedCount | kuDensityMark, 0.0f, FLT_MAX);
    PresetAlgorithmSpline(m_pPerStepNumber, 1.0f, true, 1, uRoundedCount, 0.0f, FLT_MAX);
    PresetAlgorithmSpline(m_pPerStepSpread, 0.0f, true, 1, CSplineProperty::kClampProfileValue, 0.0f, FLT_MAX);
    PresetAlgorithmSpline(m_pPerStepRoll, 0.0f, true, 1, CSplineProperty::kClampProfileValue);
    PresetAlgorithmSpline(m_pRoll, 0.0f, true, 2, 0);
    PresetAlgorithmSpline(m_pSweep, 1.0f, true, 1, 0);
    PresetAlgorithmSpline(m_pJumble, 0.0f, false, 0, 0);
    if (m_pAlignStyle != nullptr)
    {
        m_pAlignStyle->SetEnumeration({QStringLiteral("Individual"), QStringLiteral("Group")}, QList<qint32>());
        // Zero is "Individual", so by default every ring is aligned at its own position.
        m_pAlignStyle->SetInt(0);
    }
    if (m_pAlign != nullptr)
        m_pAlign->SetBool(true);
}

bool CGenAlgStepsBase::HaveSettingsChanged()
{
    ClearFlags();
    if (AnyPropertyChanged({m_pSteps, m_pPerStepNumber, m_pSweep, m_pJumble, m_pPerStepSpread, m_pPerStepRoll, m_pAlign,
                            m_pAlignStyle, m_pRoll}))
        SetChanged(true);
    return HasChanged();
}

bool CGenAlgStepsBase::OwnsProperty(ZelProperty* pProperty, bool bIdle, bool bCurrent)
{
    if (pProperty == nullptr)
        return false;
    const bool bOwned = pProperty == m_pPerStepNumber || pProperty == m_pSteps || pProperty == m_pJumble ||
                        pProperty == m_pRoll || pProperty == m_pSweep || pProperty == m_pPerStepSpread ||
                        pProperty == m_pPerStepRoll || pProperty == m_pAlign || pProperty == m_pAlignStyle;
    // While this algorithm is current and bIdle is not set, even its own properties are disowned.
    return bOwned && (!bCurrent || bIdle);
}

void CGenAlgStepsBase::ResetOption()
{
    if (m_pAlign != nullptr)
        m_pAlign->SetBool(false);
}

void CGenAlgStepsBase::DecrementCount()
{
    // The count commands change the number of rings; the children per ring stay as they are.
    if (m_pSteps != nullptr)
        SetCountValue(m_pSteps, DecrementedCount(m_pSteps->GetBaseValue()));
}

void CGenAlgStepsBase::IncrementCount()
{
    if (m_pSteps != nullptr)
        SetCountValue(m_pSteps, IncrementedCount(m_pSteps->GetBaseValue()));
}

// Returns true, with the outputs and the list untouched, when the scaled length is not positive or
// there is no parent. Otherwise returns false, even if no ring received a child.
bool CGenAlgStepsBase::GenerateSteps(std::uint32_t uiSeed, int nSeedOffset, PlacementList& aPlacements,
                                     float fParentLength, CNode* pParent, float* pFirst, float* pLast)
{
    const size_t nStart = aPlacements.size();
    const SPlacementContext context(GetGenerator(), pParent, uiSeed);
    if (!(context.ScaleParentLength(fParentLength) > 0.0f) || pParent == nullptr)
        return true;

    std::uint32_t uiCursorA = context.MakeCursor(1, nSeedOffset);
    std::uint32_t uiCursorB = context.MakeCursor(1, nSeedOffset);
    std::uint32_t uiCursorC = context.MakeCursor(-1, nSeedOffset);
    // Cursor D serves the per-step roll alone, so evaluating that setting takes nothing from A, on
    // which all later draws depend.
    std::uint32_t uiCursorD = context.MakeCursor(2, nSeedOffset);

    float fFirst = 0.0f;
    float fLast = 1.0f;
    context.EvaluateRange(uiCursorA, fFirst, fLast);
    if (pFirst != nullptr)
        *pFirst = fFirst;
    if (pLast != nullptr)
        *pLast = fLast;
    int nForks = 1;
    float fForkPosition = 1.0f;
    pParent->GetSegmentDefaults(nForks, fForkPosition);

    // These three evaluations take from cursor A in this order, ahead of the draws of the rings.
    const int nSteps = CountSteps(context.EvaluateForParent(m_pSteps, &uiCursorA, 0.0f), pParent);
    const float fSpread = context.EvaluateForParent(m_pPerStepSpread, &uiCursorA, 0.0f);
    const float fNumber = context.EvaluateForParent(m_pPerStepNumber, &uiCursorA, 0.0f);

    const bool bAlign = StoredBool(m_pAlign, false);
    const bool bGroup = StoredInt(m_pAlignStyle, 0) == knAlignGroup;
    const float fGroupRoll = bGroup ? ComputeAlignRoll(0.0f, pParent) : 0.0f;

    std::vector<float> afStepPositions;
    // Asks for one less than the number of rings. The check for at least one ring matters, since 0
    // - 1 would wrap to a huge unsigned value.
    if (nSteps >= 1 && m_pSteps != nullptr)
        m_pSteps->SampleProfileCurve(unsigned(nSteps - 1), afStepPositions);
    // The size check guards the indexing below: with too few sampled positions no ring is placed
    // at all, but the pruning call is still made.
    if (nSteps >= 1 && afStepPositions.size() >= size_t(nSteps))
    {
        const float fStepRollIncrement = context.EvaluateForParent(m_pPerStepRoll, &uiCursorD, 0.0f);
        const int nEdit = context.GetNumberOfChildrenEdit();
        for (int i = 0; i < nSteps; ++i)
        {
            const float fStep = afStepPositions[size_t(i)];
            // Counted wide: the per-step number may be as large as an int holds.
            std::int64_t nWide = TruncateToInt(fNumber * Profile(m_pPerStepNumber, fStep));
            // Past the fork the parent carries twice the ring.
            const bool bDoubled = nForks >= 2 && fFirst + (fLast - fFirst) * fStep > fForkPosition;
            if (bDoubled)
                nWide *= 2;
            // Added after the doubling, so an edit counts once: a ring of 4 past the fork with an
            // edit of 1 gets 9 children.
            nWide += nEdit;
            const int nCount = LimitChildCount(nWide);

            // Evaluated inside the loop, so the settings can vary from ring to ring, and before
            // the empty-ring check, so a ring without children still performs these evaluations.
            const float fRoll = context.EvaluateForParent(m_pRoll, &uiCursorA, 0.0f);
            const float fJumble = context.EvaluateForParent(m_pJumble, &uiCursorA, 0.0f);
            const float fSweep = context.EvaluateForParent(m_pSweep, &uiCursorA, 1.0f);
            // fT is the ring's index scaled to 0..1, whereas fStep is its position from the curve.
            // Ring 1 of 5 has fT 0.25 wherever it sits; a single ring reads the profiles at their
            // end.
            const float fT = nSteps == 1 ? 1.0f : float(i) / float(nSteps - 1);
            // The per-step roll accumulates with the index: an increment of 0.1 and a profile of 1
            // turn ring 3 by 0.3.
            const float fBaseRoll = fRoll + Profile(m_pPerStepRoll, fT) * float(i) * fStepRollIncrement;
            if (nCount < 1)
                continue;

            float fAlign = 0.0f;
            // Individual alignment is taken once at the ring's position, before the spread, so all
            // children of a ring share it.
            if (bAlign)
                fAlign = bGroup ? fGroupRoll : ComputeAlignRoll(fFirst + (fLast - fFirst) * fStep, pParent);
            // The Roll profile is added to the step's roll, not multiplied.
            const float fStepRoll = fBaseRoll + Profile(m_pRoll, fT);
            const float fSweepAmount = Profile(m_pSweep, fT) * fSweep;
            const float fSpreadProfile = Profile(m_pPerStepSpread, fStep);

            // Marks where this ring begins, so the second pass leaves earlier, finished rings
            // alone.
            const size_t nStepStart = aPlacements.size();
            float fSmallest = FLT_MAX;
            float fLargest = -FLT_MAX;
            for (int j = 0; j < nCount; ++j)
            {
                SChildPlacement placement = context.MakePlacement();
                // Spread 0.2, profile 1 and a draw of 1 move the child by (0.2 - 0.1) * 0.2 =
                // 0.02, so the reach is half the square of the spread.
                const float fSpreadDraw = DrawRandom(uiCursorA);
                // The spread enters twice: as the width of the draw and as its scale.
                const float fCoordinate =
                    fStep + (fSpread * fSpreadDraw - fSpread / 2.0f) * fSpreadProfile * fSpread;
                placement.m_fCurveCoordinate = fCoordinate;
                // Only the position is clamped to the parent; the curve coordinate keeps the
                // spread value.
                placement.m_fPosition = std::clamp(fFirst + (fLast - fFirst) * fCoordinate, 0.0f, 1.0f);
                const float fJumbleDraw = DrawRandom(uiCursorA);
                // The sweep scales base and jumble alike: child 1 of 4 with jumble 0.2 and a draw
                // of 0.75 gets 0.25 + 0.05 = 0.3, and a sweep of 0.5 makes it 0.15.
                placement.m_fRoll =
                    (float(j) / float(nCount) + (2.0f * fJumble * fJumbleDraw - fJumble) * 0.5f) * fSweepAmount;
                fSmallest = std::min(fSmallest, placement.m_fRoll);
                fLargest = std::max(fLargest, placement.m_fRoll);
                context.EvaluateSizeAndSink(placement, uiCursorB, uiCursorC);
                aPlacements.push_back(placement);
            }

            // Uses the actual extremes, jumble included, so each ring is centred on its own roll.
            // The count is at least 1 here, so both extremes have been set.
            const float fCentre = (fSmallest + fLargest) / 2.0f;
            for (size_t k = nStepStart; k < aPlacements.size(); ++k)
            {
                SChildPlacement& placement = aPlacements[k];
                placement.m_fRoll = placement.m_fRoll - fCentre + fStepRoll + fAlign;
                // Interleaves the doubled ring: every other child turns back by one spacing.
                if (bDoubled && k % 2 == 0)
                    placement.m_fRoll -= 1.0f / float(nCount);
            }
        }
    }

    // Covers the rings appended by this call and must follow the roll pass of the last one.
    ApplyPruning(aPlacements, unsigned(nStart), unsigned(aPlacements.size()), uiCursorA, pParent);
    return false;
}
