#pragma once

#include "framework/SVector3.h"

// One control vertex a subdivision participant hands to the cage, copied from its skin.
struct SCageVertex
{
    SVector3 m_vecPosition;
    float m_fUnused0 = 0.0f;
    float m_afTexCoords[2] = {};
    float m_afUnused1[2] = {};
    SVector3 m_vecTangent;
    SVector3 m_vecNormal;
    float m_afWind[4] = {};
    SVector3 m_vecDisplacement;
    float m_fRelaxWeight = 0.0f;
};

static_assert(sizeof(SCageVertex) == 22 * sizeof(float));
