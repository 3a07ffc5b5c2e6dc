/*
 * Grows batched leaves on a bare sample tree and checks them mainly by comparing off-screen
 * pictures of it. The fixture loads and computes the tree and fixes one camera, so that pictures
 * taken at different moments can be compared pixel for pixel. The test runs as one long sequence:
 * the bare picture has to be taken before the leaves are added, and later steps reuse its new
 * pixels, the leaf count and the selection, flags and lighting left by the steps before.
 */
#include "render/CModelRenderer.h"

#include "framework/CSplineProperty.h"
#include "framework/SBox.h"
#include "framework/ZelMultiProperty.h"
#include "framework/ZelProperty.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "nodes/batchedleaf/CBatchedLeafNode.h"
#include "render/COffscreenGLContext.h"
#include "render/COffscreenModelView.h"
#include "scene/helpers/SGlobalLighting.h"
#include "tests/support/GLTestApplication.h"
#include "tests/support/GeneratorSetup.h"
#include "tests/support/RgbaPixelCount.h"
#include "tests/support/SampleTree.h"
#include "tests/support/TestPicturePath.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{

constexpr int knBatchedLeafViewSize = 256;
const float kafBatchedLeafBackground[4] = {0.0f, 0.0f, 1.0f, 1.0f};

// i counts pixels, not bytes: pixel 3 starts at byte 12. The match is exact, so an edge pixel
// blended with the background already counts as covered; alpha is ignored.
bool IsBatchedLeafBackground(const std::vector<std::uint8_t>& aRgba, std::size_t i)
{
    return aRgba[i * 4] == 0 && aRgba[i * 4 + 1] == 0 && aRgba[i * 4 + 2] == 255;
}

// Pixels covered in aAfter that were background in aBefore.
std::vector<std::size_t> BatchedLeafNewPixels(const std::vector<std::uint8_t>& aBefore,
                                              const std::vector<std::uint8_t>& aAfter)
{
    // The indices come out in ascending order, row after row. Both pictures must have the same
    // size, because the loop is bounded by aAfter and reads aBefore at the same index.
    std::vector<std::size_t> aPixels;
    for (std::size_t i = 0; i < aAfter.size() / 4; ++i)
        if (IsBatchedLeafBackground(aBefore, i) && !IsBatchedLeafBackground(aAfter, i))
            aPixels.push_back(i);
    return aPixels;
}

// The bare sample tree, drawn before and after a batched-leaf generator grows on its twigs.
class CModelRendererBatchedLeaf : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(EnsureGuiApplication());
        ASSERT_TRUE(COffscreenGLContext::Get().MakeCurrent()) << "no OpenGL context";
        m_tree.m_app.SetOpenGLAllowed(true);
        ASSERT_TRUE(m_tree.Load("Learning/Bare_tree.avp"));
        m_pRenderer = std::make_unique<CModelRenderer>(Model());
        ASSERT_TRUE(Model().ComputeHeadless(0));
        SBox box;
        Model().GetBoundingBox(box);
        ASSERT_TRUE(box.IsValid());
        // Framed once on the bare tree and not again after leaves are added; a camera fitted to
        // the grown box could shift the picture and spoil the comparison with the bare one.
        m_view = COffscreenModelView::FrameFront(box, knBatchedLeafViewSize, knBatchedLeafViewSize);
    }

    CTreeModel& Model() { return m_tree.Model(); }

    std::vector<std::uint8_t> Render()
    {
        std::vector<std::uint8_t> aRgba;
        EXPECT_TRUE(COffscreenModelView::Render(Model(), m_view, kafBatchedLeafBackground, aRgba));
        return aRgba;
    }

    // Leaves on the generator with the most nodes: the finest twigs.
    CGenerator* AddLeaves()
    {
        // The tree generator itself is left out, and the strict comparison keeps the earlier of
        // two generators with equal node counts.
        CGenerator* pTwigs = nullptr;
        for (CGenerator* pGenerator : Model().GetComputeOrder())
            if (pGenerator != Model().GetTreeGenerator() &&
                (pTwigs == nullptr || pGenerator->GetNodeCount() > pTwigs->GetNodeCount()))
                pTwigs = pGenerator;
        EXPECT_NE(pTwigs, nullptr);
        if (pTwigs == nullptr)
            return nullptr;
        CGenerator* pLeaves = AddTestGenerator(
            Model(), SGeneratorSetup(QStringLiteral("BatchedLeaf"), pTwigs, 3, 40).Named(QStringLiteral("Leaves")));
        EXPECT_NE(pLeaves, nullptr);
        if (pLeaves == nullptr)
            return nullptr;
        static_cast<CSplineProperty*>(pLeaves->FindProperty(u"Generation:Absolute:Number"))->SetValue(40.0f);
        auto* pRows = dynamic_cast<ZelMultiProperty*>(pLeaves->GetPropertyByIndex(CBatchedLeafNode::R_LEAVES_TYPE));
        EXPECT_NE(pRows, nullptr);
        if (pRows != nullptr && pRows->GetRowCount() > 0)
            static_cast<CSplineProperty*>(pRows->GetChild(0, 2))->SetValue(1.0f);
        return pLeaves;
    }

    SSampleTree m_tree;
    // Declared after m_tree and so destroyed before it, since it is built on the tree's model.
    std::unique_ptr<CModelRenderer> m_pRenderer;
    SCameraView m_view;
};

} // namespace

TEST_F(CModelRendererBatchedLeaf, LeavesAppearInTheViewPickAndCountInTheStatistics)
{
    const std::vector<std::uint8_t> aBare = Render();
    CGenerator* pLeaves = AddLeaves();
    ASSERT_NE(pLeaves, nullptr);
    ASSERT_TRUE(Model().ComputeHeadless(0));
    const CNode* pBatch = pLeaves->GetBatchNode();
    ASSERT_NE(pBatch, nullptr);
    const int nLeaves = pBatch->GetBatchLeafCount();
    ASSERT_GT(nLeaves, 0);

    const std::vector<std::uint8_t> aLeafy = Render();
    const QString strPicture = TestPicturePath(QStringLiteral("batched_leaves.png"));
    // OpenGL pictures start with the bottom row and QImage with the top one, hence the mirroring.
    EXPECT_TRUE(QImage(aLeafy.data(), knBatchedLeafViewSize, knBatchedLeafViewSize, knBatchedLeafViewSize * 4,
                       QImage::Format_RGBA8888)
                    .mirrored()
                    .save(strPicture));
    std::printf("Picture of the leaves: %s\n", qPrintable(strPicture));
    const std::vector<std::size_t> aNew = BatchedLeafNewPixels(aBare, aLeafy);
    // 256 * 256 / 200 is 327, so the leaves must newly cover at least 328 pixels.
    EXPECT_GT(aNew.size(), std::size_t(knBatchedLeafViewSize * knBatchedLeafViewSize / 200));

    // A pixel only the leaves cover picks the leaves' generator, through the batch's own ids.
    ASSERT_FALSE(aNew.empty());
    // The index is split back into column and row for the pick: 33000 gives x = 232 and y = 128,
    // counted from the bottom as in the picture.
    const std::size_t uPixel = aNew[aNew.size() / 2];
    CGenerator* pPicked = nullptr;
    CNode* pNode = nullptr;
    ASSERT_TRUE(Model().PickAt(pPicked, pNode, m_view, int(uPixel % knBatchedLeafViewSize),
                               int(uPixel / knBatchedLeafViewSize), true, false));
    EXPECT_EQ(pPicked, pLeaves);
    EXPECT_EQ(pNode, nullptr);

    // Two triangles a leaf with the built-in mesh; the polygon figures and the editor's count show them.
    EXPECT_EQ(pLeaves->CountPolygons(), std::uint64_t(2 * nLeaves));
    CGenerator::SRenderStatistics model;
    CGenerator::SRenderStatistics selection;
    EXPECT_EQ(pLeaves->GatherRenderStatistics(0, model, selection), std::uint64_t(2 * nLeaves));
    EXPECT_EQ(model.m_aClasses[8].m_uPrimitives, std::uint64_t(2 * nLeaves));
    EXPECT_TRUE(model.m_bounds.IsValid());
    // The text groups its digits, and toInt would return 0 for "1,200", so the commas go first.
    EXPECT_EQ(pLeaves->GetNodeCountText().remove(QLatin1Char(',')).toInt(), nLeaves);

    // Selected, the generator's leaves are outlined in yellow, whatever material was bound last.
    pLeaves->SetSelected(true);
    const std::vector<std::uint8_t> aSelected = Render();
    // No yellow may be present before the selection, or the count after it would prove nothing.
    EXPECT_EQ(CountRgbaPixelsNear(aLeafy, 255, 255, 0, 8), 0);
    EXPECT_GT(CountRgbaPixelsNear(aSelected, 255, 255, 0, 8), 40);

    // The wireframe and anchor markers show only while the view asks.
    // The Show menu's geometry bits of a new tree (7711) with hints and normals.
    Model().SetDrawFlags(7711u | 0x100 | 0x80);
    const std::vector<std::uint8_t> aOverlays = Render();
    // 7711 is 0x1E1F and contains neither 0x100 nor 0x80, so setting it alone switches both
    // overlays off again.
    Model().SetDrawFlags(7711u);
    // Both pictures are taken with the generator selected, so the yellow outline cancels out and
    // the difference comes from the overlays.
    int nChanged = 0;
    for (std::size_t i = 0; i < aSelected.size(); i += 4)
        nChanged += aSelected[i] != aOverlays[i] || aSelected[i + 1] != aOverlays[i + 1] ? 1 : 0;
    EXPECT_GT(nChanged, 100);
    pLeaves->SetSelected(false);
    // A fresh baseline, unselected and with the flags 7711, the same state in which the loop below
    // renders.
    const std::vector<std::uint8_t> aPlain = Render();

    // Lighting normals show in mode 2 for globally lit leaves, never for locally lit ones.
    SGlobalLighting lighting = Model().GetGlobalLighting();
    lighting.m_nSecond = 2;
    Model().SetGlobalLighting(lighting);
    ZelProperty* pStyle = pLeaves->GetPropertyByIndex(CBatchedLeafNode::R_LIGHTING_STYLE);
    ASSERT_NE(pStyle, nullptr);
    int nNormalPixels[2] = {0, 0};
    for (const std::int32_t nStyle : {CBatchedLeafNode::knLightingLocal, CBatchedLeafNode::knLightingGlobal})
    {
        pStyle->SetInt(nStyle);
        const std::vector<std::uint8_t> aNormals = Render();
        int& nCount = nNormalPixels[nStyle == CBatchedLeafNode::knLightingGlobal ? 1 : 0];
        for (std::size_t i = 0; i < aNormals.size(); i += 4)
            nCount += aNormals[i] != aPlain[i] || aNormals[i + 1] != aPlain[i + 1] ? 1 : 0;
    }
    // Mode 2 is switched off again before the coverage checks below, which would otherwise count
    // drawn normals as leaf pixels.
    lighting.m_nSecond = 0;
    Model().SetGlobalLighting(lighting);
    EXPECT_EQ(nNormalPixels[0], 0);
    EXPECT_GT(nNormalPixels[1], 100);

    // Hidden, the leaves leave the picture as it was.
    pLeaves->SetHidden(true);
    EXPECT_TRUE(BatchedLeafNewPixels(aBare, Render()).empty());

    // The second wind group draws with the second leaf programs, in the same place.
    pLeaves->SetHidden(false);
    ZelProperty* pGroup = pLeaves->FindProperty(u"Wind:Group");
    ASSERT_NE(pGroup, nullptr);
    pGroup->SetInt(1);
    // Coverage may differ by five percent from the first leafy picture: with 1000 new pixels then,
    // 950 to 1050 pass now.
    EXPECT_NEAR(double(BatchedLeafNewPixels(aBare, Render()).size()), double(aNew.size()), 0.05 * double(aNew.size()));
}
