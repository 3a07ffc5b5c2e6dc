/*
 * Checks how a strip bends a texture region straight: five handles, a four-point centre curve and
 * one width handle, define a mapping from straightened (u, v) to texture coordinates. Tests place
 * the handles through SetHandles, DragHandle, MakeLinear or direct writes. They then call
 * UpdateStraighten, which brings the mapping up to date, before reading it as points, warnings or
 * pixels. A new strip can be read without that call, and the drag cases read the handles without
 * it, as they check only what the drag itself moved.
 */
#include "assets/cutout/CCutoutStrip.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace
{
// Compares axis by axis with non-fatal checks, so one failing call reports every axis that is off
// and the test goes on.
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
        // The aspect goes in before the update, and the strip spans the whole texture, so its own
        // aspect must come out equal to the material's, 1 or 2.
        strip.SetMaterialAspect(fAspect);
        strip.UpdateStraighten();
        EXPECT_NEAR(strip.GetStripAspect(), fAspect, 1e-4f);
        EXPECT_TRUE(strip.IsStraightenIdentity());
        // The centre line stands at x = 0.5 and the width handle 0.5 away from it, so the edges
        // fall on x = 0 and x = 1.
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
    // No UpdateStraighten here: a newly built strip must already map. Only v is clamped, 1.5 to 1
    // and -0.5 to 0, while u stays 0.5.
    CCutoutStrip strip;
    ExpectNear(strip.MapStraightenedToTexture(0.5f, 1.5f), SVector3(0.5f, 1.0f, 0.0f), 1e-5f);
    ExpectNear(strip.MapStraightenedToTexture(0.5f, -0.5f), SVector3(0.5f, 0.0f, 0.0f), 1e-5f);
}

TEST(CCutoutStrip, AWidthHandleAtAnAngleMovesOntoThePerpendicular)
{
    CCutoutStrip strip;
    // GetHandles gives write access, so this puts the width handle off the perpendicular without
    // going through DragHandle. UpdateStraighten has to put it right.
    strip.GetHandles()[4] = SVector3(0.8f, 0.4f, 0.0f);
    strip.UpdateStraighten();
    // The handle keeps its distance from P0 (0.5, 0) and only its direction changes: offset (0.3,
    // 0.4) has length 0.5, so it lands on (1.0, 0).
    const float d = std::sqrt(0.3f * 0.3f + 0.4f * 0.4f);
    ExpectNear(strip.GetHandles()[4], SVector3(0.5f + d, 0.0f, 0.0f), 1e-5f);
}

TEST(CCutoutStrip, CurvedStripMapsTheCentreLineOntoItsCurve)
{
    CCutoutStrip strip;
    // Ten floats are five x, y pairs in handle order: P0, P1, P2, P3, then the width handle.
    strip.SetHandles({0.5f, 0.0f, 0.6f, 0.25f, 0.6f, 0.75f, 0.5f, 1.0f, 0.7f, 0.0f});
    strip.UpdateStraighten();
    EXPECT_FALSE(strip.IsStraightenIdentity());
    // The curve passes its quarter handles; the centre polyline's ends are its ends.
    ExpectNear(strip.MapStraightenedToTexture(0.5f, 0.0f), SVector3(0.5f, 0.0f, 0.0f), 1e-5f);
    ExpectNear(strip.MapStraightenedToTexture(0.5f, 1.0f), SVector3(0.5f, 1.0f, 0.0f), 1e-5f);
    // The curve bulges past its quarter handles instead of running straight between them. A
    // parabola through the four points peaks at x = 0.5 + 0.1 * 4 / 3, about 0.633, whereas a
    // polyline would give exactly 0.6.
    EXPECT_GT(strip.MapStraightenedToTexture(0.5f, 0.5f).x, 0.6f);
}

TEST(CCutoutStrip, UVWarningsFollowTheLevel)
{
    // Two triangles fill a square, so marking both yields six indices; the marked list counts
    // indices, not triangles.
    const std::vector<SVector3> aPoints = {{0.1f, 0.1f, 0}, {0.9f, 0.1f, 0}, {0.9f, 0.9f, 0}, {0.1f, 0.9f, 0}};
    const std::vector<std::int32_t> anIndices = {0, 1, 2, 0, 2, 3};
    CCutoutStrip straight;
    CCutoutStrip curved;
    curved.SetHandles({0.5f, 0.0f, 0.8f, 0.25f, 0.8f, 0.75f, 0.5f, 1.0f, 0.7f, 0.0f});
    curved.UpdateStraighten();
    const struct
    {
        // Points at the strips declared above, which outlive the table.
        const CCutoutStrip* m_pStrip;
        int m_nLevel;
        std::size_t m_nMarked;
    } aCases[] = {{&straight, 0, 0}, {&straight, 1, 0}, {&straight, 2, 0}, {&straight, 3, 6}, {&curved, 2, 6}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.m_nLevel);
        std::vector<std::int32_t> anMarked;
        // The return value must agree with the list: true exactly when something was marked. The
        // straight strip is marked only at level 3, the curved one already at level 2.
        EXPECT_EQ(c.m_pStrip->FindUVWarningTriangles(aPoints, anIndices, {{0.5f, 0.5f, 0}}, c.m_nLevel, anMarked),
                  c.m_nMarked > 0);
        EXPECT_EQ(anMarked.size(), c.m_nMarked);
    }
}

// Default handles are (0.5, 0), (0.5, 0.25), (0.5, 0.75), (0.5, 1) and width (1, 0). Dragging P0
// by (0.1, 0.1) adds that to all five, or to P0 and the width handle when alone. Dragging P3 to
// (1, 0.5) turns the line by 45 degrees and scales it by 0.707, so the width offset (0.5, 0)
// becomes (0.25, -0.25). P1 moves by itself even without the alone flag.
TEST(CCutoutStrip, HandleDragsCarryTurnOrMoveTheCurve)
{
    // Handles after the drag: P0, P1, P2, P3, width handle (texture coordinates, before the update).
    const struct
    {
        const char* m_szName;
        float m_fAspect;
        int m_nHandle;
        SVector3 m_to;
        bool m_bAlone;
        std::array<SVector3, 5> m_aExpected;
    } aCases[] = {
        {"P0 carries the curve", 1.0f, 0, {0.6f, 0.1f, 0.0f}, false,
         {{{0.6f, 0.1f, 0}, {0.6f, 0.35f, 0}, {0.6f, 0.85f, 0}, {0.6f, 1.1f, 0}, {1.1f, 0.1f, 0}}}},
        {"P0 alone takes only the width handle", 1.0f, 0, {0.6f, 0.1f, 0.0f}, true,
         {{{0.6f, 0.1f, 0}, {0.5f, 0.25f, 0}, {0.5f, 0.75f, 0}, {0.5f, 1.0f, 0}, {1.1f, 0.1f, 0}}}},
        {"P3 turns and scales about P0", 1.0f, 3, {1.0f, 0.5f, 0.0f}, false,
         {{{0.5f, 0.0f, 0}, {0.625f, 0.125f, 0}, {0.875f, 0.375f, 0}, {1.0f, 0.5f, 0}, {0.75f, -0.25f, 0}}}},
        // On a texture twice as wide the turn is a right angle on screen, not in texture units.
        {"P3 turns in the shown frame", 2.0f, 3, {1.0f, 0.0f, 0.0f}, false,
         {{{0.5f, 0.0f, 0}, {0.625f, 0.0f, 0}, {0.875f, 0.0f, 0}, {1.0f, 0.0f, 0}, {0.5f, -1.0f, 0}}}},
        {"P3 alone", 1.0f, 3, {0.7f, 0.9f, 0.0f}, true,
         {{{0.5f, 0.0f, 0}, {0.5f, 0.25f, 0}, {0.5f, 0.75f, 0}, {0.7f, 0.9f, 0}, {1.0f, 0.0f, 0}}}},
        {"P1 alone", 1.0f, 1, {0.4f, 0.3f, 0.0f}, false,
         {{{0.5f, 0.0f, 0}, {0.4f, 0.3f, 0}, {0.5f, 0.75f, 0}, {0.5f, 1.0f, 0}, {1.0f, 0.0f, 0}}}},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        CCutoutStrip strip;
        // Must precede the drag, which turns in the shown frame. With aspect 2, P1's offset (0,
        // 0.25) turns into 0.25 along the shown x axis, which is 0.125 in texture units: x =
        // 0.625.
        strip.SetMaterialAspect(c.m_fAspect);
        // No update follows, since UpdateStraighten may move the width handle again and hide what
        // the drag did.
        strip.DragHandle(c.m_nHandle, c.m_to, c.m_bAlone);
        for (std::size_t i = 0; i < 5; ++i)
            ExpectNear(strip.GetHandles()[i], c.m_aExpected[i], 1e-5f);
    }
}

TEST(CCutoutStrip, LinearPutsTheQuarterPointsOnTheLineAndTheWidthAcrossIt)
{
    CCutoutStrip strip;
    strip.MakeLinear();
    // The default line keeps its ends; its width handle swings to the left of the line.
    ExpectNear(strip.GetHandles()[0], SVector3(0.5f, 0.0f, 0.0f), 1e-6f);
    ExpectNear(strip.GetHandles()[1], SVector3(0.5f, 0.25f, 0.0f), 1e-6f);
    ExpectNear(strip.GetHandles()[2], SVector3(0.5f, 0.75f, 0.0f), 1e-6f);
    ExpectNear(strip.GetHandles()[3], SVector3(0.5f, 1.0f, 0.0f), 1e-6f);
    ExpectNear(strip.GetHandles()[4], SVector3(0.0f, 0.0f, 0.0f), 1e-6f);

    CCutoutStrip curved;
    curved.SetHandles({0.2f, 0.0f, 0.9f, 0.3f, 0.1f, 0.6f, 0.6f, 0.8f, 0.5f, 0.0f});
    curved.MakeLinear();
    // P0 (0.2, 0) and P3 (0.6, 0.8) stay; a quarter of the way along is 0.2 + 0.25 * 0.4 = 0.3 and
    // 0.25 * 0.8 = 0.2.
    ExpectNear(curved.GetHandles()[1], SVector3(0.3f, 0.2f, 0.0f), 1e-6f);
    ExpectNear(curved.GetHandles()[2], SVector3(0.5f, 0.6f, 0.0f), 1e-6f);
    curved.UpdateStraighten();
    // A straight strip: the centre line is the segment itself.
    ExpectNear(curved.MapStraightenedToTexture(0.5f, 0.5f), SVector3(0.4f, 0.4f, 0.0f), 1e-4f);
    curved.Reset();
    curved.UpdateStraighten();
    EXPECT_TRUE(curved.IsStraightenIdentity());
}

TEST(CCutoutStrip, StraightenedPixelsFollowTheMappingWithTheBorderBeyond)
{
    // A 4 x 4 texture whose texels hold their column and row (row 0 at the top).
    std::vector<std::uint32_t> auiTexture(16);
    // Every texel gets its own value, so a wrong column, row or flip shows up. The border colour
    // has 0xFF in its low byte, which no texel here has.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            auiTexture[std::size_t(y * 4 + x)] = 0xFF000000u | std::uint32_t(x) << 8 | std::uint32_t(y);
    CCutoutStrip strip;
    strip.UpdateStraighten();
    // Starts at 0, which is neither a texel nor the border colour, so an unwritten pixel would
    // fail the comparison.
    std::vector<std::uint32_t> auiOut(16, 0u);
    strip.StraightenPixels(auiTexture.data(), 4, 4, auiOut.data(), 4, 4, 0xFF00FFFFu);
    EXPECT_EQ(auiOut, auiTexture);

    // Shifted right by a quarter: the right column reads beyond the texture.
    strip.SetHandles({0.75f, 0.0f, 0.75f, 0.25f, 0.75f, 0.75f, 0.75f, 1.0f, 1.25f, 0.0f});
    strip.UpdateStraighten();
    strip.StraightenPixels(auiTexture.data(), 4, 4, auiOut.data(), 4, 4, 0xFF00FFFFu);
    for (int y = 0; y < 4; ++y)
    {
        SCOPED_TRACE(y);
        // The strip now spans x from 0.25 to 1.25. Output column 0 covers 0.25 to 0.5, which is
        // texture column 1, and column 3 covers 1.0 to 1.25, outside the texture, so it takes the
        // border colour.
        EXPECT_EQ(auiOut[std::size_t(y * 4)], auiTexture[std::size_t(y * 4 + 1)]);
        EXPECT_EQ(auiOut[std::size_t(y * 4 + 3)], 0xFF00FFFFu);
    }
}
