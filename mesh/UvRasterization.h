#pragma once

#include <cstdint>
#include <utility>
#include <vector>

// Texels of an N x N grid as (column, row).
using TexelList = std::vector<std::pair<std::int32_t, std::int32_t>>;

// Appends the texels of a line between two texel positions (Bresenham along the longer axis),
// only those inside [0, N)^2.
void RasterizeLine(std::int32_t nX0, std::int32_t nY0, std::int32_t nX1, std::int32_t nY1, TexelList& aTexels,
                   std::int32_t nGridSize);

// Appends the texels a texture-space triangle covers in an N x N grid. Corners are pushed out from
// the centroid by 0.75 texel first, so thin triangles still cover the texels they cross. Edge
// texels can appear twice.
void RasterizeUvTriangle(TexelList& aTexels, const float afA[2], const float afB[2], const float afC[2],
                         std::int32_t nGridSize);
