#pragma once

#include "export/sdk/SAttributeValue.h"

#include <cstdint>
#include <string>

// Stored forms of vertex packer attributes.
namespace VertexPacking
{
// Attributes a definition may hold: the program stores values for 16, integers for the first 10.
inline constexpr int knAttributes = 16;
inline constexpr int knIntegerAttributes = 10;
inline constexpr int knComponents = 4;

// The type code of a "Type" text, compared in lower case; unknown or empty text is 0 ("byte").
std::uint32_t TypeCode(const std::string& strType);
// Bytes per component of a type code.
std::uint32_t TypeWidth(std::uint32_t eType);
// IEEE binary16 from a single by truncation, no rounding.
std::uint16_t HalfFromFloat(float f);
// Stores one component in the type's little-endian form at pOut (TypeWidth bytes).
void StoreComponent(std::uint32_t eType, const SAttributeValue& value, std::uint8_t* pOut);
} // namespace VertexPacking
