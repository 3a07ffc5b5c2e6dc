#pragma once

#include <cstdint>

// Coherent noise (gradient, value and cellular, 2D and 3D, with optional fractal layering) as the
// well-known open coherent-noise algorithms compute it for the same settings. Plain data without
// caches: a copy evaluates identically, and one generator may be evaluated from several threads.
// The settings keep that algorithm family's order, followed by the program's own amplitude.
class CNoiseGenerator
{
public:
    enum ENoiseType : std::int32_t
    {
        eOpenSimplex2 = 0,
        eOpenSimplex2S = 1,
        eCellular = 2,
        ePerlin = 3,
        eValueCubic = 4,
        eValue = 5
    };
    enum ERotationType3D : std::int32_t
    {
        eRotationNone = 0,
        eRotationImproveXYPlanes = 1,
        eRotationImproveXZPlanes = 2
    };
    enum ETransformType3D : std::int32_t
    {
        eTransformNone = 0,
        eTransformImproveXYPlanes = 1,
        eTransformImproveXZPlanes = 2,
        eTransformDefaultOpenSimplex2 = 3
    };
    enum EFractalType : std::int32_t
    {
        eFractalNone = 0,
        eFractalFBm = 1,
        eFractalRidged = 2,
        eFractalPingPong = 3
    };
    enum ECellularDistanceFunction : std::int32_t
    {
        eDistanceEuclidean = 0,
        eDistanceEuclideanSq = 1,
        eDistanceManhattan = 2,
        eDistanceHybrid = 3
    };
    enum ECellularReturnType : std::int32_t
    {
        eReturnCellValue = 0,
        eReturnDistance = 1,
        eReturnDistance2 = 2,
        eReturnDistance2Add = 3,
        eReturnDistance2Sub = 4,
        eReturnDistance2Mul = 5,
        eReturnDistance2Div = 6
    };

    // The settings, set directly by their users. The 3D transform follows from the rotation and
    // noise types, and the fractal bounding from the octaves and gain: the setters below keep them
    // in step, and users that write the fields directly set them themselves.
    std::int32_t m_nSeed = 1337;
    float m_fFrequency = 1.4f;
    ENoiseType m_eNoiseType = eValueCubic;
    ERotationType3D m_eRotationType3D = eRotationNone;
    ETransformType3D m_eTransformType3D = eTransformNone;
    EFractalType m_eFractalType = eFractalNone;
    std::int32_t m_nOctaves = 3;
    float m_fLacunarity = 2.0f;
    float m_fGain = 0.5f;
    float m_fWeightedStrength = 0.0f;
    float m_fPingPongStrength = 2.0f;
    float m_fFractalBounding = 1.0f / 1.75f;
    ECellularDistanceFunction m_eCellularDistanceFunction = eDistanceEuclideanSq;
    ECellularReturnType m_eCellularReturnType = eReturnDistance;
    float m_fCellularJitter = 1.0f;
    // Held for completeness of the settings; the program evaluates no domain warp.
    std::int32_t m_nDomainWarpType = 0;
    ETransformType3D m_eWarpTransformType3D = eTransformDefaultOpenSimplex2;
    float m_fDomainWarpAmplitude = 1.0f;
    // The program's own: the factor by which users scale a noise value. Never applied here.
    float m_fAmplitude = 0.9f;

    void SetNoiseType(ENoiseType eNoiseType);
    void SetRotationType3D(ERotationType3D eRotationType);
    void SetOctaves(std::int32_t nOctaves);
    void SetGain(float fGain);

    // About -1 to 1.
    float GetNoise2D(float x, float y) const;
    float GetNoise3D(float x, float y, float z) const;

private:
    void UpdateTransformType3D();
    void UpdateFractalBounding();

    float Single2D(std::int32_t nSeed, float x, float y) const;
    float Single3D(std::int32_t nSeed, float x, float y, float z) const;
    float Cellular2D(std::int32_t nSeed, float x, float y) const;
    float Cellular3D(std::int32_t nSeed, float x, float y, float z) const;
    float CellularResult(float fDistance0, float fDistance1, std::int32_t nClosestHash) const;
};
