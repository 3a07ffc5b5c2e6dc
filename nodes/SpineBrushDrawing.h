#pragma once

#include <cstdint>
#include <vector>

struct SSpinePoint;

// The brush's colour (its highlighted one when asked) and line width.
void SetSpineBrushStyle(bool bHighlight);

// The brush along a limb's spine points with the current OpenGL context: the display list drawn at
// steps of fStep (a share of the spine) walking up from the brush centre and then down from it,
// each scaled by fHalfSize times its falloff weight: full at the centre fCentre of the span fFrom
// to fTo, none at fWidth from it, fHardness shaping the fall. A direction ends after a marker of
// weight 0 or past the spine's end. Depth writes stay off meanwhile.
void DrawSpineBrushSpheres(const std::vector<SSpinePoint>& aPoints, float fFrom, float fTo, float fCentre,
                           float fWidth, float fHardness, float fHalfSize, float fStep, std::uint32_t uiDisplayList);
