#include "model/generators/CGenAlgInterval.h"

#include "framework/CSplineProperty.h"
#include "framework/RandomTable.h"
#include "framework/ZelBezierSpline.h"
#include "model/generators/AlgorithmPlacementHelpers.h"
#include "model/generators/GenerationHelpers.h"
#include "model/generators/SChildPlacement.h"
#include "model/generators/SPlacementContext.h"

#include <QList>
#include <QStringList>

#include <cfloat>
#include <cstdint>

CGenAlgInterval::CGenAlgInterval(CGenerator* pGenerator) : CGenerationAlgorithm(pGenerator)
{
}

void CGenAlgInterval::CreateProperties()
{
    CGenerator* pGenerator = GetGenerator();
    m_pFrequency = CreateAlgorithmSpline(pGenerator, QStringLiteral("Generation:Interval:Frequency"));
    m_pCount = CreateAlgorithmSpline(pGenerator, QStringLiteral("Generation:Interval:Count"));
    m_pSpread = CreateAlgorithmSpline(pGenerator, QStringLiteral("Generation:Interval:Spread"));
    m_pLimit = CreateAlgorithmSpline(pGenerator, QStringLiteral("Generation:Interval:Limit"));
    m_pSpiral = CreateAlgorithmSpline(pGenerator, QStringLiteral("Generation:Interval:Spiral"));
    m_pSweep = CreateAlgorithmSpline(pGenerator, QStringLiteral("Generation:Interval:Sweep"));
    m_pAlignStyle = CreateAlgorithmProperty(pGenerator, QStringLiteral("Generation:Interval:Align style"), PT_INTEGER);
    m_pAlign = CreateAlgorithmProperty(pGenerator, QStringLiteral("Generation:Interval:Align"), PT_BOOLEAN);
    m_pBalance = CreateAlgorithmProperty(pGenerator, QStringLiteral("Generation:Interval:Balance"), PT_BOOLEAN);
}

void CGenAlgInterval::ConfigureProperties()
{
    PresetDashedSpline(m_pFrequency, 2.0f, 1, true, false, 0.0f, FLT_MAX);
    PresetDashedSpline(m_pCount, 3.0f, 1, true, true, 0.0f, FLT_MAX);
    PresetDashedSpline(m_pSpread, 0.0f, 1, true, false, 0.0f, 1.0f);
    // Limit and Spiral keep a preset profile curve that nothing reads.
    PresetDashedSpline(m_pLimit, 1000.0f, 1, false, true);
    PresetDashedSpline(m_pSpiral, 0.0f, 2, false, false);
    PresetDashedSpline(m_pSweep, 1.0f, 1, true, false, 0.0f, 1.0f);
    if (m_pAlignStyle != nullptr)
    {
        m_pAlignStyle->SetEnumeration({QStringLiteral("Individual"), QStringLiteral("Group")}, QList<qint32>());
        m_pAlignStyle->SetInt(knAlignGroup);
    }
    if (m_pAlign != nullptr)
        m_pAlign->SetBool(true);
    if (m_pBalance != nullptr)
        m_pBalance->SetBool(false);
}

bool CGenAlgInterval::HaveSettingsChanged()
{
    ClearFlags();
    if (AnyPropertyChanged({m_pFrequency, m_pSpread, m_pSweep, m_pAlignStyle, m_pAlign, m_pBalance, m_pSpiral, m_pLimit,
                            m_pCount}))
        SetChanged(true);
    return HasChanged();
}

bool CGenAlgInterval::OwnsProperty(ZelProperty* pProperty, bool bIdle, bool bCurrent)
{
    if (pProperty == nullptr)
        return false;
    const bool bOwned = pProperty == m_pFrequency || pProperty == m_pCount || pProperty == m_pSpread ||
                        pProperty == m_pLimit || pProperty == m_pAlign || pProperty == m_pAlignStyle ||
                        pProperty == m_pBalance || pProperty == m_pSpiral || pProperty == m_pSweep;
    return bOwned && (!bCurrent || bIdle);
}

void CGenAlgInterval::DecrementCount()
{
    if (m_pFrequency != nullptr)
        SetCountValue(m_pFrequency, m_pFrequency->GetBaseValue() * 0.9f);
}

void CGenAlgInterval::IncrementCount()
{
    if (m_pFrequency != nullptr)
        SetCountValue(m_pFrequency, m_pFrequency->GetBaseValue() * 1.1f);
}

CSplineProperty* CGenAlgInterval::GetSpreadProperty() const
{
    return m_pSpread;
}

bool CGenAlgInterval::Generate(std::uint32_t uiSeed, int nSeedOffset, PlacementList& aPlacements, float fParentLength,
                               CNode* pParent, float* pFirst, float* pLast)
{
    const size_t nStart = aPlacements.size();
    const SPlacementContext context(GetGenerator(), pParent, uiSeed);
    const float fLength = context.ScaleParentLength(fParentLength);
    if (!(fLength > 0.0f) || pParent == nullptr)
        return true;

    std::uint32_t uiCursorA = context.MakeCursor(1, nSeedOffset);
    std::uint32_t uiCursorB = context.MakeCursor(1, nSeedOffset);
    std::uint32_t uiCursorC = context.MakeCursor(-1, nSeedOffset);
    std::uint32_t uiCursorE = context.MakeCursor(13, nSeedOffset);

    float fFirst = 0.0f;
    float fLast = 1.0f;
    context.EvaluateRange(uiCursorA, fFirst, fLast);
    if (pFirst != nullptr)
        *pFirst = fFirst;
    if (pLast != nullptr)
        *pLast = fLast;

    // The interval is a length of parent, not a share of the children.
    const float fFrequency = context.EvaluateForParent(m_pFrequency, &uiCursorA, 0.0f);
    const float fInterval = fFrequency == 0.0f ? 0.0f : (10.0f / fFrequency) / fLength;
    if (!(fInterval > 0.0f))
        return true;
    const float fSpan = context.EvaluateForParent(m_pSpread, &uiCursorA, 0.0f) * fInterval;
    if (fLast == fFirst)
        return true;

    const bool bAlign = StoredBool(m_pAlign, false);
    const bool bGroup = StoredInt(m_pAlignStyle, knAlignGroup) == knAlignGroup;
    const float fGroupRoll = bGroup ? ComputeAlignRoll(0.0f, pParent) - 0.25f : 0.0f;
    const bool bBalance = StoredBool(m_pBalance, false);
    const int nLimit = WalkStopLimit(m_pLimit);
    const float fSpiralStep = context.EvaluateForParent(m_pSpiral, &uiCursorA, 0.0f) * 0.1f;
    const float fSweep0 = context.EvaluateForParent(m_pSweep, &uiCursorE, 1.0f);
    const ZelBezierSpline* pFrequencyCurve = WalkCurve(m_pFrequency);
    const ZelBezierSpline* pCountCurve = WalkCurve(m_pCount);

    float fStop = fLast;
    float fSpiral = 0.0f;
    for (int i = 0; !(fLast < fFirst) && i < nLimit; ++i)
    {
        if (fStop >= 0.0f && fStop <= 1.0f)
        {
            float fAlign = 0.0f;
            if (bAlign)
                fAlign = bGroup ? fGroupRoll : ComputeAlignRoll(fStop, pParent) - 0.25f;
            const int nCountValue = TruncateToInt(context.EvaluateForParent(m_pCount, &uiCursorA, 0.0f));
            const int nChildren =
                LimitChildCount(TruncateToInt(EvaluateWalkCurve(pCountCurve, fStop) * float(nCountValue)));
            if (nChildren > 0)
            {
                // Odd stops turn by half a spacing so that neighbouring whorls interleave.
                const float fBalance = bBalance && i % 2 == 1 ? 0.5f / float(nChildren) : 0.0f;
                const float fSpacing = nChildren >= 3 ? 1.0f / float(nChildren) : 0.5f;
                for (int j = 0; j < nChildren; ++j)
                {
                    SChildPlacement placement = context.MakePlacement();
                    const float fProfile = m_pSpread != nullptr ? m_pSpread->EvaluateProfile(fStop) : 0.0f;
                    const float fDraw = DrawRandom(uiCursorA);
                    float fPosition = fStop + (-fProfile * fSpan / 2.0f) + (fProfile * fSpan) * fDraw;
                    if (fPosition <= 0.0f)
                        fPosition = 0.0f;
                    else if (fPosition > 1.0f)
                        fPosition = 1.0f;
                    placement.m_fPosition = fPosition;
                    placement.m_fCurveCoordinate = (fPosition - fFirst) / (fLast - fFirst);
                    const float fSweep = context.EvaluateForParent(m_pSweep, &uiCursorE, 1.0f);
                    // The sweep scales the align base too.
                    placement.m_fRoll = fSweep * fSweep0 * (fAlign + float(j) * fSpacing) + fBalance + fSpiral;
                    placement.SetRemoved(fPosition < fFirst);
                    context.EvaluateSizeAndSink(placement, uiCursorB, uiCursorC);
                    aPlacements.push_back(placement);
                }
            }
        }
        fStop -= EvaluateWalkCurve(pFrequencyCurve, fStop) * fInterval;
        fSpiral += fSpiralStep;
        if (fStop < fFirst)
            break;
    }

    AppendEditChildren(context, aPlacements, fFirst, fLast, uiCursorA, uiCursorB, uiCursorC);
    ApplyPruning(aPlacements, unsigned(nStart), unsigned(aPlacements.size()), uiCursorA, pParent);
    return false;
}
