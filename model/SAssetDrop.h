#pragma once

#include <cstddef>
#include <cstdint>

// What an asset pane puts on a drag: which library asset is dropped. The 3D view hands it to the
// model together with the object under the cursor.
struct SAssetDrop
{
    enum EKind : std::uint32_t
    {
        AD_MATERIAL = 1,
        AD_MESH = 2,
        AD_DISPLACEMENT = 3,
        AD_MASK = 4,
    };

    std::uint32_t m_uKind = 0;
    // Position in the library's list of the asset's kind; a mesh dropped on empty space needs it.
    std::uint32_t m_uListIndex = 0;
    // The id the library and the properties use.
    std::uint32_t m_uAssetId = 0;
};

// The drag carries the record as raw bytes, so its layout may not change.
static_assert(sizeof(SAssetDrop) == 12, "SAssetDrop is a 12-byte drag record");
static_assert(offsetof(SAssetDrop, m_uKind) == 0 && offsetof(SAssetDrop, m_uListIndex) == 4 &&
              offsetof(SAssetDrop, m_uAssetId) == 8);
