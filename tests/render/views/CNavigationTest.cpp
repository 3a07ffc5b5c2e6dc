/*
 * Drives a C3dCamera with drags, wheel notches, mode switches and scaling, then checks where its
 * CNavigation leaves the pivot and the camera. Buttons, keys and the wheel scheme reach the camera
 * through the application object, so they are put there before the call that reads them. Most
 * tests first frame a box of side 2, because the distance and the pan step follow from its longest
 * side.
 */
#include "render/views/CNavigation.h"

#include "framework/SMatrix4x4.h"
#include "framework/ZelDisplaySystem.h"
#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelMouseState.h"
#include "framework/ZelProperty.h"
#include "render/views/C3dCamera.h"
#include "tests/support/MatrixExpect.h"
#include "tests/support/NavigationApp.h"
#include "tests/support/VectorExpect.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// A camera framed on a box, as the display system's zoom-all leaves it.
class NavigationTest : public ::testing::Test
{
protected:
    // The second flag turns rotation around and the third the wheel. They are set through a free
    // function and not a member, so they are cleared on both sides of a test.
    void SetUp() override { SetAppOptionFlags(false, false, false); }
    void TearDown() override { SetAppOptionFlags(false, false, false); }

    void SetMode(int nMode)
    {
        m_camera.GetCameraProperty(C3dCamera::CP_NAVIGATION_TYPE)->SetInt(nMode);
        m_camera.Refresh();
    }

    void Frame(const SBox& box)
    {
        m_camera.FrameBox(box, SVector3(1.0f, -1.0f, 0.0f), SVector3(0.25f, 0.25f, 1.0f), 1.0f);
    }

    // A drag of (dx, dy) with the buttons and keys held.
    void Drag(const SNavigationInput& input, float fDeltaX, float fDeltaY)
    {
        // OnMove gets an empty mouse state, so the held buttons must be in the application before
        // it runs. They are cleared afterwards so that the next call starts with nothing held.
        m_app.m_input = input;
        m_camera.OnMove(ZelMouseState(), fDeltaX, fDeltaY);
        m_app.m_input = SNavigationInput();
    }

    SMatrix4x4 CameraMatrix()
    {
        SMatrix4x4 mat;
        m_camera.GetMatrix(mat);
        return mat;
    }

    float Distance() { return (m_camera.GetNavigation()->GetPivot() - m_camera.GetTranslation()).Length(); }

    CNavigationApp m_app;
    C3dCamera m_camera;
};

// Side 2 and centre (0, 0, 1): the expected distances, scales and pivots below come from these
// numbers.
const SBox kUnitBox(SVector3(-1.0f, -1.0f, 0.0f), SVector3(1.0f, 1.0f, 2.0f));

} // namespace

TEST_F(NavigationTest, FramingPlacesTheCameraTwiceTheLongestSideFromThePivot)
{
    Frame(kUnitBox);
    EXPECT_NEAR(Distance(), 4.0f, 1e-4f);
    EXPECT_FLOAT_EQ(m_camera.GetNavigation()->GetTranslationScale(), 0.02f);
    // Half a degree a pixel, so the 10-pixel drags in the next tests turn the view by 5 degrees.
    EXPECT_FLOAT_EQ(m_camera.GetNavigation()->GetRotationScale(), 0.5f);
    ExpectVectorNear(m_camera.GetNavigation()->GetPivot(), SVector3(0.0f, 0.0f, 1.0f));
    // It looks at the pivot.
    const SMatrix4x4 mat = CameraMatrix();
    // The camera looks along its negative Z axis, hence the sign.
    ExpectVectorNear((-mat.GetAxis(2)).Normalized(),
                     (m_camera.GetNavigation()->GetPivot() - mat.GetTranslation()).Normalized(), 1e-4f);
}

TEST_F(NavigationTest, StandardOrbitTurnsAboutWorldZAndKeepsTheDistance)
{
    Frame(kUnitBox);
    const SMatrix4x4 matBefore = CameraMatrix();
    const float fDistance = Distance();
    Drag(Held(1, 0, 0), 10.0f, 0.0f);
    const SMatrix4x4 matAfter = CameraMatrix();
    SMatrix4x4 matTurn;
    matTurn.RotateAxis(SVector3(0.0f, 0.0f, 1.0f), -5.0f);
    // All three axes are compared, so a turn that also tilted or rolled the camera would show.
    for (int nAxis = 0; nAxis < 3; ++nAxis)
        ExpectVectorNear(matAfter.GetAxis(nAxis), matTurn.TransformDirection(matBefore.GetAxis(nAxis)), 1e-4f);
    EXPECT_NEAR(Distance(), fDistance, 1e-4f);
}

TEST_F(NavigationTest, ReverseRotatingTurnsTheOtherWay)
{
    Frame(kUnitBox);
    const SMatrix4x4 matBefore = CameraMatrix();
    SetAppOptionFlags(false, true, false);
    Drag(Held(1, 0, 0), 10.0f, 0.0f);
    SMatrix4x4 matTurn;
    matTurn.RotateAxis(SVector3(0.0f, 0.0f, 1.0f), 5.0f);
    ExpectVectorNear(CameraMatrix().GetAxis(0), matTurn.TransformDirection(matBefore.GetAxis(0)), 1e-4f);
}

TEST_F(NavigationTest, DollyStopsShortOfThePivot)
{
    Frame(kUnitBox);
    // 20000 pixels in all, far more than the 4 units need, so the loop ends against the limit: a
    // thousandth of the longest side, 0.001 x 2 = 0.002. At a distance of zero there would be no
    // direction to look in.
    for (int i = 0; i < 200; ++i)
        Drag(Held(1, 1, 0), 0.0f, -100.0f);
    EXPECT_NEAR(Distance(), 0.001f * 2.0f, 1e-6f);
}

TEST_F(NavigationTest, WheelNotchChangesTheDistanceByTwelvePercent)
{
    struct SWheelCase
    {
        const char* m_pName;
        int m_nScheme;
        bool m_bReverse;
        float m_fFactor;
    };
    // In the default scheme a positive notch moves away, 4 to 4.48; in the other two it moves
    // closer, 4 to 3.52. The reverse flag swaps one factor for the other.
    const SWheelCase aCases[] = {
        {"default", SNavigationInput::kSchemeDefault, false, 1.12f},
        {"default reversed", SNavigationInput::kSchemeDefault, true, 0.88f},
        {"maya", SNavigationInput::kSchemeMaya, false, 0.88f},
        {"max", SNavigationInput::kSchemeMax, false, 0.88f},
        {"max reversed", SNavigationInput::kSchemeMax, true, 1.12f},
    };
    for (const SWheelCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pName);
        // Reframing puts the distance back to 4, so the factors of earlier cases do not pile up.
        Frame(kUnitBox);
        SetAppOptionFlags(false, false, c.m_bReverse);
        m_app.m_input.m_nScheme = c.m_nScheme;
        const float fBefore = Distance();
        m_camera.OnWheel(ZelMouseState(), 120);
        EXPECT_NEAR(Distance() / fBefore, c.m_fFactor, 1e-4f);
        SetAppOptionFlags(false, false, false);
        m_app.m_input = SNavigationInput();
    }
}

TEST_F(NavigationTest, StandardPanMovesThePivotAgainstTheDragAndTravelerWithIt)
{
    Frame(kUnitBox);
    const SVector3 vecRight = CameraMatrix().GetAxis(0);
    const SVector3 vecPivot = m_camera.GetNavigation()->GetPivot();
    Drag(Held(0, 1, 0), 10.0f, 0.0f);
    const float fAlong = (m_camera.GetNavigation()->GetPivot() - vecPivot).Dot(vecRight);
    EXPECT_LT(fAlong, 0.0f);

    SetMode(CNavigation::kTraveler);
    const SVector3 vecPosition = m_camera.GetTranslation();
    const SVector3 vecTravelerRight = CameraMatrix().GetAxis(0);
    Drag(Held(0, 1, 0), 10.0f, 0.0f);
    // Same drag, opposite sign: standard mode moves the pivot to the left, traveler carries the
    // camera itself to the right.
    EXPECT_GT((m_camera.GetTranslation() - vecPosition).Dot(vecTravelerRight), 0.0f);
}

TEST_F(NavigationTest, PanningStopsWithAZeroExtentFromADocument)
{
    ZelMasterXMLInterface xml;
    xml.NewDocument("Camera", "");
    // The pan step is scaled by the longest extent, so zero gives no step whatever the drag. It
    // comes from XML because Frame would set the extent from its box.
    xml.SetChildFloat("m_fLongestExtent", 0.0f);
    xml.SetChildFloat("m_vecPivot_2", 1.0f);
    m_camera.ReadExtraXml(xml);
    m_camera.SetTranslation(SVector3(0.0f, -5.0f, 1.0f));
    m_camera.GetNavigation()->Apply();
    const SVector3 vecPivot = m_camera.GetNavigation()->GetPivot();
    Drag(Held(0, 1, 0), 30.0f, 20.0f);
    ExpectVectorNear(m_camera.GetNavigation()->GetPivot(), vecPivot);
}

TEST_F(NavigationTest, TravelerWalksLevelUnlessShiftIsHeld)
{
    Frame(kUnitBox);
    SetMode(CNavigation::kTraveler);
    // Look somewhat downwards first.
    Drag(Held(1, 1, 0), 0.0f, -40.0f);
    // The tilt matters: with a level view both walks would keep the height and the test could not
    // tell them apart.
    const float fHeight = m_camera.GetTranslation().z;
    Drag(Held(1, 0, 0), 0.0f, 50.0f);
    EXPECT_NEAR(m_camera.GetTranslation().z, fHeight, 1e-4f);
    // The sixth argument is shift, which lets the walk follow the tilted view.
    Drag(Held(1, 0, 0, false, false, true), 0.0f, 50.0f);
    EXPECT_GT(std::fabs(m_camera.GetTranslation().z - fHeight), 1e-3f);
}

TEST_F(NavigationTest, SwitchingModesKeepsThePivotAndThePlacement)
{
    Frame(kUnitBox);
    const SVector3 vecPivot = m_camera.GetNavigation()->GetPivot();
    const SVector3 vecPosition = m_camera.GetTranslation();
    SetMode(CNavigation::kTraveler);
    EXPECT_EQ(m_camera.GetNavigation()->GetType(), CNavigation::kTraveler);
    EXPECT_FLOAT_EQ(m_camera.GetNavigation()->GetRotationScale(), 0.25f);
    // 0.0075 x the extent 2 = 0.015, so the extent from framing has to survive the switch.
    EXPECT_FLOAT_EQ(m_camera.GetNavigation()->GetTranslationScale(), 0.0075f * 2.0f);
    SetMode(CNavigation::kStandard);
    ExpectVectorNear(m_camera.GetNavigation()->GetPivot(), vecPivot, 1e-4f);
    ExpectVectorNear(m_camera.GetTranslation(), vecPosition, 1e-4f);
}

TEST_F(NavigationTest, SwitchingFromTrackballToStandardRemovesRoll)
{
    Frame(kUnitBox);
    SetMode(CNavigation::kTrackball);
    for (int i = 0; i < 6; ++i)
    {
        // Turns about different axes do not commute, so alternating sideways and vertical drags
        // leaves a tilt behind.
        Drag(Held(1, 0, 0), 25.0f, 0.0f);
        Drag(Held(1, 0, 0), 0.0f, 25.0f);
    }
    // Trackball turns build up roll: the right axis leaves the ground plane.
    EXPECT_GT(std::fabs(CameraMatrix().GetAxis(0).z), 1e-3f);
    SetMode(CNavigation::kStandard);
    const SMatrix4x4 mat = CameraMatrix();
    // Standard mode keeps world Z up, so its right axis lies in the ground plane.
    EXPECT_NEAR(mat.GetAxis(0).z, 0.0f, 1e-5f);
    ExpectVectorNear((-mat.GetAxis(2)).Normalized(),
                     (m_camera.GetNavigation()->GetPivot() - mat.GetTranslation()).Normalized(), 1e-4f);
}

TEST_F(NavigationTest, ForcedRotateAndPanMoveTheStandardCameraOnly)
{
    Frame(kUnitBox);
    ZelMouseState mouse;
    // No button is held in the application; the flag in the mouse state has to turn the camera by
    // itself.
    mouse.SetForceRotate(true);
    const SMatrix4x4 matBefore = CameraMatrix();
    EXPECT_TRUE(m_camera.OnMove(mouse, 4.0f, 0.0f));
    EXPECT_FALSE(CameraMatrix() == matBefore);

    SetMode(CNavigation::kTrackball);
    const SMatrix4x4 matTrackball = CameraMatrix();
    EXPECT_FALSE(m_camera.OnMove(mouse, 4.0f, 0.0f));
    ExpectMatrixNear(CameraMatrix(), matTrackball);
}

TEST_F(NavigationTest, ScalingMovesPivotAndCameraWithTheScene)
{
    Frame(kUnitBox);
    const SVector3 vecPivot = m_camera.GetNavigation()->GetPivot();
    const SVector3 vecPosition = m_camera.GetTranslation();
    m_camera.Scale(2.0f);
    // Scaling is about the world origin: the pivot goes from (0, 0, 1) to (0, 0, 2) and the
    // distance from 4 to 8.
    ExpectVectorNear(m_camera.GetNavigation()->GetPivot(), vecPivot * 2.0f, 1e-4f);
    ExpectVectorNear(m_camera.GetTranslation(), vecPosition * 2.0f, 1e-4f);
}
