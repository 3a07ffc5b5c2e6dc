#pragma once

#include "framework/SBox.h"
#include "nodes/STriangleChunk.h"
#include "nodes/SLeafClusterMember.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

// One cell of the model's collision clusters: a box with the geometry entries that node types add
// and the records that the collision pass finds overlapping it.
struct SLeafCluster
{
    using SEntry = SLeafClusterMember;
    using SOverlap = STriangleChunk;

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

// Clusters by the point their members share (usually the parent's anchor), ordered by x, then y,
// then z, so that members of one cluster are neighbours.
using SLeafClusterKey = std::array<float, 3>;
using SLeafClusterMap = std::map<SLeafClusterKey, SLeafCluster>;
