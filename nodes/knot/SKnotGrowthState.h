#pragma once

#include "framework/SVector3.h"

// A knot's ride on a growing parent; kept only while the growth animation is on.
struct SKnotGrowthState
{
    // Where the knot sits on the fully grown parent (fraction of its length).
    float m_fPlacedAlong = 0.0f;
    // The parent's grown fraction; the knot's sizes scale with it.
    float m_fGrowthScale = 0.0f;
    // The knot could be drawn after its last regular build; only then does it grow.
    bool m_bDrawable = false;
    // The parent's growth direction at the knot, carried into rebuilt vertices.
    SVector3 m_vecGrowthVector;
};
