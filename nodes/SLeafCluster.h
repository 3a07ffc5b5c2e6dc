#pragma once

#include "framework/SBox.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// One cell of the model's collision clusters: a box with the geometry entries that node types add
// and the records that the collision pass finds overlapping it.
struct SLeafCluster
{
    // The collision pass owns the layouts of both records; a cluster only keeps copies of them.
    struct SEntry
    {
        alignas(8) std::byte m_abBytes[104];
    };
    struct SOverlap
    {
        alignas(8) std::byte m_abBytes[64];
    };

    // Entries of this kind go to the second list.
    static constexpr int knSecondListKind = 3;

    SBox m_cBounds;
    std::vector<SEntry> m_aFirstEntries;
    std::vector<SOverlap> m_aOverlaps;
    std::vector<SEntry> m_aSecondEntries;

    SLeafCluster();
    ~SLeafCluster();

    // Appends a copy to the second list for kind 3, else to the first. A list without storage yet
    // first reserves uiReserve entries, or 1024 when that is 0 or above 1024.
    void AddMember(const SEntry& sEntry, int nKind, std::uint64_t uiReserve);
    // Appends a copy; the first one reserves room for 128.
    void AddOverlap(const SOverlap& sOverlap);
};

static_assert(sizeof(SLeafCluster::SEntry) == 104);
static_assert(sizeof(SLeafCluster::SOverlap) == 64);
