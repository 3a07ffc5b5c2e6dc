#pragma once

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

    static constexpr std::uint64_t knFirstShare = 40000;
    static constexpr std::uint64_t knLeastShare = 1000;
    // However dear a part's own frame (a busy machine), a pass of a known size ends in this many.
    static constexpr std::uint64_t knMostParts = 64;

private:
    // What the profile says [uFirst, uEnd) costs.
    double ProfileMs(std::uint64_t uFirst, std::uint64_t uEnd) const;

    struct SPart
    {
        std::uint64_t m_uFirst = 0;
        std::uint64_t m_uEnd = 0;
        float m_fMs = 0.0f;
    };
    // The parts of the last whole pass, and of the pass being drawn.
    std::vector<SPart> m_aProfile;
    std::vector<SPart> m_aPass;
    float m_fPrimitivesPerMs = 0.0f;
    // The time of a part's frame, whatever its share; the profile holds the rest.
    float m_fFrameMs = 0.0f;
    // The last part's time over what the profile said it would take, at least 1.
    float m_fDrift = 1.0f;
    std::uint64_t m_uLastShare = 0;
    // The primitives of the pass last recorded.
    std::uint64_t m_uTotal = 0;
};
