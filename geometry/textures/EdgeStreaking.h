#pragma once

#include <cstdint>
#include <vector>

// Baked maps hold colour only where charts were drawn; every other pixel takes the colour of the
// nearest drawn one, so filtering and mipmaps near chart borders do not pull in the background.
// Images are 4 bytes per pixel, rows packed, bottom row first; the second byte (green) of the
// opacity image marks drawn pixels.

// Fills aMap with width x height cells of (source x, source y, squared distance).
void ComputeNearestOpaqueTexels(const std::uint8_t* pOpacity, int nWidth, int nHeight, std::vector<std::int32_t>& aMap);

// Replaces every pixel by its source pixel, all four bytes.
void StreakImage(std::uint8_t* pPixels, int nWidth, int nHeight, const std::vector<std::int32_t>& aMap);
