#include "framework/SQuaternion.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(SQuaternion, FromRowsOfIdentityIsNoRotation)
{
    const SQuaternion q = SQuaternion::FromRows({1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    EXPECT_EQ(q, SQuaternion());
}

TEST(SQuaternion, BranchesAgreeNearHalfTurn)
{
    // Half turns about each axis reach the three diagonal branches.
    struct SCase
    {
        const char* pName;
        SVector3 r0, r1, r2;
        SVector3 vecAxis;
    };
    const SCase aCases[] = {
        {"about X", {1, 0, 0}, {0, -1, 0}, {0, 0, -1}, {1, 0, 0}},
        {"about Y", {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {0, 1, 0}},
        {"about Z", {-1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, 1}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pName);
        const SAxisAngle s = SQuaternion::FromRows(c.r0, c.r1, c.r2).ToAxisAngle();
        EXPECT_NEAR(s.m_fAngle, 180.0f, 1e-3f);
        EXPECT_NEAR(std::fabs(s.m_vecAxis.Dot(c.vecAxis)), 1.0f, 1e-6f);
    }
}

TEST(SQuaternion, RoundedPastUnitIsStillNoRotation)
{
    // Normalisation can leave w a hair above 1; that must not turn into a NaN angle.
    SQuaternion q;
    q.w = std::nextafter(1.0f, 2.0f);
    const SAxisAngle s = q.ToAxisAngle();
    EXPECT_EQ(s.m_fAngle, 0.0f);
    EXPECT_EQ(s.m_vecAxis, SVector3(0, 0, 0));
}
