/*
 * Checks the overlays drawn over five kinds of leaves: vertex frames, outlines, markers,
 * level-of-detail points and frond ribs. The fixture builds one tree for the whole suite, and its
 * tests change selection, hiding, draw flags and hover on that shared tree, so each has to put
 * back what it changed. Pictures come either from the full view, or from a second pass that draws
 * the leaves' own overlays on top with depth testing off. The tests then count pixels of the
 * overlay's colour or compare whole pictures. The batch test that reports a rendering failure uses
 * a tree of its own.
 */
#include "render/CModelRenderer.h"

#include "assets/CAssets.h"
#include "framework/CSplineProperty.h"
#include "framework/SBox.h"
#include "framework/ZelMultiProperty.h"
#include "framework/ZelProperty.h"
#include "mesh/SSkinMesh.h"
#include "model/generators/CGenerator.h"
#include "nodes/frond/CFrondNode.h"
#include "render/COffscreenGLContext.h"
#include "render/COffscreenModelView.h"
#include "tests/support/GLTestApplication.h"
#include "tests/support/GeneratorSetup.h"
#include "tests/support/RenderedTestTree.h"
#include "tests/support/RgbaPixelCount.h"
#include "tests/support/SampleTree.h"
#include "tests/support/TestPicturePath.h"

#include <QImage>

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace
{

// Side of the square picture in pixels. The views, the framebuffers, the read-back buffers and the
// QImage row length (192 * 4 = 768 bytes) all rely on the same value.
constexpr int knLeafOverlaySize = 192;
const float kafLeafOverlayBackground[4] = {0.0f, 0.0f, 0.0f, 1.0f};
// Draw-flag bits of the hints (anchors, ribs) and of the vertex-frame overlay.
constexpr std::uint32_t kuLeafOverlayHints = 0x80;
constexpr std::uint32_t kuLeafOverlayFrames = 0x100;
// The Show menu's geometry bits a new tree has on: the leaves stay drawn under their overlays.
constexpr std::uint32_t kuLeafOverlayGeometry = 7711;
// Sizes both the name table and the generator array, which share one index: k picks a generator
// and the name printed for it.
constexpr int knLeafOverlayKinds = 5;
// In the order the suite adds them.
const char* const kaszLeafOverlayKinds[knLeafOverlayKinds] = {"leaf meshes", "cards", "legacy leaves", "fins",
                                                              "fronds"};

// The frames' tangents are drawn red; nothing else on the leaves is.
int CountLeafOverlayRed(const std::vector<std::uint8_t>& aRgba)
{
    // The limits are strict: a pixel of 151, 79, 79 counts, one of 150, 79, 79 does not.
    int n = 0;
    for (std::size_t i = 0; i + 3 < aRgba.size(); i += 4)
    {
        if (aRgba[i] > 150 && aRgba[i + 1] < 80 && aRgba[i + 2] < 80)
            ++n;
    }
    return n;
}

// Frond ribs are drawn light cyan.
int CountLeafOverlayCyan(const std::vector<std::uint8_t>& aRgba)
{
    // Red must stay between 100 and 160, which keeps white pixels out of the count although their
    // green and blue pass.
    int n = 0;
    for (std::size_t i = 0; i + 3 < aRgba.size(); i += 4)
    {
        if (aRgba[i] >= 100 && aRgba[i] <= 160 && aRgba[i + 1] >= 230 && aRgba[i + 2] >= 230)
            ++n;
    }
    return n;
}

// A failed ASSERT leaves only this helper, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to
// stop as well. Zero variance keeps the number at the value asked for.
void SetLeafOverlayNumber(CGenerator* pGenerator, float fNumber)
{
    auto* pNumber = dynamic_cast<CSplineProperty*>(pGenerator->FindProperty(u"Generation:Absolute:Number"));
    ASSERT_NE(pNumber, nullptr);
    pNumber->SetValue(fNumber);
    pNumber->SetVariance(0.0f);
}

// A trunk carrying leaf meshes, cards, legacy leaves, fins and fronds, computed once for the suite.
class CModelRendererLeafOverlays : public ::testing::Test
{
protected:
    // The order matters: the context is made current before the shaders are loaded, and the trunk
    // generator has to exist before the leaf generators that name it as their parent.
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(EnsureGuiApplication());
        ASSERT_TRUE(COffscreenGLContext::Get().MakeCurrent()) << "no OpenGL context";
        s_pTree = new SSampleTree;
        s_pTree->m_app.SetOpenGLAllowed(true);
        CTreeModel& model = s_pTree->Model();
        s_pRenderer = new CModelRenderer(model);
        ASSERT_TRUE(s_pRenderer->LoadShaders());
        CGenerator* pTrunks = AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Branch"), nullptr, 3, 20));
        ASSERT_NE(pTrunks, nullptr);
        s_pTrunks = pTrunks;
        ASSERT_NO_FATAL_FAILURE(SetLeafOverlayNumber(pTrunks, 1.0f));
        s_apLeaves[0] = AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Leaf Mesh"), pTrunks, 3, 30));
        s_apLeaves[1] = AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Card"), pTrunks, 3, 40));
        s_apLeaves[2] = AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Leaf"), pTrunks, 3, 50));
        s_apLeaves[3] = AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Fin"), pTrunks, 3, 60));
        s_apLeaves[4] = AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Frond"), pTrunks, 3, 70));
        for (CGenerator* pLeaves : s_apLeaves)
        {
            ASSERT_NE(pLeaves, nullptr);
            ASSERT_NO_FATAL_FAILURE(SetLeafOverlayNumber(pLeaves, 4.0f));
        }
        // Leaf meshes and cards take their shape from a leaf material.
        CAssets* pAssets = model.GetAssets();
        ASSERT_NE(pAssets, nullptr);
        // The 2 passed here is the same value that the leaf mesh, card and fin rows are set to
        // below.
        pAssets->AddMaterial("Leaf", 2);
        for (CGenerator* pLeaves : {s_apLeaves[0], s_apLeaves[1]})
        {
            auto* pRows = dynamic_cast<ZelMultiProperty*>(pLeaves->FindProperty(u"Leaves:Type"));
            ASSERT_NE(pRows, nullptr);
            // GetChild(0, 0) below addresses the first row, so one is added when the property
            // starts out empty.
            if (pRows->GetRowCount() == 0)
            {
                ASSERT_NE(pRows->AddRow(), nullptr);
            }
            pRows->GetChild(0, 0)->SetInt(2);
        }
        // Legacy leaves as cards, which need no mesh asset.
        auto* pType = dynamic_cast<ZelMultiProperty*>(s_apLeaves[2]->FindProperty(u"Leaves:Type"));
        ASSERT_NE(pType, nullptr);
        pType->GetChild(0, 0)->SetInt(0);
        // Fins: the built-in square under the leaf material, standing off the bark.
        auto* pFinRows = dynamic_cast<ZelMultiProperty*>(s_apLeaves[3]->FindProperty(u"Fins:Type"));
        ASSERT_NE(pFinRows, nullptr);
        if (pFinRows->GetRowCount() == 0)
        {
            ASSERT_NE(pFinRows->AddRow(), nullptr);
        }
        pFinRows->GetChild(0, 0)->SetInt(2);
        ASSERT_TRUE(model.ComputeHeadless(0));
    }

    static void TearDownTestSuite()
    {
        // The renderer was constructed on the tree's model, so it goes before the tree. Deleting a
        // null pointer does nothing, which covers a set-up that stopped early.
        delete s_pRenderer;
        delete s_pTree;
        s_pRenderer = nullptr;
        s_pTree = nullptr;
    }

    // Runs after each test, also when an ASSERT ended it early, so the next test finds the leaves
    // unselected and visible, with the default draw flags.
    void TearDown() override
    {
        for (CGenerator* pLeaves : s_apLeaves)
        {
            pLeaves->SetSelected(false);
            pLeaves->SetHidden(false);
        }
        Model().SetDrawFlags(kuLeafOverlayGeometry);
    }

    static CTreeModel& Model() { return s_pTree->Model(); }

    // A front view of a generator's leaves, their box grown by fMargin of its size on every side.
    static SCameraView FrameLeaves(const CGenerator* pLeaves, float fMargin)
    {
        SBox box;
        box.Reset();
        for (CNode* pNode : pLeaves->GetNodes())
            pNode->ExpandBounds(box);
        // The extent is taken once, before either corner moves, so both sides grow equally. A box
        // 2 wide with a margin of 0.5 moves each side out by 1 and becomes 4 wide.
        const SVector3 vecExtent = box.m_vecMax - box.m_vecMin;
        box.m_vecMin = box.m_vecMin - vecExtent * fMargin;
        box.m_vecMax = box.m_vecMax + vecExtent * fMargin;
        return COffscreenModelView::FrameFront(box, knLeafOverlaySize, knLeafOverlaySize);
    }

    // Recomputes the model first, so that property changes made by a test reach the picture. It
    // uses EXPECT because ASSERT cannot be used in a function that returns a value; after a
    // failure the caller gets whatever the buffer holds.
    static std::vector<std::uint8_t> Render(const SCameraView& view)
    {
        EXPECT_TRUE(Model().ComputeHeadless(0));
        std::vector<std::uint8_t> aRgba;
        EXPECT_TRUE(COffscreenModelView::Render(Model(), view, kafLeafOverlayBackground, aRgba));
        return aRgba;
    }

    // The tree as the view draws it, then the leaves' own overlays over it, free of the bark in front.
    static std::vector<std::uint8_t> RenderOverlays(const SCameraView& view, CGenerator* pLeaves)
    {
        EXPECT_TRUE(Model().ComputeHeadless(0));
        COffscreenGLContext& context = COffscreenGLContext::Get();
        // Widening the first factor makes the whole product std::size_t: 192 * 192 * 4 = 147456
        // bytes.
        std::vector<std::uint8_t> aRgba(std::size_t(knLeafOverlaySize) * knLeafOverlaySize * 4);
        // The framebuffer bound here receives both the view and the overlays, and is the one read
        // back at the end.
        EXPECT_TRUE(context.BindFramebuffer(knLeafOverlaySize, knLeafOverlaySize));
        COffscreenModelView::Draw(Model(), view, kafLeafOverlayBackground);
        // The overlays go through the fixed pipeline from here on. With blending, texturing and
        // lighting off, their plain colours reach the pixels unchanged and the colour counts can
        // recognise them; without the depth test the bark cannot cover them.
        glUseProgram(0);
        for (const GLenum eCap : {GLenum(GL_BLEND), GLenum(GL_TEXTURE_2D), GLenum(GL_LIGHTING), GLenum(GL_ALPHA_TEST),
                                  GLenum(GL_DEPTH_TEST)})
            glDisable(eCap);
        for (CNode* pNode : pLeaves->GetNodes())
            pNode->Draw(false, 0, 0, view);
        glFinish();
        EXPECT_TRUE(context.ReadPixels(knLeafOverlaySize, knLeafOverlaySize, aRgba.data()));
        return aRgba;
    }

    // Static because gtest creates a new fixture object for each test, while the computed tree has
    // to last for the suite.
    static SSampleTree* s_pTree;
    static CModelRenderer* s_pRenderer;
    static CGenerator* s_pTrunks;
    static CGenerator* s_apLeaves[knLeafOverlayKinds];
};

SSampleTree* CModelRendererLeafOverlays::s_pTree = nullptr;
CModelRenderer* CModelRendererLeafOverlays::s_pRenderer = nullptr;
CGenerator* CModelRendererLeafOverlays::s_pTrunks = nullptr;
CGenerator* CModelRendererLeafOverlays::s_apLeaves[knLeafOverlayKinds] = {};

// Goes through the states one at a time for each kind: unselected, selected without the flag,
// selected with it, then hidden. Red may appear only in the third.
TEST_F(CModelRendererLeafOverlays, SelectedLeavesShowTheirFramesOnlyWhileShownAndAsked)
{
    for (int k = 0; k < knLeafOverlayKinds; ++k)
    {
        CGenerator* pLeaves = s_apLeaves[k];
        SCOPED_TRACE(kaszLeafOverlayKinds[k]);
        ASSERT_FALSE(pLeaves->GetNodes().empty());
        // Counts the nodes that have at least one part at level 0. One is enough; with none, the
        // checks for zero red would pass on an empty picture.
        int nBuilt = 0;
        for (CNode* pNode : pLeaves->GetNodes())
        {
            std::vector<SSkinMesh*> apParts;
            pNode->CollectLodParts(0, apParts);
            nBuilt += apParts.empty() ? 0 : 1;
        }
        ASSERT_GT(nBuilt, 0);
        const SCameraView view = FrameLeaves(pLeaves, 0.0f);

        // The full view keeps working with the overlays on.
        Model().SetDrawFlags(kuLeafOverlayGeometry | kuLeafOverlayFrames);
        pLeaves->SetSelected(true);
        // Only checked for not being empty; the red counts below use the overlay pass instead.
        const std::vector<std::uint8_t> aPicture = Render(view);
        ASSERT_FALSE(aPicture.empty());
        // A picture to look at: the selected leaves with their frames.
        const QString strPicture = TestPicturePath(QStringLiteral("leaf_overlay_%1.png")).arg(k);
        QImage(aPicture.data(), knLeafOverlaySize, knLeafOverlaySize, knLeafOverlaySize * 4,
               QImage::Format_RGBA8888)
            .mirrored()
            .save(strPicture);
        std::printf("Picture of the %s overlay: %s\n", kaszLeafOverlayKinds[k], qPrintable(strPicture));
        pLeaves->SetSelected(false);

        // The frames flag is still on from above, so the missing red is due to the selection
        // alone.
        const int nPlain = CountLeafOverlayRed(RenderOverlays(view, pLeaves));
        EXPECT_EQ(nPlain, 0) << "unselected";
        pLeaves->SetSelected(true);
        Model().SetDrawFlags(kuLeafOverlayGeometry);
        EXPECT_EQ(CountLeafOverlayRed(RenderOverlays(view, pLeaves)), 0) << "selected without the frames asked";
        Model().SetDrawFlags(kuLeafOverlayGeometry | kuLeafOverlayFrames);
        EXPECT_GT(CountLeafOverlayRed(RenderOverlays(view, pLeaves)), 8) << "selected with the frames asked";
        // Selection and flag both stay on here, so hiding must be what removes the frames.
        pLeaves->SetHidden(true);
        EXPECT_EQ(CountLeafOverlayRed(RenderOverlays(view, pLeaves)), 0) << "selected but hidden";
        pLeaves->SetHidden(false);
        pLeaves->SetSelected(false);
    }
}

// Cut-out leaves are outlined around their cards: yellow while selected, white while hovered.
TEST_F(CModelRendererLeafOverlays, SelectedAndHoveredLeavesAreOutlined)
{
    // The trunk would hide most leaves and their outlines.
    s_pTrunks->SetHidden(true);
    for (int k = 0; k < knLeafOverlayKinds; ++k)
    {
        CGenerator* pLeaves = s_apLeaves[k];
        SCOPED_TRACE(kaszLeafOverlayKinds[k]);
        const SCameraView view = FrameLeaves(pLeaves, 0.0f);
        // The baseline for both outlines, taken with nothing selected or hovered.
        const std::vector<std::uint8_t> aPlain = Render(view);
        pLeaves->SetSelected(true);
        Model().SetSelectionBuffersDirty();
        const std::vector<std::uint8_t> aSelected = Render(view);
        pLeaves->SetSelected(false);
        Model().SetSelectionBuffersDirty();
        // Yellow must be absent from the baseline, so a fixed minimum is enough for the selected
        // picture. White is instead compared with the baseline's own count, which may not be zero.
        EXPECT_EQ(CountRgbaPixelsNear(aPlain, 255, 255, 0, 8), 0);
        EXPECT_GT(CountRgbaPixelsNear(aSelected, 255, 255, 0, 8), 20) << "selected";

        Model().SetHoverObject(pLeaves);
        const std::vector<std::uint8_t> aHovered = Render(view);
        // Cleared before the next kind is rendered, or its baseline would already contain a hover
        // outline.
        Model().SetHoverObject(nullptr);
        EXPECT_GT(CountRgbaPixelsNear(aHovered, 255, 255, 255, 0), CountRgbaPixelsNear(aPlain, 255, 255, 255, 0) + 20)
            << "hovered";
    }
    s_pTrunks->SetHidden(false);
}

// The view draws the leaves' frames and markers from one batch kept between frames: an unchanged
// tree gives the same picture, bigger leaves move their frames, and unselected leaves show none.
TEST_F(CModelRendererLeafOverlays, BatchedFramesAndMarkersFollowTheLeaves)
{
    // The legacy leaves, which the set-up turned into cards.
    CGenerator* pLeaves = s_apLeaves[2];
    s_pTrunks->SetHidden(true);
    // Room for leaves twice as big.
    const SCameraView view = FrameLeaves(pLeaves, 0.5f);
    Model().SetDrawFlags(kuLeafOverlayGeometry | kuLeafOverlayFrames | kuLeafOverlayHints);
    pLeaves->SetSelected(true);
    const std::vector<std::uint8_t> aFirst = Render(view);
    // Nothing changes between these two renders; they must come out identical, as checked below.
    const std::vector<std::uint8_t> aAgain = Render(view);
    EXPECT_GT(CountLeafOverlayRed(aFirst), 8);
    // The markers over the frames.
    Model().SetDrawFlags(kuLeafOverlayGeometry | kuLeafOverlayFrames);
    // Only the hints flag differs from the first picture, so each difference comes from the
    // markers. The flag is put back straight after, so that the bigger leaves are rendered under
    // the same flags as the first picture.
    const std::vector<std::uint8_t> aFramesOnly = Render(view);
    Model().SetDrawFlags(kuLeafOverlayGeometry | kuLeafOverlayFrames | kuLeafOverlayHints);
    int nMarked = 0;
    // Counts differing bytes, not pixels. One pixel can add up to 4, so passing the limit of 8
    // takes at least three changed pixels.
    for (std::size_t i = 0; i < aFirst.size(); ++i)
        nMarked += aFirst[i] != aFramesOnly[i] ? 1 : 0;
    EXPECT_GT(nMarked, 8);
    EXPECT_EQ(aAgain, aFirst);

    ZelProperty* pSize = pLeaves->FindProperty(u"Leaves:Size");
    ASSERT_NE(pSize, nullptr);
    ASSERT_TRUE(pSize->IsSplineProperty());
    auto* pSpline = static_cast<CSplineProperty*>(pSize);
    // Kept so that the size can be put back for the tests that share this tree. The restored value
    // takes effect when the last Render of this test recomputes the model.
    const float fSize = pSpline->GetBaseValue();
    pSpline->SetValue(2.0f * fSize);
    const std::vector<std::uint8_t> aBigger = Render(view);
    pSpline->SetValue(fSize);
    EXPECT_NE(aBigger, aFirst);
    // Longer tangents on bigger leaves cover more pixels.
    EXPECT_GT(CountLeafOverlayRed(aBigger), CountLeafOverlayRed(aFirst));

    pLeaves->SetSelected(false);
    // The frames and hints flags are still on, so a batch left over from the selected state would
    // show up as red.
    EXPECT_EQ(CountLeafOverlayRed(Render(view)), 0);
    Model().SetDrawFlags(kuLeafOverlayGeometry);
    s_pTrunks->SetHidden(false);
}

// The level-of-detail view shows a level's vertices as points; a level that was never built shows none.
TEST_F(CModelRendererLeafOverlays, LodPointViewsShowTheLevelsVertices)
{
    // Covers the first three kinds only: leaf meshes, cards and legacy leaves.
    for (int k = 0; k < 3; ++k)
    {
        CGenerator* pLeaves = s_apLeaves[k];
        SCOPED_TRACE(kaszLeafOverlayKinds[k]);
        const SCameraView view = FrameLeaves(pLeaves, 0.0f);
        // The points are drawn directly, without the Render helper, so the model has to be brought
        // up to date here.
        ASSERT_TRUE(Model().ComputeHeadless(0));
        // Level 0 is the one that must show points; 1000 stands for a level that does not exist.
        for (const int nLevel : {0, 1000})
        {
            COffscreenGLContext& context = COffscreenGLContext::Get();
            // Bound and cleared again for each level, otherwise the white points of level 0 would
            // be counted for level 1000.
            ASSERT_TRUE(context.BindFramebuffer(knLeafOverlaySize, knLeafOverlaySize));
            glViewport(0, 0, knLeafOverlaySize, knLeafOverlaySize);
            glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glUseProgram(0);
            // Smoothing off gives square points of a single colour, which the exact match on white
            // below depends on.
            for (const GLenum eCap : {GLenum(GL_BLEND), GLenum(GL_TEXTURE_2D), GLenum(GL_LIGHTING),
                                      GLenum(GL_DEPTH_TEST), GLenum(GL_POINT_SMOOTH)})
                glDisable(eCap);
            // With no program in use, the camera has to be loaded into the fixed pipeline's
            // matrices.
            glMatrixMode(GL_PROJECTION);
            glLoadMatrixf(view.m_matProjection.m_afData);
            glMatrixMode(GL_MODELVIEW);
            glLoadMatrixf(view.m_matView.m_afData);
            glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
            for (CNode* pNode : pLeaves->GetNodes())
                pNode->DrawLodPoints(nLevel);
            // Point size is context state and would otherwise carry over into later drawing.
            glPointSize(1.0f);
            glFinish();
            std::vector<std::uint8_t> aRgba(std::size_t(knLeafOverlaySize) * knLeafOverlaySize * 4);
            ASSERT_TRUE(context.ReadPixels(knLeafOverlaySize, knLeafOverlaySize, aRgba.data()));
            const int nWhite = CountRgbaPixelsNear(aRgba, 255, 255, 255, 0);
            // The limit is 4 * 144 = 576 pixels, the area of four separate points of 12 by 12.
            // That is one point a leaf, which leaves room for corners that overlap.
            if (nLevel == 0)
                EXPECT_GT(nWhite, 4 * 12 * 12) << "four leaves' corners as points of 12 pixels";
            else
                EXPECT_EQ(nWhite, 0) << "a level never built";
        }
    }
}

// Once buffer objects have failed, the batch draws the same frames and markers from memory.
TEST(CModelRendererLeafOverlayBatch, ClientArraysAfterAFailedUploadDrawTheSamePicture)
{
    // The failure reported below is never undone, so this test builds its own tree rather than
    // using the suite's shared one.
    SRenderedTestTree tree;
    ASSERT_TRUE(tree.IsReady()) << "no OpenGL context, or the programs did not load";
    CTreeModel& model = tree.Model();
    CGenerator* pTrunks = AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Branch"), nullptr, 3, 20));
    ASSERT_NE(pTrunks, nullptr);
    ASSERT_NO_FATAL_FAILURE(SetLeafOverlayNumber(pTrunks, 1.0f));
    CGenerator* pLeaves = AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Leaf"), pTrunks, 3, 50));
    ASSERT_NE(pLeaves, nullptr);
    ASSERT_NO_FATAL_FAILURE(SetLeafOverlayNumber(pLeaves, 4.0f));
    auto* pType = dynamic_cast<ZelMultiProperty*>(pLeaves->FindProperty(u"Leaves:Type"));
    ASSERT_NE(pType, nullptr);
    pType->GetChild(0, 0)->SetInt(0);
    ASSERT_TRUE(model.ComputeHeadless(0));
    pTrunks->SetHidden(true);
    pLeaves->SetSelected(true);
    model.SetDrawFlags(kuLeafOverlayGeometry | kuLeafOverlayFrames | kuLeafOverlayHints);
    SBox box;
    box.Reset();
    for (CNode* pNode : pLeaves->GetNodes())
        pNode->ExpandBounds(box);
    const SCameraView view = COffscreenModelView::FrameFront(box, knLeafOverlaySize, knLeafOverlaySize);
    std::vector<std::uint8_t> aBuffers;
    ASSERT_TRUE(COffscreenModelView::Render(model, view, kafLeafOverlayBackground, aBuffers));
    // Makes sure that the frames are really there, since two pictures without them would also be
    // equal.
    EXPECT_GT(CountLeafOverlayRed(aBuffers), 8);

    // Has to come after the first picture, which is meant to be drawn while fast rendering is
    // still available. The next line confirms that the report switched it off.
    tree.m_app.ReportRenderingFailure("OpenGL failed to allocate 1.0 MB of video RAM\n");
    ASSERT_FALSE(tree.m_app.CanUseFastRendering());
    std::vector<std::uint8_t> aClient;
    ASSERT_TRUE(COffscreenModelView::Render(model, view, kafLeafOverlayBackground, aClient));
    // The model is not recomputed or changed between the two pictures, so even a single differing
    // byte points to the drawing path.
    EXPECT_EQ(aClient, aBuffers);
    model.SetDrawFlags(kuLeafOverlayGeometry);
}

// Selects one frond node rather than the whole generator, and looks for the ribs' cyan in three
// states: unselected with hints, selected with hints, and selected without them.
TEST_F(CModelRendererLeafOverlays, SelectedFrondShowsItsRibsUnderHints)
{
    CGenerator* pFronds = s_apLeaves[4];
    ASSERT_FALSE(pFronds->GetNodes().empty());
    auto* pFrond = dynamic_cast<CFrondNode*>(pFronds->GetNodes().front());
    ASSERT_NE(pFrond, nullptr);
    ASSERT_FALSE(pFrond->GetPath().empty());
    SBox box;
    box.Reset();
    // Framed on this frond alone, so its thin ribs fill as much of the picture as possible.
    pFrond->ExpandBounds(box);
    const SCameraView view = COffscreenModelView::FrameFront(box, knLeafOverlaySize, knLeafOverlaySize);

    // Nodes are selected one by one only while nodes are edited.
    s_pTree->m_app.m_nManipulatorMode = 1;
    Model().SetDrawFlags(kuLeafOverlayGeometry | kuLeafOverlayHints);
    // A few stray pixels are tolerated here, against more than 40 once the ribs are drawn.
    EXPECT_LT(CountLeafOverlayCyan(RenderOverlays(view, pFronds)), 4) << "unselected";
    pFrond->SetSelected(true);
    const std::vector<std::uint8_t> aPicture = RenderOverlays(view, pFronds);
    EXPECT_GT(CountLeafOverlayCyan(aPicture), 40) << "selected with hints";
    const QString strPicture = TestPicturePath(QStringLiteral("frond_ribs.png"));
    QImage(aPicture.data(), knLeafOverlaySize, knLeafOverlaySize, knLeafOverlaySize * 4, QImage::Format_RGBA8888)
        .mirrored()
        .save(strPicture);
    std::printf("Picture of the frond ribs: %s\n", qPrintable(strPicture));
    Model().SetDrawFlags(kuLeafOverlayGeometry);
    // The frond is still selected, so only the missing hints flag can account for the ribs being
    // gone.
    EXPECT_LT(CountLeafOverlayCyan(RenderOverlays(view, pFronds)), 4) << "selected without hints";
    // TearDown resets the generators' selection but not the manipulator mode, so both are put back
    // here. The ASSERTs all come before the mode is changed, which means this point is always
    // reached once it has been.
    pFrond->SetSelected(false);
    s_pTree->m_app.m_nManipulatorMode = 0;
}

} // namespace
