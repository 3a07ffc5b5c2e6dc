#include "export/ArborvaneDataBuffer/ArborvaneSDK/CLodDataWriter.h"

namespace ArborvaneDataBuffer::ArborvaneSDK
{

void CLodDataWriter::Write()
{
    AddTableArray(m_aStreams);
    const std::size_t uIndices = m_nIndexSize > 0 ? m_aIndices.size() / m_nIndexSize : m_aIndices.size();
    AddSizedBlock(std::uint32_t(uIndices), m_nIndexSize, m_aIndices.data(), uIndices * m_nIndexSize);
}

} // namespace ArborvaneDataBuffer::ArborvaneSDK
