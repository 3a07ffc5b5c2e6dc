/*
 * Checks point-in-triangle, closest-point-on-triangle and point-to-segment queries against answers
 * worked out by hand. The ordinary triangle cases share one right triangle in the plane z = 0, so
 * its edges and corners can be read off directly. Most checks sit in tables whose loops name the
 * current row through SCOPED_TRACE, and the non-fatal EXPECT macros let later rows run after a
 * failure.
 */
#include "framework/GeometryQueries.h"

#include <gtest/gtest.h>

namespace
{

// Right triangle with both legs 2 long. BC is the line x + y = 2, so (1, 1, 0) lies on it and
// (1.5, 1.5, 0), whose sum is 3, is beyond it.
const SVector3 kA(0, 0, 0);
const SVector3 kB(2, 0, 0);
const SVector3 kC(0, 2, 0);

} // namespace

TEST(GeometryQueries, PointInTriangleCases)
{
    struct SCase
    {
        const char* pName;
        SVector3 P;
        bool bInside;
    };
    const SCase aCases[] = {
        {"inside", {0.5f, 0.5f, 0}, true},
        {"corner", kB, true},
        {"on an edge", {1, 1, 0}, true},
        {"above the centre, off the plane", {0.6f, 0.6f, 5}, true},
        {"outside beyond BC", {1.5f, 1.5f, 0}, false},
        {"outside beside AB", {1, -0.1f, 0}, false},
        {"outside beside AC", {-0.1f, 1, 0}, false},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pName);
        EXPECT_EQ(PointInTriangle(c.P, kA, kB, kC), c.bInside);
    }
}

TEST(GeometryQueries, DegenerateTriangles)
{
    for (const SVector3& P : {SVector3(0, 0, 0), SVector3(1, 0, 0), SVector3(5, 5, 5)})
    {
        // Two equal corners hold nothing.
        EXPECT_FALSE(PointInTriangle(P, kA, kA, kC));
        EXPECT_FALSE(PointInTriangle(P, kA, kB, kB));
        // Three distinct collinear corners: every product is 0, so every point counts.
        EXPECT_TRUE(PointInTriangle(P, {0, 0, 0}, {1, 0, 0}, {3, 0, 0}));
    }
}

TEST(GeometryQueries, ClosestPointOnTriangleByRegion)
{
    struct SCase
    {
        const char* pName;
        SVector3 P;
        SVector3 vecExpected;
    };
    // (2, 2, 0) drops onto BC at (1, 1, 0), the foot of the perpendicular, while (5, -1, 0)
    // projects past the end of AB and is held at corner B.
    const SCase aCases[] = {
        {"inside returns the point", {0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}},
        {"above the face drops onto it", {0.5f, 0.25f, 3}, {0.5f, 0.25f, 0}},
        {"beyond A", {-1, -1, 0}, kA},
        {"beyond B", {5, -1, 0}, kB},
        {"beyond C", {-1, 5, 0}, kC},
        {"beside AB", {1, -3, 0}, {1, 0, 0}},
        {"beside AC", {-3, 1, 0}, {0, 1, 0}},
        {"beside BC", {2, 2, 0}, {1, 1, 0}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pName);
        const SVector3 q = ClosestPointOnTriangle(kA, kB, kC, c.P);
        EXPECT_NEAR(q.x, c.vecExpected.x, 1e-6f);
        EXPECT_NEAR(q.y, c.vecExpected.y, 1e-6f);
        EXPECT_NEAR(q.z, c.vecExpected.z, 1e-6f);
    }
    // Corners come back exactly.
    EXPECT_EQ(ClosestPointOnTriangle(kA, kB, kC, {5, -1, 0}), kB);
}

TEST(GeometryQueries, DistancePointToSegmentCases)
{
    struct SCase
    {
        const char* pName;
        SVector3 P;
        SVector3 A;
        SVector3 B;
        SVector3 Q;
        float fDistance;
    };
    const SCase aCases[] = {
        {"before A", {-3, 4, 0}, {0, 0, 0}, {10, 0, 0}, {0, 0, 0}, 5.0f},
        {"beyond B", {13, 4, 0}, {0, 0, 0}, {10, 0, 0}, {10, 0, 0}, 5.0f},
        {"beside the middle", {4, 3, 0}, {0, 0, 0}, {10, 0, 0}, {4, 0, 0}, 3.0f},
        {"zero-length segment", {3, 4, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 5.0f},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pName);
        // Q starts at a value no row expects, so a query that leaves its output unset fails the
        // comparison below.
        SVector3 Q(9, 9, 9);
        EXPECT_FLOAT_EQ(DistancePointToSegment(c.P, c.A, c.B, Q), c.fDistance);
        EXPECT_EQ(Q, c.Q);
    }
}
