#pragma once

#include "framework/SVector3.h"
#include "nodes/SLeafMeshBuildParams.h"

#include <array>
#include <cstdint>

class CFrondNode;
struct SMeshVertex;
struct SMeshVertexExtra;

// The frond's wind and colour settings read once per build, and the rule that stamps them with
// the companion record onto each vertex.
struct SFrondVertexRules
{
    // Where the vertex lies: along the frond for wind (a) and colour (b), across it (h, 0 on the
    // path), the path's direction there, the rib side's sign and the rib sample's growth.
    struct SPlace
    {
        float m_fAlongWind = 0.0f;
        float m_fAlongColor = 0.0f;
        float m_fAcross = 0.0f;
        SVector3 m_vecDirection;
        float m_fSign = 1.0f;
        SVector3 m_vecGrowth;
        float m_fParentPosition = 0.0f;
        // The parent's colour at the along position; read only when a channel offsets from it.
        std::array<float, 3> m_afParentColor = {};
    };

    explicit SFrondVertexRules(const CFrondNode& frond);

    // Whether the places need the parent's colour.
    bool NeedsParentColor() const { return m_bAnyOffset || (!m_bColors && m_nKind == 8); }
    void Write(const SPlace& place, SMeshVertex& vertex, SMeshVertexExtra& extra) const;

    const CFrondNode* m_pOwner = nullptr;
    int m_nKind = 0;
    float m_fWeight = 1.0f;
    SLeafCurvePair m_weightCurve;
    SLeafCurvePair m_crossCurve;
    SLeafCurvePair m_boostCurve;
    bool m_bColors = true;
    bool m_bAnyOffset = false;
    std::array<bool, 3> m_abOffset = {};
    std::array<float, 3> m_afValue = {};
    std::array<SLeafCurvePair, 3> m_aValueCurves;
    std::array<SLeafCurvePair, 3> m_aCrossCurves;
};
