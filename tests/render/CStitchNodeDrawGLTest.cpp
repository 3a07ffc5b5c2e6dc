#include "nodes/stitch/CStitchNode.h"

#include "framework/SBox.h"
#include "render/CModelRenderer.h"
#include "render/COffscreenGLContext.h"
#include "render/COffscreenModelView.h"
#include "tests/nodes/stitch/StitchTestTree.h"
#include "tests/support/GLTestApplication.h"
#include "tests/support/RgbaPixelCount.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace
{
constexpr int knStitchDrawSize = 160;
const float kafStitchDrawBackground[4] = {0.0f, 0.0f, 1.0f, 1.0f};
} // namespace

// A stitch left on the open end of its limb shows its probe rays while nodes are edited: the
// rays that found no wall in red, reaching out past the limb.
TEST(CStitchNodeDraw, RaysThatMissTheLimbShowInRedWhileNodesAreEdited)
{
    ASSERT_TRUE(EnsureGuiApplication());
    ASSERT_TRUE(COffscreenGLContext::Get().MakeCurrent()) << "no OpenGL context";
    SStitchTestTree tree;
    ASSERT_NE(tree.pLimbs, nullptr);
    tree.app.SetOpenGLAllowed(true);
    CTreeModel& model = tree.document.GetModel();
    CModelRenderer renderer(model);
    ASSERT_TRUE(renderer.LoadShaders());
    ASSERT_TRUE(tree.Compute());
    ASSERT_FALSE(tree.Stitch()->IsPlacementValid());
    ASSERT_GT(tree.Stitch()->GetProbeMisses(), 0);

    SBox box;
    box.Reset();
    box.AddPoint(tree.TubePoint(0.0f, 3.0f));
    box.AddPoint(tree.TubePoint(0.0f, -3.0f));
    box.AddPoint(tree.TubePoint(kfStitchTestHeight, 0.0f));
    const SCameraView view = COffscreenModelView::FrameFront(box, knStitchDrawSize, knStitchDrawSize);
    struct SCase
    {
        int m_nManipulatorMode;
        bool m_bRed;
    };
    for (const SCase& c : {SCase{0, false}, SCase{1, true}})
    {
        SCOPED_TRACE(c.m_nManipulatorMode);
        tree.app.m_nManipulatorMode = c.m_nManipulatorMode;
        std::vector<std::uint8_t> aRgba;
        ASSERT_TRUE(COffscreenModelView::Render(model, view, kafStitchDrawBackground, aRgba));
        const int nRed = CountRgbaPixelsNear(aRgba, 255, 0, 0, 12);
        if (c.m_bRed)
        {
            const QString strPicture = QDir::tempPath() + "/arborvane_stitch_probe.png";
            QImage(aRgba.data(), knStitchDrawSize, knStitchDrawSize, knStitchDrawSize * 4, QImage::Format_RGBA8888)
                .mirrored()
                .save(strPicture);
            std::printf("Picture of the stitch's probe rays: %s\n", qPrintable(strPicture));
        }
        EXPECT_EQ(nRed > 10, c.m_bRed) << nRed;
    }
    tree.app.m_nManipulatorMode = 0;
}
