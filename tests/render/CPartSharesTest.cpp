#include "render/CPartShares.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{
// A pass as a driver draws it: a part costs its frame's fixed time plus its primitives' costs,
// the first uCheap primitives at one cost, the rest (the cut-out leaves) at another.
struct SPass
{
    std::uint64_t m_uTotal;
    std::uint64_t m_uCheap;
    double m_dCheapMs;
    double m_dDearMs;
    double m_dFrameMs;

    float PartMs(std::uint64_t uFirst, std::uint64_t uEnd) const
    {
        uEnd = std::min(uEnd, m_uTotal);
        const std::uint64_t uCheapEnd = std::clamp(m_uCheap, uFirst, uEnd);
        return float(m_dFrameMs + double(uCheapEnd - uFirst) * m_dCheapMs + double(uEnd - uCheapEnd) * m_dDearMs);
    }
};

// The times of the parts of one whole pass drawn with the shares' budget.
std::vector<float> DrawPass(CPartShares& shares, const SPass& pass, float fBudgetMs)
{
    std::vector<float> afMs;
    for (std::uint64_t uFirst = 0; uFirst < pass.m_uTotal && afMs.size() < 10000;)
    {
        const std::uint64_t uEnd = shares.NextEnd(uFirst, fBudgetMs);
        EXPECT_GT(uEnd, uFirst);
        afMs.push_back(pass.PartMs(uFirst, uEnd));
        shares.Record(uFirst, uEnd, pass.m_uTotal, afMs.back());
        uFirst = uEnd;
    }
    return afMs;
}
} // namespace

// A pass whose primitives grow dearer along it (cheap branches, then leaves ten times dearer),
// with a fixed cost per part, drawn again after an edit: once the first pass has shown where the
// cost lies, no part of the next goes far past the budget, and the parts are not needlessly
// small either. A machine that turns slower is followed within a few parts.
TEST(CPartShares, PartsOfAPassDrawnAgainStayNearTheBudget)
{
    struct SCase
    {
        const char* m_pName;
        SPass m_first;
        SPass m_again;
        // The longest part but the first, in budgets.
        float m_fLongest;
    };
    const SCase kaCases[] = {
        {"the same pass", {520000, 200000, 0.0001, 0.001, 3.0}, {520000, 200000, 0.0001, 0.001, 3.0}, 1.2f},
        {"a longer tree", {520000, 200000, 0.0001, 0.001, 3.0}, {560000, 210000, 0.0001, 0.001, 3.0}, 1.2f},
        {"a big fixed cost", {2100000, 800000, 0.00002, 0.0002, 20.0}, {2100000, 800000, 0.00002, 0.0002, 20.0}, 1.2f},
        {"a slower machine", {520000, 200000, 0.0001, 0.001, 3.0}, {520000, 200000, 0.00015, 0.0015, 4.0}, 1.5f},
        // Four multisampled views of a big tree: a sixty-fourth of the pass costs about twice the budget.
        {"dear cut-outs", {2100000, 800000, 0.0002, 0.0018, 2.0}, {2100000, 800000, 0.0002, 0.0018, 2.0}, 1.5f},
    };
    constexpr float kfBudgetMs = 35.0f;
    for (const SCase& test : kaCases)
    {
        SCOPED_TRACE(test.m_pName);
        CPartShares shares;
        const std::vector<float> afFirst = DrawPass(shares, test.m_first, kfBudgetMs);
        EXPECT_GE(afFirst.size(), 3u);
        const std::vector<float> afAgain = DrawPass(shares, test.m_again, kfBudgetMs);
        ASSERT_FALSE(afAgain.empty());
        // The first part cannot know that the machine turned slower; the others follow.
        EXPECT_LE(afAgain.front(), kfBudgetMs * 1.6f);
        float fLongest = 0.0f;
        float fTotal = 0.0f;
        for (size_t i = 1; i < afAgain.size(); ++i)
            fLongest = std::max(fLongest, afAgain[i]);
        for (float fMs : afAgain)
            fTotal += fMs;
        EXPECT_LE(fLongest, kfBudgetMs * test.m_fLongest);
        // The parts but the tail take most of the budget on average.
        ASSERT_GT(afAgain.size(), 2u);
        EXPECT_GE((fTotal - afAgain.back()) / float(afAgain.size() - 1), kfBudgetMs * 0.6f);
    }
}

// Without a pass drawn before, the first share is the default and each later one grows at most
// by half over the last, however cheap the last was.
TEST(CPartShares, FirstPassGrowsItsSharesByHalfAtMost)
{
    CPartShares shares;
    EXPECT_EQ(shares.NextEnd(0, 35.0f), CPartShares::knFirstShare);
    shares.Record(0, CPartShares::knFirstShare, 1000000, 2.0f);
    EXPECT_EQ(shares.NextEnd(CPartShares::knFirstShare, 35.0f), CPartShares::knFirstShare * 5 / 2);
    // A dear part shrinks the next share to what the budget pays for.
    shares.Record(CPartShares::knFirstShare, CPartShares::knFirstShare * 5 / 2, 1000000, 120.0f);
    const std::uint64_t uFirst = CPartShares::knFirstShare * 5 / 2;
    EXPECT_EQ(shares.NextEnd(uFirst, 35.0f) - uFirst, 17500u);
}

// A part whose own frame costs more than the budget (a machine busy with other work) cannot be
// made cheap by a smaller share: the pass still ends in a bounded number of parts, first pass or
// again.
TEST(CPartShares, APartDearerThanTheBudgetStillEndsThePassInBoundedParts)
{
    const SPass pass{2000000, 800000, 0.00002, 0.0002, 40.0};
    CPartShares shares;
    for (int nPass = 0; nPass < 2; ++nPass)
    {
        SCOPED_TRACE(nPass);
        const std::vector<float> afMs = DrawPass(shares, pass, 35.0f);
        EXPECT_LE(afMs.size(), std::size_t(CPartShares::knMostParts + 1));
        // Once the frame's cost is known, a share pays a quarter of it at least.
        if (nPass > 0)
        {
            EXPECT_LE(afMs.size(), 64u);
        }
    }
}
