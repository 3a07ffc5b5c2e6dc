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
    // A tile the user gave a material and UV area: m_nIndex is the entry of m_aChoices it replaces.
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
    // The user's drops, kept in the model file; picks never change them.
    std::vector<SDrop> m_aDrops;
    // Choices of the main tiles in skin order, one per main tile mesh of a level: the picks of
    // the full-detail build with the drops laid over them.
    std::vector<STileChoice> m_aChoices;
    // The one patch of a branch that chooses one assigned material.
    STileChoice m_defaultChoice;
    // The aspect each pick of the full-detail build answered, replayed by the other levels.
    std::vector<float> m_afAspects;
    // What picks draw from (m_fFactor is the weight): the branch's materials, and those marked
    // 'First' that the first tile of a build draws from.
    std::vector<STileChoice> m_aMaterials;
    float m_fTotalWeight = 0.0f;
    std::vector<STileChoice> m_aFirstMaterials;
    float m_fFirstTotalWeight = 0.0f;
    float m_fFixedAspect = 1.0f;
    bool m_bPatchChosen = false;
    std::int32_t m_iDropMaterial = -10;
    std::int32_t m_iFixedArea = -10;
    bool m_bFixedArea = false;
    // The columns of the last pick (its first and last), read by the feature builders.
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

// The same record under the name of the patch styles that fill it.
using SUvPatchTiling = SUvTileState;
