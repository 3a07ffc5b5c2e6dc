/*
 * Renders one twig offscreen several times with different draw flags and judges the overlays by
 * counting pixels near their colours. The model is computed first, the camera is then framed on
 * the twig's bounding box, and that same view serves all the pictures, so their counts can be
 * compared. A picture with no flags gives the baseline, and a last one with both flags but no
 * selection must show no extra red.
 */
#include "render/CModelRenderer.h"

#include "framework/SBox.h"
#include "model/generators/CGenerator.h"
#include "nodes/spine/CSpineNode.h"
#include "render/COffscreenGLContext.h"
#include "render/COffscreenModelView.h"
#include "tests/nodes/spine/SpineFixtureModel.h"
#include "tests/support/GLTestApplication.h"
#include "tests/support/RenderedTestTree.h"
#include "tests/support/SampleTree.h"
#include "tests/support/TestPicturePath.h"

#include <QImage>

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
constexpr int knSpineOverlaySize = 256;
const float kafSpineOverlayBackground[4] = {0.0f, 0.0f, 0.0f, 1.0f};
// Draw-flag bits of the bone and wire overlays.
constexpr std::uint32_t kuSpineOverlayBones = 0x20;
constexpr std::uint32_t kuSpineOverlayWire = 0x100;

// A pixel counts when each colour channel lies within the tolerance, both ends included; alpha is
// ignored. For 128, 140, 153 and a tolerance of 20, red may run from 108 to 148, green from 120 to
// 160 and blue from 133 to 173.
int CountSpineOverlayPixels(const std::vector<std::uint8_t>& aRgba, int r, int g, int b, int nTolerance)
{
    int n = 0;
    for (std::size_t i = 0; i + 3 < aRgba.size(); i += 4)
    {
        if (std::abs(aRgba[i] - r) <= nTolerance && std::abs(aRgba[i + 1] - g) <= nTolerance &&
            std::abs(aRgba[i + 2] - b) <= nTolerance)
            ++n;
    }
    return n;
}
} // namespace

// The spine fixture with a broken twig selected: its bones and its skin's frames are drawn over
// the viewport only while their overlays are asked for.
TEST(SpineOverlays, SelectedTwigShowsItsBonesAndWire)
{
    SRenderedTestTree tree;
    ASSERT_TRUE(tree.IsReady()) << "no OpenGL context, or the programs did not load";
    CTreeModel& model = tree.Model();
    const SpineFixture::SSpineFixture fixture = SpineFixture::BuildSpineFixture(model);
    ASSERT_NE(fixture.m_pTwigs, nullptr);
    ASSERT_TRUE(model.ComputeHeadless(0));
    const std::vector<CSpineNode*> apTwigs = SpineFixture::SpinesOf(fixture.m_pTwigs);
    ASSERT_FALSE(apTwigs.empty());
    CSpineNode* pTwig = apTwigs.front();
    ASSERT_GT(pTwig->GetLodBoneCount(0), 0);
    SBox box;
    pTwig->GetBoundingBox(box);
    ASSERT_TRUE(box.IsValid());
    const SCameraView view = COffscreenModelView::FrameFront(box, knSpineOverlaySize, knSpineOverlaySize);

    tree.m_app.m_nManipulatorMode = 1;
    pTwig->SetSelected(true);
    // The flags are set before the model is computed and drawn, so each picture comes from a model
    // computed under its own flags. EXPECT is used because ASSERT cannot return from a lambda that
    // yields a value.
    auto render = [&](std::uint32_t uFlags) {
        model.SetDrawFlags(uFlags);
        EXPECT_TRUE(model.ComputeHeadless(0));
        std::vector<std::uint8_t> aRgba;
        EXPECT_TRUE(COffscreenModelView::Render(model, view, kafSpineOverlayBackground, aRgba));
        return aRgba;
    };
    const std::vector<std::uint8_t> aPlain = render(0);
    const std::vector<std::uint8_t> aBones = render(kuSpineOverlayBones);
    const std::vector<std::uint8_t> aWire = render(kuSpineOverlayWire);

    const QString strPicture = TestPicturePath(QStringLiteral("spine_bones.png"));
    // QImage borrows the pixel buffer, with 256 * 4 = 1024 bytes to a row. OpenGL rows start at
    // the bottom, so the picture is flipped before saving.
    QImage(aBones.data(), knSpineOverlaySize, knSpineOverlaySize, knSpineOverlaySize * 4, QImage::Format_RGBA8888)
        .mirrored()
        .save(strPicture);
    std::printf("Picture of the spine's bones: %s\n", qPrintable(strPicture));

    // Bones are grey-blue octahedra; the wire draws each vertex frame's tangent in red.
    const int nGreyPlain = CountSpineOverlayPixels(aPlain, 128, 140, 153, 20);
    const int nGreyBones = CountSpineOverlayPixels(aBones, 128, 140, 153, 20);
    // Compared with the baseline because the plain picture may already hold greys in this range.
    EXPECT_GT(nGreyBones, nGreyPlain + 20);
    const int nRedPlain = CountSpineOverlayPixels(aPlain, 255, 0, 0, 40);
    const int nRedWire = CountSpineOverlayPixels(aWire, 255, 0, 0, 40);
    EXPECT_GT(nRedWire, nRedPlain + 10);

    pTwig->SetSelected(false);
    const std::vector<std::uint8_t> aUnselected = render(kuSpineOverlayBones | kuSpineOverlayWire);
    EXPECT_LE(CountSpineOverlayPixels(aUnselected, 255, 0, 0, 40), nRedPlain);
    model.SetDrawFlags(0);
    tree.m_app.m_nManipulatorMode = 0;
}
