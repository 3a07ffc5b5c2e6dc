/*
 * Tests a perspective view's drag tracking, aspect ratio and settings, and the ways its camera
 * moves without a drag: automatic motion, focus transitions, pasted views and saved cameras.
 * StepAnimation reads the time from the application's m_dTime, so a test sets the clock first and
 * then steps. It returns true as long as there was motion to work on, the step that arrives
 * included.
 */
#include "render/views/CPerspective.h"

#include "framework/SCameraView.h"
#include "framework/SMatrix4x4.h"
#include "framework/ZelDisplaySystem.h"
#include "framework/ZelGrid.h"
#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelMouseState.h"
#include "render/views/C3dCamera.h"
#include "render/views/CNavigation.h"
#include "tests/support/MatrixExpect.h"
#include "tests/support/NavigationApp.h"
#include "tests/support/VectorExpect.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// A 400 x 300 view framed on a box of side 2, so the pivot starts at the box's centre, (0, 0, 1).
class PerspectiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetAppOptionFlags(false, false, false);
        m_perspective.SetWindowSize(400, 300);
        // The box goes in before FrameScene, which is given no box and frames the stored one.
        m_perspective.SetSceneBox(SBox(SVector3(-1, -1, 0), SVector3(1, 1, 2)));
        m_perspective.FrameScene(SVector3(1, -1, 0), SVector3(0.25f, 0.25f, 1), 1.0f);
    }

    CNavigation& Navigation() { return *m_perspective.GetNavigableCamera()->GetNavigation(); }
    SMatrix4x4 CameraMatrix()
    {
        SMatrix4x4 mat;
        m_perspective.GetNavigableCamera()->GetMatrix(mat);
        return mat;
    }

    CNavigationApp m_app;
    ZelGrid m_grid;
    SCameraView m_view;
    CPerspective m_perspective{&m_grid, &m_view};
};

} // namespace

TEST(CProjection, ADragStartsPastThreePixels)
{
    ZelGrid grid;
    SCameraView view;
    CPerspective projection(&grid, &view);
    ZelMouseState mouse;
    bool bChanged = false;
    projection.OnLeftDown(10, 10, mouse, true, 0);
    // 3 pixels off on both axes is still a click.
    projection.OnMouseMove(13, 7, 3, -3, mouse, true, bChanged);
    EXPECT_FALSE(projection.IsDragging());
    EXPECT_FALSE(projection.WasDragged());
    // x is now 4 away from the press at 10. The distance counts from the press, not from the last
    // move, which was only 1.
    projection.OnMouseMove(14, 7, 1, 0, mouse, true, bChanged);
    EXPECT_TRUE(projection.IsDragging());
    EXPECT_TRUE(projection.WasDragged());
    // A middle press keeps the drag; a left press starts over.
    projection.OnMiddleDown(14, 7, mouse, true);
    EXPECT_TRUE(projection.WasDragged());
    projection.OnLeftDown(14, 7, mouse, true, 0);
    EXPECT_FALSE(projection.WasDragged());
}

TEST(CProjection, ACollapsedViewKeepsItsAspect)
{
    ZelGrid grid;
    SCameraView view;
    CPerspective projection(&grid, &view);
    projection.SetWindowSize(300, 200);
    EXPECT_FLOAT_EQ(projection.GetAspectRatio(), 1.5f);
    // Height 0 would mean a division by zero, so the ratio of 1.5 stays, while the height itself
    // is stored as 0.
    projection.SetWindowSize(300, 0);
    EXPECT_FLOAT_EQ(projection.GetAspectRatio(), 1.5f);
    EXPECT_EQ(projection.GetHeight(), 0u);
}

TEST(CProjection, SettingsWithoutABoxReadAsNoBox)
{
    CNavigationApp app;
    ZelGrid grid;
    SCameraView view;
    CPerspective projection(&grid, &view);
    ZelMasterXMLInterface xml;
    xml.NewDocument("Projection", "");
    // The text is no usable ratio, so the aspect reads as 1. The missing camera is only reported:
    // ReadXml still returns true and the message waits in the application's text.
    xml.SetChildString("m_fAspectRatio", "nan");
    EXPECT_TRUE(projection.ReadXml(xml));
    EXPECT_FALSE(projection.GetSceneBox().IsValid());
    EXPECT_FLOAT_EQ(projection.GetAspectRatio(), 1.0f);
    EXPECT_TRUE(projection.GetShowBackground());
    EXPECT_NE(app.TakeText().find("<error>Scene Graph Renderer:  Failed to find child node 'Camera'"), std::string::npos);
}

TEST_F(PerspectiveTest, AutomaticMotionMovesByTenTimesTheElapsedSeconds)
{
    m_perspective.SetAutoMotion(true, 2.0f, 0.0f, 0.0f, 0.0f);
    const SMatrix4x4 matBefore = CameraMatrix();
    m_app.m_dTime = 5.0;
    // The first step has no earlier time to measure from, so it only takes 5.0 as its start; the
    // camera stays put although the step returns true.
    EXPECT_TRUE(m_perspective.StepAnimation());
    ExpectMatrixNear(CameraMatrix(), matBefore);
    m_app.m_dTime = 5.5;
    EXPECT_TRUE(m_perspective.StepAnimation());
    // 0.5 s x 10 x 2 pixels = 10 pixels of orbit: -5 degrees about world Z.
    SMatrix4x4 matTurn;
    matTurn.RotateAxis(SVector3(0, 0, 1), -5.0f);
    ExpectVectorNear(CameraMatrix().GetAxis(0), matTurn.TransformDirection(matBefore.GetAxis(0)), 1e-4f);
    m_perspective.SetAutoMotion(false, 0, 0, 0, 0);
    EXPECT_FALSE(m_perspective.StepAnimation());
}

TEST_F(PerspectiveTest, FocusTransitionLandsOnItsTargetAfterHalfASecond)
{
    const SVector3 vecTarget(3.0f, -2.0f, 1.5f);
    const SVector3 vecStart = Navigation().GetPivot();
    m_app.m_dTime = 10.0;
    // The transition starts at the clock's value when it is requested, so the time is set before
    // this call.
    m_perspective.FocusOn(vecTarget);
    m_app.m_dTime = 10.25;
    EXPECT_TRUE(m_perspective.StepAnimation());
    // Halfway in time is halfway along the ease.
    ExpectVectorNear(Navigation().GetPivot(), (vecStart + vecTarget) * 0.5f, 1e-4f);
    m_app.m_dTime = 10.5;
    EXPECT_TRUE(m_perspective.StepAnimation());
    // Compared exactly: the last step puts the pivot on the target itself, with no rounding left
    // from the blend.
    EXPECT_EQ(Navigation().GetPivot(), vecTarget);
    // The camera faces the target.
    const SMatrix4x4 mat = CameraMatrix();
    ExpectVectorNear((-mat.GetAxis(2)).Normalized(), (vecTarget - mat.GetTranslation()).Normalized(), 1e-4f);
    EXPECT_FALSE(m_perspective.StepAnimation());
}

TEST_F(PerspectiveTest, ASecondFocusRestartsFromTheCurrentPivot)
{
    m_app.m_dTime = 1.0;
    m_perspective.FocusOn(SVector3(4, 0, 0));
    m_app.m_dTime = 1.25;
    m_perspective.StepAnimation();
    const SVector3 vecMidway = Navigation().GetPivot();
    // Called halfway through the first transition, so the new one has to start at about (2, 0,
    // 0.5), not at the old start or target.
    m_perspective.FocusOn(SVector3(0, 4, 0));
    // 0.01 s of 0.5 s is 2 percent. At constant speed y would already have moved 4 x 0.02 = 0.08,
    // past the tolerance of 0.05.
    m_app.m_dTime = 1.26;
    m_perspective.StepAnimation();
    // The ease starts slowly: a hundredth of a second in, the pivot has barely left.
    ExpectVectorNear(Navigation().GetPivot(), vecMidway, 0.05f);
    // 0.75 s after the second request, past the half second: the pivot has to stop at the target
    // and not run beyond it.
    m_app.m_dTime = 2.0;
    m_perspective.StepAnimation();
    EXPECT_EQ(Navigation().GetPivot(), SVector3(0, 4, 0));
}

TEST_F(PerspectiveTest, ViewClipboardSavedCameraAndDocumentViewPutTheCameraBack)
{
    const SMatrix4x4 matFramed = CameraMatrix();
    const SVector3 vecPivot = Navigation().GetPivot();
    m_perspective.CopyView();
    m_perspective.SaveCamera();
    EXPECT_TRUE(m_perspective.HasCopiedView());
    EXPECT_TRUE(m_perspective.HasSavedCamera());

    m_app.m_input = Held(1, 0, 0);
    bool bChanged = false;
    m_perspective.OnMouseMove(40, 0, 40, 25, ZelMouseState(), true, bChanged);
    EXPECT_TRUE(bChanged);
    m_perspective.RestoreSavedCamera();
    ExpectMatrixNear(CameraMatrix(), matFramed, 1e-4f);

    // Moved again, so that the paste has to bring the copied view and not the current one.
    m_perspective.OnMouseMove(40, 0, -30, 10, ZelMouseState(), true, bChanged);
    ZelGrid grid;
    SCameraView view;
    CPerspective other(&grid, &view);
    // Nothing is passed over from the first view, so the copied view must be shared between
    // perspectives.
    other.PasteView();
    SMatrix4x4 matOther;
    other.GetNavigableCamera()->GetMatrix(matOther);
    ExpectMatrixNear(matOther, matFramed, 1e-4f);
    ExpectVectorNear(other.GetNavigableCamera()->GetNavigation()->GetPivot(), vecPivot);
    EXPECT_GT(m_app.m_nRedraws, 0);
}

TEST_F(PerspectiveTest, SettingsRoundTripTheCameraAndTheSavedCamera)
{
    // Saved before the orbit, so the settings carry two different cameras and a mix-up would show.
    m_perspective.SaveCamera();
    const SMatrix4x4 matSaved = CameraMatrix();
    m_app.m_input = Held(1, 0, 0);
    bool bChanged = false;
    m_perspective.OnMouseMove(40, 0, 40, 25, ZelMouseState(), true, bChanged);
    m_app.m_input = SNavigationInput();
    const SMatrix4x4 matNow = CameraMatrix();

    ZelMasterXMLInterface xml;
    xml.NewDocument("Projection", "");
    m_perspective.WriteXml(xml);
    ZelMasterXMLInterface read;
    ASSERT_TRUE(read.LoadFromString(xml.SaveToString()));
    ZelGrid grid;
    SCameraView view;
    CPerspective copy(&grid, &view);
    EXPECT_TRUE(copy.ReadXml(read));
    EXPECT_TRUE(copy.HasDocumentView());
    EXPECT_TRUE(copy.HasSavedCamera());
    EXPECT_EQ(copy.GetSceneBox(), m_perspective.GetSceneBox());
    SMatrix4x4 matCopy;
    copy.GetNavigableCamera()->GetMatrix(matCopy);
    ExpectMatrixNear(matCopy, matNow, 1e-4f);
    copy.RestoreSavedCamera();
    copy.GetNavigableCamera()->GetMatrix(matCopy);
    ExpectMatrixNear(matCopy, matSaved, 1e-4f);
    // The copy now stands at the saved camera; the document view brings back the camera as it was
    // read.
    copy.RestoreDocumentView();
    copy.GetNavigableCamera()->GetMatrix(matCopy);
    ExpectMatrixNear(matCopy, matNow, 1e-4f);
    EXPECT_EQ(m_app.TakeText(), "");
}
