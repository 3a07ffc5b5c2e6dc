/*
 * Maps a build number and a mask id list to a shared entry that is filled on demand, with one
 * mutex held throughout each operation.
 */
#include "model/CZoneMaskCache.h"

std::uint64_t CZoneMaskCache::NewBuildKey()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_uNextBuild++;
}

std::shared_ptr<const CZoneMaskCache::SEntry> CZoneMaskCache::Find(std::uint64_t uBuild,
                                                                   const std::vector<std::int32_t>& anMaskIds,
                                                                   const FFill& fill)
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto key = std::make_pair(uBuild, anMaskIds);
    const auto it = m_mapEntries.find(key);
    if (it != m_mapEntries.end())
        return it->second;
    auto pEntry = std::make_shared<SEntry>();
    // Runs with the lock held, so fill must not call back into this cache: the mutex is not
    // recursive. If fill throws, nothing has been stored and the next Find tries again.
    if (fill)
        fill(*pEntry);
    m_mapEntries.emplace(std::move(key), pEntry);
    return pEntry;
}

void CZoneMaskCache::Forget(std::uint64_t uBuild)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Keys order by build first and an empty vector sorts before any other, so this is the build's
    // first entry and the rest follow it directly.
    auto it = m_mapEntries.lower_bound(std::make_pair(uBuild, std::vector<std::int32_t>()));
    while (it != m_mapEntries.end() && it->first.first == uBuild)
        it = m_mapEntries.erase(it);
}

void CZoneMaskCache::Clear()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_mapEntries.clear();
}

std::size_t CZoneMaskCache::GetEntryCount() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_mapEntries.size();
}
