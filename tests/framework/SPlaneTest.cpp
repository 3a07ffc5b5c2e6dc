/*
 * Checks SPlane::IntersectRay on the plane z = 2: which rays hit, and which outputs a miss still
 * changes.
 */
#include "framework/SPlane.h"

#include <gtest/gtest.h>

TEST(SPlane, RayHitsPlaneInFront)
{
    // z = 2, normal +Z.
    const SPlane plane({0, 0, 1}, -2.0f);
    SVector3 vecHit;
    float fT = 0.0f;
    // The plane holds points with z - 2 = 0, so a ray from z = 0 moving 2 per unit of t arrives at
    // t = 1.
    ASSERT_TRUE(plane.IntersectRay({1, 1, 0}, {0, 0, 2}, vecHit, fT));
    // t is in units of the direction's length.
    EXPECT_FLOAT_EQ(fT, 1.0f);
    EXPECT_EQ(vecHit, SVector3(1, 1, 2));
}

TEST(SPlane, MissesAndWhatTheyWrite)
{
    struct SCase
    {
        const char* pName;
        SVector3 vecOrigin;
        SVector3 vecDirection;
        bool bWritesT;
        float fT;
    };
    const SCase aCases[] = {
        {"parallel ray writes nothing", {0, 0, 0}, {1, 0, 0}, false, 0.0f},
        {"ray starting on the plane", {3, 4, 2}, {0, 0, 1}, true, 0.0f},
        {"ray pointing away", {0, 0, 0}, {0, 0, -1}, true, -2.0f},
    };
    const SPlane plane({0, 0, 1}, -2.0f);
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pName);
        // Sentinel values show what a miss writes: the hit point stays at 7, while t is
        // overwritten unless the ray is parallel.
        SVector3 vecHit(7, 7, 7);
        float fT = 99.0f;
        EXPECT_FALSE(plane.IntersectRay(c.vecOrigin, c.vecDirection, vecHit, fT));
        EXPECT_EQ(vecHit, SVector3(7, 7, 7));
        EXPECT_EQ(fT, c.bWritesT ? c.fT : 99.0f);
    }
}
