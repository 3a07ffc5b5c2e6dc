/*
 * Turns mouse input on the viewport manipulator into edits of nodes, generators, the bend range
 * and brush settings. A press freezes the reference state (drag points, slide range, handle frame)
 * and records undo; each later mouse step then turns pointer movement into an amount along the
 * handle's line and hands it to the bend, twist, move, brush or property branch. Paint and
 * freehand strokes take over the step before handles are considered. Attaching rebuilds the handle
 * list for the current mode, and since the hovered handle may point into that list, it has to be
 * found again afterwards.
 */
#include "render/CNodeManipulator.h"

#include "framework/CSplineProperty.h"
#include "framework/SCameraView.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "mesh/SRayHit.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "nodes/branch/CBranchNode.h"

#include <QString>

#include <algorithm>
#include <cmath>

namespace
{
bool DragsSpaceDown()
{
    // Without an application object the space key counts as released.
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr && pApp->IsSpaceDown();
}

void DragsRedraw()
{
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestRedraw();
}

// Signed distance moved along the line: the cosine between the move and the line times its length.
float DragsAlongLine(const SVector3& vecFrom, const SVector3& vecTo, const CNodeManipulator::SLine& line)
{
    // With a line along x and a move of (3, 4, 0), the distance is 5 and the cosine 0.6, so the
    // result is 3; moving against the line gives a negative value. A zero move returns early
    // because it has no direction to normalise.
    const SVector3 vecMove = vecTo - vecFrom;
    const float fDistance = vecMove.Length();
    if (fDistance == 0.0f)
        return 0.0f;
    return (vecMove / fDistance).Dot((line.m_vecSecond - line.m_vecFirst).Normalized()) * fDistance;
}

// Gives only the direction part, from -1 to 1, so the caller can multiply it by the mouse travel
// in pixels instead of the world distance. No movement yields 0, which makes the whole amount 0.
float DragsCosine(const SVector3& vecFrom, const SVector3& vecTo, const CNodeManipulator::SLine& line)
{
    const SVector3 vecMove = vecTo - vecFrom;
    const float fDistance = vecMove.Length();
    return fDistance != 0.0f ? (vecMove / fDistance).Dot((line.m_vecSecond - line.m_vecFirst).Normalized()) : 0.0f;
}

// Keeps a zero drag factor or drag scale from dividing by zero: the amount is then used unscaled.
float DragsDivisor(float fValue)
{
    return fValue != 0.0f ? fValue : 1.0f;
}

// Adds the amount to a spline's base value or to a plain value; answers the new value.
float DragsAddToProperty(ZelProperty& property, float fAmount)
{
    if (auto* pSpline = dynamic_cast<CSplineProperty*>(&property))
    {
        // The base value is read back after the write, so change notification goes out only when
        // the stored value really differs, and the caller receives what the property holds, not
        // what was asked for.
        const float fOld = pSpline->GetBaseValue();
        pSpline->SetValue(fOld + fAmount);
        if (pSpline->GetBaseValue() != fOld)
            pSpline->ValueChanged();
        return pSpline->GetBaseValue();
    }
    // Here too the result is read back from the property, so the status display shows the stored
    // value.
    property.SetReal(property.GetReal() + double(fAmount));
    return float(property.GetReal());
}

// A rebuilt handle list holds new handles; one that edits the same thing stands for the old one.
bool DragsSameEdit(const SManipulatorHandle& a, const SManipulatorHandle& b)
{
    return a.m_pNode == b.m_pNode && a.m_nKind == b.m_nKind && a.m_pProperty == b.m_pProperty &&
           a.m_nTarget == b.m_nTarget && a.m_nSecondTarget == b.m_nSecondTarget && a.m_strName == b.m_strName;
}
} // namespace

// Starts a drag on the hovered handle and returns false when there is none, leaving all state
// untouched. Whatever later steps measure against is captured here, so this has to run before
// HandleGizmoMouse can drag a handle.
bool CNodeManipulator::MousePress(const SCameraView& view, int nX, int nY)
{
    if (m_pHoveredHandle == nullptr)
        return false;
    const SManipulatorHandle& handle = *m_pHoveredHandle;
    // Read before the flag is set below, so a press that arrives during a running drag does not
    // refresh the node focus again.
    const bool bWasDragging = m_bDragging;
    // The press drag point is not stored here but by the first mouse step, which sees this flag
    // and clears it.
    m_bFreshPress = true;
    m_bStatusValueSet = false;
    m_view = view;
    m_bDragging = true;

    CNode* pNode = GetEditedNode();
    CBranchNode* pBranch = GetEditedBranch();
    const int nBit = handle.m_nBuiltInBit;
    if (pNode != nullptr)
    {
        if (nBit == knBitBend || nBit == knBitBendX || nBit == knBitBendY || nBit == knBitBendZ)
        {
            // Right cross up is the viewing axis, so the plane lies parallel to the screen through
            // the handle and a free bend follows the pointer at the handle's depth.
            m_dragPlane = SPlane::FromNormalAndPoint(view.m_vRight.Cross(view.m_vUp), handle.m_vecPosition);
            m_vecPressPoint = IntersectDragPlane(m_dragPlane, view);
            if (pBranch != nullptr && !pBranch->GetSpine().empty())
            {
                const std::vector<SSpinePoint>& aSpine = pBranch->GetSpine();
                const float fLast = float(aSpine.size() - 1);
                // The slide fractions become spine indices by rounding to the nearest point: with
                // 11 points and a start of 0.26, 10 * 0.26 + 0.5 = 3.1 selects index 3. The
                // enclosing check for an empty spine keeps size() - 1 from wrapping around.
                m_vecSlideStartPoint = aSpine[std::size_t(fLast * m_fSlideStart + 0.5f)].m_vecPosition;
                m_vecDragAnchor = aSpine[std::size_t(fLast * m_fSlideEnd + 0.5f)].m_vecPosition;
            }
            // Bending moves the spine, so the anchor is frozen at the press; every step of the
            // drag bends from this same point.
            m_vecPressAnchor = m_vecDragAnchor;
            m_bFirstStep = true;
            m_matPressFrame = handle.m_matFrame;
            // The frame and its inverse are kept as they were at the press, so axis bends go on
            // turning about the original axes while the handle itself moves. If inversion fails, a
            // default-constructed matrix takes the inverse's place.
            m_matPressFrameInverse = handle.m_matFrame;
            if (!m_matPressFrameInverse.Invert())
                m_matPressFrameInverse = SMatrix3x3();
            // Only the dragged bend handle, the free bend handle and the slide handle stay in the
            // mask during the drag.
            m_nVisibleGizmoMask = nBit | knBitBend | knBitSlide;
        }
        else if (nBit == knBitSlide || nBit == knBitBrush)
        {
            // The slide range and the spine position under the pointer are stored together: later
            // steps apply the difference from this position to the stored range, so rounding
            // errors do not build up from step to step.
            m_fPressSpineParameter = pBranch != nullptr ? SpineParameterNearPressRay(*pBranch, view) : 0.0f;
            m_fPressSlideStart = m_fSlideStart;
            m_fPressSlideEnd = m_fSlideEnd;
            m_bFirstStep = true;
            m_nVisibleGizmoMask = 255;
        }
        else if (nBit == knBitTwist)
        {
            m_bFirstStep = true;
            m_nVisibleGizmoMask = knBitTwist;
        }
        else if (nBit == knBitMoveRotate)
        {
            m_fPressPositionEdit = pNode->GetCommonEditValue(CNode::CE_POSITION);
            m_nVisibleGizmoMask = knBitMoveRotate;
        }
    }

    std::vector<SManipulatorHandle>& aListed = m_nodeHandles.m_aHandles;
    if (!bWasDragging && !aListed.empty() && aListed.front().m_pNode != nullptr && m_pModel != nullptr)
        m_pModel->RefreshEditedNodeFocus();

    m_vecPreviousDragPoint = ComputeHandleDragPoint(view, m_primaryDragLine, float(nX), float(nY));
    m_vecPreviousSecondPoint = ComputeHandleDragPoint(view, m_secondaryDragLine, float(nX), float(nY));

    ZelSysApp* pApp = ZelSysApp::Get();
    // True for a listed handle that refers to a generator property or force entry rather than to a
    // built-in gizmo.
    const bool bGeneratorProperty =
        nBit == 0 && handle.m_pNode != nullptr && (handle.m_nTarget >= 0 || handle.m_nSecondTarget >= 0);
    if (pApp != nullptr)
    {
        ShowHandleHelp(handle);
        // In this mode the edit lands on the generator, so the undo step is recorded for it and
        // not for the node. As with the node steps below, this happens at the press, before a drag
        // step alters the value.
        if (m_nMode == knModeNone && bGeneratorProperty)
        {
            if (CGenerator* pGenerator = handle.m_pNode->GetGenerator())
                pApp->AddUndo(pGenerator, QString::asprintf("Edit '%s'", qPrintable(handle.m_strName)), false);
        }
        else if (nBit != knBitTwist)
        {
            // One step per node, however many of its handles are listed: one drag, one undo.
            std::vector<CNode*> apRecorded;
            for (const SManipulatorHandle& listed : aListed)
            {
                if (std::find(apRecorded.begin(), apRecorded.end(), listed.m_pNode) != apRecorded.end())
                    continue;
                apRecorded.push_back(listed.m_pNode);
                pApp->AddUndo(listed.m_pNode, QStringLiteral("node manipulation"), false);
            }
            // Outside node editing the list is empty; moving the node still needs its step.
            if (aListed.empty() && nBit == knBitMoveRotate && pNode != nullptr)
                pApp->AddUndo(pNode, QStringLiteral("node manipulation"), false);
        }
    }
    DragsRedraw();
    return true;
}

// Performs one mouse step and returns true when the step was used up. The order of the checks
// matters: an active paint stroke comes first, then a freehand stroke, then brush selection with
// the space key, and only then the hovered handle.
bool CNodeManipulator::HandleGizmoMouse(const SCameraView& view, int nX, int nY, float fDeltaX, float fDeltaY)
{
    m_bDragMoved = false;
    if (m_bPaintStrokeActive)
        return PaintStep(view, nX, nY);
    if (m_bStrokeActive)
    {
        const std::array<float, 2> point{float(nX), float(nY)};
        const std::array<float, 2>& last = m_aStrokePoints.back();
        const float dx = point[0] - last[0];
        const float dy = point[1] - last[1];
        // A stroke point is added only when it lies more than 4 pixels from the last one, compared
        // squared to avoid a root: a move of (3, 2) gives 13 and is dropped, (4, 1) gives 17 and
        // is kept. The stroke must already hold its first point, since back() is read above.
        if (dx * dx + dy * dy > 16.0f)
        {
            m_aStrokePoints.push_back(point);
            // Bounds are stored as minimum x, minimum y, maximum x, maximum y and grow with each
            // accepted point.
            m_afStrokeBounds[0] = std::min(m_afStrokeBounds[0], point[0]);
            m_afStrokeBounds[1] = std::min(m_afStrokeBounds[1], point[1]);
            m_afStrokeBounds[2] = std::max(m_afStrokeBounds[2], point[0]);
            m_afStrokeBounds[3] = std::max(m_afStrokeBounds[3], point[1]);
        }
        return true;
    }
    m_nMouseX = nX;
    m_nMouseY = nY;
    if (m_nTool == knToolVertexEdit && DragsSpaceDown())
        return BrushSelectStep(view, nX, nY);
    CNode* pNode = GetEditedNode();
    if (pNode == nullptr)
        return false;
    m_bStatusValueSet = false;
    if (m_pHoveredHandle == nullptr)
        return false;
    const SManipulatorHandle& handle = *m_pHoveredHandle;
    CBranchNode* pBranch = GetEditedBranch();

    m_view = view;
    const float fMouseX = float(nX + view.m_anViewport[0]);
    const float fMouseY = float(nY + view.m_anViewport[1]);
    const float fSpine = pBranch != nullptr ? SpineParameterNearPressRay(*pBranch, view) : 0.0f;
    // The drag factors convert pointer travel into property units. They are divisors, so a larger
    // factor makes the value change more slowly.
    const float fScale1 = DragsDivisor(handle.m_afDragFactors[0] * handle.m_fDragScale);
    const float fScale2 = DragsDivisor(handle.m_afDragFactors[1] * handle.m_fDragScale);
    const float fMouseDelta = std::sqrt(fDeltaX * fDeltaX + fDeltaY * fDeltaY);

    const SVector3 P = ComputeHandleDragPoint(view, m_primaryDragLine, fMouseX, fMouseY);
    // Cosine and world amount both need the previous drag point, so they are computed before it is
    // overwritten with the current one. The amounts are therefore increments since the last step,
    // not totals since the press.
    const float fCosine = DragsCosine(m_vecPreviousDragPoint, P, m_primaryDragLine);
    const float fWorldAmount = DragsAlongLine(m_vecPreviousDragPoint, P, m_primaryDragLine) / fScale1;
    m_vecPreviousDragPoint = P;
    // Without a second direction the screen amount falls back to the plain mouse travel, which is
    // never negative, and the second world amount stays 0.
    float fSecondScreen = fMouseDelta;
    float fSecondWorld = 0.0f;
    if (handle.m_bHasDirection || GetScreenRecord(handle).m_bHasSecondDirection)
    {
        const SVector3 P2 = ComputeHandleDragPoint(view, m_secondaryDragLine, fMouseX, fMouseY);
        const float fCosine2 = DragsCosine(m_vecPreviousSecondPoint, P2, m_secondaryDragLine);
        fSecondScreen = fCosine2 * fMouseDelta / fScale2;
        fSecondWorld = DragsAlongLine(m_vecPreviousSecondPoint, P2, m_secondaryDragLine) / fScale1;
        m_vecPreviousSecondPoint = P2;
    }
    // From here on this point is the zero of the total distance used by axis bends and twists, so
    // the first step after a press measures 0.
    if (m_bFreshPress)
    {
        m_vecPressDragPoint = P;
        m_bFreshPress = false;
    }
    const float fScreenAmount = fMouseDelta * fCosine / fScale2;

    UpdateGizmoLayout(view, true);
    // A node that cannot be drawn is not dragged, except for a batched leaf in generator mode,
    // whose handles edit the generator and not the leaf.
    if (!pNode->IsDrawable(false) && !(pNode->IsBatchedLeaf() && m_nMode == knModeNone))
        return false;
    // Brings pixels down to the 0 to 1 range of the brush settings: 100 pixels of travel change a
    // setting by 0.2.
    fSecondScreen *= 0.002f;

    ZelSysApp* pApp = ZelSysApp::Get();
    const int nBit = handle.m_nBuiltInBit;
    // The range test relies on the bend, axis, slide, brush and twist bits having values between
    // knBitBend and knBitTwist. Outside the bend tool or without a branch, these bits drop through
    // to the switch below.
    if (nBit >= knBitBend && nBit <= knBitTwist && m_nTool == knToolBend && pBranch != nullptr)
    {
        // Measured from the press point, not from the previous step: axis bends and twists receive
        // the total for the whole drag, and m_bFirstStep tells the branch when a new drag begins.
        const float fAlong = DragsAlongLine(m_vecPressDragPoint, P, m_primaryDragLine);
        switch (nBit)
        {
        case knBitBend:
        {
            const SVector3 vecTarget = IntersectDragPlane(m_dragPlane, view);
            UpdateGizmoLayout(view, true);
            pBranch->ApplyBend(m_fSlideStart, m_fSlideEnd, m_vecPressAnchor, vecTarget, m_bFirstStep,
                               m_fBendBrushCurvature, DragsSpaceDown());
            UpdateGizmoLayout(view, true);
            if (m_bFirstStep && pApp != nullptr)
                pApp->UpdateFreehandPanel();
            m_bFirstStep = false;
            return true;
        }
        case knBitBendX:
        case knBitBendY:
        case knBitBendZ:
        {
            // The distance along the line serves directly as the angle; an orthographic view
            // multiplies it by 5.
            const float fAngle = view.m_bOrthographic ? fAlong * 5.0f : fAlong;
            SMatrix3x3 R;
            if (nBit == knBitBendX)
                R.RotateX(fAngle);
            else if (nBit == knBitBendY)
                R.RotateY(fAngle);
            else
                R.RotateZ(fAngle);
            const SVector3 vecArm = m_vecPressAnchor - m_vecSlideStartPoint;
            // Rotates the arm from slide start to anchor about one axis of the handle. Read from
            // the inside out: the arm is taken into the handle frame, turned there, and taken back
            // to world space. Swapping the two matrices would turn it about the wrong axis.
            const SVector3 vecTarget =
                m_vecSlideStartPoint +
                m_matPressFrame.Transform(R.Transform(m_matPressFrameInverse.Transform(vecArm)));
            pBranch->ApplyBend(m_fSlideStart, m_fSlideEnd, m_vecPressAnchor, vecTarget, m_bFirstStep,
                               m_fBendBrushCurvature, false);
            m_bFirstStep = false;
            UpdateGizmoLayout(view, true);
            return true;
        }
        case knBitSlide:
        {
            const float fLength = m_fPressSlideEnd - m_fPressSlideStart;
            const float d = fSpine - m_fPressSpineParameter;
            float fStart = m_fPressSlideStart + d;
            float fEnd = m_fPressSlideEnd + d;
            // The range moves as a block and keeps its length at both ends. From 0.2 to 0.5, a
            // shift of -0.3 gives 0 to 0.3, and a shift of 0.7 gives 0.7 to 1; clamping each end
            // on its own would shrink the range.
            if (fStart < 0.0f)
            {
                fStart = 0.0f;
                fEnd = fLength;
            }
            if (fEnd > 1.0f)
            {
                fEnd = 1.0f;
                fStart = 1.0f - fLength;
            }
            m_fSlideStart = fStart;
            m_fSlideEnd = fEnd;
            UpdateGizmoLayout(view, true);
            return true;
        }
        case knBitBrush:
            // With the space key held the handle changes the curvature, 0.01 per unit of world
            // amount, and leaves the range alone; without it the handle changes the range's
            // length.
            if (DragsSpaceDown())
            {
                m_fBendBrushCurvature = std::clamp(m_fBendBrushCurvature - 0.01f * fWorldAmount, 0.0f, 1.0f);
            }
            else
            {
                // The start stays put and the end follows the pointer. With a range from 0.2 to
                // 0.5 pressed at 0.5 and the pointer now at 0.6, the size is 0.1 + 0.3 = 0.4 and
                // the end moves to 0.6.
                m_fBendBrushSize =
                    std::clamp((fSpine - m_fPressSpineParameter) + (m_fPressSlideEnd - m_fSlideStart), 0.0f, 1.0f);
                m_fSlideEnd = m_fSlideStart + m_fBendBrushSize;
                UpdateGizmoLayout(view, true);
            }
            m_bDragMoved = true;
            return true;
        case knBitTwist:
            pBranch->ApplyTwist(m_fSlideStart, m_fSlideEnd, fAlong, m_bFirstStep, m_fBendBrushCurvature);
            m_bFirstStep = false;
            UpdateGizmoLayout(view, true);
            return true;
        default:
            break;
        }
    }
    switch (nBit)
    {
    case knBitMoveRotate:
    {
        // One drag drives two values: travel along the primary line shifts the position and travel
        // along the secondary line turns the node. Both are scaled by m_fPixelAtMove and skipped
        // while it is not positive; at 0.1, a world amount of 2 adds 2 * 0.1 * 0.25 = 0.05 to the
        // position.
        ZelProperty* pPosition = pNode->PrepareForEditing(CNode::CE_POSITION);
        ZelProperty* pRotation = pNode->PrepareForEditing(CNode::CE_ROTATION);
        if (pRotation != nullptr && m_fPixelAtMove > 0.0f)
            pRotation->SetReal(pRotation->GetReal() - double(fSecondWorld * m_fPixelAtMove * 0.5f));
        if (pPosition != nullptr && m_fPixelAtMove > 0.0f)
            pPosition->SetReal(pPosition->GetReal() + double(m_fPixelAtMove * fWorldAmount * 0.25f));
        // Committed at once: the next step's preparation refreshes the node with its updates held
        // back, which would drop a change still pending.
        pNode->Refresh();
        return true;
    }
    case knBitPaintSize:
        m_fPaintBrushSize = std::clamp(m_fPaintBrushSize + fSecondScreen, 0.0f, 1.0f);
        m_bDragMoved = true;
        return true;
    case knBitPaintFalloff:
        // Subtracted, unlike the size above, so the same pointer movement lowers the falloff.
        m_fPaintBrushFalloff = std::clamp(m_fPaintBrushFalloff - fSecondScreen, 0.0f, 1.0f);
        m_bDragMoved = true;
        return true;
    case knBitPaintStrength:
        m_fPaintBrushStrength = std::clamp(m_fPaintBrushStrength + 0.002f * fScreenAmount, 0.0f, 1.0f);
        m_bDragMoved = true;
        return true;
    default:
        break;
    }
    // A built-in handle that no branch above took is left unhandled; what follows edits properties
    // and is only for listed handles, which have bit 0.
    if (nBit != 0)
        return false;

    if (!m_bDragging || m_nNodeHandlesHidden == 1 || handle.m_uReadOnly != 0)
        return false;
    // The step still counts as handled here, although no value changes.
    if (pApp != nullptr && !pApp->GetInteractionState(0))
        return true;
    if (m_nMode == knModeNone)
    {
        DragPropertyHandle(handle, fWorldAmount, fScreenAmount);
        UpdateGizmoLayout(view, true);
        DragsRedraw();
        return true;
    }
    ZelProperty* pHovered = GetHandleProperty(handle);
    for (const SManipulatorHandle& listed : m_nodeHandles.m_aHandles)
    {
        // Each listed handle's property gets the same amount added, so differences between nodes
        // survive: values 1 and 5 dragged by 0.5 become 1.5 and 5.5. The dragged handle takes part
        // by its address, others only if both property name and node type match.
        ZelProperty* pProperty = GetHandleProperty(listed);
        if (pProperty == nullptr || listed.m_pNode == nullptr)
            continue;
        // The same property of every selected node of one type moves together.
        const bool bTakesPart =
            &listed == &handle || (pHovered != nullptr && handle.m_pNode != nullptr &&
                                   pProperty->GetName() == pHovered->GetName() &&
                                   listed.m_pNode->GetTypeKey() == handle.m_pNode->GetTypeKey());
        if (!bTakesPart)
            continue;
        // The nodes of a subdivision participant's generator are invalidated before the value
        // changes.
        if (listed.m_pNode->IsSubdivisionParticipant())
            if (CGenerator* pGenerator = listed.m_pNode->GetGenerator())
                pGenerator->InvalidateNodes();
        // The measure flag is read from the listed handle, not the dragged one, so each handle
        // moves by the kind of amount, screen or world, that it asks for.
        const float fValue = DragsAddToProperty(*pProperty, listed.m_uMeasure != 0 ? fScreenAmount : fWorldAmount);
        if (&listed == &handle)
        {
            m_strStatusLabel = handle.m_strName + QStringLiteral(" (offset)");
            m_fStatusValue = fValue;
            m_bStatusValueSet = true;
        }
    }
    DragsRedraw();
    return true;
}

// Edits the single property behind the handle and fills in the status label and value. A handle
// that resolves to no property changes nothing, and the status value then stays unset for this
// step.
void CNodeManipulator::DragPropertyHandle(const SManipulatorHandle& handle, float fWorldAmount, float fScreenAmount)
{
    ZelProperty* pProperty = GetHandleProperty(handle);
    if (pProperty == nullptr)
        return;
    const bool bSpline = dynamic_cast<CSplineProperty*>(pProperty) != nullptr;
    m_fStatusValue = DragsAddToProperty(*pProperty, handle.m_uMeasure != 0 ? fScreenAmount : fWorldAmount);
    m_strStatusLabel = handle.m_strName;
    if (!bSpline && m_nMode == knModeNode)
        m_strStatusLabel += QStringLiteral(" (offset)");
    m_bStatusValueSet = true;
}

void CNodeManipulator::ShowHandleHelp(const SManipulatorHandle& handle) const
{
    const ZelProperty* pProperty = GetHandleProperty(handle);
    // A handle without a property passes an empty text, so the help of an earlier handle is not
    // left standing.
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->ShowHelpText(pProperty != nullptr ? pProperty->GetEditorName() : QString());
}

// Resolves a handle to the property it edits. In node mode that is the pointer stored in the
// handle; in other modes it is looked up on the node's generator, where a target index wins over a
// force index. Callers must expect null, for example when the node has no generator.
ZelProperty* CNodeManipulator::GetHandleProperty(const SManipulatorHandle& handle) const
{
    if (m_nMode == knModeNode)
        return handle.m_pProperty;
    CGenerator* pGenerator = handle.m_pNode != nullptr ? handle.m_pNode->GetGenerator() : nullptr;
    if (pGenerator == nullptr)
        return nullptr;
    // The target is an index on the node's side; the node translates it into the generator's
    // property index first.
    if (handle.m_nTarget >= 0)
        return pGenerator->GetPropertyByIndex(handle.m_pNode->GetTemplatePropertyIndex(handle.m_nTarget));
    // A force marker edits the generator's curve of its force entry.
    if (handle.m_nSecondTarget >= 0)
        return pGenerator->GetForceProperty(handle.m_nSecondTarget);
    return nullptr;
}

bool CNodeManipulator::PaintStep(const SCameraView& view, int nX, int nY)
{
    CNode* pNode = GetEditedNode();
    if (pNode == nullptr || m_pModel == nullptr)
        return false;
    if (m_nTool == knToolPaint)
    {
        const bool bAccepts = AcceptsPaintLayer(*pNode);
        if (!bAccepts)
            return false;
    }
    // The brush cursor is updated before the stroke check, so it follows the pointer even when
    // nothing is painted.
    UpdateBrushCursor(nX, nY, view);
    if (!m_bPaintStrokeActive)
        return false;
    SVector3 vecOrigin;
    SVector3 vecDirection;
    if (!GetMouseRay(view, float(nX), float(nY), vecOrigin, vecDirection))
        return true;
    const float afRay[6] = {vecOrigin.x, vecOrigin.y, vecOrigin.z, vecDirection.x, vecDirection.y, vecDirection.z};
    SRayHit hit;
    // Missing the model does not end the stroke: the step counts as handled and painting can
    // resume on a later hit.
    if (!m_pModel->RayCast(afRay, hit))
        return true;
    // A quarter turn's arc length for the scaled brush: size 0.5 and scale 2 give 1 * 6.283 *
    // 0.25, about 1.57.
    const float fRadius = m_fPaintBrushSize * m_fBrushScale * 6.2831855f * 0.25f;
    ZelSysApp* pApp = ZelSysApp::Get();
    const bool bInvert = pApp != nullptr && pApp->GetInteractionState(2);
    // A jump across the surface (onto another branch behind) does not paint the gap.
    if (!m_bFirstPaintStep && (hit.m_vPoint - m_vecPreviousPaintPoint).Length() >= fRadius)
        return true;
    const float afColor[4] = {m_afSetColor[0], m_afSetColor[1], m_afSetColor[2], 1.0f};
    const float fStrength = bInvert ? -m_fPaintBrushStrength : m_fPaintBrushStrength;
    // The second radius shrinks as falloff grows: falloff 0.2 with radius 1 gives 0.8 * 0.95 =
    // 0.76. A negative strength is how inverted painting reaches the node.
    pNode->PaintVertexColorStroke(hit, m_fPaintBrushSize, m_fPaintBrushFalloff, fRadius,
                                  (1.0f - m_fPaintBrushFalloff) * fRadius * 0.95f, fStrength, m_fSetValue, afColor,
                                  m_nChannelMask, m_nPaintLayer, m_nStrokeAction);
    m_vecPreviousPaintPoint = hit.m_vPoint;
    m_bFirstPaintStep = false;
    return true;
}

// Finds where the freehand stroke crosses the node's projected spine and trims there. Both are
// treated as 2D polylines, and afParameters must supply a spine parameter for each projected
// point. Returns false when they do not cross, leaving the node alone.
bool CNodeManipulator::TrimAtStroke(CNode* pNode, const std::vector<SVector3>& aProjected,
                                    const std::vector<float>& afParameters)
{
    if (pNode == nullptr || !pNode->IsActiveInHierarchy(false) || aProjected.size() < 2 ||
        afParameters.size() < aProjected.size())
        return false;
    float fBest = -1.0f;
    for (std::size_t i = 1; i < aProjected.size(); ++i)
    {
        const SVector3& a = aProjected[i - 1];
        const SVector3& b = aProjected[i];
        const float fSegment = std::hypot(b.x - a.x, b.y - a.y);
        // Skips coincident points, whose zero length would be a divisor below; written as a
        // negated test, it also rejects a NaN length.
        if (!(fSegment > 0.0f))
            continue;
        for (std::size_t k = 0; k + 1 < m_aStrokePoints.size(); ++k)
        {
            const std::array<float, 2>& c = m_aStrokePoints[k];
            const std::array<float, 2>& d = m_aStrokePoints[k + 1];
            const float r0 = b.x - a.x;
            const float r1 = b.y - a.y;
            const float s0 = d[0] - c[0];
            const float s1 = d[1] - c[1];
            const float fDenominator = r0 * s1 - r1 * s0;
            // Parallel segments have no single crossing point.
            if (fDenominator == 0.0f)
                continue;
            // Solves for the crossing of the two endless lines; the bounds checks below then
            // confirm it lies within both segments. Spine (0, 0) to (10, 0) and stroke (3, -5) to
            // (5, 5) give a denominator of 100, t = (30 + 10) / 100 = 0.4 and the crossing (4, 0).
            const float t = ((c[0] - a.x) * s1 - (c[1] - a.y) * s0) / fDenominator;
            const float x = a.x + r0 * t;
            const float y = a.y + r1 * t;
            const bool bInSpine = x >= std::min(a.x, b.x) && x <= std::max(a.x, b.x) && y >= std::min(a.y, b.y) &&
                                  y <= std::max(a.y, b.y);
            const bool bInStroke = x >= std::min(c[0], d[0]) && x <= std::max(c[0], d[0]) &&
                                   y >= std::min(c[1], d[1]) && y <= std::max(c[1], d[1]);
            if (!bInSpine || !bInStroke)
                continue;
            const float fAlong = std::hypot(x - a.x, y - a.y) / fSegment;
            // Interpolates the spine parameter at the crossing: 0.4 of the way between 0.5 and 0.6
            // is 0.54. When the stroke crosses several times, the highest parameter wins.
            fBest = std::max(fBest, afParameters[i - 1] + fAlong * (afParameters[i] - afParameters[i - 1]));
        }
    }
    if (fBest < 0.0f)
        return false;
    ZelSysApp* pApp = ZelSysApp::Get();
    const bool bUntrim = pApp != nullptr && pApp->IsShiftDown();
    // Holding shift passes mode 5 in place of the configured trim mode.
    pNode->Trim(fBest, bUntrim ? 5 : m_nTrimMode, -1.0f, m_nTrimMinimumLevel);
    DragsRedraw();
    return true;
}

// Rebuilds the listed handles for the current mode and returns whether there are any. Clearing the
// list invalidates pointers into it, so the hovered handle is copied first and matched against the
// new list at the end.
bool CNodeManipulator::Attach(const std::vector<ZelDisplayObject*>& apObjects, int nX, int nY,
                              const SCameraView& view)
{
    CNode* pNode = GetEditedNode();
    // The press itself refreshes the manipulator: a listed handle under the pointer is found again
    // in the rebuilt list, or its drag would fall through to navigation.
    std::vector<SManipulatorHandle>& aListed = m_nodeHandles.m_aHandles;
    // Tells a listed handle from a built-in one by checking whether the pointer lies inside the
    // list's storage; the index and copy below are taken only in that case.
    const bool bListedHover = !aListed.empty() && m_pHoveredHandle >= aListed.data() &&
                              m_pHoveredHandle < aListed.data() + aListed.size();
    const SManipulatorHandle hovered = bListedHover ? *m_pHoveredHandle : SManipulatorHandle();
    const std::size_t nHoveredIndex = bListedHover ? std::size_t(m_pHoveredHandle - aListed.data()) : 0;
    // Only kinds 0 and 2 let node editing drive the node's own values through its handles.
    bool bHandlesAllowed = true;
    if (pNode != nullptr)
    {
        const int nKind = pNode->GetManipulatorKind();
        bHandlesAllowed = nKind == 0 || nKind == 2;
        // The move handle edits only what every node type places itself by, so its drag goes on.
        const bool bMoving = m_pHoveredHandle != nullptr && m_pHoveredHandle->m_nBuiltInBit == knBitMoveRotate;
        if (!bHandlesAllowed && !bMoving)
        {
            m_bDragging = false;
            m_pHoveredHandle = nullptr;
            m_nodeHandles.m_aHandles.clear();
        }
    }
    if (m_nMode == knModeNode)
    {
        // Must come before the clear: a built-in handle lives outside the list and stays hovered,
        // while a pointer to a listed one would dangle.
        m_pHoveredHandle = m_pHoveredHandle != nullptr && IsBuiltIn(*m_pHoveredHandle) ? m_pHoveredHandle : nullptr;
        m_nodeHandles.m_aHandles.clear();
        std::vector<ZelDisplayObject*> apList = apObjects;
        if (apList.empty() && pNode != nullptr)
            apList.push_back(pNode);
        // The first object decides: if it is not a node, no handles are made, even if nodes follow
        // it. Later objects that are not nodes are just skipped.
        if (bHandlesAllowed && !apList.empty() && dynamic_cast<CNode*>(apList.front()) != nullptr)
            for (ZelDisplayObject* pObject : apList)
                if (auto* pListed = dynamic_cast<CNode*>(pObject))
                    pListed->CreateManipulators(m_nodeHandles);
    }
    else if (m_nMode == knModeFreehand && m_nTool == knToolVertexEdit)
    {
        EnsureVertexEditData();
    }
    else if (m_nMode == knModeFreehand && m_nTool == knToolPaint && pNode != nullptr)
    {
        m_pLastPaintedNode = pNode;
        // When the pointer is not over a paintable spot, the brush is placed at the node's start
        // with the node's radius as scale, and its handles are enabled, so they have a position to
        // be shown at.
        if (!UpdateBrushCursor(nX, nY, view))
        {
            m_vecBrushHit = pNode->GetStartPosition();
            m_fBrushScale = pNode->GetRadius();
            m_bBrushHitValid = true;
            for (const SManipulatorHandle& handle : m_aPaintHandles)
                GetScreenRecord(handle).m_bEnabled = true;
        }
    }
    else if (m_nMode == knModeNone)
    {
        m_pHoveredHandle = m_pHoveredHandle != nullptr && IsBuiltIn(*m_pHoveredHandle) ? m_pHoveredHandle : nullptr;
        m_nodeHandles.m_aHandles.clear();
        if (pNode != nullptr)
            pNode->CreateManipulators(m_nodeHandles);
    }
    if (bListedHover && m_pHoveredHandle == nullptr && (m_nMode == knModeNode || m_nMode == knModeNone))
    {
        // The old index is tried first, because several handles could describe the same edit; only
        // if that fails is the first match in the list taken.
        if (nHoveredIndex < aListed.size() && DragsSameEdit(aListed[nHoveredIndex], hovered))
            m_pHoveredHandle = &aListed[nHoveredIndex];
        for (std::size_t i = 0; i < aListed.size() && m_pHoveredHandle == nullptr; ++i)
            if (DragsSameEdit(aListed[i], hovered))
                m_pHoveredHandle = &aListed[i];
    }
    // Sized once the list is final: 11 records plus one for each listed handle.
    m_aScreenRecords.resize(11 + m_nodeHandles.m_aHandles.size());
    return !m_nodeHandles.m_aHandles.empty();
}

void CNodeManipulator::Attach()
{
    // Reattaches with the mouse position and view remembered from earlier input. The empty object
    // list makes node mode fall back to the edited node.
    Attach({}, m_nMouseX, m_nMouseY, m_view);
}
