#pragma once

#include "assets/CAssets.h"
#include "assets/cutout/CutoutPointGeneration.h"

class CCutoutLayers;
class CCutoutStrip;

// The cutout editor's opacity grid drawn on the program's offscreen context: the opacity samples
// (width x height, row 0 at v = 0) as a texture laid out as the straightened strip, through the
// slot's adjustments, read back and thresholded at 10 / 255; with pMask, cells the mask marks out
// are transparent. nResolution rows, the strip's aspect times as many columns. False, grid
// untouched, when there is no context or it cannot draw; the caller then computes it itself.
bool RenderCutoutOpacityGrid(const float* pSamples, int nWidth, int nHeight, const CAssets::STextureSlot& slot,
                             const CCutoutStrip& strip, int nResolution, const CCutoutLayers* pMask, SCutoutGrid& grid);
