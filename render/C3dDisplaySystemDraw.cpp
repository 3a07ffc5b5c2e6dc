/*
 * Runs the frame: Draw clears the window, gives the objects their world matrices, answers a
 * waiting pick, then draws the layout's views with their splitters and overlays. For a view, the
 * record, viewport and projection are set before the objects are walked twice, with the ground
 * between the passes. State travels through members and globals: m_nDrawView tells the overlays
 * which view record to read, and g_ShaderConstants carries values to the programs. GL state is
 * shared too, so many steps rely on the ones before them. Picks and thumbnails reuse the same
 * steps outside a full frame.
 */
#include "render/C3dDisplaySystem.h"

#include "framework/SCameraView.h"
#include "framework/SMatrix4x4.h"
#include "framework/Zel3dCamera.h"
#include "framework/ZelDisplayObject.h"
#include "framework/ZelGrid.h"
#include "framework/ZelSysApp.h"
#include "framework/ZelTextureWrites.h"
#include "model/CTreeModel.h"
#include "render/CFrameTarget.h"
#include "render/CModelRenderer.h"
#include "render/IDisplayWindow.h"
#include "render/INodeManipulator.h"
#include "render/PhotoRenderParameters.h"
#include "render/SCachedShader.h"
#include "render/SShaderConstants.h"
#include "render/views/CProjection.h"
#include "scene/helpers/CAxis.h"
#include "scene/helpers/ZelLight.h"
#include "scene/wind/CFan.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <algorithm>
#include <array>

namespace
{

// Each report kind can be silenced once (a known error the caller already reported).
bool s_bSkipEntryErrors = false;
bool s_bSkipExitErrors = false;
bool s_bSkipObjectErrors = false;

void DisableAllLights()
{
    for (int i = 0; i < 8; ++i)
        glDisable(GLenum(GL_LIGHT0 + i));
}

void DisableClipPlanes()
{
    for (int i = 0; i < 6; ++i)
        glDisable(GLenum(GL_CLIP_PLANE0 + i));
}

// gluErrorString gives null for a code it does not know; the text is then empty.
QString GLErrorText(GLenum eError)
{
    const GLubyte* pText = gluErrorString(eError);
    return pText != nullptr ? QString::fromLatin1(reinterpret_cast<const char*>(pText)) : QString();
}

} // namespace

// Empties GL's error queue, with one report per error when asked. The format has to take the code,
// its text and the object's name, in that order. Without a current context glGetError may go on
// returning errors, so the loop stops after 32 tries.
void C3dDisplaySystem::DrainGLErrors(const char* pFormat, const QString& strObject, bool bReport)
{
    for (int i = 0; i < 32; ++i)
    {
        const GLenum eError = glGetError();
        if (eError == GL_NO_ERROR)
            break;
        if (bReport && pFormat != nullptr)
            ReportWindowError(QString::asprintf(pFormat, unsigned(eError), qPrintable(GLErrorText(eError)),
                                                qPrintable(strObject)));
    }
}

// Needs a current GL context, since it makes a texture. A repeated call keeps the background
// texture, which is made only while its name is 0.
void C3dDisplaySystem::InitializeGL()
{
    m_bSeparateSpecular = GLEW_EXT_separate_specular_color != 0;
    m_textLabel.SetAlignment(10);
    m_textLabel.SetSize(8.0f);
    ZelSysApp* pApp = ZelSysApp::Get();
    const QString strFolder = pApp != nullptr ? pApp->GetAppDirectory() : QString();
    m_texMan.Load((strFolder + QStringLiteral("/../app_data/man.tga")).toStdString(), true);
    m_texSquirrel.Load((strFolder + QStringLiteral("/../app_data/squirrel.tga")).toStdString(), true);
    // A one-pixel white of alpha 0: the background when no image is shown.
    if (m_nSolidBackgroundTexture == 0)
    {
        const GLubyte aubPixel[4] = {255, 255, 255, 0};
        GLuint uiTexture = 0;
        glGenTextures(1, &uiTexture);
        glBindTexture(GL_TEXTURE_2D, uiTexture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, aubPixel);
        ZelNoteTextureWrite(uiTexture);
        glBindTexture(GL_TEXTURE_2D, 0);
        m_nSolidBackgroundTexture = uiTexture;
    }
}

// Negative sizes are stored as 0, and a height of 0 gives an aspect of 1 instead of a division by
// zero; 1600 by 900 gives 1.78. Before GL can be used, a resize only stores these values.
void C3dDisplaySystem::Resize(int nWidth, int nHeight)
{
    m_nWidth = std::uint32_t(std::max(nWidth, 0));
    m_nHeight = std::uint32_t(std::max(nHeight, 0));
    m_dAspect = nHeight != 0 ? double(nWidth) / double(nHeight) : 1.0;
    if (ZelTexture::CanUseOpenGL())
    {
        glEnable(GL_LINE_SMOOTH);
        glEnable(GL_NORMALIZE);
        glShadeModel(GL_SMOOTH);
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    }
}

// Drops the settled views' target and the compiled state. The keys are cleared with the target, so
// that no view is matched to pixels that are gone. ApplyRenderState compiles the list anew when it
// finds 0.
void C3dDisplaySystem::ReleaseDisplayList()
{
    if (m_pSettledTarget)
        m_pSettledTarget->Release();
    for (SSettledView& kept : m_aSettledViews)
        kept.m_auKey.clear();
    if (m_nStateList != 0)
        glDeleteLists(m_nStateList, 1);
    // The second name may stand for the same list. It must not outlive the deletion, or mode 2
    // would call a list that no longer exists.
    if (m_nStateList2 == m_nStateList)
        m_nStateList2 = 0;
    m_nStateList = 0;
}

// Draws one whole frame. World matrices are stored before the pick and the views, since both work
// from them, and the pick comes before the views, so that its marker can appear in the same frame.
void C3dDisplaySystem::Draw()
{
    if (m_pWindow != nullptr)
        m_bShowLabels = m_pWindow->AreCaptionsShown();
    if (m_pTransformManipulator->HasTargets() && !m_pTransformManipulator->IsDragging())
        UpdateManipulator();
    // Errors raised before the frame are taken off the queue here, so those found on exit come
    // from the frame itself.
    DrainGLErrors("OpenGL error 0x%x [%s] detected entering C3dDisplaySystem::Draw( )\n", QString(),
                  !s_bSkipEntryErrors);
    s_bSkipEntryErrors = false;
    ++m_uWholeFrames;
    // The views' tree passes go to side contexts before the frame; what the walks leave here is
    // cleared with it.
    CModelRenderer* pAhead = StartTreePassesAhead();

    glClearColor(m_afBackgroundColor[0], m_afBackgroundColor[1], m_afBackgroundColor[2], 1.0f);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    PlaceSceneObjects();

    if (m_ePickRequest != PICK_NONE)
    {
        PickInActiveView();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }

    glEnable(GL_SCISSOR_TEST);
    // A layout of several views is left out when either side is 10 pixels or less; a single view
    // is drawn at any size.
    if (m_eLayout == LO_SINGLE || (m_nWidth > 10 && m_nHeight > 10))
        DrawLayout();
    SetViewport(0, 0, int(m_nWidth), int(m_nHeight), int(m_nWidth), int(m_nHeight));
    glViewport(0, 0, GLsizei(m_nWidth), GLsizei(m_nHeight));
    m_pTransformManipulator->Draw(int(m_nWidth), int(m_nHeight));

    // A changed scene has its box computed twice in a frame. PlaceSceneObjects does it for the
    // views about to draw and leaves the flag set; here it is done again after the drawing, and
    // only then is the flag cleared.
    if (m_bSceneChanged)
    {
        m_bSceneChanged = false;
        m_boxScene = ComputeSceneBox();
        for (auto& pProjection : m_apProjections)
            pProjection->SetSceneBox(m_boxScene);
    }
    m_bPickHit = false;
    if (pAhead != nullptr)
        pAhead->DropPassesAhead();
    // Whoever draws next into this context starts from the whole window without the views' tests.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_ALPHA_TEST);
    DrainGLErrors("OpenGL error 0x%x [%s] detected exiting C3dDisplaySystem::Draw( )\n", QString(),
                  !s_bSkipExitErrors);
    s_bSkipExitErrors = false;
}

// Walks the views' tree passes before the frame and returns the renderer that holds them, or null
// when the frame has to draw them itself. A usual call needs at least two views; with bAlone one
// is enough, and bAllSides counts only for a layout of one view. A waiting pick or a view being
// moved rules it out.
CModelRenderer* C3dDisplaySystem::StartTreePassesAhead(bool bAlone, bool bAllSides)
{
    // Several views drawn whole, each its tree's pass: one view splits its own pass in the frame
    // instead, unless the frame comes in a later turn.
    const int* pViews = nullptr;
    const int nCount = m_nWidth > 10 && m_nHeight > 10 ? LayoutViews(pViews) : 0;
    auto* pRenderer = m_pTreeModel != nullptr ? dynamic_cast<CModelRenderer*>(m_pTreeModel->GetRenderer()) : nullptr;
    // Passes started alone in an earlier turn serve this frame; a view whose walk now records
    // other draws is drawn anew.
    if (!bAlone && pRenderer != nullptr && pRenderer->HasPassesAhead())
        return pRenderer;
    // BeginPassesAhead stands last in the test, so it runs only when all else agrees, and a
    // successful start is matched by the EndPassesAhead below.
    if (nCount < (bAlone ? 1 : 2) || pRenderer == nullptr || m_ePickRequest != PICK_NONE || m_bNavigating ||
        m_pTreeModel->IsViewNavigating() || !pRenderer->BeginPassesAhead(bAlone, bAllSides && nCount == 1))
        return nullptr;
    // The frame meets the context and the block as it would without the walks: some of its
    // draws read what the drawing before them left.
    const SShaderConstants constants = g_ShaderConstants;
    const int nCBLocation = g_nCurrentCBLocation;
    GLint nProgram = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &nProgram);
    GLint nMatrixMode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &nMatrixMode);
    // The attribute stacks cover neither the matrices nor the current program, so both are saved
    // separately.
    for (const GLenum eMode : {GL_PROJECTION, GL_MODELVIEW})
    {
        glMatrixMode(eMode);
        glPushMatrix();
    }
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    DrawTreeMainPasses();
    pRenderer->EndPassesAhead();
    glPopClientAttrib();
    glPopAttrib();
    for (const GLenum eMode : {GL_PROJECTION, GL_MODELVIEW})
    {
        glMatrixMode(eMode);
        glPopMatrix();
    }
    // The loop above ends in GL_MODELVIEW, so the mode read at the start is set after it.
    glMatrixMode(GLenum(nMatrixMode));
    glUseProgram(GLuint(nProgram));
    g_nCurrentCBLocation = nCBLocation;
    g_ShaderConstants = constants;
    return pRenderer;
}

// Resets both matrices, then walks the objects to store their world matrices and count the
// selected ones. Trees at the top level are left out of this walk. In a changed scene the
// projections get the new box here, before any view is drawn.
void C3dDisplaySystem::PlaceSceneObjects()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);

    m_nSelectedObjects = 0;
    SMatrix4x4 matIdentity;
    matIdentity.SetIdentity();
    for (ZelDisplayObject* pObject : m_vecObjects)
    {
        if (dynamic_cast<CTreeModel*>(pObject) == nullptr)
            DrawObject(pObject, matIdentity);
    }
    ApplyClipPlanes();
    if (m_bSceneChanged)
    {
        m_boxScene = ComputeSceneBox();
        for (auto& pProjection : m_apProjections)
            pProjection->SetSceneBox(m_boxScene);
    }
}

// Gives the layout's views in drawing order and returns their number, 0 for a layout it does not
// know. The pointer leads to a static table or to m_nSingleView, so the caller frees nothing, and
// a single view read through it later follows changes of that member.
int C3dDisplaySystem::LayoutViews(const int*& pViews) const
{
    static const int s_anFour[] = {PT_UPPER_RIGHT, PT_UPPER_LEFT, PT_LOWER_LEFT, PT_LOWER_RIGHT};
    static const int s_anHorizontal[] = {PT_UPPER_RIGHT, PT_LOWER_RIGHT};
    static const int s_anVertical[] = {PT_UPPER_RIGHT, PT_UPPER_LEFT};
    pViews = &m_nSingleView;
    if (m_eLayout == LO_FOUR)
    {
        pViews = s_anFour;
        return 4;
    }
    if (m_eLayout == LO_TWO_HORIZONTAL)
    {
        pViews = s_anHorizontal;
        return 2;
    }
    if (m_eLayout == LO_TWO_VERTICAL)
    {
        pViews = s_anVertical;
        return 2;
    }
    return m_eLayout == LO_SINGLE ? 1 : 0;
}

// Draws the layout's views that have pixels. While one is being moved, the others are shown from
// their kept pictures where ShowSettledView accepts that, and otherwise drawn and kept anew.
void C3dDisplaySystem::DrawLayout()
{
    const int* pLayout = nullptr;
    const int nCount = LayoutViews(pLayout);
    if (nCount == 0)
        return;
    // While one view is moved the settled ones go first: reading and copying their kept passes
    // waits for what the frame has queued, which then is not yet the moved view's whole pass.
    std::array<int, knViews> anViews{};
    std::copy(pLayout, pLayout + nCount, anViews.begin());
    const bool bSettledFirst = m_bNavigating || (m_pTreeModel != nullptr && m_pTreeModel->IsViewNavigating());
    // With the upper left view active, the order upper right, upper left, lower left, lower right
    // becomes upper right, lower left, lower right, upper left. The settled views keep their order
    // among themselves.
    if (bSettledFirst)
        std::stable_partition(anViews.begin(), anViews.begin() + nCount,
                              [this](int nView) { return nView != m_nActiveView; });
    // Found along the layout's own order and not the changed one, so m_nDrawView ends the same
    // whether or not a view is being moved. If no view has pixels, the old value stays.
    int nLastDrawn = m_nDrawView;
    for (int i = 0; i < nCount; ++i)
    {
        SViewRect rect;
        if (!GetViewRect(pLayout[i], rect))
            continue;
        if (rect.HasPixels())
            nLastDrawn = pLayout[i];
    }
    // A settled view drawn anew may leave the views after it other states and pixels than its
    // kept picture did: those after it are drawn anew too.
    CModelRenderer* pSettledRenderer = bSettledFirst && nCount > 1 ? SettledViewRenderer() : nullptr;
    if (pSettledRenderer != nullptr)
        UpdateSettledScene();
    bool bSettledDrawn = false;
    for (int i = 0; i < nCount; ++i)
    {
        const int nView = anViews[size_t(i)];
        SViewRect rect;
        if (!GetViewRect(nView, rect))
            continue;
        if (!rect.HasPixels())
        {
            CollapseView(nView, rect);
            continue;
        }
        const bool bSettled = pSettledRenderer != nullptr && nView != m_nActiveView;
        if (bSettled && ShowSettledView(*pSettledRenderer, nView, rect, !bSettledDrawn))
            continue;
        DrawViewSequence(nView, rect);
        if (bSettled)
        {
            // Kept straight after the drawing, before the splitters and overlays go over the
            // window.
            KeepSettledView(nView, rect);
            bSettledDrawn = true;
        }
    }
    // What reads the drawn view after the frame meets the one the layout's order ends with.
    m_nDrawView = nLastDrawn;
    // Several views share one round of overlays, drawn over the whole window after the splitters.
    // DrawOverlays reads m_nDrawView, which is why that is set just above. A single view has had
    // its overlays in DrawViewSequence.
    if (m_eLayout != LO_SINGLE)
    {
        BeginWindowOverlay();
        DrawSplitters();
        DrawOverlays();
    }
}

// Takes the tree through pass 0 in each view that has pixels, after the same preparation
// DrawViewSequence gives it, so that the draws recorded ahead can match those of the frame.
void C3dDisplaySystem::DrawTreeMainPasses()
{
    // A tree drawn under another object meets no pass here: the frame then draws its passes whole.
    if (m_pTreeModel == nullptr ||
        std::find(m_vecObjects.begin(), m_vecObjects.end(), m_pTreeModel) == m_vecObjects.end())
        return;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    ApplyClipPlanes();
    glEnable(GL_SCISSOR_TEST);
    const int* pViews = nullptr;
    // The same size limit as in Draw, so no pass is prepared for a view the frame will not draw.
    const int nCount = m_eLayout == LO_SINGLE || (m_nWidth > 10 && m_nHeight > 10) ? LayoutViews(pViews) : 0;
    const bool bHelpers = g_fPhotoShadingTerm < 1.5f;
    for (int i = 0; i < nCount; ++i)
    {
        SViewRect rect;
        if (!GetViewRect(pViews[i], rect) || !rect.HasPixels())
            continue;
        BeginViewSequence(pViews[i], rect);
        PrepareView(pViews[i]);
        DrawSceneObject(m_pTreeModel, pViews[i], bHelpers, 0);
        // The next view's pass sees the lights as the whole frame leaves them after this one.
        if (m_pWindow != nullptr)
            m_pWindow->RefreshLightParameters();
        LeaveShaderProgram();
    }
    // Leaves the whole window as viewport with the scissor and alpha tests off, as Draw does at
    // its end.
    SetViewport(0, 0, int(m_nWidth), int(m_nHeight), int(m_nWidth), int(m_nHeight));
    glViewport(0, 0, GLsizei(m_nWidth), GLsizei(m_nHeight));
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_ALPHA_TEST);
}

// Makes nView the view being drawn: its index, place in the layout, viewport, window size and
// render state. ApplyRenderState may load the identity into the modelview and turn the scissor
// test off, so matrices and viewport have to be set again after this.
void C3dDisplaySystem::PlaceViewForSequence(int nView, const SViewRect& rect)
{
    m_nDrawView = nView;
    SCameraView& view = *GetView(nView);
    view.m_nLayoutViewIndex = rect.m_nOrder;
    view.m_nLayoutViewCount = rect.m_nCount;
    SetViewViewport(rect.m_nX, rect.m_nY, rect.m_nWidth, rect.m_nHeight);
    GetProjection(nView)->SetWindowSize(std::uint32_t(rect.m_nWidth), std::uint32_t(rect.m_nHeight));
    view.m_bFixedViewport = false;
    ApplyRenderState();
}

void C3dDisplaySystem::BeginViewSequence(int nView, const SViewRect& rect)
{
    PlaceViewForSequence(nView, rect);
    CProjection* pProjection = GetProjection(nView);
    pProjection->SetupView(false);
    // The background also sets the constants the tree's programs read it by.
    SetupEnvironment(pProjection);
    // The state list may have turned the scissor test off, and the background has been set up in
    // between. Viewport and matrices are set once more, so that the objects start from the view's
    // own.
    SetViewViewport(rect.m_nX, rect.m_nY, rect.m_nWidth, rect.m_nHeight);
    pProjection->SetupView(false);
}

// Draws one view from its background to its overlay. The projection's overlay comes last, so that
// nothing else in the sequence covers it.
void C3dDisplaySystem::DrawViewSequence(int nView, const SViewRect& rect)
{
    BeginViewSequence(nView, rect);
    SCameraView& view = *GetView(nView);
    CProjection* pProjection = GetProjection(nView);
    DrawView(nView);
    GetGrid(nView)->DrawGridInScene();
    SetViewport(0, 0, 0, 0, int(m_nWidth), int(m_nHeight));
    SetSubViewport(rect.m_nX, rect.m_nY, rect.m_nWidth, rect.m_nHeight);
    glEnable(GL_SCISSOR_TEST);
    if (m_eLayout == LO_SINGLE)
        DrawOverlays();
    pProjection->DrawOverlay(nView == m_nActiveView, int(m_labelState), m_bShowLabels && m_eLabelMode != 2);
    // The first view in the layout gives the upper edge for labels: a viewport starting at 300
    // with a height of 400 gives 700.
    if (rect.m_nOrder == 0)
        m_fLabelTop = float(view.m_anViewport[1] + view.m_anViewport[3]);
}

// Stores the rectangle of a view without pixels in its record and projection and draws nothing.
// Without this they would keep the size from the last time the view had room.
void C3dDisplaySystem::CollapseView(int nView, const SViewRect& rect)
{
    SCameraView& view = *GetView(nView);
    view.m_anViewport[0] = rect.m_nX;
    view.m_anViewport[1] = rect.m_nY;
    view.m_anViewport[2] = rect.m_nWidth;
    view.m_anViewport[3] = rect.m_nHeight;
    view.m_nViewWidth = rect.m_nWidth;
    view.m_nViewHeight = rect.m_nHeight;
    GetProjection(nView)->SetWindowSize(std::uint32_t(rect.m_nWidth), std::uint32_t(rect.m_nHeight));
}

void C3dDisplaySystem::DrawView(int nView)
{
    PrepareView(nView);
    DrawViewScene(nView);
}

// Copies the frame's settings into the view's record, which is handed to the objects as they draw.
// This also puts back m_bFrustumCulling and m_bFixedViewport, which DrawThumbnail changes in the
// upper right view's record.
void C3dDisplaySystem::PrepareView(int nView)
{
    SCameraView& view = *GetView(nView);
    view.m_bActiveView = nView == m_nActiveView;
    view.m_pCamera = GetProjection(nView)->GetCamera();
    view.m_bNavigating = m_bNavigating;
    view.m_bFrustumCulling = m_bFrustumCulling;
    view.m_bLevelOfDetail = m_bLevelOfDetail;
    view.m_pHoverObject = nullptr;
    view.m_bFixedViewport = false;
    view.m_bFreehand = m_bFreehandActive;
    // The fade is computed from this view's own far clip, so it has to be done per view. Its three
    // values then go into the constants.
    ComputeDepthFade(m_fDepthFadeStart, view.m_fFar, m_fDepthFadeAmount, m_afDepthFade);
    std::copy(m_afDepthFade, m_afDepthFade + 3, &g_ShaderConstants[SShaderConstants::knDepthFade]);
}

// Draws the inside of a prepared view: pass 0 of the objects, the ground, pass 1, then the aids
// and manipulators. The ground lies between the passes, so pass 1 meets its colour already in the
// frame. With m_bExternalLights set, the ground, ruler and pick marker are left out.
void C3dDisplaySystem::DrawViewScene(int nView)
{
    SCameraView& view = *GetView(nView);
    if (m_bDumpSceneGraph && nView == m_nActiveView)
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "----Scene graph begin----\n");
    if (m_pTransformManipulator->HasTargets() && !m_pTransformManipulator->IsDragging())
        UpdateManipulator();
    // Older errors are thrown away unreported, so that the check after an object does not blame it
    // for them.
    DrainGLErrors(nullptr, QString(), false);
    // A photo's view of the surfaces' positions leaves the helpers and the ruler out: blended over
    // a leaf, they would hide the position the leaf's shadow is looked up at.
    const bool bHelpers = g_fPhotoShadingTerm < 1.5f;
    for (ZelDisplayObject* pObject : m_vecObjects)
        DrawSceneObject(pObject, nView, bHelpers, 0);
    if (!m_bExternalLights)
        DrawGroundDisc(view);
    if (m_pWindow != nullptr)
        m_pWindow->RefreshLightParameters();
    for (ZelDisplayObject* pObject : m_vecObjects)
        DrawSceneObject(pObject, nView, bHelpers, 1);
    DrawRangeEditOverlay(view);
    if (!m_bExternalLights && bHelpers)
    {
        DrawHeightRuler(nView);
        if (nView == m_nActiveView && m_bPickHit)
            DrawPickMarker();
    }
    LeaveShaderProgram();
    // Renders outside the views (thumbnails, billboards) never fade.
    g_ShaderConstants[SShaderConstants::knDepthFade + 1] = 0.0f;
    if (view.m_pCamera != nullptr && bHelpers)
        view.m_pCamera->DrawOverlay(view);
    GetProjection(nView)->DrawGrid();
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    if (m_pWindow == nullptr || !m_pWindow->SkipsViewTools())
    {
        const bool bActive = nView == m_nActiveView;
        m_pNodeManipulator->DrawInView(view, bActive, m_pTransformManipulator->IsDragging());
        if (!m_pNodeManipulator->GetFreehandTarget())
            m_pTransformManipulator->DrawInView(view, bActive);
        DrawAnnotations(nView);
    }
}

void C3dDisplaySystem::DrawRangeEditOverlay(const SCameraView& view)
{
    int nFirst = 0;
    int nLast = 0;
    ZelSysApp* pApp = ZelSysApp::Get();
    // GetRangeOverlayLevels fills nFirst and nLast inside the test, so they have a meaning only
    // past the early return.
    if (m_pTreeModel == nullptr || pApp == nullptr || !pApp->IsSpaceDown() ||
        !m_pNodeManipulator->GetRangeOverlayLevels(nFirst, nLast) || m_pTreeModel->IsHiddenOrIsolated())
        return;
    auto* pRenderer = dynamic_cast<CModelRenderer*>(m_pTreeModel->GetRenderer());
    if (pRenderer == nullptr)
        return;
    SMatrix4x4 matWorld;
    m_pTreeModel->GetWorldMatrix(matWorld);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glMultMatrixf(matWorld.m_afData);
    pRenderer->DrawRangeEditOverlay(view, nFirst, nLast);
    glPopMatrix();
}

// Returns the distance where the fade begins, the inverse of its length, and its amount. A start
// of 0.5 with a far clip of 101 and an amount of 0.8 gives f = 100, a begin of 50 and a range of
// 50, so the result is 50, 0.02 and 0.8. A start of 1 or more means no fade.
void C3dDisplaySystem::ComputeDepthFade(float fStart, float fFarClip, float fAmount, float afOut[3])
{
    const float f = fFarClip - 1.0f;
    const float fBegin = fStart * f;
    const float fRange = f - fBegin;
    afOut[0] = fBegin;
    // A far clip at the fade start leaves no range: no fade rather than a division by zero.
    afOut[1] = fStart < 1.0f && fRange > 0.0f ? 1.0f / fRange : 0.0f;
    afOut[2] = fAmount;
}

// Tells whether the display settings allow this kind of object. For fans, mode 0 shows all, mode 1
// only those the tree reports as shown, and other modes none; without a window mode 0 holds. The
// answer concerns the object alone, since DrawSceneObject still visits its children.
bool C3dDisplaySystem::IsShownKind(ZelDisplayObject* pObject) const
{
    if (dynamic_cast<ZelLight*>(pObject) != nullptr)
        return m_bShowLights;
    if (dynamic_cast<CAxis*>(pObject) != nullptr)
        return m_bShowAxes;
    if (dynamic_cast<CFan*>(pObject) != nullptr)
    {
        const int nMode = m_pWindow != nullptr ? m_pWindow->GetFanDisplayMode() : 0;
        return nMode == 0 || (nMode == 1 && m_pTreeModel != nullptr && m_pTreeModel->IsObjectShown(pObject));
    }
    return true;
}

// Draws one object in one pass, then its children. When bHelpers is false, lights, fans and axes
// are dropped with everything below them, whereas a kind refused by IsShownKind loses only its own
// drawing.
void C3dDisplaySystem::DrawSceneObject(ZelDisplayObject* pObject, int nView, bool bHelpers, int nPass)
{
    if (!bHelpers && (dynamic_cast<ZelLight*>(pObject) != nullptr || dynamic_cast<CFan*>(pObject) != nullptr ||
                      dynamic_cast<CAxis*>(pObject) != nullptr))
        return;
    SCameraView& view = *GetView(nView);
    SMatrix4x4 matWorld;
    pObject->GetWorldMatrix(matWorld);
    if (m_bDumpSceneGraph)
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "[%s]\n", qPrintable(pObject->GetName()));
    if (!pObject->IsHiddenOrIsolated())
    {
        // World matrices already contain the parents' transforms. The object's matrix is therefore
        // popped before the children are visited; otherwise a parent's transform would count
        // twice.
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glMultMatrixf(matWorld.m_afData);
        if (IsShownKind(pObject))
        {
            pObject->Draw(knDrawLevel, false, view, nPass != 0);
            if (!m_bExternalLights && pObject->IsSelected() && !view.m_bDepthPass)
            {
                // The box is drawn with view times world loaded afresh, so it does not depend on
                // what Draw left in the modelview.
                SMatrix4x4 matBox;
                view.m_matView.Multiply(matBox, matWorld);
                glLoadMatrixf(matBox.m_afData);
                pObject->DrawBoundingBox(knDrawLevel, false, view);
            }
        }
        glPopMatrix();
    }
    if (m_bCheckGLErrors)
    {
        // A silenced report still empties the queue, or the error would be blamed on the next
        // object.
        DrainGLErrors("OpenGL error 0x%x [%s] detected after rendering [%s]\n", pObject->GetName(),
                      !s_bSkipObjectErrors);
        s_bSkipObjectErrors = false;
    }
    // Being hidden is not enough to stop the walk: the children are skipped only if the object is
    // inactive as well. The children of a tree are not visited from here.
    const bool bHidesChildren = pObject->IsHiddenOrIsolated() && pObject->IsInactive();
    if (!bHidesChildren && !pObject->IsTraversalLeaf() && dynamic_cast<CTreeModel*>(pObject) == nullptr)
    {
        for (ZelDisplayObject* pChild : pObject->GetChildList())
            DrawSceneObject(pChild, nView, bHelpers, nPass);
    }
}

// Repeats the two passes of DrawViewScene with the ground between them, but without helpers,
// ruler, overlays or manipulators. The record handed in serves the ground disc only.
void C3dDisplaySystem::DrawTrees(const SCameraView& view)
{
    // Whichever view record the window hands in, the objects draw through it.
    const int nView = m_nDrawView;
    for (ZelDisplayObject* pObject : m_vecObjects)
        DrawSceneObject(pObject, nView, false, 0);
    if (!m_bExternalLights)
        DrawGroundDisc(view);
    if (m_pWindow != nullptr)
        m_pWindow->RefreshLightParameters();
    for (ZelDisplayObject* pObject : m_vecObjects)
        DrawSceneObject(pObject, nView, false, 1);
}

// DrawSceneObject finds its record by view index, so the given one is lent to the active view for
// pass 0 and the old one put back. An early return added in between would leave the active view
// with the borrowed record.
void C3dDisplaySystem::DrawDepthPass(const SCameraView& view)
{
    SCameraView& record = *GetView(m_nActiveView);
    const SCameraView saved = record;
    record = view;
    for (ZelDisplayObject* pObject : m_vecObjects)
        DrawSceneObject(pObject, m_nActiveView, false, 0);
    record = saved;
}

void C3dDisplaySystem::ShareSceneLightDirection()
{
    SMatrix4x4 matLight;
    matLight.SetIdentity();
    if (ZelLight* pLight = m_pTreeModel != nullptr ? m_pTreeModel->GetLight() : nullptr)
        pLight->GetMatrix(matLight);
    // Subtracting two transformed points cancels the light's position and leaves its turned -z
    // axis. Without a tree or a light the identity gives (0, 0, -1). A light scaled by 2 gives a
    // length of 2, which the normalising below removes.
    SVector3 vecDirection = matLight.TransformPoint(SVector3(0.0f, 0.0f, -1.0f)) - matLight.TransformPoint(SVector3());
    // A light without a z axis gives no direction; the programs then light from the eye.
    if (vecDirection.Length() > 0.0f)
        vecDirection.Normalize();
    g_ShaderConstants.Set4(SShaderConstants::knLightDirection, vecDirection.x, vecDirection.y, vecDirection.z, 1.0f);
}

// Places an object and its subtree and issues no drawing. World is parent times local: a parent
// moved by 10 along x and a child moved by 5 along y put the child at (10, 5, 0). DrawSceneObject
// later reads the stored result. The children of a traversal leaf are not placed.
void C3dDisplaySystem::DrawObject(ZelDisplayObject* pObject, const SMatrix4x4& matParent)
{
    if (pObject->IsSelected())
        ++m_nSelectedObjects;
    SMatrix4x4 matLocal; // the identity for an object without a matrix
    matLocal.SetIdentity();
    pObject->GetMatrix(matLocal);
    SMatrix4x4 matWorld;
    matParent.Multiply(matWorld, matLocal);
    pObject->SetWorldMatrix(matWorld);
    if (pObject->IsTraversalLeaf())
        return;
    for (ZelDisplayObject* pChild : pObject->GetChildList())
        DrawObject(pChild, matWorld);
}

// Asks only the objects in the list itself, not their children. They get the record of
// m_nDrawView, which has to name the right view by then.
void C3dDisplaySystem::DrawOverlays()
{
    const SCameraView& view = *GetView(m_nDrawView);
    for (ZelDisplayObject* pObject : m_vecObjects)
        pObject->DrawOverlay(view);
}

// Sets up flat drawing over the whole window, one unit per pixel with the origin at the bottom
// left. The matrices are replaced and not pushed, and the depth test stays off for what follows.
void C3dDisplaySystem::BeginWindowOverlay()
{
    glDisable(GL_DEPTH_TEST);
    SetViewport(0, 0, 0, 0, int(m_nWidth), int(m_nHeight));
    SetSubViewport(0, 0, int(m_nWidth), int(m_nHeight));
    glEnable(GL_SCISSOR_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0.0, double(m_nWidth), 0.0, double(m_nHeight));
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// Expects the pixel coordinates set by BeginWindowOverlay. A bar gets white on its upper or left
// edge and black on its lower or right edge, which makes it look raised.
void C3dDisplaySystem::DrawSplitters()
{
    DisableClipPlanes();
    glDisable(GL_LIGHTING);
    glDisable(GL_LINE_SMOOTH);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glLineWidth(1.0f);
    LeaveShaderProgram();
    const float W = float(m_nWidth);
    const float H = float(m_nHeight);
    const float g = float(m_nSplitterHalfWidth);
    // Cut to whole pixels: a window 1001 wide split at 0.5 gives 500, and a half width of 3 then
    // gives a bar from 497 to 503.
    const float sx = float(int(float(m_nWidth) * m_fSplitX));
    const float sy = float(int(float(m_nHeight) * m_fSplitY));
    auto Quad = [](float x0, float y0, float x1, float y1) {
        glVertex2f(x0, y0);
        glVertex2f(x1, y0);
        glVertex2f(x1, y1);
        glVertex2f(x0, y1);
    };
    auto Line = [](float x0, float y0, float x1, float y1) {
        glBegin(GL_LINES);
        glVertex2f(x0, y0);
        glVertex2f(x1, y1);
        glEnd();
    };
    glColor4fv(m_afSplitterColor);
    glBegin(GL_QUADS);
    if (m_eLayout == LO_TWO_HORIZONTAL)
        Quad(0.0f, sy - g, W, sy + g);
    else if (m_eLayout == LO_TWO_VERTICAL)
        Quad(sx - g, 0.0f, sx + g, H);
    else
    {
        // The two bars overlap where they cross. Blending is off, so the crossing keeps the same
        // colour as the rest.
        Quad(0.0f, sy - g, W, sy + g);
        Quad(sx - g, 0.0f, sx + g, H);
    }
    glEnd();
    if (m_eLayout == LO_TWO_HORIZONTAL)
    {
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        Line(0.0f, sy + g, W, sy + g);
        glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
        Line(0.0f, sy - g, W, sy - g);
    }
    else if (m_eLayout == LO_TWO_VERTICAL)
    {
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        Line(sx - g, 0.0f, sx - g, H);
        glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
        Line(sx + g, 0.0f, sx + g, H);
    }
    else
    {
        // ax and ay lie on the right and upper edges of the bars, bx and by on the left and lower
        // ones. The edge lines break off at the crossing, so none runs through its middle.
        const float ax = sx + g, ay = sy + g, bx = sx - g, by = sy - g;
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        glBegin(GL_LINE_STRIP);
        glVertex2f(0.0f, ay);
        glVertex2f(bx, ay);
        glVertex2f(bx, H);
        glEnd();
        Line(ax, ay, W, ay);
        Line(bx, by, bx, 0.0f);
        glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
        glBegin(GL_LINE_STRIP);
        glVertex2f(ax, 0.0f);
        glVertex2f(ax, by);
        glVertex2f(W, by);
        glEnd();
        Line(0.0f, by, bx, by);
        Line(ax, ay, ax, H);
    }
}

// Draws pass 0 of the objects into a square of nSize pixels through the upper right view's record.
// It places all objects itself, trees included, and neither clears the target nor applies the
// render state. m_bExternalLights keeps selection boxes out of the picture; it has to be false
// again at the end, or later frames would lose the ground, the ruler and those boxes.
void C3dDisplaySystem::DrawThumbnail(int nSize)
{
    m_bExternalLights = true;
    m_nSelectedObjects = 0;
    SMatrix4x4 matIdentity;
    matIdentity.SetIdentity();
    for (ZelDisplayObject* pObject : m_vecObjects)
        DrawObject(pObject, matIdentity);
    m_nDrawView = PT_UPPER_RIGHT;
    SCameraView& view = *GetView(PT_UPPER_RIGHT);
    view.m_nLayoutViewIndex = 0;
    view.m_nLayoutViewCount = 1;
    view.m_bFixedViewport = true;
    // The square has its own aspect: nothing is culled by the view's volume.
    view.m_bFrustumCulling = false;
    view.m_anViewport[0] = 0;
    view.m_anViewport[1] = 0;
    view.m_anViewport[2] = nSize;
    view.m_anViewport[3] = nSize;
    SetViewport(0, 0, 0, 0, int(m_nWidth), int(m_nHeight));
    SetSubViewport(0, 0, nSize, nSize);
    glEnable(GL_SCISSOR_TEST);
    CProjection* pProjection = GetProjection(PT_UPPER_RIGHT);
    pProjection->SetWindowSize(std::uint32_t(std::max(nSize, 0)), std::uint32_t(std::max(nSize, 0)));
    pProjection->SetupView(false);
    for (ZelDisplayObject* pObject : m_vecObjects)
        DrawSceneObject(pObject, PT_UPPER_RIGHT, false, 0);
    m_bExternalLights = false;
}

// Puts GL into the state a view starts from. Mode 1 skips the settings and the lists; mode 2 adds
// the second list, or the first one again when there is no second. Outside mode 1 and without
// external lights the modelview is left at the identity, so a projection has to be set up after
// this, not before.
void C3dDisplaySystem::ApplyRenderState()
{
    DisableAllLights();
    DisableClipPlanes();
    if (m_eRenderStateMode != 1)
    {
        m_bLighting ? glEnable(GL_LIGHTING) : glDisable(GL_LIGHTING);
        glPolygonMode(GL_FRONT_AND_BACK, m_bWireframe ? GL_LINE : GL_FILL);
        m_bBlending ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
        m_bCulling ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
        m_bLineSmooth ? glEnable(GL_LINE_SMOOTH) : glDisable(GL_LINE_SMOOTH);
        glLineWidth(std::max(m_fLineWidth, 1.0f));
        m_bPointSmooth ? glEnable(GL_POINT_SMOOTH) : glDisable(GL_POINT_SMOOTH);
        glPointSize(std::max(m_fPointSize, 1.0f));
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, m_bTwoSidedLighting ? GL_TRUE : GL_FALSE);
        m_bAlphaTest ? glEnable(GL_ALPHA_TEST) : glDisable(GL_ALPHA_TEST);
        // The alpha reference of the settings is stored only: cut-outs always test at 0.1.
        glAlphaFunc(GL_GREATER, 0.1f);
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, m_afGlobalAmbient);
        if (!m_bExternalLights)
        {
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            if (m_bHeadLight)
            {
                const float afPosition[4] = {0.0f, 0.0f, 1.0f, 0.0f};
                const float afDirection[3] = {0.0f, 0.0f, -1.0f};
                glEnable(GL_LIGHT0);
                glLightfv(GL_LIGHT0, GL_AMBIENT, m_afHeadLightAmbient);
                glLightfv(GL_LIGHT0, GL_DIFFUSE, m_afHeadLightDiffuse);
                glLightfv(GL_LIGHT0, GL_SPECULAR, m_afHeadLightSpecular);
                glLightf(GL_LIGHT0, GL_SPOT_EXPONENT, 0.0f);
                glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 180.0f);
                glLightf(GL_LIGHT0, GL_CONSTANT_ATTENUATION, 1.0f);
                glLightf(GL_LIGHT0, GL_LINEAR_ATTENUATION, 0.0f);
                glLightf(GL_LIGHT0, GL_QUADRATIC_ATTENUATION, 0.0f);
                glLightfv(GL_LIGHT0, GL_POSITION, afPosition);
                glLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, afDirection);
            }
        }
        // Compiled on first use and again after ReleaseDisplayList. If GL gave no name, glCallList
        // ignores the 0 and the next call tries again.
        if (m_nStateList == 0)
            BuildStateList();
        glCallList(m_nStateList);
        if (m_bSeparateSpecular)
            glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
        m_bTexturing ? glEnable(GL_TEXTURE_2D) : glDisable(GL_TEXTURE_2D);
        if (m_eRenderStateMode == 2)
            glCallList(m_nStateList2 != 0 ? m_nStateList2 : m_nStateList);
    }
    // Has to follow the list, which turns the stencil test off. Pixels reached by later drawing
    // are set to 1, even where the depth test fails, against the 0 that Draw clears to.
    if (m_bStencilWrite)
    {
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(GL_ALWAYS, 1, 1);
        glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
    }
}

// Turns the head light on unless external lights are in use, then has the window refresh its light
// parameters. It has to come after ApplyRenderState, whose state list disables all eight lights.
void C3dDisplaySystem::SetupLights(CProjection* pProjection)
{
    if (pProjection == nullptr)
        return;
    if (m_bHeadLight && !m_bExternalLights)
    {
        // Fixed to the eye: a light along the view direction whatever the camera does.
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        // A w of 0 makes this a direction and not a place: the light comes from +z in eye space,
        // behind the viewer. glLightfv transforms it by the current modelview, hence the identity
        // above.
        const float afPosition[4] = {0.0f, 0.0f, 1.0f, 0.0f};
        glEnable(GL_LIGHT0);
        glLightfv(GL_LIGHT0, GL_AMBIENT, m_afHeadLightAmbient);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, m_afHeadLightDiffuse);
        glLightfv(GL_LIGHT0, GL_SPECULAR, m_afHeadLightSpecular);
        glLightfv(GL_LIGHT0, GL_POSITION, afPosition);
        glPopMatrix();
    }
    if (m_pWindow != nullptr)
        m_pWindow->RefreshLightParameters();
}

// GL_COMPILE records the calls without running them, so the caller still has to call the list. The
// version tests are decided now, and the list holds only the branch taken. Since it turns off
// lights, clip planes, scissor and stencil tests, whatever needs these has to enable them after
// the list has run.
void C3dDisplaySystem::BuildStateList()
{
    m_nStateList = glGenLists(1);
    if (m_nStateList == 0)
        return;
    glNewList(m_nStateList, GL_COMPILE);
    // Colour blends as usual while alpha adds up: 0.25 drawn over 0.5 leaves 0.75. The plain
    // function below would leave 0.25 * 0.25 + 0.5 * 0.75 = 0.4375.
    if (GLEW_VERSION_1_4)
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
    else
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);
    glEnable(GL_NORMALIZE);
    glShadeModel(GL_SMOOTH);
    glDisable(GL_POLYGON_SMOOTH);
    glDepthMask(GL_TRUE);
    for (int i = 0; i < 8; ++i)
        glDisable(GLenum(GL_LIGHT0 + i));
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_FALSE);
    glDisable(GL_TEXTURE_1D);
    if (GLEW_VERSION_1_2)
        glDisable(GL_TEXTURE_3D);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_FOG);
    glFogi(GL_FOG_MODE, GL_LINEAR);
    const float afFog[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glFogfv(GL_FOG_COLOR, afFog);
    glFogf(GL_FOG_START, 0.0f);
    glFogf(GL_FOG_END, 1.0f);
    glFogf(GL_FOG_DENSITY, 1.0f);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    for (int i = 0; i < 6; ++i)
        glDisable(GLenum(GL_CLIP_PLANE0 + i));
    glStencilFunc(GL_ALWAYS, 0, ~0u);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glEndList();
}

// Places a view inside the whole window and turns the scissor test on. ApplyRenderState can turn
// that test off again, so this has to be called after it for the view to be confined to its
// rectangle.
void C3dDisplaySystem::SetViewViewport(int nX, int nY, int nWidth, int nHeight)
{
    SetViewport(0, 0, 0, 0, int(m_nWidth), int(m_nHeight));
    SetSubViewport(nX, nY, nWidth, nHeight);
    glEnable(GL_SCISSOR_TEST);
}

// Prepares the active view much as a frame does, without its background, and runs the pick in it.
// If the layout gives the active view no rectangle, the request is dropped and does not wait for a
// later frame.
void C3dDisplaySystem::PickInActiveView()
{
    m_nDrawView = m_nActiveView;
    SViewRect rect;
    if (!GetViewRect(m_nActiveView, rect))
    {
        m_ePickRequest = PICK_NONE;
        return;
    }
    // A view without pixels gets no viewport or projection; its pass finds nothing.
    m_bPickPointerInView = rect.HasPixels() && rect.Contains(m_mouse.GetX(), m_mouse.GetY());
    if (rect.HasPixels())
    {
        // The render state first: its display list turns the scissor test off.
        ApplyRenderState();
        SCameraView& view = *GetActiveView();
        view.m_nLayoutViewCount = rect.m_nCount;
        view.m_nLayoutViewIndex = rect.m_nOrder;
        SetViewViewport(rect.m_nX, rect.m_nY, rect.m_nWidth, rect.m_nHeight);
        CProjection* pProjection = GetActiveProjection();
        pProjection->SetWindowSize(std::uint32_t(rect.m_nWidth), std::uint32_t(rect.m_nHeight));
        view.m_bFixedViewport = false;
        pProjection->SetupView(false);
    }
    else
    {
        CollapseView(m_nActiveView, rect);
    }
    PickPass();
}

// Answers a waiting pick at once without drawing a frame, and tells whether it did. False means
// that nothing is waiting, or that a probe stays pending for the next Draw.
bool C3dDisplaySystem::AnswerPickWithoutFrame()
{
    // A probe's marker is drawn by the frame that answers it and forgotten at that frame's end.
    if (m_ePickRequest == PICK_NONE || m_ePickRequest == PICK_PROBE)
        return false;
    PickOutsideFrame();
    return true;
}

// Takes the steps Draw takes before a pick, in the same order: manipulator, world matrices, pick.
// PlaceSceneObjects leaves m_bSceneChanged set, so the next frame still computes the scene box.
void C3dDisplaySystem::PickOutsideFrame()
{
    if (m_pTransformManipulator->HasTargets() && !m_pTransformManipulator->IsDragging())
        UpdateManipulator();
    PlaceSceneObjects();
    // The pass draws into its own framebuffer: the window's keeps the frame it shows.
    PickInActiveView();
    // Back to the whole window with the scissor and alpha tests off, the state in which Draw also
    // ends.
    SetViewport(0, 0, int(m_nWidth), int(m_nHeight), int(m_nWidth), int(m_nHeight));
    glViewport(0, 0, GLsizei(m_nWidth), GLsizei(m_nHeight));
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_ALPHA_TEST);
    DrainGLErrors("OpenGL error 0x%x [%s] detected answering a pick\n", QString(), true);
}
