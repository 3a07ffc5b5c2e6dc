#pragma once

#include <cstdint>
#include <string>

// The loader shared by masks, displacement maps and material height maps: fills a new[] grid of
// one real 0..1 per pixel, row-major, row 0 first (the image's bottom row), releasing the grid it
// held. The value of a pixel is the channel nChannel names: 0 the mean of red, green and blue,
// 1 red, 2 green, 3 blue, 4 alpha, any other 0. With fSmooth above 0 the image is first reduced by
// 10% per unit (never below 32 pixels on a side, sides even) and the values blurred by a Gaussian
// of that sigma, wrapping around at the edges. With pRgba (a picture of nPictureWidth by
// nPictureHeight texels of 4 bytes, red first) its alpha is used whatever the channel, at its own size;
// the file is still read but its pixels are not used.
// False, grid empty, when neither gives pixels, or the result is 1 pixel wide or high or less.
bool LoadImageChannel(float*& pSamples, std::uint32_t& nWidth, std::uint32_t& nHeight, const std::string& strFile,
                      int nChannel, float fSmooth, const std::uint8_t* pRgba = nullptr, int nPictureWidth = 0,
                      int nPictureHeight = 0);

// The factor by which displacement and height adjustments stretch values about 0.5: contrast + 1
// below 0, 4 * contrast + 1 from 0 on.
float ContrastFactor(float fContrast);
