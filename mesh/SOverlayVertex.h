#pragma once

#include <cstdint>

// A vertex of an overlay line or point: position and RGBA8 colour (red in the low byte).
struct SOverlayVertex
{
    float m_afPosition[3];
    std::uint32_t m_uColor;
};
