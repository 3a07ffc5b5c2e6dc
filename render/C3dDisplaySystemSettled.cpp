/*
 * Shows a view from a kept picture when nothing its drawing depends on has changed.
 * SettledViewRenderer decides whether that is possible at all, and UpdateSettledScene turns the
 * shared scene state into a generation number. ShowSettledView then builds the view's key in
 * m_auSettledKey and, if it equals the key of the kept picture, copies that picture into the
 * frame. Otherwise the view has to be drawn, after which KeepSettledView stores the frame under
 * the key still lying in m_auSettledKey. That member is shared by the views, so the two calls for
 * one view belong together.
 */
#include "render/C3dDisplaySystem.h"

#include "framework/SBox.h"
#include "framework/SCameraView.h"
#include "framework/SMatrix4x4.h"
#include "framework/ZelDisplayObject.h"
#include "framework/ZelGrid.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/CControlPoint.h"
#include "nodes/CNode.h"
#include "render/CFrameTarget.h"
#include "render/CModelRenderer.h"
#include "render/IDisplayWindow.h"
#include "render/PhotoRenderParameters.h"
#include "render/SShaderConstants.h"
#include "render/views/CProjection.h"
#include "scene/forces/CForceObject.h"
#include "scene/helpers/ZelLight.h"

#include <QHash>
#include <QString>

#include <GL/glew.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <iterator>

namespace
{

void AppendFloats(std::vector<std::uint64_t>& auKey, const float* pfValues, int nCount)
{
    for (int i = 0; i < nCount; ++i)
    {
        std::uint32_t uBits = 0;
        std::memcpy(&uBits, pfValues + i, sizeof(uBits));
        auKey.push_back(uBits);
    }
}

// Packs the flags into one word with the first in the highest place: true, false, true gives 5. A
// list may hold 64 at most, since further ones would push the first out.
void AppendFlags(std::vector<std::uint64_t>& auKey, std::initializer_list<bool> abFlags)
{
    std::uint64_t uBits = 0;
    for (const bool b : abFlags)
        uBits = uBits << 1 | (b ? 1u : 0u);
    auKey.push_back(uBits);
}

void AppendInts(std::vector<std::uint64_t>& auKey, std::initializer_list<std::int64_t> anValues)
{
    for (const std::int64_t n : anValues)
        auKey.push_back(std::uint64_t(n));
}

// The address tells which object it is, not what it holds; contents that matter to the drawing
// have to be appended as well.
void AppendPointer(std::vector<std::uint64_t>& auKey, const void* p)
{
    auKey.push_back(std::uint64_t(reinterpret_cast<std::uintptr_t>(p)));
}

void AppendBox(std::vector<std::uint64_t>& auKey, const SBox& box)
{
    AppendFloats(auKey, &box.m_vecMin.x, 3);
    AppendFloats(auKey, &box.m_vecMax.x, 3);
    AppendFlags(auKey, {box.IsValid()});
}

// What an object's drawing reads of it: where it is, its switches and every property's stored word.
void AppendObjectState(std::vector<std::uint64_t>& auKey, ZelDisplayObject& object)
{
    AppendPointer(auKey, &object);
    AppendFlags(auKey,
                {object.IsSelected(), object.IsHiddenOrIsolated(), object.IsInactive(), object.IsTraversalLeaf()});
    SMatrix4x4 matWorld;
    object.GetWorldMatrix(matWorld);
    AppendFloats(auKey, matWorld.m_afData, 16);
    const int nCount = object.GetPropertyCount();
    // The count goes ahead of the values, so that property lists of different lengths cannot read
    // as the same run of words.
    auKey.push_back(std::uint64_t(nCount));
    for (int i = 0; i < nCount; ++i)
    {
        const ZelProperty* pProperty = object.GetProperty(i);
        // The type fills the upper half and the value's word is ORed in below: type 2 with word 5
        // gives 0x200000005. A missing property leaves all ones, which keeps the later ones in
        // their places.
        auKey.push_back(pProperty != nullptr ? std::uint64_t(std::uint32_t(pProperty->GetType())) << 32 |
                                                   pProperty->GetValue().GetWord()
                                             : ~std::uint64_t(0));
    }
}

// The object and everything below it.
void AppendSubtreeState(std::vector<std::uint64_t>& auKey, ZelDisplayObject& object)
{
    AppendObjectState(auKey, object);
    for (ZelDisplayObject* pChild : object.GetChildList())
    {
        if (pChild != nullptr)
            AppendSubtreeState(auKey, *pChild);
    }
    // This word closes the list of children, so the shape of the tree is part of the key. Without
    // it, A holding B and C would give the same words as A holding B that itself holds C.
    auKey.push_back(~std::uint64_t(0));
}

} // namespace

// Returns the renderer whose pass can be keyed, or null when the views must be drawn in full. The
// null test on pRenderer comes first because it also covers a missing tree model, which the later
// conditions use. The tree model must be among m_vecObjects, since AppendSettledSceneKey reaches
// its subtree through that list.
CModelRenderer* C3dDisplaySystem::SettledViewRenderer() const
{
    auto* pRenderer = m_pTreeModel != nullptr ? dynamic_cast<CModelRenderer*>(m_pTreeModel->GetRenderer()) : nullptr;
    // What is drawn in every view the key does not follow: the gizmo on its targets, a stroke, an
    // image being rendered, the collision records, an environment still to load, reports per object.
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pRenderer == nullptr || m_pTransformManipulator->HasTargets() || m_bFreehandActive ||
        !m_vecStrokePoints.empty() || m_bExternalLights || m_bDumpSceneGraph || m_bCheckGLErrors ||
        !m_strEnvironmentRequest.isEmpty() || m_pTreeModel->IsHiddenOrIsolated() || m_pTreeModel->IsWindEnabled() ||
        (m_pTreeModel->AreCollisionRecordsShown() && !m_pTreeModel->GetCollisionRecords().empty()) ||
        std::find(m_vecObjects.begin(), m_vecObjects.end(), m_pTreeModel) == m_vecObjects.end() ||
        (pApp != nullptr && (pApp->IsRenderingImage() || pApp->IsBeautyRender())))
        return nullptr;
    return pRenderer;
}

// Builds the view's key and returns true if the kept picture was shown, in which case the view
// needs no drawing. With bMayShow false the key is still built, so that KeepSettledView can use
// it. A view with an environment background returns early with an empty key, and KeepSettledView
// then drops its picture.
bool C3dDisplaySystem::ShowSettledView(CModelRenderer& renderer, int nView, const SViewRect& rect, bool bMayShow)
{
    m_auSettledKey.clear();
    // The set-up below writes the shader constants as a real draw would, so they are saved here
    // and put back once the key is complete.
    m_afSettledBefore.assign(g_ShaderConstants.Data(), g_ShaderConstants.Data() + SShaderConstants::knFloats);
    SCameraView& view = *GetView(nView);
    CProjection* pProjection = GetProjection(nView);
    // An environment image is drawn by the model's program with constants the key does not follow.
    if (pProjection->GetShowBackground() && m_eBackgroundMode >= 2 && m_nEnvironmentTexture != 0)
        return false;
    // The record, states and matrices as BeginViewSequence leaves them.
    PlaceViewForSequence(nView, rect);
    // An orthographic view draws its grid as it sets up: none of it may stay under a picture drawn anew.
    GLboolean abColorMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    GLboolean bDepthMask = GL_TRUE;
    GLint nStencilMask = ~0;
    glGetBooleanv(GL_COLOR_WRITEMASK, abColorMask);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &bDepthMask);
    glGetIntegerv(GL_STENCIL_WRITEMASK, &nStencilMask);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);
    glStencilMask(0);
    // Runs with colour, depth and stencil writes off: the matrices and view record are set up for
    // the key, but no pixel changes. The masks found before are restored afterwards.
    pProjection->SetupView(false);
    SetViewViewport(rect.m_nX, rect.m_nY, rect.m_nWidth, rect.m_nHeight);
    glColorMask(abColorMask[0], abColorMask[1], abColorMask[2], abColorMask[3]);
    glDepthMask(bDepthMask);
    glStencilMask(GLuint(nStencilMask));
    PrepareView(nView);
    // The tree's pass as its draw would meet it: the walk follows every batch, material and state.
    SMatrix4x4 matWorld;
    m_pTreeModel->GetWorldMatrix(matWorld);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glMultMatrixf(matWorld.m_afData);
    std::uint64_t uPrimitives = 0;
    // The key is taken with the tree's world matrix multiplied in, as in its draw. The matrix mode
    // is set again afterwards because glPopMatrix works on the stack of the current mode, which
    // must be the one pushed.
    const bool bKeyed = renderer.KeyStillPass(view, m_auSettledKey, uPrimitives);
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    LeaveShaderProgram();
    if (bKeyed)
    {
        // The generation stands in for the whole scene key, so that long list is compared once in
        // UpdateSettledScene and not again for each view. The view's part must be added before the
        // constants are restored below, because it reads them as the tree's pass left them.
        m_auSettledKey.push_back(renderer.GetKeptPassReleases());
        m_auSettledKey.push_back(m_uSettledSceneGeneration);
        AppendSettledViewKey(nView, m_auSettledKey);
    }
    // A view drawn anew meets the constants as its turn began.
    std::copy(m_afSettledBefore.begin(), m_afSettledBefore.end(), g_ShaderConstants.Data());
    if (!bKeyed)
        return false;
    const SSettledView& kept = m_aSettledViews[size_t(nView)];
    const std::array<int, 4> anRect = {rect.m_nX, rect.m_nY, rect.m_nWidth, rect.m_nHeight};
    // The rectangle has to match exactly, because the picture is copied between equal positions
    // and not scaled. A changed size or place therefore means a new drawing, even if the rest of
    // the key were equal.
    if (!bMayShow || !m_pSettledTarget || m_pSettledTarget->GetFramebuffer() == 0 || kept.m_anRect != anRect ||
        kept.m_auKey != m_auSettledKey)
        return false;
    GLint nFrame = 0;
    // The bound framebuffer is read first and bound again after the copy, so that what is drawn
    // next lands in the same frame.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &nFrame);
    CModelRenderer::CopyViewport(anRect.data(), m_pSettledTarget->GetFramebuffer(), GLuint(nFrame));
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(nFrame));
    renderer.NoteKeptPassShown(uPrimitives);
    ++m_uSettledViewsShown;
    // What the view's sequence leaves to the views drawn after it.
    if (m_pWindow != nullptr)
        m_pWindow->RefreshLightParameters();
    // A real draw would have changed the constants, so the values it left when the picture was
    // kept are put in place for the next view.
    std::copy(kept.m_afConstantsAfter.begin(), kept.m_afConstantsAfter.end(), g_ShaderConstants.Data());
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    SetViewport(0, 0, 0, 0, int(m_nWidth), int(m_nHeight));
    SetSubViewport(rect.m_nX, rect.m_nY, rect.m_nWidth, rect.m_nHeight);
    glEnable(GL_SCISSOR_TEST);
    if (rect.m_nOrder == 0)
        m_fLabelTop = float(view.m_anViewport[1] + view.m_anViewport[3]);
    return true;
}

// Raises the generation when any word of the scene key has changed, which makes the views' older
// keys unequal. Going from state A to B and back raises it twice, so pictures from the first A are
// not reused. The swap keeps both buffers allocated for the next call.
void C3dDisplaySystem::UpdateSettledScene()
{
    m_auSettledSceneNext.clear();
    AppendSettledSceneKey(m_auSettledSceneNext);
    if (m_auSettledSceneNext == m_auSettledScene)
        return;
    m_auSettledScene.swap(m_auSettledSceneNext);
    ++m_uSettledSceneGeneration;
}

// Gathers what is common to the views. The tree model and node manipulator are used without a
// test, so both must exist; SettledViewRenderer returns null when there is no tree model. New
// state that affects drawing must be added here or in AppendSettledViewKey, or old pictures stay
// on screen.
void C3dDisplaySystem::AppendSettledSceneKey(std::vector<std::uint64_t>& auKey)
{
    // The display's switches and what they set.
    AppendFlags(auKey, {m_bFrustumCulling, m_bLevelOfDetail, m_bLighting, m_bWireframe, m_bTexturing, m_bBlending,
                        m_bCulling, m_bLineSmooth, m_bAlphaTest, m_bPointSmooth, m_bHeadLight, m_bTwoSidedLighting,
                        m_bAutoClip, m_bGroundEnabled, m_bGroundVisible, m_bShowLights, m_bShowAxes,
                        m_bShowScaleRuler, m_bShowLabels, m_bSeparateSpecular, m_bStencilWrite, m_bNavigating,
                        m_bGridAllViews, m_bGizmoOnLight, m_bPickHit, m_bHavePickPoint});
    AppendInts(auKey, {m_eRenderStateMode, m_eLabelMode, m_eBackgroundMode, m_eIconMode, m_nActiveView, m_eLayout,
                       m_nStateList, m_nStateList2, m_nEnvironmentTexture, m_nSolidBackgroundTexture,
                       std::int64_t(m_labelState), m_nWidth, m_nHeight, m_nSplitterHalfWidth});
    const float afValues[] = {m_fLineWidth,       m_fPointSize,        m_fManualNearClip,  m_fManualFarClip,
                              m_fNearClipScale,   m_fFarClipScale,     m_fNearClip,        m_fFarClip,
                              m_fDepthFadeStart,  m_fDepthFadeAmount,  m_fIconScale,       m_fBackgroundParam,
                              m_fBackgroundExposure, m_fBackgroundRotation, m_fSplitX,     m_fSplitY,
                              g_fPhotoShadingTerm};
    AppendFloats(auKey, afValues, int(std::size(afValues)));
    AppendFloats(auKey, m_afHeadLightAmbient, 4);
    AppendFloats(auKey, m_afHeadLightDiffuse, 4);
    AppendFloats(auKey, m_afHeadLightSpecular, 4);
    AppendFloats(auKey, m_afGlobalAmbient, 4);
    AppendFloats(auKey, m_afBackgroundColor, 4);
    AppendFloats(auKey, m_afDepthFade, 3);
    AppendFloats(auKey, &m_vecPickPoint.x, 3);
    AppendBox(auKey, m_boxGround);
    AppendBox(auKey, m_boxScene);


    // The application's and the window's answers the drawing asks for.
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pApp != nullptr)
    {
        AppendFlags(auKey, {pApp->IsSpaceDown(), pApp->IsKeyDown(' '), pApp->IsDraggingValueControl()});
        AppendInts(auKey, {pApp->GetManipulatorMode()});
        const float afApp[] = {pApp->GetDevicePixelRatio(true), pApp->GetDevicePixelRatio(false),
                               pApp->GetSceneUnitsScale()};
        AppendFloats(auKey, afApp, int(std::size(afApp)));
    }
    if (m_pWindow != nullptr)
    {
        AppendFlags(auKey, {m_pWindow->AreCaptionsShown(), m_pWindow->SkipsViewTools(), m_pWindow->SkipsHeightRuler(),
                            m_pWindow->IsDrawingKeyDown()});
        AppendInts(auKey, {m_pWindow->GetFanDisplayMode(), m_pWindow->GetToolMode()});
    }
    int nFirst = 0;
    int nLast = 0;
    // The result goes into the key beside the levels, so that no range and a range from 0 to 0
    // stay distinct.
    const bool bRange = m_pNodeManipulator->GetRangeOverlayLevels(nFirst, nLast);
    AppendInts(auKey, {bRange ? 1 : 0, nFirst, nLast, m_pNodeManipulator->GetMode(), m_pNodeManipulator->GetTool()});

    // The tree's own drawing beside its pass: hover, node overlays, control points, forces, ruler.
    AppendPointer(auKey, m_pTreeModel->GetHoverObject());
    AppendFlags(auKey, {m_pTreeModel->AreHoverBuffersDirty(), m_pTreeModel->AreSelectionBuffersDirty()});
    AppendInts(auKey, {m_pTreeModel->GetOverlayDrawMode(), std::int64_t(m_pTreeModel->GetDrawFlags())});
    SBox boxTree;
    m_pTreeModel->GetBoundingBox(boxTree);
    AppendBox(auKey, boxTree);
    // Those the tree model holds as its children come with it below.
    const auto AppendOutsideModel = [this, &auKey](ZelDisplayObject* pObject) {
        // Climbs the parents until it meets the tree model or runs out. Ending on null means the
        // object stands outside and must be added here; otherwise the last loop reaches it through
        // the tree model. A null object also ends on null, hence the separate test.
        const ZelDisplayObject* pWalk = pObject;
        while (pWalk != nullptr && pWalk != m_pTreeModel)
            pWalk = pWalk->GetParent();
        if (pObject != nullptr && pWalk == nullptr)
            AppendSubtreeState(auKey, *pObject);
    };
    AppendOutsideModel(m_pTreeModel->GetStartNode());
    // Batch nodes stand outside the node tree and draw their overlays beside it.
    for (const CGenerator* pGenerator : m_pTreeModel->GetComputeOrder())
    {
        if (pGenerator != nullptr)
            AppendOutsideModel(pGenerator->GetBatchNode());
    }
    // The light sets the lighting the views after this one draw by, whether it shows or not.
    if (ZelDisplayObject* pLight = m_pTreeModel->GetLight())
        AppendObjectState(auKey, *pLight);
    for (CControlPoint* pPoint : m_pTreeModel->GetControlPoints())
        AppendOutsideModel(pPoint);
    for (CForceObject* pForce : m_pTreeModel->GetForces())
        AppendOutsideModel(pForce);
    // And the scene's objects: lights, fans, axes, cameras and the tree model itself.
    for (ZelDisplayObject* pObject : m_vecObjects)
        AppendSubtreeState(auKey, *pObject);
}

// Adds what belongs to one view and ends with the shader constants as they stand at the call, so
// it must run while the view is still set up.
void C3dDisplaySystem::AppendSettledViewKey(int nView, std::vector<std::uint64_t>& auKey)
{
    // The view's record, projection and grid.
    const SCameraView& view = *GetView(nView);
    AppendFloats(auKey, &view.m_vPosition.x, 3);
    AppendFloats(auKey, &view.m_vDirection.x, 3);
    AppendFloats(auKey, &view.m_vRight.x, 3);
    AppendFloats(auKey, &view.m_vUp.x, 3);
    AppendFloats(auKey, view.m_matView.m_afData, 16);
    AppendFloats(auKey, view.m_matProjection.m_afData, 16);
    const float afView[] = {view.m_fFieldOfView,    view.m_fNear,          view.m_fFar, view.m_fDisplayScale,
                            view.m_fDisplayScaleFraction, view.m_fUnitsPerPixel, view.m_fTopDownHeight};
    AppendFloats(auKey, afView, int(std::size(afView)));
    AppendInts(auKey, {view.m_anViewport[0], view.m_anViewport[1], view.m_anViewport[2], view.m_anViewport[3],
                       view.m_anOverlayViewport[0], view.m_anOverlayViewport[1], view.m_anOverlayViewport[2],
                       view.m_anOverlayViewport[3], view.m_nViewWidth, view.m_nViewHeight, view.m_nDisplayMode,
                       view.m_nLayoutViewCount, view.m_nLayoutViewIndex});
    AppendFlags(auKey, {view.m_bOrthographic, view.m_bActiveView, view.m_bFixedViewport, view.m_bDisplayFlag,
                        view.m_bSceneCameraView, view.m_bAutomaticPlanes, view.m_bNavigating,
                        view.m_bFrustumCulling, view.m_bLevelOfDetail, view.m_bFreehand});
    AppendPointer(auKey, view.m_pSceneCamera);
    AppendPointer(auKey, view.m_pCamera);
    AppendPointer(auKey, view.m_pHoverObject);
    CProjection* pProjection = GetProjection(nView);
    AppendPointer(auKey, pProjection);
    AppendInts(auKey, {pProjection->GetType(), pProjection->GetWidth(), pProjection->GetHeight(),
                       std::int64_t(qHash(pProjection->GetName()))});
    AppendFlags(auKey, {pProjection->IsLocked(), pProjection->GetShowBackground()});
    AppendFloats(auKey, pProjection->GetMaskA().m_afRect, 4);
    AppendFloats(auKey, pProjection->GetMaskB().m_afRect, 4);
    AppendFloats(auKey, pProjection->GetCaptionColor(false), 4);
    AppendFloats(auKey, pProjection->GetCaptionColor(true), 4);
    // The height ruler measures by the active view's grid.
    for (const ZelGrid* pGrid : {GetGrid(nView), GetActiveGrid()})
    {
        AppendPointer(auKey, pGrid);
        AppendFlags(auKey, {pGrid->IsRenderingEnabled(), pGrid->IsDashReversedBox(), pGrid->IsGridVisible()});
        AppendInts(auKey, {pGrid->GetGridStyle(), pGrid->GetZoomMode(), pGrid->GetSpacing()});
        const ZelGrid::SRect& rectGrid = pGrid->GetView();
        // The list fills the first six places and GetMouse the next two, so eight floats go into
        // the key.
        float afGrid[9] = {pGrid->GetGridDensity(), pGrid->GetUnitsPerPixel(), rectGrid.m_fLeft, rectGrid.m_fBottom,
                           rectGrid.m_fRight, rectGrid.m_fTop};
        pGrid->GetMouse(afGrid[6], afGrid[7]);
        AppendFloats(auKey, afGrid, 8);
        AppendFloats(auKey, pGrid->GetGridColor(), 4);
        float afZoomBox[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        pGrid->GetZoomBox(afZoomBox);
        AppendFloats(auKey, afZoomBox, 4);
    }


    // Every constant the programs read, as the tree's pass sets them up for this view.
    AppendFloats(auKey, g_ShaderConstants.Data(), SShaderConstants::knFloats);
}

// Must run after the view was drawn, with its framebuffer still bound and before ShowSettledView
// builds the key of another view. The old key is cleared first, so each early return leaves the
// view without a usable picture.
void C3dDisplaySystem::KeepSettledView(int nView, const SViewRect& rect)
{
    SSettledView& kept = m_aSettledViews[size_t(nView)];
    kept.m_auKey.clear();
    if (m_auSettledKey.empty())
        return;
    if (!m_pSettledTarget)
        m_pSettledTarget = std::make_unique<CFrameTarget>();
    // The target covers the framebuffer up to the view's far corner; built anew, it holds none of
    // the other views' pictures.
    const int nWidth = m_pSettledTarget->GetWidth();
    const int nHeight = m_pSettledTarget->GetHeight();
    // The target grows but does not shrink: at 800 by 600, a view reaching to x 1200 and y 300
    // makes it 1200 by 600. A change of size invalidates the pictures of the other views too.
    const bool bBuilt = m_pSettledTarget->Build(std::max(nWidth, rect.m_nX + rect.m_nWidth),
                                                std::max(nHeight, rect.m_nY + rect.m_nHeight));
    const std::array<int, 4> anRect = {rect.m_nX, rect.m_nY, rect.m_nWidth, rect.m_nHeight};
    for (SSettledView& other : m_aSettledViews)
    {
        const std::array<int, 4>& an = other.m_anRect;
        // The copy would overwrite part of a picture it overlaps, so that view loses its key.
        // Rectangles that only share an edge are kept apart: 0 to 400 and 400 to 800 do not
        // overlap, since 400 < 400 is false.
        const bool bOverlaps = an[0] < anRect[0] + anRect[2] && anRect[0] < an[0] + an[2] &&
                               an[1] < anRect[1] + anRect[3] && anRect[1] < an[1] + an[3];
        if (!bBuilt || bOverlaps || m_pSettledTarget->GetWidth() != nWidth || m_pSettledTarget->GetHeight() != nHeight)
            other.m_auKey.clear();
    }
    if (!bBuilt)
        return;
    GLint nFrame = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &nFrame);
    CModelRenderer::CopyViewport(anRect.data(), GLuint(nFrame), m_pSettledTarget->GetFramebuffer());
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(nFrame));
    kept.m_anRect = anRect;
    // Set once the picture has been copied, so that a key does not stand for pixels that are not
    // there yet. The swap leaves m_auSettledKey empty, because the kept key was cleared above; a
    // second call without a new ShowSettledView would just drop the picture.
    kept.m_auKey.swap(m_auSettledKey);
    kept.m_afConstantsAfter.assign(g_ShaderConstants.Data(), g_ShaderConstants.Data() + SShaderConstants::knFloats);
}
