#pragma once

#include <compare>

// One leaf mesh prototype: a mesh asset at one level of detail under one material.
struct SLeafMeshKey
{
    int m_nMaterialId = 0;
    int m_nMeshAssetId = 0;
    int m_nLod = 0;

    auto operator<=>(const SLeafMeshKey&) const = default;
};
