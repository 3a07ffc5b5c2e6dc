#include "framework/ZelTimer.h"

#include <chrono>

namespace
{

using Clock = std::chrono::steady_clock;
// The frequency is a whole number of counts per second.
static_assert(Clock::period::num == 1);

} // namespace

ZelTimer::ZelTimer()
    : m_nFrequency(int64_t(Clock::period::den / Clock::period::num))
{
}

int64_t ZelTimer::CounterNow()
{
    return int64_t(Clock::now().time_since_epoch().count());
}

void ZelTimer::Start()
{
    m_nStop = 0;
    m_nStart = CounterNow();
}

void ZelTimer::Stop()
{
    m_nStop = CounterNow();
}

float ZelTimer::GetElapsedMs() const
{
    // Narrowed to float before scaling, so every user sees the same rounding.
    return float(double(m_nStop - m_nStart) / double(m_nFrequency)) * 1000.0f;
}

float ZelTimer::GetElapsedSeconds() const
{
    return float(double(m_nStop - m_nStart) / double(m_nFrequency));
}

float ZelTimer::GetElapsedMsNow() const
{
    return float(double(CounterNow() - m_nStart) / double(m_nFrequency)) * 1000.0f;
}
