/*
 * Draws into an offscreen framebuffer and compares what OpenGL holds with what the views report:
 * the matrices after SetupView, the pixel a known point lands on, the caption colours and the pose
 * of an animated FBX camera. The views write their results into the SCameraView they were given,
 * which the tests read back. The fixture makes the context current and binds the framebuffer
 * before a test issues GL calls, and pixels are read with the bottom row first.
 */
#include "render/views/CProjection.h"

#include "export/fbx/CFbxSceneLoader.h"
#include "framework/SCameraView.h"
#include "framework/ZelGrid.h"
#include "framework/ZelTextureText.h"
#include "render/COffscreenGLContext.h"
#include "render/views/C3dCamera.h"
#include "render/views/CCamera.h"
#include "render/views/CNavigation.h"
#include "render/views/CPerspective.h"
#include "render/views/CSceneCameraProjection.h"
#include "render/views/CXYPlane.h"
#include "render/views/CXZPlane.h"
#include "render/views/CYZPlane.h"
#include "scene/helpers/CSceneCamera.h"
#include "tests/support/GLTestApplication.h"
#include "tests/scene/helpers/SceneTestOwners.h"
#include "tests/support/NavigationApp.h"

#include <GL/glew.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace
{

constexpr int knWidth = 400;
constexpr int knHeight = 300;

// A font block whose every glyph is a solid square: captions show as filled cells.
std::vector<std::uint8_t> SolidFont()
{
    // The block is the magic number, three fields of 8, 256 glyph records of six 32-bit fields,
    // and 64 bytes of 255: 16 + 6144 + 64 = 6224 bytes.
    std::vector<std::uint8_t> aBlock;
    auto Put = [&aBlock](std::uint32_t uiValue) {
        const std::size_t n = aBlock.size();
        aBlock.resize(n + 4);
        std::memcpy(&aBlock[n], &uiValue, 4);
    };
    Put(ZelTextureText::kuiFontMagic);
    Put(8);
    Put(8);
    Put(8);
    float fAdvance = 1.0f;
    std::uint32_t uiAdvance = 0;
    // The advance is a float among 32-bit integer fields. Its bits are copied, since a conversion
    // would store the integer 1 and not the pattern of 1.0f.
    std::memcpy(&uiAdvance, &fAdvance, 4);
    for (int i = 0; i < 256; ++i)
    {
        for (std::uint32_t uiField : {0u, 0u, 8u, 8u, 1u, uiAdvance})
            Put(uiField);
    }
    aBlock.resize(aBlock.size() + 64, 255);
    return aBlock;
}

class ProjectionGLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The order is fixed: GUI application, context, framebuffer, then GL calls. A failed
        // ASSERT here also keeps the test body from running without a context.
        ASSERT_TRUE(EnsureGuiApplication());
        ASSERT_TRUE(COffscreenGLContext::Get().MakeCurrent()) << "no OpenGL context";
        ASSERT_TRUE(COffscreenGLContext::Get().BindFramebuffer(knWidth, knHeight));
        glViewport(0, 0, knWidth, knHeight);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        m_grid.ResetView();
        m_grid.SetDensity(1.0f);
        m_grid.SetSpacing(10);
        m_grid.SetMapSize(100, 100);
        m_grid.UpdateAspect();
    }
    void TearDown() override { COffscreenGLContext::Get().ReleaseFramebuffer(); }

    std::vector<std::uint8_t> Pixels()
    {
        std::vector<std::uint8_t> aRgba(std::size_t(knWidth) * knHeight * 4);
        // EXPECT and not ASSERT, because ASSERT needs a function that returns void.
        EXPECT_TRUE(COffscreenGLContext::Get().ReadPixels(knWidth, knHeight, aRgba.data()));
        return aRgba;
    }

    CNavigationApp m_app;
    ZelGrid m_grid;
    SCameraView m_view;
};

} // namespace

TEST_F(ProjectionGLTest, SetupViewLeavesTheMatricesTheRecordHolds)
{
    C3dCamera camera;
    camera.FrameBox(SBox(SVector3(-1, -1, 0), SVector3(1, 1, 2)), SVector3(1, -1, 0), SVector3(0.25f, 0.25f, 1), 1.0f);
    // All five share one grid and one view record, so each is set up and checked before the next.
    // The last looks through the camera above, which outlives it.
    std::unique_ptr<CProjection> apProjections[] = {
        std::make_unique<CPerspective>(&m_grid, &m_view), std::make_unique<CXYPlane>(&m_grid, &m_view),
        std::make_unique<CXZPlane>(&m_grid, &m_view),     std::make_unique<CYZPlane>(&m_grid, &m_view),
        std::make_unique<CCamera>(&m_grid, &m_view, &camera),
    };
    for (std::unique_ptr<CProjection>& pProjection : apProjections)
    {
        SCOPED_TRACE(pProjection->GetName().toStdString());
        pProjection->SetSceneBox(SBox(SVector3(-1, -1, 0), SVector3(1, 1, 2)));
        pProjection->SetWindowSize(knWidth, knHeight);
        pProjection->FrameScene(SVector3(1, -1, 0), SVector3(0.25f, 0.25f, 1), 1.0f);
        pProjection->SetupView(false);
        double adModelView[16] = {};
        double adProjection[16] = {};
        glGetDoublev(GL_MODELVIEW_MATRIX, adModelView);
        glGetDoublev(GL_PROJECTION_MATRIX, adProjection);
        for (int i = 0; i < 16; ++i)
        {
            EXPECT_DOUBLE_EQ(adModelView[i], m_view.m_adModelView[i]) << i;
            EXPECT_DOUBLE_EQ(adProjection[i], m_view.m_adProjection[i]) << i;
            EXPECT_DOUBLE_EQ(adProjection[i], m_view.m_adPickProjection[i]) << i;
            EXPECT_FLOAT_EQ(float(adModelView[i]), m_view.m_matView.m_afData[i]) << i;
        }
        EXPECT_EQ(m_view.m_anViewport[2], knWidth);
        EXPECT_EQ(m_view.m_anViewport[3], knHeight);
        EXPECT_EQ(m_view.m_nViewWidth, knWidth);
        // A range check is enough because the plane types are consecutive numbers, 1 to 3.
        EXPECT_EQ(m_view.m_bOrthographic, pProjection->GetType() >= CProjection::kXYPlane &&
                                              pProjection->GetType() <= CProjection::kYZPlane);
        EXPECT_GT(m_view.m_fUnitsPerPixel, 0.0f);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

TEST_F(ProjectionGLTest, APerspectiveViewProjectsAKnownPointToItsPixel)
{
    CPerspective perspective(&m_grid, &m_view);
    C3dCamera& camera = *perspective.GetNavigableCamera();
    // Ten units back along y and looking at the origin: world x runs to the right of the picture
    // and z upwards.
    camera.SetTranslation(SVector3(0.0f, -10.0f, 0.0f));
    camera.GetNavigation()->SetPivotAndApply(SVector3());
    perspective.SetWindowSize(knWidth, knHeight);
    perspective.SetupView(false);
    // Five pixels wide, so rounding the position below by a pixel still hits it.
    glPointSize(5.0f);
    glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
    glBegin(GL_POINTS);
    glVertex3f(1.0f, 0.0f, 0.5f);
    glEnd();
    glFinish();
    // 45 degrees over 300 pixels at aspect 4:3, ten units ahead.
    const double dFocal = 1.0 / std::tan(22.5 * 3.14159265358979 / 180.0);
    // The focal factor is 1 / tan(22.5 degrees) = 2.414. The point is 1 to the side and 0.5 up at
    // distance 10, hence 0.1 and 0.05: x = 200 + 1.811 x 0.1 x 200 = 236, y = 150 + 2.414 x 0.05 x
    // 150 = 168.
    const int nX = int(200.0 + dFocal / (4.0 / 3.0) * 0.1 * 200.0);
    const int nY = int(150.0 + dFocal * 0.05 * 150.0);
    const std::vector<std::uint8_t> aRgba = Pixels();
    const std::uint8_t* pPixel = &aRgba[(std::size_t(nY) * knWidth + std::size_t(nX)) * 4];
    EXPECT_GT(pPixel[0], 200);
    EXPECT_LT(pPixel[1], 50);
    // And nowhere near the centre.
    EXPECT_LT(aRgba[(std::size_t(150) * knWidth + 200) * 4], 50);
}

TEST_F(ProjectionGLTest, CaptionsDrawInTheViewsColours)
{
    const std::vector<std::uint8_t> aFont = SolidFont();
    ASSERT_TRUE(ZelTextureText::LoadFont(aFont.data(), aFont.size()));
    CXYPlane plane(&m_grid, &m_view);
    plane.SetWindowSize(knWidth, knHeight);
    struct SCaptionCase
    {
        const char* m_pName;
        bool m_bActive;
        bool m_bLocked;
        std::uint8_t m_auColor[3];
    };
    // The locked case is active as well: its red has to win over the active colour.
    const SCaptionCase aCases[] = {
        {"inactive", false, false, {255, 255, 255}},
        {"active", true, false, {255, 255, 178}},
        {"locked", true, true, {191, 0, 0}},
    };
    for (const SCaptionCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pName);
        glClear(GL_COLOR_BUFFER_BIT);
        plane.SetLocked(c.m_bLocked);
        plane.DrawOverlay(c.m_bActive, 0, true);
        glFinish();
        // "xy plane", with "-LOCKED!" when locked: 14 pixels a letter after a 4-pixel margin.
        EXPECT_EQ(plane.GetCaptionWidth(), 4 + 14 * (c.m_bLocked ? 16 : 8));
        const std::vector<std::uint8_t> aRgba = Pixels();
        // Inside the first letter's cell, just below the top edge.
        const std::uint8_t* pPixel = &aRgba[(std::size_t(knHeight - 8) * knWidth + 10) * 4];
        // The sample at x 10 lies in the first cell, 4 to 18. Two steps of slack cover the
        // rounding from float colours to bytes.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(pPixel[i], c.m_auColor[i], 2) << i;
        EXPECT_EQ(m_view.m_anOverlayViewport[2], knWidth);
    }
    // No caption: nothing drawn, the overlay viewport is still read.
    glClear(GL_COLOR_BUFFER_BIT);
    // Zeroed by hand, so that a width of 400 afterwards must come from the call below.
    m_view.m_anOverlayViewport[2] = 0;
    plane.DrawOverlay(true, 0, false);
    const std::vector<std::uint8_t> aRgba = Pixels();
    EXPECT_EQ(aRgba[(std::size_t(knHeight - 8) * knWidth + 10) * 4], 0);
    EXPECT_EQ(m_view.m_anOverlayViewport[2], knWidth);
}

TEST_F(ProjectionGLTest, AViewThroughAnFbxCameraFollowsItsAnimatedPose)
{
    // Loading goes through an installed factory, so this comes before LoadCamera. The end of the
    // test takes it out again, so that later tests do not inherit it.
    CFbxSceneLoader::InstallFactory();
    CTestCameraOwner owner;
    CSceneCamera camera(&owner);
    camera.Refresh();
    camera.LoadCamera(QStringLiteral(AV_TEST_DATA_DIR "/fbx/blender_cameras.fbx"), 0, false);
    camera.Refresh();
    CSceneCameraProjection projection(&m_grid, &m_view);
    projection.SetSceneCamera(&camera);
    projection.SetWindowSize(knWidth, knHeight);
    // The camera flies along x; a point 50 ahead of it at frame 6 is in the middle of the view
    // then, and far to the side at frame 1.
    owner.m_nFrame = 6;
    // Taken while the owner stands at frame 6, since the pose follows the owner's current frame.
    const SCameraMatrices pose = camera.GetCurrentFrame();
    const SVector3 vecAhead = pose.m_vecPosition + pose.m_vecForward * 50.0f;
    for (const auto& [nFrame, bCentred] : {std::pair{6, true}, {1, false}})
    {
        SCOPED_TRACE(nFrame);
        owner.m_nFrame = nFrame;
        projection.SetupView(false);
        double ad[16] = {};
        glGetDoublev(GL_PROJECTION_MATRIX, ad);
        const double adPoint[4] = {vecAhead.x, vecAhead.y, vecAhead.z, 1.0};
        double adClip[4] = {};
        // GL stores matrices by column, so row r, column c is at c * 4 + r. The projection matrix
        // alone takes a world point to clip space here, so the test relies on this view keeping
        // the camera's pose in it.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                adClip[r] += ad[c * 4 + r] * adPoint[c];
        // w above zero means the point is in front of the camera and the divisions below are
        // defined.
        ASSERT_GT(adClip[3], 0.0);
        // Centred means within 0.001 on both axes, or 0.2 pixels of the half width 200. At frame 1
        // the same condition has to be false.
        EXPECT_EQ(std::abs(adClip[0] / adClip[3]) < 1e-3 && std::abs(adClip[1] / adClip[3]) < 1e-3, bCentred)
            << adClip[0] / adClip[3] << " " << adClip[1] / adClip[3];
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    CFbxSceneLoaderAPI::SetFactory(nullptr);
}
