#pragma once

// The conversion factors every angle of the maths kit goes through; saved files and exported
// frames were made with exactly these, so they are not taken from a more precise pi.
inline constexpr float kfDegreesToRadians = 0.017453292f;
inline constexpr float kfRadiansToDegrees = 57.295776f;
