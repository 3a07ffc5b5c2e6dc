#include "framework/ZelBezierSpline.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(PolylineFitterRegistration, DrawnCurveLeavesDrawModeCloseToTheDrawing)
{
    // A hump drawn by hand; leaving draw mode fits control points through the node code's fitting.
    const auto Drawn = [](float fX) { return 0.5f * std::sin(3.14159265f * fX) + 0.25f; };
    ZelBezierSpline curve;
    curve.SetPreset(4);
    curve.SetDrawMode(true);
    ASSERT_TRUE(curve.IsDrawMode());
    for (int i = 0; i < 1000; ++i)
    {
        const float fX = float(i) / 999.0f;
        curve.SetDrawnEntry(i, fX, Drawn(fX));
    }
    curve.SetDrawMode(false);
    EXPECT_FALSE(curve.IsDrawMode());
    EXPECT_GE(curve.GetControlPoints().size(), 3u);
    for (float fX : {0.1f, 0.25f, 0.5f, 0.75f, 0.9f})
    {
        SCOPED_TRACE(fX);
        EXPECT_NEAR(curve.Evaluate(fX), Drawn(fX), 0.05f);
    }
}
