/*
 * Creates and presets the properties that generation algorithms add to a generator, and turns
 * float counts into bounded whole numbers. Creation can fail and yield null, which the preset and
 * count setters accept and ignore. The counting helpers share one conversion, so that NaN and huge
 * values cannot reach a cast to int.
 */
#include "model/generators/GenerationHelpers.h"

#include "framework/ZelSysApp.h"
#include "model/generators/CGenerator.h"

#include <QList>

#include <algorithm>

namespace
{
constexpr int knHelperSaved = 1;
} // namespace

CSplineProperty* CreateAlgorithmSpline(CGenerator* pGenerator, const QString& strKey, const QString& strEditorName)
{
    CSplineProperty* pProperty = CreateSplineProperty(pGenerator, strKey);
    if (pProperty != nullptr && !strEditorName.isEmpty())
        pProperty->SetEditorName(strEditorName);
    return pProperty;
}

ZelProperty* CreateAlgorithmProperty(CGenerator* pGenerator, const QString& strKey, int nType,
                                     const QString& strEditorName, const QStringList& astrChoices)
{
    if (pGenerator == nullptr)
        return nullptr;
    // An empty editor name or choice list leaves that part as it was created.
    ZelProperty* pProperty = pGenerator->CreateProperty(strKey, nType, knHelperSaved);
    if (pProperty == nullptr)
        return nullptr;
    if (!strEditorName.isEmpty())
        pProperty->SetEditorName(strEditorName);
    if (!astrChoices.isEmpty())
        pProperty->SetEnumeration(astrChoices, QList<qint32>());
    return pProperty;
}

void PresetAlgorithmSpline(CSplineProperty* pProperty, float fValue, bool bVariance, int nProfilePreset,
                           quint32 uOptions, float fMinimum, float fMaximum)
{
    if (pProperty == nullptr)
        return;
    pProperty->SetValueRange(fMinimum, fMaximum);
    std::vector<ZelBezierSpline>& aParentCurves = pProperty->GetParentCurves();
    // Leaves exactly one parent curve: extra ones are dropped, and an empty list gains the one
    // that front() needs.
    aParentCurves.resize(1);
    aParentCurves.front().SetPreset(1);
    pProperty->SetOption(CSplineProperty::kParentCurvesInUse, true);
    // Preset 0 switches the profile off but keeps an existing curve.
    pProperty->SetOption(CSplineProperty::kProfileCurveInUse, nProfilePreset != 0);
    if (nProfilePreset != 0)
    {
        pProperty->EnsureProfileCurve();
        pProperty->GetProfileCurve()->SetPreset(nProfilePreset);
    }
    pProperty->SetOption(CSplineProperty::kVarianceInUse, bVariance);
    // Just three bits of uOptions are read; others are ignored.
    pProperty->SetOption(kuDensityMark, (uOptions & kuDensityMark) != 0);
    pProperty->SetOption(CSplineProperty::kWholeNumber, (uOptions & CSplineProperty::kWholeNumber) != 0);
    pProperty->SetOption(CSplineProperty::kClampProfileValue, (uOptions & CSplineProperty::kClampProfileValue) != 0);
    pProperty->SetOption(CSplineProperty::kClampProfileFactor, false);
    pProperty->SetValue(fValue);
    pProperty->SetVariance(0.0f);
    pProperty->ValueChanged();
}

void SetCountValue(CSplineProperty* pProperty, float fValue)
{
    if (pProperty == nullptr)
        return;
    pProperty->SetValue(fValue);
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->ShowPropertyGroup(pProperty->GetEditorName());
}

int TruncateToInt(float fValue)
{
    // The largest float below 2^31.
    constexpr float kfLargest = 2147483520.0f;
    // Only NaN differs from itself, and clamp would let it through to the cast.
    if (!(fValue == fValue))
        return 0;
    // Drops the fraction towards zero: -1.7 gives -1, and 3e9 gives 2147483520.
    return int(std::clamp(fValue, -kfLargest, kfLargest));
}

int LimitChildCount(std::int64_t nCount)
{
    return int(std::clamp<std::int64_t>(nCount, 0, knMaxChildrenPerParent));
}

float DecrementedCount(float fValue)
{
    // Rounds, then steps down, but not below 0: 3.4 gives 2, and 0.2 gives 0.
    return float(std::max(0, TruncateToInt(fValue + 0.5f) - 1));
}

float IncrementedCount(float fValue)
{
    // 2.5 rounds to 3 and gives 4. The clamped maximum leaves room for the added 1.
    return float(TruncateToInt(fValue + 0.5f) + 1);
}
