#pragma once

#include <compare>

// A leaf mesh prototype: one per material, mesh asset and mesh level.
struct SUsdLeafKey
{
    int m_nMaterial = 0;
    int m_nMeshAsset = 0;
    int m_nLod = 0;

    auto operator<=>(const SUsdLeafKey&) const = default;
};
