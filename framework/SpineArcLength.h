#pragma once

#include "framework/SSpinePoint.h"

#include <vector>

// Writes into aTarget as many points as aSource holds, evenly spaced by arc length along it, and
// answers that arc length; 0 with aTarget untouched for fewer than 2 points or no guard length.
float ResampleSpineByArcLength(const std::vector<SSpinePoint>& aSource, std::vector<SSpinePoint>& aTarget,
                               float fGuardLength, int nWindKind);
