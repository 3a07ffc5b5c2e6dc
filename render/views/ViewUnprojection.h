#pragma once

struct SCameraView;
struct SVector3;

// Window position (x, y, depth 0 at the near plane) of a world point through the view record's
// double matrices and viewport. False, with the output untouched, for a point that cannot be
// projected: on the eye plane or behind it, or with a result that is not finite.
bool ProjectToWindow(const SCameraView& view, const SVector3& vecWorld, double adWindow[3]);
// The world point at a window position and depth; false when the viewport has no pixels, the
// matrices cannot be inverted or the result is not finite.
bool UnprojectFromWindow(const SCameraView& view, double dX, double dY, double dDepth, SVector3& vecWorld);
