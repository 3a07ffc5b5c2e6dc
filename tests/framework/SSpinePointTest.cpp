/*
 * Checks the defaults of SSpinePoint and how Lerp treats each kind of field: position, radius and
 * colour are blended, the frame is blended and made orthonormal again, the ring comes from the
 * first point, and frond ring, first index and flags go back to 0.
 */
#include "framework/SSpinePoint.h"

#include "tests/framework/WindModeApp.h"

#include <gtest/gtest.h>

TEST(SSpinePoint, ConstructorDefaults)
{
    // Installed before the point, whose attribute block takes its layout from the application.
    CWindModeApp app(7);
    const SSpinePoint p;
    EXPECT_EQ(p.m_mFrame, SMatrix3x3());
    EXPECT_EQ(p.m_sAttributes, SVertexAttributes(7));
    EXPECT_EQ(p.m_fDisplacementWeight, 1.0f);
    EXPECT_EQ(p.m_nFirstVertex, -1);
    EXPECT_EQ(p.m_nVertexCount, 0);
    EXPECT_EQ(p.m_nFrondFirstVertex, -1);
    EXPECT_EQ(p.m_uiColor, 0xff000000u);
    EXPECT_EQ(p.m_ucFlags, 0);
}

TEST(SSpinePoint, LerpBlendsScalarsAndKeepsRingOfFirst)
{
    SSpinePoint a;
    SSpinePoint b;
    a.m_vecPosition = {0, 0, 0};
    b.m_vecPosition = {0, 0, 4};
    a.m_fRadius = 1.0f;
    b.m_fRadius = 0.5f;
    a.m_fPositionFraction = 0.2f;
    b.m_fPositionFraction = 0.4f;
    a.m_fBaseTexV = 1.0f;
    b.m_fBaseTexV = 3.0f;
    a.m_nFirstVertex = 10;
    a.m_nVertexCount = 9;
    // A differing first vertex in b shows that 10 is taken from a and not blended with 19.
    b.m_nFirstVertex = 19;
    a.m_nFrondFirstVertex = 5;
    a.m_nFirstIndex = 33;
    a.m_ucFlags = 3;
    a.m_uiColor = 0xff0000ffu;
    b.m_uiColor = 0xffff0000u;
    b.m_mFrame.RotateZ(90.0f);

    const SSpinePoint p = SSpinePoint::Lerp(a, b, 0.5f, 9);
    EXPECT_EQ(p.m_vecPosition, SVector3(0, 0, 2));
    EXPECT_FLOAT_EQ(p.m_fRadius, 0.75f);
    EXPECT_FLOAT_EQ(p.m_fPositionFraction, 0.3f);
    EXPECT_FLOAT_EQ(p.m_fBaseTexV, 2.0f);
    EXPECT_EQ(p.m_nFirstVertex, 10);
    EXPECT_EQ(p.m_nVertexCount, 9);
    // Unlike a constructed point, an interpolated one has its frond ring at 0.
    EXPECT_EQ(p.m_nFrondFirstVertex, 0);
    EXPECT_EQ(p.m_nFrondVertexCount, 0);
    EXPECT_EQ(p.m_nFirstIndex, 0);
    EXPECT_EQ(p.m_ucFlags, 0);
    EXPECT_EQ(p.m_uiColor, 0xff800080u);

    // The blended frame is orthonormalised: halfway between 0 and 90 degrees about Z.
    const SVector3 vecX = p.m_mFrame.GetRow(0);
    // Averaging two perpendicular unit rows gives length 0.707; scaled back to 1, the x part is
    // sqrt(0.5).
    EXPECT_NEAR(vecX.Length(), 1.0f, 1e-6f);
    EXPECT_NEAR(vecX.x, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(vecX.Dot(p.m_mFrame.GetRow(1)), 0.0f, 1e-6f);
}
