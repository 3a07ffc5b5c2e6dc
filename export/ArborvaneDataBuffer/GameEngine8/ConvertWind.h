#pragma once

struct SMatrix3x3;
struct SWindAnimationState;

namespace ArborvaneDataBuffer::GameEngine8
{
struct SWindParameters;

// The legacy section of the model's wind state as the file's wind block: the type code, the anchor
// values before the gust values, the direction in export axes, distances times the export scale.
void ConvertWind(const SWindAnimationState& state, float fScale, const SMatrix3x3& matAxes, SWindParameters& wind);
} // namespace ArborvaneDataBuffer::GameEngine8
