#pragma once

#include "framework/SGUID.h"

#include <array>
#include <cstdint>
#include <cstring>

// Whether the identifier holds exactly these sixteen bytes, as files store them.
inline bool HasBytes(const SGUID& guid, const std::array<std::uint8_t, 16>& auBytes)
{
    return std::memcmp(&guid, auBytes.data(), 16) == 0;
}
