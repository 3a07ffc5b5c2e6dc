#include "render/CModelRenderer.h"

#include "framework/SBox.h"
#include "framework/SMeshVertex.h"
#include "framework/ZelProperty.h"
#include "geometry/wind/SWindFrames.h"
#include "geometry/wind/WindVertexData.h"
#include "geometry/wind/WindVertexModels.h"
#include "mesh/CTreeBuffer.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "render/C3dDisplaySystem.h"
#include "render/COffscreenGLContext.h"
#include "render/COffscreenModelView.h"
#include "render/SCachedShader.h"
#include "render/CTreeBufferGL.h"
#include "scene/wind/CFan.h"
#include "scene/wind/SWindAnimationState.h"
#include "tests/support/DisplayFrame.h"
#include "tests/support/RenderedTestTree.h"
#include "tests/support/SteadyWind.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
// The exports' placement of a tree at the origin.
const float kafSceneFrame[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 1};

bool IsLeafClass(int nClass)
{
    return nClass >= 7 && nClass <= 10;
}

// Where the exports' wind model of the kind moves the vertex at the state's frame.
SVector3 ExportWindPosition(const SMeshVertex& v, int nKind, int nClass, const SWindAnimationState& state)
{
    float w[16];
    FillWindVertexData(w, v, nKind);
    if (nKind == WIND_KIND_LUMBERYARD)
    {
        SLumberyardWindVertex r;
        std::copy_n(kafSceneFrame, 12, r.m_afSceneFrame);
        r.m_sFrame = GetWindLumberyardFrame(state);
        r.m_vecPosition = v.m_vecPosition;
        r.m_vecNormal = v.m_vecNormal;
        r.m_vecColor = SVector3(float(v.m_uiColor & 0xFFu), float((v.m_uiColor >> 8) & 0xFFu),
                                float((v.m_uiColor >> 16) & 0xFFu)) / 255.0f;
        LumberyardEvaluateVertex(r);
        return r.m_vecPosition;
    }
    if (nKind == WIND_KIND_GAMES)
    {
        SGamesWindVertex r;
        std::copy_n(kafSceneFrame, 12, r.m_afSceneFrame);
        r.m_sFrame = GetWindGamesFrame(state);
        r.m_vecPosition = v.m_vecPosition;
        FillGamesWindData(r, w);
        GamesEvaluateVertex(r);
        return r.m_vecPosition;
    }
    if (nKind >= WIND_KIND_LEGACY_CUSTOM && nKind <= WIND_KIND_LEGACY_PALM)
    {
        SLegacyWindVertex r;
        std::copy_n(kafSceneFrame, 12, r.m_afSceneFrame);
        for (int k = 0; k < knLegacyWindOptions; ++k)
            r.m_anOptions[k] = state.m_sLegacy.m_abFeature[k] != 0 ? 1 : 0;
        r.m_sFrame = GetWindLegacyFrame(state);
        r.m_vecPosition = v.m_vecPosition;
        r.m_vecNormal = v.m_vecNormal;
        r.m_vecTexCoord[0] = v.m_afTexCoords[0];
        r.m_vecTexCoord[1] = v.m_afTexCoords[1];
        r.m_vecAnchor = SVector3(v.m_afAnchor[0], v.m_afAnchor[1], v.m_afAnchor[2]);
        r.m_fGeometryType = IsLeafClass(nClass) ? 4.0f : (nClass == 6 ? 3.0f : 0.0f);
        r.m_fLeafGroup2 = nClass == 9 || nClass == 10 ? 1.0f : 0.0f;
        for (int n = 0; n < 2; ++n)
            r.m_asLevel[n] = UnpackLegacyWindLevel(w[2 * n], w[2 * n + 1]);
        FillLegacyFrondAndLeafWindData(r, w);
        LegacyEvaluateVertex(r);
        return r.m_vecPosition;
    }
    SVfxWindVertex r;
    std::copy_n(kafSceneFrame, 12, r.m_afSceneFrame);
    r.m_sFrame = GetWindVfxFrame(state);
    VfxPrepareFrame(r);
    r.m_vecPosition = v.m_vecPosition;
    r.m_fGeometryType = IsLeafClass(nClass) ? 4.0f : (nClass == 6 ? 3.0f : 0.0f);
    r.m_vecAnchor = SVector3(v.m_afAnchor[0], v.m_afAnchor[1], v.m_afAnchor[2]);
    r.m_vecNormal = v.m_vecNormal;
    std::copy_n(w, 16, r.m_afWind);
    r.m_afWind[14] = nClass == 9 || nClass == 10 ? 1.0f : 0.0f;
    VfxEvaluateVertex(r);
    return r.m_vecPosition;
}

// The positions the class's program hands on for every vertex of the batch, caught by transform
// feedback from the vertex stage as the viewport runs it.
std::vector<SVector3> ViewportWindPositions(const CModelRenderer& renderer, int nClass, CTreeBuffer& batch)
{
    const SCachedShader& program = renderer.GetClass(nClass).m_aPrograms[2];
    if (!program.IsValid())
        return {};
    const char* apVaryings[] = {"v_vWorldPosition"};
    glTransformFeedbackVaryings(program.m_uiProgram, 1, apVaryings, GL_INTERLEAVED_ATTRIBS);
    glLinkProgram(program.m_uiProgram);
    program.Bind();
    CTreeBufferGL::FinishVBOs(batch);
    CTreeBufferGL& gl = CTreeBufferGL::Of(batch);
    const GLsizei nCount = GLsizei(batch.GetVertices().size());
    GLuint uiFeedback = 0;
    glGenBuffers(1, &uiFeedback);
    glBindBuffer(GL_TRANSFORM_FEEDBACK_BUFFER, uiFeedback);
    glBufferData(GL_TRANSFORM_FEEDBACK_BUFFER, GLsizeiptr(nCount) * 12, nullptr, GL_STATIC_READ);
    glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, uiFeedback);
    gl.BindVertexArrays(batch, true);
    glEnable(GL_RASTERIZER_DISCARD);
    glBeginTransformFeedback(GL_POINTS);
    glDrawArrays(GL_POINTS, 0, nCount);
    glEndTransformFeedback();
    glDisable(GL_RASTERIZER_DISCARD);
    gl.UnbindVertexArrays(true);
    std::vector<SVector3> aPositions(static_cast<std::size_t>(nCount));
    glBindBuffer(GL_TRANSFORM_FEEDBACK_BUFFER, uiFeedback);
    glGetBufferSubData(GL_TRANSFORM_FEEDBACK_BUFFER, 0, GLsizeiptr(nCount) * 12, aPositions.data());
    glBindBuffer(GL_TRANSFORM_FEEDBACK_BUFFER, 0);
    glDeleteBuffers(1, &uiFeedback);
    glUseProgram(0);
    return aPositions;
}

struct SWindSample
{
    const char* m_pPath;
    int m_nKind;
    // The wind object's "Settings:Mode" to switch to first, or -1 to keep the sample's.
    int m_nMode = -1;
    // Its "Presets:Style" after that, or -1 to keep it.
    int m_nStyle = -1;
};

// The sample computed for its wind kind, its programs loaded and a strong wind a few seconds in,
// so that every group has moved away from its rest.
void BlowWind(SSampleTree& tree, CModelRenderer& renderer, const SWindSample& sample)
{
    tree.m_app.SetOpenGLAllowed(true);
    ASSERT_TRUE(tree.Load(sample.m_pPath));
    CTreeModel& model = tree.Model();
    CFan* pFan = model.GetFan();
    ASSERT_NE(pFan, nullptr);
    if (sample.m_nMode >= 0)
        pFan->FindProperty(QStringLiteral("Settings:Mode"))->SetInt(sample.m_nMode);
    if (sample.m_nStyle >= 0)
    {
        // The preset's switches reach the wind object as the property bar's edit makes them.
        pFan->FindProperty(QStringLiteral("Presets:Style"))->SetInt(sample.m_nStyle);
        pFan->Update();
    }
    tree.m_app.m_nVertexAttributeLayout = pFan->GetWindKind();
    ASSERT_TRUE(model.ComputeHeadless(0));
    ASSERT_TRUE(renderer.LoadShaders());
    ASSERT_EQ(pFan->GetWindKind(), sample.m_nKind);
    pFan->FindProperty(QStringLiteral("Settings:Enabled"))->SetBool(true);
    BlowSteadyWind(model, 0.8f, 4.0f);
    // Programs built before the state knew the legacy switches are built again, as the window does.
    if (model.AreShadersDirty() || sample.m_nStyle >= 0)
    {
        ASSERT_TRUE(renderer.LoadShaders());
    }
}

class ViewportWind : public ::testing::TestWithParam<SWindSample>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_context.m_bCurrent) << "no OpenGL context";
        ASSERT_NO_FATAL_FAILURE(BlowWind(m_tree, m_renderer, GetParam()));
    }

    SCurrentTestContext m_context;
    SSampleTree m_tree;
    CModelRenderer m_renderer{m_tree.Model()};
};
} // namespace

// With the wind on, the viewport's vertex stage puts a sample's vertices where the exports' wind
// model of its kind puts them at the same frame, branches, fronds and leaves alike.
TEST_P(ViewportWind, TheVertexStageMovesVerticesAsTheExportsWindModel)
{
    CTreeModel& model = m_tree.Model();
    CModelRenderer& renderer = m_renderer;
    const SWindAnimationState& state = model.GetWindState();
    SBox box;
    model.GetBoundingBox(box);
    const float fHeight = box.m_vecMax.z - box.m_vecMin.z;
    renderer.UpdateShaderConstants(COffscreenModelView::FrameFront(box, 64, 64));
    ASSERT_EQ(CTreeBufferGL::GetWindDrawing(), GetParam().m_nKind);

    int nCompared = 0;
    int nMoved = 0;
    float fWorst = 0.0f;
    const auto compare = [&](int nClass, CTreeBuffer& batch) {
        const std::vector<SVector3> aGpu = ViewportWindPositions(renderer, nClass, batch);
        ASSERT_EQ(aGpu.size(), batch.GetVertices().size());
        const std::size_t nStep = std::max<std::size_t>(1, aGpu.size() / 40);
        for (std::size_t i = 0; i < aGpu.size(); i += nStep)
        {
            const SMeshVertex& v = batch.GetVertices()[i];
            const SVector3 vecCpu = ExportWindPosition(v, GetParam().m_nKind, nClass, state);
            const float fError = (aGpu[i] - vecCpu).Length();
            fWorst = std::max(fWorst, fError);
            EXPECT_LT(fError, 0.001f * fHeight) << "class " << nClass << " vertex " << i;
            if ((vecCpu - v.m_vecPosition).Length() > 0.001f * fHeight)
                ++nMoved;
            ++nCompared;
        }
    };
    for (CGenerator* pGenerator : model.GetComputeOrder())
    {
        if (pGenerator == nullptr)
            continue;
        // A batched-leaf generator's leaves live in its batch node, drawn as the leaf group's class.
        if (CNode* pBatchNode = pGenerator->GetBatchNode())
        {
            std::vector<CTreeBuffer*> apBuffers;
            std::vector<std::int32_t> anMaterials;
            std::vector<bool> abLeaves;
            pBatchNode->GatherRenderBuffers(apBuffers, anMaterials, abLeaves);
            ZelProperty* pGroup = pGenerator->FindProperty(u"Wind:Group");
            for (CTreeBuffer* pBuffer : apBuffers)
                if (pBuffer != nullptr && pBuffer->HasGeometry())
                    compare(pGroup != nullptr && pGroup->GetInt() == 1 ? 10 : 8, *pBuffer);
            continue;
        }
        if (pGenerator->GetRenderRows().empty())
            continue;
        for (const CGenerator::RenderBucket& bucket : pGenerator->GetRenderRows()[0])
        {
            for (const auto& [key, pBatch] : bucket)
            {
                // Zones stand still; the stitch and outline rows draw what other rows hold.
                if (pBatch && pBatch->HasGeometry() && key.first <= 10)
                    compare(key.first, *pBatch);
            }
        }
    }
    EXPECT_GT(nCompared, 100);
    // The comparison means something only where the wind moved the vertices.
    EXPECT_GT(nMoved, nCompared / 4) << "worst " << fWorst;
    CTreeBufferGL::SetWindDrawing(WIND_KIND_NONE);
}

// In wind, the views of a four-view window draw the vertices the wind moved once for the frame:
// the window shows, pixel for pixel, what each view moving them itself shows, and a new wind
// moves them anew.
TEST_P(ViewportWind, FourViewsDrawTheVerticesMovedOnceAsEachViewMovesThem)
{
    CTreeModel& model = m_tree.Model();
    CModelRenderer& renderer = m_renderer;
    constexpr int knWidth = 320;
    constexpr int knHeight = 240;
    C3dDisplaySystem display;
    display.InitializeGL();
    display.AddObject(&model);
    display.SetWindowSize(knWidth, knHeight);
    display.SetLayout(C3dDisplaySystem::LO_FOUR);
    display.ZoomAll(true);
    const auto Frame = [&](bool bCapture) {
        renderer.SetWindCapture(bCapture);
        return DrawDisplayFrame(display, knWidth, knHeight);
    };
    const auto Differing = CountDifferingBytes;
    // The first frame loads the textures and uploads the batches.
    Frame(false);
    std::vector<std::uint8_t> aEarlier;
    for (int nWind = 0; nWind < 2; ++nWind)
    {
        SCOPED_TRACE(nWind);
        const std::vector<std::uint8_t> aEachView = Frame(false);
        const std::vector<std::uint8_t> aMovedOnce = Frame(true);
        EXPECT_EQ(Differing(aMovedOnce, aEachView), 0u);
        // The next frame of the same wind draws what was moved for it.
        EXPECT_EQ(Differing(Frame(true), aEachView), 0u);
        // The comparison means something only where the wind moved the tree between the winds.
        if (nWind == 1)
        {
            EXPECT_GT(Differing(aEachView, aEarlier), 0u);
        }
        aEarlier = aEachView;
        // A weaker wind half a second on: a steady bend moves too.
        BlowSteadyWind(model, 0.3f, 0.5f);
    }
    renderer.SetWindCapture(true);
    CTreeBufferGL::SetWindDrawing(WIND_KIND_NONE);
}

INSTANTIATE_TEST_SUITE_P(Samples, ViewportWind,
                         ::testing::Values(SWindSample{"Learning/Hazel.avp", WIND_KIND_VFX},
                                           SWindSample{"VFX/Oak.avp", WIND_KIND_VFX},
                                           SWindSample{"Games/Linden.avp", WIND_KIND_GAMES},
                                           SWindSample{"Games/Linden.avp", WIND_KIND_LUMBERYARD,
                                                       CFan::knModeLumberyard},
                                           SWindSample{"VFX/Oak.avp", WIND_KIND_LEGACY_BEST, CFan::knModeLegacy,
                                                       CFan::knStyleBest},
                                           SWindSample{"Games/Linden.avp", WIND_KIND_LEGACY_BETTER,
                                                       CFan::knModeLegacy, CFan::knStyleBetter},
                                           SWindSample{"Learning/Hazel.avp", WIND_KIND_LEGACY_FAST,
                                                       CFan::knModeLegacy, CFan::knStyleFast},
                                           SWindSample{"VFX/Oak.avp", WIND_KIND_LEGACY_FASTEST, CFan::knModeLegacy,
                                                       CFan::knStyleFastest},
                                           SWindSample{"Games/Linden.avp", WIND_KIND_LEGACY_PALM,
                                                       CFan::knModeLegacy, CFan::knStylePalm}));

// In wind, each view outlines a selection around its silhouette as it draws it that frame: an
// outline of another frame or another wind lags behind the moving branches, partly inside them.
// Four views, and one, take more images than are kept, and the selection stays through a change
// of wind as well as being made anew in one.
TEST(ViewportWindOutline, EachViewOutlinesTheSelectionWhereTheWindMovedItThatFrame)
{
    SCurrentTestContext context;
    ASSERT_TRUE(context.m_bCurrent) << "no OpenGL context";
    SSampleTree tree;
    CModelRenderer renderer(tree.Model());
    ASSERT_NO_FATAL_FAILURE(BlowWind(tree, renderer, SWindSample{"Games/Linden.avp", WIND_KIND_GAMES}));
    CTreeModel& model = tree.Model();
    // The trunk and the limbs on it, which the wind bends, are outlined: the branches beyond are
    // thinner than a pixel, and the cards' outline rings whole cards, not what the alpha test
    // leaves of them.
    std::vector<CGenerator*> apSelected;
    std::vector<CGenerator*> apOthers;
    for (CGenerator* pGenerator : model.GetComputeOrder())
    {
        if (pGenerator == nullptr || pGenerator->IsHiddenOrIsolated())
            continue;
        bool bBark = pGenerator->GetBatchNode() == nullptr && !pGenerator->GetRenderRows().empty();
        for (const CGenerator::RenderRow& row : pGenerator->GetRenderRows())
            for (const CGenerator::RenderBucket& bucket : row)
                for (const auto& [key, pBatch] : bucket)
                    bBark = bBark && (!pBatch || !pBatch->HasGeometry() || key.first == 0);
        (bBark && apSelected.size() < 2 ? apSelected : apOthers).push_back(pGenerator);
    }
    ASSERT_EQ(apSelected.size(), 2u);
    const auto Show = [](const std::vector<CGenerator*>& apGenerators, bool bShown) {
        for (CGenerator* pGenerator : apGenerators)
            pGenerator->SetHidden(!bShown);
    };
    const auto Select = [&](bool bSelected) {
        for (CGenerator* pGenerator : apSelected)
            pGenerator->SetSelected(bSelected);
        model.SetSelectionBuffersDirty();
    };
    const auto IsYellow = [](const std::vector<std::uint8_t>& aRgba, std::size_t i) {
        return aRgba[4 * i] > 240 && aRgba[4 * i + 1] > 240 && aRgba[4 * i + 2] < 40;
    };
    constexpr int knWidth = 960;
    constexpr int knHeight = 720;
    const std::size_t nPixels = std::size_t(knWidth) * knHeight;
    int nWinds = 0;
    for (const int nLayout : {int(C3dDisplaySystem::LO_FOUR), int(C3dDisplaySystem::LO_SINGLE)})
    {
        SCOPED_TRACE(nLayout);
        C3dDisplaySystem display;
        display.InitializeGL();
        display.AddObject(&model);
        display.SetWindowSize(knWidth, knHeight);
        display.SetLayout(nLayout);
        display.ZoomAll(true);
        // The frame and its depth, bottom row first.
        const auto Frame = [&](std::vector<float>* pDepth) {
            COffscreenGLContext& offscreen = COffscreenGLContext::Get();
            EXPECT_TRUE(offscreen.BindFramebuffer(knWidth, knHeight));
            display.Draw();
            std::vector<std::uint8_t> aRgba(nPixels * 4);
            EXPECT_TRUE(offscreen.ReadPixels(knWidth, knHeight, aRgba.data()));
            if (pDepth != nullptr)
            {
                pDepth->assign(nPixels, 1.0f);
                glReadPixels(0, 0, knWidth, knHeight, GL_DEPTH_COMPONENT, GL_FLOAT, pDepth->data());
            }
            return aRgba;
        };
        // The first frame loads the textures and uploads the batches.
        Frame(nullptr);
        Show(apOthers, false);
        Show(apSelected, false);
        std::vector<float> afEmptyDepth;
        Frame(&afEmptyDepth);
        Show(apSelected, true);
        Show(apOthers, true);
        Select(true);
        std::vector<std::uint8_t> aEarlier;
        for (int nWind = 0; nWind < 5; ++nWind)
        {
            SCOPED_TRACE(nWind);
            // The whole tree outlined as the last wind left it selected, then plain; the
            // selection alone plain, which gives its silhouette, and outlined anew.
            const std::vector<std::uint8_t> aSceneSelected = Frame(nullptr);
            Select(false);
            const std::vector<std::uint8_t> aScene = Frame(nullptr);
            Show(apOthers, false);
            std::vector<float> afAloneDepth;
            const std::vector<std::uint8_t> aAlone = Frame(&afAloneDepth);
            Select(true);
            const std::vector<std::uint8_t> aAloneSelected = Frame(nullptr);
            Show(apOthers, true);
            // The whole tree outlined once more in this wind: the next wind's first frame is the
            // same selection, seen the same way.
            Frame(nullptr);

            std::vector<bool> abSilhouette(nPixels);
            for (std::size_t i = 0; i < nPixels; ++i)
                abSilhouette[i] = afAloneDepth[i] < afEmptyDepth[i];
            // Within three pixels of the silhouette: where the outline may lie.
            std::vector<bool> abNear(nPixels, false);
            for (int y = 0; y < knHeight; ++y)
                for (int x = 0; x < knWidth; ++x)
                {
                    if (!abSilhouette[std::size_t(y) * knWidth + std::size_t(x)])
                        continue;
                    for (int v = std::max(y - 3, 0); v <= std::min(y + 3, knHeight - 1); ++v)
                        for (int u = std::max(x - 3, 0); u <= std::min(x + 3, knWidth - 1); ++u)
                            abNear[std::size_t(v) * knWidth + std::size_t(u)] = true;
                }
            for (int nView = 0; nView < C3dDisplaySystem::knViews; ++nView)
            {
                C3dDisplaySystem::SViewRect rect;
                if (!display.GetViewRect(nView, rect) || !rect.HasPixels())
                    continue;
                SCOPED_TRACE(nView);
                int nSilhouette = 0;
                int anOutline[2] = {0, 0};
                int anInside[2] = {0, 0};
                int anAstray[2] = {0, 0};
                for (int y = rect.m_nY; y < rect.m_nY + rect.m_nHeight; ++y)
                    for (int x = rect.m_nX; x < rect.m_nX + rect.m_nWidth; ++x)
                    {
                        const std::size_t i = std::size_t(y) * knWidth + std::size_t(x);
                        nSilhouette += abSilhouette[i] ? 1 : 0;
                        const bool abOutline[2] = {IsYellow(aAloneSelected, i) && !IsYellow(aAlone, i),
                                                   IsYellow(aSceneSelected, i) && !IsYellow(aScene, i)};
                        for (int k = 0; k < 2; ++k)
                        {
                            anOutline[k] += abOutline[k] ? 1 : 0;
                            anInside[k] += abOutline[k] && abSilhouette[i] ? 1 : 0;
                            anAstray[k] += abOutline[k] && !abNear[i] ? 1 : 0;
                        }
                    }
                ASSERT_GT(nSilhouette, 1000);
                // Along both sides of the trunk and the limbs; the crown in front hides much of it.
                EXPECT_GT(anOutline[0], nSilhouette / 2) << nSilhouette;
                EXPECT_GT(anOutline[1], anOutline[0] / 5) << anOutline[0];
                for (int k = 0; k < 2; ++k)
                {
                    SCOPED_TRACE(k);
                    EXPECT_EQ(anInside[k], 0) << anOutline[k];
                    // The limbs' tips taper below a pixel, and the trunk's foot below the ground
                    // has no silhouette of its own.
                    EXPECT_LE(anAstray[k], anOutline[k] / 10) << anOutline[k];
                }
            }
            // The comparison means something only where the wind moved the branches between winds.
            if (!aEarlier.empty())
            {
                std::size_t nMoved = 0;
                for (std::size_t i = 0; i < nPixels; ++i)
                    nMoved += abSilhouette[i] != (aEarlier[i] != 0) ? 1 : 0;
                EXPECT_GT(nMoved, std::size_t(200));
            }
            aEarlier.assign(nPixels, 0);
            for (std::size_t i = 0; i < nPixels; ++i)
                aEarlier[i] = abSilhouette[i] ? 1 : 0;
            // A weaker or stronger wind half a second on: the bend moves the limbs.
            BlowSteadyWind(model, ++nWinds % 2 == 1 ? 0.2f : 0.9f, 0.5f);
        }
        Select(false);
    }
    CTreeBufferGL::SetWindDrawing(WIND_KIND_NONE);
}

// A frame the wind does not move draws with programs made without the wind's vertex code: a
// software driver runs that code for every vertex even when the wind's branch is not taken. The
// wind's last data rides in attributes nothing else reads, so a program without the code leaves
// them inactive.
TEST(ViewportWindStill, AStillFrameDrawsWithProgramsWithoutTheWindsVertexCode)
{
    SCurrentTestContext context;
    ASSERT_TRUE(context.m_bCurrent) << "no OpenGL context";
    SSampleTree tree;
    tree.m_app.SetOpenGLAllowed(true);
    ASSERT_TRUE(tree.Load("Games/Linden.avp"));
    CTreeModel& model = tree.Model();
    CModelRenderer renderer(model);
    ASSERT_NE(model.GetFan(), nullptr);
    ASSERT_TRUE(model.ComputeHeadless(0));
    ASSERT_TRUE(renderer.LoadShaders());
    model.GetFan()->FindProperty(QStringLiteral("Settings:Enabled"))->SetBool(false);
    SBox box;
    model.GetBoundingBox(box);
    const float afBackground[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    std::vector<std::uint8_t> aRgba;
    ASSERT_TRUE(COffscreenModelView::Render(model, COffscreenModelView::FrameFront(box, 64, 64), afBackground, aRgba));

    const auto ReadsWindData = [](const SCachedShader& program) {
        return glGetAttribLocation(program.m_uiProgram, "in_vBranchWindGamma") >= 0;
    };
    int nStill = 0;
    for (int nClass = 0; nClass < CModelRenderer::knClasses; ++nClass)
    {
        const CModelRenderer::SClassPrograms& row = renderer.GetClass(nClass);
        // The general program keeps the wind's code, but zones never move.
        if (!row.m_aPrograms[0].IsValid() || !ReadsWindData(row.m_aPrograms[0]))
            continue;
        for (int nSwitches = 0; nSwitches < CModelRenderer::knSwitchCombinations; ++nSwitches)
        {
            const SCachedShader& program = row.m_aSwitchPrograms[nSwitches];
            if ((nSwitches & CModelRenderer::SwitchStill) == 0 || !program.IsValid())
                continue;
            EXPECT_FALSE(ReadsWindData(program)) << "class " << nClass << " switches " << nSwitches;
            ++nStill;
        }
        for (const SCachedShader& program : row.m_aStillPrograms)
        {
            if (!program.IsValid())
                continue;
            EXPECT_FALSE(ReadsWindData(program)) << "class " << nClass;
            ++nStill;
        }
    }
    // The bark and the leaves each drew with one of their own.
    EXPECT_GE(nStill, 2);
}
