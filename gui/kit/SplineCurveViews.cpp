/*
 * Resolves a curve property to curves that can be drawn, and to the generator and model it belongs
 * to. Each function that takes a property accepts null. Missing curves resolve to the one constant
 * of SplineMaxCurve, so callers get a reference and need no null test.
 */
#include "gui/kit/SplineCurveViews.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelBezierSpline.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"

#include <algorithm>

const ZelBezierSpline& SplineMaxCurve()
{
    // Built on the first call and kept until the program ends, so references to it stay valid.
    static const ZelBezierSpline s_max = [] {
        ZelBezierSpline curve;
        curve.SetPreset(1);
        return curve;
    }();
    return s_max;
}

const ZelBezierSpline& ShownProfileCurve(const CSplineProperty* pProperty)
{
    const ZelBezierSpline* pCurve = pProperty != nullptr ? pProperty->GetProfileCurve() : nullptr;
    return pCurve != nullptr ? *pCurve : SplineMaxCurve();
}

const ZelBezierSpline& ShownParentCurve(const CSplineProperty* pProperty, int nLevel)
{
    if (pProperty == nullptr || nLevel < 0 || nLevel >= int(pProperty->GetParentCurves().size()))
        return SplineMaxCurve();
    return pProperty->GetParentCurves()[size_t(nLevel)];
}

int FindShownParentLevel(const CSplineProperty* pProperty, int nCount)
{
    if (pProperty == nullptr)
        return 0;
    const std::vector<ZelBezierSpline>& aCurves = pProperty->GetParentCurves();
    // Levels beyond the stored curves read as "Max" and cannot be the answer: asked for 5 with 3
    // stored, the loop tests 0 to 2.
    const int nLimit = std::min(nCount, int(aCurves.size()));
    for (int i = 0; i < nLimit; ++i)
    {
        if (!aCurves[size_t(i)].IsConstantOne())
            return i;
    }
    return 0;
}

CGenerator* SplineOwnerGenerator(const CSplineProperty* pProperty)
{
    if (pProperty == nullptr)
        return nullptr;
    ZelPropertyContainer* pContainer = pProperty->GetContainer();
    if (auto* pGenerator = dynamic_cast<CGenerator*>(pContainer))
        return pGenerator;
    if (auto* pNode = dynamic_cast<CNode*>(pContainer))
        return pNode->GetGenerator();
    return nullptr;
}

std::vector<CGenerator*> SplineAncestorGenerators(const CSplineProperty* pProperty)
{
    std::vector<CGenerator*> apAncestors;
    // Narrower than SplineOwnerGenerator on purpose of the cast: a node's property gives an empty
    // list here, although its generator could be found there.
    auto* pGenerator = pProperty != nullptr ? dynamic_cast<CGenerator*>(pProperty->GetContainer()) : nullptr;
    if (pGenerator != nullptr && pGenerator->GetModel() != nullptr)
        pGenerator->GetModel()->GetAncestorGenerators(pGenerator, apAncestors);
    return apAncestors;
}

CTreeModel* SplineOwnerModel(const CSplineProperty* pProperty)
{
    CGenerator* pGenerator = SplineOwnerGenerator(pProperty);
    return pGenerator != nullptr ? pGenerator->GetModel() : nullptr;
}
