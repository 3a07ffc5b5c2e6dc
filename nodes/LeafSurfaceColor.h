#pragma once

#include "framework/SVector3.h"

#include <array>
#include <cstdint>

struct SSkinMesh;

// The parent's colour a welded leaf takes on, as the leaf types read it from the parent's skin.

// A packed vertex colour (red in the low byte) as channels in [0, 1]; the fourth byte is dropped.
SVector3 UnpackLeafColor(std::uint32_t uiColor);

// The colour of the first corner of triangle uiTriangle of the skin; black for a triangle or a
// corner the skin does not hold.
SVector3 LeafSurfaceColor(const SSkinMesh& skin, std::uint32_t uiTriangle);

// The three corners of the triangle whose first index sits at nFirst in the skin's index list,
// the second and third traded when bSwap is set; false when the list or the vertices do not hold
// them (the position comes from an asset).
bool LeafSurfaceCorners(const SSkinMesh& skin, std::int64_t nFirst, bool bSwap, std::array<std::uint32_t, 3>& au);

// The colours of that triangle's corners blended with barycentric weights, each channel clamped to
// [0, 1]; black when the skin lacks the triangle.
SVector3 LeafAnchorColor(const SSkinMesh& skin, std::int64_t nFirst, bool bSwap, const SVector3& vecWeights);
