/*
 * Reads and writes 4-byte values at byte offsets in the wind block. Offsets are not checked and
 * must not exceed 1304, the last place where 4 bytes fit.
 */
#include "export/ArborvaneDataBuffer/GameEngine8/SWindParameters.h"

#include <cstring>

namespace ArborvaneDataBuffer::GameEngine8
{

float SWindParameters::GetReal(std::size_t uOffset) const
{
    float f = 0.0f;
    std::memcpy(&f, m_aBytes.data() + uOffset, 4);
    return f;
}

void SWindParameters::SetReal(std::size_t uOffset, float fValue)
{
    std::memcpy(m_aBytes.data() + uOffset, &fValue, 4);
}

void SWindParameters::SetU32(std::size_t uOffset, std::uint32_t uValue)
{
    std::memcpy(m_aBytes.data() + uOffset, &uValue, 4);
}

} // namespace ArborvaneDataBuffer::GameEngine8
