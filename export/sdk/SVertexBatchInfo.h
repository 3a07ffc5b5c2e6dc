#pragma once

#include <cstdint>

// What the packer program said about one vertex of the level being packed.
struct SVertexBatchInfo
{
    std::int32_t m_nBatchType = 0;
    float m_fBatchPriority = 0.0f;
    bool m_bKilled = false;
};
