#pragma once

#include <cstdint>

namespace ArborvaneDataBuffer::ArborvaneSDK
{

// The triangles of one material and batch type, back to back in the index buffer.
struct SDrawBatch
{
    std::uint32_t m_nMaterialIndex = 0;
    std::uint32_t m_nBatchType = 0;
    // In indices, not bytes.
    std::uint32_t m_nFirstIndex = 0;
    std::uint32_t m_nIndexCount = 0;
};
static_assert(sizeof(SDrawBatch) == 16, "batches are stored as they lie in memory");

} // namespace ArborvaneDataBuffer::ArborvaneSDK
