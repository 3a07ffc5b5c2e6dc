#pragma once

// In-place separable blurs of images of three floats per pixel (rows nPitch bytes apart): a
// horizontal pass over every row, then a vertical pass over every column. Each direction either
// wraps (reads past an end come from the other end) or clamps to its edge pixel.

// A box of nSize pixels (an even size is raised by one; below 2 nothing changes); its radius is
// at most the side it runs along. Costs the same whatever the size.
void BoxBlurRGBF(int nSize, float* pImage, int nWidth, int nHeight, int nPitch, bool bWrapX, bool bWrapY);

// A Gaussian of diameter fSize (sigma half of it), cut off where its weight falls below e^-10 and
// at the image's smaller side; sums in single precision. Below 0.00001 nothing changes.
void GaussianBlurRGBF(float fSize, float* pImage, int nWidth, int nHeight, int nPitch, bool bWrapX, bool bWrapY);

// The same kernel with its sums kept in double precision.
void GaussianBlurRGBFAccurate(float fSize, float* pImage, int nWidth, int nHeight, int nPitch, bool bWrapX,
                              bool bWrapY);
