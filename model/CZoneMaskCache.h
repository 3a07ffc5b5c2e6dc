#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

struct SAssetMask;

// The model's record of which zone-mesh triangles may pass a child generator's masks, filtered once
// per build of a zone and mask list. Children of a zone are placed in parallel; the first one to ask
// fills an entry under the cache's one lock, so every thread count sees the same lists.
class CZoneMaskCache
{
public:
    struct SEntry
    {
        // The masks found for the ids, in list order; ids that name no mask are left out.
        std::vector<const SAssetMask*> m_apMasks;
        // Positions in the zone's candidate list of the triangles kept.
        std::vector<std::uint32_t> m_auCandidates;
    };
    using FFill = std::function<void(SEntry&)>;

    // A key for one build of one zone's candidates; never handed out twice.
    std::uint64_t NewBuildKey();
    // The entry of the build and mask list, filled by fill when it is asked for the first time.
    // Entries are shared, so a reader keeps its list while another build is forgotten.
    std::shared_ptr<const SEntry> Find(std::uint64_t uBuild, const std::vector<std::int32_t>& anMaskIds,
                                       const FFill& fill);
    void Forget(std::uint64_t uBuild);
    void Clear();
    std::size_t GetEntryCount() const;

private:
    mutable std::mutex m_lock;
    std::uint64_t m_uNextBuild = 1;
    std::map<std::pair<std::uint64_t, std::vector<std::int32_t>>, std::shared_ptr<const SEntry>> m_mapEntries;
};
