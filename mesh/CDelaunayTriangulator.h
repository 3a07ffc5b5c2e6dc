#pragma once

#include <cstddef>
#include <vector>

// Delaunay triangulation of a plane point set, built on construction. Points that repeat an
// earlier point exactly take part in no triangle; a set without area (fewer than three points,
// all on one line) gives no triangles. Triangles are counter-clockwise (x right, y up) and no
// point lies inside the circumcircle of any triangle. Throws std::runtime_error when a point
// cannot be linked into the mesh (non-finite coordinates, or rounding that breaks the cavity).
class CDelaunayTriangulator
{
public:
    // aCoordinates holds x0, y0, x1, y1, ...
    explicit CDelaunayTriangulator(const std::vector<double>& aCoordinates);

    // Three point indices per triangle.
    const std::vector<std::size_t>& GetTriangles() const { return m_aTriangles; }
    std::size_t GetIndexCount() const { return m_aTriangles.size(); }

private:
    std::vector<std::size_t> m_aTriangles;
};

// Twice the signed area of abc: positive when counter-clockwise.
double DelaunayOrientation(double ax, double ay, double bx, double by, double cx, double cy);
// Positive when d lies strictly inside the circumcircle of the counter-clockwise triangle abc.
double DelaunayInCircle(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy);
