/*
 * Manages a fixed set of viewports, each with a grid, a view record and a projection that shares
 * both, and maps window pixels to them for the single, two-way and four-way layouts. Projections
 * are created for a slot, swapped in it, or set aside and put back, and camera actions go to the
 * active view. Rectangles, hit tests and mouse conversion all derive from the same two split
 * fractions and splitter width, so their formulas must change together. Small helpers at the end
 * report messages, request redraws and set OpenGL state.
 */
#include "render/C3dDisplaySystem.h"

#include "framework/SCameraView.h"
#include "framework/ZelBase.h"
#include "framework/ZelDisplayObject.h"
#include "framework/ZelGrid.h"
#include "framework/Zel3dCamera.h"
#include "framework/ZelSysApp.h"
#include "render/CFrameTarget.h"
#include "render/IDisplayWindow.h"
#include "render/views/CCamera.h"
#include "render/views/CPerspective.h"
#include "render/views/CProjection.h"
#include "render/views/CSceneCameraProjection.h"
#include "render/views/CXYPlane.h"
#include "render/views/CXZPlane.h"
#include "render/views/CYZPlane.h"

#include <Qt>

#include <GL/glew.h>

#include <algorithm>

C3dDisplaySystem::C3dDisplaySystem()
{
    // Grids and view records must exist before the projections, because CreateProjection fetches
    // both by slot and would otherwise pass on null.
    for (int i = 0; i < knViews; ++i)
    {
        auto pGrid = std::make_unique<ZelGrid>();
        pGrid->SetDashReversedBox(false);
        pGrid->ResetView();
        pGrid->SetDensity(1.0f);
        pGrid->SetSpacing(10);
        pGrid->SetMapSize(100, 100);
        pGrid->UpdateAspect();
        pGrid->SetTranslationSnap(false, 1.0f);
        pGrid->SetRotationSnap(false, 5.0f);
        pGrid->SetScaleSnap(false, 0.1f);
        pGrid->SetZoomThreshold(0.0f);
        m_apGrids[std::size_t(i)] = std::move(pGrid);
        m_apViews[std::size_t(i)] = std::make_unique<SCameraView>();
    }
    // Indexed by view slot, so slot 2 opens as the perspective view and slots 0, 1 and 3 as plane
    // views.
    static const int s_anKinds[knViews] = {CProjection::kXYPlane, CProjection::kXZPlane, CProjection::kPerspective,
                                           CProjection::kYZPlane};
    for (int i = 0; i < knViews; ++i)
        m_apProjections[std::size_t(i)] = CreateProjection(i, s_anKinds[i], nullptr);
    ZoomAll(true);
}

C3dDisplaySystem::~C3dDisplaySystem()
{
    for (int i = 0; i < knViews; ++i)
    {
        // The projection was given raw pointers to the slot's view record and grid, so it is
        // destroyed before them.
        m_apProjections[std::size_t(i)].reset();
        m_apViews[std::size_t(i)].reset();
        m_apGrids[std::size_t(i)].reset();
    }
    InvalidatePickFramebuffer();
}

// Null selects an object held by this class, so m_pNodeManipulator is not null after the call. A
// passed manipulator is kept as a raw pointer and must outlive its use here.
// SetTransformManipulator works the same way.
void C3dDisplaySystem::SetNodeManipulator(INodeManipulator* pManipulator)
{
    m_pNodeManipulator = pManipulator != nullptr ? pManipulator : &m_nodeManipulatorStandIn;
}

void C3dDisplaySystem::SetTransformManipulator(ITransformManipulator* pManipulator)
{
    m_pTransformManipulator = pManipulator != nullptr ? pManipulator : &m_transformManipulatorStandIn;
}

// An index outside the slots gives null instead of reading past the array. GetGrid and
// GetProjection do the same, and the getters for the active view inherit the check.
SCameraView* C3dDisplaySystem::GetView(int nView) const
{
    return nView >= 0 && nView < knViews ? m_apViews[std::size_t(nView)].get() : nullptr;
}

ZelGrid* C3dDisplaySystem::GetGrid(int nView) const
{
    return nView >= 0 && nView < knViews ? m_apGrids[std::size_t(nView)].get() : nullptr;
}

CProjection* C3dDisplaySystem::GetProjection(int nView) const
{
    return nView >= 0 && nView < knViews ? m_apProjections[std::size_t(nView)].get() : nullptr;
}

SCameraView* C3dDisplaySystem::GetActiveView() const
{
    return GetView(m_nActiveView);
}

ZelGrid* C3dDisplaySystem::GetActiveGrid() const
{
    return GetGrid(m_nActiveView);
}

CProjection* C3dDisplaySystem::GetActiveProjection() const
{
    return GetProjection(m_nActiveView);
}

// Builds a projection on the slot's grid and view record without installing it; the caller owns
// the result and puts it in the slot. A kind not listed gives null.
std::unique_ptr<CProjection> C3dDisplaySystem::CreateProjection(int nView, int nKind, ZelDisplayObject* pCamera)
{
    ZelGrid* pGrid = GetGrid(nView);
    SCameraView* pView = GetView(nView);
    switch (nKind)
    {
    case CProjection::kPerspective:
    // Kind 6 builds the same class as kPerspective, and SetViewProjection names it beside 0 when
    // it decides whether to reframe.
    case 6:
        return std::make_unique<CPerspective>(pGrid, pView);
    case CProjection::kXYPlane:
        return std::make_unique<CXYPlane>(pGrid, pView);
    case CProjection::kXZPlane:
        return std::make_unique<CXZPlane>(pGrid, pView);
    case CProjection::kYZPlane:
        return std::make_unique<CYZPlane>(pGrid, pView);
    case CProjection::kCamera:
        // The cast gives null for a null object or one of another type, so CCamera can be built
        // without a camera.
        return std::make_unique<CCamera>(pGrid, pView, dynamic_cast<Zel3dCamera*>(pCamera));
    case CProjection::kSceneCamera:
        return std::make_unique<CSceneCameraProjection>(pGrid, pView);
    default:
        return nullptr;
    }
}

// Takes ownership of the new projection and carries the background setting over to it. The caller
// guarantees a valid slot and a non-null projection.
void C3dDisplaySystem::ReplaceProjection(int nView, std::unique_ptr<CProjection> pProjection)
{
    std::unique_ptr<CProjection>& pSlot = m_apProjections[std::size_t(nView)];
    // Read before the reset, since the setting belongs to the projection about to be destroyed. An
    // empty slot counts as showing the background.
    const bool bBackground = pSlot != nullptr ? pSlot->GetShowBackground() : true;
    // The old projection goes first: it and its successor share the grid and view record.
    pSlot.reset();
    pSlot = std::move(pProjection);
    pSlot->SetShowBackground(bBackground);
}

void C3dDisplaySystem::SetSceneCameraProjection(CSceneCamera* pCamera)
{
    if (pCamera == nullptr)
        return;
    // Held by value on purpose: ReplaceProjection destroys the projection it came from, and the
    // copy is then given to the successor.
    const SBox boxScene = GetActiveProjection()->GetSceneBox();
    auto pProjection = std::make_unique<CSceneCameraProjection>(GetGrid(m_nActiveView), GetView(m_nActiveView));
    pProjection->SetSceneCamera(pCamera);
    ReplaceProjection(m_nActiveView, std::move(pProjection));
    GetActiveProjection()->SetSceneBox(boxScene);
}

// Unlike SetSceneCameraProjection, this keeps the old projection alive by moving it into
// pPrevious, to be given back through RestoreActiveProjection. The active view must not change in
// between, because the restore writes to whichever slot is active then. The returned pointer stays
// owned by the slot and is invalid once the slot is refilled.
CProjection* C3dDisplaySystem::LookThroughSceneCamera(CSceneCamera* pCamera, std::unique_ptr<CProjection>& pPrevious)
{
    auto pProjection = std::make_unique<CSceneCameraProjection>(GetGrid(m_nActiveView), GetView(m_nActiveView));
    pProjection->SetSceneCamera(pCamera);
    std::unique_ptr<CProjection>& pSlot = m_apProjections[std::size_t(m_nActiveView)];
    pProjection->SetShowBackground(pSlot != nullptr ? pSlot->GetShowBackground() : true);
    pPrevious = std::move(pSlot);
    pSlot = std::move(pProjection);
    return pSlot.get();
}

void C3dDisplaySystem::RestoreActiveProjection(std::unique_ptr<CProjection> pProjection)
{
    // With nothing to restore, the slot keeps its projection and is not left empty.
    if (pProjection == nullptr)
        return;
    std::unique_ptr<CProjection>& pSlot = m_apProjections[std::size_t(m_nActiveView)];
    pSlot.reset();
    pSlot = std::move(pProjection);
}

void C3dDisplaySystem::SetViewProjection(int nView, int nKind)
{
    if (nView < 0 || nView >= knViews)
        return;
    const bool bBackground = m_apProjections[std::size_t(nView)]->GetShowBackground();
    if (nKind >= 0 && nKind <= 6)
    {
        ReplaceProjection(nView, CreateProjection(nView, nKind, nullptr));
        // Kinds 0 and 6 are framed anew on the selection or the whole scene; the plane views and
        // an undo in progress skip this step.
        if ((nKind == 0 || nKind == 6) && !IsUndoApplying())
            FrameAfterProjectionChange();
    }
    else
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>Invalid projection type (projection unchanged).");
    }
    // Also reached after an invalid kind: the old projection then gets its own background setting
    // back and the current scene box. The pointer is fetched again because ReplaceProjection may
    // have destroyed the earlier object.
    CProjection* pProjection = m_apProjections[std::size_t(nView)].get();
    pProjection->SetShowBackground(bBackground);
    pProjection->SetSceneBox(m_boxScene);
}

void C3dDisplaySystem::FrameAfterProjectionChange()
{
    if (m_nSelectedObjects > 0)
        ZoomSelected(false);
    else
        ZoomAll(false);
}

// Kind 2 leaves through StoreOrRecallCamera, which requests its own redraw. An unknown kind
// returns without one.
void C3dDisplaySystem::ProjectionAction(int nKind)
{
    CProjection* pProjection = GetActiveProjection();
    if (nKind == 0)
        pProjection->CopyView();
    else if (nKind == 1)
        pProjection->PasteView();
    else if (nKind == 2)
        return StoreOrRecallCamera(2);
    else
        return;
    RequestAppRedraw();
}

// These kind numbers differ from those of ProjectionAction: there 0 copies the view, here 0 saves
// the camera. Only 2 leads to the same action in both.
void C3dDisplaySystem::StoreOrRecallCamera(int nKind)
{
    CProjection* pProjection = GetActiveProjection();
    if (pProjection == nullptr)
        return;
    if (nKind == 0)
        pProjection->SaveCamera();
    else if (nKind == 1)
        pProjection->RestoreSavedCamera();
    else if (nKind == 2)
        pProjection->RestoreDocumentView();
    else
        return;
    RequestAppRedraw();
}

// ---- Window ----

void C3dDisplaySystem::SetWindowSize(int nWidth, int nHeight)
{
    Resize(nWidth, nHeight);
}

void C3dDisplaySystem::GetWindowSize(int& nWidth, int& nHeight) const
{
    nWidth = int(m_nWidth);
    nHeight = int(m_nHeight);
}

void C3dDisplaySystem::GetClearColor(float afColor[4]) const
{
    afColor[0] = m_afBackgroundColor[0];
    afColor[1] = m_afBackgroundColor[1];
    afColor[2] = m_afBackgroundColor[2];
    afColor[3] = 1.0f;
}

// Gives the view's pixels with y growing upward, its place in the order and the number of views
// shown. A window of 1000 by 800 with both splits at 0.5 and a half width of 2 has sx = 500, sy =
// 400 and d = 3: the lower left view is 497 by 397 at (0, 0), and the upper right one has the same
// size at (503, 403). False means the layout does not show the view.
bool C3dDisplaySystem::GetViewRect(int nView, SViewRect& rect) const
{
    const int W = int(m_nWidth);
    const int H = int(m_nHeight);
    const int g = m_nSplitterHalfWidth;
    const int sx = int(float(m_nWidth) * m_fSplitX);
    const int sy = int(float(m_nHeight) * m_fSplitY);
    const int d = g + 1;
    // The splitters can be wider than a small window: such a view has no pixels, never fewer.
    auto Set = [&rect](int x, int y, int w, int h, int nOrder, int nCount) {
        rect = {x, y, std::max(w, 0), std::max(h, 0), nOrder, nCount};
        // The constant result lets the cases below write a view test, then && and Set, so rect
        // stays untouched when the view does not match.
        return true;
    };
    switch (m_eLayout)
    {
    case LO_SINGLE:
        return nView == m_nSingleView && Set(0, 0, W, H, 0, 1);
    case LO_FOUR:
        switch (nView)
        {
        case PT_UPPER_RIGHT:
            return Set(sx + d, sy + d, W - sx - d, H - sy - d, 0, 4);
        case PT_UPPER_LEFT:
            return Set(0, sy + d, sx - d, H - sy - d, 1, 4);
        case PT_LOWER_LEFT:
            return Set(0, 0, sx - d, sy - d, 2, 4);
        case PT_LOWER_RIGHT:
            return Set(sx + d, 0, W - sx - d, sy - d, 3, 4);
        default:
            return false;
        }
    case LO_TWO_HORIZONTAL:
        if (nView == PT_UPPER_RIGHT)
            return Set(0, sy + d, W, H - sy - d, 0, 2);
        return nView == PT_LOWER_RIGHT && Set(0, 0, W, sy - d, 1, 2);
    case LO_TWO_VERTICAL:
        if (nView == PT_UPPER_RIGHT)
            return Set(sx + d, 0, W - sx - d, H, 0, 2);
        return nView == PT_UPPER_LEFT && Set(0, 0, sx - d, H, 1, 2);
    default:
        return false;
    }
}

// ---- Hit tests and mouse mapping ----

int C3dDisplaySystem::DetermineProjection(const ZelMouseState& mouse)
{
    // Only the split lines count here, not the splitter width, so a pixel on the splitter still
    // belongs to a view: with a = 500, x = 499 is left and x = 500 is right.
    const int a = int(float(m_nWidth) * m_fSplitX);
    const int b = int(float(m_nHeight) * m_fSplitY);
    const int x = mouse.GetX();
    const int y = mouse.GetY();
    switch (m_eLayout)
    {
    case LO_SINGLE:
        return m_nSingleView;
    case LO_FOUR:
        if (x >= a)
            return y >= b ? PT_UPPER_RIGHT : PT_LOWER_RIGHT;
        return y < b ? PT_LOWER_LEFT : PT_UPPER_LEFT;
    case LO_TWO_HORIZONTAL:
        return y < b ? PT_LOWER_RIGHT : PT_UPPER_RIGHT;
    case LO_TWO_VERTICAL:
        return x < a ? PT_UPPER_LEFT : PT_UPPER_RIGHT;
    default:
        ReportWindowError(QStringLiteral("Default reached in DetermineProjection( )\n"));
        // An unknown layout is reported but still answered with a real slot, so the result can be
        // used as an index.
        return PT_UPPER_RIGHT;
    }
}

// Subtracts the origin that GetViewRect gives the active view, not the view under the mouse, so a
// drag that leaves the view yields negative or oversized values. In the upper right view, x = 600
// with a = 500 and d = 3 becomes 97.
void C3dDisplaySystem::ConvertMouseToProjectionCoordinates(const ZelMouseState& mouse, int& nX, int& nY)
{
    const int a = int(float(m_nWidth) * m_fSplitX);
    const int b = int(float(m_nHeight) * m_fSplitY);
    const int d = m_nSplitterHalfWidth + 1;
    const int x = mouse.GetX();
    const int y = mouse.GetY();
    auto Set = [&](int nOutX, int nOutY) {
        nX = nOutX;
        nY = nOutY;
    };
    switch (m_eLayout)
    {
    case LO_SINGLE:
        Set(x, y);
        break;
    case LO_FOUR:
        switch (m_nActiveView)
        {
        case PT_UPPER_LEFT:
            Set(x, y - d - b);
            break;
        case PT_LOWER_LEFT:
            Set(x, y);
            break;
        case PT_UPPER_RIGHT:
            Set(x - d - a, y - d - b);
            break;
        case PT_LOWER_RIGHT:
            Set(x - d - a, y);
            break;
        default:
            // The outputs keep the caller's values here, as in the other error branches, so the
            // caller has to initialise them.
            ReportWindowError(QStringLiteral("Default reached in ConvertMouseToProjectionCoordinates( ) (LO_FOUR)\n"));
        }
        break;
    case LO_TWO_HORIZONTAL:
        if (m_nActiveView == PT_UPPER_RIGHT)
            Set(x, y - d - b);
        else if (m_nActiveView == PT_LOWER_RIGHT)
            Set(x, y);
        else
            ReportWindowError(
                QStringLiteral("Default reached in ConvertMouseToProjectionCoordinates( ) (LO_TWO_HORIZONTAL)\n"));
        break;
    case LO_TWO_VERTICAL:
        if (m_nActiveView == PT_UPPER_LEFT)
            Set(x, y);
        else if (m_nActiveView == PT_UPPER_RIGHT)
            Set(x - d - a, y);
        else
            ReportWindowError(
                QStringLiteral("Default reached in ConvertMouseToProjectionCoordinates( ) (LO_TWO_VERTICAL)\n"));
        break;
    default:
        ReportWindowError(QStringLiteral("Default reached in ConvertMouseToProjectionCoordinates( )\n"));
    }
}

bool C3dDisplaySystem::UpdateSplitterCursor(const ZelMouseState& mouse, bool bHoverOnly)
{
    const int a = int(float(m_nWidth) * m_fSplitX);
    const int b = int(float(m_nHeight) * m_fSplitY);
    const int g = m_nSplitterHalfWidth;
    const int x = mouse.GetX();
    const int y = mouse.GetY();
    // With a = 500, b = 400 and a half width of 2, the vertical splitter takes x from 498 to 502
    // and the horizontal one y from 399 to 402.
    const bool bOnVertical = x >= a - g && x <= a + g;
    const bool bOnHorizontal = y > b - g && y <= b + g;
    int eHit = SD_AWAY;
    int nCursor = Qt::ArrowCursor;
    // The crossing is tested first, because a point there also lies on both single splitters and
    // would be taken for the vertical one.
    if (m_eLayout == LO_FOUR && bOnVertical && bOnHorizontal)
    {
        eHit = SD_CROSSING;
        nCursor = Qt::SizeAllCursor;
    }
    else if ((m_eLayout == LO_FOUR || m_eLayout == LO_TWO_VERTICAL) && bOnVertical)
    {
        eHit = SD_VERTICAL;
        nCursor = Qt::SplitHCursor;
    }
    else if ((m_eLayout == LO_FOUR || m_eLayout == LO_TWO_HORIZONTAL) && bOnHorizontal)
    {
        eHit = SD_HORIZONTAL;
        nCursor = Qt::SplitVCursor;
    }
    const bool bHit = eHit != SD_AWAY;
    // A miss leaves the cursor as it is; the false result tells the caller about it.
    if (bHit && m_pWindow != nullptr)
        m_pWindow->SetViewCursor(nCursor);
    // When not just hovering, a miss is stored as well, which clears the drag state of an earlier
    // hit.
    if (!bHoverOnly)
        m_eSplitterDrag = eHit;
    return bHit;
}

bool C3dDisplaySystem::IsMouseOverViewLabel(const ZelMouseState* pMouse)
{
    const ZelMouseState& mouse = pMouse != nullptr ? *pMouse : m_mouse;
    const int x = mouse.GetX();
    const int y = mouse.GetY();
    // The caption sits at the top of the view's place in the window, which a scene camera's
    // letterboxed viewport does not reach.
    SViewRect rect;
    if (!GetViewRect(m_nActiveView, rect))
    {
        // When the layout does not show the active view, the viewport in its view record supplies
        // the position. The width is not needed, since the caption's own width limits x.
        const SCameraView& view = *GetActiveView();
        rect.m_nX = view.m_anViewport[0];
        rect.m_nY = view.m_anViewport[1];
        rect.m_nHeight = view.m_anViewport[3];
    }
    const int nLeft = rect.m_nX;
    const int nTop = rect.m_nY + rect.m_nHeight;
    if (x < nLeft || x > nLeft + GetActiveProjection()->GetCaptionWidth())
        return false;
    // As y grows upward, the caption is the strip just under the top edge: for a top of 800 it
    // takes y from 786 to 800.
    return y >= nTop - 14 && y <= nTop;
}

// Layouts with full-height views give half the window height, the others the height below the
// horizontal split. In a window 800 high with the split at 0.25, that is 400 against 200.
float C3dDisplaySystem::GetViewExtent() const
{
    switch (m_eLayout)
    {
    case LO_SINGLE:
    case LO_TWO_VERTICAL:
        return float(m_nHeight) * 0.5f;
    case LO_FOUR:
    case LO_TWO_HORIZONTAL:
        return float(int(float(m_nHeight) * m_fSplitY));
    default:
        return 0.5f;
    }
}

// ---- Messages ----

void C3dDisplaySystem::ReportWindowError(const QString& strText) const
{
    const QString strName = m_pWindow != nullptr ? m_pWindow->GetDisplayName() : QStringLiteral("Tree window");
    QString strMessage = QStringLiteral("<error>") + strName + QStringLiteral(" - ") + strText;
    // Callers in this class already end their text with a line break, so one is added only where
    // it is missing.
    if (!strMessage.endsWith('\n'))
        strMessage += '\n';
    // The message is passed as an argument and not as the format, so a percent sign in the window
    // name or text is printed as it stands.
    ZelSysApp::PrintMessage(ZelSysApp::Get(), "%s<flush>", qPrintable(strMessage));
}

void C3dDisplaySystem::ReportWindowWarning(const QString& strText) const
{
    const QString strName = m_pWindow != nullptr ? m_pWindow->GetDisplayName() : QStringLiteral("Tree window");
    QString strMessage = QStringLiteral("<warning>") + strName + QStringLiteral(" - ") + strText;
    if (!strMessage.endsWith('\n'))
        strMessage += '\n';
    ZelSysApp::PrintMessage(ZelSysApp::Get(), "%s<flush>", qPrintable(strMessage));
}

// ---- Shared helpers ----

void C3dDisplaySystem::RequestAppRedraw()
{
    // Without an application object the request is simply dropped.
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestRedraw();
}

bool C3dDisplaySystem::IsUndoApplying()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr && pApp->IsApplyingUndo();
}

// Gives one answer for pasting and for document serialising; without an application object it is
// false.
bool C3dDisplaySystem::IsImportingOrCopying()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr && (pApp->IsPasting() || pApp->IsDocumentSerializing());
}

void C3dDisplaySystem::LeaveShaderProgram()
{
    // glUseProgram is core from OpenGL 2.0 on, and GLEW leaves the pointer null where the function
    // is not available, so the version is tested before the call.
    if (GLEW_VERSION_2_0)
        glUseProgram(0);
}

void C3dDisplaySystem::SetOverlayBlending()
{
    glEnable(GL_BLEND);
    // Alpha gets factors of its own, so overlay coverage adds up in the framebuffer: 0.5 drawn
    // over 0.5 gives 1.0. The fallback for contexts before 1.4 blends alpha like colour and gives
    // 0.5. Blending stays enabled when this returns.
    if (GLEW_VERSION_1_4)
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
    else
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}
