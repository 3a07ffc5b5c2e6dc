/*
 * Tests dragging objects in the plane of the screen, from Begin through Move to Reset, with
 * hand-built view records in place of a live window. ProjectToWindow turns the object's position
 * into pixels before and after each move, so the tests compare pointer travel with what a user
 * would see. Undo steps are counted through the application object, which therefore has to exist
 * before the drag starts.
 */
#include "render/views/SScreenSpaceTranslation.h"

#include "framework/SCameraView.h"
#include "framework/SMatrix4x4.h"
#include "render/views/C3dCamera.h"
#include "render/views/CDemoCamera.h"
#include "render/views/ViewUnprojection.h"
#include "tests/support/NavigationApp.h"
#include "tests/support/VectorExpect.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// The view records the four kinds of view leave behind, built as their set-up builds them.
SCameraView PerspectiveView()
{
    C3dCamera camera;
    camera.FrameBox(SBox(SVector3(-1, -1, 0), SVector3(1, 1, 2)), SVector3(1, -1, 0), SVector3(0.25f, 0.25f, 1), 1.0f);
    SCameraView view;
    camera.FillViewRecord(view);
    // Has to match the 400 by 300 viewport the test sets later, or a pixel would not be the same
    // size in both directions.
    const float fAspect = 400.0f / 300.0f;
    // The field of view is in degrees and spans the full height, hence the half angle: 90 degrees
    // would give 1 / tan(45) = 1, and the x scale 1 / (4 / 3) = 0.75.
    const float f = 1.0f / std::tan(view.m_fFieldOfView * 0.5f * 3.14159265f / 180.0f);
    SMatrix4x4& p = view.m_matProjection;
    p = SMatrix4x4();
    p.m_afData[0] = f / fAspect;
    p.m_afData[5] = f;
    p.m_afData[10] = (view.m_fFar + view.m_fNear) / (view.m_fNear - view.m_fFar);
    p.m_afData[11] = -1.0f;
    p.m_afData[14] = 2.0f * view.m_fFar * view.m_fNear / (view.m_fNear - view.m_fFar);
    p.m_afData[15] = 0.0f;
    // Comes after both matrices are filled, since the values derived from them are refreshed here.
    view.UpdateFromMatrices();
    return view;
}

SCameraView PlaneView(int nPlane)
{
    SCameraView view;
    // 16 units over 400 pixels and 12 over 300 both make 0.04 units a pixel, so a 40 pixel drag is
    // 1.6 units.
    view.m_matProjection.Ortho(-8.0f, 8.0f, -6.0f, 6.0f, -20.0f, 20.0f);
    if (nPlane >= 2)
        view.m_matView.RotateAxis(SVector3(1, 0, 0), -90.0f);
    if (nPlane == 3)
        view.m_matView.RotateAxis(SVector3(0, 0, 1), -90.0f);
    view.UpdateFromMatrices();
    return view;
}

} // namespace

TEST(SScreenSpaceTranslation, TheObjectStaysUnderThePointerInEveryViewType)
{
    struct SViewCase
    {
        const char* m_pName;
        SCameraView m_view;
    };
    SViewCase aCases[] = {
        {"perspective", PerspectiveView()},
        {"xy plane", PlaneView(1)},
        {"xz plane", PlaneView(2)},
        {"yz plane", PlaneView(3)},
    };
    for (SViewCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pName);
        // A new application for each view, so the undo list starts empty and the count of one
        // below belongs to this drag.
        CNavigationApp app;
        SCameraView& view = c.m_view;
        const int anViewport[4] = {0, 0, 400, 300};
        std::copy(anViewport, anViewport + 4, view.m_anViewport);
        CDemoCamera object;
        object.SetTranslation(SVector3(0.3f, -0.2f, 0.9f));
        double adPress[3] = {};
        ASSERT_TRUE(ProjectToWindow(view, object.GetTranslation(), adPress));

        SScreenSpaceTranslation drag;
        // The pointer sits on whole pixels while the object need not: in the xy view x = 0.3 lands
        // at 207.5 and the press at 208. The drag must keep that half pixel, which is why the
        // checks below start from adPress and not from nX.
        const int nX = int(std::lround(adPress[0]));
        const int nY = int(std::lround(adPress[1]));
        drag.Begin(view, nX, nY, float(adPress[2]), {&object});
        ASSERT_TRUE(drag.m_bActive);
        EXPECT_TRUE(app.m_astrUndo.empty());

        // Within the drag threshold nothing moves and nothing is recorded.
        const SVector3 vecStart = object.GetTranslation();
        drag.Move(view, nX + 2, nY - 3);
        EXPECT_EQ(object.GetTranslation(), vecStart);
        EXPECT_TRUE(app.m_astrUndo.empty());

        for (int nStep = 1; nStep <= 3; ++nStep)
        {
            // Positions are measured from the press, not from the last move, and the threshold is
            // not taken off: the first step shows the full 40 and 25 pixels.
            drag.Move(view, nX + 40 * nStep, nY + 25 * nStep);
            double adNow[3] = {};
            ASSERT_TRUE(ProjectToWindow(view, object.GetTranslation(), adNow));
            // The object keeps its offset from the pointer, to a fraction of a pixel.
            EXPECT_NEAR(adNow[0], adPress[0] + 40 * nStep, 0.01);
            EXPECT_NEAR(adNow[1], adPress[1] + 25 * nStep, 0.01);
            // In the plane through the picked point that faces the viewer.
            EXPECT_NEAR((object.GetTranslation() - drag.m_vecAnchor).Dot(view.m_vDirection), 0.0f, 1e-3f);
        }
        EXPECT_TRUE(drag.m_bMoved);
        // Three moves share one undo step. The size is asserted first because the next line reads
        // element 0.
        ASSERT_EQ(app.m_astrUndo.size(), 1u);
        EXPECT_EQ(app.m_astrUndo[0], "screen space translation");
        drag.Reset();
        EXPECT_FALSE(drag.m_bActive);
        EXPECT_TRUE(drag.m_vecEntries.empty());
    }
}

TEST(SScreenSpaceTranslation, OneUndoStepPerObjectAndNoneForAPointThatCannotBeUnprojected)
{
    CNavigationApp app;
    SCameraView view = PlaneView(1);
    const int anViewport[4] = {0, 0, 400, 300};
    std::copy(anViewport, anViewport + 4, view.m_anViewport);
    CDemoCamera first;
    CDemoCamera second;
    second.SetTranslation(SVector3(1, 1, 0));
    SScreenSpaceTranslation drag;
    drag.Begin(view, 200, 150, 0.5f, {&first, &second});
    drag.Move(view, 260, 150);
    drag.Move(view, 280, 170);
    // Two objects and two moves give two steps, so the count follows the objects and not the
    // moves.
    EXPECT_EQ(app.m_astrUndo.size(), 2u);
    ExpectVectorNear(second.GetTranslation() - first.GetTranslation(), SVector3(1, 1, 0));

    // A singular view cannot be unprojected: nothing starts.
    SCameraView broken = view;
    // Clears the double-precision array only, on a copy. With a projection of zeros there is no
    // inverse, so Begin cannot find the picked point and must not keep the object it was given
    // either.
    std::fill(std::begin(broken.m_adProjection), std::end(broken.m_adProjection), 0.0);
    SScreenSpaceTranslation none;
    none.Begin(broken, 10, 10, 0.5f, {&first});
    EXPECT_FALSE(none.m_bActive);
    EXPECT_TRUE(none.m_vecEntries.empty());
}
