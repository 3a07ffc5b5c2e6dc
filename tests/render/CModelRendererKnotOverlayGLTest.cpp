/*
 * Checks that a selected knot gets its red tangent lines only when the vertex-frame draw flag is
 * on. The test grows one trunk with one knot, aims a small orthographic camera at the knot's top
 * point, and renders the same view twice, with the flag off and then on. Each picture is reduced
 * to a count of strongly red pixels, and the two counts are compared. The knot stays selected
 * through both renders, so the flag is the only thing that differs between them.
 */
#include "render/CModelRenderer.h"

#include "framework/CSplineProperty.h"
#include "framework/SBox.h"
#include "model/generators/CGenerator.h"
#include "nodes/knot/CKnotNode.h"
#include "render/COffscreenGLContext.h"
#include "render/COffscreenModelView.h"
#include "tests/support/GLTestApplication.h"
#include "tests/support/GeneratorSetup.h"
#include "tests/support/RenderedTestTree.h"
#include "tests/support/SampleTree.h"
#include "tests/support/TestPicturePath.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
constexpr int knKnotOverlaySize = 160;
constexpr std::uint32_t kuKnotOverlayNormals = 0x100;

// Reads the buffer as four bytes a pixel and ignores alpha.
int CountKnotOverlayRed(const std::vector<std::uint8_t>& aRgba)
{
    int n = 0;
    // Adding 3 to the index, rather than subtracting it from the unsigned size, keeps an empty
    // buffer from wrapping round: 0 + 3 < 0 is false and the count is 0.
    for (std::size_t i = 0; i + 3 < aRgba.size(); i += 4)
    {
        if (aRgba[i] >= 200 && aRgba[i + 1] <= 40 && aRgba[i + 2] <= 40)
            ++n;
    }
    return n;
}

// An orthographic view straight down onto the knot from outside the bark.
SCameraView KnotOverlayView(const CKnotNode& knot)
{
    SBox box;
    knot.GetBoundingBox(box);
    // Half the box diagonal, with a floor of 0.01 so that a degenerate box still gives usable
    // planes. A box of 0.6 by 0.8 by 0 has a diagonal of 1, so the radius is 0.5, the near plane
    // 0.005 and the far plane 2.
    const float fRadius = std::max(0.5f * (box.m_vecMax - box.m_vecMin).Length(), 0.01f);
    const SVector3 vecCentre = knot.GetTopPoint();
    const SVector3 vecOut = knot.GetStartFrame().GetRow(1);
    SCameraView view;
    view.m_matView.SetIdentity();
    view.m_matView.LookAt(vecCentre + vecOut * (2.0f * fRadius), vecCentre, knot.GetStartFrame().GetRow(2));
    view.m_matProjection.SetIdentity();
    view.m_matProjection.Ortho(-fRadius, fRadius, -fRadius, fRadius, 0.01f * fRadius, 4.0f * fRadius);
    view.m_bOrthographic = true;
    // Must repeat the near and far distances given to Ortho above.
    view.m_fNear = 0.01f * fRadius;
    view.m_fFar = 4.0f * fRadius;
    view.m_anViewport[2] = knKnotOverlaySize;
    view.m_anViewport[3] = knKnotOverlaySize;
    view.m_nViewWidth = knKnotOverlaySize;
    view.m_nViewHeight = knKnotOverlaySize;
    view.m_bFixedViewport = true;
    view.UpdateFromMatrices();
    return view;
}
} // namespace

TEST(CModelRendererKnotOverlay, SelectedKnotShowsItsFramesUnderNormals)
{
    SRenderedTestTree tree;
    ASSERT_TRUE(tree.IsReady()) << "no OpenGL context, or the programs did not load";
    CTreeModel& model = tree.Model();
    CGenerator* pTrunks = AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Branch"), nullptr, 3, 20));
    ASSERT_NE(pTrunks, nullptr);
    CGenerator* pKnots = AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Knot"), pTrunks, 3, 30));
    ASSERT_NE(pKnots, nullptr);
    pTrunks->SetLevel(model.GetTreeGenerator()->GetLevel() + 1);
    pKnots->SetLevel(pTrunks->GetLevel() + 1);
    for (CGenerator* pGenerator : {pTrunks, pKnots})
        static_cast<CSplineProperty*>(pGenerator->FindProperty(u"Generation:Absolute:Number"))->SetValue(1.0f);
    ASSERT_TRUE(model.ComputeHeadless(0));
    // The single node is what makes front() below the knot that was meant.
    ASSERT_EQ(pKnots->GetNodes().size(), 1u);
    auto* pKnot = dynamic_cast<CKnotNode*>(pKnots->GetNodes().front());
    ASSERT_NE(pKnot, nullptr);
    // Without core triangles the pictures would show no knot, and the low red count would prove
    // nothing.
    ASSERT_GT(pKnot->GetLevel(0)->m_aSkins[CKnotNode::PART_CORE].m_uiNumIndices, 0u);
    const SCameraView view = KnotOverlayView(*pKnot);
    const float afBackground[4] = {0.0f, 0.0f, 0.0f, 1.0f};

    // Nodes are selected one by one only while nodes are edited.
    tree.m_app.m_nManipulatorMode = 1;
    pKnot->SetSelected(true);
    int anRed[2] = {0, 0};
    for (int nCase = 0; nCase < 2; ++nCase)
    {
        model.SetDrawFlags(nCase == 0 ? 0 : kuKnotOverlayNormals);
        ASSERT_TRUE(model.ComputeHeadless(0));
        std::vector<std::uint8_t> aRgba;
        ASSERT_TRUE(COffscreenModelView::Render(model, view, afBackground, aRgba));
        anRed[nCase] = CountKnotOverlayRed(aRgba);
        if (nCase == 1)
        {
            const QString strPicture = TestPicturePath(QStringLiteral("knot_overlay.png"));
            // QImage reads the vector's memory in place, so the vector must outlive it. OpenGL
            // rows run bottom up, hence the mirroring.
            QImage(aRgba.data(), knKnotOverlaySize, knKnotOverlaySize, knKnotOverlaySize * 4,
                   QImage::Format_RGBA8888)
                .mirrored()
                .save(strPicture);
            std::printf("Picture of the knot overlay: %s\n", qPrintable(strPicture));
        }
    }
    // Tangents are drawn red; the bark and the knot's own skins are not.
    EXPECT_LT(anRed[0], 10);
    // Measured against the first picture: with 3 red pixels there, at least 44 are needed here.
    EXPECT_GT(anRed[1], anRed[0] + 40);
    pKnot->SetSelected(false);
    model.SetDrawFlags(0);
    tree.m_app.m_nManipulatorMode = 0;
}
