#pragma once

#include <array>

// The built-in displacement noise: 64 x 64 values in [-0.5, 0.5], row-major, a smooth picture
// that tiles seamlessly in both directions. Each value is (b - 127.5) / 255 for an 8-bit level b.
constexpr int g_nDisplacementNoiseSize = 64;
extern const std::array<float, g_nDisplacementNoiseSize * g_nDisplacementNoiseSize> g_afDisplacementNoise;
