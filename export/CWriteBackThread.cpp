/*
 * Passes growing byte ranges of one file to ZelStartWriteBack. SendBefore raises m_nAsked, Run
 * moves m_nSent up to it, and Stop lets Run finish before joining. SendBefore and Stop use
 * m_thread outside the lock, so both have to be called from the same thread.
 */
#include "export/CWriteBackThread.h"

#include "framework/ZelFileReplace.h"

#include <system_error>

CWriteBackThread::CWriteBackThread(int nHandle) : m_nHandle(nHandle)
{
}

CWriteBackThread::~CWriteBackThread()
{
    Stop();
}

void CWriteBackThread::SendBefore(std::int64_t nEnd)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // An end that does not grow is ignored, so m_nAsked never falls below m_nSent.
        if (m_bStopping || nEnd <= m_nAsked)
            return;
        m_nAsked = nEnd;
    }
    if (!m_thread.joinable() && !m_bInline)
    {
        try
        {
            m_thread = std::thread([this] { Run(); });
        }
        catch (const std::system_error&)
        {
            // No thread to be had: the writer starts the write-back itself, as it always could.
            m_bInline = true;
        }
    }
    if (m_bInline)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        ZelStartWriteBack(m_nHandle, m_nSent, m_nAsked - m_nSent);
        m_nSent = m_nAsked;
        return;
    }
    m_changed.notify_one();
}

void CWriteBackThread::Stop()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_bStopping = true;
    }
    m_changed.notify_one();
    if (m_thread.joinable())
        m_thread.join();
}

void CWriteBackThread::Run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;)
    {
        m_changed.wait(lock, [this] { return m_bStopping || m_nAsked > m_nSent; });
        // Nothing is pending here only when stopping, so ranges asked for before Stop are started
        // first.
        if (m_nAsked == m_nSent)
            return;
        const std::int64_t nBegin = m_nSent;
        const std::int64_t nEnd = m_nAsked;
        m_nSent = nEnd;
        // Unlocked so that SendBefore need not wait for the system; requests made meanwhile merge
        // into one range.
        lock.unlock();
        ZelStartWriteBack(m_nHandle, nBegin, nEnd - nBegin);
        lock.lock();
    }
}
