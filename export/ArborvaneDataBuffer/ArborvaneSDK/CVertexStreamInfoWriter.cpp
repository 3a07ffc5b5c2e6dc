#include "export/ArborvaneDataBuffer/ArborvaneSDK/CVertexStreamInfoWriter.h"

namespace ArborvaneDataBuffer::ArborvaneSDK
{

void CVertexStreamInfoWriter::Write()
{
    AddString(m_strName);
    AddValue(m_nStride);
    AddValue(m_nVertexCount);
}

} // namespace ArborvaneDataBuffer::ArborvaneSDK
