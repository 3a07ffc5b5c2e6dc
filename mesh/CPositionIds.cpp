/*
 * Gives nearby positions a common integer id by hashing them into a grid of cubic cells. FindOrAdd
 * asks Find first and registers only a position that matched nothing, so matches are made against
 * the first position of an id and do not chain: with tolerance 1, x = 0 gets id 0, 0.8 joins it,
 * and 1.6 starts id 1.
 */
#include "mesh/CPositionIds.h"

#include <algorithm>
#include <cmath>

CPositionIds::CPositionIds(float fTolerance)
    : m_fTolerance(std::isfinite(fTolerance) ? std::max(fTolerance, 0.0f) : 0.0f),
      // Exact matches share a cell of any size.
      m_dInverseCell(m_fTolerance > 0.0f ? 1.0 / double(m_fTolerance) : 1.0)
{
}

std::int64_t CPositionIds::CellOf(float fValue) const
{
    // Far positions share the outermost cells; the comparison still tells them apart.
    return std::int64_t(std::clamp(std::floor(double(fValue) * m_dInverseCell), -1e15, 1e15));
}

std::uint64_t CPositionIds::CellKey(std::int64_t x, std::int64_t y, std::int64_t z)
{
    // Cells that fold onto one key only share a list: positions are compared anyway.
    const auto Part = [](std::int64_t n) { return std::uint64_t(n) & 0x1FFFFFull; };
    // Each axis keeps its low 21 bits, so cell -1 becomes 0x1FFFFF and cells 2097152 apart share a
    // key.
    return Part(x) | (Part(y) << 21) | (Part(z) << 42);
}

bool CPositionIds::IsNear(const SVector3& a, const SVector3& b) const
{
    // The test is a box, not a sphere: with tolerance 1, an offset of 0.9 on all three axes still
    // matches.
    return std::fabs(a.x - b.x) <= m_fTolerance && std::fabs(a.y - b.y) <= m_fTolerance &&
           std::fabs(a.z - b.z) <= m_fTolerance;
}

int CPositionIds::Find(const SVector3& vecPosition) const
{
    if (!std::isfinite(vecPosition.x) || !std::isfinite(vecPosition.y) || !std::isfinite(vecPosition.z))
        return -1;
    // Positions within the tolerance can lie one cell apart: with tolerance 0.5, 0.9 is in cell 1
    // and 1.1 in cell 2.
    const std::int64_t x = CellOf(vecPosition.x);
    const std::int64_t y = CellOf(vecPosition.y);
    const std::int64_t z = CellOf(vecPosition.z);
    int nBest = -1;
    for (std::int64_t dz = -1; dz <= 1; ++dz)
        for (std::int64_t dy = -1; dy <= 1; ++dy)
            for (std::int64_t dx = -1; dx <= 1; ++dx)
            {
                const auto it = m_mapCells.find(CellKey(x + dx, y + dy, z + dz));
                if (it == m_mapCells.end())
                    continue;
                for (int nId : it->second)
                {
                    // Ids rise within a list, so nothing after this one can beat the best found.
                    if (nBest >= 0 && nId >= nBest)
                        break;
                    if (IsNear(vecPosition, m_avecFirst[std::size_t(nId)]))
                        nBest = nId;
                }
            }
    return nBest;
}

int CPositionIds::FindOrAdd(const SVector3& vecPosition)
{
    const int nFound = Find(vecPosition);
    if (nFound >= 0)
        return nFound;
    const int nId = m_nCount++;
    // Stored even for a non-finite position, which gets no cell, so that an id stays the index
    // into this list.
    m_avecFirst.push_back(vecPosition);
    if (std::isfinite(vecPosition.x) && std::isfinite(vecPosition.y) && std::isfinite(vecPosition.z))
        m_mapCells[CellKey(CellOf(vecPosition.x), CellOf(vecPosition.y), CellOf(vecPosition.z))].push_back(nId);
    return nId;
}
