/*
 * Tests the projections that look through a scene camera or a tree camera, mostly without drawing
 * anything: each case sets up an application, a grid and a view record, hands the projection a
 * camera and reads back numbers, names or return values. The scene camera cases follow camera
 * properties through LayoutFrame to a viewport, ortho bounds and two mask rectangles, and an XML
 * round trip back to the same camera. The CCamera cases cover input refused by the camera's mode,
 * a camera that is removed and an index that finds nothing. The application object comes first in
 * each test because cameras are looked up through it.
 */
#include "render/views/CSceneCameraProjection.h"

#include "framework/SCameraView.h"
#include "framework/ZelGrid.h"
#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelMouseState.h"
#include "framework/ZelProperty.h"
#include "model/CTreeModel.h"
#include "render/views/C3dCamera.h"
#include "render/views/CCamera.h"
#include "scene/helpers/CSceneCamera.h"
#include "tests/support/NavigationApp.h"

#include <gtest/gtest.h>

namespace
{

// The application with a tree model open.
class CModelApp : public CNavigationApp
{
public:
    // Hands out the same model whatever bFlag says, so a projection that looks up a camera by
    // index searches the cameras the test itself created.
    CTreeModel* GetActiveTreeModel(bool bFlag) override { return &m_model; }
    CTreeModel m_model;
};

// Arguments follow the array order: minimum x, minimum y, maximum x, maximum y. The last two are
// edges, not a width and height.
void ExpectRect(const CProjection::SMaskRect& rect, float fMinX, float fMinY, float fMaxX, float fMaxY)
{
    EXPECT_FLOAT_EQ(rect.m_afRect[0], fMinX);
    EXPECT_FLOAT_EQ(rect.m_afRect[1], fMinY);
    EXPECT_FLOAT_EQ(rect.m_afRect[2], fMaxX);
    EXPECT_FLOAT_EQ(rect.m_afRect[3], fMaxY);
}

} // namespace

TEST(CSceneCameraProjection, AWideCameraIsLetterboxedAboveAndBelow)
{
    CModelApp app;
    CSceneCamera* pCamera = app.m_model.CreateSceneCamera();
    pCamera->GetCameraProperty(CSceneCamera::CP_TYPE)->SetInt(CSceneCamera::kPerspective);
    pCamera->GetCameraProperty(CSceneCamera::CP_RENDER_RESOLUTION)->SetInt(5);
    pCamera->GetCameraProperty(CSceneCamera::CP_RENDER_WIDTH)->SetInt(800);
    pCamera->GetCameraProperty(CSceneCamera::CP_RENDER_HEIGHT)->SetInt(400);
    pCamera->Refresh();
    // Checked with ASSERT because the layout numbers below follow from it: 800 / 400 = 2, so a
    // frame 400 wide is 400 / 2 = 200 high.
    ASSERT_FLOAT_EQ(pCamera->GetAspectRatio(), 2.0f);
    ZelGrid grid;
    SCameraView view;
    CSceneCameraProjection projection(&grid, &view);
    projection.SetSceneCamera(pCamera);
    projection.SetWindowSize(400, 400);
    // The origin is not zero so that the test can tell offsets apart. The spare height is 400 -
    // 200 = 200, half of it goes below the frame, and the frame starts at 20 + 100 = 120.
    const int anViewport[4] = {10, 20, 400, 400};
    const CSceneCameraProjection::SFrameLayout layout = projection.LayoutFrame(anViewport);
    EXPECT_EQ(layout.m_anViewport[0], 10);
    EXPECT_EQ(layout.m_anViewport[1], 120);
    EXPECT_EQ(layout.m_anViewport[2], 400);
    EXPECT_EQ(layout.m_anViewport[3], 200);
    // Masks are measured from the viewport's corner, not the window's: the origin 10, 20 does not
    // show up in them. They cover rows 0 to 100 and 300 to 400, leaving the 200 rows of the frame.
    ExpectRect(projection.GetMaskA(), 0, 0, 400, 100);
    ExpectRect(projection.GetMaskB(), 0, 300, 400, 400);

    // Offscreen rendering keeps its viewport.
    view.m_bFixedViewport = true;
    // The projection holds a pointer to the view, so the flag set after construction counts at the
    // next LayoutFrame. Origin and height come back as passed in, 20 and 400.
    const CSceneCameraProjection::SFrameLayout fixed = projection.LayoutFrame(anViewport);
    EXPECT_EQ(fixed.m_anViewport[1], 20);
    EXPECT_EQ(fixed.m_anViewport[3], 400);
}

TEST(CSceneCameraProjection, AnOrthographicCameraFillsTheMiddleOfASquareView)
{
    CModelApp app;
    CSceneCamera* pCamera = app.m_model.CreateSceneCamera();
    pCamera->GetCameraProperty(CSceneCamera::CP_TYPE)->SetInt(CSceneCamera::kOrthographic);
    pCamera->GetCameraProperty(CSceneCamera::CP_WIDTH)->SetReal(4.0);
    pCamera->GetCameraProperty(CSceneCamera::CP_HEIGHT)->SetReal(2.0);
    pCamera->Refresh();
    ZelGrid grid;
    SCameraView view;
    CSceneCameraProjection projection(&grid, &view);
    projection.SetSceneCamera(pCamera);
    projection.SetWindowSize(400, 400);
    const int anViewport[4] = {0, 0, 400, 400};
    const CSceneCameraProjection::SFrameLayout layout = projection.LayoutFrame(anViewport);
    // The width of 4 units spans the 400 pixels, which gives 100 pixels a unit, so the height also
    // has to span 4 units: -1 to 3 around the middle of a camera that reaches from 0 to 2.
    EXPECT_DOUBLE_EQ(layout.m_adOrtho[0], -2.0);
    EXPECT_DOUBLE_EQ(layout.m_adOrtho[1], 2.0);
    EXPECT_DOUBLE_EQ(layout.m_adOrtho[2], -1.0);
    EXPECT_DOUBLE_EQ(layout.m_adOrtho[3], 3.0);
    // One unit is left over on either side, 100 pixels each. Here the first mask is the one with
    // the high rows, the reverse of the perspective case.
    ExpectRect(projection.GetMaskA(), 0, 300, 400, 400);
    ExpectRect(projection.GetMaskB(), 0, 0, 400, 100);
}

TEST(CSceneCameraProjection, TheCameraTravelsAsItsIndexInTheModel)
{
    CModelApp app;
    app.m_model.CreateSceneCamera();
    // The second camera is the one under test: with the first, an index that was lost and read as
    // 0 would still find the right camera.
    CSceneCamera* pSecond = app.m_model.CreateSceneCamera();
    pSecond->SetName(QStringLiteral("Second"));
    ZelGrid grid;
    SCameraView view;
    CSceneCameraProjection projection(&grid, &view);
    EXPECT_EQ(projection.GetName(), QStringLiteral("Camera Projection (ERROR: no camera)"));
    projection.SetSceneCamera(pSecond);
    ZelMasterXMLInterface xml;
    xml.NewDocument("Projection", "");
    projection.WriteXml(xml);
    CSceneCameraProjection copy(&grid, &view);
    // The copy gets no SetSceneCamera call, so the camera it returns must come from the index in
    // the document and the open model.
    EXPECT_TRUE(copy.ReadXml(xml));
    EXPECT_EQ(copy.GetSceneCamera(), pSecond);
    EXPECT_EQ(copy.GetName(), QStringLiteral("Second"));
    EXPECT_TRUE(copy.IsSceneCameraView());
    // Looking through a scene camera never moves it.
    EXPECT_FALSE(copy.OnMouseWheel(0, 0, 120, ZelMouseState(), true));
}

TEST(CCamera, AFrozenOrLockedCameraTakesNoInputButKeepsItsName)
{
    CNavigationApp app;
    ZelGrid grid;
    SCameraView view;
    C3dCamera camera;
    camera.SetName(QStringLiteral("Tree camera"));
    CCamera projection(&grid, &view, &camera);
    EXPECT_EQ(projection.GetName(), QStringLiteral("Tree camera"));
    app.m_input = Held(1, 0, 0);
    for (int nMode : {C3dCamera::kFrozen, C3dCamera::kLocked})
    {
        SCOPED_TRACE(nMode);
        camera.GetCameraProperty(C3dCamera::CP_FROZEN)->SetInt(nMode);
        const SVector3 vecBefore = camera.GetTranslation();
        bool bChanged = false;
        EXPECT_FALSE(projection.OnLeftDown(5, 5, ZelMouseState(), true, 0));
        EXPECT_FALSE(projection.OnMouseMove(45, 5, 40, 0, ZelMouseState(), true, bChanged));
        EXPECT_FALSE(projection.OnMouseWheel(45, 5, 120, ZelMouseState(), true));
        // The box is set while the camera refuses to move, so the FrameScene after it has
        // something to frame and the unchanged translation is due to the mode.
        projection.SetSceneBox(SBox(SVector3(0, 0, 0), SVector3(9, 9, 9)));
        projection.FrameScene(SVector3(1, 0, 0), SVector3(0, 0, 1), 1.0f);
        EXPECT_EQ(camera.GetTranslation(), vecBefore);
    }
    camera.GetCameraProperty(C3dCamera::CP_FROZEN)->SetInt(C3dCamera::kNormal);
    // The counterpart to the loop: back in normal mode, framing does move the camera, with no new
    // box set in between.
    projection.FrameScene(SVector3(1, -1, 0), SVector3(0.25f, 0.25f, 1), 1.0f);
    EXPECT_FALSE(camera.GetTranslation() == SVector3());
    // The camera object itself is still alive here. The notice alone makes the projection let go
    // of it and fall back to the name for no camera.
    projection.ObjectRemoved(&camera);
    EXPECT_EQ(projection.GetName(), QStringLiteral("No camera specified"));
}

TEST(CCamera, AnIndexThatNoLongerResolvesIsReportedOnce)
{
    CModelApp app;
    ZelGrid grid;
    SCameraView view;
    CCamera projection(&grid, &view, nullptr);
    ZelMasterXMLInterface xml;
    xml.NewDocument("Projection", "");
    xml.SetChildInt("Camera_Index", 3);
    // Reading succeeds although the model has no cameras: the index is only taken in here, and
    // whether it leads to a camera shows in ResolveCamera.
    EXPECT_TRUE(projection.ReadXml(xml));
    projection.ResolveCamera();
    projection.ResolveCamera();
    const std::string strText = app.TakeText();
    const std::string strMessage = "camera 3 of the document is missing";
    // Must be an ASSERT: if the message were absent, find would give npos, npos + 1 wraps to 0,
    // and the check for a second message would pass for the wrong reason.
    ASSERT_NE(strText.find(strMessage), std::string::npos);
    EXPECT_EQ(strText.find(strMessage, strText.find(strMessage) + 1), std::string::npos);
    EXPECT_EQ(projection.GetCamera(), nullptr);
    EXPECT_EQ(projection.GetName(), QStringLiteral("No camera specified"));

    ZelMasterXMLInterface none;
    none.NewDocument("Projection", "");
    EXPECT_FALSE(projection.ReadXml(none));
}
