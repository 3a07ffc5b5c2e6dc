#pragma once

#include "assets/CAssets.h"

#include <QImage>

#include <vector>

// The chosen material's opacity: the opacity slot's channel, or the colour texture's alpha when
// the slot names no file; samples row 0 at v = 0. False, samples empty, without a readable file.
bool LoadCutoutOpacitySamples(const CAssets::SMaterial& material, std::vector<float>& afSamples, int& nWidth,
                              int& nHeight);

// The material as the cutout editor's canvas shows it, each map through its slot's adjustments:
// the height map in grey with bHeight; otherwise the colour map with bColor, its opacity as alpha
// when bOpacity is also set, or the opacity alone in grey. A null image when nothing is to show.
QImage MakeCutoutDisplayImage(const CAssets::SMaterial& material, bool bColor, bool bOpacity, bool bHeight);
