#pragma once

#include "framework/SVector3.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

// Points bucketed in cells a little wider than a reach, so that two points closer than the
// reach on every axis lie in the same or neighbouring cells and a search looks at the 27 cells
// around a point. Built once over a fixed point set; a cell lists its points in input order.
// Unlike an ordered container keyed with a tolerance it needs no ordering of near-equal points,
// so every point is found by every point within reach of it.
class CToleranceGrid
{
public:
    static constexpr std::uint32_t knNone = 0xFFFFFFFFu;

    // A reach of 0 or less (exact matches) gets a cell size from the points' extent. NaN points go
    // in no cell and are never reported; infinite coordinates go to the outermost cells. Without
    // bNeighbours only ForEachCell may be asked, and building needs less memory.
    void Build(const std::vector<SVector3>& aPoints, float fReach, bool bNeighbours = true);
    // Points nStrideBytes apart, such as the positions of a vertex array.
    void Build(const SVector3* pFirst, std::size_t nCount, std::size_t nStrideBytes, float fReach,
               bool bNeighbours = true);

    // Sum over the cells of their point count squared: the work of a search of every point.
    std::uint64_t GetCellLoad() const;

    // Calls fn(j) for every point j in the 27 cells around built point i (i itself among them).
    // Within a cell points come in ascending order; fn returning false skips the rest of that cell.
    template <class F>
    void ForEachNear(std::uint32_t i, F&& fn) const
    {
        const std::uint32_t uiCell = i < m_auPointCell.size() ? m_auPointCell[i] : knNone;
        if (uiCell == knNone)
            return;
        const std::uint64_t uKey = m_auKeys[uiCell];
        for (int r = 0; r < 9; ++r)
        {
            const std::uint64_t uLast = uKey + RowOffset(r) + 2;
            for (std::uint32_t c = m_auRowBegin[std::size_t(uiCell) * 9 + std::size_t(r)];
                 c < m_auKeys.size() && m_auKeys[c] <= uLast; ++c)
                VisitCell(c, fn);
        }
    }

    // The same for any position, in or out of the set.
    template <class F>
    void ForEachNearPosition(const SVector3& vecPoint, F&& fn) const
    {
        std::uint64_t auFirst[9];
        std::uint64_t auLast[9];
        const int nRows = RowsAround(vecPoint, auFirst, auLast);
        for (int r = 0; r < nRows; ++r)
        {
            for (std::uint32_t c = LowerBound(auFirst[r]); c < m_auKeys.size() && m_auKeys[c] <= auLast[r]; ++c)
                VisitCell(c, fn);
        }
    }

    // Calls fn(pFirst, pEnd) with the points of each occupied cell, in input order.
    template <class F>
    void ForEachCell(F&& fn) const
    {
        for (std::size_t c = 0; c + 1 < m_auCellStart.size(); ++c)
            fn(m_auMembers.data() + m_auCellStart[c], m_auMembers.data() + m_auCellStart[c + 1]);
    }

    // Calls fn(i, j) once for every pair of points in the same or neighbouring cells: the cells
    // after a point's own in key order (13 of the 26 neighbours) and the later points of its own.
    template <class F>
    void ForEachNearPair(F&& fn) const
    {
        for (std::uint32_t c = 0; c < m_auKeys.size(); ++c)
        {
            const std::uint64_t uKey = m_auKeys[c];
            for (std::uint32_t m = m_auCellStart[c]; m < m_auCellStart[c + 1]; ++m)
            {
                const std::uint32_t i = m_auMembers[m];
                for (std::uint32_t n = m + 1; n < m_auCellStart[c + 1]; ++n)
                    fn(i, m_auMembers[n]);
                // Rows 0 to 3 lie wholly before the cell's own key, row 4 holds it.
                for (int r = 4; r < 9; ++r)
                {
                    const std::uint64_t uLast = uKey + RowOffset(r) + 2;
                    for (std::uint32_t d = std::max(m_auRowBegin[std::size_t(c) * 9 + std::size_t(r)], c + 1);
                         d < m_auKeys.size() && m_auKeys[d] <= uLast; ++d)
                    {
                        for (std::uint32_t n = m_auCellStart[d]; n < m_auCellStart[d + 1]; ++n)
                            fn(i, m_auMembers[n]);
                    }
                }
            }
        }
    }

    // For each built point in input order: the earliest earlier representative j for which
    // bSame(i, j) holds, else i itself, which becomes a representative. bSame should hold only
    // within the reach on every axis.
    template <class F>
    std::vector<std::uint32_t> JoinEarliest(F&& bSame) const
    {
        const auto nCount = std::uint32_t(m_auPointCell.size());
        std::vector<std::uint32_t> auJoined(nCount, knNone);
        for (std::uint32_t i = 0; i < nCount; ++i)
        {
            std::uint32_t uiBest = i;
            ForEachNear(i, [&](std::uint32_t j) {
                // Later points of a cell come later in input order: none can be earlier.
                if (j >= uiBest)
                    return false;
                if (auJoined[j] == j && bSame(i, j))
                {
                    uiBest = j;
                    return false;
                }
                return true;
            });
            auJoined[i] = uiBest;
        }
        return auJoined;
    }

private:
    template <class F>
    bool VisitCell(std::uint32_t c, F& fn) const
    {
        for (std::uint32_t m = m_auCellStart[c]; m < m_auCellStart[c + 1]; ++m)
        {
            if (!fn(m_auMembers[m]))
                return false;
        }
        return true;
    }

    // Key offset of row r (y and z offsets -1..1) to the cell at x - 1.
    std::uint64_t RowOffset(int r) const
    {
        const std::uint64_t uY = std::uint64_t(1) << m_nShiftY;
        const std::uint64_t uZ = std::uint64_t(1) << m_nShiftZ;
        return uY * std::uint64_t(r % 3) + uZ * std::uint64_t(r / 3) - uY - uZ - 1;
    }
    // Cell coordinate along one axis, clamped into the key's range; bQuery widens the clamp by one
    // so that a point outside the set's extent still reaches the outermost cells.
    std::int64_t CellCoordinate(float fValue, int nAxis, bool bQuery) const
    {
        const double dLow = bQuery ? -1.0 : 0.0;
        const double dHigh = double(m_anLimit[nAxis]) + (bQuery ? 1.0 : 0.0);
        const double dCell = std::floor(double(fValue) * m_adInverseCell[nAxis]) - double(m_anOrigin[nAxis]);
        return std::int64_t(std::clamp(dCell, dLow, dHigh)) + 1;
    }
    int RowsAround(const SVector3& vecPoint, std::uint64_t* puFirst, std::uint64_t* puLast) const;
    std::uint32_t LowerBound(std::uint64_t uKey) const;

    // Cells are found by multiplying: monotone, and within a reach the products differ by less
    // than one cell, since the cell is a little wider than the reach.
    double m_adInverseCell[3] = {1.0, 1.0, 1.0};
    std::int64_t m_anOrigin[3] = {};
    std::int64_t m_anLimit[3] = {};
    int m_nShiftY = 0;
    int m_nShiftZ = 0;
    // Sorted keys of the occupied cells, where each cell's points start in m_auMembers, and the
    // first candidate cell of each of the nine rows of neighbours.
    std::vector<std::uint64_t> m_auKeys;
    std::vector<std::uint32_t> m_auCellStart;
    std::vector<std::uint32_t> m_auMembers;
    std::vector<std::uint32_t> m_auPointCell;
    std::vector<std::uint32_t> m_auRowBegin;
    // Sort buffers, kept so that building again reuses their storage.
    std::vector<std::uint64_t> m_auSortKeys[2];
    std::vector<std::uint32_t> m_auSortIds;
};
