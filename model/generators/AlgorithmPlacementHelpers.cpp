/*
 * Small building blocks that the walking and fork modes share: presetting their spline properties,
 * reading curves and limits, and adding the children of a user's edit. The readers accept a null
 * property or curve and fall back to a plain value, so a mode can pass on a member it has not
 * created. Random values come from cursors owned by the caller, which move on with the draws.
 */
#include "model/generators/AlgorithmPlacementHelpers.h"

#include "framework/RandomTable.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelProperty.h"
#include "model/generators/GenerationHelpers.h"
#include "model/generators/SChildPlacement.h"
#include "model/generators/SPlacementContext.h"

#include <algorithm>

void PresetDashedSpline(CSplineProperty* pProperty, float fValue, int nProfilePreset, bool bProfileInUse,
                        bool bRounded, float fMinimum, float fMaximum)
{
    if (pProperty == nullptr)
        return;
    PresetAlgorithmSpline(pProperty, fValue, true, nProfilePreset, bRounded ? CSplineProperty::kWholeNumber : 0u,
                          fMinimum, fMaximum);
    // The curve is put in use only if a preset was asked for, whatever bProfileInUse says.
    pProperty->SetOption(CSplineProperty::kProfileCurveInUse, nProfilePreset != 0 && bProfileInUse);
    pProperty->SetOption(kuDashedCurveMark, true);
    pProperty->ValueChanged();
}

const ZelBezierSpline* WalkCurve(CSplineProperty* pProperty)
{
    if (pProperty == nullptr)
        return nullptr;
    pProperty->EnsureProfileCurve();
    return pProperty->GetProfileCurve();
}

float EvaluateWalkCurve(const ZelBezierSpline* pCurve, float fX)
{
    return pCurve != nullptr ? pCurve->Evaluate(fX) : 0.0f;
}

int WalkStopLimit(const CSplineProperty* pLimit)
{
    if (pLimit == nullptr)
        return 0;
    // Adding a half before truncating rounds: 7.6 becomes 8.1 and then 8. Only the upper end is
    // bounded here.
    return std::min(TruncateToInt(pLimit->GetBaseValue() + 0.5f), knMaxWalkStops);
}

void AppendEditChildren(const SPlacementContext& context, CGenerationAlgorithm::PlacementList& aPlacements,
                        float fFirst, float fLast, std::uint32_t& uiCursorA, std::uint32_t& uiSizeCursor,
                        std::uint32_t& uiSinkCursor)
{
    // An edit of 0 or less adds nothing, as the loop does not run.
    const int nExtra = context.GetNumberOfChildrenEdit();
    for (int i = 0; i < nExtra; ++i)
    {
        SChildPlacement placement = context.MakePlacement();
        // The coordinate is drawn before the roll. Swapping the two draws would change the
        // children that a given seed produces.
        const float fCoordinate = DrawRandom(uiCursorA);
        placement.m_fRoll = DrawRandom(uiCursorA);
        placement.m_fCurveCoordinate = fCoordinate;
        // Not clamped: First and Last already lie on the parent.
        placement.m_fPosition = fFirst + (fLast - fFirst) * fCoordinate;
        // With First 0.2 and Last 0.8, a coordinate of 0.25 gives position 0.35; the size and sink
        // are evaluated once both values are set.
        context.EvaluateSizeAndSink(placement, uiSizeCursor, uiSinkCursor);
        aPlacements.push_back(placement);
    }
}

bool AnyPropertyChanged(std::initializer_list<const ZelProperty*> apProperties)
{
    for (const ZelProperty* pProperty : apProperties)
    {
        if (pProperty != nullptr && pProperty->IsChanged())
            return true;
    }
    return false;
}

bool StoredBool(const ZelProperty* pProperty, bool bDefault)
{
    return pProperty != nullptr ? pProperty->GetValue().GetBool() : bDefault;
}

int StoredInt(const ZelProperty* pProperty, int nDefault)
{
    return pProperty != nullptr ? int(pProperty->GetValue().GetInt()) : nDefault;
}
