#pragma once

#include "framework/SBox.h"

#include <array>
#include <map>
#include <string>
#include <vector>

// Placements of other models that proxy and zone nodes report for world building: per model name
// (ordered byte-wise) the instances, and the box around them all.
struct SWorldBuildingData
{
    // Position x, y, z; orientation o0 to o8; scale.
    using Instance = std::array<float, 13>;

    std::map<std::string, std::vector<Instance>> m_mapInstances;
    SBox m_box;
};
