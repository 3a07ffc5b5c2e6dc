#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

// Sends a file's written bytes on to the disk from a thread of its own. Starting the write-back of
// a large file's last megabytes takes the system about half a millisecond, in which the thread that
// writes the file would write nothing. The thread starts with the first range asked for.
class CWriteBackThread
{
public:
    // nHandle: the open file's descriptor, which must stay open until Stop returns.
    explicit CWriteBackThread(int nHandle);
    CWriteBackThread(const CWriteBackThread&) = delete;
    CWriteBackThread& operator=(const CWriteBackThread&) = delete;
    ~CWriteBackThread();

    // The bytes before nEnd are to be sent on; returns at once.
    void SendBefore(std::int64_t nEnd);
    // Returns once every range asked for has been started.
    void Stop();

private:
    void Run();

    const int m_nHandle;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::int64_t m_nAsked = 0;
    std::int64_t m_nSent = 0;
    bool m_bStopping = false;
    // Set when no thread could be started.
    bool m_bInline = false;
    std::thread m_thread;
};
