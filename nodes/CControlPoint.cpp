/*
 * Implements the draggable points of a hand-drawn branch and the two handles that shape the curve
 * at each point. All three kinds are the same class, told apart by m_nKind and joined by links,
 * while m_pNext and m_pPrevious chain neighbours along the drawing. A move arrives through
 * InvalidateTransform, is filtered in OnTransformChanged, may move the opposite handle, and ends
 * as an offset stored in the node. Because moving one object can trigger another, one-shot flags
 * stop a placement or a mirrored move from being taken for a drag.
 */
#include "nodes/CControlPoint.h"

#include "framework/SMatrix4x4.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"
#include "nodes/CNode.h"
#include "mesh/SRayHit.h"

#include <QList>
#include <QStringList>

#include <cmath>

namespace
{
// Indexed by EAction, so the order has to follow that enumeration and not the order shown to the
// user.
constexpr const char* kapActionKeys[] = {
    "Select:Next",
    "Select:Previous",
    "Select:To end (Alt + click)",
    "Add Control Point:After",
    "Add Control Point:Before",
    "Select:Grow",
    "Select:Shrink",
    "Settings:Edit global properties",
    "Tools:Fit to mesh",
    "Tools:Smooth",
    "Tools:Align",
    "Select:All",
};

// Matched by name in OnPropertyAction, because this property is not among the actions made here.
const QString kstrResetTranslation = QStringLiteral("Transform:Translation:Reset translation");

CTreeModel* ModelOf(const CNode* pNode)
{
    // Returns null when the node, its generator or the model is absent, so callers test just one
    // pointer.
    const CGenerator* pGenerator = pNode != nullptr ? pNode->GetGenerator() : nullptr;
    return pGenerator != nullptr ? pGenerator->GetModel() : nullptr;
}

void RefreshPropertyBar()
{
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestPropertyBarRefresh(true, false);
}

void NotifySelection()
{
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->SelectionChanged(false);
}

} // namespace

CControlPoint::CControlPoint()
{
    m_pStyleProperty = CreateProperty(QStringLiteral("Settings:Style"), PT_INTEGER, 0);
    // Labels and values are paired by position, so both lists must keep the same order.
    if (m_pStyleProperty != nullptr)
        m_pStyleProperty->SetEnumeration({QStringLiteral("Corner"), QStringLiteral("Linear"), QStringLiteral("Smooth")},
                                         {knCorner, knLinear, knSmooth});
    // The property bar shows them in the order they are made.
    const EAction aeOrder[] = {A_EDIT_GLOBAL, A_SELECT_NEXT, A_SELECT_PREVIOUS, A_SELECT_TO_END,
                               A_GROW,        A_SHRINK,      A_SELECT_ALL,      A_ADD_AFTER,
                               A_ADD_BEFORE,  A_SMOOTH,      A_ALIGN,           A_FIT_TO_MESH};
    for (EAction eAction : aeOrder)
        m_apActions[eAction] = CreateProperty(QString::fromLatin1(kapActionKeys[eAction]), PT_BOOLEAN, 0);
    CreateTransformProperties(true, true, true);
}

CControlPoint::~CControlPoint() = default;

SGUID CControlPoint::GetClassId() const
{
    return SGUID{0x5ce6ffcc, 0x9f1e, 0x4a6d, {0xbc, 0xee, 0x7f, 0x8f, 0xcd, 0xa1, 0x3c, 0x2f}};
}

QString CControlPoint::GetTypeKey() const
{
    return QStringLiteral("Control Point");
}

bool CControlPoint::Supports3DRendering() const { return true; }

bool CControlPoint::CountsForBounds() const { return false; }

CControlPoint* CControlPoint::GetOwner() const
{
    // Links read differently by kind. A point's first link is its in-handle and its second the
    // out-handle; an out-handle finds its point in the first link, an in-handle in the second.
    switch (m_nKind)
    {
    case knControlPoint:
        return const_cast<CControlPoint*>(this);
    case knOutHandle:
        return m_pFirstLink;
    case knInHandle:
        return m_pSecondLink;
    default:
        return nullptr;
    }
}

SVector3 CControlPoint::GetPosition()
{
    return GetTranslation();
}

void CControlPoint::MoveTo(const SVector3& vecPosition)
{
    SetTranslation(vecPosition);
}

// ---- Placement ----

void CControlPoint::SetFrame(const SMatrix3x3& matStart, const SMatrix3x3& matPlacement)
{
    // The inverse is worked out once here, since OnTransformChanged needs it for every move to
    // turn a world offset into the frame of the drawing.
    m_matStart = matStart;
    m_matPlacement = matPlacement;
    m_matPlacementInverse = matPlacement;
    m_matPlacementInverse.Invert();
}

void CControlPoint::Attach(const SVector3& vecEntry, const SVector3& vecPlaced, const SVector3& vecOrigin)
{
    // The origin kept here is what later moves are measured from, and where a reset of the
    // translation returns to.
    m_vecEntryPosition = vecEntry;
    m_vecPlacedPosition = vecPlaced;
    m_vecOrigin = vecOrigin;
    // Placing the object is no drag: nothing may reach the node.
    m_bTransformSuppressed = true;
    SetTranslation(vecPlaced);
    // The first report of a change uses the flag up, so it is set again before the matrix is
    // evaluated.
    m_bTransformSuppressed = true;
    SMatrix4x4 matLocal;
    GetMatrix(matLocal);
    // Cleared by hand in case no report came; otherwise the user's first real drag would be
    // swallowed.
    m_bTransformSuppressed = false;
}

void CControlPoint::SetStyle(int nStyle)
{
    if (m_pStyleProperty != nullptr)
        m_pStyleProperty->SetInt(nStyle);
}

int CControlPoint::GetStyle()
{
    // Without a style property the point behaves as a corner, whose handles move independently.
    return m_pStyleProperty != nullptr ? int(m_pStyleProperty->GetValue().GetInt()) : knCorner;
}

// ---- Selection ----

bool CControlPoint::IsOwnerSelected()
{
    if (m_nKind == knControlPoint)
        return IsSelected();
    // A handle counts as selected with its point, so the point's tools stay visible while a handle
    // is being worked on.
    if (m_nKind == knInHandle || m_nKind == knOutHandle)
    {
        const CControlPoint* pOwner = GetOwner();
        return pOwner != nullptr && pOwner->IsSelected();
    }
    ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>INTERNAL ERROR: Invalid control point style.\n");
    return false;
}

bool CControlPoint::IsOnlySelectedControlPoint() const
{
    CTreeModel* pModel = ModelOf(m_pNode);
    return pModel != nullptr && pModel->CountSelectedControlPoints() == 1;
}

// Selecting a point also selects its handles and gives them its style. The handles are of another
// kind, so the call goes no deeper. The handles must be selected for MirrorHandle to act on them.
void CControlPoint::SetSelected(bool bSelected)
{
    ZelDisplayObject::SetSelected(bSelected);
    ZelSysApp* pApp = ZelSysApp::Get();
    if (m_nKind == knControlPoint)
    {
        const int nStyle = GetStyle();
        for (CControlPoint* pHandle : {m_pFirstLink, m_pSecondLink})
        {
            if (pHandle == nullptr)
                continue;
            pHandle->SetSelected(bSelected);
            pHandle->SetStyle(nStyle);
        }
        // With Alt held, the selection extends from this point to the end of the chain.
        if (bSelected && pApp != nullptr && pApp->IsAltDown())
            SelectForward(false, true);
    }
    // Leaving a point ends an edit: the next refit bakes the dragged polygon.
    if (!IsSelected() && m_pNode != nullptr)
        m_pNode->LockHandDrawn();
    EnableActions();
    if (bSelected && pApp != nullptr)
        pApp->SetManipulatorMode(1);
}

void CControlPoint::EnableActions()
{
    // Stepping and inserting need one clear starting point, so these actions are off while several
    // points are selected. A handle keeps them enabled.
    const bool bEnabled = m_nKind != knControlPoint || IsOnlySelectedControlPoint();
    for (EAction eAction : {A_SELECT_NEXT, A_SELECT_PREVIOUS, A_ADD_AFTER, A_ADD_BEFORE})
    {
        if (m_apActions[eAction] != nullptr)
            m_apActions[eAction]->SetEnabled(bEnabled);
    }
}

void CControlPoint::SelectForward(bool bDeselectCurrent, bool bExtend)
{
    // A single step is allowed only from the sole selected point; extending a selection has no
    // such condition.
    if (!bExtend && !IsOnlySelectedControlPoint())
        return;
    // Starts with this object's neighbour and does not select this object itself. In a chain A, B,
    // C, D, a call on B with bExtend adds C and D, while a single step selects just C.
    for (CControlPoint* pCurrent = this; pCurrent->m_pNext != nullptr; pCurrent = pCurrent->m_pNext)
    {
        if (bDeselectCurrent)
            pCurrent->SetSelected(false);
        pCurrent->m_pNext->SetSelected(true);
        RefreshPropertyBar();
        if (!bExtend)
        {
            // Only a single step announces the selection from here; a caller that extends has to
            // do so itself where it is needed.
            NotifySelection();
            return;
        }
    }
}

void CControlPoint::SelectBackward(bool bDeselectCurrent, bool bExtend)
{
    if (!bExtend && !IsOnlySelectedControlPoint())
        return;
    // The mirror of SelectForward, with the same conditions, walking toward the first point.
    for (CControlPoint* pCurrent = this; pCurrent->m_pPrevious != nullptr; pCurrent = pCurrent->m_pPrevious)
    {
        if (bDeselectCurrent)
            pCurrent->SetSelected(false);
        pCurrent->m_pPrevious->SetSelected(true);
        RefreshPropertyBar();
        if (!bExtend)
        {
            NotifySelection();
            return;
        }
    }
}

// ---- Properties ----

void CControlPoint::Update()
{
    // Read before the base class updates, so that its handling of the property cannot affect the
    // answer.
    const bool bStyleChanged = m_pStyleProperty != nullptr && m_pStyleProperty->IsChanged();
    ZelDisplayObject::Update();
    if (bStyleChanged && m_nKind == knControlPoint && m_pNode != nullptr)
    {
        const int nStyle = GetStyle();
        // The node keeps the style by entry, so the drawn curve follows the change made in the
        // property bar.
        m_pNode->SetHandDrawnControlPointStyle(m_nEntry, nStyle);
        // The first point has no in-handle; its out-handle follows the new style instead.
        if (CControlPoint* pHandle = m_pFirstLink != nullptr ? m_pFirstLink : m_pSecondLink)
        {
            // One handle is enough: MirrorHandle places the opposite one according to the point's
            // style.
            pHandle->SetStyle(nStyle);
            pHandle->MirrorHandle();
        }
    }
    EnableActions();
}

int CControlPoint::FindAction(const ZelProperty* pProperty) const
{
    for (int i = 0; i < A_COUNT; ++i)
    {
        // The null test matters because an action whose property could not be created is stored as
        // null and would otherwise match.
        if (pProperty != nullptr && m_apActions[std::size_t(i)] == pProperty)
            return i;
    }
    return -1;
}

bool CControlPoint::IsActionProperty(ZelProperty* pProperty)
{
    return FindAction(pProperty) >= 0 || ZelDisplayObject::IsActionProperty(pProperty);
}

bool CControlPoint::FilterProperty(ZelProperty* pProperty)
{
    if (pProperty == nullptr)
        return false;
    const int nAction = FindAction(pProperty);
    // The style and the tools that work on a point are shown only while the point itself is
    // selected, also when a handle is asked.
    if (pProperty == m_pStyleProperty || nAction == A_SELECT_NEXT || nAction == A_SELECT_PREVIOUS ||
        nAction == A_SELECT_TO_END || nAction == A_SMOOTH || nAction == A_ALIGN || nAction == A_ADD_AFTER ||
        nAction == A_ADD_BEFORE)
        return IsOwnerSelected();
    const QString strName = pProperty->GetName();
    // Points have a position but no size to edit, so the scale properties made with the transform
    // stay hidden.
    if (strName.contains(QStringLiteral("Scale:")))
        return false;
    // The first point may be fixed in place; its translation is then hidden as well.
    if (strName.startsWith(QStringLiteral("Transform:Translation:")) && !IsTransformEditable())
        return false;
    return true;
}

bool CControlPoint::IsPropertyShown(ZelProperty* pProperty)
{
    return FilterProperty(pProperty);
}

void CControlPoint::QueueInsertion(int nAfterEntry)
{
    if (m_pNode == nullptr)
        return;
    // The point is not created here: the request waits in the model, and the node is marked for a
    // rebuild.
    if (CTreeModel* pModel = ModelOf(m_pNode))
        pModel->QueueControlPointInsertion(m_pNode, nAfterEntry);
    m_pNode->Invalidate();
}

void CControlPoint::OnPropertyAction(ZelProperty* pProperty)
{
    const int nAction = FindAction(pProperty);
    ZelSysApp* pApp = ZelSysApp::Get();
    switch (nAction)
    {
    case A_SELECT_NEXT:
    case A_SELECT_PREVIOUS:
    {
        CControlPoint* pNeighbour = nAction == A_SELECT_NEXT ? m_pNext : m_pPrevious;
        if (pNeighbour == nullptr || !IsOnlySelectedControlPoint())
            break;
        // Cleared before the neighbour is selected, so a plain step leaves one point selected and
        // the single-point actions stay available.
        SetSelected(false);
        if (m_nKind == knControlPoint)
        {
            pNeighbour->SetSelected(true);
            RefreshPropertyBar();
            NotifySelection();
        }
        break;
    }
    case A_SELECT_TO_END:
        if (m_pNext != nullptr)
        {
            // This point keeps its selection; the walk then starts at the neighbour and runs to
            // the end.
            m_pNext->SetSelected(true);
            RefreshPropertyBar();
            m_pNext->SelectForward(false, true);
        }
        break;
    case A_SELECT_ALL:
        if (m_pNext != nullptr)
        {
            // Walks outward in both directions from this point, so it works from any place in the
            // chain. The change is announced once, after both walks.
            m_pNext->SetSelected(true);
            m_pNext->SelectForward(false, true);
        }
        if (m_pPrevious != nullptr)
        {
            m_pPrevious->SetSelected(true);
            m_pPrevious->SelectBackward(false, true);
        }
        NotifySelection();
        break;
    case A_GROW:
    case A_SHRINK:
        if (CTreeModel* pModel = ModelOf(m_pNode))
            pModel->RequestControlPointSelectionChange(nAction == A_GROW);
        break;
    case A_ADD_AFTER:
        if (m_nKind == knControlPoint && IsOnlySelectedControlPoint())
            QueueInsertion(m_nEntry);
        break;
    case A_ADD_BEFORE:
        // Points lie three entries apart, with two handles between them, so inserting before entry
        // 6 means inserting after entry 3. The first point has entry 0 and nothing before it.
        if (m_nKind == knControlPoint && m_nEntry > 2)
            QueueInsertion(m_nEntry - 3);
        break;
    case A_SMOOTH:
        SmoothHandles();
        break;
    case A_ALIGN:
        AlignHandles();
        break;
    case A_FIT_TO_MESH:
        FitToMesh();
        break;
    case A_EDIT_GLOBAL:
        if (pApp != nullptr)
        {
            pApp->ShowWindowProperties();
            pApp->ShowPropertyGroup(QStringLiteral("Hand Drawing"));
        }
        break;
    default:
        // Goes through MoveTo like any other move, and at the origin the offset handed to the node
        // becomes zero.
        if (pProperty != nullptr && pProperty->GetName() == kstrResetTranslation)
            MoveTo(m_vecOrigin);
        else
            ZelDisplayObject::OnPropertyAction(pProperty);
        break;
    }
    // An action may have changed how many points are selected, which decides whether the stepping
    // actions are enabled.
    EnableActions();
}

// ---- Handle tools ----

void CControlPoint::MirrorHandle()
{
    // Set by the opposite handle just before it moved this one. Without it the two handles would
    // go on mirroring each other.
    if (m_bMirrorSuppressed)
    {
        m_bMirrorSuppressed = false;
        return;
    }
    // Only a selected handle leads. An unselected one that is moved by other code does not pull
    // its partner along.
    if (m_nKind == knControlPoint || !IsSelected())
        return;
    CControlPoint* pOwner = GetOwner();
    if (pOwner == nullptr)
        return;
    const int nStyle = pOwner->GetStyle();
    // In the corner style the two handles are independent.
    if (nStyle != knLinear && nStyle != knSmooth)
        return;
    CControlPoint* pOther = m_nKind == knOutHandle ? pOwner->GetInHandle() : pOwner->GetOutHandle();
    if (pOther == nullptr)
        return;
    const SVector3 vecPoint = pOwner->GetPosition();
    const SVector3 vecHandle = GetPosition();
    // Points from the handle through its point, which is the side where the partner belongs.
    const SVector3 vecDirection = (vecPoint - vecHandle).Normalized();
    // Linear keeps the partner's own length, smooth copies the length of the moved handle. With
    // the point at 0, the handle at z -2 and a partner 5 long, the partner lands at z 5 when
    // linear and at z 2 when smooth.
    const float fLength =
        nStyle == knLinear ? (pOther->GetPosition() - vecPoint).Length() : (vecHandle - vecPoint).Length();
    // Has to be set before the move, because the move itself leads into the partner's
    // MirrorHandle.
    pOther->m_bMirrorSuppressed = true;
    pOther->MoveTo(vecPoint + vecDirection * fLength);
}

void CControlPoint::ScaleHandles(float fAmount)
{
    if (m_nKind != knControlPoint)
        return;
    const SVector3 vecPoint = GetPosition();
    for (CControlPoint* pHandle : {m_pFirstLink, m_pSecondLink})
    {
        // Each unit changes the length by a tenth: 5 makes the handles half as long again, and -10
        // pulls them onto the point.
        if (pHandle != nullptr)
            pHandle->MoveTo(vecPoint + (pHandle->GetPosition() - vecPoint) * (1.0f + 0.1f * fAmount));
    }
}

// Turns both handles parallel to the line between them and gives each half its length. With the
// point at (0, 0, 1) and handles at (-2, 0, 0) and (4, 0, 0), they move to (-3, 0, 1) and (3, 0,
// 1).
void CControlPoint::SmoothHandles()
{
    CControlPoint* pIn = GetInHandle();
    CControlPoint* pOut = GetOutHandle();
    // A point at the end of the drawing may lack one handle, and then there is no span to smooth.
    if (pIn == nullptr || pOut == nullptr)
        return;
    const SVector3 vecPoint = GetPosition();
    const SVector3 vecSpan = pOut->GetPosition() - pIn->GetPosition();
    const float fSpan = vecSpan.Length();
    // Handles in the same place define no direction, so they stay where they are.
    if (fSpan <= 0.0f)
        return;
    const SVector3 vecUnit = vecSpan / fSpan;
    pIn->MoveTo(vecPoint - vecUnit * (0.5f * fSpan));
    pOut->MoveTo(vecPoint + vecUnit * (0.5f * fSpan));
}

// Aims each handle straight at the neighbouring point on its side and keeps its length. At an end
// of the chain the side without a neighbour is left as it is.
void CControlPoint::AlignHandles()
{
    if (m_nKind != knControlPoint)
        return;
    const SVector3 vecPoint = GetPosition();
    const auto align = [&vecPoint](CControlPoint* pHandle, CControlPoint* pNeighbour) {
        if (pHandle == nullptr || pNeighbour == nullptr)
            return;
        const float fLength = (vecPoint - pHandle->GetPosition()).Length();
        pHandle->MoveTo(vecPoint + (pNeighbour->GetPosition() - vecPoint).Normalized() * fLength);
    };
    align(GetOutHandle(), m_pNext);
    align(GetInHandle(), m_pPrevious);
}

void CControlPoint::FitToMesh()
{
    // The node type decides whether and how a point fits into the mesh it grows along; the rays
    // fan out across the drawn curve at this point.
    if (m_pNode == nullptr || m_nKind != knControlPoint)
        return;
    const SVector3 vecPoint = GetPosition();
    SVector3 vecAlong;
    // With both neighbours the two differences add up to the line from the previous point to the
    // next; at an end of the chain only one remains.
    if (m_pNext != nullptr)
        vecAlong += m_pNext->GetPosition() - vecPoint;
    if (m_pPrevious != nullptr)
        vecAlong += vecPoint - m_pPrevious->GetPosition();
    // A lone point, or neighbours that cancel out, gives no direction, so the vertical axis stands
    // in.
    if (vecAlong.Normalize() == 0.0f)
        vecAlong = SVector3(0.0f, 0.0f, 1.0f);
    // The helper axis must not be nearly parallel to the curve, or the cross product would almost
    // vanish. Z serves until the direction is steeper than 0.9, then X takes over.
    SVector3 vecSide = std::fabs(vecAlong.z) < 0.9f ? SVector3(0.0f, 0.0f, 1.0f).Cross(vecAlong)
                                                    : SVector3(1.0f, 0.0f, 0.0f).Cross(vecAlong);
    vecSide.Normalize();
    SMatrix3x3 matFrame;
    matFrame.SetRow(0, vecSide);
    matFrame.SetRow(1, vecAlong.Cross(vecSide));
    matFrame.SetRow(2, vecAlong);
    SVector3 vecFitted = vecPoint;
    // The point moves only when the node reports a fit, and then through MoveTo, so the node
    // learns of it like any other move.
    if (m_pNode->FitPointToMesh(vecFitted, matFrame, -1.0f))
        MoveTo(vecFitted);
}

// ---- Dragging ----

bool CControlPoint::IsTransformEditable() const
{
    // Entry 0 is the start of the drawing and can be edited only while the node's hand-drawn lock
    // is set.
    if (m_nEntry > 0)
        return true;
    return m_pNode != nullptr && m_pNode->GetHandDrawnLock();
}

bool CControlPoint::AcceptsManipulation() const
{
    if (m_nKind == knControlPoint)
        return true;
    // A selected point carries its handles along; they are not dragged on their own then.
    const CControlPoint* pOwner = GetOwner();
    return pOwner == nullptr || !pOwner->IsSelected();
}

void CControlPoint::BeforeManipulation()
{
    // DropOnObject measures from here how far the handles have to follow.
    m_vecDragStart = GetPosition();
}

void CControlPoint::InvalidateTransform(bool bFromAncestor)
{
    ZelDisplayObject::InvalidateTransform(bFromAncestor);
    // A change that comes from an ancestor moves the whole drawing and is no edit of this point,
    // so the node is not told.
    if (!bFromAncestor)
        OnTransformChanged();
}

void CControlPoint::OnTransformChanged()
{
    if (m_pNode == nullptr)
        return;
    // Used up by one report, so a suppressed placement hides a single change and not the next
    // drag.
    if (m_bTransformSuppressed)
    {
        m_bTransformSuppressed = false;
        return;
    }
    const SVector3 vecPosition = GetPosition();
    if (m_nEntry != 0)
    {
        CControlPoint* pLink = m_pFirstLink != nullptr ? m_pFirstLink : m_pSecondLink;
        // Relative to the handle's length, so neither tiny nor huge trees ignore real moves.
        const float fTolerance = pLink != nullptr ? 1e-7f * (pLink->GetPosition() - vecPosition).Length() : 0.001f;
        // Compared with the last accepted position, which is not updated for ignored moves. Many
        // tiny moves in one direction therefore add up and pass in the end.
        const SVector3 vecDelta = vecPosition - m_vecLastPosition;
        // A handle lying exactly on its point gives tolerance 0, where just an identical position
        // counts as unmoved. A link 10 long gives 1e-6.
        const bool bUnmoved = fTolerance == 0.0f ? vecPosition == m_vecLastPosition
                                                 : std::fabs(vecDelta.x) <= fTolerance &&
                                                       std::fabs(vecDelta.y) <= fTolerance &&
                                                       std::fabs(vecDelta.z) <= fTolerance;
        if (bUnmoved)
            return;
        m_vecLastPosition = vecPosition;
        // Stored relative to the origin and in the frame of the placement, so the drawing keeps
        // its shape when the branch is placed elsewhere.
        const SVector3 vecOffset = m_matPlacementInverse.Transform(vecPosition - m_vecOrigin);
        MirrorHandle();
        m_pNode->MoveHandDrawnControlPoint(m_nEntry, vecOffset);
        // The first accepted move of a newly listed point is stored without starting a rebuild;
        // the flag is then cleared and later moves do start one.
        if (!m_bNewlyListed)
        {
            m_pNode->Invalidate();
            // A branch that takes part in subdivision also shapes the shared cage, so its
            // generator's cage is invalidated too.
            if (m_pNode->IsSubdivisionParticipant())
            {
                if (CTreeModel* pModel = ModelOf(m_pNode))
                    pModel->InvalidateCageGenerators(m_pNode->GetGenerator());
            }
        }
        m_bNewlyListed = false;
        return;
    }

    m_vecLastPosition = vecPosition;
    CNode* pParent = m_pNode->GetParentNode();
    // Without a parent there is no surface for the start to slide along, so the move goes no
    // further than the remembered position.
    if (pParent == nullptr)
        return;
    float fAlong = 0.0f;
    // The start point slides the branch along its parent: its position becomes a distance along
    // the parent and then the new start percent. A parent without surface coordinates gives 0.
    if (pParent->HasSurfaceCoordinates())
    {
        float fAngle = 0.0f;
        int nKind = 0;
        pParent->GetSurfaceCoordinates(vecPosition, fAlong, fAngle, nKind, SVector3(), SVector3(), SVector3());
    }
    m_pNode->SetAbsoluteStartPercent(fAlong);
    m_pNode->SetStartPercents(fAlong);
    m_pNode->MoveHandDrawnStart(vecPosition);
}

void CControlPoint::DropOnObject(const SVector3& vecRayStart, const SVector3& vecRayEnd, ZelDisplayObject* pTarget)
{
    // The cast below is valid only for nodes, so other display objects are turned away first.
    if (pTarget == nullptr || !pTarget->IsNode())
        return;
    auto* pNode = static_cast<CNode*>(pTarget);
    // The mesh is refreshed before the ray is cast, so the hit belongs to the node's current
    // shape.
    pNode->UpdateRayCastMesh();
    SRayHit hit;
    // The ray is cast from its far end back toward its start. A miss leaves the point where it is.
    if (!pNode->CastRay(vecRayEnd, -(vecRayEnd - vecRayStart).Normalized(), hit))
        return;
    // Goes halfway to the hit, so repeated calls close in on the surface: a gap of 8 becomes 4,
    // then 2.
    const SVector3 vecPosition = (GetPosition() + hit.m_vPoint) * 0.5f;
    MoveTo(vecPosition);
    // A handle moves alone; only a point has handles to take along.
    if (m_nKind != knControlPoint)
        return;
    const SVector3 vecMoved = vecPosition - m_vecDragStart;
    for (CControlPoint* pHandle : {m_pFirstLink, m_pSecondLink})
    {
        if (pHandle != nullptr)
            pHandle->MoveTo(pHandle->GetPosition() + vecMoved);
    }
}
