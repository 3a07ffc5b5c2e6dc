#include "export/ArborvaneDataBuffer/GameEngine9/CWindConfigCommonWriter.h"

#include <cstdint>

namespace ArborvaneDataBuffer::GameEngine9
{

void CWindConfigCommonWriter::Write()
{
    ArborvaneSDK::CWindConfigCommonWriter::Write();
    for (int i = 0; i < 3; ++i)
        AddValue(std::uint32_t(0));
    AddValue(m_fStrength);
}

} // namespace ArborvaneDataBuffer::GameEngine9
