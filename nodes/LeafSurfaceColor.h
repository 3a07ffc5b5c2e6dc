#pragma once

#include "framework/SVector3.h"

#include <cstdint>

struct SSkinMesh;

// The parent's colour a welded leaf takes on, as the leaf types read it from the parent's skin.

// A packed vertex colour (red in the low byte) as channels in [0, 1]; the fourth byte is dropped.
SVector3 UnpackLeafColor(std::uint32_t uiColor);

// The colour of the first corner of triangle uiTriangle of the skin; black for a triangle or a
// corner the skin does not hold.
SVector3 LeafSurfaceColor(const SSkinMesh& skin, std::uint32_t uiTriangle);
