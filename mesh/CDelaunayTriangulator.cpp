#include "mesh/CDelaunayTriangulator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <set>
#include <stdexcept>
#include <unordered_map>
#include <utility>

double DelaunayOrientation(double ax, double ay, double bx, double by, double cx, double cy)
{
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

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
struct SDelaunayTriangle
{
    std::array<std::size_t, 3> m_aCorners;
    // Circumcircle, cached for the quick rejection test.
    double m_fCentreX = 0.0;
    double m_fCentreY = 0.0;
    double m_fRadiusSquared = 0.0;
};

std::uint64_t DelaunayEdgeKey(std::size_t a, std::size_t b)
{
    return (std::uint64_t(a) << 32) | std::uint64_t(b);
}
} // namespace

CDelaunayTriangulator::CDelaunayTriangulator(const std::vector<double>& aCoordinates)
{
    const std::size_t nPoints = aCoordinates.size() / 2;
    if (nPoints < 3)
        return;
    std::vector<double> x(nPoints + 3);
    std::vector<double> y(nPoints + 3);
    double fMinX = 0.0;
    double fMinY = 0.0;
    double fMaxX = 0.0;
    double fMaxY = 0.0;
    for (std::size_t i = 0; i < nPoints; ++i)
    {
        x[i] = aCoordinates[2 * i];
        y[i] = aCoordinates[2 * i + 1];
        if (!std::isfinite(x[i]) || !std::isfinite(y[i]))
            throw std::runtime_error("Delaunay triangulation: a point is not finite");
        fMinX = i == 0 ? x[i] : std::min(fMinX, x[i]);
        fMinY = i == 0 ? y[i] : std::min(fMinY, y[i]);
        fMaxX = i == 0 ? x[i] : std::max(fMaxX, x[i]);
        fMaxY = i == 0 ? y[i] : std::max(fMaxY, y[i]);
    }
    // A triangle far around every point; its corners and their triangles go at the end.
    const double fExtent = std::max({fMaxX - fMinX, fMaxY - fMinY, 1e-9});
    const double fMidX = 0.5 * (fMinX + fMaxX);
    const double fMidY = 0.5 * (fMinY + fMaxY);
    const double fFar = 1e4 * fExtent;
    x[nPoints] = fMidX - fFar;
    y[nPoints] = fMidY - fFar;
    x[nPoints + 1] = fMidX + fFar;
    y[nPoints + 1] = fMidY - fFar;
    x[nPoints + 2] = fMidX;
    y[nPoints + 2] = fMidY + fFar;

    auto makeTriangle = [&](std::size_t a, std::size_t b, std::size_t c) {
        SDelaunayTriangle t{{a, b, c}};
        const double bx = x[b] - x[a];
        const double by = y[b] - y[a];
        const double cx = x[c] - x[a];
        const double cy = y[c] - y[a];
        const double d = 2.0 * (bx * cy - by * cx);
        const double b2 = bx * bx + by * by;
        const double c2 = cx * cx + cy * cy;
        const double ux = (cy * b2 - by * c2) / d;
        const double uy = (bx * c2 - cx * b2) / d;
        t.m_fCentreX = x[a] + ux;
        t.m_fCentreY = y[a] + uy;
        t.m_fRadiusSquared = ux * ux + uy * uy;
        return t;
    };

    std::vector<SDelaunayTriangle> aTriangles;
    aTriangles.reserve(2 * nPoints + 1);
    aTriangles.push_back(makeTriangle(nPoints, nPoints + 1, nPoints + 2));

    // A triangle with one far corner stands for the half-plane beyond its near edge: deciding by
    // that edge keeps thin hull triangles that a finite far circle would swallow.
    const std::size_t nFirstFar = nPoints;
    auto insideCircle = [&](const SDelaunayTriangle& t, std::size_t p) {
        const auto& c = t.m_aCorners;
        int nFar = 0;
        int nFarCorner = 0;
        for (int k = 0; k < 3; ++k)
            if (c[std::size_t(k)] >= nFirstFar)
            {
                ++nFar;
                nFarCorner = k;
            }
        if (nFar == 1)
        {
            const std::size_t a = c[std::size_t((nFarCorner + 1) % 3)];
            const std::size_t b = c[std::size_t((nFarCorner + 2) % 3)];
            const double o = DelaunayOrientation(x[a], y[a], x[b], y[b], x[p], y[p]);
            if (o != 0.0)
                return o > 0.0;
            // On the line of the near edge: inside only between its ends.
            const double d = (x[p] - x[a]) * (x[b] - x[a]) + (y[p] - y[a]) * (y[b] - y[a]);
            const double l = (x[b] - x[a]) * (x[b] - x[a]) + (y[b] - y[a]) * (y[b] - y[a]);
            return d > 0.0 && d < l;
        }
        if (nFar == 0)
        {
            const double dx = x[p] - t.m_fCentreX;
            const double dy = y[p] - t.m_fCentreY;
            if (dx * dx + dy * dy > t.m_fRadiusSquared * (1.0 + 1e-9))
                return false;
        }
        return DelaunayInCircle(x[c[0]], y[c[0]], x[c[1]], y[c[1]], x[c[2]], y[c[2]], x[p], y[p]) > 0.0;
    };
    auto containsPoint = [&](const SDelaunayTriangle& t, std::size_t p) {
        const auto& c = t.m_aCorners;
        for (int k = 0; k < 3; ++k)
        {
            const std::size_t a = c[std::size_t(k)];
            const std::size_t b = c[std::size_t((k + 1) % 3)];
            if (DelaunayOrientation(x[a], y[a], x[b], y[b], x[p], y[p]) < 0.0)
                return false;
        }
        return true;
    };

    std::set<std::pair<double, double>> setSeen;
    std::vector<char> aInCavity;
    std::vector<SDelaunayTriangle> aKept;
    std::unordered_map<std::uint64_t, std::size_t> mapEdges;
    std::vector<std::pair<std::size_t, std::size_t>> aBoundary;
    std::vector<std::size_t> aStack;
    for (std::size_t p = 0; p < nPoints; ++p)
    {
        if (!setSeen.emplace(x[p], y[p]).second)
            continue;
        const std::size_t nTriangles = aTriangles.size();
        aInCavity.assign(nTriangles, 0);
        std::size_t nContaining = nTriangles;
        for (std::size_t t = 0; t < nTriangles; ++t)
        {
            aInCavity[t] = insideCircle(aTriangles[t], p) ? 1 : 0;
            if (nContaining == nTriangles && containsPoint(aTriangles[t], p))
                nContaining = t;
        }
        if (nContaining == nTriangles)
            throw std::runtime_error("Delaunay triangulation: a point lies in no triangle");
        aInCavity[nContaining] = 1;

        // Rounding may leave the cavity not star-shaped from p: shrink it until every boundary
        // edge faces p, keeping only what is connected to the triangle holding p.
        for (bool bChanged = true; bChanged;)
        {
            bChanged = false;
            mapEdges.clear();
            for (std::size_t t = 0; t < nTriangles; ++t)
                if (aInCavity[t] != 0)
                    for (int e = 0; e < 3; ++e)
                        mapEdges[DelaunayEdgeKey(aTriangles[t].m_aCorners[std::size_t(e)],
                                                 aTriangles[t].m_aCorners[std::size_t((e + 1) % 3)])] = t;
            // Connected to the holding triangle across shared edges.
            std::vector<char> aReached(nTriangles, 0);
            aStack.assign(1, nContaining);
            aReached[nContaining] = 1;
            while (!aStack.empty())
            {
                const std::size_t t = aStack.back();
                aStack.pop_back();
                for (int e = 0; e < 3; ++e)
                {
                    const auto it = mapEdges.find(DelaunayEdgeKey(aTriangles[t].m_aCorners[std::size_t((e + 1) % 3)],
                                                                  aTriangles[t].m_aCorners[std::size_t(e)]));
                    if (it != mapEdges.end() && aReached[it->second] == 0)
                    {
                        aReached[it->second] = 1;
                        aStack.push_back(it->second);
                    }
                }
            }
            for (std::size_t t = 0; t < nTriangles; ++t)
                if (aInCavity[t] != 0 && aReached[t] == 0)
                {
                    aInCavity[t] = 0;
                    bChanged = true;
                }
            if (bChanged)
                continue;
            for (const auto& [uiKey, t] : mapEdges)
            {
                const std::size_t a = std::size_t(uiKey >> 32);
                const std::size_t b = std::size_t(uiKey & 0xffffffffu);
                if (mapEdges.count(DelaunayEdgeKey(b, a)) != 0)
                    continue;
                if (DelaunayOrientation(x[a], y[a], x[b], y[b], x[p], y[p]) > 0.0)
                    continue;
                if (t != nContaining)
                {
                    aInCavity[t] = 0;
                    bChanged = true;
                    continue;
                }
                // p lies on an edge of its triangle: the neighbour across joins the cavity.
                for (std::size_t u = 0; u < nTriangles; ++u)
                    for (int e = 0; e < 3; ++e)
                        if (aTriangles[u].m_aCorners[std::size_t(e)] == b &&
                            aTriangles[u].m_aCorners[std::size_t((e + 1) % 3)] == a && aInCavity[u] == 0)
                        {
                            aInCavity[u] = 1;
                            bChanged = true;
                        }
                if (!bChanged)
                    throw std::runtime_error("Delaunay triangulation: an edge cannot be linked");
            }
        }

        aBoundary.clear();
        for (const auto& [uiKey, t] : mapEdges)
        {
            const std::size_t a = std::size_t(uiKey >> 32);
            const std::size_t b = std::size_t(uiKey & 0xffffffffu);
            if (mapEdges.count(DelaunayEdgeKey(b, a)) == 0)
                aBoundary.emplace_back(a, b);
        }
        // Keep the new triangles in a fixed order, whatever the hash map's.
        std::sort(aBoundary.begin(), aBoundary.end());
        aKept.clear();
        for (std::size_t t = 0; t < nTriangles; ++t)
            if (aInCavity[t] == 0)
                aKept.push_back(aTriangles[t]);
        for (const auto& [a, b] : aBoundary)
        {
            if (!(DelaunayOrientation(x[a], y[a], x[b], y[b], x[p], y[p]) > 0.0))
                throw std::runtime_error("Delaunay triangulation: an edge cannot be linked");
            aKept.push_back(makeTriangle(a, b, p));
        }
        aTriangles.swap(aKept);
    }

    m_aTriangles.reserve(aTriangles.size() * 3);
    for (const SDelaunayTriangle& t : aTriangles)
    {
        const auto& c = t.m_aCorners;
        if (c[0] >= nPoints || c[1] >= nPoints || c[2] >= nPoints)
            continue;
        m_aTriangles.insert(m_aTriangles.end(), c.begin(), c.end());
    }
}
