#pragma once

#include <array>
#include <cstdint>

namespace ArborvaneDataBuffer::GameEngine8
{

// The legacy wind block as one fixed run of bytes: reals at 4-byte offsets, flags from byte 1280.
struct SWindParameters
{
    static constexpr std::size_t knBytes = 1308;
    std::array<std::uint8_t, knBytes> m_aBytes = {};

    float GetReal(std::size_t uOffset) const;
    void SetReal(std::size_t uOffset, float fValue);
    void SetU32(std::size_t uOffset, std::uint32_t uValue);
};
static_assert(sizeof(SWindParameters) == SWindParameters::knBytes, "the block is stored as it lies in memory");

} // namespace ArborvaneDataBuffer::GameEngine8
