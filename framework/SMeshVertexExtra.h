#pragma once

#include "framework/SVector3.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

// The companion record of a mesh vertex, kept index-parallel to the vertices: 26 words of
// per-vertex data that the viewport does not draw (occlusion, bone, saved positions, ...). The
// meaning of the plain values belongs to the node types that fill them.
struct SMeshVertexExtra
{
    static constexpr int knWords = 26;

    float m_afValues0[2] = {};                      // words 0-1
    float m_vAmbientOcclusion[4] = {1, 0, 0, 1};    // 2-5; 5 is the openness stored as one byte
    std::int32_t m_nBoneId = 0;                     // 6
    float m_afValues7[7] = {};                      // 7-13
    std::uint32_t m_auiCarried[2] = {};             // 14-15; copied, never interpolated
    float m_afValues16[2] = {};                     // 16-17
    SVector3 m_vSavedPosition;                      // 18-20; -FLT_MAX in each when unset
    SVector3 m_vLodSource;                          // 21-23
    float m_afValues24[2] = {};                     // 24-25

    SMeshVertexExtra() = default;

    // The working defaults: occlusion (0, 0, 1, 1), no saved position, all else zero.
    void Init();

    // Linear in every word but the bone id and the two carried words, which come from a. result
    // may be a or b.
    static void Lerp(SMeshVertexExtra& result, const SMeshVertexExtra& a, const SMeshVertexExtra& b, float fT);
};

// Records are copied by value and kept in contiguous arrays.
static_assert(std::is_trivially_copyable_v<SMeshVertexExtra>);
static_assert(sizeof(SMeshVertexExtra) == SMeshVertexExtra::knWords * 4);
static_assert(offsetof(SMeshVertexExtra, m_nBoneId) == 6 * 4);
static_assert(offsetof(SMeshVertexExtra, m_auiCarried) == 14 * 4);
static_assert(offsetof(SMeshVertexExtra, m_vSavedPosition) == 18 * 4);
static_assert(offsetof(SMeshVertexExtra, m_vLodSource) == 21 * 4);
