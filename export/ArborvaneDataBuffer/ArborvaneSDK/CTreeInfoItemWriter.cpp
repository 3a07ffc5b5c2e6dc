#include "export/ArborvaneDataBuffer/ArborvaneSDK/CTreeInfoItemWriter.h"

namespace ArborvaneDataBuffer::ArborvaneSDK
{

void CTreeInfoItemWriter::Write()
{
    AddString(m_strKey);
    AddString(m_strValue);
}

} // namespace ArborvaneDataBuffer::ArborvaneSDK
