#pragma once

#include "assets/cutout/SCutoutTriangle.h"
#include "framework/SVector3.h"

#include <QList>

#include <array>
#include <cstdint>
#include <vector>

// The cutout editor's working triangulation: points in aspect-corrected coordinates (the longer
// side of the texture spans 1.0, so triangles see texels' true proportions), their Delaunay
// triangles, and culling of triangles against packed bitmaps (bit y * width + x).
class CCutoutTriangulation
{
public:
    void SetAspect(float fAspectX, float fAspectY);
    float GetScaleX() const { return m_fScaleX; }
    float GetScaleY() const { return m_fScaleY; }

    // Stores the scaled points (z is ignored) and triangulates them.
    void SetPoints(const std::vector<SVector3>& aPoints);
    // Rebuilds the triangles from the stored points; a set without a triangulation (under three
    // distinct points, all on a line) has none.
    void Triangulate();
    // Points with the scale undone, z = 0.
    void GetPoints(std::vector<SVector3>& aPoints) const;
    // Three indices per usable triangle, counter-clockwise.
    void GetIndices(std::vector<std::int32_t>& anIndices) const;
    // Points on the convex hull in index order, still scaled.
    void GetHullPoints(std::vector<SVector3>& aPoints) const;

    // Drops triangles that do not touch the bitmap: with bRequireAll, those that touch a clear
    // bit; otherwise those that touch no set bit. A 0-sized bitmap culls nothing.
    void CullTriangles(const std::vector<std::uint32_t>& auiBits, int nWidth, int nHeight, bool bRequireAll);
    bool TriangleTouchesBitmap(const SCutoutTriangle& triangle, const std::vector<std::uint32_t>& auiBits, int nWidth,
                               int nHeight, bool bRequireAll) const;
    void ComputeTriangleInfo(SCutoutTriangle& triangle) const;
    void Clear();

    std::vector<std::array<float, 2>>& GetStoredPoints() { return m_aPoints; }
    const std::vector<std::array<float, 2>>& GetStoredPoints() const { return m_aPoints; }
    QList<SCutoutTriangle>& GetTriangles() { return m_aTriangles; }
    const QList<SCutoutTriangle>& GetTriangles() const { return m_aTriangles; }
    int GetInputCount() const { return m_nInputCount; }

private:
    std::vector<double> StoredCoordinates() const;

    std::vector<std::array<float, 2>> m_aPoints;
    QList<SCutoutTriangle> m_aTriangles;
    float m_fScaleX = 1.0f;
    float m_fScaleY = 1.0f;
    int m_nInputCount = 0;
};
