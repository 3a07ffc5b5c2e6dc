#pragma once

#include "framework/CNoiseGenerator.h"

// Noise that makes a branch's cross-section other than round.
struct SShapeDisplacementSettings
{
    float m_fAmount = 0.0f;
    float m_fTwist = 0.0f;
    float m_fScale = 0.0f;
    CNoiseGenerator m_noise;
};
