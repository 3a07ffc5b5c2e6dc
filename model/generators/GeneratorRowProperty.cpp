/*
 * Builds the weight curves and UV patches used in list rows: the container must be a generator,
 * the kind picks the maker, and only a property that was really made gets the row mark.
 */
#include "model/generators/GeneratorRowProperty.h"

#include "framework/CSplineProperty.h"
#include "framework/CUvPatchProperty.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelProperty.h"
#include "model/generators/CGenerator.h"

ZelProperty* CreateGeneratorRowProperty(int nKind, ZelPropertyContainer* pContainer, const QString& strKey)
{
    auto* pGenerator = dynamic_cast<CGenerator*>(pContainer);
    if (pGenerator == nullptr)
        return nullptr;
    ZelProperty* pProperty = nullptr;
    if (nKind == PT_SPLINE)
    {
        CSplineProperty* pWeight = CreateSplineProperty(pGenerator, strKey);
        if (pWeight != nullptr)
        {
            // A weight varies along the parents, not along its own node.
            pWeight->SetOption(CSplineProperty::kProfileCurveInUse, false);
            pWeight->SetOption(CSplineProperty::kParentCurvesInUse, true);
            pWeight->ValueChanged();
            // The profile curve is created and put on preset 1 although its option was switched
            // off just before, so switching it on later finds a filled curve.
            pWeight->EnsureProfileCurve();
            if (ZelBezierSpline* pCurve = pWeight->GetProfileCurve())
                pCurve->SetPreset(1);
        }
        pProperty = pWeight;
    }
    else if (nKind == PT_UV_PATCH)
    {
        pProperty = pGenerator->CreateUvPatchProperty(strKey);
    }
    if (pProperty != nullptr)
        pProperty->SetRowProperty(true);
    return pProperty;
}
