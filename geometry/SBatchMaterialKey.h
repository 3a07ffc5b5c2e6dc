#pragma once

#include <cstdint>
#include <string>

// Decides which batches share one UV chart of a bake.
struct SBatchMaterialKey
{
    // 0 export, lightmap and unwrap keys; 1 and 2 object-image keys.
    std::int32_t m_nKind = 0;
    // As stored: ids of 1000 and more keep their variation.
    std::int32_t m_nMaterialId = 0;
    std::uint64_t m_uSource = 0;
    // 0 when the batch is stacked rather than unwrapped.
    std::uint64_t m_uObject = 0;
    std::int32_t m_nInstance = 0;
    std::int32_t m_nAtlas = 0;

    // "material_source_object_instance_atlas"; manual atlas adjustments are stored under it.
    std::string ToString() const;
    bool operator<(const SBatchMaterialKey& other) const;
};
