#pragma once

#include "framework/SVector3.h"

#include <vector>

struct SBoneRecord;

// Draws a bone as a double pyramid whose widest section lies a fifth of the way from its start,
// filled in grey and outlined in black with the given alpha, in the current OpenGL context.
// vecFirstAxis fixes the pyramid's turn about the bone.
void DrawBoneOctahedron(const SBoneRecord& bone, const SVector3& vecFirstAxis, float fAlpha);

// The bones as the selection overlay shows them: see-through over everything, then solid where
// they are in front.
void DrawBoneOverlay(const std::vector<SBoneRecord>& aBones, const SVector3& vecFirstAxis);
