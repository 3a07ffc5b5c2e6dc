#pragma once

#include "framework/SVector3.h"

#include <cstdint>
#include <vector>

// A packed opacity grid: bit x + width * y, row 0 at texture v = 0; set = opaque.
struct SCutoutGrid
{
    std::vector<std::uint32_t> m_auiBits;
    int m_nWidth = 0;
    int m_nHeight = 0;

    bool Opaque(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight)
            return false;
        const std::size_t i = std::size_t(x) + std::size_t(m_nWidth) * std::size_t(y);
        return i / 32 < m_auiBits.size() && (m_auiBits[i / 32] >> (i % 32) & 1u) != 0;
    }
};

// Whether the grid cells on the line from a to b (0..1 coordinates; the far end excluded) hold an opaque one.
bool SegmentTouchesOpaque(const SVector3& a, const SVector3& b, const SCutoutGrid& grid);

// Density slider 0..10000 as a point count 4..20.
int CutoutDensityCount(int nSlider);

// Outline points that wrap the opaque area: slices (rows of points on either side, optionally a
// centre line, slid inward until they touch) or adaptive (the hull reduced to nCount points and
// shrunk onto the shape). The coarse grid gives the shape and the pivot, the fine one the contact
// tests, the held grid the final culling. False, with nothing changed, when the coarse grid has
// no opaque cell.
bool GenerateCutoutPoints(const SCutoutGrid& coarse, const SCutoutGrid& fine, const SCutoutGrid& held, bool bSlices,
                          bool bCentreLine, int nCount, SVector3& vecPivot, std::vector<SVector3>& aOutline);
