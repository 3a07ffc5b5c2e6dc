#pragma once

#include <cstdint>

// How a branch skin lays out its texture coordinates, in the form the skin builders read. Callers
// start from these defaults; the branch fills what its settings decide.
struct SUvMappingSettings
{
    float m_fUTiles = 0.0f;                 // tiles around the ring per unit of relative size
    bool m_bUTilesAbsolute = false;
    float m_fUOffset = 0.0f;
    bool m_bUFlag = false;
    float m_fUFirst = 0.0f;
    float m_fUSecond = 1.0f;
    float m_fVScale = 0.0f;
    bool m_bVAbsolute = false;
    float m_fVOffset = 0.0f;
    bool m_bVFlag = false;
    float m_fVFirst = 0.0f;
    float m_fVSecond = 1.0f;
    float m_fUTwist = 0.0f;
    bool m_bFilled = true;
    float m_fBaseRadius = 1.0f;
    float m_fUTileCount = 1.0f;             // whole tiles actually used around the ring
    std::int32_t m_nUAbsolute = 1;
    bool m_bVKeepsAspect = false;
    bool m_bVAnchoredAtStart = true;
    float m_fThirdFirst = 0.0f;
    float m_fThirdSecond = 1.0f;
    // 0 automatic, 1 match the parent, 2 match U only, 3 full control.
    std::int32_t m_nExtensionChoice = 0;
};
