#pragma once

#include <cstdint>
#include <set>
#include <vector>

struct SMessageReporterObject;

// One posted generation message: a catalogue index and the object it is about.
struct SGenerationMessageRecord
{
    std::int32_t m_nMessage = 0; // -1 withdraws every message of the object
    const SMessageReporterObject* m_pObject = nullptr;
};

// One merged message with every object that raised it.
struct SGenerationMessageEntry
{
    std::int32_t m_nMessage = 0;
    std::set<const SMessageReporterObject*> m_setObjects;
};

// The merged, sorted messages of a generator.
struct SGenerationMessageList
{
    std::vector<SGenerationMessageEntry> m_aEntries;

    // The first entry's index and its object count; -2 when the list is empty.
    std::int32_t GetFirst(int& nObjectCount) const;
};

// The generation messages of one generator's nodes: workers of a compute append to their own
// list only, and a merge after the compute folds the lists into one sorted list.
struct SGenerationMessageQueue
{
    // Two lists per OpenMP thread the program may use.
    SGenerationMessageQueue();

    std::vector<std::vector<SGenerationMessageRecord>> m_aThreadLists;
    // Posts from a thread beyond the lists, serialised; merged after them.
    std::vector<SGenerationMessageRecord> m_aOverflow;
    SGenerationMessageList m_merged;

    // Empties every per-thread list and every merged entry.
    void Reset();
    // Folds the per-thread lists into the merged list in thread order and sorts it by catalogue rank.
    void Merge();
};

// Appends (nMessage, pObject) to the calling thread's list; nothing while the application ignores
// generation messages.
void PostGenerationMessage(SGenerationMessageQueue& queue, std::int32_t nMessage, const SMessageReporterObject* pObject);
