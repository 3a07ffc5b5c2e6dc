/*
 * Turns moves of a viewport handle into edits of a node's anchor offset, axis and angle.
 * CopyFromNode takes a snapshot of the node's position, placement frame and offset and stands the
 * handle there; InvalidateTransform measures later moves against that snapshot and writes the
 * result into the node's properties. MoveToPoint and AimAtPoint bypass the snapshot and work from
 * the node's present position and frame. Attach has to come first, since without a node the edits
 * go nowhere. Once the properties are written, the node is told through InvalidateForAnchor.
 */
#include "scene/helpers/CAnchor.h"

#include "framework/FrameAlignment.h"
#include "framework/SMatrix4x4.h"
#include "framework/ZelDisplaySystem.h"
#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "scene/helpers/IAnchorSubject.h"

#include <cmath>
#include <cstring>

namespace
{

const char* const kaszAnchorOffsetKeys[3] = {"Common:Anchor:X", "Common:Anchor:Y", "Common:Anchor:Z"};
const char* const kaszAnchorAxisKeys[3] = {"Common:Anchor:Axis X", "Common:Anchor:Axis Y", "Common:Anchor:Axis Z"};

// A·B with rows as row vectors: first A, then B.
SMatrix3x3 AnchorMultiply(const SMatrix3x3& matA, const SMatrix3x3& matB)
{
    SMatrix3x3 matResult;
    for (int nRow = 0; nRow < 3; ++nRow)
        matResult.SetRow(nRow, matB.Transform(matA.GetRow(nRow)));
    return matResult;
}

// A singular frame is used as it is.
SMatrix3x3 AnchorInverse(const SMatrix3x3& matFrame)
{
    SMatrix3x3 matInverse = matFrame;
    matInverse.Invert();
    return matInverse;
}

// Rounding noise in an axis would show as stray digits in the property bar.
void ZeroTinyAnchorComponents(SVector3& vecAxis)
{
    for (int i = 0; i < 3; ++i)
    {
        if (std::fabs(vecAxis[i]) < 1e-7f)
            vecAxis[i] = 0.0f;
    }
}

// Answers null for a missing node, container or property alike, so callers need one test and
// simply pass over a key the node lacks.
ZelProperty* FindAnchorProperty(IAnchorSubject* pNode, const char* pKey)
{
    ZelPropertyContainer* pProperties = pNode != nullptr ? pNode->GetAnchorProperties() : nullptr;
    return pProperties != nullptr ? pProperties->FindProperty(QLatin1String(pKey)) : nullptr;
}

// Without an application the view counts as looking down -Z, and AlignWithLookVector then aims the
// handle at +Z.
SVector3 AnchorViewDirection()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    const std::array<float, 3> afDirection =
        pApp != nullptr ? pApp->GetViewDirection() : std::array<float, 3>{0.0f, 0.0f, -1.0f};
    return SVector3(afDirection[0], afDirection[1], afDirection[2]);
}

} // namespace

CAnchor::CAnchor(void* pOwner) : m_pOwner(pOwner)
{
    SetName(QStringLiteral("Anchor"));
    m_pAlignAction = CreateProperty(QStringLiteral("Tools:Align with look vector"), PT_BOOLEAN, 1);
    CreateTransformProperties(true, true, false);
    if (ZelSysApp* pApp = ZelSysApp::Get())
        m_guidID = pApp->CreateGUID();
    SetBoundingBox(SBox(SVector3(1.0f, 1.0f, 1.0f), SVector3(-1.0f, -1.0f, -1.0f)));
}

CAnchor::~CAnchor() = default;

SGUID CAnchor::GetClassId() const
{
    static const std::uint64_t s_auWords[2] = {0x4ba9b2c9d2b39af1ull, 0xf2987ef2d5e3ddb5ull};
    SGUID guid;
    std::memcpy(&guid, s_auWords, sizeof(guid));
    return guid;
}

QString CAnchor::GetTypeKey() const
{
    return QStringLiteral("Anchor");
}

void CAnchor::WriteExtraXml(ZelMasterXMLInterface& xml)
{
    xml.SetChildBinary("guidID", &m_guidID, sizeof(m_guidID));
}

void CAnchor::ReadExtraXml(ZelMasterXMLInterface& xml)
{
    // With no stored entry the anchor keeps the GUID it already has. The read below goes into a
    // local for the same reason: a failed read must not leave m_guidID partly overwritten.
    if (xml.GetChildString("guidID", "").empty())
        return;
    SGUID guid;
    if (xml.GetChildBinary("guidID", &guid, sizeof(guid)))
        m_guidID = guid;
}

void CAnchor::Update()
{
    if (m_pNode != nullptr)
        m_pNode->InvalidateForAnchor();
    ZelDisplayObject::Update();
}

void CAnchor::OnPropertyAction(ZelProperty* pProperty)
{
    if (pProperty != nullptr && pProperty == m_pAlignAction)
        AlignWithLookVector();
    else
        ZelDisplayObject::OnPropertyAction(pProperty);
}

bool CAnchor::IsActionProperty(ZelProperty* pProperty)
{
    return (pProperty != nullptr && pProperty == m_pAlignAction) || ZelDisplayObject::IsActionProperty(pProperty);
}

bool CAnchor::CountsForBounds() const
{
    return false;
}

bool CAnchor::Supports3DRendering() const
{
    return true;
}

bool CAnchor::IsPlacedFirst() const
{
    return true;
}

bool CAnchor::AppliesGizmoPivot() const
{
    return true;
}

void CAnchor::GetParentWorldMatrix(SMatrix4x4& matOut) const
{
    if (m_pNode != nullptr)
        m_pNode->GetAnchorParentMatrix(matOut);
    else
        matOut.SetIdentity();
}

// Null detaches: CopyFromNode then returns at once, the handle stays where it last stood, and its
// later moves are written to no node.
void CAnchor::Attach(IAnchorSubject* pNode)
{
    m_pNode = pNode;
    CopyFromNode();
}

void CAnchor::UpdateFromProperties()
{
    if (m_pNode != nullptr)
        CopyFromNode();
}

void CAnchor::CopyFromNode()
{
    if (m_pNode == nullptr)
        return;
    // While this is set, InvalidateTransform writes nothing back. SetTranslation below runs before
    // the new base offset is read, so a write-back at that point would mix the new position with
    // the offset of the previous copy.
    m_bUpdating = true;
    m_vecNodePosition = m_pNode->GetAnchorPosition();
    m_matNodeFrame = m_pNode->GetAnchorPlacementFrame();
    SetTranslation(m_vecNodePosition);
    // A component whose property is missing stays 0.
    m_vecBaseOffset = SVector3();
    for (int i = 0; i < 3; ++i)
    {
        if (ZelProperty* pProperty = FindAnchorProperty(m_pNode, kaszAnchorOffsetKeys[i]))
            m_vecBaseOffset[i] = pProperty->GetFloat();
    }
    SAxisAngle sRotation;
    m_pNode->GetAnchorOrientation().GetAxisAngle(sRotation);
    SetRotation(sRotation.m_vecAxis, sRotation.m_fAngle);
    m_bUpdating = false;
}

// Writes the handle's whole distance from the snapshot plus the base offset, not a step since the
// last call, so repeated calls during one drag do not add up. With an unturned placement frame,
// the node copied at X 2 and a base offset of 0.5, a drag to X 3 writes 1.5 and a further drag to
// X 4 writes 2.5. Changes that come from an ancestor, or from CopyFromNode itself, are no edits of
// the anchor and leave the node alone.
void CAnchor::InvalidateTransform(bool bFromAncestor)
{
    if (!bFromAncestor && m_pNode != nullptr && !m_bUpdating)
    {
        const SMatrix3x3 matInverse = AnchorInverse(m_matNodeFrame);
        const SVector3 vecOffset = matInverse.Transform(GetTranslation() - m_vecNodePosition);
        for (int i = 0; i < 3; ++i)
        {
            if (ZelProperty* pProperty = FindAnchorProperty(m_pNode, kaszAnchorOffsetKeys[i]))
                pProperty->SetReal(vecOffset[i] + m_vecBaseOffset[i]);
        }

        SAxisAngle sRotation = GetRotation();
        ZeroTinyAnchorComponents(sRotation.m_vecAxis);
        SMatrix3x3 matRotation;
        matRotation.RotateAxis(sRotation);
        // The quarter turn goes only into the matrix that is written to the node; the handle's own
        // rotation does not change.
        if (m_pNode->TurnsAnchorQuarter())
            matRotation.RotateZ(90.0f);
        WriteNodeRotation(matRotation, matInverse);
        m_pNode->InvalidateForAnchor();
    }
    ZelDisplayObject::InvalidateTransform(bFromAncestor);
}

// The product applies the rotation first and the inverse placement frame second, which leaves the
// turn relative to that frame. A rotation equal to the frame gives the identity, so the angle
// written is 0. The matrix is taken by value because it is overwritten here.
void CAnchor::WriteNodeRotation(SMatrix3x3 matRotation, const SMatrix3x3& matPlacementInverse)
{
    matRotation = AnchorMultiply(matRotation, matPlacementInverse);
    SAxisAngle sRotation;
    matRotation.GetAxisAngle(sRotation);
    ZeroTinyAnchorComponents(sRotation.m_vecAxis);
    for (int i = 0; i < 3; ++i)
    {
        if (ZelProperty* pProperty = FindAnchorProperty(m_pNode, kaszAnchorAxisKeys[i]))
            pProperty->SetReal(sRotation.m_vecAxis[i]);
    }
    if (ZelProperty* pProperty = FindAnchorProperty(m_pNode, "Common:Anchor:Angle"))
        pProperty->SetReal(sRotation.m_fAngle);
}

void CAnchor::OnManipulated(const SVector3& vecPoint, const SVector3& /*vecViewDirection*/, bool bAim,
                            ZelDisplayObject* /*pUnderCursor*/, const SVector3& /*vecRayStart*/,
                            const SVector3& /*vecRayEnd*/)
{
    PlaceAtSurfacePoint(vecPoint, bAim);
}

void CAnchor::PlaceAtSurfacePoint(const SVector3& vecPoint, bool bAim)
{
    if (m_pNode == nullptr)
        return;
    // A stitch takes precedence over bAim: its node gets the point together with the view
    // direction, and neither the move nor the aim below runs.
    if (m_pNode->IsAnchorStitch())
        m_pNode->ApplyAnchorToNode(vecPoint, AnchorViewDirection());
    else if (bAim)
        AimAtPoint(vecPoint);
    else
        MoveToPoint(vecPoint);
}

// Adds the remaining distance to the present property values, unlike InvalidateTransform, which
// starts from the snapshot. With an unturned frame, the node at X 1, the point at X 4 and an
// offset of 0.5, the delta is 3 and the new offset 3.5. The handle's own transform is not touched
// here; it follows when CopyFromNode runs again.
void CAnchor::MoveToPoint(const SVector3& vecPoint)
{
    if (m_pNode == nullptr)
        return;
    const SMatrix3x3 matInverse = AnchorInverse(m_pNode->GetAnchorPlacementFrame());
    const SVector3 vecDelta = matInverse.Transform(vecPoint - m_pNode->GetAnchorPosition());
    for (int i = 0; i < 3; ++i)
    {
        if (ZelProperty* pProperty = FindAnchorProperty(m_pNode, kaszAnchorOffsetKeys[i]))
            pProperty->SetReal(pProperty->GetFloat() + vecDelta[i]);
    }
    m_pNode->InvalidateForAnchor();
    RequestAnchorRefresh();
}

void CAnchor::AimAtPoint(const SVector3& vecPoint)
{
    if (m_pNode == nullptr)
        return;
    const SMatrix3x3 matInverse = AnchorInverse(m_pNode->GetAnchorPlacementFrame());
    SVector3 vecDirection = vecPoint - m_pNode->GetAnchorPosition();
    vecDirection.Normalize();
    // Starts from a fresh matrix, so the node's present turn has no part in the result;
    // AlignWithLookVector starts from the handle's current rotation instead.
    SMatrix3x3 matRotation;
    AlignFrameToDirection(vecDirection, SVector3(0.0f, 0.0f, 1.0f), matRotation);
    WriteNodeRotation(matRotation, matInverse);
    m_pNode->InvalidateForAnchor();
    RequestAnchorRefresh();
}

void CAnchor::AlignWithLookVector()
{
    // The view direction points into the scene, so its negative points back at the viewer.
    const SVector3 vecTarget = -AnchorViewDirection();
    SMatrix3x3 matFrame;
    matFrame.RotateAxis(GetRotation());
    const SMatrix3x3 matBefore = matFrame;
    AlignFrameToDirection(vecTarget, SVector3(0.0f, 0.0f, 1.0f), matFrame);
    // Already facing the viewer: the stored rotation stays exactly as it is.
    if (!(matFrame == matBefore))
    {
        SAxisAngle sRotation;
        matFrame.GetAxisAngle(sRotation);
        SetRotation(sRotation.m_vecAxis, sRotation.m_fAngle);
    }
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestRedraw();
}

void CAnchor::RequestAnchorRefresh()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    if (ZelDisplaySystem* pView = pApp != nullptr ? pApp->GetActiveDisplaySystem() : nullptr)
        pView->RequestAnchorRefresh();
}
