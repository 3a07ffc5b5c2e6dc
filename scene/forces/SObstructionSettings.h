#pragma once

#include "mesh/SPerturbationTable.h"
#include "scene/forces/CForceObject.h"

#include <cstdint>
#include <vector>

// The obstruction pass of one growing path: the settings the branch reads from its properties, the
// scene that instances every obstructing Geometry force, and the state the obstruction test keeps
// from step to step. Each growing node owns its record; look-ahead probes copy it, sharing the
// scene without a reference of their own.
struct SObstructionSettings
{
    SObstructionSettings() = default;
    SObstructionSettings(const SObstructionSettings& other) = default;
    SObstructionSettings& operator=(const SObstructionSettings& other) = default;

    // Builds the scene over m_apForces; the branch pass calls it once per node with a list.
    void BuildScene();
    // Only the record that built the scene releases it.
    void ReleaseScene();
    void Reseed(std::uint32_t uNoiseSeed, std::uint32_t uBounceSeed);

    std::int32_t m_nMaxIterations = 30;
    float m_fOneMinusTolerance = 0.0f;
    float m_fDeflectionLimit = 90.0f; // degrees
    float m_fFollowStrength = 0.0f;
    float m_fFollowAngle = 0.0f; // degrees
    std::int32_t m_nGiveUpAction = 4;
    std::int32_t m_nLookAhead = 0;
    RTCSceneTy* m_pScene = nullptr;
    std::vector<CForceObject*> m_apForces;
    bool m_bPrimary = true;
    std::int32_t m_nStep = 0;
    bool m_bGaveUpAndKept = false;
    bool m_bSkipBackFaces = false;
    float m_fFollowNoiseAmount = 0.0f; // degrees
    float m_fFollowNoiseTurbulence = 0.0f;
    float m_fNoiseAmountScale = 0.0f;
    float m_fTurbulenceScale = 0.0f;
    float m_fBounceChance = 0.0f;
    float m_fBounceStrength = 0.0f;
    float m_fBounceRecovery = 1.0f;
    float m_fBounceVariation = 0.0f;
    float m_fBounceChanceScale = 0.0f;
    float m_fBounceStrengthScale = 0.0f;
    float m_fBounceRecoveryScale = 1.0f;
    float m_fCurrentBounce = 0.0f;
    float m_fBounceRecoveryStep = 0.0f;
    float m_fPathPosition = 0.0f;
    std::vector<SInstanceData> m_aInstances;
    std::uint32_t m_uNoiseCursor = 0;
    SPerturbationTable m_sNoise;
    std::uint32_t m_uBounceCursor = 0;
    bool m_bSelected = false;
    bool m_bRecordHit = false;
};
