/*
 * Requests wait in a queue until the thread's loop takes up to five at a time, loads them in
 * parallel and appends them to the results, which the caller collects with TakeResults after
 * IconLoaded. The queue mutex guards the pending requests, the in-flight paths and the ending
 * flag; the result mutex guards the answers. Once the stop flag is set nothing here clears it, so
 * later requests are ignored.
 */
#include "assets/library/CIconLoader.h"

#include <QMutexLocker>

#include <omp.h>

#include <iterator>
#include <utility>

CIconLoader::CIconLoader() = default;

CIconLoader::~CIconLoader()
{
    {
        // This lock must be released before the wait below, because the loop needs the same mutex
        // to find the queue empty and end.
        QMutexLocker lock(&m_cQueueMutex);
        m_aRequests.clear();
    }
    StopAndWait();
    QMutexLocker lock(&m_cResultMutex);
    for (SIconRecord& record : m_aResults)
        record.Release();
    m_aResults.clear();
}

void CIconLoader::RequestIcon(const SIconRecord& request)
{
    RequestIcons({request});
}

void CIconLoader::RequestIcons(const std::vector<SIconRecord>& aRequests)
{
    if (m_bStop)
        return;
    bool bEnding = false;
    {
        QMutexLocker lock(&m_cQueueMutex);
        for (const SIconRecord& request : aRequests)
        {
            if (m_aInFlight.count(request.m_strPath) == 0)
                m_aRequests.push_back(request);
        }
        bEnding = m_bEnding;
    }
    // A loop that found the queue empty is only returning: let it finish, then start a new one.
    if (bEnding)
        wait();
    if (!isRunning())
    {
        {
            QMutexLocker lock(&m_cQueueMutex);
            m_bEnding = false;
        }
        start(QThread::HighPriority);
    }
}

void CIconLoader::ClearRequests()
{
    QMutexLocker lock(&m_cQueueMutex);
    m_aRequests.clear();
}

std::list<SIconRecord> CIconLoader::TakeResults()
{
    QMutexLocker lock(&m_cResultMutex);
    return std::exchange(m_aResults, {});
}

void CIconLoader::StopAndWait()
{
    RequestStop();
    wait();
}

void CIconLoader::run()
{
    while (!m_bStop)
    {
        std::vector<SIconRecord> aBatch;
        {
            QMutexLocker lock(&m_cQueueMutex);
            m_aInFlight.clear();
            while (!m_aRequests.empty() && int(aBatch.size()) < knBatchSize)
            {
                aBatch.push_back(std::move(m_aRequests.front()));
                m_aRequests.pop_front();
                m_aInFlight.insert(aBatch.back().m_strPath);
                if (m_bStop)
                    break;
            }
            // Finding the queue empty and setting the flag happen under one lock, so a new request
            // is either seen here or sees the flag.
            if (aBatch.empty() || m_bStop)
            {
                m_aInFlight.clear();
                m_bEnding = true;
                return;
            }
        }

        const int nRecords = int(aBatch.size());
#pragma omp parallel for schedule(static)
        for (int i = 0; i < nRecords; ++i)
            LoadIcon(aBatch[size_t(i)]);

        {
            QMutexLocker lock(&m_cResultMutex);
            m_aResults.insert(m_aResults.end(), std::make_move_iterator(aBatch.begin()),
                              std::make_move_iterator(aBatch.end()));
        }
        // Emitted with the lock released, so that a directly connected slot can call TakeResults
        // without deadlocking.
        emit IconLoaded();
    }
    QMutexLocker lock(&m_cQueueMutex);
    m_bEnding = true;
}
