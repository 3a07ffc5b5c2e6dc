#pragma once

#include "framework/CSplineProperty.h"

#include <QString>
#include <QStringList>

#include <cfloat>
#include <cstdint>

class CGenerator;
class ZelProperty;

// Helpers the generation algorithms share for making, presetting and nudging their properties.

// Marks a spline property's profile curve as read as a density: the property editor labels it so,
// and the algorithms draw child positions from it.
inline constexpr quint32 kuDensityMark = CSplineProperty::kEditorOption4;

// A spline property of the generator with the key (and the editor name when given); null when refused.
CSplineProperty* CreateAlgorithmSpline(CGenerator* pGenerator, const QString& strKey,
                                       const QString& strEditorName = QString());
// A plain property of the generator; an integer one gets the choices (valued 0, 1, 2, ...) when given.
ZelProperty* CreateAlgorithmProperty(CGenerator* pGenerator, const QString& strKey, int nType,
                                     const QString& strEditorName = QString(),
                                     const QStringList& astrChoices = QStringList());

// The preset of an algorithm's spline property: value range and value, variance 0 (in use or
// not), exactly one parent curve set to "Max", a profile curve on preset nProfilePreset (0: no
// profile curve in use), and among kuDensityMark, kWholeNumber and kClampProfileValue those given
// in uOptions; neither clamp otherwise. Commits the result.
void PresetAlgorithmSpline(CSplineProperty* pProperty, float fValue, bool bVariance, int nProfilePreset,
                           quint32 uOptions, float fMinimum = -FLT_MAX, float fMaximum = FLT_MAX);

// Truncation towards zero that saturates instead of overflowing; NaN gives 0. Counts come from
// user values that may be as large as a float holds.
int TruncateToInt(float fValue);

// The most children one generator places on one parent. A damaged or mistyped number may ask for
// billions, placed one by one; this many is far beyond any real parent.
inline constexpr int knMaxChildrenPerParent = 100000;
// A count of children as placed: at least 0, at most knMaxChildrenPerParent.
int LimitChildCount(std::int64_t nCount);

// Stores a new value of a count-like property, committing only a change, and asks the application
// to show the property.
void SetCountValue(CSplineProperty* pProperty, float fValue);
// The counts of the count commands: one less (never below 0) or one more than the rounded value.
float DecrementedCount(float fValue);
float IncrementedCount(float fValue);
