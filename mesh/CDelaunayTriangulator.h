#pragma once

#include <cstddef>
#include <limits>
#include <vector>

// Delaunay triangulation of a plane point set by a sweep around a seed triangle, built on
// construction. Every triangle is clockwise (x right, y up). Points equal to one taken earlier
// (within rounding) take part in no triangle. Throws std::runtime_error "not triangulation" when
// there is no seed triangle (fewer than three distinct points, or all on one line) or a point is
// not finite, and "Cannot link edge" when the mesh's bookkeeping breaks.
class CDelaunayTriangulator
{
public:
    static constexpr std::size_t None = std::numeric_limits<std::size_t>::max();

    // aCoordinates holds x0, y0, x1, y1, ... and must outlive the object.
    explicit CDelaunayTriangulator(const std::vector<double>& aCoordinates);

    // Three point indices per triangle; half-edge e starts at point GetTriangles()[e].
    const std::vector<std::size_t>& GetTriangles() const { return m_aTriangles; }
    std::size_t GetIndexCount() const { return m_aTriangles.size(); }
    // The twin of each half-edge in the neighbouring triangle, None on the convex hull.
    const std::vector<std::size_t>& GetHalfEdges() const { return m_aHalfEdges; }
    // Per point: hull neighbours and the hull half-edge at it; a point off the hull has next = itself
    // (or None when it never joined).
    const std::vector<std::size_t>& GetHullPrevious() const { return m_aHullPrevious; }
    const std::vector<std::size_t>& GetHullNext() const { return m_aHullNext; }
    const std::vector<std::size_t>& GetHullTriangles() const { return m_aHullTriangles; }
    std::size_t GetHullStart() const { return m_nHullStart; }

private:
    std::size_t HashKey(double x, double y) const;
    std::size_t AddTriangle(std::size_t i0, std::size_t i1, std::size_t i2, std::size_t a, std::size_t b, std::size_t c);
    void Link(std::size_t a, std::size_t b);
    std::size_t Legalize(std::size_t a);

    const std::vector<double>& m_aCoordinates;
    std::vector<std::size_t> m_aTriangles;
    std::vector<std::size_t> m_aHalfEdges;
    std::vector<std::size_t> m_aHullPrevious;
    std::vector<std::size_t> m_aHullNext;
    std::vector<std::size_t> m_aHullTriangles;
    std::size_t m_nHullStart = None;
    std::vector<std::size_t> m_aHullHash;
    std::size_t m_nHashSize = 0;
    double m_fCentreX = 0.0;
    double m_fCentreY = 0.0;
    // Pending flips; grows as deep as a cascade needs.
    std::vector<std::size_t> m_aEdgeStack;
};

// Twice the signed area of abc: positive when counter-clockwise.
double DelaunayOrientation(double ax, double ay, double bx, double by, double cx, double cy);
// Positive when d lies strictly inside the circumcircle of the counter-clockwise triangle abc.
double DelaunayInCircle(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy);
