#include "export/ArborvaneDataBuffer/ArborvaneSDK/CMaterialMapWriter.h"

namespace ArborvaneDataBuffer::ArborvaneSDK
{

void CMaterialMapWriter::Write()
{
    AddValue(m_bUsed);
    AddString(m_strFile);
    AddValue(m_afColor);
}

} // namespace ArborvaneDataBuffer::ArborvaneSDK
