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
    // What a vertex's row along the frond gives: the wind weight and boost at the wind position,
    // the colour values at the colour position, the path's direction and parent position there.
    struct SRow
    {
        float m_fAlong = 0.0f;
        float m_fWeight = 0.0f;
        float m_fBoost = 0.0f;
        // The wind weight at the colour position, for the red of the Lumberyard kind.
        float m_fColorWeight = 0.0f;
        std::array<float, 3> m_afValue = {};
        // The parent's colour at the row; read only when NeedsParentColor.
        std::array<float, 3> m_afParentColor = {};
        SVector3 m_vecDirection;
        float m_fParentPosition = 0.0f;
    };
    // What a vertex's place across the frond gives (0 on the path, 1 at an edge).
    struct SColumn
    {
        float m_fCross = 1.0f;
        std::array<float, 3> m_afColorCross = {};
    };

    explicit SFrondVertexRules(const CFrondNode& frond);

    // Whether rows need the parent's colour.
    bool NeedsParentColor() const { return m_bAnyOffset || (!m_bColors && m_nKind == 8); }
    SRow MakeRow(float fAlongWind, float fAlongColor) const;
    SColumn MakeColumn(float fAcross) const;
    // fSign is -1 for a mesh vertex on the negative side; vecGrowth the rib sample's growth.
    void Write(const SRow& row, const SColumn& column, float fSign, const SVector3& vecGrowth, SMeshVertex& vertex,
               SMeshVertexExtra& extra) const;
    void WriteCompanion(const SRow& row, const SVector3& vecGrowth, SMeshVertexExtra& extra) const;

    const CFrondNode* m_pOwner = nullptr;
    int m_nKind = 0;
    float m_fWeight = 1.0f;
    SLeafCurvePair m_weightCurve;
    SLeafCurvePair m_crossCurve;
    SLeafCurvePair m_boostCurve;
    bool m_bColors = true;
    bool m_bAnyOffset = false;
    // Lumberyard kind without vertex colours: red carries the wind weight of a frond whose
    // generator has no visible child.
    bool m_bRedWeight = false;
    std::array<bool, 3> m_abOffset = {};
    std::array<float, 3> m_afValue = {};
    std::array<SLeafCurvePair, 3> m_aValueCurves;
    std::array<SLeafCurvePair, 3> m_aCrossCurves;
};
