/*
 * Exercises a camera through the calls an application makes: wheel and drag input, framing a box,
 * filling a view record, writing and reading XML, and copying another camera's navigation.
 * Settings go in through the camera's property objects, and Refresh follows where a changed
 * navigation type or projection has to take hold before the next step. Tests that feed input or
 * read reported text first create a CNavigationApp, whose m_input stands for the buttons and
 * modifiers held. Results are read back from properties, matrices and the navigation object, so
 * the tests also check that these agree with each other.
 */
#include "render/views/C3dCamera.h"

#include "framework/SCameraView.h"
#include "framework/SMatrix4x4.h"
#include "framework/ZelDisplaySystem.h"
#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelMouseState.h"
#include "framework/ZelProperty.h"
#include "render/views/CDemoCamera.h"
#include "render/views/CNavigation.h"
#include "tests/support/MatrixExpect.h"
#include "tests/support/NavigationApp.h"
#include "tests/support/VectorExpect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

float FieldOfView(C3dCamera& camera)
{
    return camera.GetCameraProperty(C3dCamera::CP_FIELD_OF_VIEW)->GetFloat();
}

// The camera's view of a box: the largest extent of its corners on the screen, as a fraction of the
// view's half height, for a square view of the camera's field of view.
float ScreenExtent(C3dCamera& camera, const SBox& box)
{
    SCameraView view;
    camera.FillViewRecord(view);
    // The field of view is in degrees and covers the full angle, so half of it goes into the
    // tangent: 45 degrees gives tan(22.5°), about 0.414.
    const float fTan = std::tan(view.m_fFieldOfView * 0.5f * 3.14159265f / 180.0f);
    float fExtent = 0.0f;
    for (int nCorner = 0; nCorner < 8; ++nCorner)
    {
        // The three low bits of the index choose between the minimum and maximum of x, y and z:
        // corner 5, binary 101, takes the maximum x, the minimum y and the maximum z.
        const SVector3 vecCorner((nCorner & 1) ? box.m_vecMax.x : box.m_vecMin.x,
                                 (nCorner & 2) ? box.m_vecMax.y : box.m_vecMin.y,
                                 (nCorner & 4) ? box.m_vecMax.z : box.m_vecMin.z);
        const SVector3 vecEye = view.m_matView.TransformPoint(vecCorner);
        // The view looks down negative z. A corner level with the eye would divide by zero below,
        // and one behind it would flip its sign, so the extent means something only when this
        // holds for all eight corners.
        EXPECT_LT(vecEye.z, 0.0f);
        // Perspective division, scaled so that 1 is the edge of the view: a point 1 unit off the
        // axis and 4 units away at 45 degrees lands at 1 / (4 * 0.414), about 0.6.
        fExtent = std::max({fExtent, std::fabs(vecEye.x / (-vecEye.z * fTan)), std::fabs(vecEye.y / (-vecEye.z * fTan))});
    }
    return fExtent;
}

} // namespace

TEST(C3dCamera, FieldOfViewZoomStepsWithTheModifiers)
{
    struct SZoomCase
    {
        const char* m_pName;
        SNavigationInput m_input;
        bool m_bReverse;
        float m_fChange;
    };
    // One wheel notch of 120 changes the angle by 4.8 degrees. Alt multiplies that by four and
    // ctrl divides it by four, so both together cancel out; the reverse option flips the sign.
    // From 45 degrees, alt ends at 64.2 and the reversed case at 40.2.
    const SZoomCase aCases[] = {
        {"plain", Held(0, 0, 0), false, 4.8f},
        {"alt", Held(0, 0, 0, true), false, 19.2f},
        {"ctrl", Held(0, 0, 0, false, true), false, 1.2f},
        {"alt and ctrl", Held(0, 0, 0, true, true), false, 4.8f},
        {"reversed", Held(0, 0, 0), true, -4.8f},
    };
    for (const SZoomCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pName);
        // A new app and camera for each case make every zoom start from 45 degrees instead of
        // adding to the last one.
        CNavigationApp app;
        app.m_input = c.m_input;
        SetAppOptionFlags(false, false, c.m_bReverse);
        C3dCamera camera;
        camera.GetCameraProperty(C3dCamera::CP_ZOOM_MODE)->SetInt(C3dCamera::kZoomByFieldOfView);
        // Zooming by field of view must leave the camera where it stands, so the matrix is
        // compared exactly, with no tolerance.
        const SMatrix4x4 matBefore = [&] { SMatrix4x4 m; camera.GetMatrix(m); return m; }();
        camera.OnWheel(ZelMouseState(), 120);
        EXPECT_NEAR(FieldOfView(camera), 45.0f + c.m_fChange, 1e-4f);
        SMatrix4x4 matAfter;
        camera.GetMatrix(matAfter);
        EXPECT_EQ(matAfter, matBefore);
        // The option flags outlive the camera and the app of this case, so they are cleared before
        // the next case or test runs.
        SetAppOptionFlags(false, false, false);
    }
}

TEST(C3dCamera, FieldOfViewZoomByDragNeedsBothKindsAndStaysInRange)
{
    CNavigationApp app;
    C3dCamera camera;
    camera.GetCameraProperty(C3dCamera::CP_ZOOM_MODE)->SetInt(C3dCamera::kZoomByFieldOfView);
    // Left + middle: both navigation kinds, so the drag zooms the field of view.
    app.m_input = Held(1, 1, 0);
    // The drag changes the angle by one degree per unit here: 45 - 10 = 35.
    camera.OnMove(ZelMouseState(), 0.0f, -10.0f);
    EXPECT_NEAR(FieldOfView(camera), 35.0f, 1e-4f);
    // Unclamped, this would give 35 - 1000 = -965 degrees. The lower limit stays just above zero,
    // since a zero angle has a zero tangent and no usable projection.
    camera.OnMove(ZelMouseState(), 0.0f, -1000.0f);
    EXPECT_FLOAT_EQ(FieldOfView(camera), 0.001f);
    camera.OnMove(ZelMouseState(), 0.0f, 5000.0f);
    EXPECT_FLOAT_EQ(FieldOfView(camera), C3dCamera::kfMaxFieldOfView);
}

TEST(C3dCamera, FrameBoxFillsTheViewForBoxesOfEveryShape)
{
    CNavigationApp app;
    // A plain cube, a tiny one, a huge one, a wide flat box, and a tall thin one away from the
    // origin: a fixed distance or an assumed center would fail on some of them.
    const SBox aBoxes[] = {
        SBox(SVector3(-1, -1, 0), SVector3(1, 1, 2)),
        SBox(SVector3(-0.01f, -0.01f, 0), SVector3(0.01f, 0.01f, 0.02f)),
        SBox(SVector3(-50, -50, 0), SVector3(50, 50, 100)),
        SBox(SVector3(-5, -0.5f, 0), SVector3(5, 0.5f, 1)),
        SBox(SVector3(10, 20, 0), SVector3(11, 21, 30)),
    };
    for (int nMode : {CNavigation::kStandard, CNavigation::kTrackball, CNavigation::kTraveler})
    {
        for (const SBox& box : aBoxes)
        {
            SCOPED_TRACE(testing::Message() << "mode " << nMode << " box " << box.m_vecMax.x);
            C3dCamera camera;
            camera.GetCameraProperty(C3dCamera::CP_NAVIGATION_TYPE)->SetInt(nMode);
            camera.Refresh();
            camera.FrameBox(box, SVector3(1, -1, 0), SVector3(0.25f, 0.25f, 1), 1.0f);
            const float fExtent = ScreenExtent(camera, box);
            // The lower bound catches a camera placed too far away, which the upper bound alone
            // would let through.
            EXPECT_GT(fExtent, 0.3f);
            // Twice the longest side away: a cube seen across its diagonal reaches a little past the edge.
            EXPECT_LT(fExtent, 1.2f);
        }
    }
}

TEST(C3dCamera, FillViewRecordHoldsTheWorldMatrixAndItsInverse)
{
    C3dCamera camera;
    camera.SetTranslation(SVector3(1.0f, 2.0f, 3.0f));
    // Rotation and translation together make the inverse more than a transpose or a negated
    // offset, so a shortcut in either matrix shows up.
    camera.SetRotation(SVector3(0.0f, 0.0f, 1.0f), 30.0f);
    camera.GetCameraProperty(C3dCamera::CP_FIELD_OF_VIEW)->SetReal(60.0);
    SCameraView view;
    camera.FillViewRecord(view);
    SMatrix4x4 matWorld;
    camera.ComputeWorldMatrix(matWorld);
    ExpectMatrixNear(view.m_matInverseView, matWorld);
    SMatrix4x4 matProduct;
    view.m_matView.Multiply(matProduct, view.m_matInverseView);
    // A default-constructed matrix serves as the identity here; the tolerance covers rounding in
    // the inverse and the product.
    ExpectMatrixNear(matProduct, SMatrix4x4(), 1e-5f);
    EXPECT_FLOAT_EQ(view.m_fFieldOfView, 60.0f);
}

TEST(C3dCamera, DocumentRoundTripRestoresModeScalesAndPlacement)
{
    CNavigationApp app;
    C3dCamera camera;
    // The box's longest side is 2, the extent expected back from the copy at the end.
    camera.FrameBox(SBox(SVector3(-1, -1, 0), SVector3(1, 1, 2)), SVector3(1, -1, 0), SVector3(0.25f, 0.25f, 1), 1.0f);
    camera.GetCameraProperty(C3dCamera::CP_NAVIGATION_TYPE)->SetInt(CNavigation::kTrackball);
    camera.GetCameraProperty(C3dCamera::CP_TRANSLATION_SCALE)->SetReal(2.5);
    camera.GetCameraProperty(C3dCamera::CP_ROTATION_SCALE)->SetReal(0.75);
    camera.Refresh();

    ZelMasterXMLInterface xml;
    xml.NewDocument("Camera", "");
    camera.WriteExtraXml(xml);
    camera.WriteCameraXml(xml);
    ZelMasterXMLInterface read;
    // Going through the string form tests the numbers as text, which is why the matrices are
    // compared with a tolerance.
    ASSERT_TRUE(read.LoadFromString(xml.SaveToString()));

    // The copy is not refreshed after reading: the two read calls alone must restore its
    // navigation type, scales and placement.
    C3dCamera copy;
    copy.ReadExtraXml(read);
    copy.ReadCameraXml(read);
    EXPECT_EQ(copy.GetNavigation()->GetType(), CNavigation::kTrackball);
    EXPECT_FLOAT_EQ(copy.GetCameraProperty(C3dCamera::CP_TRANSLATION_SCALE)->GetFloat(), 2.5f);
    EXPECT_FLOAT_EQ(copy.GetCameraProperty(C3dCamera::CP_ROTATION_SCALE)->GetFloat(), 0.75f);
    SMatrix4x4 matOriginal;
    SMatrix4x4 matCopy;
    camera.GetMatrix(matOriginal);
    copy.GetMatrix(matCopy);
    ExpectMatrixNear(matCopy, matOriginal, 1e-4f);
    ExpectVectorNear(copy.GetNavigation()->GetPivot(), camera.GetNavigation()->GetPivot());
    EXPECT_FLOAT_EQ(copy.GetNavigation()->GetLongestExtent(), 2.0f);
}

TEST(C3dCamera, MissingAttributesAreReportedAndChangeNothing)
{
    CNavigationApp app;
    C3dCamera camera;
    camera.SetTranslation(SVector3(1.0f, 2.0f, 3.0f));
    ZelMasterXMLInterface xml;
    // The document holds only its root, so the attribute node the reader looks for is absent.
    xml.NewDocument("Camera", "");
    camera.ReadCameraXml(xml);
    EXPECT_NE(app.TakeText().find("Camera - Failed to find child node 'Special_Camera_Attributes'"), std::string::npos);
    ExpectVectorNear(camera.GetTranslation(), SVector3(1.0f, 2.0f, 3.0f));
}

TEST(C3dCamera, DamagedNumbersInADocumentNeverReachTheMatrices)
{
    CNavigationApp app;
    C3dCamera camera;
    camera.SetTranslation(SVector3(1.0f, 2.0f, 3.0f));
    ZelMasterXMLInterface xml;
    xml.NewDocument("Camera", "");
    // Damaged values sit both on the root and in the attribute node, so both read calls have to
    // reject them. The undamaged state to fall back on is the scale of 1 and the translation set
    // above.
    xml.SetChildString("m_vecPivot_0", "nan");
    xml.SetChildString("m_fLongestExtent", "-inf");
    xml.SetChildString("m_fRotationScale", "inf");
    xml.BeginChild("Special_Camera_Attributes");
    xml.SetChildString("Translation_scale", "nan");
    xml.SetChildString("transform_3_0", "nan");
    xml.ExitChild();
    ZelMasterXMLInterface read;
    ASSERT_TRUE(read.LoadFromString(xml.SaveToString()));
    camera.ReadExtraXml(read);
    camera.ReadCameraXml(read);
    EXPECT_TRUE(std::isfinite(camera.GetNavigation()->GetPivot().x));
    // A NaN fails this comparison as well as a negative extent does.
    EXPECT_GE(camera.GetNavigation()->GetLongestExtent(), 0.0f);
    EXPECT_TRUE(std::isfinite(camera.GetNavigation()->GetRotationScale()));
    EXPECT_FLOAT_EQ(camera.GetCameraProperty(C3dCamera::CP_TRANSLATION_SCALE)->GetFloat(), 1.0f);
    ExpectVectorNear(camera.GetTranslation(), SVector3(1.0f, 2.0f, 3.0f));
}

TEST(C3dCamera, CopyNavigationTakesTheOtherCamerasStateButNotFromADemoCamera)
{
    CNavigationApp app;
    C3dCamera source;
    source.FrameBox(SBox(SVector3(0, 0, 0), SVector3(4, 4, 4)), SVector3(1, -1, 0), SVector3(0.25f, 0.25f, 1), 1.0f);
    source.GetCameraProperty(C3dCamera::CP_NAVIGATION_TYPE)->SetInt(CNavigation::kTraveler);
    source.Refresh();
    // The scales are set on the navigation object directly, not through the source's properties;
    // the copy's translation scale property must still show 3 afterwards.
    source.GetNavigation()->SetScales(3.0f, 0.5f);

    C3dCamera camera;
    camera.GetCameraProperty(C3dCamera::CP_FROZEN)->SetInt(C3dCamera::kLocked);
    CDemoCamera demo;
    // Comparing the pointer shows that the refused copy did not even replace the navigation
    // object. The camera also stays locked, whereas the accepted copy below returns it to normal.
    const CNavigation* pBefore = camera.GetNavigation();
    camera.CopyNavigationFrom(&demo);
    EXPECT_EQ(camera.GetNavigation(), pBefore);
    EXPECT_EQ(camera.GetFrozenMode(), C3dCamera::kLocked);

    camera.CopyNavigationFrom(&source);
    EXPECT_EQ(camera.GetNavigation()->GetType(), CNavigation::kTraveler);
    ExpectVectorNear(camera.GetNavigation()->GetPivot(), source.GetNavigation()->GetPivot());
    EXPECT_EQ(camera.GetCameraProperty(C3dCamera::CP_NAVIGATION_TYPE)->GetInt(), CNavigation::kTraveler);
    EXPECT_FLOAT_EQ(camera.GetCameraProperty(C3dCamera::CP_TRANSLATION_SCALE)->GetFloat(), 3.0f);
    EXPECT_EQ(camera.GetFrozenMode(), C3dCamera::kNormal);
    // The copy moves this camera, not the source.
    app.m_input = Held(1, 0, 0);
    // If the two cameras shared one navigation object, dragging the copy could move the source
    // too.
    const SVector3 vecSource = source.GetTranslation();
    camera.OnMove(ZelMouseState(), 0.0f, 20.0f);
    ExpectVectorNear(source.GetTranslation(), vecSource);
}

TEST(C3dCamera, DemoCameraHasItsOwnIdentityAndAlwaysAnimates)
{
    C3dCamera camera;
    CDemoCamera demo;
    EXPECT_FALSE(camera.GetClassId() == demo.GetClassId());
    EXPECT_EQ(demo.GetTypeKey(), QStringLiteral("Demo camera"));
    EXPECT_EQ(demo.GetName(), QStringLiteral("Demo camera"));
    EXPECT_TRUE(demo.IsAnimating());
    EXPECT_FALSE(camera.IsAnimating());
    SCameraView view;
    // A value other than the expected 45 is put in first, so the check proves that the demo camera
    // wrote the field.
    view.m_fFieldOfView = 10.0f;
    demo.FillViewRecord(view);
    EXPECT_FLOAT_EQ(view.m_fFieldOfView, 45.0f);
}

TEST(C3dCamera, PropertiesHelpAndQuickList)
{
    C3dCamera camera;
    EXPECT_EQ(camera.GetName(), QStringLiteral("Camera"));
    EXPECT_FLOAT_EQ(camera.GetHalfGridSize(), 30.0f);
    EXPECT_EQ(camera.GetPropertyDescription(camera.GetCameraProperty(C3dCamera::CP_FROZEN)),
              QStringLiteral("Controls when and how the camera can be moved"));
    std::vector<ZelProperty*> apQuick;
    camera.GetQuickProperties(apQuick);
    // A fatal check, because the index 4 below would read past the end of a shorter list.
    ASSERT_EQ(apQuick.size(), 5u);
    EXPECT_EQ(apQuick[4]->GetName(), QStringLiteral("Field of view"));
    EXPECT_TRUE(camera.IsActionProperty(camera.GetCameraProperty(C3dCamera::CP_LOOK_AT_FOCAL_POINT)));
    camera.GetCameraProperty(C3dCamera::CP_PROJECTION_TYPE)->SetInt(1);
    camera.Refresh();
    EXPECT_EQ(camera.GetProjectionKind(), Zel3dCamera::kOrthographic);
}
