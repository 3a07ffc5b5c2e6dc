#include "nodes/SLeafCluster.h"

SLeafCluster::SLeafCluster() = default;

SLeafCluster::~SLeafCluster() = default;

void SLeafCluster::AddMember(const SEntry& sEntry, int nKind, std::uint64_t uiReserve)
{
    std::vector<SEntry>& aEntries = nKind == knSecondListKind ? m_aSecondEntries : m_aFirstEntries;
    // The reserve is only a first allocation; the list grows without limit afterwards.
    if (aEntries.capacity() == 0)
        aEntries.reserve(uiReserve >= 1 && uiReserve <= 1024 ? size_t(uiReserve) : 1024);
    aEntries.push_back(sEntry);
}

void SLeafCluster::AddOverlap(const SOverlap& sOverlap)
{
    if (m_aOverlaps.capacity() == 0)
        m_aOverlaps.reserve(128);
    m_aOverlaps.push_back(sOverlap);
}
