/*
 * Checks a scene camera of the perspective, orthographic and FBX kinds: its export and render
 * sizes, its frustum, the lookup of animation frames and the property rows it shows. Tests set
 * properties through the fixture and refresh the camera where the kind, the frustum or a file has
 * to be taken up. The owner supplies the current frame number, and the captured console text shows
 * what the camera reports when a file fails to load.
 */
#include "scene/helpers/CSceneCamera.h"

#include "framework/ZelProperty.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/scene/helpers/SceneTestOwners.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{

class CSceneCameraTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_camera.Refresh();
        // Drops what the first refresh printed, so a test sees only its own messages.
        m_app.TakeText();
    }

    ZelProperty* Property(CSceneCamera::ECameraProperty e) { return m_camera.GetCameraProperty(e); }

    // Refreshes at once, so that the rest of the camera follows the new kind before a test reads
    // it.
    void SetKind(std::int32_t nKind)
    {
        Property(CSceneCamera::CP_TYPE)->SetInt(nKind);
        m_camera.Refresh();
    }

    // A frame whose position x is its number, so that tests can tell records apart.
    static SCameraMatrices Frame(float fNumber)
    {
        SCameraMatrices record;
        record.m_vecPosition = SVector3(fNumber, 0.0f, 0.0f);
        return record;
    }

    CCaptureConsoleApp m_app;
    CTestCameraOwner m_owner;
    // Declared after the owner whose address it takes, so it is built later and destroyed first.
    CSceneCamera m_camera{&m_owner};
};

TEST_F(CSceneCameraTest, IdentityAndFirstUpdate)
{
    EXPECT_EQ(m_camera.GetTypeKey(), QStringLiteral("SceneCamera"));
    EXPECT_EQ(m_camera.GetName(), QStringLiteral("Capture Object"));
    const SGUID guid = m_camera.GetClassId();
    // Compares the first byte as it lies in memory, so the layout of SGUID is part of this check.
    EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(&guid)[0], 0x51);
    EXPECT_EQ(m_camera.GetKind(), CSceneCamera::kPerspective);
    EXPECT_EQ(Property(CSceneCamera::CP_OVERLAY_SHOW)->GetEditorName(), QStringLiteral("Visualization:Overlay:Style"));
}

TEST_F(CSceneCameraTest, OrthographicExportFollowsTheBoxAspect)
{
    SetKind(CSceneCamera::kOrthographic);
    Property(CSceneCamera::CP_EXPORT_RESOLUTION)->SetInt(1);
    // Setting 1 gives the longer side 2048 pixels and the shorter one its share: 10 x 5 becomes
    // 2048 by 2048 * 5 / 10 = 1024. A box of height 0 has no usable aspect and falls back to a
    // square.
    const struct
    {
        float m_fWidth;
        float m_fHeight;
        std::int32_t m_nWidth;
        std::int32_t m_nHeight;
    } aCases[] = {{10, 5, 2048, 1024}, {5, 10, 1024, 2048}, {7, 7, 2048, 2048}, {3, 0, 2048, 2048}};
    for (const auto& c : aCases)
    {
        Property(CSceneCamera::CP_WIDTH)->SetReal(c.m_fWidth);
        Property(CSceneCamera::CP_HEIGHT)->SetReal(c.m_fHeight);
        std::int32_t nWidth = 0;
        std::int32_t nHeight = 0;
        m_camera.GetExportResolution(nWidth, nHeight);
        EXPECT_EQ(nWidth, c.m_nWidth) << c.m_fWidth << " x " << c.m_fHeight;
        EXPECT_EQ(nHeight, c.m_nHeight) << c.m_fWidth << " x " << c.m_fHeight;
    }
    // Setting 4 takes the size from the custom property.
    Property(CSceneCamera::CP_EXPORT_RESOLUTION)->SetInt(4);
    Property(CSceneCamera::CP_EXPORT_CUSTOM)->SetInt(300);
    EXPECT_EQ(m_camera.GetExportSize(), 300);
}

TEST_F(CSceneCameraTest, PerspectiveAndFbxCamerasExportTheirRenderResolution)
{
    for (std::int32_t nKind : {CSceneCamera::kPerspective, CSceneCamera::kFbx})
    {
        SetKind(nKind);
        std::int32_t nWidth = 0;
        std::int32_t nHeight = 0;
        m_camera.GetExportResolution(nWidth, nHeight);
        EXPECT_EQ(nWidth, 1920);
        EXPECT_EQ(nHeight, 1080);
    }
    SetKind(CSceneCamera::kPerspective);
    Property(CSceneCamera::CP_RENDER_RESOLUTION)->SetInt(5);
    Property(CSceneCamera::CP_RENDER_WIDTH)->SetInt(0);
    Property(CSceneCamera::CP_RENDER_HEIGHT)->SetInt(200);
    std::int32_t nWidth = 0;
    std::int32_t nHeight = 0;
    m_camera.GetRenderResolution(nWidth, nHeight);
    // Setting 5 uses the custom width and height. A width of 0 is raised to 1, so the image is not
    // empty and the aspect ratio stays above zero.
    EXPECT_EQ(nWidth, 1);
    EXPECT_EQ(nHeight, 200);
}

TEST_F(CSceneCameraTest, PerspectiveFrustumFromFieldOfViewAndPlanes)
{
    Property(CSceneCamera::CP_FOV)->SetReal(90.0);
    Property(CSceneCamera::CP_NEAR)->SetReal(1.0);
    Property(CSceneCamera::CP_FAR)->SetReal(4.0);
    m_camera.Refresh();
    // The field of view is vertical: at 90 degrees half the height equals the distance, as tan 45
    // is 1. At the far plane that makes 4 up and 4 * 1920 / 1080, about 7.11, sideways; at the
    // near plane 1 and about 1.78.
    const float a = 1920.0f / 1080.0f;
    const CSceneCamera::SFrustumRectangle& farRectangle = m_camera.GetFarRectangle();
    EXPECT_NEAR(farRectangle.m_vecMin.x, -a * 4.0f, 1e-4f);
    EXPECT_NEAR(farRectangle.m_vecMax.z, 4.0f, 1e-4f);
    // The camera looks along y, so the far distance appears as the y of the rectangle.
    EXPECT_FLOAT_EQ(farRectangle.m_vecMin.y, 4.0f);
    EXPECT_NEAR(m_camera.GetNearRectangle().m_vecMax.x, a, 1e-5f);
}

TEST_F(CSceneCameraTest, FramesBeforeAndAfterTheAnimationClampAlsoForNegativeStarts)
{
    // Without any records a default frame with a 45 degree view is returned.
    EXPECT_FLOAT_EQ(m_camera.GetCurrentFrame().m_fFieldOfView, 45.0f);
    m_camera.SetFrameRecords(-5, {Frame(0), Frame(1), Frame(2)});
    // Three records starting at -5 cover the frames -5, -4 and -3.
    EXPECT_EQ(m_camera.GetLastFrame(), -3);
    // The record index is the frame minus the start, held between 0 and 2: frame -4 gives 1, frame
    // 0 gives 5 and so 2, and frame -100 gives 0.
    const struct
    {
        std::int32_t m_nFrame;
        float m_fRecord;
    } aCases[] = {{-100, 0}, {-5, 0}, {-4, 1}, {-3, 2}, {0, 2}, {2000000000, 2}};
    for (const auto& c : aCases)
    {
        m_owner.m_nFrame = c.m_nFrame;
        EXPECT_FLOAT_EQ(m_camera.GetCurrentFrame().m_vecPosition.x, c.m_fRecord) << c.m_nFrame;
    }
}

// No FBX reader is installed in this program, so every file fails to load.
TEST_F(CSceneCameraTest, FbxFilesAreReportedAndTheCameraKeepsWorking)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString strMissing = dir.filePath(QStringLiteral("missing.fbx"));
    m_camera.LoadCamera(strMissing, 0, false);
    m_camera.Refresh();
    // The kind changes to FBX even though the load failed.
    EXPECT_EQ(m_camera.GetKind(), CSceneCamera::kFbx);
    std::string strText = m_app.TakeText();
    EXPECT_NE(strText.find("<error>Failed to load camera at index 0 in file '"), std::string::npos);
    EXPECT_NE(strText.find("missing.fbx"), std::string::npos);

    const QString strPresent = dir.filePath(QStringLiteral("present.fbx"));
    QFile file(strPresent);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Kaydara FBX Binary  ");
    file.close();
    Property(CSceneCamera::CP_FBX_FILENAME)->SetString(strPresent);
    m_camera.Refresh();
    strText = m_app.TakeText();
    // Loading through the file name property reports without a camera index, unlike the LoadCamera
    // call above.
    EXPECT_NE(strText.find("<error>Failed to load camera from file '"), std::string::npos);
    EXPECT_NE(strText.find("present.fbx"), std::string::npos);
    // After the failed loads the camera answers with plain defaults: no records, an aspect ratio
    // of 1 and a 45 degree view.
    EXPECT_TRUE(m_camera.GetFrameRecords().empty());
    EXPECT_FLOAT_EQ(m_camera.GetAspectRatio(), 1.0f);
    EXPECT_FLOAT_EQ(m_camera.UpdateFromFbxCamera()[0], 45.0f);
}

TEST_F(CSceneCameraTest, PropertySheetShowsTheRowsOfTheKind)
{
    using C = CSceneCamera;
    const struct
    {
        std::int32_t m_nKind;
        C::ECameraProperty m_eProperty;
        bool m_bShown;
    } aCases[] = {{C::kPerspective, C::CP_FOV, true},        {C::kPerspective, C::CP_WIDTH, false},
                  {C::kPerspective, C::CP_RENDER_IMAGE, true}, {C::kPerspective, C::CP_EXPORT_MATERIAL, false},
                  {C::kOrthographic, C::CP_DEPTH, true},     {C::kOrthographic, C::CP_EXPORT_RESOLUTION, true},
                  {C::kOrthographic, C::CP_RENDER_PHOTO, false}, {C::kFbx, C::CP_FBX_SCALE, true},
                  {C::kFbx, C::CP_RENDER_RESOLUTION, true},  {C::kFbx, C::CP_NEAR, false},
                  {C::kOrthographic, C::CP_ICON_SCALE, true}};
    for (const auto& c : aCases)
    {
        // The kind is set anew for each case, so the order of the table does not matter. A row of
        // another kind still exists as a property and is only hidden.
        SetKind(c.m_nKind);
        EXPECT_EQ(m_camera.IsPropertyShown(Property(c.m_eProperty)), c.m_bShown)
            << c.m_nKind << " " << Property(c.m_eProperty)->GetName().toStdString();
    }
    // The last case leaves the camera orthographic, where this row is hidden, so being an action
    // does not depend on being shown.
    EXPECT_TRUE(m_camera.IsActionProperty(Property(C::CP_RENDER_PHOTO)));
    EXPECT_FALSE(m_camera.IsActionProperty(Property(C::CP_FOV)));
}

} // namespace
