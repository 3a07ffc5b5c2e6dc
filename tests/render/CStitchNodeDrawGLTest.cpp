#include "nodes/stitch/CStitchNode.h"

#include "framework/SBox.h"
#include "framework/ZelProperty.h"
#include "render/CModelRenderer.h"
#include "render/COffscreenGLContext.h"
#include "render/COffscreenModelView.h"
#include "tests/nodes/stitch/StitchTestTree.h"
#include "tests/support/GLTestApplication.h"
#include "tests/support/RgbaPixelCount.h"
#include "tests/support/TestPicturePath.h"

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
    // A new stitch sits at its gizmo offset along the mesh's axis; its anchor takes it back to the
    // mesh's start, the open end of the limb.
    tree.app.m_nManipulatorMode = 1;
    tree.Stitch()->SetSelected(true);
    ZelProperty* pAnchorZ = tree.Stitch()->FindProperty(u"Common:Anchor:Z");
    ASSERT_NE(pAnchorZ, nullptr);
    pAnchorZ->SetReal(-tree.Stitch()->GetGizmoOffset());
    tree.Stitch()->Refresh();
    tree.Stitch()->SetSelected(false);
    ASSERT_TRUE(tree.Compute());
    ASSERT_LT((tree.Stitch()->GetStartPosition() - tree.Mesh()->GetStartPosition()).Length(), 1e-4f);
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
            const QString strPicture = TestPicturePath(QStringLiteral("stitch_probe.png"));
            QImage(aRgba.data(), knStitchDrawSize, knStitchDrawSize, knStitchDrawSize * 4, QImage::Format_RGBA8888)
                .mirrored()
                .save(strPicture);
            std::printf("Picture of the stitch's probe rays: %s\n", qPrintable(strPicture));
        }
        EXPECT_EQ(nRed > 10, c.m_bRed) << nRed;
    }
    tree.app.m_nManipulatorMode = 0;
}

// The status icon faces the camera over the stitch point: green once the stitch has found its place
// in the limb, shown to the selected stitch and, while nodes are edited, to every stitch.
TEST(CStitchNodeDraw, APlacedStitchShowsItsGoodIconWhenSelectedOrWhileNodesAreEdited)
{
    ASSERT_TRUE(EnsureGuiApplication());
    ASSERT_TRUE(COffscreenGLContext::Get().MakeCurrent()) << "no OpenGL context";
    SStitchTestTree tree;
    ASSERT_NE(tree.pLimbs, nullptr);
    tree.app.SetOpenGLAllowed(true);
    CTreeModel& model = tree.document.GetModel();
    CModelRenderer renderer(model);
    ASSERT_TRUE(renderer.LoadShaders());
    ASSERT_TRUE(tree.PlaceStitch(2.1f));
    ASSERT_TRUE(tree.Stitch()->IsPlacementValid());

    SBox box;
    box.Reset();
    box.AddPoint(tree.TubePoint(0.0f, 3.0f));
    box.AddPoint(tree.TubePoint(0.0f, -3.0f));
    box.AddPoint(tree.TubePoint(kfStitchTestHeight, 0.0f));
    const SCameraView view = COffscreenModelView::FrameFront(box, knStitchDrawSize, knStitchDrawSize);
    struct SCase
    {
        int m_nManipulatorMode;
        bool m_bSelected;
        bool m_bIcon;
    };
    for (const SCase& c : {SCase{0, false, false}, SCase{1, false, true}, SCase{0, true, true}})
    {
        SCOPED_TRACE(c.m_nManipulatorMode * 10 + int(c.m_bSelected));
        tree.app.m_nManipulatorMode = c.m_nManipulatorMode;
        tree.Stitch()->SetSelected(c.m_bSelected);
        std::vector<std::uint8_t> aRgba;
        ASSERT_TRUE(COffscreenModelView::Render(model, view, kafStitchDrawBackground, aRgba));
        // The icon's green, untinted or under the selection's yellow.
        const int nGreen = CountRgbaPixelsNear(aRgba, 40, 200, 40, 30) + CountRgbaPixelsNear(aRgba, 0, 200, 0, 30);
        if (c.m_bIcon && c.m_nManipulatorMode == 1)
        {
            const QString strPicture = TestPicturePath(QStringLiteral("stitch_icon.png"));
            QImage(aRgba.data(), knStitchDrawSize, knStitchDrawSize, knStitchDrawSize * 4, QImage::Format_RGBA8888)
                .mirrored()
                .save(strPicture);
            std::printf("Picture of the stitch's status icon: %s\n", qPrintable(strPicture));
        }
        EXPECT_EQ(nGreen > 100, c.m_bIcon) << nGreen;
    }
    tree.app.m_nManipulatorMode = 0;
}

// A selected Band stitch without a band material shows the texture its bake would make in a
// black-framed panel at the window's foot, unless its "Show" setting says nothing.
TEST(CStitchNodeDraw, ABandWithoutMaterialShowsItsTexturePanelUnlessShowSaysNothing)
{
    ASSERT_TRUE(EnsureGuiApplication());
    ASSERT_TRUE(COffscreenGLContext::Get().MakeCurrent()) << "no OpenGL context";
    SStitchTestTree tree;
    ASSERT_NE(tree.pLimbs, nullptr);
    tree.app.SetOpenGLAllowed(true);
    tree.pStitches->FindProperty(u"Settings:Style")->SetInt(CStitchNode::STYLE_BAND);
    CTreeModel& model = tree.document.GetModel();
    CModelRenderer renderer(model);
    ASSERT_TRUE(renderer.LoadShaders());
    ASSERT_TRUE(tree.PlaceStitch(2.1f));
    ASSERT_TRUE(tree.Stitch()->IsPlacementValid());

    SBox box;
    box.Reset();
    box.AddPoint(tree.TubePoint(0.0f, 3.0f));
    box.AddPoint(tree.TubePoint(0.0f, -3.0f));
    box.AddPoint(tree.TubePoint(kfStitchTestHeight, 0.0f));
    const SCameraView view = COffscreenModelView::FrameFront(box, knStitchDrawSize, knStitchDrawSize);
    tree.app.m_nManipulatorMode = 0;
    for (const int nShow : {0, 3})
    {
        SCOPED_TRACE(nShow);
        tree.pStitches->FindProperty(u"Band Region:Texture Blend:Show")->SetInt(nShow);
        ASSERT_TRUE(tree.Compute());
        tree.Stitch()->SetSelected(true);
        std::vector<std::uint8_t> aRgba;
        ASSERT_TRUE(COffscreenModelView::Render(model, view, kafStitchDrawBackground, aRgba));
        // The frame's lower edge, rows 46 to 48 between the panel's sides.
        int nFrame = 0;
        for (int y = 46; y <= 48; ++y)
        {
            for (int x = 50; x < knStitchDrawSize - 50; ++x)
            {
                const std::uint8_t* p = &aRgba[std::size_t(y * knStitchDrawSize + x) * 4];
                nFrame += p[0] < 10 && p[1] < 10 && p[2] < 10 ? 1 : 0;
            }
        }
        EXPECT_EQ(nFrame == 3 * (knStitchDrawSize - 100), nShow == 0) << nFrame;
    }
}
