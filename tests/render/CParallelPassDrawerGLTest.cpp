#include "render/CParallelPassDrawer.h"

#include "assets/CAssets.h"
#include "framework/ZelSoftwareRenderer.h"
#include "model/generators/CGenerator.h"
#include "render/C3dDisplaySystem.h"
#include "render/CModelRenderer.h"
#include "render/COffscreenGLContext.h"
#include "render/CTreeBufferGL.h"
#include "scene/wind/CFan.h"
#include "tests/support/DisplayFrame.h"
#include "tests/support/RenderedTestTree.h"
#include "tests/support/SteadyWind.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace
{

constexpr int knWidth = 480;
constexpr int knHeight = 360;

struct SSplitCase
{
    const char* m_pName;
    int m_eLayout;
    int m_nTransparency;
    bool m_bWind;
    // Blended leaves read what lies behind them: such a pass stays with one context.
    bool m_bSplits;
    // The leaves selected: their outline draws the vertices the contexts moved for the frame.
    bool m_bLeavesOutlined = false;
    // The depth test the frame before left, as the tree window's frames leave it.
    GLenum m_eDepthTestLeft = GL_LESS;
};

// The oak, computed once for the cases, in the display system the tree window draws with.
class ParallelPass : public ::testing::TestWithParam<SSplitCase>
{
protected:
    static void SetUpTestSuite()
    {
        s_pContext = new SCurrentTestContext;
        if (!s_pContext->m_bCurrent)
            return;
        s_pTree = new SSampleTree;
        if (!s_pTree->Load("VFX/Oak.avp") || !s_pTree->Model().ComputeHeadless(0))
            return;
        s_pTree->m_app.SetOpenGLAllowed(true);
        s_pRenderer = new CModelRenderer(s_pTree->Model());
        s_bReady = s_pRenderer->LoadShaders();
    }
    static void TearDownTestSuite()
    {
        delete s_pRenderer;
        delete s_pTree;
        delete s_pContext;
        s_pRenderer = nullptr;
        s_pTree = nullptr;
        s_pContext = nullptr;
    }

    // RGBA of the whole window, one frame.
    static std::vector<std::uint8_t> Frame(C3dDisplaySystem& display)
    {
        return DrawDisplayFrame(display, knWidth, knHeight);
    }

    static SCurrentTestContext* s_pContext;
    static SSampleTree* s_pTree;
    static CModelRenderer* s_pRenderer;
    static bool s_bReady;
};

SCurrentTestContext* ParallelPass::s_pContext = nullptr;
SSampleTree* ParallelPass::s_pTree = nullptr;
CModelRenderer* ParallelPass::s_pRenderer = nullptr;
bool ParallelPass::s_bReady = false;

} // namespace

// On a software driver the big tree's main pass is drawn from two contexts at once in one view,
// and the four views' passes each on a context of its own, and the window shows, byte for byte,
// what the one context drawing them alone shows: with cut-out and with blended leaves, still and
// in wind caught once for the views, with the leaves' outline still and in wind, after a frame that left
// another depth test, and with as many side contexts as the frames try.
TEST_P(ParallelPass, TheSplitPassDrawsThePictureOfThePassInSequence)
{
    ASSERT_TRUE(s_bReady);
    const SSplitCase& test = GetParam();
    // A hardware driver shades in parallel by itself: every pass stays with one context.
    const bool bSplits = test.m_bSplits && ZelIsSoftwareRenderer() && std::thread::hardware_concurrency() >= 4;
    CTreeModel& model = s_pTree->Model();
    CModelRenderer& renderer = *s_pRenderer;
    model.SetTransparencyStyle(test.m_nTransparency);
    CFan* pFan = model.GetFan();
    ASSERT_NE(pFan, nullptr);
    pFan->FindProperty(QStringLiteral("Settings:Enabled"))->SetBool(test.m_bWind);
    if (test.m_bWind)
        BlowSteadyWind(model, 0.8f, 4.0f);
    const auto SelectLeaves = [&model](bool bSelected) {
        for (CGenerator* pGenerator : model.GetComputeOrder())
            if (pGenerator != nullptr && pGenerator->GetBatchNode() != nullptr)
                pGenerator->SetSelected(bSelected);
        model.SetSelectionBuffersDirty();
    };
    C3dDisplaySystem display;
    display.InitializeGL();
    display.AddObject(&model);
    display.SetWindowSize(knWidth, knHeight);
    display.SetLayout(test.m_eLayout);
    display.ZoomAll(true);

    // The first frames upload the batches, load the textures and count the pass's primitives.
    renderer.SetPassSplitting(true);
    Frame(display);
    Frame(display);
    glDepthFunc(test.m_eDepthTestLeft);
    const std::vector<std::uint8_t> aSplit = Frame(display);
    const std::uint64_t uShared = renderer.GetSplitPrimitiveCount();
    renderer.SetPassSplitting(false);
    glDepthFunc(test.m_eDepthTestLeft);
    const std::vector<std::uint8_t> aAlone = Frame(display);
    glDepthFunc(GL_LESS);
    EXPECT_EQ(renderer.GetSplitPrimitiveCount(), 0u);
    renderer.SetPassSplitting(true);
    if (test.m_bLeavesOutlined)
    {
        // The outline's mask of so many leaves is drawn by the contexts together too, where the
        // processor does not fill it (in wind, and here while switched off).
        renderer.SetProcessorMasks(false);
        SelectLeaves(true);
        const std::uint64_t uMaskShared = renderer.GetSplitMaskPrimitiveTotal();
        Frame(display);
        const std::vector<std::uint8_t> aOutlined = Frame(display);
        if (bSplits)
        {
            EXPECT_GT(renderer.GetSplitMaskPrimitiveTotal(), uMaskShared);
        }
        // The mask drawn anew by the one context.
        renderer.SetPassSplitting(false);
        model.SetSelectionBuffersDirty();
        const std::uint64_t uMaskSharedAlone = renderer.GetSplitMaskPrimitiveTotal();
        const std::vector<std::uint8_t> aOutlinedAlone = Frame(display);
        EXPECT_EQ(renderer.GetSplitMaskPrimitiveTotal(), uMaskSharedAlone);
        renderer.SetPassSplitting(true);
        renderer.SetProcessorMasks(true);
        SelectLeaves(false);
        EXPECT_GT(CountDifferingBytes(aOutlinedAlone, aAlone), std::size_t(knWidth) * knHeight / 100);
        EXPECT_EQ(CountDifferingBytes(aOutlined, aOutlinedAlone), 0u);
    }
    // The other contexts drew a good part of the tree: of one view a share, of each of four views
    // all but the few draws around the longest run that can be split, started before the frame.
    // Drawing it again draws the same.
    if (bSplits)
        EXPECT_GT(uShared, test.m_eLayout == C3dDisplaySystem::LO_FOUR ? renderer.GetDrawnPrimitiveCount() * 9 / 10
                                                                        : renderer.GetDrawnPrimitiveCount() / 20);
    else
        EXPECT_EQ(uShared, 0u);
    EXPECT_EQ(CountDifferingBytes(aSplit, aAlone), 0u);
    // The frames that follow try one side context more and one fewer in turn.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(CountDifferingBytes(Frame(display), aAlone), 0u) << "frame " << i;
    std::size_t nCovered = 0;
    for (std::size_t i = 0; i + 3 < aAlone.size(); i += 4)
        nCovered += aAlone[i] != aSplit[0] || aAlone[i + 1] != aSplit[1] || aAlone[i + 2] != aSplit[2] ? 1 : 0;
    EXPECT_GT(nCovered, std::size_t(knWidth) * knHeight / 20);
    if (test.m_bWind)
    {
        // The wind moves on: the vertices caught anew are what the other contexts draw.
        BlowSteadyWind(model, 0.8f, 1.5f);
        Frame(display);
        const std::vector<std::uint8_t> aMoved = Frame(display);
        renderer.SetPassSplitting(false);
        const std::vector<std::uint8_t> aMovedAlone = Frame(display);
        renderer.SetPassSplitting(true);
        EXPECT_GT(CountDifferingBytes(aMovedAlone, aAlone), std::size_t(knWidth) * knHeight / 100);
        EXPECT_EQ(CountDifferingBytes(aMoved, aMovedAlone), 0u);
    }

    pFan->FindProperty(QStringLiteral("Settings:Enabled"))->SetBool(false);
    model.SetTransparencyStyle(0);
    CTreeBufferGL::SetWindDrawing(WIND_KIND_NONE);
}

INSTANTIATE_TEST_SUITE_P(Oak, ParallelPass,
                         ::testing::Values(SSplitCase{"OneView", C3dDisplaySystem::LO_SINGLE, 0, false, true},
                                           SSplitCase{"FourViews", C3dDisplaySystem::LO_FOUR, 0, false, true},
                                           SSplitCase{"BlendedLeaves", C3dDisplaySystem::LO_SINGLE, 2, false, false},
                                           SSplitCase{"FourViewsInWind", C3dDisplaySystem::LO_FOUR, 0, true, true},
                                           SSplitCase{"OneViewLeavesOutlined", C3dDisplaySystem::LO_SINGLE, 0, false,
                                                      true, true},
                                           SSplitCase{"OneViewInWindLeavesOutlined", C3dDisplaySystem::LO_SINGLE, 0,
                                                      true, true, true},
                                           SSplitCase{"FourViewsAfterALessEqualTest", C3dDisplaySystem::LO_FOUR, 0,
                                                      false, true, false, GL_LEQUAL}),
                         [](const ::testing::TestParamInfo<SSplitCase>& info) { return info.param.m_pName; });

// In wind, the light's pass comes first in a frame: the other contexts catch the moved vertices
// for it then, and its depth equals, value for value, the pass that moves them itself.
TEST_F(ParallelPass, TheLightsPassDrawsTheWindCaughtAheadOfItAsTheWindMovesIt)
{
    ASSERT_TRUE(s_bReady);
    const bool bSplits = ZelIsSoftwareRenderer() && std::thread::hardware_concurrency() >= 4;
    CTreeModel& model = s_pTree->Model();
    CModelRenderer& renderer = *s_pRenderer;
    CFan* pFan = model.GetFan();
    ASSERT_NE(pFan, nullptr);
    pFan->FindProperty(QStringLiteral("Settings:Enabled"))->SetBool(true);
    C3dDisplaySystem display;
    display.InitializeGL();
    display.AddObject(&model);
    display.SetWindowSize(knWidth, knHeight);
    display.ZoomAll(true);
    // The depth of one pass through the view, as the shadow map's pass draws it.
    const auto Depth = [&] {
        COffscreenGLContext& context = COffscreenGLContext::Get();
        EXPECT_TRUE(context.BindFramebuffer(knWidth, knHeight));
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glViewport(0, 0, knWidth, knHeight);
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        SCameraView view = *display.GetActiveView();
        view.m_bDepthPass = true;
        model.SetShadowPass(true);
        display.DrawDepthPass(view);
        model.SetShadowPass(false);
        glPopAttrib();
        std::vector<float> afDepth(std::size_t(knWidth) * knHeight, 1.0f);
        glReadPixels(0, 0, knWidth, knHeight, GL_DEPTH_COMPONENT, GL_FLOAT, afDepth.data());
        return afDepth;
    };
    const auto Differing = [](const std::vector<float>& afA, const std::vector<float>& afB) {
        std::size_t n = 0;
        for (std::size_t i = 0; i < afA.size(); ++i)
            n += afA[i] != afB[i] ? 1 : 0;
        return n;
    };
    // The first frames upload the batches and count the main pass's primitives.
    BlowSteadyWind(model, 0.8f, 4.0f);
    Frame(display);
    Frame(display);
    std::vector<float> afEarlier;
    for (const float fSeconds : {1.5f, 3.0f})
    {
        SCOPED_TRACE(fSeconds);
        // A new wind each time: nothing is caught for it yet, and the pass that moves the
        // vertices itself catches nothing.
        BlowSteadyWind(model, 0.8f, fSeconds);
        renderer.SetPassSplitting(false);
        const std::vector<float> afMoved = Depth();
        renderer.SetPassSplitting(true);
        const std::uint64_t uWrites = CTreeBufferGL::GetBufferWrites();
        const std::vector<float> afCaught = Depth();
        if (bSplits)
        {
            EXPECT_GT(CTreeBufferGL::GetBufferWrites(), uWrites);
        }
        EXPECT_EQ(Differing(afCaught, afMoved), 0u);
        if (!afEarlier.empty())
        {
            EXPECT_GT(Differing(afMoved, afEarlier), std::size_t(knWidth) * knHeight / 100);
        }
        afEarlier = afMoved;
    }
    pFan->FindProperty(QStringLiteral("Settings:Enabled"))->SetBool(false);
    CTreeBufferGL::SetWindDrawing(WIND_KIND_NONE);
}

namespace
{
class ParallelPassTextures : public ParallelPass
{
};
} // namespace

// Every material's colour map given a picture of another colour, filled into the textures the
// tree has read so far under their own names: the frames split over several contexts show the
// new colours as the one context does, in one view and in four.
TEST_F(ParallelPassTextures, MapsFilledAnewAreDrawnFromTheirNewTexels)
{
    ASSERT_TRUE(s_bReady);
    CTreeModel& model = s_pTree->Model();
    CModelRenderer& renderer = *s_pRenderer;
    CAssets* pAssets = model.GetAssets();
    ASSERT_NE(pAssets, nullptr);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    C3dDisplaySystem display;
    display.InitializeGL();
    display.AddObject(&model);
    display.SetWindowSize(knWidth, knHeight);
    display.ZoomAll(true);
    const QColor aColors[] = {QColor(200, 40, 30), QColor(30, 60, 220)};
    for (int i = 0; i < 2; ++i)
    {
        display.SetLayout(i == 0 ? C3dDisplaySystem::LO_SINGLE : C3dDisplaySystem::LO_FOUR);
        Frame(display);
        Frame(display);
        const std::vector<std::uint8_t> aBefore = Frame(display);
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(aColors[i]);
        const QString strPath = folder.filePath(QStringLiteral("flat%1.png").arg(i));
        ASSERT_TRUE(image.save(strPath));
        std::vector<CAssets::SMaterial*> apMaterials;
        for (CAssets::SMaterial& material : pAssets->GetMaterials())
        {
            material.Maps[CAssets::SLOT_COLOR].TexFilename = strPath.toStdString();
            pAssets->InvalidateMaterialTextures(material.ID);
            apMaterials.push_back(&material);
        }
        pAssets->LoadMaterialTexturesNow(apMaterials);
        Frame(display);
        const std::vector<std::uint8_t> aSplit = Frame(display);
        const std::uint64_t uShared = renderer.GetSplitPrimitiveCount();
        renderer.SetPassSplitting(false);
        const std::vector<std::uint8_t> aAlone = Frame(display);
        renderer.SetPassSplitting(true);
        EXPECT_GT(CountDifferingBytes(aAlone, aBefore), std::size_t(knWidth) * knHeight / 20) << "layout " << i;
        EXPECT_EQ(CountDifferingBytes(aSplit, aAlone), 0u) << "layout " << i;
        if (ZelIsSoftwareRenderer() && std::thread::hardware_concurrency() >= 4)
        {
            EXPECT_GT(uShared, renderer.GetDrawnPrimitiveCount() / 20) << "layout " << i;
        }
    }
}

// A small tree's pass stays with the one context: the compose would cost about what the split saves.
TEST(ParallelPassSmallTree, ASmallTreeIsDrawnFromOneContext)
{
    SCurrentTestContext context;
    ASSERT_TRUE(context.m_bCurrent);
    SSampleTree tree;
    ASSERT_TRUE(tree.Load("Learning/Hazel.avp"));
    ASSERT_TRUE(tree.Model().ComputeHeadless(0));
    tree.m_app.SetOpenGLAllowed(true);
    CModelRenderer renderer(tree.Model());
    ASSERT_TRUE(renderer.LoadShaders());
    C3dDisplaySystem display;
    display.InitializeGL();
    display.AddObject(&tree.Model());
    display.SetWindowSize(knWidth, knHeight);
    display.ZoomAll(true);
    COffscreenGLContext& offscreen = COffscreenGLContext::Get();
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(offscreen.BindFramebuffer(knWidth, knHeight));
        display.Draw();
    }
    EXPECT_GT(renderer.GetDrawnPrimitiveCount(), 0u);
    EXPECT_LT(renderer.GetDrawnPrimitiveCount(), CParallelPassDrawer::knMinPassPrimitives);
    EXPECT_EQ(renderer.GetSplitPrimitiveCount(), 0u);
}
