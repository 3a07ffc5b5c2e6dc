#pragma once

#include "framework/CSplineProperty.h"
#include "model/generators/CGenerationAlgorithm.h"

#include <QtGlobal>

#include <cfloat>
#include <cstdint>
#include <initializer_list>

class ZelBezierSpline;
struct SPlacementContext;

// Helpers of the generation modes that walk along the parent or take their places from it
// (steps, interval, phyllotaxy, bifurcation, flood and parent).

// Asks the curve editor to draw the property's curves dashed; nothing else reads it.
inline constexpr quint32 kuDashedCurveMark = 1u << 22;

// The most stops a walk along the parent takes. Its own stop limit is the user's and unbounded, and
// a curve that is 0 at a stop leaves the walk standing there until that limit; this many stops is
// far beyond any real parent and still finishes at once.
inline constexpr int knMaxWalkStops = 100000;

// The preset of a walking mode's spline property: value and range, variance in use at 0, one
// parent curve "Max", drawn dashed, neither clamp, no density mark, rounded when asked. nProfilePreset
// 0 makes no profile curve; otherwise the curve gets that preset and is in use when bProfileInUse.
void PresetDashedSpline(CSplineProperty* pProperty, float fValue, int nProfilePreset, bool bProfileInUse,
                        bool bRounded, float fMinimum = -FLT_MAX, float fMaximum = FLT_MAX);

// The property's profile curve, made on first use, as the walks read it: a plain curve, unclamped.
const ZelBezierSpline* WalkCurve(CSplineProperty* pProperty);
// The curve's value at fX; 0 without a curve.
float EvaluateWalkCurve(const ZelBezierSpline* pCurve, float fX);

// The stop limit of a walk: the stored value rounded, without variance or curves, at most
// knMaxWalkStops.
int WalkStopLimit(const CSplineProperty* pLimit);

// Appends the extra children of a positive "Common:Number of children" edit on the parent: each at
// a random coordinate between First and Last with a random roll, both drawn from uiCursorA.
void AppendEditChildren(const SPlacementContext& context, CGenerationAlgorithm::PlacementList& aPlacements,
                        float fFirst, float fLast, std::uint32_t& uiCursorA, std::uint32_t& uiSizeCursor,
                        std::uint32_t& uiSinkCursor);

// Whether any of the properties reports a change, asked in order up to the first that does.
bool AnyPropertyChanged(std::initializer_list<const ZelProperty*> apProperties);

// Reads the stored word: Generate runs on compute threads, where a read that refreshes the
// generator could run its update.
bool StoredBool(const ZelProperty* pProperty, bool bDefault);
int StoredInt(const ZelProperty* pProperty, int nDefault);
