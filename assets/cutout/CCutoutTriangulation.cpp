/*
 * Keeps a point set scaled to the texture's proportions, triangulates it and throws out triangles
 * by bitmap. SetAspect has to come before SetPoints, since points are stored scaled and GetPoints
 * divides by the scale held at that moment. Triangulate rebuilds the list from the stored points
 * and so undoes earlier culling, which means that callers have to cull again after a rebuild.
 * Triangles refer to points by index, and GetPoints keeps the stored order, so its result pairs
 * with that of GetIndices.
 */
#include "assets/cutout/CCutoutTriangulation.h"

#include "framework/GeometryQueries.h"
#include "mesh/CDelaunayTriangulator.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>

namespace
{
// Float to int as the pixel range wants it: out of range goes to the smallest int, which clamps to 0.
int CutoutPixelTrunc(float f)
{
    // Converting a NaN or an out-of-range float to int is undefined, and the negated test catches
    // both. float(INT_MAX) rounds up to 2^31, hence the strict comparison.
    if (!(f >= float(INT_MIN) && f < float(INT_MAX)))
        return INT_MIN;
    return int(f);
}

int CutoutClampPixel(int v, int nSize)
{
    if (v < 1)
        return 0;
    if (v > nSize - 1)
        return nSize - 1;
    return v;
}

// Bit 70 is bit 6 of word 2. A vector too short for the bitmap reads as clear instead of being
// overrun.
bool CutoutBit(const std::vector<std::uint32_t>& auiBits, std::size_t nIndex)
{
    const std::size_t nWord = nIndex / 32;
    return nWord < auiBits.size() && (auiBits[nWord] >> (nIndex % 32) & 1u) != 0;
}
} // namespace

// The larger factor becomes 1: (2, 1) gives scales 1 and 0.5. If neither is positive the former
// scale stays.
void CCutoutTriangulation::SetAspect(float fAspectX, float fAspectY)
{
    const float fMax = std::max(fAspectX, fAspectY);
    if (!(fMax > 0.0f))
        return;
    m_fScaleX = fAspectX / fMax;
    m_fScaleY = fAspectY / fMax;
}

void CCutoutTriangulation::SetPoints(const std::vector<SVector3>& aPoints)
{
    const int n = int(aPoints.size());
    m_aPoints.resize(aPoints.size());
    for (int i = 0; i < n; ++i)
        m_aPoints[std::size_t(i)] = {aPoints[std::size_t(i)].x * m_fScaleX, aPoints[std::size_t(i)].y * m_fScaleY};
    // Points added later through GetStoredPoints do not change this count.
    m_nInputCount = n;
    Triangulate();
}

std::vector<double> CCutoutTriangulation::StoredCoordinates() const
{
    const int n = int(m_aPoints.size());
    std::vector<double> aCoordinates(2 * m_aPoints.size());
    for (int i = 0; i < n; ++i)
    {
        aCoordinates[2 * std::size_t(i)] = m_aPoints[std::size_t(i)][0];
        aCoordinates[2 * std::size_t(i) + 1] = m_aPoints[std::size_t(i)][1];
    }
    return aCoordinates;
}

void CCutoutTriangulation::Triangulate()
{
    // Cleared first, so triangles never outlive the points that made them.
    m_aTriangles.clear();
    if (m_aPoints.size() < 3)
        return;
    const std::vector<double> aCoordinates = StoredCoordinates();
    try
    {
        const CDelaunayTriangulator triangulator(aCoordinates);
        const std::vector<std::size_t>& aIndices = triangulator.GetTriangles();
        m_aTriangles.reserve(qsizetype(aIndices.size() / 3));
        for (std::size_t i = 0; i + 2 < aIndices.size(); i += 3)
        {
            SCutoutTriangle t;
            t.m_anCorners[0] = std::int32_t(aIndices[i]);
            t.m_anCorners[1] = std::int32_t(aIndices[i + 1]);
            t.m_anCorners[2] = std::int32_t(aIndices[i + 2]);
            m_aTriangles.push_back(t);
        }
    }
    catch (const std::exception&)
    {
        // No triangulation (too few distinct points, all on a line): the mesh has no triangles.
        m_aTriangles.clear();
    }
}

void CCutoutTriangulation::GetPoints(std::vector<SVector3>& aPoints) const
{
    aPoints.resize(m_aPoints.size());
    for (std::size_t i = 0; i < m_aPoints.size(); ++i)
        aPoints[i] = SVector3(m_aPoints[i][0] / m_fScaleX, m_aPoints[i][1] / m_fScaleY, 0.0f);
}

void CCutoutTriangulation::GetIndices(std::vector<std::int32_t>& anIndices) const
{
    anIndices.clear();
    anIndices.reserve(std::size_t(m_aTriangles.size()) * 3);
    for (const SCutoutTriangle& t : m_aTriangles)
    {
        if (t.m_anCorners[0] < 0 || t.m_anCorners[1] < 0 || t.m_anCorners[2] < 0)
            continue;
        // Corners 1 and 2 trade places, which reverses the winding the triangulator produced.
        anIndices.push_back(t.m_anCorners[0]);
        anIndices.push_back(t.m_anCorners[2]);
        anIndices.push_back(t.m_anCorners[1]);
    }
}

void CCutoutTriangulation::GetHullPoints(std::vector<SVector3>& aPoints) const
{
    aPoints.clear();
    const std::vector<double> aCoordinates = StoredCoordinates();
    try
    {
        // Triangulates afresh because m_aTriangles may have been culled, and the border of a
        // culled list need not be the hull.
        const CDelaunayTriangulator triangulator(aCoordinates);
        const std::vector<std::size_t>& aTriangles = triangulator.GetTriangles();
        const std::vector<std::size_t>& aTwins = triangulator.GetHalfEdges();
        std::vector<bool> abHull(m_aPoints.size(), false);
        // An edge without a twin borders only one triangle, so both its ends are on the hull. For
        // e = 5 the next corner index is 3 + 6 % 3 = 3, back at the start of that triangle.
        for (std::size_t e = 0; e < aTwins.size(); ++e)
            if (aTwins[e] == CDelaunayTriangulator::None)
            {
                abHull[aTriangles[e]] = true;
                abHull[aTriangles[3 * (e / 3) + (e + 1) % 3]] = true;
            }
        for (std::size_t i = 0; i < abHull.size(); ++i)
            if (abHull[i])
                aPoints.push_back(SVector3(m_aPoints[i][0], m_aPoints[i][1], 0.0f));
    }
    catch (const std::exception&)
    {
        aPoints.clear();
    }
}

void CCutoutTriangulation::CullTriangles(const std::vector<std::uint32_t>& auiBits, int nWidth, int nHeight,
                                         bool bRequireAll)
{
    if (nWidth <= 0 || nHeight <= 0)
        return;
    // A bitmap with every bit set removes nothing when all must be set (the untouched mask); the
    // per-triangle scan would visit every pixel under every triangle to find that out.
    if (bRequireAll)
    {
        // A 10 x 10 bitmap needs 4 words: three are compared whole and the last is masked to its
        // low 4 bits, so stray bits beyond the bitmap do not matter.
        const std::size_t nBits = std::size_t(nWidth) * std::size_t(nHeight);
        bool bAllSet = auiBits.size() >= (nBits + 31) / 32;
        for (std::size_t w = 0; bAllSet && w < nBits / 32; ++w)
            bAllSet = auiBits[w] == 0xFFFFFFFFu;
        if (bAllSet && nBits % 32 != 0)
            bAllSet = (~auiBits[nBits / 32] & ((1u << (nBits % 32)) - 1u)) == 0;
        if (bAllSet)
            return;
    }
    QList<SCutoutTriangle> aKept;
    aKept.reserve(m_aTriangles.size());
    for (const SCutoutTriangle& t : std::as_const(m_aTriangles))
        if (TriangleTouchesBitmap(t, auiBits, nWidth, nHeight, bRequireAll))
            aKept.push_back(t);
    m_aTriangles = aKept;
}

// Looks for one pixel that settles the answer: a clear one under the triangle when all must be
// set, a set one otherwise. Finding none returns bRequireAll.
bool CCutoutTriangulation::TriangleTouchesBitmap(const SCutoutTriangle& triangle,
                                                 const std::vector<std::uint32_t>& auiBits, int nWidth, int nHeight,
                                                 bool bRequireAll) const
{
    SVector3 aCorners[3];
    for (int k = 0; k < 3; ++k)
    {
        const std::int32_t n = triangle.m_anCorners[k];
        // A corner without a point makes the triangle unusable, and false makes CullTriangles drop
        // it.
        if (n < 0 || std::size_t(n) >= m_aPoints.size())
            return false;
        aCorners[k] = SVector3(float(nWidth) * m_aPoints[std::size_t(n)][0] / m_fScaleX,
                               float(nHeight) * m_aPoints[std::size_t(n)][1] / m_fScaleY, 0.0f);
    }
    const float fMinX = std::min({aCorners[0].x, aCorners[1].x, aCorners[2].x});
    const float fMaxX = std::max({aCorners[0].x, aCorners[1].x, aCorners[2].x});
    const float fMinY = std::min({aCorners[0].y, aCorners[1].y, aCorners[2].y});
    const float fMaxY = std::max({aCorners[0].y, aCorners[1].y, aCorners[2].y});
    const int nX0 = CutoutClampPixel(CutoutPixelTrunc(fMinX), nWidth);
    const int nX1 = CutoutClampPixel(CutoutPixelTrunc(fMaxX), nWidth);
    const int nY0 = CutoutClampPixel(CutoutPixelTrunc(fMinY), nHeight);
    const int nY1 = CutoutClampPixel(CutoutPixelTrunc(fMaxY), nHeight);
    for (int y = nY0; y <= nY1; ++y)
        for (int x = nX0; x <= nX1; ++x)
        {
            const bool bSet = CutoutBit(auiBits, std::size_t(y) * std::size_t(nWidth) + std::size_t(x));
            if (bSet == bRequireAll)
                continue;
            const SVector3 c(float(x) + 0.5f, float(y) + 0.5f, 0.0f);
            // A pixel counts as touched when the triangle comes within half a pixel of its centre
            // or contains it: a gap of 0.4 gives 0.16 and counts, 0.6 gives 0.36 and does not.
            // Merely clipping a pixel's corner is therefore not enough.
            const SVector3 q = ClosestPointOnTriangle(aCorners[0], aCorners[1], aCorners[2], c);
            const float fDistance = (q.x - c.x) * (q.x - c.x) + (q.y - c.y) * (q.y - c.y);
            if (fDistance < 0.25f || PointInTriangle(c, aCorners[0], aCorners[1], aCorners[2]))
                return !bRequireAll;
        }
    return bRequireAll;
}

void CCutoutTriangulation::ComputeTriangleInfo(SCutoutTriangle& triangle) const
{
    for (int k = 0; k < 3; ++k)
        if (triangle.m_anCorners[k] < 0 || std::size_t(triangle.m_anCorners[k]) >= m_aPoints.size())
        {
            // Usable triangles have a key of zero or more, so -1 puts this one last when
            // TessellateCutoutMesh sorts from large to small. The other fields are left as they
            // were.
            triangle.m_fSizeKey = -1.0f;
            return;
        }
    const auto& a = m_aPoints[std::size_t(triangle.m_anCorners[0])];
    const auto& b = m_aPoints[std::size_t(triangle.m_anCorners[1])];
    const auto& c = m_aPoints[std::size_t(triangle.m_anCorners[2])];
    const float det = (a[0] - b[0]) * (b[1] - c[1]) - (a[1] - b[1]) * (b[0] - c[0]);
    // Corners nearly on a line would make the division by det blow up, so they get a centre far
    // outside the 0..1 range and a zero radius.
    if (std::abs(det) < 1e-5f)
    {
        triangle.m_fCentreX = -100.0f;
        triangle.m_fCentreY = -100.0f;
        triangle.m_fRadiusSquared = 0.0f;
    }
    else
    {
        // The centre is equally far from a, b and c, which gives two linear equations solved by
        // Cramer's rule. For (0, 0), (1, 0), (0, 1): det = 1, r = -0.5, o = 0, so the centre is
        // (0.5, 0.5) and the squared radius 0.5.
        const float r = (a[0] * a[0] + a[1] * a[1] - b[0] * b[0] - b[1] * b[1]) / 2.0f;
        const float o = (b[0] * b[0] + b[1] * b[1] - c[0] * c[0] - c[1] * c[1]) / 2.0f;
        triangle.m_fCentreX = ((b[1] - c[1]) * r - (a[1] - b[1]) * o) / det;
        triangle.m_fCentreY = ((a[0] - b[0]) * o - (b[0] - c[0]) * r) / det;
        triangle.m_fRadiusSquared = (triangle.m_fCentreX - a[0]) * (triangle.m_fCentreX - a[0]) +
                                    (triangle.m_fCentreY - a[1]) * (triangle.m_fCentreY - a[1]);
    }
    auto squared = [](const std::array<float, 2>& p, const std::array<float, 2>& q) {
        return (p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]);
    };
    // Squared edge lengths rather than area, so a long thin triangle still ranks as large.
    triangle.m_fSizeKey = squared(a, b) + squared(b, c) + squared(c, a);
    // Sum of the edge midpoints over three: the mean of the corners.
    triangle.m_fCentroidX = ((a[0] + b[0]) / 2.0f + (b[0] + c[0]) / 2.0f + (c[0] + a[0]) / 2.0f) * 0.33333334f;
    triangle.m_fCentroidY = ((a[1] + b[1]) / 2.0f + (b[1] + c[1]) / 2.0f + (c[1] + a[1]) / 2.0f) * 0.33333334f;
}

// The scale survives, so SetPoints can follow without another SetAspect.
void CCutoutTriangulation::Clear()
{
    m_aPoints.clear();
    m_aTriangles.clear();
    m_nInputCount = 0;
}
