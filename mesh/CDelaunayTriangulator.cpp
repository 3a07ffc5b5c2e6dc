/*
 * Builds a Delaunay triangulation of 2D points, entirely within the constructor. It starts from a
 * small seed triangle, sorts the points by distance from that triangle's circumcentre and joins
 * each to the hull edges it can see, flipping edges until the circle test holds. Three consecutive
 * entries of m_aTriangles form a clockwise triangle, and m_aHalfEdges gives each edge's twin in
 * the neighbour, or None on the hull. The hull is a ring of next and previous links, entered
 * through an angle hash, and m_aHullTriangles names the half-edge leaving each hull vertex.
 */
#include "mesh/CDelaunayTriangulator.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numeric>
#include <stdexcept>

// Twice the signed area of abc, positive when the corners run counter-clockwise with y upwards:
// (0,0), (1,0), (0,1) gives 1.
double DelaunayOrientation(double ax, double ay, double bx, double by, double cx, double cy)
{
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

// The sign depends on the winding of abc: for a counter-clockwise triangle a positive result means
// d lies inside the circumcircle, for a clockwise one a negative result does.
double DelaunayInCircle(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy)
{
    const double adx = ax - dx;
    const double ady = ay - dy;
    const double bdx = bx - dx;
    const double bdy = by - dy;
    const double cdx = cx - dx;
    const double cdy = cy - dy;
    const double ad = adx * adx + ady * ady;
    const double bd = bdx * bdx + bdy * bdy;
    const double cd = cdx * cdx + cdy * cdy;
    return adx * (bdy * cd - bd * cdy) - ady * (bdx * cd - bd * cdx) + ad * (bdx * cdy - bdy * cdx);
}

namespace
{
constexpr std::size_t knNone = CDelaunayTriangulator::None;

double DelaunaySquaredDistance(double ax, double ay, double bx, double by)
{
    const double dx = ax - bx;
    const double dy = ay - by;
    return dx * dx + dy * dy;
}

// A nearly flat triple counts as not counter-clockwise, so the hull walk never adds a sliver
// whose orientation rounding could flip.
bool DelaunayIsCounterClockwise(double px, double py, double qx, double qy, double rx, double ry)
{
    const double ux = qx - px;
    const double uy = qy - py;
    const double wx = rx - px;
    const double wy = ry - py;
    const double det = ux * wy - uy * wx;
    if (det == 0.0)
        return false;
    if (std::abs((ux * ux + uy * uy + wx * wx + wy * wy) / det) > 1e14)
        return false;
    return det > 0.0;
}

// The circumcentre of abc relative to a; false when two corners coincide or all three are collinear.
bool DelaunayCircumcentreOffset(double ax, double ay, double bx, double by, double cx, double cy, double& x, double& y)
{
    const double dx = bx - ax;
    const double dy = by - ay;
    const double ex = cx - ax;
    const double ey = cy - ay;
    const double bl = dx * dx + dy * dy;
    const double cl = ex * ex + ey * ey;
    const double d = dx * ey - dy * ex;
    // For a flat triple d is zero and these divisions give infinity or NaN, so x and y are valid
    // only when the function returns true. Corners (0,0), (2,0), (0,2) give d = 4 and the offset
    // (1,1).
    x = (ey * bl - dy * cl) * 0.5 / d;
    y = (dx * cl - ex * bl) * 0.5 / d;
    return bl != 0.0 && cl != 0.0 && d != 0.0;
}

// This is the squared radius, which is enough for comparing. DBL_MAX marks a flat triple, so it
// never beats a real triangle.
double DelaunayCircumradius(double ax, double ay, double bx, double by, double cx, double cy)
{
    double x = 0.0;
    double y = 0.0;
    return DelaunayCircumcentreOffset(ax, ay, bx, by, cx, cy, x, y) ? x * x + y * y : DBL_MAX;
}

bool DelaunayNearlyEqual(double x1, double y1, double x2, double y2)
{
    // The tolerance is absolute: from magnitude 2 upwards neighbouring doubles lie farther apart
    // than this, so only equal coordinates pass.
    return std::abs(x1 - x2) <= DBL_EPSILON && std::abs(y1 - y2) <= DBL_EPSILON;
}
} // namespace

CDelaunayTriangulator::CDelaunayTriangulator(const std::vector<double>& aCoordinates) : m_aCoordinates(aCoordinates)
{
    const std::vector<double>& c = m_aCoordinates;
    // Coordinates come as x, y pairs; an odd last value is ignored.
    const std::size_t n = c.size() / 2;
    double fMinX = DBL_MAX;
    double fMinY = DBL_MAX;
    double fMaxX = -DBL_MAX;
    double fMaxY = -DBL_MAX;
    for (std::size_t i = 0; i < n; ++i)
    {
        const double x = c[2 * i];
        const double y = c[2 * i + 1];
        // A NaN would make the distance sort meaningless.
        if (!std::isfinite(x) || !std::isfinite(y))
            throw std::runtime_error("not triangulation");
        fMinX = std::min(fMinX, x);
        fMinY = std::min(fMinY, y);
        fMaxX = std::max(fMaxX, x);
        fMaxY = std::max(fMaxY, y);
    }
    const double fSpan = (fMaxX - fMinX) * (fMaxX - fMinX) + (fMaxY - fMinY) * (fMaxY - fMinY);
    const double fBoxX = (fMinX + fMaxX) / 2.0;
    const double fBoxY = (fMinY + fMaxY) / 2.0;

    std::size_t i0 = knNone;
    std::size_t i1 = knNone;
    std::size_t i2 = knNone;
    double fBest = DBL_MAX;
    for (std::size_t i = 0; i < n; ++i)
    {
        const double d = DelaunaySquaredDistance(fBoxX, fBoxY, c[2 * i], c[2 * i + 1]);
        if (d < fBest)
        {
            i0 = i;
            fBest = d;
        }
    }
    if (i0 == knNone)
        throw std::runtime_error("not triangulation");
    const double i0x = c[2 * i0];
    const double i0y = c[2 * i0 + 1];
    fBest = DBL_MAX;
    for (std::size_t i = 0; i < n; ++i)
    {
        if (i == i0)
            continue;
        const double d = DelaunaySquaredDistance(i0x, i0y, c[2 * i], c[2 * i + 1]);
        // Requiring a positive distance passes over duplicates of i0. If all points coincide, no
        // i1 is found and the constructor throws.
        if (d < fBest && d > 0.0)
        {
            i1 = i;
            fBest = d;
        }
    }
    if (i1 == knNone)
        throw std::runtime_error("not triangulation");
    double i1x = c[2 * i1];
    double i1y = c[2 * i1 + 1];
    double fRadius = DBL_MAX;
    for (std::size_t i = 0; i < n; ++i)
    {
        if (i == i0 || i == i1)
            continue;
        const double r = DelaunayCircumradius(i0x, i0y, i1x, i1y, c[2 * i], c[2 * i + 1]);
        if (r < fRadius)
        {
            i2 = i;
            fRadius = r;
        }
    }
    // With only two points, or with all on one line, no triple has a finite circle, so there is
    // nothing to triangulate.
    if (!(fRadius < DBL_MAX))
        throw std::runtime_error("not triangulation");
    double i2x = c[2 * i2];
    double i2y = c[2 * i2 + 1];
    // The seed is made clockwise. Both the visibility test on the hull and the sign of the circle
    // test in Legalize rely on this winding.
    if (DelaunayIsCounterClockwise(i0x, i0y, i1x, i1y, i2x, i2y))
    {
        std::swap(i1, i2);
        std::swap(i1x, i2x);
        std::swap(i1y, i2y);
    }
    DelaunayCircumcentreOffset(i0x, i0y, i1x, i1y, i2x, i2y, m_fCentreX, m_fCentreY);
    m_fCentreX += i0x;
    m_fCentreY += i0y;

    std::vector<double> aDistances(n);
    for (std::size_t i = 0; i < n; ++i)
        aDistances[i] = DelaunaySquaredDistance(c[2 * i], c[2 * i + 1], m_fCentreX, m_fCentreY);
    // Taking points outwards from the circumcentre means each new one lies outside the hull built
    // so far, so it only has to be joined to hull edges.
    std::vector<std::size_t> aOrder(n);
    std::iota(aOrder.begin(), aOrder.end(), std::size_t(0));
    std::sort(aOrder.begin(), aOrder.end(),
              [&](std::size_t a, std::size_t b) { return aDistances[a] < aDistances[b]; });

    // About one bucket per square root of n, so 10 points get 4. The centre must be set before the
    // first HashKey call, which measures from it.
    m_nHashSize = std::size_t(std::ceil(std::sqrt(double(n))));
    m_aHullHash.assign(m_nHashSize, knNone);
    m_aHullPrevious.assign(n, knNone);
    m_aHullNext.assign(n, knNone);
    m_aHullTriangles.assign(n, knNone);
    m_nHullStart = i0;
    m_aHullNext[i0] = m_aHullPrevious[i2] = i1;
    m_aHullNext[i1] = m_aHullPrevious[i0] = i2;
    m_aHullNext[i2] = m_aHullPrevious[i1] = i0;
    // The seed will be triangle 0, so its half-edges 0, 1 and 2 leave i0, i1 and i2.
    m_aHullTriangles[i0] = 0;
    m_aHullTriangles[i1] = 1;
    m_aHullTriangles[i2] = 2;
    m_aHullHash[HashKey(i0x, i0y)] = i0;
    m_aHullHash[HashKey(i1x, i1y)] = i1;
    m_aHullHash[HashKey(i2x, i2y)] = i2;

    // No triangulation of n points has more than 2n - 5 triangles, so 10 points need room for 15
    // and the arrays do not grow later.
    const std::size_t nMaxTriangles = n < 3 ? 1 : 2 * n - 5;
    m_aTriangles.reserve(nMaxTriangles * 3);
    m_aHalfEdges.reserve(nMaxTriangles * 3);
    AddTriangle(i0, i1, i2, knNone, knNone, knNone);

    double xp = 0.0;
    double yp = 0.0;
    for (std::size_t k = 0; k < n; ++k)
    {
        const std::size_t i = aOrder[k];
        const double x = c[2 * i];
        const double y = c[2 * i + 1];
        if (k > 0 && DelaunayNearlyEqual(x, y, xp, yp))
            continue;
        xp = x;
        yp = y;
        if (DelaunayNearlyEqual(x, y, i0x, i0y) || DelaunayNearlyEqual(x, y, i1x, i1y) || DelaunayNearlyEqual(x, y, i2x, i2y))
            continue;

        std::size_t nStart = 0;
        const std::size_t nKey = HashKey(x, y);
        // Looks for a hull vertex at a similar angle, trying the following buckets in turn.
        // Buckets may still name vertices that have left the hull; these are known by a next link
        // to themselves.
        for (std::size_t j = 0; j < m_nHashSize; ++j)
        {
            nStart = m_aHullHash[(nKey + j) % m_nHashSize];
            if (nStart != knNone && nStart != m_aHullNext[nStart])
                break;
        }
        nStart = m_aHullPrevious[nStart];
        std::size_t e = nStart;
        bool bSkip = false;
        for (;;)
        {
            // Walks the ring for the first edge e to q that the point sees from outside. A full
            // round without one, possible through rounding, drops the point.
            const std::size_t q = m_aHullNext[e];
            // A point that almost coincides with a hull point would only make slivers.
            if (DelaunaySquaredDistance(x, y, c[2 * e], c[2 * e + 1]) / fSpan < 1e-20 ||
                DelaunaySquaredDistance(x, y, c[2 * q], c[2 * q + 1]) / fSpan < 1e-20)
            {
                bSkip = true;
                break;
            }
            if (DelaunayIsCounterClockwise(x, y, c[2 * e], c[2 * e + 1], c[2 * q], c[2 * q + 1]))
                break;
            e = q;
            if (e == nStart)
            {
                bSkip = true;
                break;
            }
        }
        if (bSkip)
            continue;

        // The new triangle's third edge is twinned with the old hull edge. Legalize(t + 2) returns
        // the edge leaving i, which is now on the hull.
        std::size_t t = AddTriangle(e, i, m_aHullNext[e], knNone, knNone, m_aHullTriangles[e]);
        m_aHullTriangles[i] = Legalize(t + 2);
        m_aHullTriangles[e] = t;

        // Goes forward while further edges are visible. Each gets a triangle, and the vertex
        // between two such edges is enclosed, so it is taken off the hull by linking it to itself.
        std::size_t nNext = m_aHullNext[e];
        for (;;)
        {
            const std::size_t q = m_aHullNext[nNext];
            if (!DelaunayIsCounterClockwise(x, y, c[2 * nNext], c[2 * nNext + 1], c[2 * q], c[2 * q + 1]))
                break;
            t = AddTriangle(nNext, i, q, m_aHullTriangles[i], knNone, m_aHullTriangles[nNext]);
            m_aHullTriangles[i] = Legalize(t + 2);
            m_aHullNext[nNext] = nNext;
            nNext = q;
        }
        // Edges before e can be visible only if the walk stopped at its very first edge; otherwise
        // the edge before e has already been tested and rejected.
        if (e == nStart)
        {
            for (;;)
            {
                const std::size_t q = m_aHullPrevious[e];
                if (!DelaunayIsCounterClockwise(x, y, c[2 * q], c[2 * q + 1], c[2 * e], c[2 * e + 1]))
                    break;
                t = AddTriangle(q, i, e, knNone, m_aHullTriangles[e], m_aHullTriangles[q]);
                // The edge returned here runs from i to e and is interior, so the hull entry of i
                // must stay as it is.
                Legalize(t + 2);
                m_aHullTriangles[q] = t;
                m_aHullNext[e] = e;
                e = q;
            }
        }
        m_aHullPrevious[i] = e;
        // The start must be a vertex still on the hull, because Legalize walks the ring from it.
        m_nHullStart = e;
        m_aHullPrevious[nNext] = i;
        m_aHullNext[e] = i;
        m_aHullNext[i] = nNext;
        // Both i and e are on the hull, so after each insertion some bucket names a live vertex
        // for the next search.
        m_aHullHash[HashKey(x, y)] = i;
        m_aHullHash[HashKey(c[2 * e], c[2 * e + 1])] = e;
    }
}

std::size_t CDelaunayTriangulator::HashKey(double x, double y) const
{
    const double dx = x - m_fCentreX;
    const double dy = y - m_fCentreY;
    const double fSum = std::abs(dx) + std::abs(dy);
    // The circumcentre itself has no angle: any bucket will do.
    const double p = fSum > 0.0 ? dx / fSum : 0.0;
    const double a = dy > 0.0 ? (3.0 - p) / 4.0 : (1.0 + p) / 4.0;
    const std::size_t nKey = std::size_t(std::llround(std::floor(a * double(m_nHashSize))));
    // Rounding can bring the value to exactly 1, one past the last bucket, which wraps to 0.
    return nKey < m_nHashSize ? nKey : nKey % m_nHashSize;
}

// The arguments a, b and c are the twins of the edges i0-i1, i1-i2 and i2-i0, or None on the hull.
// The result is the index of the first half-edge, a multiple of 3.
std::size_t CDelaunayTriangulator::AddTriangle(std::size_t i0, std::size_t i1, std::size_t i2, std::size_t a,
                                               std::size_t b, std::size_t c)
{
    const std::size_t t = m_aTriangles.size();
    m_aTriangles.push_back(i0);
    m_aTriangles.push_back(i1);
    m_aTriangles.push_back(i2);
    // These calls must stay in order, because Link can append only the next free half-edge and
    // throws on a gap.
    Link(t, a);
    Link(t + 1, b);
    Link(t + 2, c);
    return t;
}

void CDelaunayTriangulator::Link(std::size_t a, std::size_t b)
{
    auto setTwin = [this](std::size_t e, std::size_t twin) {
        const std::size_t s = m_aHalfEdges.size();
        if (e == s)
            m_aHalfEdges.push_back(twin);
        else if (e < s)
            m_aHalfEdges[e] = twin;
        else
            throw std::runtime_error("Cannot link edge");
    };
    setTwin(a, b);
    if (b != knNone)
        setTwin(b, a);
}

// Restores the circle rule from edge a outwards, using a stack instead of recursion, where i is
// the number of edges waiting.
std::size_t CDelaunayTriangulator::Legalize(std::size_t a)
{
    const std::vector<double>& c = m_aCoordinates;
    std::size_t i = 0;
    std::size_t ar = 0;
    m_aEdgeStack.clear();
    for (;;)
    {
        const std::size_t b = m_aHalfEdges[a];
        const std::size_t a0 = 3 * (a / 3);
        // Steps to the previous edge within the same triangle: for a = 7 the triangle starts at 6,
        // ar is 6 and al is 8.
        ar = a0 + (a + 2) % 3;
        bool bFlip = false;
        if (b != knNone)
        {
            const std::size_t b0 = 3 * (b / 3);
            const std::size_t al = a0 + (a + 1) % 3;
            const std::size_t bl = b0 + (b + 2) % 3;
            const std::size_t p0 = m_aTriangles[ar];
            const std::size_t pr = m_aTriangles[a];
            const std::size_t pl = m_aTriangles[al];
            const std::size_t p1 = m_aTriangles[bl];
            // Triangles are clockwise, so a negative value puts p1 inside the circle of the other
            // three. The flip then replaces the shared edge pr-pl by p0-p1.
            if (DelaunayInCircle(c[2 * p0], c[2 * p0 + 1], c[2 * pr], c[2 * pr + 1], c[2 * pl], c[2 * pl + 1], c[2 * p1],
                         c[2 * p1 + 1]) < 0.0)
            {
                bFlip = true;
                m_aTriangles[a] = p1;
                m_aTriangles[b] = p0;
                const std::size_t hbl = m_aHalfEdges[bl];
                // The flipped edge is now on the hull: the hull entry that named bl names a.
                if (hbl == knNone)
                {
                    std::size_t e = m_nHullStart;
                    do
                    {
                        if (m_aHullTriangles[e] == bl)
                        {
                            m_aHullTriangles[e] = a;
                            break;
                        }
                        e = m_aHullPrevious[e];
                    } while (e != m_nHullStart);
                }
                Link(a, hbl);
                // The old twin of ar must be handed to b before the next call overwrites it with
                // bl.
                Link(b, m_aHalfEdges[ar]);
                Link(ar, bl);
                const std::size_t br = b0 + (b + 1) % 3;
                // A flip leaves two outer edges to check: a goes on at once and br waits. Slots
                // above i are leftovers and are reused.
                if (i < m_aEdgeStack.size())
                    m_aEdgeStack[i] = br;
                else
                    m_aEdgeStack.push_back(br);
                ++i;
            }
        }
        if (!bFlip)
        {
            // An edge that needs no flip ends its branch; the work is done once no edge is
            // waiting.
            if (i == 0)
                break;
            --i;
            a = m_aEdgeStack[i];
        }
    }
    return ar;
}
