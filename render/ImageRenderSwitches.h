#pragma once

#include "framework/SMatrix3x3.h"

// Switches of the image renders that every viewport program reads with the frame's constants.
// 1 while a render draws into a half-float framebuffer for EXR files, else 0.
extern float g_fFloatOutput;
// 1 clips the tree below the ground plane.
extern float g_fClipBelowGround;
// A turntable sequence turns the tree about the Z axis; both the identity when none runs. The
// programs turn the tree's vertices with the rotation, picks come back through the inverse.
extern SMatrix3x3 g_mTurntableRotation;
extern SMatrix3x3 g_mTurntableInverse;

// Back to plain viewport drawing.
void ResetImageRenderSwitches();
