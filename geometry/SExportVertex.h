#pragma once

#include "framework/SVector3.h"

#include <cstdint>

// One vertex of an export node; position = anchor + offset. Nodes hold one per face corner of a
// whole tree, so the small members sit last, where they share one padded word, and where it
// moves, which few formats write, sits in a list of its own (SExportVertexMotion).
struct SExportVertex
{
    static constexpr std::uint32_t knNoObject = 0xFFFFFFFFu;

    SVector3 m_vecAnchor;
    SVector3 m_vecOffset;
    SVector3 m_vecNormal;
    SVector3 m_vecBinormal;
    SVector3 m_vecTangent;
    float m_fAmbientOcclusion = 0.0f;
    float m_vecLightmapTexCoord[2] = {};
    float m_vecTexCoord[2] = {};
    SVector3 m_vecAuxiliary;
    // 1 = not blended.
    float m_fBlend = 1.0f;
    float m_vecColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // The object the vertex belongs to: its node's m_aObjectKeys entry, knNoObject for none.
    std::uint32_t m_uObjectKeyIndex = knNoObject;
    std::uint32_t m_nBoneId = 0;
    std::uint8_t m_eGeometryType = 0;
    bool m_bWindLeaf2 = false;
    bool m_bTwoSided = false;
};
static_assert(sizeof(SExportVertex) == 124, "a new member belongs beside those of its size");
