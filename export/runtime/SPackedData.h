#pragma once

#include "export/runtime/SPackedColorSet.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The vertex streams a mesh-packing script gives one mesh node: four fixed streams of four reals per
// vertex (a stream the script never set stays empty, positions excepted) and named colour and
// texture-coordinate sets in the order the script first used them.
struct SPackedData
{
    std::vector<std::array<float, 4>> m_aPositions;
    std::vector<std::array<float, 4>> m_aNormals;
    std::vector<std::array<float, 4>> m_aBinormals;
    std::vector<std::array<float, 4>> m_aTangents;
    std::vector<std::string> m_aColorSetNames;
    std::map<std::string, SPackedColorSet> m_mapColorSets;
    std::vector<std::string> m_aUvSetNames;
    std::map<std::string, std::vector<std::array<float, 2>>> m_mapUvSets;
    // The vertex the script is running for.
    std::uint32_t m_nCurrentVertex = 0;

    void Clear()
    {
        m_aPositions.clear();
        m_aNormals.clear();
        m_aBinormals.clear();
        m_aTangents.clear();
        m_aColorSetNames.clear();
        m_mapColorSets.clear();
        m_aUvSetNames.clear();
        m_mapUvSets.clear();
        m_nCurrentVertex = 0;
    }
};
