#pragma once

#include "export/ArborvaneDataBuffer/CTableWriter.h"
#include "export/ArborvaneDataBuffer/ArborvaneSDK/CVertexStreamInfoWriter.h"
#include "export/ArborvaneDataBuffer/ArborvaneSDK/SDrawBatch.h"

#include <vector>

namespace ArborvaneDataBuffer::ArborvaneSDK
{

// The streams and draw batches of one level of detail.
class CLodInfoWriter : public CTableWriter
{
public:
    void Write() override;

    std::vector<CVertexStreamInfoWriter> m_aStreams;
    std::vector<SDrawBatch> m_aBatches;
};

} // namespace ArborvaneDataBuffer::ArborvaneSDK
