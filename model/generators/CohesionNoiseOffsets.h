#pragma once

// Cohesion-noise offsets that keep each per-node property's noise apart from the others'.
inline constexpr float kfKnockoutOffset = 20.0f;
inline constexpr float kfSizeScalarOffset = 22.0f;
inline constexpr float kfRotationOffset = 23.0f;
inline constexpr float kfPositionOffset = 24.0f;
inline constexpr float kfSinkOffset = 25.0f;
inline constexpr float kfClipOffset = 26.0f;
