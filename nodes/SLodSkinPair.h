#pragma once

#include "mesh/SSkinMesh.h"

#include <cstdint>

// One level of detail of a node that builds a main and a back-side skin: both meshes, the value
// the level was built with and whether the level is empty.
struct SLodSkinPair
{
    static constexpr std::uint8_t kuEmpty = 0x01;

    SSkinMesh m_main;
    SSkinMesh m_back;
    std::int32_t m_nLodValue = 0;
    std::uint8_t m_uFlags = 0;

    bool IsEmpty() const { return (m_uFlags & kuEmpty) != 0; }
    void SetEmpty(bool bEmpty)
    {
        m_uFlags = bEmpty ? std::uint8_t(m_uFlags | kuEmpty) : std::uint8_t(m_uFlags & ~kuEmpty);
    }
    // Both meshes to no vertices and no indices, keeping their storage; not empty, value 0.
    void Reset()
    {
        m_main.ResetCounts();
        m_back.ResetCounts();
        m_uFlags &= std::uint8_t(~kuEmpty);
        m_nLodValue = 0;
    }
};
