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

// The same for rendered material images, whose opacity render is the coverage mask (4 bytes per
// pixel, coverage in the green byte; more than 64 is covered).
void BuildNearestCoverageTable(const std::uint8_t* pMask, int nWidth, int nHeight, std::vector<std::int32_t>& aTable);

// A rendered image of 3 or 4 channels, blue first, 8 bits each or half floats, rows nPitch bytes
// apart in the mask's row order.
struct SStreakImage
{
    std::uint8_t* m_pBits = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nPitch = 0;
    int m_nChannels = 3;
    bool m_bHalf = false;
};

// Partly covered colours are divided by their coverage (clamped to the channel's range; a fourth
// channel is kept), then every pixel whose table source is another pixel takes that pixel's colour.
void StreakImageColors(const SStreakImage& image, const std::uint8_t* pMask, const std::vector<std::int32_t>& aTable);

// The alpha render's luminance (0.21 red, 0.72 green, 0.07 blue) becomes the fourth channel of the
// 4-channel image, whose colour channels then take the 3-channel colour render's.
void MergeAlphaLuminance(const SStreakImage& alpha, const SStreakImage& colour);

// The first three bytes of every pixel of a 4-byte-per-pixel image take the 8-bit colour render's.
void CopyColorToOutput(const SStreakImage& colour, std::uint8_t* pOutput, int nOutputPitch);
