#pragma once

#include "nodes/batchedleaf/CBatchedLeafNode.h"
#include "nodes/SLeafMeshBuildParams.h"

#include <array>
#include <cstdint>
#include <vector>

class CForceObject;
class CTreeModel;
class ZelBezierSpline;

// What a build pass reads once, before its threads start.
struct SLeafBuildSettings
{
    int m_nWindMode = 0;
    int m_nWeightRecord = CBatchedLeafNode::R_WIND_LEGACY_UE4_QUORVEL_WEIGHT;
    int m_nCrossRecord = CBatchedLeafNode::R_WIND_LEGACY_UE4_QUORVEL_CROSS;
    bool m_bFlip = false;
    bool m_bWeld = false;
    bool m_bKeepFailedWelds = false;
    bool m_bUseActualSize = false;
    bool m_bCross = false;
    bool m_bFixWinding = false;
    bool m_bSynchronized = false;
    bool m_bLegacyAnchor = false;
    bool m_bAddMeshColor = false;
    bool m_abFromParent[3] = {false, false, false};
    std::int32_t m_nUnification = 4;
    std::int32_t m_nPuffinessAnchor = 4;
    std::int32_t m_nSensitivityAnchor = 4;
    std::int32_t m_nLightingStyle = CBatchedLeafNode::knLightingLocal;
    float m_fSmooth = 0.0f;
    bool m_bVertexColors = false;
    bool m_bQuads = false;
    float m_fResolution = 0.0f;
    float m_fSizeIncrease = 0.0f;
    const ZelBezierSpline* m_pDroopCurve = nullptr;
    const ZelBezierSpline* m_pSeasonCurlCurve = nullptr;
    const ZelBezierSpline* m_pSeasonFoldCurve = nullptr;
    const ZelBezierSpline* m_pSeasonSizeCurve = nullptr;
    SLeafCurvePair m_heightCurve;
    SLeafCurvePair m_noiseCurve;
    SLeafCurvePair m_foldCurve;
    SLeafCurvePair m_twistCurve;
    SLeafCurvePair m_weightCurve;
    SLeafCurvePair m_crossCurve;
    std::array<SLeafCurvePair, 4> m_aColorCurves;
    const CTreeModel* m_pModel = nullptr;

    // The generator's forces as the leaves feel them: every switched-on entry with its force's
    // strength, read once.
    struct SActingForce
    {
        const CForceObject* m_pForce = nullptr;
        std::int32_t m_nType = 0;
        float m_fStrength = 0.0f;
        std::int32_t m_nBehaviorIndex = 0;
        // "Force:Enabled": a geometry force that falling leaves may land on.
        bool m_bEnabled = false;

        bool operator==(const SActingForce&) const = default;
    };
    bool m_bAllowForces = false;
    // Forces allowed and an active force other than season light.
    bool m_bHasForces = false;
    std::vector<SActingForce> m_aForces;
    std::int32_t m_nAlignStyle = 0;
    bool m_bMatchBranchParent = false;
    std::int32_t m_nKillAction = 0;
    // Nothing reads the meshes' extra records: their pages are never touched.
    bool m_bWithoutVertexExtras = false;

    // Equal settings over the same placements build the same leaves.
    bool operator==(const SLeafBuildSettings&) const = default;
};
