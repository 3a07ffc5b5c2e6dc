#pragma once

#include "framework/SMatrix3x3.h"
#include "framework/SVector3.h"
#include "framework/SVertexAttributes.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

// One sample along a branch spine: its frame (rows are the axes, row 2 along the spine), wind
// attributes, position, radii, skin-ring bookkeeping and colour. 42 words and a flags byte.
struct SSpinePoint
{
    SMatrix3x3 m_mFrame;                            // words 0-8
    SVertexAttributes m_sAttributes;                // 9-20; default of the current wind mode
    SVector3 m_vecPosition;                         // 21-23
    SVector3 m_vecAux;                              // 24-26
    float m_fAux = 0.0f;                            // 27
    float m_fLength = 0.0f;                         // 28; distance from the spine start
    float m_fPositionFraction = 0.0f;               // 29; the key spine lists are searched by
    float m_fDisplacementWeight = 1.0f;             // 30
    float m_fRadius = 0.0f;                         // 31
    float m_fBaseRadius = 0.0f;                     // 32
    std::int32_t m_nFirstVertex = -1;               // 33; first vertex of the skin ring
    std::int32_t m_nVertexCount = 0;                // 34; ring size, the seam vertex included
    std::int32_t m_nFrondFirstVertex = -1;          // 35
    std::int32_t m_nFrondVertexCount = 0;           // 36
    float m_fTexVStart = 0.0f;                      // 37
    float m_fBaseTexV = 0.0f;                       // 38
    float m_fDetailTexV = 0.0f;                     // 39
    std::int32_t m_nFirstIndex = 0;                 // 40; band of triangles to the next ring
    std::uint32_t m_uiColor = 0xff000000u;          // 41; RGBA8 as in SMeshVertex, opaque black
    std::uint8_t m_ucFlags = 0;                     // bits 0 and 1: state flags

    SSpinePoint() = default;

    // The point between a (t = 0) and b (t = 1): frame blended and orthonormalised, scalars linear,
    // ring indices of a, frond ring and band cleared, attributes by nMode, colour per byte, flags
    // clear.
    static SSpinePoint Lerp(const SSpinePoint& a, const SSpinePoint& b, float fT, int nMode);
};

static_assert(offsetof(SSpinePoint, m_sAttributes) == 9 * 4);
static_assert(offsetof(SSpinePoint, m_vecPosition) == 21 * 4);
static_assert(offsetof(SSpinePoint, m_fPositionFraction) == 29 * 4);
static_assert(offsetof(SSpinePoint, m_nFirstVertex) == 33 * 4);
static_assert(offsetof(SSpinePoint, m_uiColor) == 41 * 4);
static_assert(offsetof(SSpinePoint, m_ucFlags) == 42 * 4);
// Records are copied by value and kept in contiguous arrays.
static_assert(std::is_trivially_copyable_v<SSpinePoint>);
static_assert(sizeof(SSpinePoint) == 172);
