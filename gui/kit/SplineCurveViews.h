#pragma once

#include <vector>

class CGenerator;
class CSplineProperty;
class CTreeModel;
class ZelBezierSpline;

// Reading a curve property's curves for display without creating any: a missing curve reads as the
// one its first edit would create, so that showing a property never changes the model.

// The constant "Max" curve that stands for a missing profile or parent curve.
const ZelBezierSpline& SplineMaxCurve();
const ZelBezierSpline& ShownProfileCurve(const CSplineProperty* pProperty);
// Level nLevel of the parent curves; "Max" beyond the list.
const ZelBezierSpline& ShownParentCurve(const CSplineProperty* pProperty, int nLevel);
// The first of the first nCount parent curves that is not "Max", else 0.
int FindShownParentLevel(const CSplineProperty* pProperty, int nCount);
// The generator a property belongs to: its container, or the generator of its node; else null.
CGenerator* SplineOwnerGenerator(const CSplineProperty* pProperty);
// The ancestors of the property's generator, nearest first; empty for any other container.
std::vector<CGenerator*> SplineAncestorGenerators(const CSplineProperty* pProperty);
CTreeModel* SplineOwnerModel(const CSplineProperty* pProperty);
