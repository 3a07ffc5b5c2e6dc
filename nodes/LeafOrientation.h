#pragma once

struct SMatrix3x3;
struct SVector3;

// The orientation steps every leaf type applies to a leaf frame (rows: X across, Y base to tip,
// Z face normal). Callers pass the values already drawn for the leaf; the steps keep no state, so
// any number of threads may call them. Amounts are fractions: Face, Up, Right and Out turn 180
// degrees per unit, Align 90. bTurned reverses the sense of Align, Face, Out and Right for a leaf
// turned half a turn about its Y axis.

// Sky influence, fold toward the reference direction, align and face.
void ApplyLocalOrientation(SMatrix3x3& matFrame, float fSkyInfluence, float fFold, float fAlign, float fFace,
                           bool bTurned, const SVector3& vecReference);

// Turns the face normal away from the anchor point (toward it for a negative parent amount), then
// about the leaf's own length toward the sky.
void ApplySensitivity(SMatrix3x3& matFrame, float fSkySensitivity, float fParentSensitivity,
                      const SVector3& vecLeafPosition, const SVector3& vecAnchor);

// The final adjustments, then the droop that sinks the tip toward the ground by a fraction of the
// angle between the leaf's down axis and the sky.
void BuildLeafOrientation(SMatrix3x3& matFrame, float fUp, float fRight, float fOut, float fDroop, bool bTurned);

// Every row turned about the unit world axis n (normalised here unless of zero length) by the
// right-handed angle fDegrees.
void TurnLeafFrame(SMatrix3x3& matFrame, const SVector3& vecAxis, float fDegrees);

// The angle between two directions in degrees: 0 for a zero vector, 180 for opposite ones.
float LeafAngleBetween(const SVector3& a, const SVector3& b);
