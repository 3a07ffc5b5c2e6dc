#pragma once

#include "render/C3dDisplaySystem.h"
#include "render/COffscreenGLContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// One frame of the display system drawn into the shared offscreen context's framebuffer of the
// size given: its RGBA bytes, bottom row first.
inline std::vector<std::uint8_t> DrawDisplayFrame(C3dDisplaySystem& display, int nWidth, int nHeight)
{
    COffscreenGLContext& offscreen = COffscreenGLContext::Get();
    EXPECT_TRUE(offscreen.BindFramebuffer(nWidth, nHeight));
    display.Draw();
    std::vector<std::uint8_t> aRgba(std::size_t(nWidth) * std::size_t(nHeight) * 4);
    EXPECT_TRUE(offscreen.ReadPixels(nWidth, nHeight, aRgba.data()));
    return aRgba;
}

// Bytes that differ between two frames; all of the longer one's when the sizes differ.
inline std::size_t CountDifferingBytes(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    if (a.size() != b.size())
        return std::max(a.size(), b.size());
    std::size_t n = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        n += a[i] != b[i] ? 1 : 0;
    return n;
}
