/*
 * Gives a triangle what refinement needs: edge keys by which neighbours with separate vertex
 * copies recognise a shared edge, and a priority that can be sorted.
 */
#include "mesh/SRefineTriangle.h"

#include "framework/SMeshVertex.h"
#include "mesh/CPositionIds.h"

#include <algorithm>
#include <cmath>

void SRefineTriangle::Update(const std::vector<SMeshVertex>& aVertices, CPositionIds& ids)
{
    int anIds[3];
    SVector3 avecCorners[3];
    for (int k = 0; k < 3; ++k)
    {
        avecCorners[k] = aVertices[size_t(m_anVertices[k])].m_vecPosition;
        anIds[k] = ids.FindOrAdd(avecCorners[k]);
    }
    for (int k = 0; k < 3; ++k)
    {
        const int a = anIds[k];
        const int b = anIds[(k + 1) % 3];
        // Ordering the two ids makes the key independent of direction: neighbours that run along a
        // shared edge in opposite directions, 7 to 3 and 3 to 7, both get {3, 7}.
        m_aEdgeKeys[k] = {std::min(a, b), std::max(a, b)};
    }

    // (1 - (shortest / longest)^0.2) * (twice the area)^2: 0 for an equilateral triangle.
    const SVector3 vecEdge0 = avecCorners[1] - avecCorners[0];
    const SVector3 vecEdge1 = avecCorners[2] - avecCorners[1];
    const SVector3 vecEdge2 = avecCorners[0] - avecCorners[2];
    const float afSquared[3] = {vecEdge0.LengthSquared(), vecEdge1.LengthSquared(), vecEdge2.LengthSquared()};
    const float fShortest = std::min({afSquared[0], afSquared[1], afSquared[2]});
    const float fLongest = std::max({afSquared[0], afSquared[1], afSquared[2]});
    const float fArea2 = vecEdge0.Cross(avecCorners[2] - avecCorners[0]).LengthSquared();
    // The ratio is one of squared lengths, so the power 0.1 here equals 0.2 on the lengths
    // themselves.
    m_fPriority = (1.0f - std::pow(fShortest / fLongest, 0.1f)) * fArea2;
    // A triangle collapsed to a point gives 0 / 0; a NaN would break the ordering of the sort.
    if (std::isnan(m_fPriority))
        m_fPriority = 0.0f;
}
