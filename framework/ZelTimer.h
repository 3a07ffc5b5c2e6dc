#pragma once

#include <cstdint>

// A stopwatch on the application's monotonic nanosecond counter, for timing compute passes, drawing and idle
// work. Each timer belongs to one user; different timers may run on different threads.
class ZelTimer
{
public:
    ZelTimer();

    // Clears the stop count, so a started timer that was not stopped reports a negative time.
    void Start();
    void Stop();

    // Between Start and Stop.
    float GetElapsedMs() const;
    float GetElapsedSeconds() const;
    // From Start to now.
    float GetElapsedMsNow() const;

private:
    static int64_t CounterNow();

    int64_t m_nFrequency; // counts per second
    int64_t m_nStart = 0;
    int64_t m_nStop = 0;
};
