#include "export/ArborvaneDataBuffer/ArborvaneSDK/CWindConfigCommonWriter.h"

namespace ArborvaneDataBuffer::ArborvaneSDK
{

void CWindConfigCommonWriter::Write()
{
    AddValue(m_fStrengthResponseTime);
    AddValue(m_fDirectionResponseTime);
    for (int i = 0; i < 3; ++i)
        AddValue(std::uint32_t(0));
    AddValue(m_fGustFrequency);
    AddValue(m_fGustStrengthMin);
    AddValue(m_fGustStrengthMax);
    AddValue(m_fGustDurationMin);
    AddValue(m_fGustDurationMax);
    AddValue(m_fGustRise);
    AddValue(m_fGustFall);
}

} // namespace ArborvaneDataBuffer::ArborvaneSDK
