#pragma once

#include "mesh/SSkinMesh.h"

#include <cstdint>
#include <memory>
#include <vector>

// A branch whose texture is laid out in whole tiles along the spine: which material each tile
// drew, where the tiles start, and the skins cut into one mesh per tile at every level.
struct SUvTileState
{
    // The material, scale and texture area one tile uses.
    struct STileChoice
    {
        std::int32_t m_iMaterial = 0;
        float m_fFactor = 1.0f;
        std::int32_t m_iUvArea = -10;
    };
    // One drawn tile material, in tile order.
    struct SDrop
    {
        std::int32_t m_iMaterial = -10;
        std::int32_t m_iUvArea = -10;
        std::int32_t m_nIndex = -1;
        float m_fWeight = 1.0f;
    };
    // The skins of one level cut at the tile boundaries.
    struct SLevel
    {
        std::vector<std::unique_ptr<SSkinMesh>> m_apMainTiles;
        std::vector<std::unique_ptr<SSkinMesh>> m_apWeldTiles;
        std::vector<STileChoice> m_aWeldChoices;
    };

    std::vector<SLevel> m_aLevels;
    std::vector<SDrop> m_aDrops;
    // Choices of the main tiles, one per main tile mesh of a level.
    std::vector<STileChoice> m_aChoices;
    STileChoice m_defaultChoice;
    std::vector<float> m_afAspects;
    std::int32_t m_iDropMaterial = -10;
    std::int32_t m_iFixedArea = -10;
    bool m_bFixedArea = false;
    std::int32_t m_nFirstIndex = -1;
    std::int32_t m_nLastIndex = -1;
    std::int32_t m_nReplayCursor = 0;
    std::uint32_t m_uiRandomCursor = 0;
    float m_fTileScale = 1.0f;
    float m_fDropScale = 1.0f;
    bool m_bUseAllMaterials = true;
    bool m_bSpineResampled = false;
    bool m_bBuiltFromTip = false;
    // The first choice belongs to a tile the spine no longer reaches.
    bool m_bRestart = false;
};
