/*
 * Checks the arithmetic behind editing a four-cornered UV area: dragging corners, moving the whole
 * area, testing a point for a hit, and converting between UV and widget pixels. The drag and move
 * functions change a Corners array in place, so the tests hand them a copy of a start shape and
 * compare the result within a tolerance. Box drags take pixel positions, so their test fits an
 * SView first, converts to pixels, drags, and converts back to UV.
 */
#include "assets/UvAreaDrag.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace UvAreaDrag;

// The corner indices in the tests rely on this order: 0 at the origin, 1 along u, 2 opposite 0,
// and 3 along v.
const Corners kUnit = {SPoint{0, 0}, SPoint{1, 0}, SPoint{1, 1}, SPoint{0, 1}};

void ExpectCorners(const Corners& actual, const Corners& expected, const char* szCase)
{
    for (std::size_t i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(actual[i].u, expected[i].u, 1e-4f) << szCase << " corner " << i;
        EXPECT_NEAR(actual[i].v, expected[i].v, 1e-4f) << szCase << " corner " << i;
    }
}

TEST(UvAreaDragTest, CornerDragsByMode)
{
    struct SCase
    {
        const char* m_szName;
        Corners m_start;
        int m_nCorner;
        SPoint m_to;
        EEditMode m_eMode;
        bool m_bClamp;
        Corners m_expected;
    };
    const Corners small = {SPoint{0.2f, 0.2f}, SPoint{0.6f, 0.2f}, SPoint{0.6f, 0.5f}, SPoint{0.2f, 0.5f}};
    // Vertical keeps an upright rectangle: the opposite corner stays and each neighbour takes one
    // coordinate of the target. Unit corner 1 dragged to (0.8, 0.2) gives corner 0 the new v and
    // corner 2 the new u. Free moves the dragged corner alone. Clamping limits each coordinate to
    // 0..1, so (1.5, -0.5) lands on (1, 0).
    const SCase aCases[] = {
        {"vertical 1", kUnit, 1, {0.8f, 0.2f}, Vertical, true, {SPoint{0, 0.2f}, {0.8f, 0.2f}, {0.8f, 1}, {0, 1}}},
        {"vertical 0", small, 0, {0.1f, 0.1f}, Vertical, true, {SPoint{0.1f, 0.1f}, {0.6f, 0.1f}, {0.6f, 0.5f}, {0.1f, 0.5f}}},
        {"vertical 2", small, 2, {0.9f, 0.7f}, Vertical, true, {SPoint{0.2f, 0.2f}, {0.9f, 0.2f}, {0.9f, 0.7f}, {0.2f, 0.7f}}},
        {"vertical 3", small, 3, {0.3f, 0.9f}, Vertical, true, {SPoint{0.3f, 0.2f}, {0.6f, 0.2f}, {0.6f, 0.9f}, {0.3f, 0.9f}}},
        {"vertical clamped", kUnit, 2, {1.5f, 0.5f}, Vertical, true, {SPoint{0, 0}, {1, 0}, {1, 0.5f}, {0, 0.5f}}},
        {"vertical unclamped", kUnit, 2, {1.5f, 0.5f}, Vertical, false, {SPoint{0, 0}, {1.5f, 0}, {1.5f, 0.5f}, {0, 0.5f}}},
        {"free", kUnit, 3, {0.2f, 0.7f}, Free, true, {SPoint{0, 0}, {1, 0}, {1, 1}, {0.2f, 0.7f}}},
        {"free clamped", kUnit, 1, {1.5f, -0.5f}, Free, true, {SPoint{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
    };
    for (const SCase& c : aCases)
    {
        Corners corners = c.m_start;
        DragCorner(corners, c.m_nCorner, c.m_to, c.m_eMode, c.m_bClamp);
        ExpectCorners(corners, c.m_expected, c.m_szName);
    }
}

TEST(UvAreaDragTest, MovesStopAtTheEdgesWhenClamped)
{
    struct SCase
    {
        float m_du, m_dv;
        bool m_bClamp;
        // The shift that should really happen, which clamping can make smaller than the requested
        // one.
        float m_fShiftU, m_fShiftV;
    };
    const Corners area = {SPoint{0.2f, 0.2f}, SPoint{0.6f, 0.2f}, SPoint{0.6f, 0.5f}, SPoint{0.2f, 0.5f}};
    // Clamping shortens the shift per axis instead of squashing the shape. The area spans u 0.2 to
    // 0.6, so 0.9 becomes 0.4 and -0.5 becomes -0.2; v ends at 0.5, so 0.8 becomes 0.5.
    const SCase aCases[] = {{0.1f, 0.1f, true, 0.1f, 0.1f}, {0.9f, 0.0f, true, 0.4f, 0.0f},
                            {-0.5f, -0.5f, true, -0.2f, -0.2f}, {0.0f, 0.8f, true, 0.0f, 0.5f},
                            {0.9f, -0.5f, false, 0.9f, -0.5f}};
    for (const SCase& c : aCases)
    {
        Corners corners = area;
        Move(corners, c.m_du, c.m_dv, c.m_bClamp);
        for (std::size_t i = 0; i < 4; ++i)
        {
            EXPECT_NEAR(corners[i].u, area[i].u + c.m_fShiftU, 1e-5f) << c.m_du;
            EXPECT_NEAR(corners[i].v, area[i].v + c.m_fShiftV, 1e-5f) << c.m_dv;
        }
    }
    // Coordinates of exactly 0 or 1 still count as inside, and one corner beyond is enough to
    // leave.
    EXPECT_FALSE(LeavesUnitSquare(kUnit));
    Corners wide = kUnit;
    wide[1].u = 1.2f;
    EXPECT_TRUE(LeavesUnitSquare(wide));
}

TEST(UvAreaDragTest, BoxCornersTurnAndScaleTheBoxOnScreen)
{
    // A square texture in a square widget: pixels are UV times 100.
    SView view;
    Fit(view, 100, 100, 256, 256);
    auto toPixels = [&view](Corners c) {
        for (SPoint& p : c)
            p = view.ToPixels(p);
        return c;
    };
    auto toUv = [&view](Corners c) {
        for (SPoint& p : c)
            p = view.ToUv(p);
        return c;
    };
    Corners pixels = toPixels(kUnit);
    DragBoxCorner(pixels, 2, view.ToPixels({0.5f, 0.5f}));
    ExpectCorners(toUv(pixels), {SPoint{0, 0}, {0.5f, 0}, {0.5f, 0.5f}, {0, 0.5f}}, "box 2 half");

    pixels = toPixels(kUnit);
    DragBoxCorner(pixels, 2, view.ToPixels({0.0f, 1.4142135f}));
    // The diagonal keeps its length but turns from 45 to 90 degrees, so the box turns by 45
    // degrees about corner 0 and its unit sides end at (h, h) and (-h, h).
    const float h = std::sqrt(0.5f);
    ExpectCorners(toUv(pixels), {SPoint{0, 0}, {h, h}, {0, 1.4142135f}, {-h, h}}, "box 2 turned");

    pixels = toPixels(kUnit);
    // Corner 1 sets the direction and length of its own side; the other side turns with it but
    // keeps its length. Here (1, 0) becomes (0, 2), a quarter turn, so corner 3 goes from (0, 1)
    // to (-1, 0) and corner 2 is the sum of both, (-1, 2).
    DragBoxCorner(pixels, 1, view.ToPixels({0.0f, 2.0f}));
    ExpectCorners(toUv(pixels), {SPoint{0, 0}, {0, 2}, {-1, 2}, {-1, 0}}, "box 1 turned");

    pixels = toPixels(kUnit);
    DragBoxCorner(pixels, 3, view.ToPixels({0.0f, 0.5f}));
    ExpectCorners(toUv(pixels), {SPoint{0, 0}, {1, 0}, {1, 0.5f}, {0, 0.5f}}, "box 3 shorter");
}

TEST(UvAreaDragTest, ViewFitsZoomsAboutTheCentreAndLimitsThePan)
{
    SView view;
    // A texture twice as wide as high in a square widget: the square shows half as high.
    Fit(view, 200, 200, 512, 256);
    EXPECT_FLOAT_EQ(view.m_fx, 1.0f);
    EXPECT_FLOAT_EQ(view.m_fy, 0.5f);
    const SPoint centre = view.ToUv({100, 100});
    EXPECT_NEAR(centre.u, 0.5f, 1e-5f);
    EXPECT_NEAR(centre.v, 0.5f, 1e-5f);
    Zoom(view, 1.0f);
    EXPECT_FLOAT_EQ(view.m_fZoom, 2.0f);
    const SPoint after = view.ToUv({100, 100});
    EXPECT_NEAR(after.u, 0.5f, 1e-5f);
    EXPECT_NEAR(after.v, 0.5f, 1e-5f);
    // A large step down stops at zoom 1, where the pan is 0 as well.
    Zoom(view, -5.0f);
    EXPECT_FLOAT_EQ(view.m_fZoom, 1.0f);
    EXPECT_FLOAT_EQ(view.m_fPanX, 0.0f);
    EXPECT_FLOAT_EQ(view.m_fPanY, 0.0f);
    // At zoom 1 there is no room to pan, so the offset must be pulled back to 0.
    view.m_fPanX = 0.3f;
    LimitPan(view);
    EXPECT_FLOAT_EQ(view.m_fPanX, 0.0f);
}
} // namespace

namespace
{
TEST(UvAreaDragTest, PointsInsideTheAreaHitIt)
{
    const UvAreaDrag::Corners turned = {UvAreaDrag::SPoint{0.5f, 0.0f}, {1.0f, 0.5f}, {0.5f, 1.0f}, {0.0f, 0.5f}};
    struct SCase
    {
        UvAreaDrag::SPoint m_q;
        bool m_bInside;
    };
    // The diamond's bounding box is the whole unit square, so the two outside points fail only
    // against its slanted edges.
    const SCase aCases[] = {{{0.5f, 0.5f}, true}, {{0.2f, 0.5f}, true}, {{0.9f, 0.5f}, true}, {{0.1f, 0.1f}, false},
                            {{0.9f, 0.9f}, false}};
    for (const SCase& c : aCases)
        EXPECT_EQ(UvAreaDrag::Contains(turned, c.m_q), c.m_bInside) << c.m_q.u << ", " << c.m_q.v;
}
} // namespace
