#pragma once

#include <array>
#include <vector>

struct SVector3;

// The light's environment map: eight latitude-longitude levels of N x N texels stacked from the
// bottom (level k for roughness k/7, level 0 unfiltered), three floats per texel.

// Builds the stacked map from an image of RGB floats (rows from the bottom). Channels are clamped
// to 0..65000; bLinearize decodes sRGB first (for images other than HDR and EXR). Empty output for
// an empty image.
void PrefilterEnvironmentMap(const float* pRgb, int nWidth, int nHeight, bool bLinearize, int nSize,
                             std::vector<float>& afOut);

// A GGX half vector around n for the sample point (x1, x2) and roughness r.
SVector3 ImportanceSampleGGX(float fX1, float fX2, float fRoughness, const SVector3& vecNormal);

// Point s of the 256-point Hammersley set: (s / 256, the base-2 radical inverse of s).
std::array<float, 2> HammersleyPoint(unsigned int uIndex, unsigned int uCount);
