/*
 * Proposes outline points and a pivot for a cutout from grids of opaque cells. The coarse grid
 * gives the pivot, the bounds and the starting corners; the fine grid then decides, through
 * SegmentTouchesOpaque, how far points may move; the held grid culls the triangles at the end of
 * the adaptive path. Slices build two columns of points and walk them towards each other, while
 * the adaptive path reduces a hull, pushes it clear of the shape, shrinks it and pushes it out
 * once more. The order matters: shrinking stops at contact, so it needs edges that were already
 * pushed clear.
 */
#include "assets/cutout/CutoutPointGeneration.h"

#include "assets/cutout/CCutoutTriangulation.h"
#include "assets/cutout/CutoutMeshBuilder.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>
#include <set>
#include <utility>

namespace
{
// A zero vector has no direction and comes back as zero, so a caller adding it makes no move and
// nothing is divided by zero.
SVector3 GenerationUnit(const SVector3& v)
{
    const float f = std::sqrt(v.LengthSquared());
    return f > 0.0f ? v * (1.0f / f) : SVector3();
}

SVector3 GenerationClamp(const SVector3& p)
{
    return SVector3(std::clamp(p.x, 0.0f, 1.0f), std::clamp(p.y, 0.0f, 1.0f), 0.0f);
}
} // namespace

// Walks the cells of the line with an integer error term and stops at the first opaque one.
// Swapping the ends into rising order makes the answer the same for a-b and b-a. The cell at the
// upper end of the walk is not tested, so a segment within a single cell reports false.
bool SegmentTouchesOpaque(const SVector3& a, const SVector3& b, const SCutoutGrid& grid)
{
    const int W = grid.m_nWidth;
    const int H = grid.m_nHeight;
    int xa = int(float(W) * a.x + 0.5f);
    int ya = int(float(H) * a.y + 0.5f);
    int xb = int(float(W) * b.x + 0.5f);
    int yb = int(float(H) * b.y + 0.5f);
    // The walk advances one cell at a time along x, so a steep line has its axes exchanged first;
    // otherwise it would skip rows.
    const bool bSteep = std::abs(xb - xa) < std::abs(yb - ya);
    if (bSteep)
    {
        std::swap(xa, ya);
        std::swap(xb, yb);
    }
    if (xa > xb)
    {
        std::swap(xa, xb);
        std::swap(ya, yb);
    }
    const int nSpan = xb - xa;
    const int nMinor = std::abs(yb - ya);
    const int nStep = ya < yb ? 1 : -1;
    // Starting at half the span centres the minor steps. From (0,0) to (4,2) the tested cells are
    // (0,0), (1,0), (2,1) and (3,1).
    int nError = nSpan / 2;
    int y = ya;
    for (int x = xa; x < xb; ++x)
    {
        // The exchange of axes is undone for the lookup.
        if (bSteep ? grid.Opaque(y, x) : grid.Opaque(x, y))
            return true;
        nError -= nMinor;
        if (nError < 0)
        {
            y += nStep;
            nError += nSpan;
        }
    }
    return false;
}

int CutoutDensityCount(int nSlider)
{
    // Maps the slider linearly: 0 gives 4 points, 5000 gives 12 and 10000 gives 20. Fractions are
    // cut off.
    return int(float(nSlider) / 10000.0f * 16.0f + 4.0f);
}

// Returns false only when the coarse grid has no opaque cell, and then leaves vecPivot and
// aOutline as they were.
bool GenerateCutoutPoints(const SCutoutGrid& coarse, const SCutoutGrid& fine, const SCutoutGrid& held, bool bSlices,
                          bool bCentreLine, int nCount, SVector3& vecPivot, std::vector<SVector3>& aOutline)
{
    const int W = coarse.m_nWidth;
    const int H = coarse.m_nHeight;
    bool bAny = false;
    for (int y = 0; y < H && !bAny; ++y)
        for (int x = 0; x < W && !bAny; ++x)
            bAny = coarse.Opaque(x, y);
    // Without an opaque cell there is no shape and no sound result.
    if (!bAny)
        return false;
    const int D = std::max(4, nCount);

    // Pivot from the bottom rows of the shape, the lowest weighing most.
    const int R = std::min(H - 1, 5);
    double fSumM = 0.0;
    double fSumN = 0.0;
    double fSx = 0.0;
    double fSy = 0.0;
    int nRowsUsed = 0;
    for (int r = 0; r < H && nRowsUsed < R; ++r)
    {
        bool bRow = false;
        for (int l = 0; l < W; ++l)
            if (coarse.Opaque(l, r))
            {
                // x is weighted by M and y by the much steeper N. With R = 5, row 0 gives 1 for
                // both, while row 1 gives M 0.64 and N about 0.17.
                const double M = std::pow(1.0 - double(r) / double(R), 2.0);
                const double N = std::pow(M, 4.0);
                fSumM += M;
                fSumN += N;
                fSx += double(l) * M / double(W);
                fSy += double(r) * N / double(H);
                bRow = true;
            }
        // Rows without an opaque cell do not use up the allowance of R rows.
        if (bRow)
            ++nRowsUsed;
    }
    if (fSumM > 0.0 && fSumN > 0.0)
        vecPivot = SVector3(float(fSx / fSumM), float(fSy / fSumN), 0.0f);

    // Corners of the opaque cells.
    std::set<std::pair<int, int>> setSeen;
    std::vector<SVector3> aPoints;
    float fMinX = FLT_MAX;
    float fMinY = FLT_MAX;
    float fMaxX = -FLT_MAX;
    float fMaxY = -FLT_MAX;
    for (int j = 0; j < H; ++j)
        for (int i = 0; i < W; ++i)
        {
            if (!coarse.Opaque(i, j))
                continue;
            // Neighbouring cells share corners, and the set lets each through once. Corners run up
            // to W and H, so the far edge maps to exactly 1.
            for (const auto& corner : {std::pair{i, j}, std::pair{i + 1, j}, std::pair{i, j + 1}, std::pair{i + 1, j + 1}})
                if (setSeen.insert(corner).second)
                {
                    const SVector3 p(float(corner.first) / float(W), float(corner.second) / float(H), 0.0f);
                    aPoints.push_back(p);
                    fMinX = std::min(fMinX, p.x);
                    fMinY = std::min(fMinY, p.y);
                    fMaxX = std::max(fMaxX, p.x);
                    fMaxY = std::max(fMaxY, p.y);
                }
        }
    // One cell along the longer side of the fine grid, the unit of every later move. At 256 cells
    // a quarter step is 1/1024.
    const float c = 1.0f / float(std::max(std::max(fine.m_nWidth, fine.m_nHeight), 1));
    CCutoutTriangulation triangulation;

    if (bSlices)
    {
        // Half the points go to each side, spread evenly from bottom to top: D = 8 gives four rows
        // a third of the height apart. The left column fills indices 0 to n - 1, the right one n
        // to 2n - 1, and the centre line follows.
        const int n = std::max(1, D / 2);
        const float h = D / 2 - 1 > 0 ? (fMaxY - fMinY) / float(D / 2 - 1) : 0.0f;
        aPoints.clear();
        for (int k = 0; k < n; ++k)
            aPoints.push_back(SVector3(fMinX, fMinY + float(k) * h, 0.0f));
        for (int k = 0; k < n; ++k)
            aPoints.push_back(SVector3(fMaxX, fMinY + float(k) * h, 0.0f));
        if (bCentreLine)
            for (int k = 0; k < n; ++k)
                aPoints.push_back(SVector3(0.5f, fMinY + float(k) * h, 0.0f));
        for (int nPass = 0; nPass < 9999; ++nPass)
        {
            bool bMoved = false;
            // Only the two outer columns move; the centre line stays at 0.5.
            for (int nColumn = 0; nColumn < 2; ++nColumn)
                for (int k = 0; k < n; ++k)
                {
                    SVector3& p = aPoints[std::size_t(nColumn * n + k)];
                    SVector3 candidate = p + SVector3(nColumn == 0 ? c / 4.0f : -c / 4.0f, 0.0f, 0.0f);
                    // The centre line is a wall for both sides. A point resting on it gets an
                    // unchanged candidate, which the next test does not count as a move, so the
                    // loop can end.
                    if (bCentreLine)
                        candidate.x = nColumn == 0 ? std::min(candidate.x, 0.5f) : std::max(candidate.x, 0.5f);
                    if (candidate.x == p.x)
                        continue;
                    // Both columns together can meet: stop where the other side already is.
                    if (k > 0 && SegmentTouchesOpaque(aPoints[std::size_t(nColumn * n + k - 1)], candidate, fine))
                        continue;
                    if (k + 1 < n && SegmentTouchesOpaque(candidate, aPoints[std::size_t(nColumn * n + k + 1)], fine))
                        continue;
                    if (n == 1 && fine.Opaque(int(float(fine.m_nWidth) * candidate.x + 0.5f),
                                              int(float(fine.m_nHeight) * candidate.y + 0.5f)))
                        continue;
                    // Where a row meets nothing opaque, the opposite bound stops the point.
                    if ((nColumn == 0 && candidate.x > fMaxX) || (nColumn == 1 && candidate.x < fMinX))
                        continue;
                    p = candidate;
                    bMoved = true;
                }
            if (!bMoved)
                break;
        }
        triangulation.SetPoints(aPoints);
        std::vector<std::int32_t> anIndices;
        triangulation.GetPoints(aPoints);
        triangulation.GetIndices(anIndices);
        // Merges points where the two columns met. The outline therefore comes out in the weld's
        // sorted order, by x and then y; the indices are not passed on.
        WeldCutoutMesh(aPoints, anIndices);
        aOutline = aPoints;
        return true;
    }

    // Adaptive: the hull, reduced to D points.
    std::vector<SVector3> aStart;
    // Four points take the bounding box directly instead of reducing the hull.
    if (D == 4)
        aStart = {{fMinX, fMinY, 0.0f}, {fMaxX, fMinY, 0.0f}, {fMaxX, fMaxY, 0.0f}, {fMinX, fMaxY, 0.0f}};
    else
    {
        triangulation.SetPoints(aPoints);
        triangulation.GetHullPoints(aStart);
        SVector3 C0;
        for (const SVector3& p : aStart)
            C0 += p;
        if (!aStart.empty())
            C0 = C0 * (1.0f / float(aStart.size()));
        // Merges the closest pair until D points are left. C0 stays the centre of the full hull
        // throughout.
        while (int(aStart.size()) > D)
        {
            std::size_t a = 0;
            std::size_t b = 1;
            float fBest = FLT_MAX;
            for (std::size_t i = 0; i < aStart.size(); ++i)
                for (std::size_t j = i + 1; j < aStart.size(); ++j)
                {
                    const float d = (aStart[i] - aStart[j]).LengthSquared();
                    if (d < fBest)
                    {
                        fBest = d;
                        a = i;
                        b = j;
                    }
                }
            const SVector3 F = (aStart[a] - C0).LengthSquared() >= (aStart[b] - C0).LengthSquared() ? aStart[a] : aStart[b];
            // The merged point lies three quarters of the way to the one farther from the centre,
            // which limits how much the hull shrinks. Distances 0.4 and 0.8 on one ray give 0.7.
            aStart[a] = (aStart[a] + aStart[b] + F * 2.0f) * 0.25f;
            // b is always greater than a, so erasing it does not shift the point just written.
            aStart.erase(aStart.begin() + std::ptrdiff_t(b));
        }
    }
    aPoints = aStart;
    triangulation.Clear();
    triangulation.SetPoints(aPoints);
    std::vector<std::int32_t> anIndices;
    triangulation.GetIndices(anIndices);
    std::map<std::pair<std::int32_t, std::int32_t>, int> mapEdges;
    for (std::size_t t = 0; t + 2 < anIndices.size(); t += 3)
        for (int k = 0; k < 3; ++k)
        {
            const std::int32_t a = anIndices[t + std::size_t(k)];
            const std::int32_t b = anIndices[t + std::size_t((k + 1) % 3)];
            // The smaller index goes first so that both directions of an edge share one count. In
            // a square of two triangles the diagonal counts 2 and the four sides 1, which marks
            // them as the border.
            ++mapEdges[{std::min(a, b), std::max(a, b)}];
        }
    std::vector<std::pair<std::int32_t, std::int32_t>> aBoundary;
    std::vector<std::vector<std::int32_t>> aNeighbours(aPoints.size());
    for (const auto& [edge, nUses] : mapEdges)
        if (nUses == 1)
        {
            aBoundary.push_back(edge);
            aNeighbours[std::size_t(edge.first)].push_back(edge.second);
            aNeighbours[std::size_t(edge.second)].push_back(edge.first);
        }
    // Captures the points by reference, so each test sees the positions as moved so far.
    auto touches = [&](const SVector3& p, std::int32_t nOther) {
        return SegmentTouchesOpaque(p, aPoints[std::size_t(nOther)], fine);
    };

    // Push out of the shape where an edge cuts it.
    for (int nPass = 0; nPass < 99; ++nPass)
        for (std::size_t i = 0; i < aPoints.size(); ++i)
        {
            const auto& an = aNeighbours[i];
            if (an.size() < 2)
                continue;
            const SVector3 A = aPoints[std::size_t(an[0])];
            const SVector3 B = aPoints[std::size_t(an[1])];
            // An edge that cuts the shape moves its point half a cell away from the other
            // neighbour. The second test already uses the moved point, so one pass can push it
            // twice.
            if (touches(aPoints[i], an[0]))
                aPoints[i] += GenerationUnit(aPoints[i] - B) * (c / 2.0f);
            if (touches(aPoints[i], an[1]))
                aPoints[i] += GenerationUnit(aPoints[i] - A) * (c / 2.0f);
        }
    SVector3 C;
    for (const SVector3& p : aPoints)
        C += p;
    // This centre stays fixed from here on, both as the target of the shrinking and as the inside
    // reference for the last push.
    C = C * (1.0f / float(aPoints.size()));

    // Shrink onto the shape.
    for (int nPass = 0; nPass < 9999; ++nPass)
    {
        bool bMoved = false;
        for (std::size_t i = 0; i < aPoints.size(); ++i)
        {
            const SVector3 p = aPoints[i];
            if ((C - p).LengthSquared() == 0.0f)
                continue;
            const auto& an = aNeighbours[i];
            // Returns the first neighbour whose edge would cut the shape from q, or -1 when none
            // does.
            auto clear = [&](const SVector3& q) {
                for (const std::int32_t n : an)
                    if (touches(q, n))
                        return n;
                return std::int32_t(-1);
            };
            SVector3 candidate = p + GenerationUnit(C - p) * (c / 4.0f);
            const std::int32_t nHit = clear(candidate);
            if (nHit >= 0)
            {
                // Blocked on the way to the centre, the point tries to slide towards the neighbour
                // whose edge was hit. If that is blocked too, it stays for this pass and is tried
                // again in the next.
                candidate = p + GenerationUnit(aPoints[std::size_t(nHit)] - p) * (c / 4.0f);
                if (clear(candidate) >= 0)
                    continue;
            }
            aPoints[i] = candidate;
            bMoved = true;
        }
        if (!bMoved)
            break;
    }

    // Back into the texture along the neighbours' directions.
    for (std::size_t i = 0; i < aPoints.size(); ++i)
    {
        SVector3& p = aPoints[i];
        if (p.x >= 0.0f && p.x <= 1.0f && p.y >= 0.0f && p.y <= 1.0f)
            continue;
        SVector3 d;
        for (const std::int32_t n : aNeighbours[i])
            d += GenerationUnit(aPoints[std::size_t(n)] - p);
        d = GenerationUnit(SVector3(d.x, d.y, 0.0f));
        // The distance outside the texture on each axis: x = -0.02 or 1.02 gives 0.02, and a
        // coordinate within range gives 0.
        const float ox = p.x < 0.0f ? -p.x : (p.x > 1.0f ? p.x - 1.0f : 0.0f);
        const float oy = p.y < 0.0f ? -p.y : (p.y > 1.0f ? p.y - 1.0f : 0.0f);
        const float tx = ox > 0.0f && d.x != 0.0f ? ox / std::abs(d.x) : 0.0f;
        const float ty = oy > 0.0f && d.y != 0.0f ? oy / std::abs(d.y) : 0.0f;
        p = GenerationClamp(p + d * std::min(tx, ty));
    }

    // Push edges that still cut the shape outward.
    for (int nPass = 0; nPass < 99; ++nPass)
    {
        float fMoved = 0.0f;
        for (const auto& [a, b] : aBoundary)
        {
            SVector3& pa = aPoints[std::size_t(a)];
            SVector3& pb = aPoints[std::size_t(b)];
            if (!SegmentTouchesOpaque(pa, pb, fine))
                continue;
            const SVector3 m = GenerationUnit((pa + pb) * 0.5f - C);
            const SVector3 e = GenerationUnit(pb - pa);
            SVector3 normal(e.y, -e.x, 0.0f);
            // The perpendicular may point either way, so it is flipped to face away from the
            // centre. An edge along (1, 0) gives (0, -1), which becomes (0, 1) when the edge lies
            // above the centre.
            if (normal.x * m.x + normal.y * m.y < 0.0f)
                normal = -normal;
            const SVector3 move = GenerationUnit(normal + m * 0.5f) * (c / 4.0f);
            const SVector3 oldA = pa;
            const SVector3 oldB = pb;
            pa = GenerationClamp(pa + move);
            pb = GenerationClamp(pb + move);
            // Counts the distance left after clamping, so an edge held at the texture border does
            // not keep the loop going. At 256 cells one free edge adds about 0.002, enough for
            // another pass.
            fMoved += std::sqrt((pa - oldA).LengthSquared()) + std::sqrt((pb - oldB).LengthSquared());
        }
        if (fMoved < 0.001f)
            break;
    }

    // Keep the points of the triangles that touch the opaque area, in order of first use.
    triangulation.Clear();
    // The points have moved since the last triangulation, so the triangles are built anew before
    // culling.
    triangulation.SetPoints(aPoints);
    triangulation.CullTriangles(held.m_auiBits, held.m_nWidth, held.m_nHeight, false);
    triangulation.GetIndices(anIndices);
    std::vector<int> anNew(aPoints.size(), -1);
    aOutline.clear();
    // Points that no remaining triangle uses drop out. Indices 2, 0, 3, 0, 1, 3 give the order 2,
    // 0, 3, 1. If no triangle is left, the outline is empty and the result is still true.
    for (const std::int32_t n : anIndices)
        if (anNew[std::size_t(n)] < 0)
        {
            anNew[std::size_t(n)] = int(aOutline.size());
            aOutline.push_back(aPoints[std::size_t(n)]);
        }
    return true;
}
