#pragma once

#include <cstdint>
#include <vector>

class ZelGeometryBuffer;

// The state of a geometry buffer: layout, index list and buffer object names.
class ZelGeometryBufferDef
{
public:
    ZelGeometryBuffer* m_pOwner = nullptr;
    std::uint32_t m_uiVertexBuffer = 0;
    std::uint32_t m_uiIndexBuffer = 0;
    int m_nCoordinates = 0;
    int m_nStride = -1;
    int m_anComponents[8] = {};
    // Position, colour, normal, generic 8 to 15.
    int m_anOffsets[11] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    std::vector<std::uint32_t> m_aIndices;
    std::vector<std::uint8_t> m_aClientCopy;
    std::uint64_t m_uVertexBytes = 0;
    std::uint64_t m_uIndexBytes = 0;
};
