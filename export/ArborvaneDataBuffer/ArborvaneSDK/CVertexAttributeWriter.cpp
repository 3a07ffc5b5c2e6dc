#include "export/ArborvaneDataBuffer/ArborvaneSDK/CVertexAttributeWriter.h"

namespace ArborvaneDataBuffer::ArborvaneSDK
{

void CVertexAttributeWriter::Write()
{
    AddValue(m_eType);
    AddValue(m_nCount);
    AddValue(m_bNormalize);
    AddValue(m_nStream);
    AddString(m_strStream);
    AddString(m_strDescription);
}

} // namespace ArborvaneDataBuffer::ArborvaneSDK
