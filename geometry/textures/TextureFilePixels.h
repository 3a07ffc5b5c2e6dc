#pragma once

#include <cstdint>

struct FIBITMAP;

// An 8-bit bitmap for a map file: grey (with its ramp) for one channel, else 24 bits, or 32 with
// alpha or for DDS; nullptr when out of memory.
FIBITMAP* AllocateTextureFileBitmap(int nWidth, int nHeight, bool bSingleChannel, int nChannels, bool bDds);

// The bytes of one pixel of a map file (the first nStride of abOut, in the library's order, the
// rest zero) from its red, green, blue and alpha in [0, 1]: sRGB-encoded when asked, the luminance
// for one channel.
void TextureFilePixelBytes(const float afPixel[4], int nChannels, bool bSrgb, bool bSingleChannel, int nStride,
                           std::uint8_t abOut[4]);
