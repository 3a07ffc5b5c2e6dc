/*
 * Checks the parts of scene drawing that can be tested by their numbers: the camera of the corner
 * inset, the segment count of attenuation circles and the state of a model that fails to load. The
 * inset cases start from a made-up view and compare matrix results with the view's own axes. The
 * load case captures the console text and counts the messages in it.
 */
#include "scene/SceneDrawing.h"

#include "framework/SCameraView.h"
#include "scene/SSceneModel.h"
#include "tests/framework/CaptureConsoleApp.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// Direction and up must be unit vectors at right angles, because their cross product is used as
// the right vector without normalising: direction +Y and up +Z give right +X. The depth ratio is
// 500 / 0.5 = 1000, from which the inset's far plane of 2000 follows.
SCameraView SceneDrawingTestView(const SVector3& vecDirection, const SVector3& vecUp)
{
    SCameraView view;
    view.m_vDirection = vecDirection;
    view.m_vUp = vecUp;
    view.m_vRight = vecDirection.Cross(vecUp);
    view.m_anViewport[0] = 10;
    view.m_anViewport[1] = 20;
    view.m_anViewport[2] = 400;
    view.m_anViewport[3] = 300;
    view.m_fNear = 0.5f;
    view.m_fFar = 500.0f;
    return view;
}

} // namespace

TEST(SceneDrawing, CornerInsetSeesTheOriginFromBehindWithTheViewsOrientation)
{
    // Two views along an axis and one turned off the axes; (0.6, 0.8, 0) has length 1, as the view
    // needs.
    const struct
    {
        SVector3 m_vecDirection;
        SVector3 m_vecUp;
    } aCases[] = {
        {{0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}},
        {{0.0f, 0.0f, -1.0f}, {0.0f, 1.0f, 0.0f}},
        {{0.6f, 0.8f, 0.0f}, {0.0f, 0.0f, 1.0f}},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.m_vecDirection.x << " " << c.m_vecDirection.y << " " << c.m_vecDirection.z);
        const SCameraView view = SceneDrawingTestView(c.m_vecDirection, c.m_vecUp);
        const SCornerInset inset = SCornerInset::Make(view, 345, 255, 65, 45.0f);
        EXPECT_EQ(inset.m_anViewport[0], 345);
        EXPECT_EQ(inset.m_anViewport[2], 65);
        EXPECT_EQ(inset.m_anViewport[3], 65);
        // Far plane: twice the view's depth ratio.
        EXPECT_FLOAT_EQ(inset.m_fFar, 2000.0f);
        // The origin lies 3.1 ahead of the eye; the view's right, up and direction become the
        // eye's x, y and -z.
        const SVector3 vecOrigin = inset.m_matModelView.TransformPoint(SVector3(0.0f, 0.0f, 0.0f));
        EXPECT_NEAR(vecOrigin.x, 0.0f, 1e-5f);
        EXPECT_NEAR(vecOrigin.y, 0.0f, 1e-5f);
        EXPECT_NEAR(vecOrigin.z, -3.1f, 1e-5f);
        const SVector3 vecRight = inset.m_matModelView.TransformDirection(view.m_vRight);
        const SVector3 vecUp = inset.m_matModelView.TransformDirection(view.m_vUp);
        const SVector3 vecAhead = inset.m_matModelView.TransformDirection(view.m_vDirection);
        EXPECT_NEAR(vecRight.x, 1.0f, 1e-5f);
        EXPECT_NEAR(vecUp.y, 1.0f, 1e-5f);
        EXPECT_NEAR(vecAhead.z, -1.0f, 1e-5f);
    }
}

// The count is 20 times the radius, held between 24 and 400: radius 10 gives 200, 0.5 would give
// 10 and is raised to 24, and 30 would give 600 and is cut to 400. The radius 1e20 has to be
// limited before it becomes an integer, since it does not fit one.
TEST(SceneDrawing, AttenuationCirclesUseTwentySegmentsPerUnitWithinLimits)
{
    const struct
    {
        float m_fRadius;
        int m_nSegments;
    } aCases[] = {{0.5f, 24}, {10.0f, 200}, {30.0f, 400}, {0.0f, 24}, {-3.0f, 24}, {1e20f, 400}};
    for (const auto& c : aCases)
        EXPECT_EQ(AttenuationCircleSegments(c.m_fRadius), c.m_nSegments) << c.m_fRadius;
    // NaN fails every ordered comparison, so it needs a case of its own; it must end at the lower
    // limit.
    EXPECT_EQ(AttenuationCircleSegments(std::nanf("")), 24);
}

TEST(SceneDrawing, AMissingModelIsReportedOnceAndLeftToItsStandIn)
{
    // Made before the model, so that it is there to capture what loading prints.
    CCaptureConsoleApp app;
    SSceneModel model;
    const std::string strPath = "/no/such/folder/Fan.avm";
    EXPECT_FALSE(model.Load(strPath));
    EXPECT_FALSE(model.Load(strPath));
    EXPECT_TRUE(model.m_bMissing);
    EXPECT_EQ(model.m_uiList, 0u);
    const std::string strText = app.TakeText();
    EXPECT_NE(strText.find("Failed to load model '/no/such/folder/Fan.avm'"), std::string::npos);
    // The second search starts one character past the first hit, so a message from the second Load
    // would be found here.
    EXPECT_EQ(strText.find("Failed", strText.find("Failed") + 1), std::string::npos) << strText;
}
