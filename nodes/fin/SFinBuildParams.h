#pragma once

#include "framework/SVector3.h"
#include "framework/SVertexAttributes.h"
#include "nodes/SLeafMeshBuildParams.h"

#include <array>
#include <cstdint>

class CGenerator;
class CNode;

// The settings of one fin build that the mesh wrap reads; filled once per build from the fin's
// properties.
struct SFinBuildParams
{
    float m_fSize = 1.0f;
    // Where the fin sits on the parent: fraction of its length and fraction of a turn.
    float m_fAlong = 0.0f;
    float m_fAround = 0.0f;
    float m_fStartAngle = 0.0f;
    float m_fRoll = 0.0f;
    std::int32_t m_nNoiseSeed = 0;
    float m_fNoiseAmount = 0.0f;
    SLeafCurvePair m_amountCurve;
    float m_fNoiseScale = 0.0f;
    float m_fCurl = 0.0f;
    float m_fFold = 0.0f;
    SLeafCurvePair m_foldCurve;
    bool m_bFlipped = false;
    bool m_bPeeling = false;
    bool m_bUp = false;
    SVector3 m_vecGrowthDirection;
    float m_fGrowthSpeed = 0.0f;
    SVector3 m_vecScale{1.0f, 1.0f, 1.0f};
    SVertexAttributes m_attributes;
    float m_fRippleScale = 0.0f;
    SLeafCurvePair m_rippleCurve;
    float m_fMatchSurface = 0.0f;
    SLeafCurvePair m_matchCurve;
    float m_fNodeRandom = 0.0f;
    CGenerator* m_pGenerator = nullptr;
    float m_fCompanionFactor = 0.5f;
    const CNode* m_pNode = nullptr;
    // Channels of style "Offset from parent" add the bark colour under the vertex.
    std::array<bool, 3> m_abColorOffset = {false, false, false};
    std::array<float, 3> m_afColorValues = {0.0f, 0.0f, 0.0f};
    float m_fMeshContribution = 0.0f;
    // Red, green, blue and the mesh contribution.
    std::array<SLeafCurvePair, 4> m_aColorCurves;
    // Converts arc length along the parent into a fraction of its length.
    float m_fAlongScale = 1.0f;
};
