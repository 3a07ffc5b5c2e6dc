/*
 * Checks how a leaf cluster collects its entries and overlaps. AddMember picks one of two lists by
 * kind and reserves room on the first insertion, while AddOverlap fills a third list with a fixed
 * first reserve.
 */
#include "nodes/SLeafCluster.h"

#include <gtest/gtest.h>

namespace
{

SLeafCluster::SEntry MakeEntry(std::uint32_t uiFirstIndex)
{
    SLeafCluster::SEntry sEntry;
    sEntry.m_uiFirstIndex = uiFirstIndex;
    return sEntry;
}

} // namespace

TEST(SLeafCluster, NewClusterIsEmpty)
{
    const SLeafCluster sCluster;
    // The empty box is inside out, with the minimum at the largest float and the maximum at the
    // lowest, so the first point merged by min and max replaces both.
    EXPECT_EQ(sCluster.m_cBounds.m_vecMin.x, 3.4028235e38f);
    EXPECT_EQ(sCluster.m_cBounds.m_vecMax.z, -3.4028235e38f);
    EXPECT_TRUE(sCluster.m_aFirstEntries.empty());
    EXPECT_TRUE(sCluster.m_aOverlaps.empty());
    EXPECT_TRUE(sCluster.m_aSecondEntries.empty());
}

TEST(SLeafCluster, AddMemberChoosesListByKindAndReservesOnce)
{
    // Kind 3 goes to the second list and the other kinds tried, -1 included, to the first. A
    // reserve of 0 means 1024, and larger requests are cut to that: 1025 also gives 1024.
    struct SCase
    {
        int nKind;
        std::uint64_t uiReserve;
        bool bSecond;
        size_t nCapacity;
    };
    const SCase aCases[] = {
        {3, 0, true, 1024},
        {0, 1, false, 1},
        {1, 1024, false, 1024},
        {2, 1025, false, 1024},
        {3, 17, true, 17},
        {-1, 5, false, 5},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.nKind);
        SCOPED_TRACE(sCase.uiReserve);
        SLeafCluster sCluster;
        sCluster.AddMember(MakeEntry(0x5a), sCase.nKind, sCase.uiReserve);
        const std::vector<SLeafCluster::SEntry>& aChosen =
            sCase.bSecond ? sCluster.m_aSecondEntries : sCluster.m_aFirstEntries;
        const std::vector<SLeafCluster::SEntry>& aOther =
            sCase.bSecond ? sCluster.m_aFirstEntries : sCluster.m_aSecondEntries;
        ASSERT_EQ(aChosen.size(), 1u);
        // The standard promises at least the reserved capacity; this comparison relies on the
        // library giving exactly that.
        EXPECT_EQ(aChosen.capacity(), sCase.nCapacity);
        EXPECT_EQ(aChosen[0].m_uiFirstIndex, 0x5au);
        EXPECT_TRUE(aOther.empty());
    }
}

TEST(SLeafCluster, AddMemberGrowsBeyondTheFirstReserve)
{
    SLeafCluster sCluster;
    for (int i = 0; i < 3; ++i)
        sCluster.AddMember(MakeEntry(std::uint32_t(i)), 0, 2);
    ASSERT_EQ(sCluster.m_aFirstEntries.size(), 3u);
    EXPECT_EQ(sCluster.m_aFirstEntries[2].m_uiFirstIndex, 2u);
}

TEST(SLeafCluster, AddOverlapReserves128)
{
    SLeafCluster sCluster;
    SLeafCluster::SOverlap sOverlap;
    sOverlap.m_uiEndIndex = 7;
    sCluster.AddOverlap(sOverlap);
    ASSERT_EQ(sCluster.m_aOverlaps.size(), 1u);
    EXPECT_EQ(sCluster.m_aOverlaps.capacity(), 128u);
    EXPECT_EQ(sCluster.m_aOverlaps[0].m_uiEndIndex, 7u);
}
