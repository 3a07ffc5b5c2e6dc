#pragma once

#include "mesh/SSkinMesh.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// A knot's geometry at one level of detail: the outer lip, the inner ring and the core, and the
// pieces they were cut into where the parent's bark is laid out in texture tiles.
struct SKnotGeometry
{
    // The bark tile a lip piece lies on: the material and UV area the parent gave that tile.
    struct STileRecord
    {
        std::int32_t m_nMaterial = 0;
        std::int32_t m_nUvArea = -10;
    };
    using TileList = std::vector<std::unique_ptr<SSkinMesh>>;

    // Outer lip, inner ring, core.
    std::array<SSkinMesh, 3> m_aSkins;
    // The knot is absent at this level: nothing of it is drawn or exported.
    bool m_bCollapsed = false;
    // Made on first need; replaced by every build.
    std::unique_ptr<TileList> m_pLipTiles;
    std::unique_ptr<std::vector<STileRecord>> m_pLipTileRecords;
    std::unique_ptr<TileList> m_pInnerTiles;
    std::unique_ptr<TileList> m_pCoreTiles;

    // The lip's pieces, when there are as many records as pieces.
    bool HasLipTiles() const
    {
        return m_pLipTiles && !m_pLipTiles->empty() && m_pLipTileRecords &&
               m_pLipTileRecords->size() == m_pLipTiles->size();
    }
    bool HasInnerTiles() const { return m_pInnerTiles && !m_pInnerTiles->empty(); }
    bool HasCoreTiles() const { return m_pCoreTiles && !m_pCoreTiles->empty(); }
    void ResetSkins()
    {
        for (SSkinMesh& skin : m_aSkins)
            skin.ResetCounts();
    }
};
