#pragma once

#include "framework/ZelBezierSpline.h"

#include <cstdint>

// The procedural-fill settings of one material texture slot: a fill type and four sections, all
// of which are kept whatever the type is. Colours are packed (blue in the low byte, alpha high).
struct STextureChannelSettings
{
    // The slot's image, optionally recoloured through the curve.
    struct SFile
    {
        float Remap = 0.0f;
        std::uint32_t ColorLow = 0xFF000000u;
        std::uint32_t ColorHigh = 0xFFFFFFFFu;
        ZelBezierSpline Spline;
    };
    struct SLinear
    {
        float CenterX = 0.0f;
        float CenterY = 0.0f;
        float Distance = 1.0f;
        // Degrees: 0 along +u, 90 along +v.
        float Angle = 90.0f;
        std::uint32_t ColorLow = 0xFF000000u;
        std::uint32_t ColorHigh = 0xFFFFFFFFu;
        ZelBezierSpline Spline;
    };
    struct SRadial
    {
        float CenterX = 0.5f;
        float CenterY = 0.5f;
        float Distance = 0.5f;
        std::uint32_t ColorLow = 0xFF000000u;
        std::uint32_t ColorHigh = 0xFFFFFFFFu;
        ZelBezierSpline Spline;
    };
    struct SNoise
    {
        float CenterX = 0.5f;
        float CenterY = 0.5f;
        float Scale = 1.0f;
        std::int32_t Seed = 0;
        std::uint32_t ColorLow = 0xFF000000u;
        std::uint32_t ColorHigh = 0xFFFFFFFFu;
        ZelBezierSpline Spline;
    };

    // 0 file, 1 linear gradient, 2 radial gradient, 3 noise.
    std::int32_t Type = 0;
    SFile File;
    SLinear Linear;
    SRadial Radial;
    SNoise Noise;

    // Curves get their presets ("Linear growth" for the file, "S-Curve" for the others) and the
    // noise a new seed 0..999 from the process's random generator.
    STextureChannelSettings();
};
