#include "export/ArborvaneDataBuffer/ArborvaneSDK/CVertexStreamDataWriter.h"

namespace ArborvaneDataBuffer::ArborvaneSDK
{

void CVertexStreamDataWriter::Write()
{
    AddString(m_strName);
    const std::size_t uVertices = m_nStride > 0 ? m_aData.size() / m_nStride : 0;
    AddSizedBlock(std::uint32_t(uVertices), m_nStride, m_aData.data(), uVertices * m_nStride);
}

} // namespace ArborvaneDataBuffer::ArborvaneSDK
