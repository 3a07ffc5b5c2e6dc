#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

// How many primitives the next part of a pass drawn over several turns should take to last about
// a given time. The cost of a primitive varies along a pass (the leaves' cut-outs cost far more
// than the branches), so the parts of the last whole pass are kept as a profile of cost along it:
// the tree after an edit draws much like the one before. Without a profile the rate of the last
// whole share is used, a share at most half as big again as the last. A pass that runs slower
// than its profile (a busy machine) makes the shares smaller after each part.
class CPartShares
{
public:
    // The end of the share that starts at uFirst and should take about fBudgetMs.
    std::uint64_t NextEnd(std::uint64_t uFirst, float fBudgetMs) const;
    // The part [uFirst, uEnd) of a pass of uTotal primitives took fMs; a part from 0 begins the pass again.
    void Record(std::uint64_t uFirst, std::uint64_t uEnd, std::uint64_t uTotal, float fMs);
    // The profile expects [uFirst, uEnd) to take more than fBudgetMs by more than kfOverrun, though
    // a smaller share would not, and neither of the bounds below made it so big: the share was made
    // bigger than the budget pays for.
    bool Overruns(std::uint64_t uFirst, std::uint64_t uEnd, float fBudgetMs) const;

    static constexpr std::uint64_t knFirstShare = 40000;
    static constexpr std::uint64_t knLeastShare = 1000;
    // However dear the primitives, a pass of a known size ends in this many parts. A part dearer
    // than the budget for its frame alone (a busy machine) draws at least a quarter of that frame's
    // cost in primitives, so that such a pass ends in far fewer.
    static constexpr std::uint64_t knMostParts = 512;
    // Without a profile the cost of a part's frame is not known apart from its primitives': the
    // first pass ends in this many parts at most.
    static constexpr std::uint64_t knMostFirstParts = 64;
    // What the least share may add to a part's frame: that quarter.
    static constexpr float kfOverrun = 1.25f;

private:
    // What the profile says [uFirst, uEnd) costs.
    double ProfileMs(std::uint64_t uFirst, std::uint64_t uEnd) const;
    // What the budget leaves a share's primitives once the part's frame is paid, as far as this
    // pass runs slower than its profile.
    double BudgetShareMs(float fBudgetMs) const { return double(fBudgetMs) / double(m_fDrift) - double(m_fFrameMs); }
    // The least a share's primitives cost: a quarter of the part's frame.
    double LeastShareMs() const { return double(m_fFrameMs) * double(kfOverrun - 1.0f); }
    // The least share of a profiled pass: it ends in at most knMostParts parts.
    std::uint64_t LeastShare() const { return std::max(m_uTotal / knMostParts, knLeastShare); }

    struct SPart
    {
        std::uint64_t m_uFirst = 0;
        std::uint64_t m_uEnd = 0;
        float m_fMs = 0.0f;
    };
    // The parts of the last whole pass, and of the pass being drawn.
    std::vector<SPart> m_aProfile;
    std::vector<SPart> m_aPass;
    // The dearest rate of a whole share in the pass being drawn: its cut-outs come back in every view.
    float m_fPrimitivesPerMs = 0.0f;
    // The time of a part's frame, whatever its share; the profile holds the rest.
    float m_fFrameMs = 0.0f;
    // The last part's time over what the profile said it would take, at least 1.
    float m_fDrift = 1.0f;
    std::uint64_t m_uLastShare = 0;
    // The primitives of the pass last recorded.
    std::uint64_t m_uTotal = 0;
};
