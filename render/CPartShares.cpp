#include "render/CPartShares.h"

#include <algorithm>

double CPartShares::ProfileMs(std::uint64_t uFirst, std::uint64_t uEnd) const
{
    double dMs = 0.0;
    std::uint64_t uAt = uFirst;
    for (const SPart& part : m_aProfile)
    {
        if (uAt >= uEnd)
            break;
        if (part.m_uEnd <= uAt)
            continue;
        const std::uint64_t uTo = std::min(part.m_uEnd, uEnd);
        dMs += double(part.m_fMs) * double(uTo - uAt) / double(part.m_uEnd - part.m_uFirst);
        uAt = uTo;
    }
    // Past the profile's end at its last part's cost.
    if (uAt < uEnd && !m_aProfile.empty())
    {
        const SPart& tail = m_aProfile.back();
        dMs += double(tail.m_fMs) * double(uEnd - uAt) / double(tail.m_uEnd - tail.m_uFirst);
    }
    return dMs;
}

std::uint64_t CPartShares::NextEnd(std::uint64_t uFirst, float fBudgetMs) const
{
    const double dBudget = std::max(double(fBudgetMs), 0.0);
    const std::uint64_t uLast = std::max(m_uLastShare, knFirstShare);
    std::uint64_t uShare = 0;
    if (!m_aProfile.empty())
    {
        // The share the profile says costs the budget, as far as this pass has run slower or faster.
        // A share pays at least a quarter of the part's frame, or a frame dearer than the budget
        // would cut the pass into the smallest shares.
        const double dWanted = std::max(BudgetShareMs(float(dBudget)), LeastShareMs());
        // The profile is of another tree: a share grows at most fourfold over the last.
        std::uint64_t uLow = 0;
        std::uint64_t uHigh = uLast * 4;
        while (uHigh - uLow > 64)
        {
            const std::uint64_t uMid = uLow + (uHigh - uLow) / 2;
            if (ProfileMs(uFirst, uFirst + uMid) <= dWanted)
                uLow = uMid;
            else
                uHigh = uMid;
        }
        uShare = std::max(uLow, LeastShare());
    }
    else
    {
        const double dShare = m_fPrimitivesPerMs > 0.0f ? double(m_fPrimitivesPerMs) * dBudget : double(knFirstShare);
        // A cost learnt from small batches may not hold for big ones.
        uShare = std::max(std::min(std::uint64_t(dShare), uLast + uLast / 2), m_uTotal / knMostFirstParts);
    }
    return uFirst + std::max(uShare, knLeastShare);
}

void CPartShares::Record(std::uint64_t uFirst, std::uint64_t uEnd, std::uint64_t uTotal, float fMs)
{
    if (uFirst == 0)
        m_aPass.clear();
    m_uLastShare = uEnd - uFirst;
    m_uTotal = uTotal;
    const std::uint64_t uDrawnEnd = std::min(uEnd, uTotal);
    if (uDrawnEnd > uFirst && fMs > 0.0f)
    {
        m_aPass.push_back({uFirst, uDrawnEnd, fMs});
        if (const double dExpected = double(m_fFrameMs) + ProfileMs(uFirst, uDrawnEnd); dExpected > 0.0)
            m_fDrift = float(std::clamp(double(fMs) / dExpected, 1.0, 2.0));
    }
    // Only a whole share tells the rate: the pass's tail is mostly what is drawn with every part.
    if (uEnd <= uTotal && fMs > 1.0f)
    {
        const float fRate = float(double(uEnd - uFirst) / double(fMs));
        m_fPrimitivesPerMs = uFirst == 0 || m_fPrimitivesPerMs <= 0.0f ? fRate : std::min(m_fPrimitivesPerMs, fRate);
    }
    if (uEnd >= uTotal)
    {
        // A profile of a pass drawn from its start, tail included: the tail stands for the cost
        // of a part's frame.
        if (!m_aPass.empty() && m_aPass.front().m_uFirst == 0)
        {
            // What a part costs whatever it draws (its frame, copies): the cheapest part's time
            // says at most that much, the tail's in most cases.
            float fFrameMs = m_aPass.front().m_fMs;
            for (const SPart& part : m_aPass)
                fFrameMs = std::min(fFrameMs, part.m_fMs);
            m_fFrameMs = fFrameMs * 0.9f;
            m_aProfile = m_aPass;
            // The tail tells what the frame costs, and too little about its primitives.
            if (m_aProfile.size() > 1)
                m_aProfile.pop_back();
            for (SPart& part : m_aProfile)
                part.m_fMs = std::max(part.m_fMs - m_fFrameMs, 1e-3f);
            m_fDrift = 1.0f;
        }
        m_aPass.clear();
    }
}

bool CPartShares::Overruns(std::uint64_t uFirst, std::uint64_t uEnd, float fBudgetMs) const
{
    if (m_aProfile.empty() || uEnd <= uFirst)
        return false;
    // A share the bounds made bigger (a pass in at most knMostParts parts, a part paying at least a
    // quarter of its frame, as on a busy machine) is not one the budget chose.
    if (uEnd - uFirst <= LeastShare() || BudgetShareMs(fBudgetMs) < LeastShareMs())
        return false;
    const auto ExpectedMs = [this, uFirst](std::uint64_t uTo) {
        return double(m_fDrift) * (double(m_fFrameMs) + ProfileMs(uFirst, uTo));
    };
    const double dBudget = double(fBudgetMs);
    return ExpectedMs(uEnd) > dBudget * double(kfOverrun) && ExpectedMs(uFirst + knLeastShare) <= dBudget;
}
