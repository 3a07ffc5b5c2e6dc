// Drawing the oak sample (about half a million triangles) offscreen: one frame, the re-upload of
// every render batch after a change, its billboards and its ambient occlusion at each quality, at
// once and in steps; the overlays of a selected generator of 10,000 leaves; and the oak's triangles
// drawn from several contexts on several threads, as a measure of the driver. Run under Xvfb:
// xvfb-run -a build/release/bin/render_bench
#include "assets/CAssets.h"
#include "framework/CSplineProperty.h"
#include "framework/SBox.h"
#include "framework/SCameraView.h"
#include "framework/SMeshVertex.h"
#include "framework/ZelMultiProperty.h"
#include "framework/ZelProperty.h"
#include "framework/ZelMouseState.h"
#include "framework/ZelSysApp.h"
#include "geometry/CTreeGeometry.h"
#include "geometry/SBillboardView.h"
#include "mesh/CTreeBuffer.h"
#include "model/CTreeModel.h"
#include "model/document/CDocumentConsoleApp.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/CGenerator.h"
#include "model/generators/GeneratorRowProperty.h"
#include "nodes/CNode.h"
#include "render/C3dDisplaySystem.h"
#include "render/CBillboardRenderer.h"
#include "render/CModelRenderer.h"
#include "render/COffscreenGLContext.h"
#include "render/COcclusionDepthRenderer.h"
#include "render/COffscreenModelView.h"
#include "render/COwnScreenGLContext.h"
#include "render/CThreadGLContext.h"
#include "render/CTreeBufferGL.h"
#include "scene/wind/CFan.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <barrier>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace
{

class CBenchApp : public CDocumentConsoleApp
{
public:
    ZelProperty* CreateCustomProperty(int nKind, ZelPropertyContainer* pContainer, const QString& strKey,
                                      bool /*bSaved*/) override
    {
        return CreateGeneratorRowProperty(nKind, pContainer, strKey);
    }
    // The wind's clock: a frame that advances it moves the tree as the window's next frame does.
    double GetTime() override { return m_dTime; }

    double m_dTime = 0.0;
};

// The oak, loaded, computed and drawn once, shared by the benchmarks.
struct SOak
{
    SOak()
    {
        static int s_nArgs = 1;
        static char s_acName[] = "render_bench";
        static char* s_apArgs[] = {s_acName, nullptr};
        if (QCoreApplication::instance() == nullptr)
            new QGuiApplication(s_nArgs, s_apArgs);
        m_app.SetDocument(&m_document);
        m_app.SetOpenGLAllowed(true);
        m_bReady = COffscreenGLContext::Get().MakeCurrent() &&
                   m_document.LoadModel(QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../samples/VFX/Oak.avp"),
                                        false);
        if (!m_bReady)
            return;
        m_pRenderer = std::make_unique<CModelRenderer>(m_document.GetModel());
        m_bReady = m_document.GetModel().ComputeHeadless(0);
        SBox box;
        m_document.GetModel().GetBoundingBox(box);
        m_view = COffscreenModelView::FrameFront(box, 1024, 768);
        m_bReady = m_bReady && COffscreenGLContext::Get().BindFramebuffer(1024, 768);
        // The first frame uploads every batch and loads the textures; frames after it only draw.
        if (m_bReady)
        {
            const float afGrey[4] = {0.0f, 0.0f, 0.0f, 1.0f};
            COffscreenModelView::Draw(m_document.GetModel(), m_view, afGrey);
            glFinish();
        }
    }

    CTreeDocument m_document;
    CBenchApp m_app;
    std::unique_ptr<CModelRenderer> m_pRenderer;
    SCameraView m_view;
    bool m_bReady = false;
};

SOak& Oak()
{
    static SOak* s_pOak = new SOak;
    return *s_pOak;
}

// The shared oak, or null once the benchmark is marked as failed.
SOak* ReadyOak(benchmark::State& state)
{
    SOak& oak = Oak();
    if (oak.m_bReady)
        return &oak;
    state.SkipWithError("the oak could not be drawn");
    return nullptr;
}

const float kafBackground[4] = {0.3f, 0.4f, 0.5f, 1.0f};

// The tree window's display system on the model, 1024 by 768, one view.
void ShowInDisplay(C3dDisplaySystem& display, CTreeModel& model)
{
    display.InitializeGL();
    display.AddObject(&model);
    display.SetWindowSize(1024, 768);
}

void BM_OakFrame(benchmark::State& state)
{
    SOak* pOak = ReadyOak(state);
    if (pOak == nullptr)
        return;
    SOak& oak = *pOak;
    // The window's anisotropic filtering: 4 (x16) by default, 0 off. On a software driver it is
    // most of the frame.
    CTreeModel& model = oak.m_document.GetModel();
    const int nLevel = model.GetTextureFilterLevel();
    model.SetTextureFilterLevel(int(state.range(0)));
    for (auto _ : state)
    {
        COffscreenModelView::Draw(model, oak.m_view, kafBackground);
        glFinish();
    }
    model.SetTextureFilterLevel(nLevel);
}
BENCHMARK(BM_OakFrame)->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_OakReupload(benchmark::State& state)
{
    SOak* pOak = ReadyOak(state);
    if (pOak == nullptr)
        return;
    SOak& oak = *pOak;
    // Every batch, the batched leaves' in their batch node included.
    std::vector<CTreeBuffer*> apBuffers;
    std::vector<std::int32_t> anMaterials;
    std::vector<bool> abLeaves;
    for (CGenerator* pGenerator : oak.m_document.GetModel().GetComputeOrder())
        pGenerator->GatherGeometry(apBuffers, anMaterials, abLeaves);
    for (auto _ : state)
    {
        for (CTreeBuffer* pBuffer : apBuffers)
            CTreeBufferGL::RefreshVB(*pBuffer);
        glFinish();
    }
}
BENCHMARK(BM_OakReupload)->Unit(benchmark::kMillisecond);

// Whether the model's renderer draws big passes from several contexts (the program's way) or from
// the current one alone, for the benchmarks' last argument; back on when it goes.
class CPassContexts
{
public:
    CPassContexts(CTreeModel& model, bool bSeveral) : m_pRenderer(dynamic_cast<CModelRenderer*>(model.GetRenderer()))
    {
        if (m_pRenderer != nullptr)
            m_pRenderer->SetPassSplitting(bSeveral);
    }
    CPassContexts(const CPassContexts&) = delete;
    CPassContexts& operator=(const CPassContexts&) = delete;
    ~CPassContexts()
    {
        if (m_pRenderer != nullptr)
            m_pRenderer->SetPassSplitting(true);
    }

private:
    CModelRenderer* m_pRenderer;
};

// A frame of the tree window's display system in one view (0) and in four views (1): the four share
// the batches, so the four-view frame should cost little more than the single one.
void BM_OakDisplaySystemFrame(benchmark::State& state)
{
    SOak* pOak = ReadyOak(state);
    if (pOak == nullptr)
        return;
    SOak& oak = *pOak;
    const CPassContexts contexts(oak.m_document.GetModel(), state.range(2) != 0);
    C3dDisplaySystem display;
    ShowInDisplay(display, oak.m_document.GetModel());
    if (state.range(0) != 0)
        display.SetLayout(C3dDisplaySystem::LO_FOUR);
    display.ZoomAll(true);
    CTreeModel& model = oak.m_document.GetModel();
    const int nLevel = model.GetTextureFilterLevel();
    model.SetTextureFilterLevel(int(state.range(1)));
    for (auto _ : state)
    {
        display.Draw();
        glFinish();
    }
    // The driver's count of pixel program runs for one more frame, beside the pixels drawn: a
    // software driver shades whole 4x4 blocks, so the runs follow the triangles, not the pixels.
    // Only a frame of one context is counted whole.
    if (state.range(2) == 0 && GLEW_ARB_pipeline_statistics_query)
    {
        GLuint uQuery = 0;
        glGenQueries(1, &uQuery);
        glBeginQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB, uQuery);
        display.Draw();
        glEndQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB);
        GLuint64 uRuns = 0;
        glGetQueryObjectui64v(uQuery, GL_QUERY_RESULT, &uRuns);
        glDeleteQueries(1, &uQuery);
        std::vector<float> afDepth(std::size_t(1024) * 768);
        glReadPixels(0, 0, 1024, 768, GL_DEPTH_COMPONENT, GL_FLOAT, afDepth.data());
        state.counters["pixel_program_runs"] = double(uRuns);
        state.counters["drawn_pixels"] =
            double(std::count_if(afDepth.begin(), afDepth.end(), [](float fDepth) { return fDepth < 1.0f; }));
    }
    model.SetTextureFilterLevel(nLevel);
}
// Second argument: the anisotropic filtering level, as for the offscreen frame; third: 1 the
// program's several contexts, 0 the window's alone.
BENCHMARK(BM_OakDisplaySystemFrame)->ArgsProduct({{0, 1}, {4, 0}, {1, 0}})->Unit(benchmark::kMillisecond);

// The oak's largest generator of batched leaves, and their count; null when it has none.
CGenerator* MostLeavesGenerator(CTreeModel& model, std::int64_t& nMostLeaves)
{
    CGenerator* pLeaves = nullptr;
    nMostLeaves = 0;
    for (CGenerator* pGenerator : model.GetComputeOrder())
    {
        const CNode* pBatch = pGenerator != nullptr ? pGenerator->GetBatchNode() : nullptr;
        const std::int64_t nLeaves = pBatch != nullptr ? std::int64_t(pBatch->GetBatchLeafCount()) : 0;
        if (nLeaves > nMostLeaves)
        {
            nMostLeaves = nLeaves;
            pLeaves = pGenerator;
        }
    }
    return pLeaves;
}

// A frame of the display system as the tree window draws it, wind off (0) and on (1), in one view
// (second argument 0) or four (1): the wind's clock moves a thirtieth of a second and the rows are
// updated each frame, and the vertex stage moves every vertex by them. A third argument of 1
// selects the largest leaf generator, whose outline follows the wind every frame. A fourth of 0
// draws from the window's context alone.
void BM_OakWindFrame(benchmark::State& state)
{
    SOak* pOak = ReadyOak(state);
    if (pOak == nullptr)
        return;
    SOak& oak = *pOak;
    CTreeModel& model = oak.m_document.GetModel();
    const CPassContexts contexts(model, state.range(3) != 0);
    ZelProperty* pEnabled = model.GetFan() != nullptr ? model.GetFan()->FindProperty(QStringLiteral("Settings:Enabled"))
                                                      : nullptr;
    if (pEnabled == nullptr)
    {
        state.SkipWithError("the oak has no wind object");
        return;
    }
    std::int64_t nLeaves = 0;
    CGenerator* pLeaves = state.range(2) != 0 ? MostLeavesGenerator(model, nLeaves) : nullptr;
    if (state.range(2) != 0 && pLeaves == nullptr)
    {
        state.SkipWithError("the oak has no batched leaves");
        return;
    }
    const bool bWasEnabled = pEnabled->GetBool();
    pEnabled->SetBool(state.range(0) != 0);
    if (pLeaves != nullptr)
    {
        pLeaves->SetSelected(true);
        model.SetSelectionBuffersDirty();
    }
    C3dDisplaySystem display;
    ShowInDisplay(display, model);
    if (state.range(1) != 0)
        display.SetLayout(C3dDisplaySystem::LO_FOUR);
    display.ZoomAll(true);
    for (auto _ : state)
    {
        oak.m_app.m_dTime += 1.0 / 30.0;
        model.UpdateWindData(false);
        display.Draw();
        glFinish();
    }
    pEnabled->SetBool(bWasEnabled);
    if (pLeaves != nullptr)
    {
        pLeaves->SetSelected(false);
        model.SetSelectionBuffersDirty();
    }
}
BENCHMARK(BM_OakWindFrame)
    ->Args({0, 0, 0, 1})
    ->Args({0, 1, 0, 1})
    ->Args({1, 0, 0, 1})
    ->Args({1, 1, 0, 1})
    ->Args({1, 0, 0, 0})
    ->Args({1, 1, 0, 0})
    ->Args({1, 0, 1, 1})
    ->Args({1, 1, 1, 1})
    ->Unit(benchmark::kMillisecond);

// A single-view frame of the display system with the pointer over the crown: 0 draws the frame
// alone, 1 runs the hover pick pass before it, as every pointer move over the view does.
void BM_OakDisplaySystemHoverFrame(benchmark::State& state)
{
    SOak* pOak = ReadyOak(state);
    if (pOak == nullptr)
        return;
    SOak& oak = *pOak;
    C3dDisplaySystem display;
    ShowInDisplay(display, oak.m_document.GetModel());
    display.ZoomAll(true);
    ZelMouseState mouse;
    mouse.SetPosition(512.0f, 500.0f);
    bool bRestart = false;
    display.MouseMove(mouse, 0, 0, bRestart);
    CTreeModel& model = oak.m_document.GetModel();
    const int nLevel = model.GetTextureFilterLevel();
    model.SetTextureFilterLevel(0);
    display.Draw();
    glFinish();
    for (auto _ : state)
    {
        if (state.range(0) != 0)
            display.RequestPick(C3dDisplaySystem::PICK_HOVER_ANY);
        display.Draw();
        glFinish();
    }
    model.SetHoverObject(nullptr);
    model.SetTextureFilterLevel(nLevel);
}
BENCHMARK(BM_OakDisplaySystemHoverFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The overlay pass of one view (selection outline, hover outline, the nodes' own overlays) with the
// oak's largest leaf generator unselected (0) or selected (1, and 2 with the view moving every
// frame); its buffers are rebuilt once, untimed.
void BM_OakSelectedLeavesOverlay(benchmark::State& state)
{
    SOak* pOak = ReadyOak(state);
    if (pOak == nullptr)
        return;
    SOak& oak = *pOak;
    CTreeModel& model = oak.m_document.GetModel();
    std::int64_t nMostLeaves = 0;
    CGenerator* pLeaves = MostLeavesGenerator(model, nMostLeaves);
    if (pLeaves == nullptr)
    {
        state.SkipWithError("the oak has no batched leaves");
        return;
    }
    C3dDisplaySystem display;
    ShowInDisplay(display, model);
    display.ZoomAll(true);
    pLeaves->SetSelected(state.range(0) != 0);
    model.SetSelectionBuffersDirty();
    display.Draw();
    glFinish();
    SCameraView view = *display.GetActiveView();
    const bool bOrbiting = state.range(0) == 2;
    for (auto _ : state)
    {
        // A hair's move of the eye each frame, as while orbiting: nothing of the last frame's
        // outline can be kept.
        if (bOrbiting)
        {
            view.m_matView.m_afData[12] += 1.0e-4f;
            oak.m_pRenderer->UpdateShaderConstants(view);
        }
        oak.m_pRenderer->Draw(view, true);
        glFinish();
    }
    pLeaves->SetSelected(false);
    model.SetSelectionBuffersDirty();
    state.counters["leaves"] = double(nMostLeaves);
}
BENCHMARK(BM_OakSelectedLeavesOverlay)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// A trunk carrying one generator of 10,000 leaves of a type with selection overlays: legacy
// leaves (0), cards (1) or leaf meshes (2), computed once per type.
struct SLeafField
{
    explicit SLeafField(int nType)
    {
        CTreeModel& model = m_document.GetModel();
        m_pRenderer = std::make_unique<CModelRenderer>(model);
        CGenerator* pTrunk = AddGenerator(model, QStringLiteral("Branch"), model.GetTreeGenerator());
        static const QString s_astrTypes[] = {QStringLiteral("Leaf"), QStringLiteral("Card"),
                                              QStringLiteral("Leaf Mesh")};
        m_pLeaves = AddGenerator(model, s_astrTypes[nType], pTrunk);
        if (pTrunk == nullptr || m_pLeaves == nullptr)
            return;
        SetNumber(pTrunk, 1.0f);
        SetNumber(m_pLeaves, 10000.0f);
        auto* pRows = dynamic_cast<ZelMultiProperty*>(m_pLeaves->FindProperty(u"Leaves:Type"));
        if (pRows == nullptr)
            return;
        if (pRows->GetRowCount() == 0)
            pRows->AddRow();
        if (nType == 0)
        {
            // Legacy leaves as cards, which need no mesh asset.
            pRows->GetChild(0, 0)->SetInt(0);
        }
        else
        {
            // Cards and leaf meshes take their shape from a leaf material.
            model.GetAssets()->AddMaterial("Leaf", 2);
            pRows->GetChild(0, 0)->SetInt(2);
        }
        m_bReady = m_pRenderer->LoadShaders() && model.ComputeHeadless(0);
    }

    static CGenerator* AddGenerator(CTreeModel& model, const QString& strType, CGenerator* pParent)
    {
        CNode* pTemplate = model.FindNodeTemplate(strType);
        if (pTemplate == nullptr || pParent == nullptr)
            return nullptr;
        CGenerator* pGenerator = model.CreateGenerator(pTemplate);
        if (model.CreateLink(pParent, pGenerator) == nullptr)
            return nullptr;
        if (ZelProperty* pMode = pGenerator->FindProperty(u"Generation:Mode"))
            pMode->SetInt(3);
        return pGenerator;
    }

    static void SetNumber(CGenerator* pGenerator, float fNumber)
    {
        if (auto* pNumber = dynamic_cast<CSplineProperty*>(pGenerator->FindProperty(u"Generation:Absolute:Number")))
        {
            pNumber->SetValue(fNumber);
            pNumber->SetVariance(0.0f);
        }
    }

    CTreeDocument m_document;
    std::unique_ptr<CModelRenderer> m_pRenderer;
    CGenerator* m_pLeaves = nullptr;
    bool m_bReady = false;
};

// The overlay of a selected generator of 10,000 leaves in one 1024 by 768 view: its nodes' own
// overlays (0) or the whole overlay pass with the model's selection outline (1), under the view's
// draw flags: none, the hints (0x80) or the vertex frames (0x100). Buffers are rebuilt once, untimed.
void BM_SelectedLeafGeneratorOverlay(benchmark::State& state)
{
    SOak* pOak = ReadyOak(state);
    if (pOak == nullptr)
        return;
    SLeafField field(int(state.range(0)));
    if (!field.m_bReady)
    {
        state.SkipWithError("the leaves could not be computed");
        return;
    }
    pOak->m_app.SetDocument(&field.m_document);
    CTreeModel& model = field.m_document.GetModel();
    {
        C3dDisplaySystem display;
        ShowInDisplay(display, model);
        display.ZoomAll(true);
        field.m_pLeaves->SetSelected(true);
        model.SetDrawFlags(std::uint32_t(state.range(2)));
        model.SetSelectionBuffersDirty();
        display.Draw();
        glFinish();
        const SCameraView view = *display.GetActiveView();
        for (auto _ : state)
        {
            if (state.range(1) == 0)
                field.m_pRenderer->DrawNodeOverlays(view);
            else
                field.m_pRenderer->Draw(view, true);
            glFinish();
        }
        field.m_pLeaves->SetSelected(false);
    }
    state.counters["leaves"] = double(field.m_pLeaves->GetNodeCountText().remove(QLatin1Char(',')).toInt());
    pOak->m_app.SetDocument(&pOak->m_document);
}
BENCHMARK(BM_SelectedLeafGeneratorOverlay)
    ->ArgsProduct({{0, 1, 2}, {0, 1}, {0, 0x80, 0x100}})
    ->Unit(benchmark::kMillisecond);

// Billboards of the oak as a game export makes them: eight side views and the top view, every
// channel, a 1024 pixel atlas.
void BM_OakBillboards(benchmark::State& state)
{
    SOak* pOak = ReadyOak(state);
    if (pOak == nullptr)
        return;
    SOak& oak = *pOak;
    CTreeModel& model = oak.m_document.GetModel();
    SExportOptions sOptions;
    sOptions.m_bGameExport = true;
    sOptions.m_nBillboardCount = 8;
    sOptions.m_nBillboardAtlasResolution = 1024;
    CTreeGeometry geometry(model, sOptions);
    model.PrepareForExport(geometry);
    geometry.BuildMaterials(nullptr);
    geometry.BuildLods();
    geometry.FinishHierarchy(geometry.m_sRoot, SVector3());
    CBillboardRenderer renderer(model);
    geometry.m_pBillboardRenderer = &renderer;
    for (auto _ : state)
    {
        CAssets::SMaterial material;
        std::vector<SBillboardView> aViews;
        geometry.GenerateBillboards("Oak", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, material, aViews);
        benchmark::DoNotOptimize(aViews.data());
    }
}
BENCHMARK(BM_OakBillboards)->Unit(benchmark::kMillisecond)->Iterations(2);

// The oak's occlusion volume of one quality kind (0 the levels of detail's, 1-4 the light's "Low"
// to "Ultra", 5 the whole sphere), then written into the render vertices.
void BM_OakAmbientOcclusion(benchmark::State& state)
{
    SOak* pOak = ReadyOak(state);
    if (pOak == nullptr)
        return;
    SOak& oak = *pOak;
    CTreeModel& model = oak.m_document.GetModel();
    if (model.GetAmbientOcclusion() == nullptr)
        COcclusionDepthRenderer::AttachTo(model);
    const int nKind = int(state.range(0));
    for (auto _ : state)
    {
        if (!model.ComputeAmbientOcclusion(nKind))
        {
            state.SkipWithError("no occlusion volume");
            return;
        }
        model.ApplyAmbientOcclusion();
    }
}
BENCHMARK(BM_OakAmbientOcclusion)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->Iterations(2);

// The default quality as a tree window draws it, a few views per turn of its event loop: the
// longest turn is how long the window stops answering.
void BM_OakAmbientOcclusionSteps(benchmark::State& state)
{
    SOak* pOak = ReadyOak(state);
    if (pOak == nullptr)
        return;
    SOak& oak = *pOak;
    CTreeModel& model = oak.m_document.GetModel();
    if (model.GetAmbientOcclusion() == nullptr)
        COcclusionDepthRenderer::AttachTo(model);
    const int nViews = int(state.range(0));
    double dLongest = 0.0;
    for (auto _ : state)
    {
        if (!model.BeginAmbientOcclusion(2))
        {
            state.SkipWithError("no occlusion volume");
            return;
        }
        float fDone = 0.0f;
        while (fDone >= 0.0f && fDone < 1.0f)
        {
            const std::int64_t nStart = ZelMonotonicNanoseconds();
            fDone = model.ContinueAmbientOcclusion(nViews);
            dLongest = std::max(dLongest, double(ZelMonotonicNanoseconds() - nStart) / 1.0e6);
        }
        model.ApplyAmbientOcclusion();
    }
    state.counters["longest_turn_ms"] = dLongest;
}
BENCHMARK(BM_OakAmbientOcclusionSteps)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(2);

// The oak's drawn triangles at full detail, as the driver's front end meets them in a view:
// position, normal, texture coordinates and colour of every vertex, one index list.
struct SOakTriangles
{
    static constexpr int knFloats = 9;
    std::vector<float> m_afVertices;
    std::vector<std::uint32_t> m_auIndices;
};

SOakTriangles GatherOakTriangles(CTreeModel& model)
{
    SOakTriangles triangles;
    for (CGenerator* pGenerator : model.GetComputeOrder())
    {
        if (pGenerator == nullptr || pGenerator->IsHiddenOrIsolated())
            continue;
        pGenerator->ForEachDrawnBuffer(0, [&](CTreeBuffer* pBuffer, bool, std::int32_t, std::int32_t) {
            if (pBuffer == nullptr || pBuffer->GetPrimitive() != CTreeBuffer::EPrimitive::Triangles)
                return;
            const std::uint32_t uBase = std::uint32_t(triangles.m_afVertices.size() / SOakTriangles::knFloats);
            for (const SMeshVertex& v : pBuffer->GetVertices())
            {
                float fColorBits = 0.0f;
                std::memcpy(&fColorBits, &v.m_uiColor, sizeof(fColorBits));
                const float af[SOakTriangles::knFloats] = {v.m_vecPosition.x, v.m_vecPosition.y, v.m_vecPosition.z,
                                                           v.m_vecNormal.x,   v.m_vecNormal.y,   v.m_vecNormal.z,
                                                           v.m_afTexCoords[0], v.m_afTexCoords[1], fColorBits};
                triangles.m_afVertices.insert(triangles.m_afVertices.end(), af, af + SOakTriangles::knFloats);
            }
            for (std::uint32_t uIndex : pBuffer->GetIndices())
                triangles.m_auIndices.push_back(uBase + uIndex);
        });
    }
    return triangles;
}

const char* const kpSideBySideVertex = R"(#version 130
in vec3 in_vPosition; in vec3 in_vNormal; in vec2 in_vTexCoord; in vec4 in_vColor;
uniform mat4 g_mView; uniform mat4 g_mProjection;
out vec3 v_vNormal; out vec2 v_vTexCoord; out vec4 v_vColor;
void main() { v_vNormal = in_vNormal; v_vTexCoord = in_vTexCoord; v_vColor = in_vColor;
              gl_Position = g_mProjection * (g_mView * vec4(in_vPosition, 1.0)); })";
const char* const kpSideBySideFragment = R"(#version 130
in vec3 v_vNormal; in vec2 v_vTexCoord; in vec4 v_vColor; out vec4 o_vColor;
void main() { o_vColor = vec4(v_vColor.rgb * (0.5 + 0.5 * abs(normalize(v_vNormal).z)) + vec3(v_vTexCoord, 0.0) * 0.01, 1.0); })";
// A stand-in for the render modes' programs: on llvmpipe it costs about as much a pixel, so that
// this benchmark's four views from one screen take about what the tree window's take.
const char* const kpSideBySideCostlyFragment = R"(#version 130
in vec3 v_vNormal; in vec2 v_vTexCoord; in vec4 v_vColor; out vec4 o_vColor;
void main() { vec3 v = v_vColor.rgb;
              for (int i = 0; i < 16; ++i) v = abs(sin(v * 1.3 + v_vTexCoord.xyx + v_vNormal));
              o_vColor = vec4(v * (0.5 + 0.5 * abs(normalize(v_vNormal).z)), 1.0); })";

// A program of the two sources with the attributes at locations 0, 1, ...; 0 when it does not link.
GLuint LinkSideBySideProgram(const char* pVertex, const char* pFragment, const char* const* apAttributes,
                             int nAttributes)
{
    const GLuint uiProgram = glCreateProgram();
    for (const auto& [eKind, pSource] :
         {std::pair{GLenum(GL_VERTEX_SHADER), pVertex}, std::pair{GLenum(GL_FRAGMENT_SHADER), pFragment}})
    {
        const GLuint uiShader = glCreateShader(eKind);
        glShaderSource(uiShader, 1, &pSource, nullptr);
        glCompileShader(uiShader);
        glAttachShader(uiProgram, uiShader);
        glDeleteShader(uiShader);
    }
    for (int i = 0; i < nAttributes; ++i)
        glBindAttribLocation(uiProgram, GLuint(i), apAttributes[i]);
    glLinkProgram(uiProgram);
    GLint nLinked = 0;
    glGetProgramiv(uiProgram, GL_LINK_STATUS, &nLinked);
    if (nLinked != 0)
        return uiProgram;
    glDeleteProgram(uiProgram);
    return 0;
}

// A view's colour and depth textures of the size, sampled by the window's side without levels.
void MakeViewTextures(GLuint auiTextures[2], int nWidth, int nHeight)
{
    glGenTextures(2, auiTextures);
    for (int i = 0; i < 2; ++i)
    {
        glBindTexture(GL_TEXTURE_2D, auiTextures[i]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        if (i == 0)
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, nWidth, nHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        else
            glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, nWidth, nHeight, 0, GL_DEPTH_COMPONENT,
                         GL_UNSIGNED_INT, nullptr);
    }
}

// One view's drawing on a thread of its own, in a context of its own with its own copy of the
// oak's triangles, framebuffer and program. On a screen of its own the context shares nothing:
// its picture is read back after each draw, for the window's side to take in.
struct SSideBySideView
{
    CThreadGLContext m_context;
    std::unique_ptr<COwnScreenGLContext> m_pOwnScreen;
    std::vector<std::uint32_t> m_auColor;
    std::vector<std::uint32_t> m_auDepth;
    // The view's size: the window's, or a quarter of it as each of the tree window's four views.
    int m_nWidth = 1024;
    int m_nHeight = 768;
    GLuint m_auiBuffers[2] = {};
    GLuint m_uiFramebuffer = 0;
    GLuint m_auiTargets[2] = {};
    GLuint m_uiProgram = 0;
    bool m_bReady = false;

    // On the thread that draws.
    bool Prepare(const SOakTriangles& triangles, const SCameraView& view, bool bCostly)
    {
        if (m_pOwnScreen != nullptr ? !m_pOwnScreen->MakeCurrent() : !m_context.MakeCurrent())
            return false;
        const int nViewWidth = m_nWidth;
        const int nViewHeight = m_nHeight;
        glGenBuffers(2, m_auiBuffers);
        glBindBuffer(GL_ARRAY_BUFFER, m_auiBuffers[0]);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(triangles.m_afVertices.size() * sizeof(float)),
                     triangles.m_afVertices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_auiBuffers[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(triangles.m_auIndices.size() * sizeof(std::uint32_t)),
                     triangles.m_auIndices.data(), GL_STATIC_DRAW);
        MakeViewTextures(m_auiTargets, nViewWidth, nViewHeight);
        glGenFramebuffers(1, &m_uiFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, m_uiFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_auiTargets[0], 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m_auiTargets[1], 0);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            return false;
        const char* const apNames[] = {"in_vPosition", "in_vNormal", "in_vTexCoord", "in_vColor"};
        const char* pFragment = bCostly ? kpSideBySideCostlyFragment : kpSideBySideFragment;
        m_uiProgram = LinkSideBySideProgram(kpSideBySideVertex, pFragment, apNames, 4);
        if (m_uiProgram == 0)
            return false;
        glUseProgram(m_uiProgram);
        glUniformMatrix4fv(glGetUniformLocation(m_uiProgram, "g_mView"), 1, GL_FALSE, view.m_matView.m_afData);
        glUniformMatrix4fv(glGetUniformLocation(m_uiProgram, "g_mProjection"), 1, GL_FALSE,
                           view.m_matProjection.m_afData);
        const GLsizei nStride = SOakTriangles::knFloats * sizeof(float);
        const int anComponents[4] = {3, 3, 2, 4};
        const int anOffsets[4] = {0, 3, 6, 8};
        for (GLuint i = 0; i < 4; ++i)
        {
            const void* pOffset = reinterpret_cast<const void*>(std::uintptr_t(anOffsets[i] * sizeof(float)));
            glEnableVertexAttribArray(i);
            if (i == 3)
                glVertexAttribPointer(i, 4, GL_UNSIGNED_BYTE, GL_TRUE, nStride, pOffset);
            else
                glVertexAttribPointer(i, anComponents[i], GL_FLOAT, GL_FALSE, nStride, pOffset);
        }
        glViewport(0, 0, nViewWidth, nViewHeight);
        glEnable(GL_DEPTH_TEST);
        glClearColor(0.3f, 0.4f, 0.5f, 1.0f);
        m_bReady = true;
        return true;
    }

    void Draw(GLsizei nFirst, GLsizei nCount)
    {
        const int nViewWidth = m_nWidth;
        const int nViewHeight = m_nHeight;
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDrawElements(GL_TRIANGLES, nCount, GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(std::uintptr_t(nFirst) * sizeof(std::uint32_t)));
        if (m_pOwnScreen != nullptr)
        {
            m_auColor.resize(std::size_t(nViewWidth) * std::size_t(nViewHeight));
            m_auDepth.resize(m_auColor.size());
            glReadPixels(0, 0, nViewWidth, nViewHeight, GL_RGBA, GL_UNSIGNED_BYTE, m_auColor.data());
            glReadPixels(0, 0, nViewWidth, nViewHeight, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, m_auDepth.data());
        }
        glFinish();
    }

    // On the thread that drew.
    void Release()
    {
        if (m_uiProgram != 0)
        {
            glDeleteProgram(m_uiProgram);
            glDeleteFramebuffers(1, &m_uiFramebuffer);
            glDeleteTextures(2, m_auiTargets);
            glDeleteBuffers(2, m_auiBuffers);
        }
        if (m_pOwnScreen != nullptr)
            m_pOwnScreen->Release();
        else
            m_context.Release();
    }
};

const char* const kpComposeVertex = R"(#version 130
uniform vec4 g_vRect;
void main() { vec2 v = vec2(gl_VertexID & 1, gl_VertexID >> 1) * 2.0;
              gl_Position = vec4(g_vRect.xy + v * g_vRect.zw, 0.0, 1.0); })";
const char* const kpComposeFragment = R"(#version 130
uniform sampler2D g_samColor; uniform sampler2D g_samDepth; uniform vec4 g_vSource; out vec4 o_vColor;
void main() { vec2 vAt = (gl_FragCoord.xy - g_vSource.xy) * g_vSource.zw;
              float fDepth = texture(g_samDepth, vAt).r;
              if (fDepth >= 1.0) discard;
              gl_FragDepth = fDepth; o_vColor = texture(g_samColor, vAt); })";

// The window's side: the views' pictures copied in, or one view's parts composed by their depth,
// into a target of the window's size with colour and depth.
struct SSideBySideComposer
{
    GLuint m_uiFramebuffer = 0;
    GLuint m_auiTargets[2] = {};
    GLuint m_uiProgram = 0;
    GLint m_nRect = -1;
    GLint m_nSource = -1;
    // Colour and depth of each view on a screen of its own, taken in from its read-back picture.
    std::vector<std::array<GLuint, 2>> m_aauiTakenIn;

    bool Prepare()
    {
        glGenTextures(2, m_auiTargets);
        glBindTexture(GL_TEXTURE_2D, m_auiTargets[0]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1024, 768, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_2D, m_auiTargets[1]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 1024, 768, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenFramebuffers(1, &m_uiFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, m_uiFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_auiTargets[0], 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m_auiTargets[1], 0);
        const bool bComplete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        m_uiProgram = LinkSideBySideProgram(kpComposeVertex, kpComposeFragment, nullptr, 0);
        if (!bComplete || m_uiProgram == 0)
            return false;
        m_nRect = glGetUniformLocation(m_uiProgram, "g_vRect");
        m_nSource = glGetUniformLocation(m_uiProgram, "g_vSource");
        glUseProgram(m_uiProgram);
        glUniform1i(glGetUniformLocation(m_uiProgram, "g_samColor"), 0);
        glUniform1i(glGetUniformLocation(m_uiProgram, "g_samDepth"), 1);
        glUseProgram(0);
        return true;
    }

    // Every view's colour and depth into its quarter of the target (bShare false, up to four views),
    // or every part over the whole target, nearest by depth (bShare true).
    void Compose(const std::vector<std::unique_ptr<SSideBySideView>>& apViews, bool bShare)
    {
        GLint nBound = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &nBound);
        glBindFramebuffer(GL_FRAMEBUFFER, m_uiFramebuffer);
        glViewport(0, 0, 1024, 768);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glClearColor(0.3f, 0.4f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glUseProgram(m_uiProgram);
        const bool bQuarters = !bShare && apViews.size() > 1;
        for (std::size_t i = 0; i < apViews.size(); ++i)
        {
            const float fX = bQuarters ? float(i % 2) : 0.0f;
            const float fY = bQuarters ? float(i / 2) : 0.0f;
            const float fScale = bQuarters ? 0.5f : 1.0f;
            glUniform4f(m_nRect, -1.0f + 2.0f * fX * fScale, -1.0f + 2.0f * fY * fScale, fScale, fScale);
            glUniform4f(m_nSource, 1024.0f * fX * fScale, 768.0f * fY * fScale, 1.0f / (1024.0f * fScale),
                        1.0f / (768.0f * fScale));
            const GLuint* puiTextures = apViews[i]->m_auiTargets;
            if (apViews[i]->m_pOwnScreen != nullptr)
                puiTextures = TakeIn(*apViews[i], i);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, puiTextures[0]);
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, puiTextures[1]);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, 0);
        glUseProgram(0);
        glDisable(GL_DEPTH_TEST);
        glFinish();
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(nBound));
    }

    // The view's read-back picture in textures of this context; the unit left active is 1.
    const GLuint* TakeIn(const SSideBySideView& view, std::size_t nView)
    {
        if (m_aauiTakenIn.size() <= nView)
            m_aauiTakenIn.resize(nView + 1, {0, 0});
        std::array<GLuint, 2>& auiTaken = m_aauiTakenIn[nView];
        const int nViewWidth = view.m_nWidth;
        const int nViewHeight = view.m_nHeight;
        if (auiTaken[0] == 0)
            MakeViewTextures(auiTaken.data(), nViewWidth, nViewHeight);
        glBindTexture(GL_TEXTURE_2D, auiTaken[0]);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, nViewWidth, nViewHeight, GL_RGBA, GL_UNSIGNED_BYTE,
                        view.m_auColor.data());
        glBindTexture(GL_TEXTURE_2D, auiTaken[1]);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, nViewWidth, nViewHeight, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                        view.m_auDepth.data());
        return auiTaken.data();
    }

    void Release()
    {
        glDeleteProgram(m_uiProgram);
        glDeleteFramebuffers(1, &m_uiFramebuffer);
        glDeleteTextures(2, m_auiTargets);
        for (std::array<GLuint, 2>& auiTaken : m_aauiTakenIn)
            if (auiTaken[0] != 0)
                glDeleteTextures(2, auiTaken.data());
    }
};

// What the driver does with several contexts on several threads, on the oak's own triangles: the
// first argument is the number of threads, each with a context of its own sharing textures with the
// window's; with a second argument of 0 each draws the whole tree in a view of its own (that many
// views at once), with 1 each draws its share of the triangles of one view. The time is for all of
// them and for the window's context copying the views into its target (a quarter each), or
// composing the parts by their depth. A third argument of 1 puts each context on a connection, so
// a screen, of its own, whose pixels the driver fills beside the other screens' and whose pictures
// are read back and taken in; a fourth of 1 shades with the stand-in for the render modes; a fifth
// of 1 draws each of several views at a quarter of the window's size, as the tree window does.
void BM_OakContextsSideBySide(benchmark::State& state)
{
    SOak* pOak = ReadyOak(state);
    if (pOak == nullptr)
        return;
    const SOakTriangles triangles = GatherOakTriangles(pOak->m_document.GetModel());
    const int nThreads = int(state.range(0));
    const bool bShare = state.range(1) != 0;
    const bool bOwnScreens = state.range(2) != 0;
    const bool bCostly = state.range(3) != 0;
    const bool bQuarterViews = !bShare && state.range(4) != 0;
    const GLsizei nIndices = GLsizei(triangles.m_auIndices.size());
    std::vector<std::unique_ptr<SSideBySideView>> apViews;
    for (int i = 0; i < nThreads; ++i)
    {
        apViews.push_back(std::make_unique<SSideBySideView>());
        if (bOwnScreens)
            apViews.back()->m_pOwnScreen = std::make_unique<COwnScreenGLContext>();
        if (bQuarterViews)
        {
            apViews.back()->m_nWidth = 512;
            apViews.back()->m_nHeight = 384;
        }
    }
    // Without a window system's context the views' pictures could not reach the composing one.
    if (!bOwnScreens && !apViews.front()->m_context.HasShare())
    {
        state.SkipWithError("no window system's context to share the views' pictures with");
        return;
    }
    std::atomic<bool> bStop{false};
    std::barrier start(nThreads + 1);
    std::barrier done(nThreads + 1);
    std::vector<std::thread> aThreads;
    for (int i = 0; i < nThreads; ++i)
        aThreads.emplace_back([&, i] {
            SSideBySideView& view = *apViews[std::size_t(i)];
            view.Prepare(triangles, pOak->m_view, bCostly);
            // A share ends on a whole triangle.
            const GLsizei nShare = bShare ? GLsizei((nIndices / 3 + nThreads - 1) / nThreads) * 3 : nIndices;
            const GLsizei nFirst = bShare ? std::min(nIndices, nShare * i) : 0;
            const GLsizei nCount = std::min(nShare, nIndices - nFirst);
            for (;;)
            {
                start.arrive_and_wait();
                if (bStop.load())
                    break;
                if (view.m_bReady)
                    view.Draw(nFirst, nCount);
                done.arrive_and_wait();
            }
            view.Release();
        });
    // The first round compiles the drawing code; it is not timed.
    start.arrive_and_wait();
    done.arrive_and_wait();
    SSideBySideComposer composer;
    const bool bReady = composer.Prepare() &&
                        std::all_of(apViews.begin(), apViews.end(), [](const auto& p) { return p->m_bReady; });
    if (!bReady)
        state.SkipWithError("a context of its own could not be made");
    else
        composer.Compose(apViews, bShare);
    for (auto _ : state)
    {
        start.arrive_and_wait();
        done.arrive_and_wait();
        composer.Compose(apViews, bShare);
    }
    bStop.store(true);
    start.arrive_and_wait();
    for (std::thread& thread : aThreads)
        thread.join();
    composer.Release();
    state.counters["triangles"] = double(nIndices / 3);
}
BENCHMARK(BM_OakContextsSideBySide)
    ->ArgsProduct({{1, 2, 4}, {0, 1}, {0}, {0}, {0}})
    ->ArgsProduct({{3}, {1}, {0, 1}, {1}, {0}})
    ->ArgsProduct({{4}, {0}, {0, 1}, {0, 1}, {1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
