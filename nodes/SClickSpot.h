#pragma once

#include <cstdint>

// A spot clicked on a parent node at which child generators with a matching click-place value
// place a child. Stored as 28 bytes per spot in files.
struct SClickSpot
{
    float m_fPosition = 0.0f;         // along the parent, or the first barycentric weight
    float m_fAngle = 0.0f;            // around the parent, or the second barycentric weight
    std::uint32_t m_uClickPlace = 0;  // the click-place value of the child generators that take it
    std::int32_t m_nAnchorIndex = 0;  // handed to the placement as its click anchor
    float m_fFirstValue = 0.3f;
    float m_fSecondValue = 0.3f;
    std::uint8_t m_uOverride = 0;     // 1: placed on a triangle of the parent's mesh
    std::uint8_t m_auPadding[3] = {0, 0, 0};
};

static_assert(sizeof(SClickSpot) == 28, "click spots are stored as 28 bytes");
