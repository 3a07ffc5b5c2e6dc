#include "framework/ZelTimer.h"

#include "framework/ZelSysApp.h"

ZelTimer::ZelTimer()
    : m_nFrequency(1000000000)
{
}

int64_t ZelTimer::CounterNow()
{
    // The application's clock, so that a run with a fixed clock also fixes every budget.
    return ZelMonotonicNanoseconds();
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
