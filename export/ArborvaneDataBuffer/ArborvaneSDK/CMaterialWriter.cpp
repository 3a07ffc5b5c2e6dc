#include "export/ArborvaneDataBuffer/ArborvaneSDK/CMaterialWriter.h"

namespace ArborvaneDataBuffer::ArborvaneSDK
{

void CMaterialWriter::Write()
{
    AddString(m_strName);
    AddValue(m_bBillboard);
    AddTableArray(m_aMaps);
}

} // namespace ArborvaneDataBuffer::ArborvaneSDK
