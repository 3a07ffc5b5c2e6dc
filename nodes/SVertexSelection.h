#pragma once

#include "framework/SVector3.h"

#include <cstdint>

// The selection state of one mesh vertex in the freehand vertex editor.
struct SVertexSelection
{
    // Where the vertex stood when the mesh was handed over, before any edit was applied.
    SVector3 Position;
    // 1 for a selected vertex, the soft-selection weight otherwise.
    float Strength = 0.0f;
    // 1 selected, 0 not.
    std::uint8_t State = 0;
};
