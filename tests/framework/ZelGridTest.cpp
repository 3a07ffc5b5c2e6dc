/*
 * Checks ZelGrid's view, zoom, snapping, grid lines and XML storage through plain calls.
 * Pixel-based results depend on SetMapSize and the view together, since both set how many world
 * units a pixel covers. Mouse zooming is played as BeginZoom, UpdateZoom and EndZoom, in that
 * order.
 */
#include "framework/ZelGrid.h"

#include "framework/ZelMasterXMLInterface.h"

#include <gtest/gtest.h>

#include <cmath>

using SRect = ZelGrid::SRect;

TEST(ZelGrid, StartsAtFiftyAndResetsToTen)
{
    ZelGrid grid;
    EXPECT_EQ(grid.GetView(), (SRect{-50.0f, -50.0f, 50.0f, 50.0f}));
    grid.ResetView();
    EXPECT_EQ(grid.GetView(), (SRect{-10.0f, -10.0f, 10.0f, 10.0f}));
}

TEST(ZelGrid, ZoomStopsAtTheThresholdAboutTheSameCentre)
{
    ZelGrid grid;
    grid.SetMapSize(100, 100);
    // The requested box is 0.5 wide around 1.25. The grid accepts it but widens it to 1.002 around
    // the same centre, so left plus right stays 2 x 1.25 = 2.5.
    EXPECT_TRUE(grid.ApplyView({1.0f, 1.0f, 1.5f, 1.5f}));
    EXPECT_NEAR(grid.GetView().Width(), 1.002f, 1e-5f);
    EXPECT_NEAR(grid.GetView().m_fLeft + grid.GetView().m_fRight, 2.5f, 1e-5f);
    // A box with its right edge left of its left edge is refused, and so is one with a NaN edge.
    EXPECT_FALSE(grid.ApplyView({2.0f, 0.0f, 1.0f, 1.0f}));
    EXPECT_FALSE(grid.ApplyView({0.0f, 0.0f, NAN, 1.0f}));
}

TEST(ZelGrid, ZoomBoxUnderTenPixelsRestoresTheViewBefore)
{
    struct SCase
    {
        float m_fWidth;
        bool m_bRestored;
    };
    for (const SCase& c : {SCase{9.0f, true}, SCase{10.0f, false}})
    {
        SCOPED_TRACE(c.m_fWidth);
        ZelGrid grid;
        grid.SetMapSize(200, 200);
        const SRect before = grid.GetView();
        // Moves the view off its starting value, so that going back to the view at BeginZoom can
        // be told from going back to the initial one.
        grid.Zoom(0.0f, -50.0f);
        const SRect zoomed = grid.GetView();
        grid.BeginZoom(20.0f, 20.0f, ZelGrid::ZoomBox);
        // The box is 100 pixels high in both cases, so the width alone decides: 9 restores, 10
        // zooms.
        grid.UpdateZoom(20.0f + c.m_fWidth, 120.0f);
        grid.EndZoom(nullptr);
        EXPECT_EQ(grid.GetZoomMode(), ZelGrid::ZoomNone);
        if (c.m_bRestored)
        {
            EXPECT_EQ(grid.GetView(), zoomed);
        }
        else
        {
            EXPECT_NE(grid.GetView(), zoomed);
        }
        EXPECT_NE(grid.GetView(), before);
    }
}

TEST(ZelGrid, SnapsToHalvesAwayFromZero)
{
    ZelGrid grid;
    grid.SetMapSize(100, 100);
    grid.SetView({-1.0f, -1.0f, 1.0f, 1.0f});
    grid.SetTranslationSnap(true, 0.5f);
    float x = 0.0f;
    float y = 0.0f;
    // 100 pixels cover 2 units, so pixel 87 lies at 87 x 0.02 - 1 = 0.74. That is 1.48 steps of
    // 0.5 and rounds to one step.
    grid.ScreenToWorld(87.0f, 50.0f, x, y); // 0.74
    grid.GetSnappedMouse(x, y, false);
    EXPECT_FLOAT_EQ(x, 0.5f);
    // This is exactly -1.5 steps, and the tie goes to -2 steps, which is -1.0.
    grid.ScreenToWorld(12.5f, 50.0f, x, y); // -0.75
    grid.GetSnappedMouse(x, y, false);
    EXPECT_FLOAT_EQ(x, -1.0f);
    // x holds the snapped -1.0 here, yet -0.75 comes back: the grid remembers the position from
    // ScreenToWorld and, with true, returns it unsnapped.
    grid.GetSnappedMouse(x, y, true);
    EXPECT_FLOAT_EQ(x, -0.75f);
}

TEST(ZelGrid, GridStartsInsideTheViewAndShowsOnlyWhenWideEnough)
{
    // A line exactly on a positive edge is passed over, while one on a negative edge counts.
    EXPECT_EQ(ZelGrid::FirstGridPosition(2.0f, 1.0f), 3.0f);
    EXPECT_EQ(ZelGrid::FirstGridPosition(-2.0f, 1.0f), -2.0f);
    EXPECT_EQ(ZelGrid::FirstGridPosition(-2.5f, 1.0f), -2.0f);
    ZelGrid grid;
    grid.SetMapSize(300, 300);
    // 300 pixels over 400 units leave 0.75 pixel per unit, too dense to show; over 100 units it is
    // 3 pixels.
    grid.SetView({-200.0f, -200.0f, 200.0f, 200.0f});
    EXPECT_FALSE(grid.IsGridVisible());
    grid.SetView({-50.0f, -50.0f, 50.0f, 50.0f});
    EXPECT_TRUE(grid.IsGridVisible());
}

TEST(ZelGrid, WritesAndReadsEverySetting)
{
    ZelGrid grid;
    grid.SetMapSize(640, 480);
    grid.ShowRect({-3.0f, -2.0f, 5.0f, 4.0f});
    grid.SetSpacing(4);
    grid.SetTranslationSnap(true, 0.25f);
    grid.SetRotationSnap(true, 30.0f);
    grid.SetGridStyle(ZelGrid::GridCrosses);
    grid.SetClipPlanes(-7.0f, 9.0f);
    const float afColor[4] = {0.1f, 0.2f, 0.3f, 1.0f};
    grid.SetGridColor(afColor);
    ZelMasterXMLInterface xml;
    xml.NewDocument("Grid", "");
    ASSERT_TRUE(grid.WriteXml(xml));
    // Writing may leave the position deeper in the document, so reading starts again from the
    // root.
    xml.GoToRoot();
    ZelGrid read;
    ASSERT_TRUE(read.ReadXml(xml));
    EXPECT_EQ(read.GetView(), grid.GetView());
    EXPECT_EQ(read.GetTarget(), grid.GetTarget());
    EXPECT_EQ(read.GetOriginal(), grid.GetOriginal());
    EXPECT_EQ(read.GetSpacing(), 4);
    EXPECT_EQ(read.GetGridDensity(), grid.GetGridDensity());
    EXPECT_EQ(read.GetGridStyle(), ZelGrid::GridCrosses);
    bool bOn = false;
    float fValue = 0.0f;
    read.GetTranslationSnap(bOn, fValue);
    EXPECT_TRUE(bOn);
    EXPECT_EQ(fValue, 0.25f);
    read.GetRotationSnap(bOn, fValue);
    EXPECT_EQ(fValue, 30.0f);
    float fNear = 0.0f;
    float fFar = 0.0f;
    read.GetClipPlanes(fNear, fFar);
    EXPECT_EQ(fNear, -7.0f);
    EXPECT_EQ(fFar, 9.0f);
    EXPECT_FLOAT_EQ(read.GetGridColor()[2], 0.3f);
    int nWidth = 0;
    int nHeight = 0;
    read.GetMapSize(nWidth, nHeight);
    EXPECT_EQ(nWidth, 640);
}
