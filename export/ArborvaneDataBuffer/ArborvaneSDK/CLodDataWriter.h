#pragma once

#include "export/ArborvaneDataBuffer/CTableWriter.h"
#include "export/ArborvaneDataBuffer/ArborvaneSDK/CVertexStreamDataWriter.h"

#include <cstdint>
#include <vector>

namespace ArborvaneDataBuffer::ArborvaneSDK
{

// The vertex streams and the index buffer of one level of detail.
class CLodDataWriter : public CTableWriter
{
public:
    void Write() override;
    // Appends the fields now, so that the next Write only hands them over: a level finished while
    // others are still packed is not copied again while the file is saved. Later Writes append them
    // from the members again.
    void Prepare();

    std::vector<CVertexStreamDataWriter> m_aStreams;
    // Little-endian indices of m_nIndexSize bytes, three per triangle.
    std::vector<std::uint8_t> m_aIndices;
    // 2 or 4; 0 while the level received no geometry.
    std::uint32_t m_nIndexSize = 0;

private:
    void WriteFields();

    CTableWriter m_cPrepared;
    bool m_bPrepared = false;
};

} // namespace ArborvaneDataBuffer::ArborvaneSDK
