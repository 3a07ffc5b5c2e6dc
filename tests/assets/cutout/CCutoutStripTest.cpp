#include "assets/cutout/CCutoutStrip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
void ExpectNear(const SVector3& a, const SVector3& b, float fTolerance)
{
    EXPECT_NEAR(a.x, b.x, fTolerance);
    EXPECT_NEAR(a.y, b.y, fTolerance);
    EXPECT_NEAR(a.z, b.z, fTolerance);
}
} // namespace

TEST(CCutoutStrip, DefaultStripIsTheIdentityOnAnyAspect)
{
    for (const float fAspect : {1.0f, 2.0f})
    {
        SCOPED_TRACE(fAspect);
        CCutoutStrip strip;
        strip.SetMaterialAspect(fAspect);
        strip.UpdateStraighten();
        EXPECT_NEAR(strip.GetStripAspect(), fAspect, 1e-4f);
        EXPECT_TRUE(strip.IsStraightenIdentity());
        for (const SVector3& p : strip.GetLeft())
            EXPECT_NEAR(p.x, 0.0f, 1e-5f);
        for (const SVector3& p : strip.GetRight())
            EXPECT_NEAR(p.x, 1.0f, 1e-5f);
        const float af[][2] = {{0.0f, 0.0f}, {0.25f, 0.5f}, {0.8f, 1.0f}, {0.5f, 0.5f / 31.0f}, {1.0f, 0.3f}};
        for (const auto& uv : af)
            ExpectNear(strip.MapStraightenedToTexture(uv[0], uv[1]), SVector3(uv[0], uv[1], 0.0f), 1e-4f);
    }
}

TEST(CCutoutStrip, VOutsideTheStripClampsToItsEnds)
{
    CCutoutStrip strip;
    ExpectNear(strip.MapStraightenedToTexture(0.5f, 1.5f), SVector3(0.5f, 1.0f, 0.0f), 1e-5f);
    ExpectNear(strip.MapStraightenedToTexture(0.5f, -0.5f), SVector3(0.5f, 0.0f, 0.0f), 1e-5f);
}

TEST(CCutoutStrip, AWidthHandleAtAnAngleMovesOntoThePerpendicular)
{
    CCutoutStrip strip;
    strip.GetHandles()[4] = SVector3(0.8f, 0.4f, 0.0f);
    strip.UpdateStraighten();
    const float d = std::sqrt(0.3f * 0.3f + 0.4f * 0.4f);
    ExpectNear(strip.GetHandles()[4], SVector3(0.5f + d, 0.0f, 0.0f), 1e-5f);
}

TEST(CCutoutStrip, CurvedStripMapsTheCentreLineOntoItsCurve)
{
    CCutoutStrip strip;
    strip.SetHandles({0.5f, 0.0f, 0.6f, 0.25f, 0.6f, 0.75f, 0.5f, 1.0f, 0.7f, 0.0f});
    strip.UpdateStraighten();
    EXPECT_FALSE(strip.IsStraightenIdentity());
    // The curve passes its quarter handles; the centre polyline's ends are its ends.
    ExpectNear(strip.MapStraightenedToTexture(0.5f, 0.0f), SVector3(0.5f, 0.0f, 0.0f), 1e-5f);
    ExpectNear(strip.MapStraightenedToTexture(0.5f, 1.0f), SVector3(0.5f, 1.0f, 0.0f), 1e-5f);
    EXPECT_GT(strip.MapStraightenedToTexture(0.5f, 0.5f).x, 0.6f);
}

TEST(CCutoutStrip, UVWarningsFollowTheLevel)
{
    const std::vector<SVector3> aPoints = {{0.1f, 0.1f, 0}, {0.9f, 0.1f, 0}, {0.9f, 0.9f, 0}, {0.1f, 0.9f, 0}};
    const std::vector<std::int32_t> anIndices = {0, 1, 2, 0, 2, 3};
    CCutoutStrip straight;
    CCutoutStrip curved;
    curved.SetHandles({0.5f, 0.0f, 0.8f, 0.25f, 0.8f, 0.75f, 0.5f, 1.0f, 0.7f, 0.0f});
    curved.UpdateStraighten();
    const struct
    {
        const CCutoutStrip* m_pStrip;
        int m_nLevel;
        std::size_t m_nMarked;
    } aCases[] = {{&straight, 0, 0}, {&straight, 1, 0}, {&straight, 2, 0}, {&straight, 3, 6}, {&curved, 2, 6}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.m_nLevel);
        std::vector<std::int32_t> anMarked;
        EXPECT_EQ(c.m_pStrip->FindUVWarningTriangles(aPoints, anIndices, {{0.5f, 0.5f, 0}}, c.m_nLevel, anMarked),
                  c.m_nMarked > 0);
        EXPECT_EQ(anMarked.size(), c.m_nMarked);
    }
}
