#pragma once

#include "framework/CNoiseGenerator.h"

#include <cstdint>

// How a branch pushes its skin vertices out from the spine: procedural noise or a displacement map,
// fine detail and displacement along the spine. Built afresh for every skin build.
struct SDisplacementSettings
{
    float m_fAmount = 0.0f;
    float m_fLengthAmount = 0.0f;
    float m_fFineAmount = 0.0f;
    float m_fFineScale = 0.0f;
    float m_fUScale = 1.0f;
    float m_fVScale = 1.0f;
    // Length over radius, so that noise along the spine keeps the scale of noise around it.
    float m_fLengthRatio = 0.0f;
    std::int32_t m_nMapping = 0;
    // -2 is procedural noise; anything else names a displacement map of the asset library.
    std::int32_t m_nSource = -2;
    std::uint8_t m_ucAnimate = 0;
    CNoiseGenerator m_mainNoise = MakeNoise();
    float m_fNoiseOffsetX = 0.0f;
    float m_fNoiseOffsetY = 0.0f;
    // How far from the base an extension blends out of its parent's surface.
    float m_fReach = 0.0f;
    std::int32_t m_nCallerFlag = 0;
    CNoiseGenerator m_lengthNoise = MakeNoise();

    static constexpr std::int32_t knProceduralSource = -2;

    // Any displacement to apply at all.
    bool HasAmount() const { return m_fAmount != 0.0f || m_fFineAmount != 0.0f || m_fLengthAmount != 0.0f; }

    // Cubic value noise, two octaves of fractional Brownian motion.
    static CNoiseGenerator MakeNoise()
    {
        CNoiseGenerator noise;
        noise.m_nSeed = 1337;
        noise.m_fFrequency = 1.304f;
        noise.m_eNoiseType = CNoiseGenerator::eValueCubic;
        noise.m_eRotationType3D = CNoiseGenerator::eRotationNone;
        noise.m_eTransformType3D = CNoiseGenerator::eTransformNone;
        noise.m_eFractalType = CNoiseGenerator::eFractalFBm;
        noise.m_nOctaves = 2;
        noise.m_fLacunarity = 2.0f;
        noise.m_fGain = 0.5f;
        noise.m_fWeightedStrength = 0.0f;
        noise.m_fPingPongStrength = 2.0f;
        noise.m_fFractalBounding = 1.0f / (1.0f + 0.5f);
        noise.m_eCellularDistanceFunction = CNoiseGenerator::eDistanceEuclideanSq;
        noise.m_eCellularReturnType = CNoiseGenerator::eReturnDistance;
        noise.m_fCellularJitter = 1.0f;
        noise.m_nDomainWarpType = 0;
        noise.m_eWarpTransformType3D = CNoiseGenerator::eTransformDefaultOpenSimplex2;
        noise.m_fDomainWarpAmplitude = 1.0f;
        noise.m_fAmplitude = 1.4f;
        return noise;
    }
};
