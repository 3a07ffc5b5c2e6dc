#pragma once

#include <vector>

struct SSpinePoint;

// The point at x along a polyline of spine points keyed by their relative positions: 0 the first
// point, 1 the last, above 1 extrapolated past the last segment by distance. False (out untouched)
// with fewer than two points or for x below the first key.
bool SampleSpinePolyline(SSpinePoint& out, const std::vector<SSpinePoint>& aPoints, float fX, int nMode);
