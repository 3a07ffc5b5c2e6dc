#pragma once

#include "model/generators/CGenerator.h"

#include <cstdint>

// The tree triangles of the generator's render row nRow, as the view draws them.
inline std::uint64_t RenderRowTriangles(const CGenerator& generator, int nRow)
{
    CGenerator::SRenderStatistics all;
    CGenerator::SRenderStatistics selection;
    return generator.GatherRenderStatistics(nRow, all, selection);
}
