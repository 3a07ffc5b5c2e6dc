#pragma once

#include "framework/SUninitialisedAllocator.h"

#include <cstdint>
#include <vector>

// A processed texture channel: pixel-interleaved floats in [0, 1], row 0 at the bottom.
struct SFloatImage
{
    std::int32_t m_nWidth = 0;
    std::int32_t m_nHeight = 0;
    // 3 (RGB) or 4 (RGBA).
    std::int32_t m_nChannels = 3;
    // Growing leaves new values unset: every pixel is written right after.
    std::vector<float, SUninitialisedAllocator<float>> m_aData;
};
