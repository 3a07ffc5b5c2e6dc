/*
 * Turns mouse presses, moves, releases, double clicks and wheel steps into view navigation, gizmo
 * drags, strokes and selection in a split window. A press makes the view under the pointer active
 * and is offered to the handles before the projection; later moves continue from the flags it
 * left. Picking happens elsewhere: presses and releases leave a request in m_ePickRequest for the
 * pick pass. A click exists only if no move comes between press and release, since a move clears
 * m_bClickPending.
 */
#include "render/C3dDisplaySystem.h"

#include "framework/SCameraView.h"
#include "framework/SMatrix4x4.h"
#include "framework/Zel3dCamera.h"
#include "framework/ZelGrid.h"
#include "framework/ZelSysApp.h"
#include "model/CTreeModel.h"
#include "nodes/CNode.h"
#include "render/IDisplayWindow.h"
#include "render/views/C3dCamera.h"
#include "render/views/CPerspective.h"
#include "render/views/CProjection.h"

#include <Qt>

#include <algorithm>
#include <cmath>

namespace
{

// Without an application object the key counts as up; the three helpers below keep the same rule.
bool IsSpaceDown()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr && pApp->IsSpaceDown();
}

bool IsAltDown()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr && pApp->IsAltDown();
}

bool IsShiftDown()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr && pApp->IsShiftDown();
}

bool IsCtrlDown()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr && pApp->IsCtrlDown();
}

// Alt held while the alternate control scheme is on.
bool IsAlternateModifier()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr && pApp->IsAlternateScheme() && pApp->IsAltDown();
}

} // namespace

// Tests the window position kept in m_mouse, not view pixels, so m_mouse must be current before
// the call.
bool C3dDisplaySystem::IsMouseOverManipulator()
{
    return m_pNodeManipulator->HitTest(m_mouse.GetX(), m_mouse.GetY(), *GetActiveView());
}

// Tells whether a drag or wheel step may change the active view, and in mode 1 swaps that view's
// projection first. Callers must fetch the active projection again afterwards. A projection
// without a camera gives true.
bool C3dDisplaySystem::CanNavigateActiveView()
{
    CProjection* pProjection = GetActiveProjection();
    Zel3dCamera* pCamera = pProjection->GetType() == CProjection::kCamera ? pProjection->GetCamera() : nullptr;
    if (pCamera == nullptr)
        return true;
    switch (pCamera->GetFrozenMode())
    {
    case 2:
        return false;
    case 1:
    {
        // The view leaves the frozen camera where it is and goes on from its place.
        SMatrix4x4 matCamera;
        matCamera.SetIdentity();
        pCamera->GetMatrix(matCamera);
        SetViewProjection(m_nActiveView, CProjection::kPerspective);
        auto* pPerspective = dynamic_cast<CPerspective*>(GetActiveProjection());
        // Framing comes before the matrix is set: in the other order it would overwrite the frozen
        // camera's place taken over below.
        pPerspective->FrameScene(SVector3(1.0f, 0.0f, 0.0f), SVector3(0.0f, 0.0f, 1.0f), 1.0f);
        if (C3dCamera* pOwn = pPerspective->GetNavigableCamera())
        {
            pOwn->SetMatrix(matCamera);
            pOwn->CopyNavigationFrom(pCamera);
        }
        return true;
    }
    default:
        return true;
    }
}

void C3dDisplaySystem::SetManipulatorCursor(int nHandle)
{
    // Handles 1 to 17 show the four-way cursor; 0 or 18, for example, gives the arrow.
    if (m_pWindow != nullptr)
        m_pWindow->SetViewCursor(nHandle >= 1 && nHandle <= 17 ? Qt::SizeAllCursor : Qt::ArrowCursor);
}

bool C3dDisplaySystem::DeleteSelectedVertices()
{
    if (!m_pNodeManipulator->DeleteSelectedVertices())
        return false;
    UpdateManipulator();
    return true;
}

// Covers handle drags and object placement; plain view navigation does not count.
bool C3dDisplaySystem::IsInteracting() const
{
    return m_pNodeManipulator->IsDragging() || m_placement.m_bActive;
}

void C3dDisplaySystem::FocusOnPickPoint()
{
    GetProjection(m_nDrawView)->FocusOn(m_vecPickPoint);
}

void C3dDisplaySystem::MoveDrawnViewBy(float fA, float fB, float fC, float fD)
{
    GetProjection(m_nDrawView)->MoveBy(fA, fB, fC, fD);
}

// The splitter is asked first: when it takes the press, the active view and the pick request stay
// as they were. The redraw, snap and manipulator updates at the end run in both cases.
void C3dDisplaySystem::MouseDown(ZelMouseState& mouse)
{
    m_mouse = mouse;
    m_bNavigating = false;
    m_pTransformManipulator->ResetDrag();
    if (!UpdateSplitterCursor(mouse, false))
    {
        // The view switch comes before the conversion and before view and projection are fetched;
        // otherwise the press would be handled in the view used last.
        m_nActiveView = DetermineProjection(mouse);
        int nX = 0;
        int nY = 0;
        ConvertMouseToProjectionCoordinates(mouse, nX, nY);
        SCameraView& view = *GetActiveView();
        CProjection* pProjection = GetActiveProjection();
        const int nTool = m_pNodeManipulator->GetTool();
        const bool bSpace = IsSpaceDown();
        const bool bDrawingKey = m_pWindow != nullptr && m_pWindow->IsDrawingKeyDown();
        // A left press goes to the first taker in this order: waiting pick, tool with Space held,
        // node handles, transform gizmo, projection. So a press on a handle never reaches the
        // projection and raises no pick request.
        switch (mouse.GetButton())
        {
        case ZelMouseState::kLeft:
            // While a pick waits, the click answers it: no handle or gizmo takes the press. The view
            // still keeps where it was pressed, since the picked point is unprojected from there.
            if (m_pPickRequester != nullptr)
            {
                pProjection->SetMousePosition(nX, nY);
                m_bClickPending = true;
                m_bSuppressClick = false;
            }
            else if (nTool == 1 && bSpace)
            {
                m_pNodeManipulator->BeginPaintStroke();
                m_pNodeManipulator->HandleGizmoMouse(view, nX, nY, 0.0f, 0.0f);
            }
            else if (nTool == 5 && bSpace)
                m_pNodeManipulator->StartStroke(nX, nY);
            else if (nTool == 2 && bSpace)
                m_pNodeManipulator->BeginBrushSelect(view, nX, nY);
            else if (m_pNodeManipulator->MousePress(view, nX, nY))
            {
            }
            else if (m_pTransformManipulator->MousePress(view, mouse, nX, nY))
            {
            }
            else
            {
                const bool bKind1 = mouse.IsNavigating(1);
                if (!bKind1)
                    m_ePickRequest = bDrawingKey ? PICK_PRESS_TOOL : PICK_PRESS;
                pProjection->OnLeftDown(nX, nY, mouse, true, bDrawingKey ? 1 : 0);
                if (!bKind1 || IsAltDown())
                    m_bClickPending = true;
            }
            break;
        case ZelMouseState::kMiddle:
            m_bClickPending = false;
            pProjection->OnMiddleDown(nX, nY, mouse, true);
            break;
        case ZelMouseState::kRight:
            if (nTool == 2 && bSpace)
                m_pNodeManipulator->BeginBrushSelect(view, nX, nY);
            else if (m_pNodeManipulator->CanManipulate())
            {
                m_pNodeManipulator->BeginPaintStroke();
                m_pNodeManipulator->HandleGizmoMouse(view, nX, nY, 0.0f, 0.0f);
            }
            break;
        default:
            break;
        }
    }
    RequestAppRedraw();
    ZelGrid* pGrid = GetActiveGrid();
    // Snap settings are copied from the active view's grid at each press, and the drag that
    // follows works with these copies.
    pGrid->GetTranslationSnap(m_snapTranslate.m_bOn, m_snapTranslate.m_fUnits);
    pGrid->GetRotationSnap(m_snapRotate.m_bOn, m_snapRotate.m_fUnits);
    pGrid->GetScaleSnap(m_snapScale.m_bOn, m_snapScale.m_fUnits);
    UpdateManipulator();
}

void C3dDisplaySystem::MouseDoubleClick(ZelMouseState& mouse)
{
    m_mouse = mouse;
    m_bNavigating = false;
    if (mouse.GetButton() == ZelMouseState::kLeft)
    {
        if (GetActiveProjection()->IsLocked())
            return;
        if (m_bHavePickPoint)
        {
            if (IsAltDown())
            {
                // With Alt the double click changes the compute focus instead of the view, and
                // only when the focus node is also selected.
                CNode* pNode = m_pTreeModel != nullptr ? m_pTreeModel->GetFocusNode() : nullptr;
                if (pNode != nullptr && pNode->IsSelected())
                    m_pTreeModel->SetComputeFocus({pNode}, 1);
            }
            else
            {
                GetProjection(m_nDrawView)->FocusOn(m_vecPickPoint);
            }
        }
        else
        {
            ZoomAll(false);
        }
        RequestAppRedraw();
    }
    else if (mouse.GetButton() == ZelMouseState::kMiddle)
    {
        if (GetActiveProjection()->IsLocked())
            return;
        m_nActiveView = DetermineProjection(mouse);
        // The layout left behind is remembered: from four views the first middle double click
        // shows one alone, the next brings the four back.
        if (m_eLayout != LO_SINGLE)
        {
            m_ePreviousLayout = m_eLayout;
            m_eLayout = LO_SINGLE;
            m_nSingleView = m_nActiveView;
        }
        else if (m_ePreviousLayout != LO_SINGLE)
        {
            m_eLayout = m_ePreviousLayout;
            m_ePreviousLayout = LO_SINGLE;
            m_nActiveView = PT_UPPER_RIGHT;
        }
        else
        {
            // There is nothing to return to, so the layout stays single and the next middle double
            // click opens four views.
            m_ePreviousLayout = LO_FOUR;
            m_nSingleView = m_nActiveView;
        }
        m_bViewChanged = true;
        RequestAppRedraw();
    }
}

bool C3dDisplaySystem::MouseMove(ZelMouseState& mouse, int nDeltaX, int nDeltaY, bool& bReanchor)
{
    return MouseMove(mouse, float(nDeltaX), float(nDeltaY), bReanchor, 1.0f);
}

// Chooses one branch from the buttons and the drag state. The result is true while a button
// gesture runs or when a hover found something to respond to.
bool C3dDisplaySystem::MouseMove(ZelMouseState& mouse, float fDeltaX, float fDeltaY, bool& bRestart, float fSpeed)
{
    bool bHandled = false;
    m_bClickPending = false;
    const bool bDrawingKey = m_pWindow != nullptr && m_pWindow->IsDrawingKeyDown();
    if (!mouse.IsNavigating(0) && !bDrawingKey)
        m_bFreehandActive = false;
    // A sideways step above 300 counts as a pointer jump: 301 is dropped with bRestart set, 300
    // still passes. m_mouse keeps its old position, but the pending click is already cancelled.
    if (std::fabs(fDeltaX) > 300.0f)
    {
        bRestart = true;
        return false;
    }
    m_mouse = mouse;
    const bool bKind0 = mouse.IsNavigating(0);
    const bool bKind1 = mouse.IsNavigating(1);
    const bool bKind2 = mouse.IsNavigating(2);
    // A drag from another widget holds its button over the view: it hovers, it does not navigate.
    const bool bHover = m_ePickRequest >= PICK_HOVER_NODE && m_ePickRequest <= PICK_HOVER_NODE_ALWAYS;
    if (!bHover && (bKind0 || bKind1 || (bKind2 && IsAlternateModifier())))
        m_bNavigating = true;
    int nX = 0;
    int nY = 0;
    ConvertMouseToProjectionCoordinates(mouse, nX, nY);
    // Can differ from the active view: while a button is held, the active view keeps the gesture
    // even when the pointer crosses into another.
    const int nView = DetermineProjection(mouse);
    CProjection* pProjection = GetActiveProjection();
    SCameraView& view = *GetActiveView();

    if (bHover)
    {
        pProjection->SetMousePosition(nX, nY);
        pProjection->OnMouseMove(nX, nY, int(fDeltaX), int(fDeltaY), mouse, true, bRestart);
        bHandled = true;
    }
    else if (bKind0 && m_eSplitterDrag <= SD_VERTICAL)
    {
        if (!pProjection->IsLocked())
        {
            // The split is a fraction of the window: 80 pixels in a width of 800 move it from 0.5
            // to 0.6. The limits keep a tenth for each side, and the minimum size of 1 prevents a
            // division by zero.
            if (m_eSplitterDrag == SD_CROSSING || m_eSplitterDrag == SD_VERTICAL)
                m_fSplitX = std::clamp(m_fSplitX + fDeltaX / float(std::max(m_nWidth, 1u)), 0.1f, 0.9f);
            if (m_eSplitterDrag == SD_CROSSING || m_eSplitterDrag == SD_HORIZONTAL)
                m_fSplitY = std::clamp(m_fSplitY + fDeltaY / float(std::max(m_nHeight, 1u)), 0.1f, 0.9f);
            m_bSplitterMoved = true;
        }
    }
    else if (!bKind0 && !bKind1 && !bKind2)
    {
        const bool bNodeHit = m_pNodeManipulator->HitTest(mouse.GetX(), mouse.GetY(), view);
        bHandled = bNodeHit;
        if (m_pWindow != nullptr)
            m_pWindow->SetViewCursor(Qt::ArrowCursor);
        if (m_pNodeManipulator->IsFreehandDrawing())
        {
            if (bNodeHit && m_pWindow != nullptr)
                m_pWindow->SetViewCursor(Qt::PointingHandCursor);
        }
        else
        {
            // The gizmo is fitted to a view, so it is recomputed when the pointer enters another
            // one or the view has changed. The active view switches only afterwards, hence
            // GetView(nView).
            if (nView != m_nMouseView || m_bViewChanged)
                m_pTransformManipulator->Recompute(*GetView(nView));
            if (nView != m_nActiveView)
            {
                m_nActiveView = nView;
                UpdateManipulator();
                bHandled = true;
            }
            if (m_pNodeManipulator->HasSelectedNode() && !m_pNodeManipulator->IsDragging() && !IsSpaceDown())
            {
                if (!bNodeHit && m_pWindow != nullptr)
                    m_pWindow->SetViewCursor(Qt::SizeAllCursor);
            }
            else if (m_pTransformManipulator->GetHandleMask() > 0 && !bNodeHit &&
                     !m_pNodeManipulator->GetFreehandTarget())
            {
                // Moving from handle 0 to 3 reports the move as handled; staying on 3 does not by
                // itself.
                const int nBefore = m_pTransformManipulator->GetActiveHandle();
                const int nHandle = m_pTransformManipulator->HoverTest(*GetActiveView(), nX, nY);
                bHandled = bHandled || nHandle != nBefore;
                SetManipulatorCursor(nHandle);
            }
        }
    }
    else if (bKind0 && !bKind1 && m_placement.m_bActive)
    {
        pProjection->SetMousePosition(nX, nY);
        if (!m_pNodeManipulator->GetFreehandTarget())
        {
            int nWindowX = 0;
            int nWindowY = 0;
            GetPointerInWindow(nWindowX, nWindowY);
            m_placement.Move(view, nWindowX, nWindowY);
            if (m_placement.m_bActive)
                m_bClickPending = false;
        }
    }
    else if (bKind0 || bKind1 || (bKind2 && IsAlternateModifier()) || (bKind2 && m_pNodeManipulator->CanManipulate()))
    {
        // Node handles come first, then an active gizmo handle; the drag navigates only when
        // neither takes it.
        if (m_pNodeManipulator->HandleGizmoMouse(view, nX, nY, fDeltaX, fDeltaY))
        {
            if (m_pTreeModel != nullptr)
            {
                // The edit makes a pending computation outdated, so it is dropped and a new one
                // requested.
                m_pTreeModel->CancelPendingCompute();
                m_pTreeModel->SetNeedsCompute();
            }
        }
        else if (m_pTransformManipulator->GetActiveHandle() > 0)
        {
            if (!m_pNodeManipulator->GetFreehandTarget())
            {
                m_pTransformManipulator->UpdateHover(view, mouse, fDeltaX, fDeltaY, m_snapTranslate.m_bOn,
                                                     m_snapTranslate.m_fUnits);
                SetManipulatorCursor(m_pTransformManipulator->GetActiveHandle());
                RequestAppRedraw();
            }
        }
        else
        {
            if (!m_pNodeManipulator->GetFreehandTarget())
                m_pTransformManipulator->Recompute(view);
            if (CanNavigateActiveView())
            {
                // CanNavigateActiveView may have changed the projection, so the pointer fetched at
                // the top is no longer used.
                pProjection = GetActiveProjection();
                if (m_bFreehandActive)
                    AddStrokePoint(nX, nY);
                else if (!bDrawingKey && !pProjection->IsLocked())
                {
                    pProjection->SetDragSpeed(fSpeed);
                    pProjection->OnMouseMove(nX, nY, int(fDeltaX), int(fDeltaY), mouse, true, bRestart);
                }
            }
        }
    }
    if (m_eSplitterDrag > SD_VERTICAL && !bKind0 && !bKind1)
        UpdateSplitterCursor(mouse, true);
    // The next plain hover compares against these to decide whether the gizmo needs recomputing.
    m_nMouseView = nView;
    m_bViewChanged = false;
    return bKind0 || bKind1 || bKind2 || bHandled;
}

// Ends a stroke first, then hands the release to one taker: handle drag, active gizmo handle or
// the projection. A finished drag therefore raises no click pick and no box selection.
void C3dDisplaySystem::MouseUp(ZelMouseState& mouse)
{
    m_bStrokePlacementPending = false;
    if (m_pStrokeTarget != nullptr)
    {
        m_pStrokeTarget->RefitHandDrawn();
        m_pStrokeTarget = nullptr;
    }
    else
    {
        // A stroke nobody takes ends here; the next one starts from nothing.
        m_vecStrokePoints.clear();
    }
    m_mouse = mouse;
    m_bNavigating = false;
    m_bSplitterMoved = false;
    m_eSplitterDrag = SD_IDLE;
    m_pNodeManipulator->MouseRelease(*GetActiveView());
    int nX = 0;
    int nY = 0;
    ConvertMouseToProjectionCoordinates(mouse, nX, nY);
    CProjection* pProjection = GetActiveProjection();
    if (m_pNodeManipulator->EndDrag())
    {
        UpdateManipulator();
        RequestAppRedraw();
    }
    else if (m_pTransformManipulator->GetActiveHandle() > 0)
    {
        m_bViewChanged = true;
        m_pTransformManipulator->ResetDrag();
        m_pNodeManipulator->CommitNodeEdit();
        UpdateManipulator();
    }
    else if (mouse.GetButton() == ZelMouseState::kLeft)
    {
        if (mouse.IsNavigating(1) || m_pNodeManipulator->IsDrawingTool())
            m_bClickPending = false;
        pProjection->OnLeftUp(nX, nY, mouse, true);
        // The release raises the request that the pick pass answers. A press that began a stroke
        // has set m_bSuppressClick and asks for nothing here, so that the click does not select
        // over it.
        if (m_bClickPending)
            m_ePickRequest = m_bSuppressClick ? PICK_NONE : PICK_CLICK;
        m_bClickPending = false;
        m_bFreehandActive = false;
        SBox boxSelection;
        bool bCrossing = false;
        if (pProjection->GetSelectionBox(boxSelection, bCrossing))
        {
            ZelSysApp* pApp = ZelSysApp::Get();
            // Without Ctrl the box replaces the selection, with Ctrl it adds to it; clearing must
            // precede the loop that selects.
            if (!IsCtrlDown() && pApp != nullptr)
                pApp->DeselectAll();
            SMatrix4x4 matIdentity;
            matIdentity.SetIdentity();
            for (ZelDisplayObject* pObject : m_vecObjects)
                SelectInBox(pObject, matIdentity, boxSelection);
            if (pApp != nullptr)
                pApp->SelectionChanged(false);
            UpdateManipulator();
        }
    }
    else if (mouse.GetButton() == ZelMouseState::kMiddle)
    {
        m_bClickPending = false;
        pProjection->OnMiddleUp(nX, nY, mouse, true);
    }
    RequestAppRedraw();
    m_placement.Reset();
    if (IsMouseOverManipulator())
        RequestAppRedraw();
    // Cleared last because the left button branch above still reads it.
    m_bSuppressClick = false;
}

// Brush adjustments come first and return early, so the view does not zoom while a brush is being
// changed.
void C3dDisplaySystem::MouseWheel(ZelMouseState& mouse, int nDelta)
{
    m_mouse = mouse;
    const bool bSpace = IsSpaceDown();
    if (m_pNodeManipulator->IsFreehandDrawing() && bSpace)
    {
        if (IsShiftDown())
            m_pNodeManipulator->Wheel(nDelta, m_pTransformManipulator->GetActiveHandle() > 0);
        else
            m_pNodeManipulator->AdjustBrushFalloff(nDelta);
        if (ZelSysApp* pApp = ZelSysApp::Get())
            pApp->RequestPropertyBarRefresh(true, false);
        return;
    }
    if (m_pNodeManipulator->GetMode() == 2 && m_pNodeManipulator->GetTool() == 0 && IsCtrlDown())
    {
        // A delta of 120 changes the brush value by 2.4.
        m_pNodeManipulator->AdjustBrushValue(float(nDelta) * 0.02f);
        IsMouseOverManipulator();
        RequestAppRedraw();
        return;
    }
    const bool bDrawingKey = m_pWindow != nullptr && m_pWindow->IsDrawingKeyDown();
    // The drawing key is tested first because CanNavigateActiveView can swap the projection, which
    // a wheel step ignored for that key must not do.
    if (bDrawingKey || !CanNavigateActiveView() || GetActiveProjection()->IsLocked())
        return;
    int nX = 0;
    int nY = 0;
    ConvertMouseToProjectionCoordinates(mouse, nX, nY);
    GetActiveProjection()->OnMouseWheel(nX, nY, nDelta, mouse, true);
    m_bViewChanged = true;
    RequestAppRedraw();
}
