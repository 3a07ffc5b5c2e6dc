#pragma once

#include <cfloat>
#include <cstdint>
#include <vector>

// One texture tile of a feature mesh on a branch skin: where its feature points landed in the
// skin's parameter plane and along the spine, so that rings can keep the cross section round
// around them.
struct SFeatureTile
{
    float m_fMinX = FLT_MAX;
    float m_fMinY = FLT_MAX;
    float m_fMaxX = -FLT_MAX;
    float m_fMaxY = -FLT_MAX;
    std::int32_t m_nFirstSegment = 1073741823;
    std::int32_t m_nLastSegment = 0;
    float m_fFirstFraction = FLT_MAX;
    float m_fLastFraction = -FLT_MAX;
    std::vector<float> m_afY;
    std::uint8_t m_ucSkipped = 0;

    bool HasValidBounds() const
    {
        return m_fMinX != FLT_MAX && m_fMinY != FLT_MAX && m_fMaxX != -FLT_MAX && m_fMaxY != -FLT_MAX &&
               m_fMinX <= m_fMaxX && m_fMinY <= m_fMaxY;
    }
};
