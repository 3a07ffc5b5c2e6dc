#include "mesh/CToleranceGrid.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace
{
// At most 21 bits per axis keep a cell's key in 63 bits; points beyond that span share the
// outermost cells, which slows a search there but never hides a neighbour.
constexpr int knGridAxisBits = 21;
constexpr int knGridRadixBits = 11;

bool GridIsFinite(const SVector3& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Stable least-significant-digit sort of the keys by their bits from nLow up to nHigh, carrying
// the point ids along when given; stability keeps each cell's points in input order.
void GridRadixSort(std::vector<std::uint64_t>& auKeys, std::vector<std::uint64_t>& auKeysOut,
                   std::vector<std::uint32_t>* pIds, std::vector<std::uint32_t>* pIdsOut, int nLow, int nHigh)
{
    auKeysOut.resize(auKeys.size());
    if (pIds != nullptr)
        pIdsOut->resize(pIds->size());
    std::vector<std::uint32_t> auCount(std::size_t(1) << knGridRadixBits);
    const std::uint64_t uMask = (std::uint64_t(1) << knGridRadixBits) - 1;
    for (int nShift = nLow; nShift < nHigh; nShift += knGridRadixBits)
    {
        std::fill(auCount.begin(), auCount.end(), 0u);
        for (const std::uint64_t uKey : auKeys)
            ++auCount[std::size_t((uKey >> nShift) & uMask)];
        if (std::find(auCount.begin(), auCount.end(), std::uint32_t(auKeys.size())) != auCount.end())
            continue; // one digit everywhere: the pass would not move anything
        std::uint32_t uiSum = 0;
        for (std::uint32_t& uiCount : auCount)
        {
            const std::uint32_t uiHere = uiCount;
            uiCount = uiSum;
            uiSum += uiHere;
        }
        for (std::size_t i = 0; i < auKeys.size(); ++i)
        {
            const std::uint32_t uiSlot = auCount[std::size_t((auKeys[i] >> nShift) & uMask)]++;
            auKeysOut[uiSlot] = auKeys[i];
            if (pIds != nullptr)
                (*pIdsOut)[uiSlot] = (*pIds)[i];
        }
        auKeys.swap(auKeysOut);
        if (pIds != nullptr)
            pIds->swap(*pIdsOut);
    }
}
} // namespace

void CToleranceGrid::Build(const std::vector<SVector3>& aPoints, float fReach, bool bNeighbours)
{
    Build(aPoints.data(), aPoints.size(), sizeof(SVector3), fReach, bNeighbours);
}

void CToleranceGrid::Build(const SVector3* pFirst, std::size_t nCount, std::size_t nStrideBytes, float fReach,
                           bool bNeighbours)
{
    const auto Point = [&](std::size_t i) -> const SVector3& {
        return *reinterpret_cast<const SVector3*>(reinterpret_cast<const char*>(pFirst) + i * nStrideBytes);
    };
    m_auKeys.clear();
    m_auCellStart.clear();
    m_auRowBegin.clear();
    m_auPointCell.assign(bNeighbours ? nCount : 0, knNone);

    std::array<float, 3> afMin{};
    std::array<float, 3> afMax{};
    bool bAny = false;
    for (std::size_t i = 0; i < nCount; ++i)
    {
        const SVector3& p = Point(i);
        if (!GridIsFinite(p))
            continue;
        for (int a = 0; a < 3; ++a)
        {
            afMin[std::size_t(a)] = bAny ? std::min(afMin[std::size_t(a)], p[a]) : p[a];
            afMax[std::size_t(a)] = bAny ? std::max(afMax[std::size_t(a)], p[a]) : p[a];
        }
        bAny = true;
    }
    // A little wider than the reach, so that rounding never puts two points within the reach two
    // cells apart.
    double dCell = 1.0;
    if (fReach > 0.0f && std::isfinite(fReach))
        dCell = double(fReach) * (1.0 + 1.0 / 1024.0);
    else
    {
        double dExtent = 0.0;
        for (std::size_t a = 0; a < 3; ++a)
            dExtent = std::max(dExtent, double(afMax[a]) - double(afMin[a]));
        dCell = dExtent > 0.0 ? dExtent / 1024.0 : 1.0;
    }
    int anBits[3] = {};
    for (int a = 0; a < 3; ++a)
    {
        const std::size_t s = std::size_t(a);
        // An axis longer than a key can count in cells gets wider cells: more points to look at
        // per cell, but never a neighbour out of reach.
        const double dLongest = double(std::int64_t(1) << knGridAxisBits) - 8.0;
        const double dExtent = double(afMax[s]) - double(afMin[s]);
        m_adInverseCell[a] = 1.0 / std::max(dCell, dExtent / dLongest);
        const double dLow = std::floor(double(afMin[s]) * m_adInverseCell[a]);
        const double dSpan = std::floor(double(afMax[s]) * m_adInverseCell[a]) - dLow;
        m_anOrigin[a] = std::int64_t(std::clamp(dLow, -4.0e18, 4.0e18));
        int nBits = 2;
        while (nBits < knGridAxisBits && double((std::int64_t(1) << nBits) - 3) < dSpan)
            ++nBits;
        anBits[a] = nBits;
        m_anLimit[a] = (std::int64_t(1) << nBits) - 3;
    }
    m_nShiftY = anBits[0];
    m_nShiftZ = anBits[0] + anBits[1];

    // With room in 64 bits a point's id rides below its cell key, which saves the id arrays.
    const int nKeyBits = m_nShiftZ + anBits[2];
    int nIdBits = 1;
    while (nIdBits < 32 && (std::uint64_t(1) << nIdBits) < nCount)
        ++nIdBits;
    const bool bPacked = nKeyBits + nIdBits <= 64;
    const int nKeyShift = bPacked ? nIdBits : 0;
    std::vector<std::uint64_t>& auKeys = m_auSortKeys[0];
    std::vector<std::uint32_t>& auIds = m_auMembers;
    auKeys.clear();
    auIds.clear();
    for (std::size_t i = 0; i < nCount; ++i)
    {
        const SVector3& p = Point(i);
        if (std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z))
            continue;
        const auto uX = std::uint64_t(CellCoordinate(p.x, 0, false));
        const auto uY = std::uint64_t(CellCoordinate(p.y, 1, false));
        const auto uZ = std::uint64_t(CellCoordinate(p.z, 2, false));
        const std::uint64_t uKey = uX | (uY << m_nShiftY) | (uZ << m_nShiftZ);
        if (bPacked)
            auKeys.push_back((uKey << nKeyShift) | i);
        else
        {
            auKeys.push_back(uKey);
            auIds.push_back(std::uint32_t(i));
        }
    }
    if (bPacked)
    {
        GridRadixSort(auKeys, m_auSortKeys[1], nullptr, nullptr, nKeyShift, nKeyShift + nKeyBits);
        const std::uint64_t uIdMask = (std::uint64_t(1) << nKeyShift) - 1;
        auIds.resize(auKeys.size());
        for (std::size_t m = 0; m < auKeys.size(); ++m)
        {
            auIds[m] = std::uint32_t(auKeys[m] & uIdMask);
            auKeys[m] >>= nKeyShift;
        }
    }
    else
        GridRadixSort(auKeys, m_auSortKeys[1], &auIds, &m_auSortIds, 0, nKeyBits);
    for (std::size_t m = 0; m < auKeys.size(); ++m)
    {
        if (m == 0 || auKeys[m] != auKeys[m - 1])
        {
            m_auKeys.push_back(auKeys[m]);
            m_auCellStart.push_back(std::uint32_t(m));
        }
        if (bNeighbours)
            m_auPointCell[m_auMembers[m]] = std::uint32_t(m_auKeys.size() - 1);
    }
    m_auCellStart.push_back(std::uint32_t(auKeys.size()));
    if (!bNeighbours)
        return;

    // The first cell of each neighbour row: for a fixed row offset the targets rise with the cells'
    // keys, so one forward walk per row finds them all.
    const std::size_t nCells = m_auKeys.size();
    m_auRowBegin.resize(nCells * 9);
    for (int r = 0; r < 9; ++r)
    {
        const std::uint64_t uOffset = RowOffset(r);
        std::size_t nAt = 0;
        for (std::size_t c = 0; c < nCells; ++c)
        {
            const std::uint64_t uTarget = m_auKeys[c] + uOffset;
            while (nAt < nCells && m_auKeys[nAt] < uTarget)
                ++nAt;
            m_auRowBegin[c * 9 + std::size_t(r)] = std::uint32_t(nAt);
        }
    }
}

std::uint64_t CToleranceGrid::GetCellLoad() const
{
    std::uint64_t uLoad = 0;
    for (std::size_t c = 0; c + 1 < m_auCellStart.size(); ++c)
    {
        const std::uint64_t uCount = m_auCellStart[c + 1] - m_auCellStart[c];
        uLoad += uCount * uCount;
    }
    return uLoad;
}

int CToleranceGrid::RowsAround(const SVector3& vecPoint, std::uint64_t* puFirst, std::uint64_t* puLast) const
{
    if (m_auKeys.empty() || std::isnan(vecPoint.x) || std::isnan(vecPoint.y) || std::isnan(vecPoint.z))
        return 0;
    // Cells of the set's points span 1 to limit + 1 on each axis.
    std::int64_t anLow[3];
    std::int64_t anHigh[3];
    for (int a = 0; a < 3; ++a)
    {
        const std::int64_t nCell = CellCoordinate(vecPoint[a], a, true);
        anLow[a] = std::max<std::int64_t>(nCell - 1, 1);
        anHigh[a] = std::min<std::int64_t>(nCell + 1, m_anLimit[a] + 1);
        if (anLow[a] > anHigh[a])
            return 0;
    }
    int nRows = 0;
    for (std::int64_t z = anLow[2]; z <= anHigh[2]; ++z)
    {
        for (std::int64_t y = anLow[1]; y <= anHigh[1]; ++y)
        {
            const std::uint64_t uRow = (std::uint64_t(y) << m_nShiftY) | (std::uint64_t(z) << m_nShiftZ);
            puFirst[nRows] = uRow | std::uint64_t(anLow[0]);
            puLast[nRows] = uRow | std::uint64_t(anHigh[0]);
            ++nRows;
        }
    }
    return nRows;
}

std::uint32_t CToleranceGrid::LowerBound(std::uint64_t uKey) const
{
    return std::uint32_t(std::lower_bound(m_auKeys.begin(), m_auKeys.end(), uKey) - m_auKeys.begin());
}
