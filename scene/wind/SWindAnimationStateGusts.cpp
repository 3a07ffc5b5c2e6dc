/*
 * Adds random gusts on top of the steady strength. Advance calls UpdateGust after setting the time
 * step; a random draw there may call StartGust, which fixes the gust's target and its rise, hold
 * and fall times. UpdateGust then derives the current gust from those times.
 */
#include "scene/wind/SWindAnimationState.h"

#include <algorithm>
#include <cmath>

float SWindAnimationState::NextGustRandom()
{
    // One xorshift step per draw: the gusts of a state repeat exactly for the same times.
    std::uint32_t x = m_uRandom;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    m_uRandom = x;
    // Rounding to float can lift the largest values to 4294967296, so a result of exactly 1 is
    // possible.
    return float(x) * (1.0f / 4294967296.0f);
}

void SWindAnimationState::UpdateGust(float fTime)
{
    const SWindCommonParams& c = GetActiveCommon();
    const float fStep = m_fTimeStep;
    const float fFrequency = c.m_fGustFrequency;

    const bool bOver = fTime > m_fGustFallEnd;
    const bool bHolding = fTime > m_fGustRiseEnd && fTime < m_fGustHoldEnd;
    if (bOver || bHolding)
    {
        const float fU0 = NextGustRandom();
        // For a positive step this means fU0 < 0.1 * frequency squared: a frequency of 2 starts a
        // gust on about 40% of draws. A zero step starts none.
        if (fFrequency * fStep * fFrequency * 0.1f > fU0 * fStep)
            StartGust(fTime);
    }

    if (fTime < m_fGustRiseEnd)
    {
        const float fS = (fTime - m_fGustStartTime) / (m_fGustRiseEnd - m_fGustStartTime);
        const float fW = 1.0f / (1.0f + std::exp(-(12.0f * fS - 6.0f)));
        m_fGust = m_fGustStartValue + fW * (m_fGustTarget - m_fGustStartValue);
    }
    else if (fTime > m_fGustHoldEnd && m_fGustFallEnd > 0.0f && m_fGustHoldEnd < m_fGustFallEnd)
    {
        const float fS = (fTime - m_fGustHoldEnd) / (m_fGustFallEnd - m_fGustHoldEnd);
        const float fC = 1.0f / (1.0f + std::exp(-(12.0f * fS - 6.0f)));
        const float fW = (fS - fC) * 0.5f + fC;
        // fS runs past 1 after the fall, making this negative; the clamp below then holds the gust
        // at 0.
        m_fGust = m_fGustTarget * (1.0f - fW);
    }
    m_fGust = std::max(std::min(m_fGust, 1.0f), 0.0f);
}

void SWindAnimationState::StartGust(float fTime)
{
    const SWindCommonParams& c = GetActiveCommon();
    const float fU1 = NextGustRandom();
    const float fU2 = NextGustRandom();
    const float fU3 = NextGustRandom();
    const float fU4 = NextGustRandom();
    m_fGustStartTime = fTime;
    m_fGustStartValue = m_fGust;
    // Capped to the room left above the strength: at 0.7 a gust adds at most 0.3.
    m_fGustTarget =
        std::min(c.m_fGustStrengthMin + fU1 * (c.m_fGustStrengthMax - c.m_fGustStrengthMin), 1.0f - m_fStrength);
    const float fResponse = c.m_fStrengthResponseTime;
    const float fBase = fResponse * 0.5f + std::fabs(m_fGustTarget - m_fStrength) * fResponse * 0.5f;
    const float fRiseScalar = m_fGustTarget > m_fGustStartValue ? c.m_fGustRiseScalar : c.m_fGustFallScalar;
    m_fGustRiseEnd = fTime + (fBase + fU2 * fBase) * fRiseScalar;
    m_fGustHoldEnd = m_fGustRiseEnd + c.m_fGustDurationMin + fU3 * (c.m_fGustDurationMax - c.m_fGustDurationMin);
    m_fGustFallEnd = m_fGustHoldEnd + (2.0f * fBase + fU4 * fBase) * c.m_fGustFallScalar;
}
