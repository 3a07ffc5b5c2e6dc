#pragma once

#include "mesh/SSkinMesh.h"

#include <cstdint>
#include <memory>

// One level of detail of a legacy leaf: its mesh (none while the leaf has no geometry there) and
// whether the leaf is dropped at that level.
struct SLeafLodRecord
{
    static constexpr std::uint8_t knDropped = 0x01;

    std::unique_ptr<SSkinMesh> m_pMesh;
    std::uint8_t m_uFlags = 0;
    // The mesh asset level the mesh was built from; exports name it.
    std::int32_t m_nMeshLod = 0;

    bool IsDropped() const { return (m_uFlags & knDropped) != 0; }
    void SetDropped(bool bDropped)
    {
        m_uFlags = bDropped ? std::uint8_t(m_uFlags | knDropped) : std::uint8_t(m_uFlags & ~knDropped);
    }
};
