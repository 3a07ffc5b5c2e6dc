#pragma once

#include "framework/CNoiseGenerator.h"

// The flares that widen a branch's base: how far out, around which angle, how high up the spine.
struct SFlareSettings
{
    float m_fRadius = 0.0f;
    float m_fAngle = 0.0f;
    float m_fNoiseScale = 0.0f;
    float m_fHeight = 0.0f;
    float m_fPinch = 0.0f;
    CNoiseGenerator m_noise;
};
