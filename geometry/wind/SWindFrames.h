#pragma once

#include "framework/SVector3.h"

#include <cstdint>

struct SWindAnimationState;

// Per-frame wind values by name, read from the rows a wind state writes at every advance. The
// per-vertex wind models read nothing else of the state.

struct SWindLegacyBranchFrame
{
    float m_fPhase = 0.0f;
    float m_fDistance = 0.0f;
    // Sway bias and sway frequency.
    float m_fTwitch = 0.0f;
    float m_fTwitchFreqScale = 0.0f;
    float m_fWhip = 0.0f;
    float m_fDirectionAdherence = 0.0f;
    float m_fTurbulence = 0.0f;
};

struct SWindLegacyLeafFrame
{
    float m_fRipplePhase = 0.0f;
    float m_fRippleDistance = 0.0f;
    float m_fLeewardScalar = 0.0f;
    float m_fTumblePhase = 0.0f;
    float m_fTumbleFlip = 0.0f;
    float m_fTumbleTwist = 0.0f;
    float m_fTumbleDirectionAdherence = 0.0f;
    float m_fTwitchThrow = 0.0f;
    float m_fTwitchExponent = 0.0f;
    float m_fTwitchPhase = 0.0f;
};

struct SWindLegacyFrame
{
    SVector3 m_vecDirection{1.0f, 0.0f, 0.0f};
    float m_fStrength = 0.0f;
    SVector3 m_vecAnchor;
    float m_fTime = 0.0f;
    float m_fGlobalPhase = 0.0f;
    float m_fGlobalDistance = 0.0f;
    float m_fGlobalHeight = 1.0f;
    float m_fGlobalHeightExponent = 1.0f;
    float m_fGlobalDirectionAdherence = 0.0f;
    SWindLegacyBranchFrame m_asBranch[2];
    SWindLegacyLeafFrame m_asLeaf[2];
    float m_fFrondRipplePhase = 0.0f;
    float m_fFrondRippleDistance = 0.0f;
    float m_fFrondRippleTile = 0.0f;
    float m_fFrondRippleLightingScalar = 1.0f;
};

struct SWindGamesGroupFrame
{
    SVector3 m_vecFlow;
    float m_fIndependence = 0.0f;
    float m_fBend = 0.0f;
    float m_fOscillation = 0.0f;
    float m_fTurbulence = 0.0f;
    float m_fFlexibility = 0.0f;
};

struct SWindGamesRippleFrame
{
    SVector3 m_vecFlow;
    float m_fIndependence = 0.0f;
    float m_fPlanar = 0.0f;
    float m_fDirectional = 0.0f;
    float m_fFlexibility = 0.0f;
    float m_fShimmer = 0.0f;
};

struct SWindGamesFrame
{
    SVector3 m_vecDirection{1.0f, 0.0f, 0.0f};
    float m_fStrength = 0.0f;
    SVector3 m_vecBoxMin;
    float m_fHeightStart = 0.0f;
    SVector3 m_vecBoxMax;
    float m_fStretchLimit1 = 0.0f;
    // Shared motion, branch level 1, branch level 2.
    SWindGamesGroupFrame m_asGroup[3];
    SWindGamesRippleFrame m_sRipple;
    float m_fStretchLimit2 = 0.0f;
};

struct SWindVfxBranchFrame
{
    SVector3 m_vecFlow;
    // The shared group keeps its start height here, as a fraction of the tree height.
    float m_fIndependence = 0.0f;
    float m_fBend = 0.0f;
    float m_fTurbulence = 0.0f;
    // The shared group keeps its twist here.
    float m_fFlexibility = 0.0f;
    float m_fChaos = 0.0f;
};

struct SWindVfxFrondFrame
{
    SVector3 m_vecFlow;
    float m_fIndependence = 0.0f;
    float m_fBend = 0.0f;
    float m_fTurbulence = 0.0f;
    float m_fRipple = 0.0f;
};

struct SWindVfxLeafFrame
{
    SVector3 m_vecFlow;
    float m_fIndependence = 0.0f;
    SVector3 m_vecFlutterFlow;
    float m_fBend = 0.0f;
    float m_fTurbulence = 0.0f;
    float m_fFlutter = 0.0f;
};

struct SWindVfxFrame
{
    SVector3 m_vecDirection{1.0f, 0.0f, 0.0f};
    float m_fStrength = 0.0f;
    float m_fInverseHeight = 1.0f;
    float m_afLevelLength[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // Shared motion, then branch levels 1 to 4.
    SWindVfxBranchFrame m_asBranch[5];
    SWindVfxFrondFrame m_sFrond;
    SWindVfxLeafFrame m_asLeaf[2];
};

struct SWindLumberyardFrame
{
    SVector3 m_vecDirection{1.0f, 0.0f, 0.0f};
    float m_fStrength = 0.0f;
    float m_fTime = 0.0f;
    float m_fBend = 0.0f;
    float m_fBranchAmplitude = 0.0f;
    float m_fLeafAmplitude = 0.0f;
    float m_fDetailFrequency = 0.0f;
    float m_fInverseHeight = 1.0f;
};

// Each reads the rows of its own kind group, whatever the state's kind.
SWindLegacyFrame GetWindLegacyFrame(const SWindAnimationState& state);
SWindGamesFrame GetWindGamesFrame(const SWindAnimationState& state);
SWindVfxFrame GetWindVfxFrame(const SWindAnimationState& state);
SWindLumberyardFrame GetWindLumberyardFrame(const SWindAnimationState& state);
