#pragma once

#include "framework/SVector3.h"
#include "framework/SVertexAttributes.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

// One vertex of every generated mesh: 41 tightly packed 32-bit words that the viewport's vertex
// buffers take unchanged, binding their attributes to fixed word positions.
struct SMeshVertex
{
    static constexpr int knWords = 41;

    SVector3 m_vecPosition;             // words 0-2
    float m_fPositionW = 1.0f;          // 3
    SVector3 m_vecNormal{0, 0, 1};      // 4-6
    float m_fNormalW = 0.0f;            // 7
    SVector3 m_vecBinormal{0, 1, 0};    // 8-10
    float m_fBinormalW = 0.0f;          // 11
    SVector3 m_vecTangent{1, 0, 0};     // 12-14
    float m_afTexCoords[4] = {};        // 15-18; 15-16 the base u, v
    float m_afLodData[4] = {};          // 19-22; 19-21 the LOD position
    SVertexAttributes m_sAttributes;    // 23-34; default of the current wind mode
    float m_afAnchor[4] = {};           // 35-38
    std::int32_t m_nPickIndex = 0;      // 39; the shader reads it as four normalised bytes
    std::uint32_t m_uiColor = 0;        // 40; RGBA8, red in the low byte

    SMeshVertex() = default;

    // Resets to the working defaults: unit w, LOD data and anchor, opaque white, no pick index and
    // an all-zero attribute block. Word 7 is left as it was.
    void Init();

    // result = a at t = 0, b at t = 1: words linear, the attribute block by nMode, the pick index
    // of a, the colour per byte; normal, binormal and tangent renormalised unless zero. result may
    // be a or b.
    static void Lerp(SMeshVertex& result, const SMeshVertex& a, const SMeshVertex& b, float fT, int nMode);

    // Ordering over all 41 words compared as floats; unordered words do not decide.
    static bool Less(const SMeshVertex& a, const SMeshVertex& b);
};

// Records are copied by value and kept in contiguous arrays.
static_assert(std::is_trivially_copyable_v<SMeshVertex>);
static_assert(sizeof(SMeshVertex) == SMeshVertex::knWords * 4);
static_assert(offsetof(SMeshVertex, m_vecNormal) == 4 * 4);
static_assert(offsetof(SMeshVertex, m_vecTangent) == 12 * 4);
static_assert(offsetof(SMeshVertex, m_afTexCoords) == 15 * 4);
static_assert(offsetof(SMeshVertex, m_sAttributes) == 23 * 4);
static_assert(offsetof(SMeshVertex, m_afAnchor) == 35 * 4);
static_assert(offsetof(SMeshVertex, m_nPickIndex) == 39 * 4);
static_assert(offsetof(SMeshVertex, m_uiColor) == 40 * 4);

// Ordering of two positions with a tolerance of 1e-5 per component: x decides unless the two lie
// within the tolerance, then y, then z; within it on all three, neither is less.
bool LessPosition3(const SVector3& a, const SVector3& b);

// Per-byte interpolation of two RGBA8 colours, rounded to nearest.
std::uint32_t LerpColor(std::uint32_t uiA, std::uint32_t uiB, float fT);
