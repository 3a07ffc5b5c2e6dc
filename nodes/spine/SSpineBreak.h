#pragma once

#include <cstdint>

// Where one arm of a spine breaks off: a fraction of the arm, -1 for none.
struct SSpineBreak
{
    static constexpr std::uint8_t kuBroken = 0x01;

    float m_fPosition = -1.0f;
    std::uint8_t m_bBroken = 0;

    bool IsBroken() const { return (m_bBroken & kuBroken) != 0; }
};
