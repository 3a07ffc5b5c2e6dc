#pragma once

#include "framework/SVector3.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

// Ids of positions as they come: a position within the tolerance of an earlier one on every axis
// takes the id of the earliest such, any other the next id. Cells the size of the tolerance hold
// the positions that started an id, so a search looks at the 27 cells around a position; unlike an
// ordered container keyed with a tolerance, near-equal positions need no ordering, which they do
// not have. A position that is no number never matches and gets an id of its own.
class CPositionIds
{
public:
    explicit CPositionIds(float fTolerance);

    // The id of the earliest position within the tolerance, else -1.
    int Find(const SVector3& vecPosition) const;
    // The same, giving a new id when there is none.
    int FindOrAdd(const SVector3& vecPosition);
    // How many ids were given.
    std::size_t size() const { return std::size_t(m_nCount); }

private:
    std::int64_t CellOf(float fValue) const;
    static std::uint64_t CellKey(std::int64_t x, std::int64_t y, std::int64_t z);
    bool IsNear(const SVector3& a, const SVector3& b) const;

    float m_fTolerance = 0.0f;
    double m_dInverseCell = 1.0;
    int m_nCount = 0;
    // Per cell, the ids whose first position lies in it, in the order they were given.
    std::unordered_map<std::uint64_t, std::vector<int>> m_mapCells;
    std::vector<SVector3> m_avecFirst;
};
