#pragma once

#include "framework/SGUID.h"

#include <cstdint>

// How one mesh vertex takes part in wind rigging.
struct SVertexRigRecord
{
    enum EAction : std::int32_t
    {
        ACTION_AUTOMATIC = 0,  // the wind data come from the nearest candidate node
        ACTION_STATIONARY = 1, // the vertex gets no wind data
        ACTION_ASSIGNED = 2,   // the vertex follows the branch node NodeGuid of GeneratorGuid
    };

    SGUID GeneratorGuid;
    SGUID NodeGuid;
    // Blend weight of the assigned node.
    float Strength = 0.0f;
    std::int32_t Action = ACTION_AUTOMATIC;
};
