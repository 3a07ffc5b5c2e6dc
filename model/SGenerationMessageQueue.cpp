/*
 * Collects messages posted by OpenMP workers, without a lock on the usual path, and folds them
 * into one sorted list. PostGenerationMessage appends a record to the list picked by thread
 * number; Merge later replays the lists through ApplyRecord, drops entries left without objects
 * and sorts the rest. Merge and Reset take no lock themselves, so they must not run while a worker
 * is still posting.
 */
#include "model/SGenerationMessageQueue.h"

#include "framework/SGenerationMessageInfo.h"
#include "framework/ZelSysApp.h"

#include <algorithm>

#include <omp.h>

namespace
{
// The thread number in the outermost team that runs in parallel. A nested region that runs on one
// thread answers 0 in every outer worker, so its own thread number would make workers share a list.
int GetPostingThread()
{
    const int nLevel = omp_get_level();
    for (int l = 1; l <= nLevel; ++l)
    {
        // If worker 5 of an outer team of 8 enters a nested region of one thread, level 1 already
        // has size 8 and the answer is 5, not the nested 0.
        if (omp_get_team_size(l) > 1)
            return omp_get_ancestor_thread_num(l);
    }
    return 0;
}

void ApplyRecord(std::vector<SGenerationMessageEntry>& aEntries, const SGenerationMessageRecord& record)
{
    // A withdrawal reaches only what was applied before it: a message about the same object that
    // comes later in the replay is listed again.
    if (record.m_nMessage == -1)
    {
        for (SGenerationMessageEntry& entry : aEntries)
            entry.m_setObjects.erase(record.m_pObject);
        return;
    }
    auto it = std::find_if(aEntries.begin(), aEntries.end(), [&](const SGenerationMessageEntry& entry) {
        return entry.m_nMessage == record.m_nMessage;
    });
    if (it == aEntries.end())
    {
        SGenerationMessageEntry entry;
        entry.m_nMessage = record.m_nMessage;
        entry.m_setObjects.insert(record.m_pObject);
        aEntries.push_back(std::move(entry));
    }
    else
    {
        it->m_setObjects.insert(record.m_pObject);
    }
}
} // namespace

SGenerationMessageQueue::SGenerationMessageQueue() : m_aThreadLists(size_t(2 * std::max(1, omp_get_max_threads())))
{
}

void SGenerationMessageQueue::Reset()
{
    for (std::vector<SGenerationMessageRecord>& aList : m_aThreadLists)
        aList.clear();
    m_aOverflow.clear();
    m_merged.m_aEntries.clear();
}

void SGenerationMessageQueue::Merge()
{
    // Entries of an earlier merge are kept, so a withdrawal posted since then can still take an
    // object out of them. Only Reset starts from nothing.
    std::vector<SGenerationMessageEntry>& aEntries = m_merged.m_aEntries;
    for (std::vector<SGenerationMessageRecord>& aList : m_aThreadLists)
    {
        for (const SGenerationMessageRecord& record : aList)
            ApplyRecord(aEntries, record);
        aList.clear();
    }
    for (const SGenerationMessageRecord& record : m_aOverflow)
        ApplyRecord(aEntries, record);
    m_aOverflow.clear();
    // Withdrawals can leave an entry with no objects; it has to go, or GetFirst could report a
    // message with a count of 0.
    aEntries.erase(std::remove_if(aEntries.begin(), aEntries.end(),
                                  [](const SGenerationMessageEntry& entry) { return entry.m_setObjects.empty(); }),
                   aEntries.end());
    std::stable_sort(aEntries.begin(), aEntries.end(),
                     [](const SGenerationMessageEntry& a, const SGenerationMessageEntry& b) {
                         return IsGenerationMessageListedBefore(a.m_nMessage, b.m_nMessage);
                     });
}

std::int32_t SGenerationMessageList::GetFirst(int& nObjectCount) const
{
    // nObjectCount is left untouched here, so a caller must check for -2 before using it.
    if (m_aEntries.empty())
        return -2;
    nObjectCount = int(m_aEntries.front().m_setObjects.size());
    return m_aEntries.front().m_nMessage;
}

void PostGenerationMessage(SGenerationMessageQueue& queue, std::int32_t nMessage, const SMessageReporterObject* pObject)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pApp != nullptr && pApp->IsBatchMode())
        return;
    const SGenerationMessageRecord record{nMessage, pObject};
    const int nThread = GetPostingThread();
    if (nThread < int(queue.m_aThreadLists.size()))
    {
        queue.m_aThreadLists[size_t(nThread)].push_back(record);
        return;
    }
    // More threads than the queue was sized for: the thread count was raised after construction.
#pragma omp critical(GenerationMessageOverflow)
    queue.m_aOverflow.push_back(record);
}
