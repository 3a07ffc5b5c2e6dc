/*
 * Checks how plane views map the grid to the world, how deep they clip, and what mouse and wheel
 * events do to the grid behind them. A plane keeps its pan and zoom in the ZelGrid it was given,
 * so the wheel and pan tests repeat the gesture as a direct call on a copy of the grid and expect
 * equal views. Buttons, keys and scheme come from the application object, which has to be filled
 * before an event is sent.
 */
#include "render/views/COrthoProjection.h"

#include "framework/SCameraView.h"
#include "framework/ZelDisplaySystem.h"
#include "framework/ZelGrid.h"
#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelMouseState.h"
#include "render/views/CXYPlane.h"
#include "render/views/CXZPlane.h"
#include "render/views/CYZPlane.h"
#include "tests/support/NavigationApp.h"
#include "tests/support/VectorExpect.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>

namespace
{

// A plane view of 200 x 100 pixels over the grid the display system makes for it.
class OrthoProjectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetAppOptionFlags(false, false, false);
        m_grid.ResetView();
        m_grid.SetDensity(1.0f);
        m_grid.SetSpacing(10);
        m_grid.SetMapSize(100, 100);
        m_grid.UpdateAspect();
        m_pPlane = std::make_unique<CXYPlane>(&m_grid, &m_view);
        // 200 pixels across and 100 up give easy fractions: pixel 50 is a quarter of the width,
        // pixel 20 a fifth of the height.
        m_pPlane->SetWindowSize(200, 100);
    }
    void TearDown() override { SetAppOptionFlags(false, false, false); }

    // A left drag from one pixel to another with the input held.
    void LeftDrag(int nX0, int nY0, int nX1, int nY1, const SNavigationInput& input = Held(1, 0, 0))
    {
        m_app.m_input = input;
        ZelMouseState mouse;
        bool bChanged = false;
        m_pPlane->OnLeftDown(nX0, nY0, mouse, true, 0);
        m_pPlane->SetMousePosition(nX1, nY1);
        m_pPlane->OnMouseMove(nX1, nY1, nX1 - nX0, nY1 - nY0, mouse, true, bChanged);
        // The button is let go before OnLeftUp, as it is when a real release arrives.
        m_app.m_input = SNavigationInput();
        m_pPlane->OnLeftUp(nX1, nY1, mouse, true);
    }

    CNavigationApp m_app;
    ZelGrid m_grid;
    SCameraView m_view;
    std::unique_ptr<COrthoProjection> m_pPlane;
};

} // namespace

TEST(COrthoProjection, PlanesMapGridAxesOntoWorldAxes)
{
    ZelGrid grid;
    SCameraView view;
    struct SPlaneCase
    {
        std::unique_ptr<COrthoProjection> m_pPlane;
        int m_nType;
        const char* m_pName;
        SVector3 m_vecMapped;
    };
    // Three different numbers make a swapped axis show. The depth lands on the plane's normal: z
    // for xy, y for xz, x for yz.
    SPlaneCase aCases[] = {
        {std::make_unique<CXYPlane>(&grid, &view), 1, "xy plane", SVector3(1, 2, 3)},
        {std::make_unique<CXZPlane>(&grid, &view), 2, "xz plane", SVector3(1, 3, 2)},
        {std::make_unique<CYZPlane>(&grid, &view), 3, "yz plane", SVector3(3, 1, 2)},
    };
    for (SPlaneCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pName);
        EXPECT_EQ(c.m_pPlane->GetType(), c.m_nType);
        EXPECT_EQ(c.m_pPlane->GetName(), QString::fromLatin1(c.m_pName));
        // Grid (1, 2) at depth 3.
        ExpectVectorNear(c.m_pPlane->GridToWorld(1.0f, 2.0f, 3.0f), c.m_vecMapped);
    }
}

TEST(COrthoProjection, ClipDepthFollowsTheSceneBoxAlongTheNormal)
{
    ZelGrid grid;
    SCameraView view;
    CXYPlane xy(&grid, &view);
    CXZPlane xz(&grid, &view);
    xy.SetSceneBox(SBox(SVector3(0, 0, -1), SVector3(1, 5, 3)));
    // 12 is 4 x 3, the box's farthest reach from zero along z. The xz plane looks along y, where
    // the reach is 5, and gets 4 x 5 = 20.
    EXPECT_FLOAT_EQ(xy.GetClipDepth(), 12.0f);
    float fNear = 0.0f;
    float fFar = 0.0f;
    // The grid receives the depth as planes at equal distances on both sides of zero. They are
    // read before the xz plane, which works on the same grid, gets its box.
    grid.GetClipPlanes(fNear, fFar);
    EXPECT_FLOAT_EQ(fNear, -12.0f);
    EXPECT_FLOAT_EQ(fFar, 12.0f);
    xz.SetSceneBox(SBox(SVector3(0, 0, -1), SVector3(1, 5, 3)));
    EXPECT_FLOAT_EQ(xz.GetClipDepth(), 20.0f);
    xy.SetSceneBox(SBox(SVector3(0, 0, 0), SVector3(0, 0, 0)));
    EXPECT_FLOAT_EQ(xy.GetClipDepth(), 0.0f);
    // An empty scene gives a flat volume, not an infinite one.
    xy.SetSceneBox(SBox());
    EXPECT_FLOAT_EQ(xy.GetClipDepth(), 0.0f);
}

TEST_F(OrthoProjectionTest, SelectionBoxReportsItsCornersAndTheCrossingFlag)
{
    struct SDragCase
    {
        const char* m_pName;
        int m_anFrom[2];
        int m_anTo[2];
        bool m_bCrossing;
    };
    // Pixel rows count upwards, so 80 to 20 is a drag down. The four drags span the same rectangle
    // from different corners; only the one to the right and down selects without crossing.
    const SDragCase aCases[] = {
        {"right and down", {50, 80}, {150, 20}, false},
        {"right and up", {50, 20}, {150, 80}, true},
        {"left and down", {150, 80}, {50, 20}, true},
        {"left and up", {150, 20}, {50, 80}, true},
    };
    const ZelGrid::SRect view = m_grid.GetView();
    for (const SDragCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pName);
        LeftDrag(c.m_anFrom[0], c.m_anFrom[1], c.m_anTo[0], c.m_anTo[1]);
        SBox box;
        bool bCrossing = false;
        ASSERT_TRUE(m_pPlane->GetSelectionBox(box, bCrossing));
        EXPECT_EQ(bCrossing, c.m_bCrossing);
        const float fX0 = view.m_fLeft + view.Width() * 50.0f / 200.0f;
        const float fX1 = view.m_fLeft + view.Width() * 150.0f / 200.0f;
        const float fY0 = view.m_fBottom + view.Height() * 20.0f / 100.0f;
        const float fY1 = view.m_fBottom + view.Height() * 80.0f / 100.0f;
        // The corners come out sorted into min and max whichever way the drag went, and the box is
        // unlimited along the normal.
        ExpectVectorNear(box.m_vecMin, SVector3(fX0, fY0, -FLT_MAX), 1e-4f);
        ExpectVectorNear(box.m_vecMax, SVector3(fX1, fY1, FLT_MAX), 1e-4f);
        EXPECT_EQ(m_grid.GetZoomMode(), ZelGrid::ZoomNone);
    }
}

TEST_F(OrthoProjectionTest, AClickWithoutDragSelectsNothing)
{
    // 3 pixels on each axis is still a click; a drag starts at 4.
    LeftDrag(50, 50, 53, 47);
    SBox box;
    bool bCrossing = false;
    EXPECT_FALSE(m_pPlane->GetSelectionBox(box, bCrossing));
    EXPECT_EQ(m_grid.GetZoomMode(), ZelGrid::ZoomNone);
}

TEST_F(OrthoProjectionTest, ShiftDragsAZoomBoxButNotWithinThreePixels)
{
    const SNavigationInput shift = Held(1, 0, 0, false, false, true);
    const ZelGrid::SRect before = m_grid.GetView();
    // A 3 x 3 box under shift is dropped and the view stays exactly equal; the 100 x 60 box after
    // it zooms in, so the view narrows.
    LeftDrag(50, 50, 53, 53, shift);
    EXPECT_EQ(m_grid.GetView(), before);
    LeftDrag(50, 20, 150, 80, shift);
    EXPECT_LT(m_grid.GetView().Width(), before.Width());
    SBox box;
    bool bCrossing = false;
    EXPECT_FALSE(m_pPlane->GetSelectionBox(box, bCrossing));
}

TEST_F(OrthoProjectionTest, WheelZoomsAboutHalfTheDeltaAndAlternateSchemesTurnItAround)
{
    struct SWheelCase
    {
        const char* m_pName;
        int m_nScheme;
        bool m_bReverse;
        int m_nDelta;
        float m_fPixels;
    };
    // Pixels are the delta halved as an integer, so -1 gives 0. The other schemes and the reverse
    // flag each flip the sign: max reversed flips twice and ends at +60, default reversed turns
    // -60 into +60.
    const SWheelCase aCases[] = {
        {"default", SNavigationInput::kSchemeDefault, false, 120, 60.0f},
        {"one unit", SNavigationInput::kSchemeDefault, false, -1, 0.0f},
        {"maya", SNavigationInput::kSchemeMaya, false, 120, -60.0f},
        {"max reversed", SNavigationInput::kSchemeMax, true, 120, 60.0f},
        {"default reversed", SNavigationInput::kSchemeDefault, true, -120, 60.0f},
    };
    for (const SWheelCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pName);
        // Copied anew in each case, because the zooms add up over the loop.
        ZelGrid expected(m_grid);
        expected.Zoom(0.0f, c.m_fPixels);
        m_app.m_input.m_nScheme = c.m_nScheme;
        SetAppOptionFlags(false, false, c.m_bReverse);
        EXPECT_TRUE(m_pPlane->OnMouseWheel(10, 10, c.m_nDelta, ZelMouseState(), true));
        EXPECT_EQ(m_grid.GetView(), expected.GetView());
        SetAppOptionFlags(false, false, false);
        m_app.m_input = SNavigationInput();
    }
}

TEST_F(OrthoProjectionTest, MiddleDragPansTheGrid)
{
    ZelGrid expected(m_grid);
    // The drag from (50, 50) to (70, 40) should reach the grid as its plain pixel delta.
    expected.Pan(20.0f, -10.0f);
    m_app.m_input = Held(0, 1, 0);
    bool bChanged = false;
    ZelMouseState mouse;
    m_pPlane->OnMiddleDown(50, 50, mouse, true);
    EXPECT_TRUE(m_pPlane->OnMouseMove(70, 40, 20, -10, mouse, true, bChanged));
    EXPECT_TRUE(bChanged);
    EXPECT_EQ(m_grid.GetView(), expected.GetView());
}

TEST_F(OrthoProjectionTest, SavedCameraBringsTheGridBackAndTravelsWithTheSettings)
{
    m_pPlane->SaveCamera();
    const ZelGrid::SRect saved = m_grid.GetView();
    m_grid.Pan(30.0f, 12.0f);
    m_grid.Zoom(0.0f, 40.0f);
    // With an unchanged view the restore below would pass without doing anything.
    ASSERT_FALSE(m_grid.GetView() == saved);

    ZelMasterXMLInterface xml;
    xml.NewDocument("Projection", "");
    m_pPlane->WriteXml(xml);
    ZelMasterXMLInterface read;
    ASSERT_TRUE(read.LoadFromString(xml.SaveToString()));
    // A second plane on the same grid: restoring through it moves the grid the test looks at. It
    // starts with no saved camera, so the one it has afterwards came from the XML.
    CXYPlane copy(&m_grid, &m_view);
    EXPECT_FALSE(copy.HasSavedCamera());
    EXPECT_TRUE(copy.ReadXml(read));
    ASSERT_TRUE(copy.HasSavedCamera());
    copy.RestoreSavedCamera();
    EXPECT_EQ(m_grid.GetView(), saved);

    // An undo step leaves the saved camera out.
    m_app.m_bApplyingUndo = true;
    ZelMasterXMLInterface undo;
    undo.NewDocument("Projection", "");
    m_pPlane->WriteXml(undo);
    // The plane still has its saved camera; the application's undo flag alone keeps the node out
    // of the text.
    EXPECT_EQ(undo.SaveToString().find("SavedCamera"), std::string::npos);
}
