#pragma once

#include <cstdint>

class CNode;

// One face a participant hands to the cage: a band face between the parent's surface and the first
// ring, or a face of the skin.
struct SCageFace
{
    // Floats of one corner.
    struct SCorner
    {
        float m_afPosition[3] = {};
        float m_afCageData[6] = {};      // the cage's own
        float m_afDisplacement[3] = {};
        float m_afRelaxation[3] = {};
        float m_fRelaxWeight = 0.0f;
        float m_afTexCoords[2] = {};
        float m_afWind[4] = {};
        float m_fExtra = 0.0f;
    };

    CNode* m_pOwner = nullptr;
    std::int32_t m_nPart = 0;            // which of the owner's meshes the face comes from
    // Cleared while a child's hole has taken the face out of the cage.
    std::uint8_t m_ucFlagA = 1;
    // 1 for a skin face, 0 for a band face; only skin faces may be taken for a child's hole.
    std::uint8_t m_ucSkinFace = 0;
    // A quad its participant builds with a repeated corner (a cap's lip where its rings coincide,
    // a branch tip closing in a point): the cage reads a corner that repeats its predecessor
    // exactly as a triangle. Any other face with a repeated corner is rejected.
    std::uint8_t m_ucCollapsible = 0;
    SCorner m_aCorners[4];
};

static_assert(sizeof(SCageFace::SCorner) == 23 * sizeof(float));
