/*
 * Turns mouse input on the generator tree view into hover state, selection, camera moves and edits
 * of the tree by dragging. A press only notes what was hit or starts a box; a move refreshes the
 * hover state and may turn the press into a drag; the release then settles it as a badge click, an
 * icon click, a drop, a plain click or a box selection. The release trusts the hover fields left
 * by the latest move, so those must be kept up to date. Generators and links are tested in layout
 * coordinates, icon rectangles in world coordinates.
 */
#include "gui/generation/CGenerationEditor.h"

#include "framework/SGenerationMessageInfo.h"
#include "framework/ZelDisplaySystem.h"
#include "framework/ZelSysApp.h"
#include "gui/generation/CGenerationEditorHost.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "model/SGenerationMessageQueue.h"
#include "model/generators/CLink.h"
#include "nodes/CNode.h"
#include "scene/forces/CForceObject.h"

#include <QCursor>
#include <QHelpEvent>
#include <QOpenGLWidget>
#include <QStringList>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>

namespace
{

float IconDistance(const std::array<float, 2>& a, const std::array<float, 2>& b)
{
    return std::hypot(a[0] - b[0], a[1] - b[1]);
}

// Alt counts as navigation only under the Maya scheme. The right-button branches test this first,
// so that Alt with the right button neither opens a menu nor drives the zoom box.
bool IsMayaAltNavigation(ZelSysApp* pApp)
{
    if (pApp == nullptr)
        return false;
    const SNavigationInput input = pApp->GetNavigationInput();
    return input.m_nScheme == SNavigationInput::kSchemeMaya && input.m_bAlt;
}

// A generator without a template node takes no children. Both the hover cursor and the drop itself
// ask this function, which keeps the feedback in step with the result.
bool TakesChildGenerators(const CGenerator* pGenerator)
{
    return pGenerator->GetTemplateNode() != nullptr && pGenerator->GetTemplateNode()->AcceptsChildGenerators();
}

} // namespace

bool CGenerationEditor::IsDragged(const CGenerator* pGenerator) const
{
    // The map is keyed by non-const pointers, so the const must be cast away for the lookup; the
    // generator itself is not touched.
    return m_mapDraggedGenerators.count(const_cast<CGenerator*>(pGenerator)) != 0;
}

bool CGenerationEditor::IsSelectionModifierDown() const
{
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr && (pApp->IsCtrlDown() || pApp->IsShiftDown());
}

void CGenerationEditor::SetCursorShape(Qt::CursorShape eShape) const
{
    if (m_pWidget != nullptr)
        m_pWidget->setCursor(QCursor(eShape));
}

// Scans the model list and skips generators folded away by a collapsed ancestor. The result is a
// match by list order, not the nearest icon: with radius 1, icons at distances 0.3 and 0.9 both
// qualify, and bLast returns whichever comes later in the list. bSkipTree leaves out the roots.
// Returns null when nothing is in reach; the model must exist.
CGenerator* CGenerationEditor::FindGeneratorAt(const std::array<float, 2>& afPoint, float fRadius, bool bLast,
                                               bool bSkipTree) const
{
    CGenerator* pFound = nullptr;
    for (CGenerator* pGenerator : m_pModel->GetGenerators())
    {
        if (pGenerator->IsHiddenByCollapse() || (bSkipTree && pGenerator->IsRoot()))
            continue;
        if (IconDistance(IconPosition(pGenerator), afPoint) <= fRadius)
        {
            pFound = pGenerator;
            if (!bLast)
                break;
        }
    }
    return pFound;
}

void CGenerationEditor::MouseDown(ZelMouseState& mouse)
{
    if (m_pModel == nullptr)
        return;
    m_pressMouse = mouse;
    m_currentMouse = mouse;
    ZelSysApp* pApp = ZelSysApp::Get();
    float fWorldX = 0.0f;
    float fWorldY = 0.0f;
    m_view.ScreenToWorld(float(mouse.GetX()), float(mouse.GetY()), fWorldX, fWorldY);
    const int nButton = mouse.GetButton();
    // A press on a message badge or an icon rectangle starts neither a drag nor a box; MouseUp
    // answers it from the same two hover fields.
    if (nButton == ZelMouseState::kLeft && m_pMessageBadgeGenerator == nullptr && m_nHoverIconHit < 0)
    {
        if (pApp == nullptr || !pApp->GetInteractionState(1))
        {
            const std::array<float, 2> afPointer = PointerLayout();
            // The radius is tighter than the 1.0 used for hovering and clicking, and roots are
            // left out because they cannot be dragged. A press 0.9 away from an icon, or on a
            // root, therefore starts a box, yet still selects the generator if released without
            // moving.
            CGenerator* pHit = FindGeneratorAt(afPointer, 0.75f, true, true);
            if (pHit != nullptr)
            {
                m_bPressedOnGenerator = true;
                m_pPressedGenerator = pHit;
            }
            else
            {
                const bool bAlt = pApp != nullptr && pApp->IsAltDown();
                m_view.BeginZoom(float(mouse.GetX()), float(mouse.GetY()), bAlt ? ZelGrid::ZoomBox : ZelGrid::SelectBox);
            }
        }
    }
    else if (nButton == ZelMouseState::kMiddle)
    {
        m_view.SetZoomMode(ZelGrid::ZoomNone);
    }
    else if (nButton == ZelMouseState::kRight && !IsMayaAltNavigation(pApp) && s_bMenuGuard)
    {
        // The guard stays down while the menu call runs, so a right press that arrives in the
        // meantime cannot open a second menu.
        s_bMenuGuard = false;
        // The old selection is cleared only when the pointer is on an unselected generator. A
        // right click on one member of a selected group keeps the group, so the menu applies to
        // all of it, and a click on the background keeps the selection too.
        ClickSelect(m_pHoverGenerator != nullptr && !m_pHoverGenerator->IsSelected());
        RequestEditorRefresh();
        std::vector<ZelDisplayObject*> apSelection;
        m_pModel->GetSelection(apSelection, true);
        if (m_pModel->HasSelectedGenerator())
            ShowGeneratorMenu(false);
        else
            ShowBackgroundMenu(false);
        s_bMenuGuard = true;
    }
    RequestEditorRefresh();
    m_view.GetMouse(m_afBoxAnchor[0], m_afBoxAnchor[1]);
}

// Returns true when the view moved or when the hover, the icon hit or the drop row changed, so a
// caller can tell an idle move from one that matters.
bool CGenerationEditor::MouseMove(ZelMouseState& mouse, int nDeltaX, int nDeltaY, bool& /*bReanchor*/)
{
    if (m_pModel == nullptr)
        return false;
    m_currentMouse = mouse;
    // A sideways jump of more than 300 is dropped before it can reach the pan or zoom code; the
    // hover state stays as it was, though the pointer position is already stored.
    if (std::abs(nDeltaX) > 300)
        return false;
    ZelSysApp* pApp = ZelSysApp::Get();
    float fWorldX = 0.0f;
    float fWorldY = 0.0f;
    m_view.ScreenToWorld(float(mouse.GetX()), float(mouse.GetY()), fWorldX, fWorldY);
    // Kept because UpdateHover overwrites the member, and the selection step further down needs
    // the generator hovered before this move.
    CGenerator* pHoverBefore = m_pHoverGenerator;
    const bool bHoverChanged = UpdateHover();
    const int nIconHitBefore = m_nHoverIconHit;
    PickIconHit(fWorldX, fWorldY);
    bool bRefresh = false;
    const bool bPrimary = pApp != nullptr ? pApp->GetInteractionState(0) : mouse.IsButtonDown(ZelMouseState::kLeft);
    const bool bNavigation = pApp != nullptr && pApp->GetInteractionState(1);
    const bool bRight = pApp != nullptr ? pApp->GetInteractionState(2) : mouse.IsButtonDown(ZelMouseState::kRight);
    // The branches are exclusive and ordered: right button alone, then primary button alone, then
    // the pan gesture, then the zoom gesture.
    if (bRight && !bPrimary && !bNavigation && !IsMayaAltNavigation(pApp))
    {
        m_view.UpdateZoom(float(mouse.GetX()), float(mouse.GetY()));
        bRefresh = true;
    }
    else if (bPrimary && !bNavigation && !bRight)
    {
        // A press becomes a drag only once the pointer has moved, so a still press remains a click
        // for MouseUp to handle.
        if (m_bPressedOnGenerator && !IsDragging() && HasPointerMovedSincePress())
        {
            const std::array<float, 2> afPointer = PointerLayout();
            BeginGeneratorDrag(afPointer[0], afPointer[1]);
        }
        if (IsDragging())
        {
            bRefresh = true;
        }
        else if (!m_bPressedOnGenerator)
        {
            m_view.UpdateZoom(float(mouse.GetX()), float(mouse.GetY()));
            bRefresh = true;
            std::vector<CGenerator*> apSelected;
            m_pModel->GetSelectedGenerators(apSelected);
            // Reached while a box is being pulled rather than a generator. If it starts over a
            // generator with two or more selected, the selection shrinks to that generator; with
            // Ctrl or Shift the selection is kept and only the hover is dropped.
            if (pHoverBefore != nullptr && apSelected.size() >= 2)
            {
                if (IsSelectionModifierDown())
                {
                    m_pHoverGenerator = nullptr;
                }
                else
                {
                    m_pModel->SetAllSelected(false, false);
                    pHoverBefore->SetSelected(true);
                }
            }
        }
    }
    else if (pApp != nullptr && pApp->IsPanGesture(true))
    {
        bool bReversePan = false;
        bool bReverseRotate = false;
        bool bReverseZoom = false;
        GetAppOptionFlags(bReversePan, bReverseRotate, bReverseZoom);
        const float fSign = bReversePan ? -1.0f : 1.0f;
        m_view.Pan(fSign * float(nDeltaX), fSign * float(nDeltaY));
        bRefresh = true;
    }
    else if (pApp != nullptr && pApp->IsZoomGesture(true))
    {
        bool bReversePan = false;
        bool bReverseRotate = false;
        bool bReverseZoom = false;
        GetAppOptionFlags(bReversePan, bReverseRotate, bReverseZoom);
        float fDX = float(nDeltaX);
        // The Max scheme flips the vertical part only, while the reverse option flips both parts.
        // With both in force a vertical delta of 5 becomes -5 and then 5 again.
        float fDY = pApp->IsMaxScheme() ? -float(nDeltaY) : float(nDeltaY);
        if (bReverseZoom)
        {
            fDX = -fDX;
            fDY = -fDY;
        }
        m_view.Zoom(fDX, fDY);
        bRefresh = true;
    }
    const bool bRowChanged = UpdateDropRow();
    if (bRefresh)
        RequestEditorRefresh();
    return bRowChanged || bRefresh || bHoverChanged || nIconHitBefore != m_nHoverIconHit;
}

// Recomputes the badge, the hovered generator and the drop acceptance from the current pointer,
// sets the matching cursor, and returns whether one of the three differs from before.
bool CGenerationEditor::UpdateHover()
{
    if (m_pModel == nullptr)
        return false;
    const std::array<float, 2> afPointer = PointerLayout();
    CGenerator* pBadgeBefore = m_pMessageBadgeGenerator;
    CGenerator* pHoverBefore = m_pHoverGenerator;
    const bool bAcceptsBefore = m_bHoverAcceptsDrop;

    m_pMessageBadgeGenerator = nullptr;
    // The badge sits 1.1 units from the icon centre at this angle. At 160 degrees that is about
    // (-1.03, 0.38) from the icon, and at 250 degrees, for landscape, about (-0.38, -1.03).
    const float fBadgeAngle = (s_bLandscape ? 250.0f : 160.0f) * 3.14159265358979f / 180.0f;
    for (CGenerator* pGenerator : m_pModel->GetGenerators())
    {
        int nObjects = 0;
        const SGenerationMessageQueue* pQueue = pGenerator->GetMessageQueue();
        if (pGenerator->IsHiddenByCollapse() || pQueue == nullptr || pQueue->m_merged.GetFirst(nObjects) == -2)
            continue;
        const std::array<float, 2> p = IconPosition(pGenerator);
        const std::array<float, 2> afBadge = {p[0] + 1.1f * std::cos(fBadgeAngle), p[1] + 1.1f * std::sin(fBadgeAngle)};
        // There is no break here, so where badges overlap the last generator in the list wins, as
        // in the icon search below.
        if (IconDistance(afBadge, afPointer) <= 0.5f)
            m_pMessageBadgeGenerator = pGenerator;
    }

    m_bHoverAcceptsDrop = false;
    CGenerator* pCandidate = FindGeneratorAt(afPointer, 1.0f, true, false);
    if (pCandidate != nullptr && m_pWidget != nullptr)
        SetCursorShape(Qt::PointingHandCursor);
    if (pCandidate != nullptr)
        m_bHoverAcceptsDrop = !IsDragging() || TakesChildGenerators(pCandidate);
    // A dragged generator cannot be its own drop target. BeginGeneratorDrag puts the descendants
    // in the map as well, so this also keeps a generator from being linked beneath its own child.
    if (pCandidate != nullptr && IsDragged(pCandidate))
        pCandidate = nullptr;
    m_pHoverGenerator = pCandidate;

    if (IsDragging())
    {
        std::vector<CGenerator*> apParents;
        if (m_pPressedGenerator != nullptr)
            m_pModel->GetParentGenerators(m_pPressedGenerator, apParents);
        if (m_pHoverGenerator != nullptr)
        {
            // The first parent is refused because dropping there would only repeat the link that
            // exists. DropGenerators applies the same test, so the two must change together.
            m_bHoverAcceptsDrop = TakesChildGenerators(m_pHoverGenerator) &&
                                  (apParents.empty() || apParents.front() != m_pHoverGenerator);
            SetCursorShape(m_bHoverAcceptsDrop ? Qt::ClosedHandCursor : Qt::ForbiddenCursor);
        }
        else
        {
            // With no generator under the pointer, the existence of slots is enough for the closed
            // hand; whether the pointer is really inside one is decided in DropGenerators.
            SetCursorShape(m_vecDropSlots.empty() ? Qt::ForbiddenCursor : Qt::ClosedHandCursor);
        }
    }
    else if (m_pHoverGenerator == nullptr)
    {
        SetCursorShape(Qt::ArrowCursor);
    }
    return m_pHoverGenerator != pHoverBefore || m_bHoverAcceptsDrop != bAcceptsBefore ||
           m_pMessageBadgeGenerator != pBadgeBefore;
}

// Searches from the back, so the rectangle added last wins where several overlap. Edges are
// exclusive, and -1 means no hit. The stored value is an index into m_vecIconHits, which is why
// MouseUp checks its range again before using it.
void CGenerationEditor::PickIconHit(float fWorldX, float fWorldY)
{
    m_nHoverIconHit = -1;
    for (int i = int(m_vecIconHits.size()) - 1; i >= 0; --i)
    {
        const std::array<float, 4>& r = m_vecIconHits[size_t(i)].m_afRect;
        if (r[0] < fWorldX && fWorldX < r[2] && r[1] < fWorldY && fWorldY < r[3])
        {
            m_nHoverIconHit = i;
            return;
        }
    }
}

// For the left button the order is badge, then icon rectangle, then drop, click or box, so a badge
// lying over something else takes the click.
void CGenerationEditor::MouseUp(ZelMouseState& mouse)
{
    if (m_pModel == nullptr)
        return;
    ZelSysApp* pApp = ZelSysApp::Get();
    SetCursorShape(Qt::ArrowCursor);
    m_currentMouse = mouse;
    float fWorldX = 0.0f;
    float fWorldY = 0.0f;
    m_view.ScreenToWorld(float(mouse.GetX()), float(mouse.GetY()), fWorldX, fWorldY);
    const int nButton = mouse.GetButton();
    if (nButton == ZelMouseState::kMiddle)
    {
        m_view.SetZoomMode(ZelGrid::ZoomNone);
    }
    else if (nButton == ZelMouseState::kLeft)
    {
        if (m_pMessageBadgeGenerator != nullptr)
        {
            // The messages themselves show in the tree window's messages dialog.
            if (pApp != nullptr && pApp->GetActiveDocument() != nullptr)
            {
                if (!IsSelectionModifierDown())
                    DeselectAll();
                m_pMessageBadgeGenerator->SetSelected(true);
                pApp->SelectionChanged(false);
                if (m_pHost != nullptr)
                    m_pHost->ShowMessagesDialog();
            }
            // Forgotten once handled, so the next press is not taken for a badge click unless
            // UpdateHover finds the badge again.
            m_pMessageBadgeGenerator = nullptr;
        }
        else if (m_nHoverIconHit >= 0 && size_t(m_nHoverIconHit) < m_vecIconHits.size())
        {
            // Only Ctrl extends the selection here; Shift does not, unlike the badge and box
            // cases.
            if (pApp == nullptr || !pApp->IsCtrlDown())
                DeselectAll();
            m_vecIconHits[size_t(m_nHoverIconHit)].m_pForce->SetSelected(true);
            if (pApp != nullptr)
            {
                pApp->SelectionChanged(false);
                pApp->RequestRedraw();
            }
            RequestEditorRefresh();
        }
        else
        {
            bool bClicked = false;
            // A finished drag is dropped and never also treated as a click. Alt suppresses the
            // click because Alt with the left button pulls a zoom box.
            if (IsDragging())
            {
                const std::array<float, 2> afPointer = PointerLayout();
                DropGenerators(afPointer[0], afPointer[1]);
            }
            else if (!HasPointerMovedSincePress() && (pApp == nullptr || !pApp->IsAltDown()))
            {
                bClicked = ClickSelect(true);
            }
            const int nBox = m_view.GetZoomMode();
            if (nBox == ZelGrid::ZoomBox)
            {
                m_view.EndZoom(nullptr);
                if (bClicked && pApp != nullptr)
                    pApp->RequestRedraw();
            }
            else if (nBox == ZelGrid::SelectBox && !bClicked && HasPointerMovedSincePress())
            {
                ZelGrid::SRect rect;
                m_view.EndZoom(&rect);
                if (!IsSelectionModifierDown())
                    DeselectAll();
                // The box grows by 0.7 world units on each side, so icons whose centres lie just
                // outside are still caught: edges at 2 and 5 become 1.3 and 5.7.
                const std::array<float, 2> a = WorldToLayout(rect.m_fLeft - 0.7f, rect.m_fBottom - 0.7f);
                const std::array<float, 2> b = WorldToLayout(rect.m_fRight + 0.7f, rect.m_fTop + 0.7f);
                // The corners are sorted per axis because SelectInRect needs the lower edges
                // first, and a conversion that flips or swaps axes would otherwise yield a
                // rectangle that contains nothing.
                SelectInRect({std::min(a[0], b[0]), std::min(a[1], b[1]), std::max(a[0], b[0]), std::max(a[1], b[1])});
                if (pApp != nullptr)
                    pApp->SelectionChanged(false);
            }
            else
            {
                m_view.SetZoomMode(ZelGrid::ZoomNone);
                if (bClicked && pApp != nullptr)
                    pApp->RequestRedraw();
            }
        }
    }
    RequestEditorRefresh();
    // Runs for every button, so releasing another button during a drag abandons it without moving
    // anything. After a drop the state is already clear and this changes nothing.
    EndGeneratorDrag();
}

// Returns true only if a generator was hit and is selected afterwards. A picked link changes the
// selection but returns false, as does a generator that the modifier just switched off.
bool CGenerationEditor::ClickSelect(bool bClearFirst)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    const bool bModifier = IsSelectionModifierDown();
    if (bClearFirst && !bModifier)
        DeselectAll();
    CGenerator* pHit = FindGeneratorAt(PointerLayout(), 1.0f, false, false);
    if (pHit != nullptr)
    {
        if (pApp != nullptr)
            pApp->EnterGeneratorEditMode();
        const bool bRight = pApp != nullptr ? pApp->GetInteractionState(2) : false;
        // With a modifier the left button toggles, but the right button always selects; otherwise
        // the menu could open for a generator that the same click had just deselected.
        if (bModifier && !bRight)
            pHit->ToggleSelected();
        else
            pHit->SetSelected(true);
        if (pApp != nullptr && pApp->IsSpaceDown() && pHit->IsHandDrawn())
            m_pModel->UpdateHandDrawnTarget(pHit);
    }
    else if (!PickLink())
    {
        return false;
    }
    if (pApp != nullptr)
        pApp->SelectionChanged(true);
    return pHit != nullptr && pHit->IsSelected() && !IsDragging();
}

bool CGenerationEditor::PickLink()
{
    // Five screen pixels expressed in view units, so the tolerance feels the same at every zoom.
    // At 0.02 units per pixel it is 0.1.
    const float fThreshold = 5.0f * m_view.GetUnitsPerPixel();
    const std::array<float, 2> p = PointerLayout();
    for (CLink* pLink : m_pModel->GetLinks())
    {
        if (pLink->GetSource() == nullptr || pLink->GetTarget() == nullptr)
            continue;
        const std::array<float, 2> a = IconPosition(pLink->GetSource());
        const std::array<float, 2> b = IconPosition(pLink->GetTarget());
        const float fDX = b[0] - a[0];
        const float fDY = b[1] - a[1];
        const float fLength2 = fDX * fDX + fDY * fDY;
        // Position of the pointer's projection along the link: 0 at the source, 1 at the target.
        // Two icons on the same spot give length zero, so the division is skipped and the distance
        // to the source is used.
        const float fAlong = fLength2 > 0.0f ? ((p[0] - a[0]) * fDX + (p[1] - a[1]) * fDY) / fLength2 : 0.0f;
        float fDistance = 0.0f;
        if (fLength2 == 0.0f || fAlong < 0.0f)
            fDistance = IconDistance(p, a);
        else if (fAlong > 1.0f)
            fDistance = IconDistance(p, b);
        else
            fDistance = std::abs((p[0] - a[0]) * fDY - (p[1] - a[1]) * fDX) / std::sqrt(fLength2);
        // The midpoint has its own fixed radius, so it stays easy to hit when zoomed in: with a
        // threshold of 0.1, a click 0.15 away from the middle still picks the link.
        const std::array<float, 2> m = {a[0] + fDX / 2.0f, a[1] + fDY / 2.0f};
        if (fDistance < fThreshold || IconDistance(p, m) <= 0.2f)
        {
            pLink->SetSelected(true);
            return true;
        }
    }
    return false;
}

// Takes left, bottom, right and top in ascending order; points on an edge are outside. Links are
// considered only when no generator was caught, so a box around part of the tree does not mix the
// two kinds.
void CGenerationEditor::SelectInRect(const std::array<float, 4>& afRect)
{
    const auto inside = [&](const std::array<float, 2>& p) {
        return afRect[0] < p[0] && p[0] < afRect[2] && afRect[1] < p[1] && p[1] < afRect[3];
    };
    bool bAny = false;
    for (CGenerator* pGenerator : m_pModel->GetGenerators())
    {
        if (pGenerator->IsHiddenByCollapse() || !inside(IconPosition(pGenerator)))
            continue;
        // The edit mode is entered once, ahead of the first selection, and not at all when the box
        // holds no generator.
        if (!bAny)
        {
            if (ZelSysApp* pApp = ZelSysApp::Get())
                pApp->EnterGeneratorEditMode();
        }
        pGenerator->SetSelected(true);
        bAny = true;
    }
    if (bAny)
        return;
    for (CLink* pLink : m_pModel->GetLinks())
    {
        if (pLink->GetSource() == nullptr || pLink->GetTarget() == nullptr)
            continue;
        const std::array<float, 2> a = IconPosition(pLink->GetSource());
        const std::array<float, 2> b = IconPosition(pLink->GetTarget());
        // A link counts by its midpoint alone, so one that merely crosses the box is not selected.
        if (inside({(a[0] + b[0]) / 2.0f, (a[1] + b[1]) / 2.0f}))
            pLink->SetSelected(true);
    }
}

void CGenerationEditor::MouseDoubleClick(ZelMouseState& mouse)
{
    if (m_pModel == nullptr)
        return;
    float fWorldX = 0.0f;
    float fWorldY = 0.0f;
    m_view.ScreenToWorld(float(mouse.GetX()), float(mouse.GetY()), fWorldX, fWorldY);
    UpdateHover();
    if (m_pHoverGenerator == nullptr)
    {
        Zoom(0);
        return;
    }
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pApp != nullptr && pApp->IsCtrlDown())
    {
        SlotSelectAllLike();
        return;
    }
    // The layout has to be computed after the toggle and before the animation starts, so that the
    // icons move towards positions that reflect the new collapsed state.
    m_pHoverGenerator->ToggleCollapsed(m_fAnimationT);
    ComputeLayout();
    StartAnimation();
    RequestEditorRefresh();
}

void CGenerationEditor::MouseWheel(ZelMouseState& /*mouse*/, int nDelta)
{
    // The cast restores the sign of a delta that arrives as an unsigned 16-bit value: 65416
    // becomes -120 and then a step of -30. The division truncates, so deltas from -3 to 3 give no
    // step.
    int nStep = int(std::int16_t(nDelta)) / 4;
    bool bReversePan = false;
    bool bReverseRotate = false;
    bool bReverseZoom = false;
    GetAppOptionFlags(bReversePan, bReverseRotate, bReverseZoom);
    if (bReverseZoom)
        nStep = -nStep;
    ZelSysApp* pApp = ZelSysApp::Get();
    // Flips the step a second time, so the alternate scheme and the reverse option cancel each
    // other.
    if (pApp != nullptr && pApp->IsAlternateScheme())
        nStep = -nStep;
    m_view.Zoom(0.0f, float(nStep));
    RequestEditorRefresh();
}

// Collects the pressed generator and its descendants, breadth first, with each icon's offset, so
// the whole subtree moves as one. Level 0 cannot be dragged, and the press is then forgotten.
void CGenerationEditor::BeginGeneratorDrag(float fLayoutX, float /*fLayoutY*/)
{
    // A local copy is needed because EndGeneratorDrag, called below to clear leftovers, also
    // resets the member; it is put back afterwards.
    CGenerator* pPressed = m_pPressedGenerator;
    if (pPressed == nullptr || pPressed->GetLevel() == 0)
    {
        EndGeneratorDrag();
        return;
    }
    EndGeneratorDrag();
    m_pPressedGenerator = pPressed;
    m_bPressedOnGenerator = true;
    m_nDragBaseLevel = pPressed->GetLevel();
    // Rows are 4 units apart. The vertical offset is taken from the row line and not from the
    // pointer: on row 2 the line is at 8, so an icon at 8 gets offset 0 and a child at 12 gets 4.
    const float fRowY = 4.0f * float(std::max(m_nPointerRow, 1));
    std::deque<CGenerator*> queue{pPressed};
    while (!queue.empty())
    {
        CGenerator* pGenerator = queue.front();
        queue.pop_front();
        const std::array<float, 2> p = IconPosition(pGenerator);
        // A generator already in the map is not expanded again, which handles one reachable by two
        // paths and also ends the walk if links form a loop.
        if (!m_mapDraggedGenerators.emplace(pGenerator, std::array<float, 2>{p[0] - fLayoutX, p[1] - fRowY}).second)
            continue;
        std::vector<CGenerator*> apChildren;
        m_pModel->GetChildGenerators(pGenerator, apChildren);
        queue.insert(queue.end(), apChildren.begin(), apChildren.end());
    }
    UpdateDropSlots();
}

// Rebuilds the gaps on the pointer's row into which the dragged generator may fall. No slots
// remain when there is no drag or when the row is too low.
void CGenerationEditor::UpdateDropSlots()
{
    m_vecDropSlots.clear();
    if (m_pModel == nullptr || m_pPressedGenerator == nullptr || !IsDragging())
        return;
    std::vector<CGenerator*> apParents;
    m_pModel->GetParentGenerators(m_pPressedGenerator, apParents);
    // A generator must stay beneath its first parent: with a parent on level 2, slots begin at row
    // 3. Without a parent they begin at row 1, so the root row is never offered.
    const int nLowest = apParents.empty() ? 1 : apParents.front()->GetLevel() + 1;
    if (m_nPointerRow < nLowest)
        return;
    std::vector<CGenerator*> apRow;
    for (CGenerator* pGenerator : m_pModel->GetGenerators())
    {
        if (pGenerator->GetLevel() == m_nPointerRow && !IsDragged(pGenerator) && !pGenerator->IsHiddenByCollapse())
            apRow.push_back(pGenerator);
    }
    // Sorts by the target position rather than the current one, so icons still gliding are ordered
    // by where they will end up. Equal positions keep their list order.
    std::stable_sort(apRow.begin(), apRow.end(), [](const CGenerator* pA, const CGenerator* pB) {
        return pA->GetEditorTarget()[0] < pB->GetEditorTarget()[0];
    });
    const float d = 4.0f * float(m_nPointerRow);
    const float w = 2.0f * m_view.GetView().Width();
    if (apRow.empty())
    {
        m_vecDropSlots.push_back({-w, d - 2.0f, w, d + 2.0f, 1, 0});
        return;
    }
    std::vector<float> afX;
    for (CGenerator* pGenerator : apRow)
        afX.push_back(IconPosition(pGenerator)[0]);
    // Each slot stops one unit short of the neighbouring icons, and its index says how many icons
    // lie to its left. On row 2 with icons at 0 and 4, the slots end at -1 (index 0), span 1 to 3
    // (index 1) and start at 5 (index 2), all between 6 and 10 vertically. Icons less than 2 apart
    // leave an inverted slot that the drop test never matches.
    m_vecDropSlots.push_back({afX.front() - w, d - 2.0f, afX.front() - 1.0f, d + 2.0f, 2, 0});
    for (size_t i = 1; i < afX.size(); ++i)
        m_vecDropSlots.push_back({afX[i - 1] + 1.0f, d - 2.0f, afX[i] - 1.0f, d + 2.0f, 1, int(i)});
    m_vecDropSlots.push_back({afX.back() + 1.0f, d - 2.0f, afX.back() + w, d + 2.0f, 0, int(afX.size())});
}

// A slot under the pointer reorders the row; otherwise a hovered generator that accepts children
// becomes a new parent; failing both, the icons glide back. A slot takes precedence over a hovered
// generator.
void CGenerationEditor::DropGenerators(float fLayoutX, float fLayoutY)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    int nSlot = -1;
    for (const SDropSlot& slot : m_vecDropSlots)
    {
        if (slot.m_fX0 < fLayoutX && fLayoutX < slot.m_fX1 && slot.m_fY0 < fLayoutY && fLayoutY < slot.m_fY1)
        {
            nSlot = slot.m_nIndex;
            break;
        }
    }
    std::vector<CGenerator*> apParents;
    if (m_pPressedGenerator != nullptr)
        m_pModel->GetParentGenerators(m_pPressedGenerator, apParents);
    CGenerator* pHover = m_pHoverGenerator;
    const bool bRelink = nSlot < 0 && pHover != nullptr && m_pPressedGenerator != nullptr &&
                         TakesChildGenerators(pHover) && (apParents.empty() || apParents.front() != pHover);
    // The same shift applies to every dragged generator, so the subtree keeps its shape. Dragged
    // from level 2 to row 4, the shift is 2 and a child on level 3 lands on 5.
    const auto placeDragged = [&](int nLevelShift) {
        for (const auto& [pGenerator, afOffset] : m_mapDraggedGenerators)
        {
            pGenerator->SetLevel(pGenerator->GetLevel() + nLevelShift);
            pGenerator->SetEditorPosition({fLayoutX + afOffset[0], fLayoutY + afOffset[1]}, true);
        }
    };
    // Each dragged icon glides from the pointer back to where it was.
    const auto springBack = [&] {
        for (const auto& [pGenerator, afOffset] : m_mapDraggedGenerators)
        {
            // The old target is read before the icon is put at the pointer, because that call can
            // replace it.
            const std::array<float, 2> afBack = pGenerator->GetEditorTarget();
            pGenerator->SetEditorPosition({fLayoutX + afOffset[0], fLayoutY + afOffset[1]}, true);
            pGenerator->SetEditorPosition(afBack, false);
        }
    };
    if (nSlot >= 0 && m_pPressedGenerator != nullptr)
    {
        // Moving along the rows is saved with the tree and undone as one step.
        std::vector<CGenerator*> apMoved;
        for (const auto& [pGenerator, afOffset] : m_mapDraggedGenerators)
            apMoved.push_back(pGenerator);
        // The snapshots must be taken before placeDragged changes levels and positions, or undo
        // would restore the moved state.
        RecordUndoSnapshots(apMoved, QStringLiteral("generator move"));
        placeDragged(m_nPointerRow - m_nDragBaseLevel);
        const std::vector<CGenerator*>& apList = m_pModel->GetGenerators();
        std::vector<CGenerator*> apOthers;
        std::vector<CGenerator*> apRest;
        int nLastRowPlace = -1;
        for (CGenerator* pGenerator : apList)
        {
            if (pGenerator->GetLevel() == m_nPointerRow)
            {
                if (pGenerator != m_pPressedGenerator)
                    apOthers.push_back(pGenerator);
                // Counts the generators of other rows that precede the row's last member, which is
                // where the rebuilt row goes back in. With list R, P, A, X, B, row P, A, B and P
                // dropped on slot 1, the rest is R, X, the place is 2, and the result is R, X, A,
                // P, B.
                nLastRowPlace = int(apRest.size());
            }
            else
            {
                apRest.push_back(pGenerator);
            }
        }
        if (apOthers.empty())
        {
            apRest.push_back(m_pPressedGenerator);
        }
        else
        {
            std::vector<CGenerator*> apRow;
            for (CGenerator* pGenerator : apOthers)
            {
                if (int(apRow.size()) == nSlot)
                    apRow.push_back(m_pPressedGenerator);
                apRow.push_back(pGenerator);
            }
            // A slot after the last icon is never reached inside the loop, so the dragged
            // generator is appended here.
            if (std::find(apRow.begin(), apRow.end(), m_pPressedGenerator) == apRow.end())
                apRow.push_back(m_pPressedGenerator);
            apRest.insert(apRest.begin() + std::max(0, nLastRowPlace), apRow.begin(), apRow.end());
        }
        m_pModel->SetGeneratorOrder(apRest);
        SetCursorShape(Qt::ArrowCursor);
        MoveLevelToFront(m_nPointerRow + 1);
    }
    else if (bRelink)
    {
        // A collapsed parent is opened while the link is made and folded again afterwards if it is
        // still open, so the drop leaves it as it was found.
        const bool bCollapsed = pHover->IsCollapsed();
        if (bCollapsed)
            pHover->ToggleCollapsed(1.0f);
        CLink* pLink = m_pModel->CreateLink(pHover, m_pPressedGenerator);
        if (pLink != nullptr)
        {
            if (pApp != nullptr)
                pApp->AddUndo(pLink, QStringLiteral("link creation"), true);
            // Puts the pressed generator one level beneath its new parent: with the parent on 3
            // and a base level of 1, the shift is 3 and the generator ends on 4.
            placeDragged(pHover->GetLevel() - m_nDragBaseLevel + 1);
            pHover->MarkPropertiesChanged(true);
            pHover->SetHasDescendants(true);
        }
        if (bCollapsed && !pHover->IsCollapsed())
            pHover->ToggleCollapsed(1.0f);
        pHover->InvalidateNodes();
        m_pModel->SetNeedsCompute();
        MoveLevelToFront(m_nDragBaseLevel + 1);
        // When no link could be created, levels are unchanged and the icons return to their old
        // places.
        if (pLink == nullptr)
            springBack();
    }
    else
    {
        springBack();
    }
    StartAnimation();
    // Clears the map that placeDragged and springBack iterate over, so it has to come after both.
    EndGeneratorDrag();
    RequestEditorRefresh();
    if (nSlot < 0 && pApp != nullptr)
        pApp->RequestRedraw();
}

void CGenerationEditor::EndGeneratorDrag()
{
    m_bPressedOnGenerator = false;
    m_mapDraggedGenerators.clear();
    m_pPressedGenerator = nullptr;
}

void CGenerationEditor::LinkHoverToSelected()
{
    if (m_pModel == nullptr || m_pHoverGenerator == nullptr || m_pHoverGenerator->IsSelected())
        return;
    std::vector<CGenerator*> apSelected;
    m_pModel->GetSelectedGenerators(apSelected);
    if (apSelected.empty())
        return;
    CGenerator* pParent = apSelected.front();
    ZelSysApp* pApp = ZelSysApp::Get();
    bool bFree = true;
    // A parent from a higher row replaces the hovered generator's incoming links. They are
    // recorded for undo before being deleted, and the new link is made only if the deletion
    // succeeds. Otherwise the existing links stay and CreateLink alone decides.
    if (pParent->GetLevel() < m_pHoverGenerator->GetLevel())
    {
        std::vector<CLink*> apLinks;
        m_pModel->GetLinksTo(m_pHoverGenerator, apLinks);
        if (!apLinks.empty())
        {
            std::vector<ZelBase*> apObjects;
            for (CLink* pLink : apLinks)
            {
                if (pApp != nullptr)
                    pApp->AddUndo(pLink, QStringLiteral("link creation"), false);
                apObjects.push_back(pLink);
            }
            bFree = m_pModel->DeleteObjects(apObjects, false);
        }
    }
    if (bFree)
    {
        if (CLink* pLink = m_pModel->CreateLink(pParent, m_pHoverGenerator))
        {
            if (pApp != nullptr)
                pApp->AddUndo(pLink, QStringLiteral("link creation"), true);
            m_pHoverGenerator->SetEverBeenLinked(true);
        }
    }
    // The flags are recomputed for the whole tree because a former parent may just have lost its
    // last child.
    UpdateHasChildLinks();
}

void CGenerationEditor::UpdateHasChildLinks()
{
    if (m_pModel == nullptr)
        return;
    for (CGenerator* pGenerator : m_pModel->GetGenerators())
    {
        std::vector<CLink*> apLinks;
        m_pModel->GetLinksFrom(pGenerator, apLinks);
        pGenerator->SetHasDescendants(!apLinks.empty());
    }
}

// Builds one line per message with a known description, adding the node count only above one, as
// in " (3 nodes)". A missing generator or queue yields an empty string, which eventFilter takes as
// a request to hide the tip.
QString CGenerationEditor::MessageBadgeToolTip(CGenerator* pGenerator)
{
    const SGenerationMessageQueue* pQueue = pGenerator != nullptr ? pGenerator->GetMessageQueue() : nullptr;
    if (pQueue == nullptr)
        return QString();
    QStringList astrLines;
    for (const SGenerationMessageEntry& entry : pQueue->m_merged.m_aEntries)
    {
        const SGenerationMessageInfo* pInfo = GetGenerationMessage(entry.m_nMessage);
        if (pInfo == nullptr)
            continue;
        QString strLine = QString::fromUtf8(pInfo->m_szTitle);
        if (entry.m_setObjects.size() > 1)
            strLine += QStringLiteral(" (%1 nodes)").arg(entry.m_setObjects.size());
        astrLines.push_back(strLine);
    }
    return astrLines.join(u'\n');
}

bool CGenerationEditor::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched == m_pWidget && pEvent->type() == QEvent::ToolTip)
    {
        auto* pHelp = static_cast<QHelpEvent*>(pEvent);
        const QString strText = MessageBadgeToolTip(m_pMessageBadgeGenerator);
        if (strText.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(pHelp->globalPos(), strText, m_pWidget);
        // Reports the tooltip event as handled, even when the tip was hidden, so the widget does
        // not process it further.
        return true;
    }
    return QObject::eventFilter(pWatched, pEvent);
}
