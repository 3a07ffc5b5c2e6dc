#pragma once

#include "assets/CAssets.h"
#include "mesh/STexCoordSet.h"

#include <cstdint>
#include <vector>

struct SSkinMesh;

// Maps the mesh's texture coordinates into UV area nUvArea of the material, bilinearly between
// the area's corners; nothing without a library or when the material has no such area (-10: none).
inline void MapIntoMaterialUvArea(const CAssets* pAssets, SSkinMesh& mesh, std::int32_t nMaterial,
                                  std::int32_t nUvArea)
{
    if (pAssets == nullptr || nUvArea < 0)
        return;
    std::vector<CAssets::SUvArea> aAreas;
    pAssets->GetMaterialUvAreas(nMaterial, aAreas);
    if (std::size_t(nUvArea) >= aAreas.size())
        return;
    const CAssets::SUvArea& area = aAreas[std::size_t(nUvArea)];
    STexCoordSet::MapToPatch(mesh, {area.Corner0X, area.Corner0Y}, {area.Corner1X, area.Corner1Y},
                             {area.Corner2X, area.Corner2Y}, {area.Corner3X, area.Corner3Y});
}
