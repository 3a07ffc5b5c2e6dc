#include "export/ArborvaneDataBuffer/ArborvaneSDK/CCollisionObjectWriter.h"

namespace ArborvaneDataBuffer::ArborvaneSDK
{

void CCollisionObjectWriter::Write()
{
    AddValue(m_vCenter);
    AddValue(m_vEnd);
    AddValue(m_fRadius);
    AddString(m_strUserData);
}

} // namespace ArborvaneDataBuffer::ArborvaneSDK
