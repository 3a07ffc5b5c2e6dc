#pragma once

#include <cstdint>

// A quad, or a triangle whose fourth entries are -1 (0xFFFFFFFF).
struct SExportFace
{
    static constexpr std::uint32_t knNone = 0xFFFFFFFFu;

    // Shared-position indices, filled by the finishing pass.
    std::uint32_t m_aiPositions[4] = {knNone, knNone, knNone, knNone};
    // Indices into the node's vertex list.
    std::uint32_t m_aiVertices[4] = {knNone, knNone, knNone, knNone};

    bool IsTriangle() const { return m_aiVertices[3] == knNone || m_aiPositions[3] == knNone; }
};
