#pragma once

#include <cstdint>

namespace ArborvaneDataBuffer::GameEngine8
{

// One bone as the game-engine files store it: model axes and units, no mass.
struct SBone
{
    std::uint32_t m_uiId = 0;
    std::int32_t m_nParentId = 0;
    float m_afStart[3] = {0.0f, 0.0f, 0.0f};
    float m_afEnd[3] = {0.0f, 0.0f, 0.0f};
    float m_fRadius = 0.0f;
};
static_assert(sizeof(SBone) == 36, "bones are stored as they lie in memory");

} // namespace ArborvaneDataBuffer::GameEngine8
