#pragma once

#include "framework/SVector3.h"

#include <vector>

// Redistributes the points of a polyline evenly along its arc length into aOutput (emptied
// first) and returns the input's total length. nCount -1 keeps the input's point count; a count
// of 1 yields only the last input point. Fewer than two input points give length 0 and no points.
float ResamplePolyline(const std::vector<SVector3>& aInput, std::vector<SVector3>& aOutput, int nCount);

// Reduces a densely sampled polyline to a cubic Bezier control polygon laid out as
// P0, out0, in1, P1, ..., in(n-1), P(n-1) (3n - 2 entries). A larger scalar gives more control
// points. nStyle is the handle style: 0 corner, 1 linear, 2 (and any other value) smooth.
// bUpStart turns the first out-handle straight up +Z. Returns, per control point, the index of its sample in the evenly
// resampled copy of the input, which has as many points as the input.
std::vector<int> FitControlPointsToPolyline(std::vector<SVector3>& aControlPolygon,
                                            const std::vector<SVector3>& aPolyline, float fScalar, int nStyle,
                                            bool bUpStart);
