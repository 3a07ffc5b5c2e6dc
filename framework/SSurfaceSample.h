#pragma once

#include "framework/SVector3.h"

#include <type_traits>

// A sample of a surface for the branch and subdivision node code: 22 floats, position in 0-2 and a
// unit direction in 11-13; the node code owns the meaning of the rest. Value-initialised it is all
// zero, so a growing array of samples starts from zeros.
struct SSurfaceSample
{
    SVector3 m_vecPosition;         // floats 0-2
    float m_afValues3[8] = {};      // 3-10
    SVector3 m_vecDirection;        // 11-13
    float m_afValues14[8] = {};     // 14-21

    // Floats 8, 13 and 20 to 1, all others to 0.
    void Init()
    {
        *this = SSurfaceSample();
        m_afValues3[5] = 1.0f;
        m_vecDirection.z = 1.0f;
        m_afValues14[6] = 1.0f;
    }
};

// Records are copied by value and kept in contiguous arrays.
static_assert(std::is_trivially_copyable_v<SSurfaceSample>);
static_assert(sizeof(SSurfaceSample) == 22 * sizeof(float));
