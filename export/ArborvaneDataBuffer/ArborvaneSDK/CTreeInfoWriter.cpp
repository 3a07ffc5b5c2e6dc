#include "export/ArborvaneDataBuffer/ArborvaneSDK/CTreeInfoWriter.h"

namespace ArborvaneDataBuffer::ArborvaneSDK
{

void CTreeInfoWriter::Write()
{
    AddValue(m_nSwapYZ);
    AddValue(m_fUnitFactor);
    AddValue(std::uint32_t(0));
    AddValue(std::uint32_t(0));
    AddTableArray(m_aItems);
}

} // namespace ArborvaneDataBuffer::ArborvaneSDK
