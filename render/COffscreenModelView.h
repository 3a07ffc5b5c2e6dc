#pragma once

#include "framework/SCameraView.h"

#include <cstdint>
#include <vector>

class CTreeModel;
struct SBox;

// Draws a tree model into the shared offscreen context's framebuffer and reads the picture back,
// for headless image renders, tests and benchmarks. The offscreen context must be current.
class COffscreenModelView
{
public:
    // An orthographic view from the front and a little above (looking along -y, z up) that frames
    // the box whatever its shape.
    static SCameraView FrameFront(const SBox& box, int nWidth, int nHeight);
    // Clears to the background, draws the main and overlay passes and reads RGBA bytes, bottom
    // row first; false when no framebuffer can be had.
    static bool Render(CTreeModel& model, const SCameraView& view, const float afBackground[4],
                       std::vector<std::uint8_t>& aRgba);
    // Draws only, into the bound framebuffer; for timing.
    static void Draw(CTreeModel& model, const SCameraView& view, const float afBackground[4]);
};
