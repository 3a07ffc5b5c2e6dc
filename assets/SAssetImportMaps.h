#pragma once

#include <cstdint>
#include <map>

// Ids of imported assets: the id in the imported file -> the id the asset got in this library.
// The importer hands them on so the imported objects' references follow their assets.
struct SAssetImportMaps
{
    std::map<std::int32_t, std::int32_t> m_mMaterials;
    std::map<std::int32_t, std::int32_t> m_mMeshes;
    std::map<std::int32_t, std::int32_t> m_mDisplacements;
    std::map<std::int32_t, std::int32_t> m_mMasks;
};
