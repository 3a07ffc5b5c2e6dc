/*
 * Turns a Number of children into placements along one parent, in two passes. The first pass in
 * GenerateByNumber gives each child a coordinate and a raw roll; the second centres the rolls and
 * adds the alignment, which has to wait until the extremes of the whole fan are known. A derived
 * mode supplies its key, its default and, through CountChildren, the count. Evaluations and draws
 * share random cursors, so their order is part of the result: moving one changes what a given seed
 * produces.
 */
#include "model/generators/CGenAlgNumberBase.h"

#include "framework/CSplineProperty.h"
#include "framework/RandomTable.h"
#include "model/generators/CGenerator.h"
#include "model/generators/GenerationHelpers.h"
#include "model/generators/SChildPlacement.h"
#include "model/generators/SPlacementContext.h"
#include "nodes/CNode.h"

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <vector>

CGenAlgNumberBase::CGenAlgNumberBase(CGenerator* pGenerator) : CGenerationAlgorithm(pGenerator)
{
}

// The mode name becomes part of each key, for example "Generation:Proportional:Number", so modes
// built on this class keep separate settings.
void CGenAlgNumberBase::CreateNumberProperties(const QString& strMode)
{
    CGenerator* pGenerator = GetGenerator();
    const QString strPrefix = QStringLiteral("Generation:") + strMode + QLatin1Char(':');
    m_pNumber = CreateAlgorithmSpline(pGenerator, strPrefix + QStringLiteral("Number"));
    m_pJumble = CreateAlgorithmSpline(pGenerator, strPrefix + QStringLiteral("Jumble"));
    m_pSweep = CreateAlgorithmSpline(pGenerator, strPrefix + QStringLiteral("Sweep"));
    m_pRoll = CreateAlgorithmSpline(pGenerator, strPrefix + QStringLiteral("Roll"));
    m_pFavorSplits = CreateAlgorithmSpline(pGenerator, strPrefix + QStringLiteral("Favor splits"));
    m_pAlignStyle = CreateAlgorithmProperty(pGenerator, strPrefix + QStringLiteral("Align style"), PT_INTEGER,
                                            QString(), {QStringLiteral("Individual"), QStringLiteral("Group")});
    m_pAlign = CreateAlgorithmProperty(pGenerator, strPrefix + QStringLiteral("Align"), PT_BOOLEAN);
}

void CGenAlgNumberBase::ConfigureNumberProperties(float fNumber)
{
    PresetAlgorithmSpline(m_pNumber, fNumber, true, 1,
                          kuDensityMark | CSplineProperty::kWholeNumber | CSplineProperty::kClampProfileValue, 0.0f,
                          FLT_MAX);
    // With these presets a fan covers one full turn (Sweep 1) without irregularity, and Favor
    // splits at 0 leaves the placing to the density curve alone.
    PresetAlgorithmSpline(m_pRoll, 0.0f, true, 2, 0);
    PresetAlgorithmSpline(m_pSweep, 1.0f, true, 1, 0);
    PresetAlgorithmSpline(m_pJumble, 0.0f, false, 0, 0);
    PresetAlgorithmSpline(m_pFavorSplits, 0.0f, true, 0, 0, 0.0f, 1.0f);
    if (m_pAlignStyle != nullptr)
        m_pAlignStyle->SetInt(knAlignGroup);
    if (m_pAlign != nullptr)
        m_pAlign->SetBool(true);
}

bool CGenAlgNumberBase::HaveSettingsChanged()
{
    ClearFlags();
    // The casts give the braced list a single element type; spline and plain property pointers
    // mixed in it would not compile.
    for (const ZelProperty* pProperty :
         {static_cast<const ZelProperty*>(m_pNumber), static_cast<const ZelProperty*>(m_pSweep),
          static_cast<const ZelProperty*>(m_pJumble), static_cast<const ZelProperty*>(m_pAlign),
          static_cast<const ZelProperty*>(m_pAlignStyle), static_cast<const ZelProperty*>(m_pFavorSplits),
          static_cast<const ZelProperty*>(m_pRoll)})
    {
        if (pProperty != nullptr && pProperty->IsChanged())
        {
            SetChanged(true);
            break;
        }
    }
    return HasChanged();
}

bool CGenAlgNumberBase::OwnsProperty(ZelProperty* pProperty, bool bIdle, bool bCurrent)
{
    if (pProperty == nullptr)
        return false;
    const bool bOwned = pProperty == m_pNumber || pProperty == m_pJumble || pProperty == m_pRoll ||
                        pProperty == m_pSweep || pProperty == m_pFavorSplits || pProperty == m_pAlign ||
                        pProperty == m_pAlignStyle;
    // For the current algorithm the answer is yes only while bIdle is set; for one that is not
    // current, membership alone decides.
    return bOwned && (!bCurrent || bIdle);
}

void CGenAlgNumberBase::ResetOption()
{
    if (m_pAlign != nullptr)
        m_pAlign->SetBool(false);
}

void CGenAlgNumberBase::DecrementCount()
{
    // Steps the stored base value, not the count evaluated for some parent, so no particular
    // parent influences the command.
    if (m_pNumber != nullptr)
        SetCountValue(m_pNumber, DecrementedCount(m_pNumber->GetBaseValue()));
}

void CGenAlgNumberBase::IncrementCount()
{
    if (m_pNumber != nullptr)
        SetCountValue(m_pNumber, IncrementedCount(m_pNumber->GetBaseValue()));
}

// Returns true when the scaled length is not positive or there is no parent, leaving the list and
// both outputs untouched. Returns false after a run, even one that placed no child.
bool CGenAlgNumberBase::GenerateByNumber(std::uint32_t uiSeed, int nSeedOffset, PlacementList& aPlacements,
                                         float fParentLength, CNode* pParent, float* pFirst, float* pLast)
{
    // The list may already hold placements from elsewhere; the later passes start here so that
    // those keep their rolls.
    const size_t nStart = aPlacements.size();
    const SPlacementContext context(GetGenerator(), pParent, uiSeed);
    // Only the sign of the length matters here.
    if (!(context.ScaleParentLength(fParentLength) > 0.0f) || pParent == nullptr)
        return true;

    // Cursor A feeds the counts, range, coordinates and rolls, while B and C serve size and sink
    // alone. An extra draw for the roll therefore does not shift the sizes.
    std::uint32_t uiCursorA = context.MakeCursor(1, nSeedOffset);
    std::uint32_t uiCursorB = context.MakeCursor(1, nSeedOffset);
    std::uint32_t uiCursorC = context.MakeCursor(-1, nSeedOffset);

    const float fNumber = context.EvaluateForParent(m_pNumber, &uiCursorA, 0.0f);
    const int nCount = LimitChildCount(CountChildren(fNumber, context.GetNumberOfChildrenEdit(), pParent));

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

    std::vector<float> afFavored;
    const float fFavor = context.EvaluateForParent(m_pFavorSplits, &uiCursorA, 0.0f);
    // Built for the plain count, before a fork enlarges it, and left empty when no favouring is
    // asked for.
    if (fFavor > 0.0f)
        BuildFavorDistribution(afFavored, fFavor, pParent, m_pNumber, nCount);

    const bool bAlign = m_pAlign != nullptr && m_pAlign->GetBool();
    const bool bGroup = m_pAlignStyle != nullptr && m_pAlignStyle->GetInt() == knAlignGroup;
    // Group alignment uses one roll, taken at the parent's start, for the whole fan. Individual
    // alignment is computed in the second pass, at each child's own position.
    const float fGroupRoll = bGroup ? ComputeAlignRoll(0.0f, pParent) : 0.0f;

    if (nCount > 0)
    {
        const float fJumble = context.EvaluateForParent(m_pJumble, &uiCursorA, 0.0f);
        const float fRoll = context.EvaluateForParent(m_pRoll, &uiCursorA, 0.0f);
        const float fSweep = context.EvaluateForParent(m_pSweep, &uiCursorA, 1.0f);
        // A forked parent carries more children; their bases keep the spacing of the plain count.
        int nPlaced = nCount;
        // Example: 2 forks starting at 0.5 and a count of 10 give (1 * 0.5 + 1) * 10 + 0.5 = 15.5,
        // so 15 children.
        if (nForks > 1)
            nPlaced = LimitChildCount(
                TruncateToInt((float(nForks - 1) * (1.0f - fForkPosition) + 1.0f) * float(nCount) + 0.5f));

        // Lives outside the loop so that a failed curve lookup reuses the previous child's
        // coordinate, or 0 for the first child.
        float fDrawn = 0.0f;
        float fSmallest = FLT_MAX;
        float fLargest = -FLT_MAX;
        for (int i = 0; i < nPlaced; ++i)
        {
            float fCoordinate = 0.0f;
            // The favoured list may be shorter than nPlaced; children past its end fall back to a
            // draw from the density curve.
            if (size_t(i) < afFavored.size())
            {
                fCoordinate = afFavored[size_t(i)];
            }
            else
            {
                ZelBezierSpline::SPoint point;
                if (m_pNumber != nullptr && m_pNumber->FindProfileCurvePoint(uiCursorA, point))
                    fDrawn = point.m_fX;
                fCoordinate = fDrawn;
            }
            SChildPlacement placement = context.MakePlacement();
            placement.m_fCurveCoordinate = fCoordinate;
            // Maps the coordinate into First..Last: with 0.2 and 0.8, a coordinate of 0.25 lands
            // at 0.35. The clamp keeps the child on the parent, while the stored coordinate stays
            // unclamped.
            placement.m_fPosition = std::clamp(fFirst + fCoordinate * (fLast - fFirst), 0.0f, 1.0f);
            // Divides by nCount, not nPlaced, so the extra children of a forked parent go past one
            // turn: child 12 of a count of 10 gets 1.2.
            const float fBase = float(i) / float(nCount);
            const float fRandom = DrawRandom(uiCursorA);
            // Jumble is a width in turns, independent of the spacing: 0.2 with a draw of 0.75 adds
            // (0.3 - 0.2) * 0.5 = 0.05. Sweep scales the jumble together with the base.
            placement.m_fRoll = ((2.0f * fJumble * fRandom - fJumble) * 0.5f + fBase) * fSweep;
            fSmallest = std::min(fSmallest, placement.m_fRoll);
            fLargest = std::max(fLargest, placement.m_fRoll);
            context.EvaluateSizeAndSink(placement, uiCursorB, uiCursorC);
            aPlacements.push_back(placement);
        }

        // The fan is always centred on Roll plus the align roll.
        const float fCentre = (fSmallest + fLargest) / 2.0f;
        // Four children with Sweep 1 and no jumble have raw rolls 0 to 0.75 and centre 0.375, so
        // they end up from -0.375 to 0.375 around the align roll plus Roll.
        for (size_t i = nStart; i < aPlacements.size(); ++i)
        {
            SChildPlacement& placement = aPlacements[i];
            float fAlign = 0.0f;
            if (bAlign)
                fAlign = bGroup ? fGroupRoll : ComputeAlignRoll(placement.m_fPosition, pParent);
            placement.m_fRoll = placement.m_fRoll - fCentre + fAlign + fRoll;
        }
    }

    // Runs last, on final positions and rolls, and covers just the entries appended by this call.
    ApplyPruning(aPlacements, unsigned(nStart), unsigned(aPlacements.size()), uiCursorA, pParent);
    return false;
}
