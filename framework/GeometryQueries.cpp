/*
 * Tests a point against a triangle and finds the closest point on a triangle or a segment, using
 * dot and cross products. The containment test compares sides at each edge, while the triangle
 * search rules out corners and edges before it uses the face. The queries share no state.
 */
#include "framework/GeometryQueries.h"

namespace
{

// Whether P lies on the same side of the line through E0 and E1 as the opposite corner O (or on it).
bool OnInnerSide(const SVector3& P, const SVector3& O, const SVector3& E0, const SVector3& E1)
{
    const SVector3 u = E1 - E0;
    // Both cross products are perpendicular to the edge, and their dot product is negative when P
    // and O lie on opposite sides. The negated test lets zero pass, which keeps points on the
    // edge.
    return !(u.Cross(O - E0).Dot(u.Cross(P - E0)) < 0.0f);
}

} // namespace

bool PointInTriangle(const SVector3& P, const SVector3& A, const SVector3& B, const SVector3& C)
{
    if (A == B || A == C || B == C)
        return false;
    return OnInnerSide(P, A, B, C) && OnInnerSide(P, B, A, C) && OnInnerSide(P, C, A, B);
}

SVector3 ClosestPointOnTriangle(const SVector3& A, const SVector3& B, const SVector3& C, const SVector3& P)
{
    // Voronoi regions of the corners, then the edges, then the face.
    const SVector3 ab = B - A;
    const SVector3 ac = C - A;

    const SVector3 ap = P - A;
    const float d1 = ab.Dot(ap);
    const float d2 = ac.Dot(ap);
    if (d1 <= 0.0f && d2 <= 0.0f)
        return A;

    const SVector3 bp = P - B;
    const float d3 = ab.Dot(bp);
    const float d4 = ac.Dot(bp);
    if (d3 >= 0.0f && d4 <= d3)
        return B;

    const float vc = d1 * d4 - d3 * d2;
    // d1 - d3 is the squared length of AB, so the quotient is the fraction of the way from A to B.
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f)
        return A + ab * (d1 / (d1 - d3));

    const SVector3 cp = P - C;
    const float d5 = ab.Dot(cp);
    const float d6 = ac.Dot(cp);
    if (d6 >= 0.0f && d5 <= d6)
        return C;

    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f)
        return A + ac * (d2 / (d2 - d6));

    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f)
        return B + (C - B) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));

    const float k = 1.0f / (va + vb + vc);
    return A + ab * (vb * k) + ac * (vc * k);
}

float DistancePointToSegment(const SVector3& P, const SVector3& A, const SVector3& B, SVector3& Q)
{
    const SVector3 ab = B - A;
    const float t = (P - A).Dot(ab);
    if (t <= 0.0f)
    {
        Q = A;
        return (P - A).Length();
    }
    const float fLengthSquared = ab.LengthSquared();
    // t is still scaled by the squared length: with A at 0, B at 4 and P above 1 on one axis, t is
    // 4 of 16, a quarter of the way. A zero-length segment has already returned A.
    if (t >= fLengthSquared)
    {
        Q = B;
        return (P - B).Length();
    }
    Q = A + ab * (t / fLengthSquared);
    return (P - Q).Length();
}
