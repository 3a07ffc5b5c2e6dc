#pragma once

#include "framework/SVector3.h"

#include <cmath>
#include <cstdint>

// The small maths the per-vertex wind models share: rotations, packed vectors, noise and waves.

// 3x3 rotation acting on column vectors (R·v); m[row][column].
struct SWindMatrix
{
    float m[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};

    SVector3 operator*(const SVector3& v) const
    {
        return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
    }
    SWindMatrix operator*(const SWindMatrix& b) const;
    // v as a row vector times this matrix.
    SVector3 TransformRow(const SVector3& v) const;
};

// The axis is used as given, not normalised: a shorter axis gives a matrix that also scales.
SWindMatrix RotationFromAxisAngle(const SVector3& vecAxis, float fRadians);

// Length in tenths in the whole part, azimuth and elevation fractions behind it.
SVector3 UnpackWindVector(float fPacked);
// Three two-digit direction fields; the same result as the framework's unpacking.
SVector3 VfxUnpackDirection(float fPacked);
// Like VfxUnpackDirection, but the fractions of negative values keep their sign.
SVector3 LegacyUnpackDirection(float fPacked);

// Noise fields in [0, 1].
float WindSimplexNoise3(const SVector3& p);
float WindValueNoise3(const SVector3& p);
// Four lanes of (34·x + 1)·x modulo 289.
void WindPermute289(const float afIn[4], float afOut[4]);

// A smoothed triangle wave of period 1 in [-1, 1]. Inline, as the per-vertex models call it for
// every vertex and often need only one lane.
inline float SmoothTriangleWave(float x)
{
    const float f = x + 0.5f;
    const float b = std::fabs(2.0f * (f - std::floor(f)) - 1.0f);
    return 2.0f * ((3.0f - 2.0f * b) * b * b - 0.5f);
}

// Four at a time.
inline void SmoothTriangleWave4(const float afIn[4], float afOut[4])
{
    for (int i = 0; i < 4; ++i)
        afOut[i] = SmoothTriangleWave(afIn[i]);
}

// The lattice values at the corners of the cells one thread read last: each is a pure function of
// its corner, and the vertices of one frame keep reading the same few cells, whose four corners
// cost two sines each.
struct SGamesLatticeCache
{
    static constexpr int knEntries = 512;
    struct SEntry
    {
        std::uint32_t m_uI = 0;
        std::uint32_t m_uJ = 0;
        float m_afCorner[4] = {};
        bool m_bValid = false;
    };
    SEntry m_asEntry[knEntries];
};

float GamesValueNoise2(float x, float y);
float GamesValueNoise2(float x, float y, SGamesLatticeCache& cache);
// Only x and y of the point enter; z of the result is always 0.
SVector3 GamesNoiseOffset(const SVector3& p);
SVector3 GamesNoiseOffset(const SVector3& p, SGamesLatticeCache& cache);
