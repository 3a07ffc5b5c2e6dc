#pragma once

#include "framework/SMatrix3x3.h"
#include "framework/SVector3.h"

// Frame turns of the spine passes. Frames keep their axes in their rows.

// Degrees between two vectors: 0 when either has no length or the cosine is 1 or more, 180 at -1 or less.
float SpineAngleBetween(const SVector3& a, const SVector3& b);
// Every row v becomes R(axis, degrees) v; the axis is used as given (a unit axis).
void TurnFrameAboutWorldAxis(SMatrix3x3& matFrame, const SVector3& vecAxis, float fDegrees);
// Turns the frame so that its Z follows vecFrom onto vecTo. Nothing happens within 0.0001
// degrees. Exactly opposite directions turn half a turn about an axis across vecFrom, so the
// frame stays a rotation.
void TurnFrameFromTo(SMatrix3x3& matFrame, const SVector3& vecFrom, const SVector3& vecTo);
// Turns the frame by the fraction of the turn that brings its row nAxis onto vecDirection: 0 keeps
// the frame, 1 lays the row along the direction. The same rules as TurnFrameFromTo.
void BlendFrameToDirection(const SVector3& vecDirection, int nAxis, float fFraction, SMatrix3x3& matFrame);
// v turned right-handedly about vecAxis (any length) by fDegrees; unchanged for a zero axis or angle.
SVector3 TurnVectorAboutAxis(const SVector3& v, const SVector3& vecAxis, float fDegrees);
