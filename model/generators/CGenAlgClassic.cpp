/*
 * Places children either scattered along the frequency curve, in steps that share one total, or in
 * steps that each work out their own count. Generate evaluates the count, range and forks of the
 * parent into an SState, which the placing methods then share and whose random cursors they move
 * on; the order of evaluations and draws is therefore part of the result for a seed. Rolls are
 * stored raw at first and shifted in a second pass, because centring needs the smallest and
 * largest of them. Pruning comes last. HaveSettingsChanged keeps the options of the properties in
 * line with the style and the steps switches.
 */
#include "model/generators/CGenAlgClassic.h"

#include "framework/CSplineProperty.h"
#include "framework/RandomTable.h"
#include "framework/ZelSysApp.h"
#include "model/generators/CGenerator.h"
#include "model/generators/GenerationHelpers.h"
#include "model/generators/SChildPlacement.h"
#include "model/generators/SPlacementContext.h"
#include "nodes/CNode.h"

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <vector>

// The working values of one Generate call. It lives on that call's stack and is passed by
// reference, so draws made in one method carry on in the next, while nothing is left in the
// algorithm object for the next parent.
struct CGenAlgClassic::SState
{
    float m_fLength = 0.0f;
    std::uint32_t m_uiCursorA = 0; // counts, positions, rolls and pruning
    std::uint32_t m_uiCursorB = 0; // size scalars
    std::uint32_t m_uiCursorC = 0; // sinks
    std::uint32_t m_uiCursorD = 0; // the steps' roll
    bool m_bRelative = false;
    bool m_bBalanced = true;
    int m_nAlignment = 0;
    float m_fFrequency = 0.0f;
    int m_nCount = 0; // with the parent's edit
    // Kept apart from the count because both kinds of steps add it themselves.
    int m_nEdit = 0;
    float m_fFirst = 0.0f;
    float m_fLast = 1.0f;
    // The fork handling applies only above 1, so 1 stands for a parent that does not fork.
    int m_nForks = 1;
    // A step whose middle lies beyond this position on a forked parent gets twice the children.
    float m_fForkPosition = 1.0f;
    // Keeps its fraction: the relative total divides the frequency by it.
    float m_fStepsNumber = 0.0f;
    float m_fSpread = 0.0f;
    float m_fStepsRoll = 0.0f;
};

namespace
{
float ClassicProfile(const CSplineProperty* pProperty, float fX)
{
    // A missing property counts as 0, so a product with it drops out.
    return pProperty != nullptr ? pProperty->EvaluateProfile(fX) : 0.0f;
}
} // namespace

CGenAlgClassic::CGenAlgClassic(CGenerator* pGenerator) : CGenerationAlgorithm(pGenerator)
{
}

void CGenAlgClassic::CreateProperties()
{
    CGenerator* pGenerator = GetGenerator();
    m_pStyle = CreateAlgorithmProperty(pGenerator, QStringLiteral("Generation:Style"), PT_INTEGER,
                                       QStringLiteral("Generation:Classic:Style"),
                                       {QStringLiteral("Absolute"), QStringLiteral("Relative")});
    m_pFrequency = CreateAlgorithmSpline(pGenerator, QStringLiteral("Generation:Frequency"),
                                         QStringLiteral("Generation:Classic:Frequency"));
    m_pBalanced = CreateAlgorithmProperty(pGenerator, QStringLiteral("Generation:Orientation:Balanced"), PT_BOOLEAN,
                                          QStringLiteral("Generation:Classic:Orientation:Balanced"));
    m_pAlignment = CreateAlgorithmProperty(
        pGenerator, QStringLiteral("Generation:Orientation:Alignment"), PT_INTEGER,
        QStringLiteral("Generation:Classic:Orientation:Alignment"),
        {QStringLiteral("None"), QStringLiteral("Align"), QStringLiteral("Centered align")});
    m_pOffset = CreateAlgorithmSpline(pGenerator, QStringLiteral("Generation:Orientation:Offset"),
                                      QStringLiteral("Generation:Classic:Orientation:Offset"));
    m_pSweep = CreateAlgorithmSpline(pGenerator, QStringLiteral("Generation:Orientation:Sweep"),
                                     QStringLiteral("Generation:Classic:Orientation:Sweep"));
    m_pRoll = CreateAlgorithmSpline(pGenerator, QStringLiteral("Generation:Orientation:Roll"),
                                    QStringLiteral("Generation:Classic:Orientation:Roll"));
    m_pStepsEnabled = CreateAlgorithmProperty(pGenerator, QStringLiteral("Generation:Steps:Enabled"), PT_BOOLEAN,
                                              QStringLiteral("Generation:Classic:Steps:Enabled"));
    m_pStepsNumber = CreateAlgorithmSpline(pGenerator, QStringLiteral("Generation:Steps:Number"),
                                           QStringLiteral("Generation:Classic:Steps:Number"));
    m_pStepsSpread = CreateAlgorithmSpline(pGenerator, QStringLiteral("Generation:Steps:Spread"),
                                           QStringLiteral("Generation:Classic:Steps:Spread"));
    m_pStepsRoll = CreateAlgorithmSpline(pGenerator, QStringLiteral("Generation:Steps:Roll"),
                                         QStringLiteral("Generation:Classic:Steps:Roll"));
    m_pPerStepFrequency =
        CreateAlgorithmProperty(pGenerator, QStringLiteral("Generation:Steps:Per step frequency"), PT_BOOLEAN,
                                QStringLiteral("Generation:Classic:Steps:Per step frequency"));
}

void CGenAlgClassic::ConfigureProperties()
{
    // Together these presets describe the plainest case: steps off, an absolute style and a
    // frequency of 1 ask for a single scattered child. SetCount relies on them as its starting
    // point.
    if (m_pStepsEnabled != nullptr)
        m_pStepsEnabled->SetBool(false);
    PresetAlgorithmSpline(m_pStepsNumber, 5.0f, true, 1, kuDensityMark, 0.0f, FLT_MAX);
    PresetAlgorithmSpline(m_pStepsSpread, 0.0f, true, 1, CSplineProperty::kClampProfileValue, 0.0f, FLT_MAX);
    PresetAlgorithmSpline(m_pStepsRoll, 0.0f, true, 1, CSplineProperty::kClampProfileValue);
    PresetAlgorithmSpline(m_pFrequency, 1.0f, true, 1, kuDensityMark | CSplineProperty::kClampProfileValue, 0.0f,
                          FLT_MAX);
    if (m_pStyle != nullptr)
        m_pStyle->SetInt(knStyleAbsolute);
    if (m_pBalanced != nullptr)
        m_pBalanced->SetBool(true);
    PresetAlgorithmSpline(m_pOffset, 0.0f, true, 1, 0);
    PresetAlgorithmSpline(m_pRoll, 0.0f, true, 2, 0);
    PresetAlgorithmSpline(m_pSweep, 1.0f, true, 1, 0);
    if (m_pPerStepFrequency != nullptr)
        m_pPerStepFrequency->SetBool(false);
    if (m_pAlignment != nullptr)
        m_pAlignment->SetInt(knAlignmentNone);
}

bool CGenAlgClassic::HaveSettingsChanged()
{
    ClearFlags();
    const ZelProperty* apProperties[] = {m_pStepsEnabled, m_pStepsNumber, m_pStepsSpread, m_pStyle,
                                         m_pFrequency,    m_pBalanced,    m_pOffset,      m_pRoll,
                                         m_pSweep,        m_pAlignment,   m_pPerStepFrequency, m_pStepsRoll};
    const bool bChanged = std::any_of(std::begin(apProperties), std::end(apProperties),
                                      [](const ZelProperty* p) { return p != nullptr && p->IsChanged(); });
    // Taken before any value is read: a read may bring the generator up to date and clear the bits.
    const bool bStepsChanged = m_pStepsEnabled != nullptr && m_pStepsEnabled->IsChanged();
    if (bChanged)
    {
        // The flag is set before the style is read, for the same reason: the read may clear the
        // bits.
        SetChanged(true);
        // An absolute count rounds its curves' values; a relative one keeps their fractions.
        const bool bAbsolute = m_pStyle == nullptr || m_pStyle->GetInt() == knStyleAbsolute;
        for (CSplineProperty* pCount : {m_pFrequency, m_pStepsNumber})
        {
            if (pCount != nullptr)
                pCount->SetOption(CSplineProperty::kWholeNumber, bAbsolute);
        }
        // The steps switch decides which properties are enabled below, so a change of it asks for
        // an editor refresh as well.
        if (bStepsChanged)
            SetEditorRefresh(true);
    }

    // From here on the code runs whether or not a change was found, so the enabled states and the
    // density mark follow the current switches on each call.
    const bool bSteps = m_pStepsEnabled != nullptr && m_pStepsEnabled->GetBool();
    for (ZelProperty* pStepProperty :
         {static_cast<ZelProperty*>(m_pStepsNumber), static_cast<ZelProperty*>(m_pStepsSpread),
          static_cast<ZelProperty*>(m_pStepsRoll), m_pPerStepFrequency})
    {
        if (pStepProperty != nullptr)
            pStepProperty->SetEnabled(bSteps);
    }
    // With a frequency per step the curve scales each step's count instead of spreading children.
    const bool bPerStep = bSteps && m_pPerStepFrequency != nullptr && m_pPerStepFrequency->GetBool();
    if (m_pFrequency != nullptr)
        m_pFrequency->SetOption(kuDensityMark, !bPerStep);
    return HasChanged();
}

bool CGenAlgClassic::OwnsProperty(ZelProperty* pProperty, bool bIdle, bool bCurrent)
{
    // A null argument would otherwise be found in the list whenever one of the members has not
    // been created.
    if (pProperty == nullptr)
        return false;
    const ZelProperty* apProperties[] = {m_pStepsEnabled, m_pStepsNumber, m_pStepsSpread, m_pStyle,
                                         m_pFrequency,    m_pBalanced,    m_pOffset,      m_pRoll,
                                         m_pSweep,        m_pAlignment,   m_pPerStepFrequency, m_pStepsRoll};
    const bool bOwned =
        std::find(std::begin(apProperties), std::end(apProperties), pProperty) != std::end(apProperties);
    // A property of this mode is owned outright when bCurrent is false; when it is true, bIdle
    // decides.
    return bOwned && (!bCurrent || bIdle);
}

void CGenAlgClassic::SetCount(int nCount)
{
    if (m_pFrequency == nullptr)
        return;
    // Puts all the classic settings back to their presets, not just the count. It has to come
    // before the new value, as it sets the frequency to 1.
    ConfigureProperties();
    m_pFrequency->SetValue(float(std::uint32_t(nCount)));
    if (m_pStyle != nullptr)
        m_pStyle->SetInt(knStyleAbsolute);
    if (m_pStepsEnabled != nullptr)
        m_pStepsEnabled->SetBool(false);
}

void CGenAlgClassic::ResetOption()
{
    if (m_pAlignment != nullptr)
        m_pAlignment->SetInt(knAlignmentNone);
}

void CGenAlgClassic::DecrementCount()
{
    ChangeCount(false);
}

void CGenAlgClassic::IncrementCount()
{
    ChangeCount(true);
}

void CGenAlgClassic::ChangeCount(bool bIncrement)
{
    if (m_pStepsEnabled == nullptr)
        return;
    // With a frequency per step the command changes the number of steps; otherwise it changes the
    // frequency, even when steps are on.
    const bool bStepCount = m_pStepsEnabled->GetBool() && m_pPerStepFrequency != nullptr &&
                            m_pPerStepFrequency->GetBool();
    CSplineProperty* pTarget = bStepCount ? m_pStepsNumber : m_pFrequency;
    if (pTarget == nullptr)
        return;
    const float fValue = pTarget->GetBaseValue();
    float fNew = 0.0f;
    // A relative value is scaled, so 10 goes up to 11 but from there down to 9.9, and a value of 0
    // stays at 0. An absolute one moves by the count helpers.
    if (m_pStyle != nullptr && m_pStyle->GetInt() == knStyleRelative)
        fNew = bIncrement ? fValue * 1.1f : fValue * 0.9f;
    else
        fNew = bIncrement ? IncrementedCount(fValue) : DecrementedCount(fValue);
    SetCountValue(pTarget, fNew);
}

bool CGenAlgClassic::Generate(std::uint32_t uiSeed, int nSeedOffset, PlacementList& aPlacements, float fParentLength,
                              CNode* pParent, float* pFirst, float* pLast)
{
    // Remembers where this call's placements begin, so that pruning leaves earlier ones in the
    // list alone.
    const size_t nStart = aPlacements.size();
    const SPlacementContext context(GetGenerator(), pParent, uiSeed);
    SState state;
    state.m_fLength = context.ScaleParentLength(fParentLength);
    // The negated comparison also catches a length that is not a number. Returning true here
    // leaves the list, pFirst and pLast as they were.
    if (!(state.m_fLength > 0.0f) || pParent == nullptr)
        return true;

    // Separate cursors keep the draws for sizes, sinks and the steps' roll from shifting those for
    // positions. A and B start from the same arguments but advance on their own.
    state.m_uiCursorA = context.MakeCursor(1, nSeedOffset);
    state.m_uiCursorB = context.MakeCursor(1, nSeedOffset);
    state.m_uiCursorC = context.MakeCursor(-1, nSeedOffset);
    state.m_uiCursorD = context.MakeCursor(2, nSeedOffset);

    const bool bSteps = m_pStepsEnabled != nullptr && m_pStepsEnabled->GetBool();
    const bool bPerStep = m_pPerStepFrequency != nullptr && m_pPerStepFrequency->GetBool();
    state.m_bRelative = m_pStyle != nullptr && m_pStyle->GetInt() == knStyleRelative;
    state.m_bBalanced = m_pBalanced == nullptr || m_pBalanced->GetBool();
    state.m_nAlignment = m_pAlignment != nullptr ? m_pAlignment->GetInt() : knAlignmentNone;
    // The frequency is evaluated before the range, and both use cursor A; exchanging them could
    // change the result for a seed.
    state.m_fFrequency = context.EvaluateForParent(m_pFrequency, &state.m_uiCursorA, 0.0f);

    state.m_nEdit = context.GetNumberOfChildrenEdit();
    // A relative frequency of 1 means one child per 40 units of scaled length: a length of 220
    // gives 5.5, cut to 5.
    const int nCount = state.m_bRelative ? TruncateToInt(state.m_fLength * state.m_fFrequency * 0.025f)
                                         : TruncateToInt(state.m_fFrequency);
    // The edit is added in 64 bits, ahead of the limit, so a large count can't overflow. A count
    // of 5 with an edit of -2 gives 3.
    state.m_nCount = LimitChildCount(std::int64_t(nCount) + state.m_nEdit);

    context.EvaluateRange(state.m_uiCursorA, state.m_fFirst, state.m_fLast);
    if (pFirst != nullptr)
        *pFirst = state.m_fFirst;
    if (pLast != nullptr)
        *pLast = state.m_fLast;
    pParent->GetSegmentDefaults(state.m_nForks, state.m_fForkPosition);

    if (!bSteps && state.m_nCount >= 1)
    {
        PlaceScattered(context, state, aPlacements);
    }
    else if (bPerStep)
    {
        PlacePerStep(context, state, aPlacements);
    }
    else if (!PlaceDistributedSteps(context, state, aPlacements))
    {
        return true;
    }

    ApplyPruning(aPlacements, unsigned(nStart), unsigned(aPlacements.size()), state.m_uiCursorA, pParent);
    return false;
}

void CGenAlgClassic::PlaceScattered(const SPlacementContext& context, SState& state,
                                    PlacementList& aPlacements) const
{
    const size_t nStart = aPlacements.size();
    const float fOffset = context.EvaluateForParent(m_pOffset, &state.m_uiCursorA, 0.0f);
    const float fRoll = context.EvaluateForParent(m_pRoll, &state.m_uiCursorA, 0.0f);
    const float fSweep = context.EvaluateForParent(m_pSweep, &state.m_uiCursorA, 1.0f);
    // Scattered children share one alignment, taken at the start of the parent, whereas a step
    // takes it at its own middle.
    const float fAlign = state.m_nAlignment != knAlignmentNone ? ComputeAlignRoll(0.0f, context.m_pParent) : 0.0f;

    // A forked parent carries more children; balanced bases keep the spacing of the plain count,
    // so the extra children's bases run past a full turn.
    const int nBaseCount = state.m_nCount;
    int nCount = state.m_nCount;
    // Two forks from position 0.6 on turn 10 children into 14, from (1 * 0.4 + 1) * 10 rounded.
    // Their balanced bases then run from 0 to 1.3.
    if (state.m_nForks > 1)
        nCount = LimitChildCount(TruncateToInt(
            (float(state.m_nForks - 1) * (1.0f - state.m_fForkPosition) + 1.0f) * float(nCount) + 0.5f));

    // Declared outside the loop: if no curve point is found, a child takes the coordinate of the
    // one before it, or 0 if it is the first.
    float fCoordinate = 0.0f;
    float fSmallest = FLT_MAX;
    float fLargest = -FLT_MAX;
    for (int i = 0; i < nCount; ++i)
    {
        ZelBezierSpline::SPoint point;
        if (m_pFrequency != nullptr && m_pFrequency->FindProfileCurvePoint(state.m_uiCursorA, point))
            fCoordinate = point.m_fX;
        SChildPlacement placement = context.MakePlacement();
        placement.m_fCurveCoordinate = fCoordinate;
        // The clamp keeps the child on the parent even if the curve point or the range leaves 0 to
        // 1.
        placement.m_fPosition =
            std::clamp(state.m_fFirst + fCoordinate * (state.m_fLast - state.m_fFirst), 0.0f, 1.0f);
        // Drawn even when balanced, so that switching Balanced does not shift the draws that
        // follow.
        const float fRandom = DrawRandom(state.m_uiCursorA);
        // Balanced bases are even slots: with a count of 4, the child with index 1 gets 0.25.
        const float fBase = state.m_bBalanced ? float(i) / float(nBaseCount) : fRandom;
        const float fJitter = DrawRandom(state.m_uiCursorA);
        // The offset is the full width of the jitter: with 0.2, draws of 0 and 1 give -0.1 and 0.1
        // around the base. Sweep then scales the sum, so 0.5 squeezes a full turn into half of
        // one.
        placement.m_fRoll = ((2.0f * fOffset * fJitter - fOffset) * 0.5f + fBase) * fSweep;
        fSmallest = std::min(fSmallest, placement.m_fRoll);
        fLargest = std::max(fLargest, placement.m_fRoll);
        context.EvaluateSizeAndSink(placement, state.m_uiCursorB, state.m_uiCursorC);
        aPlacements.push_back(placement);
    }

    const bool bCentered = state.m_nAlignment == knAlignmentCentered;
    // Raw rolls of 0, 0.25, 0.5 and 0.75 have their centre at 0.375, so centring spreads them from
    // -0.375 to 0.375 about the alignment.
    const float fCentre = (fSmallest + fLargest) / 2.0f;
    // Starts at this method's own first placement, otherwise children already in the list would be
    // turned again.
    for (size_t i = nStart; i < aPlacements.size(); ++i)
    {
        float& fPlacementRoll = aPlacements[i].m_fRoll;
        if (bCentered)
            fPlacementRoll -= fCentre;
        fPlacementRoll = fPlacementRoll + fAlign + fRoll;
    }
}

int CGenAlgClassic::CountSteps(const SPlacementContext& context, SState& state) const
{
    // Besides returning the count, this method leaves the steps number and the spread in the
    // state, so it must run before the relative total is worked out and before PlaceStep.
    state.m_fStepsNumber = context.EvaluateForParent(m_pStepsNumber, &state.m_uiCursorA, 0.0f);
    const int nSteps = LimitChildCount(state.m_bRelative
                                           ? TruncateToInt(state.m_fLength * state.m_fStepsNumber * 0.025f)
                                           : TruncateToInt(state.m_fStepsNumber));
    state.m_fSpread = context.EvaluateForParent(m_pStepsSpread, &state.m_uiCursorA, 0.0f);
    return nSteps;
}

bool CGenAlgClassic::PlaceDistributedSteps(const SPlacementContext& context, SState& state,
                                           PlacementList& aPlacements) const
{
    const int nSteps = CountSteps(context, state);
    // Stands ahead of the division by the steps number, which may be 0 when there are no steps.
    if (nSteps <= 0)
        return true;
    // An absolute count already holds the parent's edit; it is added once more here.
    const std::int64_t nWideTotal =
        state.m_bRelative ? std::int64_t(nSteps) * TruncateToInt(state.m_fFrequency / state.m_fStepsNumber + 0.5f)
                          : std::int64_t(state.m_nCount);
    const int nTotal = LimitChildCount(nWideTotal + state.m_nEdit);
    if (nTotal <= 0)
        return true;

    std::vector<float> afBounds;
    std::vector<float> afWeights;
    if (m_pStepsNumber != nullptr)
        m_pStepsNumber->SampleProfileCurve(unsigned(nSteps), afBounds);
    if (m_pFrequency != nullptr)
        m_pFrequency->SampleProfileCurve(unsigned(nSteps), afWeights);
    if (afWeights.size() > size_t(nSteps) + 1)
        afWeights.resize(size_t(nSteps) + 1);
    // Narrow frequency intervals are dense ones: each step's share is the inverse of its width.
    float fWeightSum = 0.0f;
    for (size_t k = 0; k + 1 < afWeights.size(); ++k)
    {
        // The weights overwrite the boundaries in place, which works because entry k + 1 is still
        // a boundary when k is computed. The last entry stays one and is left out of the sum.
        // Boundaries 0, 0.2 and 1 give weights of 5 and 1.25, so 10 children split into 8 and 2.
        afWeights[k] = 1.0f / (afWeights[k + 1] - afWeights[k]);
        fWeightSum += afWeights[k];
    }
    // Too few step boundaries would be read past their end as well.
    if (afWeights.size() != size_t(nSteps) + 1 || afBounds.size() < size_t(nSteps) + 1)
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                "<error>[INTERNAL ERROR - %s] Distribution of steps invalid, no children created "
                                "[steps %d [%d], distribution %d].\n",
                                qPrintable(GetGenerator()->GetName()), nSteps, int(afBounds.size()),
                                int(afWeights.size()));
        return false;
    }

    // Drawn from cursor D, which leaves the position and roll draws on cursor A undisturbed.
    state.m_fStepsRoll = context.EvaluateForParent(m_pStepsRoll, &state.m_uiCursorD, 0.0f);
    int nGiven = 0;
    float fRemainder = 0.0f;
    for (int j = 0; j < nSteps; ++j)
    {
        int nChildren = 0;
        if (j == nSteps - 1)
        {
            // The last step takes what is left instead of its own share, so rounding can't lose or
            // add a child.
            nChildren = nTotal - nGiven;
        }
        else
        {
            const float fShare = afWeights[size_t(j)] / fWeightSum * float(nTotal) + fRemainder;
            nChildren = TruncateToInt(fShare + 0.5f);
            // The rounding error is carried on: 7 children over three equal steps give shares of
            // 2.33, then 2.67, so 2 and 3 are placed and 2 remain for the last.
            fRemainder = fShare - float(nChildren);
        }
        const float fStart = afBounds[size_t(j)];
        const float fEnd = afBounds[size_t(j) + 1];
        const float fMiddle = (fStart + fEnd) / 2.0f;
        // The step's middle is a curve coordinate and is mapped onto the parent before the
        // comparison: with First 0.2 and Last 1, a middle of 0.5 lies at 0.6.
        const bool bDoubled = state.m_nForks > 1 &&
                              state.m_fFirst + (state.m_fLast - state.m_fFirst) * fMiddle > state.m_fForkPosition;
        if (bDoubled)
            nChildren *= 2;
        PlaceStep(context, state, aPlacements, j, nSteps, fStart, fEnd, nChildren, bDoubled);
        // The doubled number counts as given, which leaves less for the last step. A remainder of
        // 0 or below makes PlaceStep add nothing.
        if (nChildren > 0)
            nGiven += nChildren;
    }
    return true;
}

void CGenAlgClassic::PlacePerStep(const SPlacementContext& context, SState& state, PlacementList& aPlacements) const
{
    const int nSteps = CountSteps(context, state);
    if (nSteps <= 0)
        return;
    std::vector<float> afBounds;
    if (m_pStepsNumber != nullptr)
        m_pStepsNumber->SampleProfileCurve(unsigned(nSteps), afBounds);
    // With too few boundaries the method ends quietly, and Generate goes on to pruning.
    if (afBounds.size() < size_t(nSteps) + 1)
        return;

    state.m_fStepsRoll = context.EvaluateForParent(m_pStepsRoll, &state.m_uiCursorD, 0.0f);
    for (int j = 0; j < nSteps; ++j)
    {
        const float fStart = afBounds[size_t(j)];
        const float fEnd = afBounds[size_t(j) + 1];
        const float fMiddle = (fStart + fEnd) / 2.0f;
        // Only bounded above: the parent's edit is added to a count that may be negative.
        int nChildren =
            std::min(TruncateToInt(ClassicProfile(m_pFrequency, fStart) * state.m_fFrequency), knMaxChildrenPerParent);
        const bool bDoubled = state.m_nForks > 1 &&
                              state.m_fFirst + (state.m_fLast - state.m_fFirst) * fMiddle > state.m_fForkPosition;
        if (bDoubled)
            nChildren *= 2;
        // Added after the doubling so that the edit counts once: 3 children doubled with an edit
        // of 1 make 7.
        nChildren += state.m_nEdit;
        PlaceStep(context, state, aPlacements, j, nSteps, fStart, fEnd, nChildren, bDoubled);
    }
}

void CGenAlgClassic::PlaceStep(const SPlacementContext& context, SState& state, PlacementList& aPlacements, int j,
                               int nSteps, float fStart, float fEnd, int nChildren, bool bDoubled) const
{
    // The three evaluations stand before the early return on purpose of order: a step without
    // children still makes them, so the draws of later steps do not depend on whether this one was
    // empty.
    const float fRoll = context.EvaluateForParent(m_pRoll, &state.m_uiCursorA, 0.0f);
    const float fOffset = context.EvaluateForParent(m_pOffset, &state.m_uiCursorA, 0.0f);
    const float fSweep = context.EvaluateForParent(m_pSweep, &state.m_uiCursorA, 1.0f);
    // Runs from 0 at the first step to 1 at the last, so step 1 of 5 reads the curves at 0.25. A
    // single step reads them at 1, which also avoids dividing by zero.
    const float fAlong = nSteps == 1 ? 1.0f : float(j) / float(nSteps - 1);
    // The steps' roll adds up with the index: at 0.1 and a curve value of 1, step 3 is turned by
    // 0.3.
    const float fStepRoll = fRoll + ClassicProfile(m_pStepsRoll, fAlong) * float(j) * state.m_fStepsRoll;
    if (nChildren <= 0)
        return;

    const float fMiddle = (fStart + fEnd) / 2.0f;
    const float fAlign =
        state.m_nAlignment != knAlignmentNone
            ? ComputeAlignRoll(state.m_fFirst + (state.m_fLast - state.m_fFirst) * fMiddle, context.m_pParent)
            : 0.0f;
    const float fBaseRoll = ClassicProfile(m_pRoll, fAlong) + fStepRoll;
    const float fStepOffset = ClassicProfile(m_pOffset, fAlong) * fOffset;
    const float fStepSweep = ClassicProfile(m_pSweep, fAlong) * fSweep;
    const float fHalfWidth = (fEnd - fStart) / 2.0f;
    // The spread enters twice: once as the width of the jitter, once as its weight.
    const float fSpreadWeight = ClassicProfile(m_pStepsSpread, fStart) * state.m_fSpread;

    const size_t nStepStart = aPlacements.size();
    float fSmallest = FLT_MAX;
    float fLargest = -FLT_MAX;
    for (int k = 0; k < nChildren; ++k)
    {
        SChildPlacement placement = context.MakePlacement();
        const float fRandom = DrawRandom(state.m_uiCursorA);
        // For a step from 0.2 to 0.4 with a spread of 0.5 and a curve value of 1, a draw of 1
        // moves the child by 0.05 * 0.5, from the middle at 0.3 to 0.325. A spread of 0 puts the
        // whole ring at the middle.
        const float fCoordinate =
            fMiddle + (2.0f * fHalfWidth * state.m_fSpread * fRandom - fHalfWidth * state.m_fSpread) * fSpreadWeight;
        placement.m_fCurveCoordinate = fCoordinate;
        placement.m_fPosition =
            std::clamp(state.m_fFirst + fCoordinate * (state.m_fLast - state.m_fFirst), 0.0f, 1.0f);
        // As with scattered children, this draw is made even if Balanced ignores it, so that the
        // jitter draws stay the same.
        const float fRandomBase = DrawRandom(state.m_uiCursorA);
        // Divides by the final number, so the children of a doubled step also share one turn,
        // unlike the scattered ones on a forked parent.
        const float fBase = state.m_bBalanced ? float(k) / float(nChildren) : fRandomBase;
        const float fJitter = DrawRandom(state.m_uiCursorA);
        placement.m_fRoll = ((2.0f * fStepOffset * fJitter - fStepOffset) * 0.5f + fBase) * fStepSweep;
        fSmallest = std::min(fSmallest, placement.m_fRoll);
        fLargest = std::max(fLargest, placement.m_fRoll);
        context.EvaluateSizeAndSink(placement, state.m_uiCursorB, state.m_uiCursorC);
        aPlacements.push_back(placement);
    }

    const bool bCentered = state.m_nAlignment == knAlignmentCentered;
    const float fCentre = (fSmallest + fLargest) / 2.0f;
    for (size_t i = nStepStart; i < aPlacements.size(); ++i)
    {
        float& fPlacementRoll = aPlacements[i].m_fRoll;
        // The centre was taken from the raw rolls, so the step's own roll and alignment survive
        // the centring and only the spread of the ring is balanced around them.
        fPlacementRoll = fBaseRoll + fAlign + fPlacementRoll;
        if (bCentered)
            fPlacementRoll -= fCentre;
        // A doubled step staggers its children: those at even list indices step back one slot.
        if (bDoubled && i % 2 == 0)
            fPlacementRoll -= 1.0f / float(nChildren);
    }
}
