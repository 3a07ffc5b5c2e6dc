#include "gui/treewindow/CTreeWindow.h"

#include "assets/CAssets.h"
#include "framework/SAxisAngle.h"
#include "framework/SBox.h"
#include "framework/SCameraView.h"
#include "framework/SMatrix3x3.h"
#include "framework/SVector3.h"
#include "framework/ZelDisplaySystem.h"
#include "framework/ZelGrid.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "geometry/CRayOcclusionDepthRenderer.h"
#include "gui/kit/CDisplaySystemGroupWidget.h"
#include "gui/kit/CDisplaySystemWidget.h"
#include "mesh/CTreeBuffer.h"
#include "model/CTreeModel.h"
#include "model/IAmbientOcclusion.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "render/CGLContextKeeper.h"
#include "render/CModelRenderer.h"
#include "render/CNodeManipulator.h"
#include "render/CTreeBufferGL.h"
#include "render/PhotoRenderParameters.h"
#include "render/SShaderConstants.h"
#include "scene/helpers/CAnchor.h"
#include "scene/helpers/ZelLight.h"

#include <QDir>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QTimer>

#include <array>
#include <cstring>
#include <cmath>
#include <vector>

namespace
{
constexpr std::uint32_t kuShadowsFlag = 0x800;

float FrameClock()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr ? float(pApp->GetTime()) : 0.0f;
}
} // namespace

bool CTreeWindow::AnimationStep()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    bool bAnimating = m_display.AnimateViews();
    if (bAnimating)
    {
        SBox box;
        GetModel().GetBoundingBox(box);
        m_demoCamera.Advance(FrameClock(), box);
        if (pApp != nullptr)
            pApp->RequestRedraw();
    }

    const float fNow = FrameClock();
    if (m_afFade[3] >= fNow)
    {
        m_afFade[2] = m_afFade[1] + (m_afFade[0] - m_afFade[1]) * 4.0f * (fNow - (m_afFade[3] - 0.25f));
        bAnimating = true;
    }
    else
    {
        m_afFade[2] = m_afFade[0];
    }
    CTreeModel& model = GetModel();
    const bool bWindOrFade = model.IsWindEnabled() || fNow < m_afFade[3];

    if (m_apSettings[VS_CAPTURE_STYLE]->GetInt() != 1)
    {
        // The interactive capture zeroed constant 1; the shaders get the settings back at once.
        if (m_fCaptureClock >= 0.0f)
        {
            for (int i = 0; i < 4; ++i)
                model.SetUserShaderConstant(i, m_apSettings[size_t(VS_USER_CONSTANT_1 + i)]->GetFloat());
        }
        m_fCaptureClock = -1.0f;
        return bAnimating || bWindOrFade;
    }

    for (int i = 0; i < 4; ++i)
        model.SetUserShaderConstant(i, 0.0f);
    if (m_fCaptureClock < 0.0f)
    {
        m_fCaptureClock = fNow;
        return true;
    }
    if (ZelLight* pLight = model.GetLight())
    {
        const float fElapsed = fNow - m_fCaptureClock;
        const SAxisAngle rotation = pLight->GetRotation();
        SMatrix3x3 matRotation;
        matRotation.RotateAxis(rotation);
        matRotation.RotateX(fElapsed * m_apSettings[VS_CAPTURE_LIGHT_PITCH]->GetFloat() * 10.0f);
        matRotation.RotateZ(fElapsed * m_apSettings[VS_CAPTURE_LIGHT_AZIMUTH]->GetFloat() * 10.0f);
        SAxisAngle turned;
        matRotation.GetAxisAngle(turned);
        pLight->SetRotation(turned.m_vecAxis, turned.m_fAngle);
    }
    m_fCaptureClock = fNow;
    return true;
}

void CTreeWindow::SetShadowsEnabled(bool bOn)
{
    CTreeModel& model = GetModel();
    const std::uint32_t uFlags = model.GetDrawFlags();
    model.SetDrawFlags(bOn ? (uFlags | kuShadowsFlag) : (uFlags & ~kuShadowsFlag));
    m_bShadowRebuild = true;
}

bool CTreeWindow::IsClickPlacementGesture()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pApp == nullptr || !pApp->IsSpaceDown())
        return false;
    if (m_pManipulator->GetMode() != CNodeManipulator::knModeFreehand)
        return true;
    const int nTool = m_pManipulator->GetTool();
    return nTool == 3 || nTool == 4;
}

void CTreeWindow::PlacePendingStroke()
{
    CNode* pNode = m_display.GetPendingStrokeNode();
    if (pNode == nullptr || !IsClickPlacementGesture())
        return;
    CTreeModel& model = GetModel();
    CNode* pDrawn = nullptr;
    if (pNode->CanBeHandDrawn())
    {
        m_pManipulator->EnterFreehandMode();
        float fPosition = 0.0f;
        float fAngle = 0.0f;
        SVector3 vecPoint;
        m_display.GetPendingStrokeStart(fPosition, fAngle, vecPoint);
        if (model.ConvertToHandDrawnTemplates(pNode, fPosition, fAngle, vecPoint,
                                              m_display.GetActiveView()->m_vDirection))
        {
            pDrawn = model.GetHandDrawnNode();
        }
        else if (ZelSysApp* pApp = ZelSysApp::Get())
        {
            const QString strText =
                QStringLiteral("Hand drawing templates are not installed. Reinstall the application or make sure "
                               "that '%1/templates/Hand Drawn/' exists and is populated.")
                    .arg(QDir::cleanPath(pApp->GetAppDirectory() + QStringLiteral("/..")));
            // Not inside the paint: a modal box would run the event loop in the middle of the frame.
            QTimer::singleShot(0, this, [strText] {
                if (ZelSysApp* pLater = ZelSysApp::Get())
                    pLater->ShowWarning(strText, 0, 0);
            });
        }
    }
    // Only a node made for this stroke takes it: an older one must not be redrawn by it. The new
    // node has its start frame and a default stroke already, which the drag's points replace.
    m_display.SetStrokeTarget(pDrawn);
}

void CTreeWindow::ApplyTransparencyMode(int nMode)
{
    struct SStates
    {
        bool m_bCoverage;
        bool m_bAlphaTest;
        bool m_bBlending;
    };
    static constexpr SStates kaModes[5] = {
        {true, true, false}, {false, true, false}, {false, false, true}, {false, true, true}, {false, false, false}};
    GetModel().SetTransparencyStyle(nMode);
    const bool bKnown = nMode >= 0 && nMode < 5;
    m_display.m_bAlphaTest = bKnown ? kaModes[nMode].m_bAlphaTest : true;
    m_display.m_bBlending = bKnown ? kaModes[nMode].m_bBlending : false;
    // The viewport draws filled whatever the wireframe setting holds; only a wireframe render mode
    // draws lines.
    m_display.m_bWireframe = m_bWireframeMode;
    QOpenGLContext* pContext = QOpenGLContext::currentContext();
    if (!bKnown || pContext == nullptr || pContext->format().version() < qMakePair(1, 3))
        return;
    QOpenGLFunctions* pGL = pContext->functions();
    if (kaModes[nMode].m_bCoverage)
    {
        pGL->glEnable(GL_SAMPLE_ALPHA_TO_COVERAGE);
        pGL->glEnable(GL_MULTISAMPLE);
    }
    else
    {
        pGL->glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    }
}

void CTreeWindow::Draw()
{

    ZelSysApp* pApp = ZelSysApp::Get();
    if (pApp != nullptr && pApp->IsExporting())
    {
        // Asked again until the export ends, so the frame after it is drawn.
        pApp->RequestRedraw();
        return;
    }
    CTreeModel& model = GetModel();
    const bool bAssist = m_apSettings[VS_ASSIST_ENABLED]->GetBool();
    const float afAssist[CTreeModel::knScreenshotAssistInputs] = {
        bAssist ? 1.0f : 0.0f,
        m_apSettings[VS_ASSIST_VARIATIONS]->GetFloat() * 0.5f,
        m_apSettings[VS_ASSIST_VARIATIONS + 1]->GetFloat(),
        m_apSettings[VS_ASSIST_VARIATIONS + 2]->GetFloat(),
        m_apSettings[VS_ASSIST_BOOSTS]->GetFloat(),
        m_apSettings[VS_ASSIST_BOOSTS + 1]->GetFloat(),
        m_apSettings[VS_ASSIST_BOOSTS + 2]->GetFloat(),
        m_apSettings[VS_ASSIST_BOOSTS + 3]->GetFloat(),
        float(m_apSettings[VS_ASSIST_SEED]->GetInt()) / 0.47f,
        m_apSettings[VS_ASSIST_VARIATIONS + 3]->GetFloat(),
        0.0f,
        0.0f};
    model.SetScreenshotAssistInputs(afAssist);
    const bool bShadersReloaded = model.AreShadersDirty();
    if (bShadersReloaded || bAssist != m_bAssistDrawn)
    {
        model.LoadShaders();
        m_uPickPassAheadCompute = 0;
    }
    m_bAssistDrawn = bAssist;
    m_display.ShareSceneLightDirection();

    ApplyTransparencyMode(GetTransparencyMode());
    // Each view keeps its own grid switch; the frame's choice is undone after it.
    std::array<bool, C3dDisplaySystem::knViews> abGrids{};
    for (int i = 0; i < C3dDisplaySystem::knViews; ++i)
        abGrids[size_t(i)] = m_display.GetGrid(i)->IsRenderingEnabled();
    const bool bGrid = !m_bOverlaysSuppressed && m_apSettings[VS_SHOW_GRID]->GetBool();
    for (int i = 0; i < C3dDisplaySystem::knViews; ++i)
        m_display.GetGrid(i)->SetEnableRendering(bGrid && abGrids[size_t(i)]);
    if (!m_bWindTimeHeld)
        model.UpdateWindData(m_bLightmapMode);

    // The application may have run this frame's slice already, or have put it off to the turn
    // after the frame.
    const bool bSliceElsewhere = m_bComputeSliceAhead;
    if (!m_bComputeSliceAhead && !m_bDrawingPart)
        RunComputeSlice();
    if (!m_bDrawingPart)
        m_bComputeSliceAhead = false;
    // The ground is laid under the tree once it has computed, also when the file kept its own
    // views (without it the ground and its shadow are not drawn); a tree whose file kept no views
    // is framed then too.
    if ((m_bFrameTree || !m_display.m_boxGround.IsValid()) && model.IsComputeFinished() && !model.NeedsCompute() &&
        !model.IsComputing())
    {
        SBox box;
        model.GetBoundingBox(box);
        if (box.IsValid())
        {
            m_display.m_boxGround = box;
            if (m_bFrameTree)
                m_display.ZoomAll(true);
        }
        m_bFrameTree = false;
    }

    if (m_bShadowRebuild)
    {
        CreateShadowFramebuffer();
        m_bShadowRebuild = false;
    }
    if ((model.GetDrawFlags() & kuShadowsFlag) != 0)
    {
        RenderShadowMap();
        if (ZelLight* pLight = model.GetLight())
            g_ShaderConstants[SShaderConstants::knGroundShadow] =
                pLight->GetLightProperty(ZelLight::LP_SHADOWS_GROUND_WEIGHT)->GetFloat();
    }
    else
    {
        ZelLight* pLight = model.GetLight();
        const float fBias = pLight != nullptr ? pLight->GetLightProperty(ZelLight::LP_SHADOWS_BIAS)->GetFloat() : 0.5f;
        g_ShaderConstants.Set4(SShaderConstants::knShadowValues, 1.0f / float(m_shadowBuffer.GetSize()), 0.0f, 0.0f,
                               fBias);
    }
    if (m_shadowBuffer.IsAvailable())
        g_ShaderConstants.SetMatrix(SShaderConstants::knShadowMatrix, model.GetShadowMatrix().m_afData);
    // A shader reload rebuilds the shadow map with the next frame.
    if (bShadersReloaded)
        m_bShadowRebuild = true;

    // A frame after parts drawn for what it shows copies them in place of the tree's main pass.
    auto* pRenderer = dynamic_cast<CModelRenderer*>(model.GetRenderer());
    bool bShowParts = false;
    if (m_bViewPartsReady && !m_bDrawingPart && pRenderer != nullptr)
    {
        std::vector<std::uint64_t> auKey;
        ViewPartsKey(auKey);
        bShowParts = auKey == m_auViewPartsKey && m_viewPartsTarget.GetFramebuffer() == m_viewParts.m_uiTarget;
        m_bViewPartsReady = false;
        if (bShowParts)
        {
            m_viewParts.m_bShow = true;
            m_viewParts.m_nPasses = 0;
            m_viewParts.m_uPrimitives = 0;
            pRenderer->SetMainPassParts(&m_viewParts);
        }
    }
    // The views of a settled tree may show their main passes as the last frame drew them, but for
    // the one being moved; the renderer compares what each pass reads and the view's camera, this
    // is what the frame around them is drawn from.
    std::vector<std::uint64_t> auStillKey;
    const bool bStill = pRenderer != nullptr && !bShowParts && !m_bDrawingPart && model.IsComputeFinished() &&
                        !model.IsComputing() && !model.NeedsCompute() && !model.IsComputePending() &&
                        m_display.GetPickRequest() == C3dDisplaySystem::PICK_NONE &&
                        (model.GetAssets() == nullptr || !model.GetAssets()->IsStreamingTextures());
    if (bStill)
    {
        ViewPartsKey(auStillKey, false);
        auStillKey.push_back(m_uShadowDepthPasses);
    }
    if (pRenderer != nullptr)
        pRenderer->SetStillPassKey(bStill ? &auStillKey : nullptr,
                                   model.IsViewNavigating() || m_display.IsNavigating());
    const bool bViewsAhead = !m_bDrawingPart && pRenderer != nullptr && pRenderer->HasPassesAhead();
    const std::int64_t nDrawStart = ZelMonotonicNanoseconds();
    // One view in wind takes every side: each keeps its copies from frame to frame, and only the
    // caught wind is sent anew; after a compute two sides end sooner.
    // A later turn drawn ahead draws the tree's share alone: the first one put what lies around
    // it, as the frame draws it before each pass, into the shares' target, and the frame that
    // shows them draws it again around their copy.
    if (m_bStartingAhead)
        m_display.StartTreePassesAhead(true, model.IsWindEnabled());
    else if (m_bDrawingPart && !m_viewParts.m_bFirst)
        m_display.DrawTreeMainPasses();
    else
        m_display.Draw();
    if (pRenderer != nullptr && bStill)
        pRenderer->SetStillPassKey(nullptr, false);
    if (bShowParts)
    {
        pRenderer->SetMainPassParts(nullptr);
        m_viewParts.m_bShow = false;
    }
    // Other drawings of the process (previews, other windows) must not read this window's map.
    g_ShaderConstants[SShaderConstants::knShadowValues + 2] = 0.0f;
    if (QOpenGLContext* pContext = QOpenGLContext::currentContext())
        pContext->functions()->glDepthFunc(GL_LEQUAL);
    if (m_bDrawingPart)
    {
        for (int i = 0; i < C3dDisplaySystem::knViews; ++i)
            m_display.GetGrid(i)->SetEnableRendering(abGrids[size_t(i)]);
        return;
    }
    m_fLastDrawMs = float(double(ZelMonotonicNanoseconds() - nDrawStart) / 1.0e6);
    // A view drawn in parts ahead took their time too, not only this frame's copy of them; views
    // started ahead the walk that started them and the side contexts' drawing while the loop turned.
    if (bShowParts)
        m_fLastDrawMs += m_fViewPartsMs;
    else if (bViewsAhead)
        m_fLastDrawMs += m_fViewsAheadMs;
    m_nLastFrameViewParts = bShowParts ? m_nViewPartsDrawn : 0;
    // With the frame of a settled tree, whose turn is long already, and from its views: a frame
    // put off in favour of the pass would wait for the next request.
    DrawPickPassAhead();
    DrawOutlineAhead();
    PlacePendingStroke();

    if (!m_bOverlaysSuppressed && (pApp == nullptr || !pApp->IsBeautyRender()))
    {
        const std::int64_t nOverlayStart = ZelMonotonicNanoseconds();
        DrawOverlays();
        m_fLastOverlayMs = float(double(ZelMonotonicNanoseconds() - nOverlayStart) / 1.0e6);
    }

    for (int i = 0; i < C3dDisplaySystem::knViews; ++i)
        m_display.GetGrid(i)->SetEnableRendering(abGrids[size_t(i)]);
    m_nLastFrameEnd = ZelMonotonicNanoseconds();
    // A frame drawn whole ends the work done ahead of it.
    m_nSettleStage = 0;
    m_bDrawnSettled = m_bDrawnSettled || (!IsBusy() && model.IsComputeFinished());
    // Asked for after the frame, so that the loop turns before the compute goes on.
    if (bSliceElsewhere && IsBusy())
        RequestRedraw();
    if (m_bGizmoRefresh)
    {
        m_display.UpdateManipulator();
        m_bGizmoRefresh = false;
    }
    if (m_bOcclusionRequested && !model.NeedsCompute() && !model.IsComputing() && !model.IsComputePending())
    {
        m_bOcclusionRequested = false;
        BeginOcclusion();
    }
    if (m_bAnchorsChanged)
    {
        if (!model.NeedsCompute())
        {
            for (CAnchor* pAnchor : m_apSceneAnchors)
                pAnchor->UpdateFromProperties();
            m_display.UpdateManipulator();
            m_bAnchorsChanged = false;
        }
        RequestRedraw();
    }
}

bool CTreeWindow::RunComputeSlice()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    CTreeModel& model = GetModel();
    // The compute may render offscreen (textures, levels of detail) in a context of its own
    // and leave that current, or its own target bound: the views draw into the widget's.
    CGLContextKeeper frame;
    const std::int64_t nStart = ZelMonotonicNanoseconds();
    // Reading the wind object lets an edit it has not reacted to yet reach the code first.
    RefreshWindMode();
    // Vertex blocks take the layout of the code the application answers, the active window's:
    // a tree shown beside an active one of another wind mode computes once it is active.
    const CTreeDocument* pActive = pApp != nullptr ? pApp->GetActiveDocument() : nullptr;
    const bool bOtherLayout =
        pActive != nullptr && pActive != this && pApp->GetVertexAttributeLayout() != GetWindMode();
    const bool bComputing =
        !bOtherLayout && (model.IsComputing() || model.NeedsCompute() || model.IsComputePending());
    if (!bOtherLayout)
        model.ContinueCompute(this);
    if (bComputing)
    {
        m_fComputeSliceMs = float(double(ZelMonotonicNanoseconds() - nStart) / 1.0e6);
    }
    frame.Restore();
    return bComputing;
}

bool CTreeWindow::IsBusy() const
{
    const CTreeModel& model = GetModel();
    return (!model.IsComputeDisabled() && (model.IsComputing() || model.NeedsCompute() || model.IsComputePending())) ||
           m_fOcclusionDone >= 0.0f;
}

bool CTreeWindow::IsWatchingEverySlice() const
{
    // A view being moved or a value being dragged shows every slice in its frame: the user watches it.
    ZelSysApp* pApp = ZelSysApp::Get();
    return IsManipulatingView() || pApp == nullptr || pApp->IsInteracting() || pApp->IsExporting() ||
           m_pFrame == nullptr || !m_pFrame->GetDisplayWidget()->isValid();
}

bool CTreeWindow::RunSettleStep()
{
    // The uploads, then the shadow map's and the views' passes of CPartShares::knMostParts parts at
    // most each; a map that keeps changing between parts would go on for ever.
    constexpr std::uint32_t knMostSteps = 2 * CPartShares::knMostParts + 200;
    // Maps still streaming in change what the tree looks like and casts: the frame draws it whole.
    CTreeModel& model = GetModel();
    if (m_nSettleStage == 0 || m_nSettleStage == knSettleDone || m_uSettleSteps - m_uSettleFirstStep >= knMostSteps ||
        (model.GetAssets() != nullptr && model.GetAssets()->IsStreamingTextures()))
        return false;
    ++m_uSettleSteps;
    const std::int64_t nStart = ZelMonotonicNanoseconds();
    const auto ElapsedMs = [nStart] { return float(double(ZelMonotonicNanoseconds() - nStart) / 1.0e6); };
    if (m_nSettleStage == 1)
    {
        // The new batches go to the driver a few at a time; the last frame stays on screen, drawn
        // from the copies it had.
        bool bAll = true;
        const int nRow = std::max(model.GetPreviewLod(), 0);
        for (CGenerator* pGenerator : model.GetComputeOrder())
        {
            if (pGenerator == nullptr || pGenerator->IsHiddenOrIsolated())
                continue;
            pGenerator->ForEachDrawnBuffer(nRow, [&](CTreeBuffer* pBuffer, bool, std::int32_t, std::int32_t) {
                if (pBuffer == nullptr || !bAll)
                    return;
                if (ElapsedMs() >= kfSettleStepMs)
                    bAll = false;
                else
                    CTreeBufferGL::FinishVBOs(*pBuffer);
            });
        }
        if (!bAll)
            return true;
        m_nSettleStage = 2;
        m_uShadowPartsDone = 0;
        if (ElapsedMs() >= kfSettleStepMs * 0.5f)
            return true;
    }
    if (m_nSettleStage == 2)
    {
        if (RenderShadowMapPart(kfSettleStepMs - ElapsedMs()))
            return true;
        m_nSettleStage = knSettleView;
        m_uViewPartsDone = 0;
        m_bViewPartsReady = false;
        // The view's first part in a turn of its own.
        return true;
    }
    if (m_nSettleStage == knSettleViewsAhead)
    {
        auto* pRenderer = dynamic_cast<CModelRenderer*>(model.GetRenderer());
        const float fWaitMs = std::max(kfSettleStepMs - ElapsedMs(), 0.0f);
        std::int64_t nDrawn = 0;
        if (pRenderer != nullptr && !pRenderer->WaitForPassesAhead(std::int64_t(fWaitMs * 1.0e6f), nDrawn))
            return true;
        // What the frame costs drawn whole decides how the next is drawn: the sides' time counts.
        m_fViewsAheadMs += float(double(nDrawn) / 1.0e6);
        return false;
    }
    // The views drawn whole by the side contexts end sooner than in parts here, and the loop turns
    // while they draw.
    if (m_uViewPartsDone == 0 && StartViewsAhead())
    {
        m_nSettleStage = knSettleViewsAhead;
        return true;
    }
    return DrawViewPart(kfSettleStepMs - ElapsedMs());
}

bool CTreeWindow::StartViewsAhead()
{
    CTreeModel& model = GetModel();
    auto* pRenderer = dynamic_cast<CModelRenderer*>(model.GetRenderer());
    if (pRenderer == nullptr || m_display.GetPickRequest() != C3dDisplaySystem::PICK_NONE || m_bShadowRebuild ||
        model.AreShadersDirty())
        return false;
    // Multisampled views cannot be merged: they are drawn in parts.
    const int nSamples = CFrameTarget::BoundFramebufferSamples();
    CDisplaySystemWidget* pWidget = m_pFrame->GetDisplayWidget();
    const int nWidth = pWidget->GetDrawingWidth();
    const int nHeight = pWidget->GetDrawingHeight();
    if (nSamples > 1 || !m_viewPartsAside.Build(nWidth, nHeight, nSamples))
        return false;
    const std::int64_t nStart = ZelMonotonicNanoseconds();
    // The walks meet what the frame's do: its preparations, in the window's size.
    m_bStartingAhead = true;
    DrawAside(nWidth, nHeight);
    m_bStartingAhead = false;
    m_fViewsAheadMs = float(double(ZelMonotonicNanoseconds() - nStart) / 1.0e6);
    return pRenderer->HasPassesAhead();
}

void CTreeWindow::DrawAside(int nWidth, int nHeight)
{
    QOpenGLFunctions* pGL = QOpenGLContext::currentContext()->functions();
    pGL->glBindFramebuffer(GL_FRAMEBUFFER, m_viewPartsAside.GetFramebuffer());
    SetViewport(0, 0, nWidth, nHeight, nWidth, nHeight);
    SetSubViewport(0, 0, nWidth, nHeight);
    m_bDrawingPart = true;
    Draw();
    m_bDrawingPart = false;
    pGL->glBindFramebuffer(GL_FRAMEBUFFER, m_pFrame->GetDisplayWidget()->defaultFramebufferObject());
}

void CTreeWindow::ViewPartsKey(std::vector<std::uint64_t>& auKey, bool bCameras)
{
    auKey.clear();
    const auto AddFloats = [&auKey](const float* pfValues, int nCount) {
        for (int i = 0; i < nCount; ++i)
        {
            std::uint32_t uBits = 0;
            std::memcpy(&uBits, pfValues + i, sizeof(uBits));
            auKey.push_back(uBits);
        }
    };
    // Every view the layout may show, where it lies in the window and how it looks.
    for (int i = 0; i < C3dDisplaySystem::knViews && bCameras; ++i)
    {
        const SCameraView* pView = m_display.GetView(i);
        if (pView == nullptr)
            continue;
        AddFloats(pView->m_matView.m_afData, 16);
        AddFloats(pView->m_matProjection.m_afData, 16);
        for (const int nValue : pView->m_anViewport)
            auKey.push_back(std::uint32_t(nValue));
    }
    auKey.push_back(std::uint64_t(m_display.GetLayout()));
    int nWidth = 0;
    int nHeight = 0;
    m_display.GetWindowSize(nWidth, nHeight);
    auKey.push_back(std::uint64_t(std::uint32_t(nWidth)) << 32 | std::uint32_t(nHeight));
    CTreeModel& model = GetModel();
    if (const auto* pRenderer = dynamic_cast<const CModelRenderer*>(model.GetRenderer()))
        auKey.push_back(pRenderer->GeometryState());
    auKey.push_back(model.GetDrawFlags());
    auKey.insert(auKey.end(), m_auShadowMapKey.begin(), m_auShadowMapKey.end());
    for (ZelProperty* pSetting : m_apSettings)
        auKey.push_back(pSetting != nullptr ? std::uint64_t(pSetting->GetRawValue()) : 0);
    for (const CGenerator* pGenerator : model.GetComputeOrder())
        auKey.push_back(pGenerator != nullptr && pGenerator->IsSelected() ? 1 : 0);
}

bool CTreeWindow::DrawViewPart(float fBudgetMs)
{
    CTreeModel& model = GetModel();
    auto* pRenderer = dynamic_cast<CModelRenderer*>(model.GetRenderer());
    CDisplaySystemWidget* pWidget = m_pFrame->GetDisplayWidget();
    const int nWidth = pWidget->GetDrawingWidth();
    const int nHeight = pWidget->GetDrawingHeight();
    // The targets take the window's samples, so that the parts copy in and out of it sample for
    // sample. No pick due that only a frame answers: else the frame draws the pass whole.
    const int nSamples = CFrameTarget::BoundFramebufferSamples();
    if (pRenderer == nullptr || m_display.GetPickRequest() != C3dDisplaySystem::PICK_NONE || m_bShadowRebuild ||
        model.AreShadersDirty() || !m_viewPartsTarget.Build(nWidth, nHeight, nSamples) ||
        !m_viewPartsAside.Build(nWidth, nHeight, nSamples))
        return false;
    std::vector<std::uint64_t> auKey;
    ViewPartsKey(auKey);
    // Anything the view is drawn from changed between parts: they are begun again.
    if (m_uViewPartsDone == 0 || auKey != m_auViewPartsKey)
    {
        m_uViewPartsDone = 0;
        m_auViewPartsKey = auKey;
        m_fViewPartsMs = 0.0f;
        m_nViewPartsDrawn = 0;
    }
    m_viewParts = CModelRenderer::SMainPassParts();
    m_viewParts.m_uiTarget = m_viewPartsTarget.GetFramebuffer();
    m_viewParts.m_bFirst = m_uViewPartsDone == 0;
    m_viewParts.m_uFirst = m_uViewPartsDone;
    m_viewParts.m_uEnd = m_viewShares.NextEnd(m_uViewPartsDone, fBudgetMs);
    if (m_viewShares.Overruns(m_viewParts.m_uFirst, m_viewParts.m_uEnd, fBudgetMs))
        ++m_uPartsOverBudget;
    const std::int64_t nStart = ZelMonotonicNanoseconds();
    // Into the aside target: the first turn the frame as the widget draws it, later ones only what
    // the passes need; the passes' share goes to its own.
    pRenderer->SetMainPassParts(&m_viewParts);
    DrawAside(nWidth, nHeight);
    pRenderer->SetMainPassParts(nullptr);
    // The part's cost is known only once the driver's threads have drawn it.
    QOpenGLContext::currentContext()->functions()->glFinish();
    // Each part meets the passes of every view the first one met: else the frame draws them whole.
    if (m_viewParts.m_nPasses < 1 || (!m_viewParts.m_bFirst && m_viewParts.m_nPasses != m_nViewPartsPasses))
    {
        m_uViewPartsDone = 0;
        return false;
    }
    m_nViewPartsPasses = m_viewParts.m_nPasses;
    ++m_nViewPartsDrawn;
    const std::uint64_t uTotal = m_viewParts.m_uPrimitives;
    const float fMs = float(double(ZelMonotonicNanoseconds() - nStart) / 1.0e6);
    m_fViewPartsMs += fMs;
    m_viewShares.Record(m_viewParts.m_uFirst, m_viewParts.m_uEnd, uTotal, fMs);
    m_uViewPartsDone = m_viewParts.m_uEnd;
    if (m_uViewPartsDone < uTotal)
        return true;
    m_uViewPartsDone = 0;
    m_bViewPartsReady = true;
    return false;
}

bool CTreeWindow::ContinueInsteadOfFrame()
{
    m_bFramePutOff = false;
    // Maps the streamer finished are taken up before the frame is decided on: parts drawn ahead,
    // and the frame they make, run no compute slice, whose update step would take them.
    if (CAssets* pAssets = GetModel().GetAssets();
        pAssets != nullptr && m_pFrame != nullptr && pAssets->HasOutstandingStreamedTextures())
    {
        CDisplaySystemWidget* pWidget = m_pFrame->GetDisplayWidget();
        pWidget->makeCurrent();
        pAssets->ConsumeStreamedTextures();
        pWidget->doneCurrent();
    }
    if (IsWatchingEverySlice())
    {
        m_nSettleStage = 0;
        m_bWindTimeHeld = false;
        return false;
    }
    if (AnswerPickWithoutFrame())
    {
        // The frame that shows the answer comes as it would have, in parts when it costs: parts
        // drawn ahead for a selection the pick changed are drawn again.
        if (m_nSettleStage == knSettleDone && m_bViewPartsReady)
        {
            std::vector<std::uint64_t> auKey;
            ViewPartsKey(auKey);
            if (auKey != m_auViewPartsKey)
            {
                m_nSettleStage = knSettleView;
                m_uViewPartsDone = 0;
                m_bViewPartsReady = false;
            }
        }
        RequestRedraw();
        m_bFramePutOff = true;
        return true;
    }
    if ((m_nSettleStage == knSettleDone || (m_bWindTimeHeld && m_bViewPartsReady)) && !IsBusy())
    {
        // The frame in a turn after the last step; the wind stays as it was until it is shown.
        m_nSettleStage = 0;
        return false;
    }
    if (m_nSettleStage != 0 && !IsBusy())
    {
        CDisplaySystemWidget* pWidget = m_pFrame->GetDisplayWidget();
        pWidget->makeCurrent();
        const bool bMore = RunSettleStep();
        pWidget->doneCurrent();
        m_nSettleStage = bMore ? m_nSettleStage : knSettleDone;
        RequestRedraw();
        m_bFramePutOff = true;
        return true;
    }
    m_nSettleStage = 0;
    m_bWindTimeHeld = false;
    // A frame of a big tree costs as much as a slice or more (a few hundred milliseconds on
    // software OpenGL), so a slice and a frame never share a turn of the loop: input and timers
    // are served between them.
    const CTreeModel& model = GetModel();
    const bool bComputing = IsBusy() && m_fOcclusionDone < 0.0f;
    if (bComputing && m_nBusySince != 0)
    {
        // A compute shows its tree growing now and then, a fifth of the time at most; that frame
        // comes in a turn of its own and the compute goes on in the turn after it.
        const double dFrameMs = std::max(double(knBusyFrameIntervalMs), 4.0 * double(m_fLastDrawMs + m_fLastOverlayMs));
        if (double(ZelMonotonicNanoseconds() - std::max(m_nLastFrameEnd, m_nBusySince)) / 1.0e6 >= dFrameMs)
        {
            m_bComputeSliceAhead = true;
            return false;
        }
    }
    // The slice runs before the frame is decided on, so that a compute an edit starts never runs in a frame.
    bool bSliced = false;
    if (model.IsComputing() || model.NeedsCompute() || model.IsComputePending() || !IsBusy())
    {
        CDisplaySystemWidget* pWidget = m_pFrame->GetDisplayWidget();
        pWidget->makeCurrent();
        bSliced = RunComputeSlice();
        pWidget->doneCurrent();
        m_bComputeSliceAhead = true;
    }
    if (!IsBusy())
    {
        m_nBusySince = 0;
        if (!bSliced)
            return BeginWindFrame();
        // The finished tree's frame comes once its uploads, shadow map and view are drawn ahead
        // in turns of their own; the last frame stays on screen meanwhile. A paint asked for
        // otherwise (a resize, a grab) draws it whole at once.
        RequestRedraw();
        // A tree opened is drawn whole the first time: its first frame asks for its maps.
        if (m_bDrawnSettled && !model.IsWindEnabled() &&
            (model.GetAssets() == nullptr || !model.GetAssets()->IsStreamingTextures()))
        {
            m_nSettleStage = 1;
            m_uSettleFirstStep = m_uSettleSteps;
            m_bFramePutOff = true;
        }
        return true;
    }
    if (m_nBusySince == 0)
        m_nBusySince = ZelMonotonicNanoseconds();
    // The next slice after a turn of the event loop; the occlusion's steps ask for their own.
    if (m_fOcclusionDone < 0.0f)
    {
        if (ZelSysApp* pApp = ZelSysApp::Get())
            pApp->RequestRedraw();
    }
    m_bFramePutOff = true;
    return true;
}

bool CTreeWindow::AnswerPickWithoutFrame()
{
    // A cheap frame answers its pick at once. While the tree computes or its occlusion renders,
    // the pick is answered between two slices, where the tree is whole: the nodes it reads are
    // those the frame that answered it would read, and the next slice waits for it. While a
    // photo renders or the shaders wait to be loaded, the pick waits for the frame.
    CTreeModel& model = GetModel();
    if (m_display.GetPickRequest() == C3dDisplaySystem::PICK_NONE || (!IsBusy() && m_fLastDrawMs < kfSettleStepMs) ||
        g_bPhotoRenderRunning || model.AreShadersDirty())
        return false;
    CDisplaySystemWidget* pWidget = m_pFrame->GetDisplayWidget();
    pWidget->makeCurrent();
    // The tree as the frame being drawn ahead holds it, or as the last frame showed it.
    const bool bAnswered = m_display.AnswerPickWithoutFrame();
    if (bAnswered)
    {
        PlacePendingStroke();
        ++m_uPicksWithoutFrame;
    }
    pWidget->doneCurrent();
    return bAnswered;
}

bool CTreeWindow::IsSettledForWorkAhead() const
{
    const CTreeModel& model = GetModel();
    return !IsBusy() && model.IsComputeFinished() && !IsWatchingEverySlice() && !g_bPhotoRenderRunning &&
           !model.AreShadersDirty();
}

bool CTreeWindow::IsPickPassAheadDue() const
{
    const CTreeModel& model = GetModel();
    return (m_uPickPassAheadCompute != model.GetComputeCount() + 1 || m_bPickPassAheadInWind != model.IsWindEnabled()) &&
           IsSettledForWorkAhead() && m_display.GetPickRequest() == C3dDisplaySystem::PICK_NONE;
}

bool CTreeWindow::DrawPickPassAhead()
{
    if (!IsPickPassAheadDue())
        return false;
    // Tried once a compute: a trunk the view does not show is not looked for again.
    m_uPickPassAheadCompute = GetModel().GetComputeCount() + 1;
    m_bPickPassAheadInWind = GetModel().IsWindEnabled();
    SBox box;
    GetModel().GetBoundingBox(box);
    if (!box.IsValid())
        return false;
    // Low on the trunk, which grows from the origin: the pass meets the batches and nodes a click
    // on the tree draws, not only the sky.
    const SVector3 vecTrunk(0.0f, 0.0f, box.m_vecMin.z + 0.08f * (box.m_vecMax.z - box.m_vecMin.z));
    const bool bDrawn = m_display.DrawPickPassAhead(vecTrunk);
    m_uPickPassesAhead += bDrawn ? 1 : 0;
    return bDrawn;
}

bool CTreeWindow::DrawOutlineAhead()
{
    const CTreeModel& model = GetModel();
    const SCameraView* pView = m_display.GetActiveView();
    if ((m_uOutlineAheadCompute == model.GetComputeCount() + 1 && m_bOutlineAheadInWind == model.IsWindEnabled()) ||
        !IsSettledForWorkAhead() || m_pRenderer == nullptr || pView == nullptr)
        return false;
    m_uOutlineAheadCompute = model.GetComputeCount() + 1;
    m_bOutlineAheadInWind = model.IsWindEnabled();
    const bool bDrawn = m_pRenderer->DrawOutlineAhead(*pView);
    m_uOutlinesAhead += bDrawn ? 1 : 0;
    return bDrawn;
}

bool CTreeWindow::BeginWindFrame()
{
    // A cheap frame is drawn whole with every refresh, as is a tree's first one (it asks for its
    // maps), a fade, and a frame a pick is due in that only a frame answers (a probe).
    CTreeModel& model = GetModel();
    if (!model.IsWindEnabled() || m_fLastDrawMs < kfSettleStepMs || !m_bDrawnSettled || FrameClock() < m_afFade[3] ||
        m_display.GetPickRequest() != C3dDisplaySystem::PICK_NONE ||
        (model.GetAssets() != nullptr && model.GetAssets()->IsStreamingTextures()))
        return false;
    // The wind stays where it is now until the frame is shown; the one after takes it from then.
    model.UpdateWindData(m_bLightmapMode);
    m_bWindTimeHeld = true;
    // The batches are uploaded already: the work begins with the shadow map.
    m_nSettleStage = 2;
    m_uShadowPartsDone = 0;
    m_uSettleFirstStep = m_uSettleSteps;
    RequestRedraw();
    m_bFramePutOff = true;
    return true;
}

bool CTreeWindow::KeepsLastFrame() const
{
    if (g_bPhotoRenderRunning)
        return true;
    // Only the active window's frames are put off: another one's compute goes on in its frames. A
    // wind frame being drawn ahead keeps the last one on screen too, where a menu closing uncovers it.
    ZelSysApp* pApp = ZelSysApp::Get();
    return m_bFramePutOff && pApp != nullptr && pApp->GetActiveDocument() == this &&
           (IsBusy() || (m_bWindTimeHeld && m_nSettleStage != 0)) && !IsWatchingEverySlice();
}

void CTreeWindow::StartOcclusion()
{
    CTreeModel& model = GetModel();
    if (model.IsComputing() || model.NeedsCompute() || model.IsComputePending())
        m_bOcclusionRequested = true;
    else
    {
        BeginOcclusion();
        if (m_fOcclusionDone < 0.0f)
            ZelSysApp::PrintMessage(ZelSysApp::Get(), "<warning>Ambient occlusion could not be rendered: the tree has no "
                                                      "geometry or no OpenGL context could be had.\n");
    }
    RequestRedraw();
}

void CTreeWindow::CancelOcclusion()
{
    if (!IsOcclusionRunning())
        return;
    m_fOcclusionDone = -1.0f;
    m_bOcclusionRequested = false;
    if (ZelSysApp* pApp = ZelSysApp::Get())
        ZelSysApp::PrintMessage(pApp, "<note>Ambient occlusion stopped.\n");
    RequestRedraw();
}

void CTreeWindow::BeginOcclusion()
{
    CTreeModel& model = GetModel();
    if (model.GetAmbientOcclusion() == nullptr)
        CRayOcclusionDepthRenderer::AttachTo(model);
    ZelLight* pLight = model.GetLight();
    if (!model.BeginAmbientOcclusion(pLight != nullptr ? pLight->GetAmbientOcclusionQuality() : 1))
        return;
    m_fOcclusionDone = 0.0f;
    m_fOcclusionViewMs = 0.0f;
    m_nOcclusionPartsLeft = 0;
    m_uOcclusionCompute = model.GetComputeCount();
    // After this frame: the views draw in the shared offscreen context, a few per turn of the event loop.
    QTimer::singleShot(0, this, [this] { ContinueOcclusion(); });
}

void CTreeWindow::ContinueOcclusion()
{
    if (m_fOcclusionDone < 0.0f)
        return;
    CTreeModel& model = GetModel();
    if (model.IsComputing() || model.NeedsCompute() || model.IsComputePending() ||
        model.GetComputeCount() != m_uOcclusionCompute)
    {
        // The views saw another tree: start again once this one has computed.
        m_fOcclusionDone = -1.0f;
        m_bOcclusionRequested = true;
        RequestRedraw();
        return;
    }
    // About two frames' worth of views per turn, so that input is still handled in between. A view
    // that costs more (a big tree on software OpenGL) is drawn a share of its batches per turn; the
    // first turn draws a share to learn what a view costs.
    constexpr float kfStepMs = 40.0f;
    constexpr int knFirstParts = 4;
    const float fViewMs = m_fOcclusionViewMs;
    int nViews = 1;
    // A view's parts all share its batches alike, so the split is chosen only as a view begins.
    if (m_nOcclusionPartsLeft <= 0)
    {
        m_nOcclusionParts = fViewMs <= 0.0f ? knFirstParts : std::clamp(int(std::ceil(fViewMs / kfStepMs)), 1, 64);
        m_nOcclusionPartsLeft = m_nOcclusionParts > 1 ? m_nOcclusionParts : 0;
        m_fOcclusionPartsMs = 0.0f;
        if (m_nOcclusionParts == 1)
            nViews = std::clamp(int(kfStepMs / fViewMs), 1, 64);
    }
    const bool bPart = m_nOcclusionPartsLeft > 0;
    const std::int64_t nStart = ZelMonotonicNanoseconds();
    const float fDone = model.ContinueAmbientOcclusion(nViews, bPart ? m_nOcclusionParts : 1);
    const float fStepMs = float(double(ZelMonotonicNanoseconds() - nStart) / 1.0e6);
    const IAmbientOcclusion* pOcclusion = model.GetAmbientOcclusion();
    if (fDone >= 0.0f && pOcclusion != nullptr && pOcclusion->IsComputeWaiting())
    {
        // The views' scene is still being built on another thread: nothing drawn, nothing learnt
        // about a view's cost; look again shortly rather than spinning the event loop.
        constexpr int knWaitMs = 2;
        QTimer::singleShot(knWaitMs, this, [this] { ContinueOcclusion(); });
        return;
    }
    if (!bPart)
        m_fOcclusionViewMs = fStepMs / float(nViews);
    else if (m_fOcclusionPartsMs += fStepMs; --m_nOcclusionPartsLeft == 0)
        m_fOcclusionViewMs = m_fOcclusionPartsMs;
    m_fOcclusionDone = fDone >= 0.0f && fDone < 1.0f ? fDone : -1.0f;
    if (fDone >= 1.0f)
        model.ApplyAmbientOcclusion();
    RequestRedraw();
    if (m_fOcclusionDone >= 0.0f)
        QTimer::singleShot(0, this, [this] { ContinueOcclusion(); });
}
