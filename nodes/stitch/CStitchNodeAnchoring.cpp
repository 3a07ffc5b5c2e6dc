#include "nodes/stitch/CStitchNode.h"

#include "framework/FrameAlignment.h"
#include "framework/SAxisAngle.h"
#include "framework/ZelDisplaySystem.h"
#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "mesh/SRayHit.h"
#include "nodes/MatrixProduct.h"
#include "nodes/MeshLimbCapture.h"
#include "scene/helpers/SPlacementClipboard.h"

#include <QLatin1String>

#include <array>

namespace
{
const char* const kaszStitchAnchorOffsets[3] = {"Common:Anchor:X", "Common:Anchor:Y", "Common:Anchor:Z"};
const char* const kaszStitchAnchorTurn[4] = {"Common:Anchor:Axis X", "Common:Anchor:Axis Y", "Common:Anchor:Axis Z",
                                             "Common:Anchor:Angle"};

// Where the gizmo handle sits along the axis, as a share of the parent's size.
constexpr float kfStitchGizmoShare = 0.75f;

// A step back from the stitch's first cast, so a point picked on the surface is cast from outside it.
constexpr float kfStitchPickOffset = 0.01f;

void StitchRecordUndo(CStitchNode& node, const char* szLabel)
{
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->AddUndo(&node, QString::fromLatin1(szLabel), false);
}
} // namespace

void CStitchNode::EnsureAnchorProperties()
{
    // A stitch placed without being selected for node editing (a conversion, a script, a file
    // written by a tool) still needs the properties its anchor edits are written to.
    if (m_pParameters != nullptr && !TestState(NS_OWN_PROPERTIES))
    {
        CreateCommonEditProperties(GetPropertyTemplates());
        SyncCommonEditProperties(GetPropertyTemplates());
    }
}

void CStitchNode::MoveAnchorBy(const SVector3& vecDisplacement)
{
    EnsureAnchorProperties();
    SMatrix3x3 matInverse = m_matParentFrame;
    matInverse.Invert();
    const SVector3 vecLocal = matInverse.Transform(vecDisplacement);
    for (int i = 0; i < 3; ++i)
    {
        if (ZelProperty* pProperty = FindProperty(QLatin1String(kaszStitchAnchorOffsets[i])))
            pProperty->SetReal(pProperty->GetFloat() + vecLocal[i]);
    }
}

void CStitchNode::TurnAnchorTowards(const SVector3& vecDirection)
{
    SMatrix3x3 matTarget;
    AlignFrameToDirection(vecDirection, SVector3(0.0f, 0.0f, 1.0f), matTarget);
    TurnAnchorTo(matTarget);
}

void CStitchNode::TurnAnchorTo(const SMatrix3x3& matTarget)
{
    EnsureAnchorProperties();
    SMatrix3x3 matInverse = m_matParentFrame;
    matInverse.Invert();
    // The anchor turn multiplies the base orientation from the left.
    SAxisAngle turn;
    Multiply(matTarget, matInverse).GetAxisAngle(turn);
    const float afValues[4] = {turn.m_vecAxis.x, turn.m_vecAxis.y, turn.m_vecAxis.z, turn.m_fAngle};
    for (int i = 0; i < 4; ++i)
    {
        if (ZelProperty* pProperty = FindProperty(QLatin1String(kaszStitchAnchorTurn[i])))
            pProperty->SetReal(afValues[i]);
    }
}

void CStitchNode::OrientToLookVector()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pApp == nullptr)
        return;
    const std::array<float, 3> afLook = pApp->GetViewDirection();
    StitchRecordUndo(*this, "Orient stitch to look vector");
    TurnAnchorTowards(SVector3(-afLook[0], -afLook[1], -afLook[2]));
    FinishAnchorChange();
}

void CStitchNode::WriteExtraXml(ZelMasterXMLInterface& xml)
{
    xml.SetChildFloat("m_fGizmoOffset", m_fGizmoOffset);
    CNode::WriteExtraXml(xml);
}

void CStitchNode::ReadExtraXml(ZelMasterXMLInterface& xml)
{
    m_fGizmoOffset = xml.GetChildFloat("m_fGizmoOffset", m_fGizmoOffset);
    // A stitch read from a document keeps the anchors it was saved with.
    m_bConversionPlacementApplied = true;
    CNode::ReadExtraXml(xml);
    Invalidate();
}

void CStitchNode::SetCommonEdits(float fFactor, const QString& strUndoLabel)
{
    m_fGizmoOffset *= fFactor;
    CNode::SetCommonEdits(fFactor, strUndoLabel);
}

void CStitchNode::LinkTo(ZelDisplayObject* pNewParent, bool bUpdateLists)
{
    CNode::LinkTo(pNewParent, bUpdateLists);
    // A document or an undo step being read brings the offset it stored.
    if (pNewParent == nullptr || !pNewParent->IsNode() || GetParent() != pNewParent || AreActionsBlocked())
        return;
    m_fGizmoOffset = kfStitchGizmoShare * static_cast<const CNode*>(pNewParent)->GetSizeMeasure();
}

void CStitchNode::ResetStitchPlacement()
{
    if (const CNode* pParent = GetParentNode())
        m_fGizmoOffset = kfStitchGizmoShare * pParent->GetSizeMeasure();
    // No offset and no turn: the turn's axis stays a unit vector.
    const float afValues[7] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f};
    for (int i = 0; i < 7; ++i)
    {
        const char* szKey = i < 3 ? kaszStitchAnchorOffsets[i] : kaszStitchAnchorTurn[i - 3];
        if (ZelProperty* pProperty = FindProperty(QLatin1String(szKey)))
            pProperty->SetReal(afValues[i]);
    }
    FinishAnchorChange();
}

void CStitchNode::PastePlacement()
{
    const SPlacementClipboard& clipboard = SPlacementClipboard::Get();
    if (!clipboard.m_bFilled)
        return;
    StitchRecordUndo(*this, "Paste stitch placement");
    MoveAnchorBy(clipboard.m_vecPosition - GetStartPosition());
    TurnAnchorTo(clipboard.m_matOrientation);
    FinishAnchorChange();
}

bool CStitchNode::ApplyConversionPlacement(const SVector3& vecPosition, const SMatrix3x3& matOrientation)
{
    // Only the band of an in-place conversion sits on the converted region's maps.
    if (m_bConversionPlacementApplied || !m_bStartFrameFound || ParamInt(R_STYLE) != STYLE_BAND ||
        UsesNewBandMaps())
        return false;
    m_bConversionPlacementApplied = true;
    MoveAnchorBy(vecPosition - GetStartPosition());
    TurnAnchorTo(matOrientation);
    FinishAnchorChange();
    return true;
}

void CStitchNode::FinishAnchorChange()
{
    // The anchor properties reach the node's edits when it takes in its changed properties.
    Refresh();
    Invalidate();
    if (CNode* pParent = GetParentNode())
        pParent->Invalidate();
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pApp == nullptr)
        return;
    if (ZelDisplaySystem* pView = pApp->GetActiveDisplaySystem())
        pView->RequestAnchorRefresh();
    pApp->RequestRedraw();
}

void CStitchNode::ApplyAnchorToNode(const SVector3& vecPoint, const SVector3& vecViewDirection)
{
    PlaceAtPickedPoint(vecPoint, vecViewDirection);
}

bool CStitchNode::PlaceAtPickedPoint(const SVector3& vecPoint, const SVector3& vecViewDirection)
{
    CNode* pSurface = GetSurfaceNode();
    if (pSurface == nullptr)
        return false;
    SVector3 u = vecPoint - pSurface->GetStartPosition();
    u.Normalize();
    SVector3 vecStart = vecPoint + vecViewDirection * kfStitchPickOffset;
    pSurface->UpdateRayCastMesh();
    // Through the limb along the surface normal: its middle is a better start than the surface.
    SRayHit front;
    if (pSurface->CastRay(vecPoint - vecViewDirection * kfStitchPickOffset, vecViewDirection, front))
    {
        const SVector3 n = front.m_vNormal.Normalized();
        SRayHit back;
        if (pSurface->CastRay(vecPoint - n * kfStitchPickOffset, n * -1.0f, back))
            vecStart = (vecPoint + back.m_vPoint) * 0.5f;
    }
    bool bFailed = false;
    float fRadius = 0.0f;
    const SVector3 vecCentre = CenterInCrossSection(vecStart, vecStart - u, *pSurface, bFailed, fRadius);
    if (bFailed)
        return false;
    StitchRecordUndo(*this, "Place stitch");
    m_fProbeRadius = fRadius;
    MoveAnchorBy(vecCentre - GetStartPosition());
    m_vecPosition = vecCentre;
    SVector3 vecAxis = u;
    TraceParentAxis(0.2f, 4, u, vecAxis);
    TurnAnchorTowards(vecAxis);
    FinishAnchorChange();
    return true;
}

void CStitchNode::CenterStitch()
{
    CNode* pSurface = GetSurfaceNode();
    if (pSurface == nullptr)
        return;
    pSurface->UpdateRayCastMesh();
    const SVector3 z = m_matStartFrame.GetRow(2);
    const SVector3 p = GetStartPosition();
    bool bFailed = false;
    float fRadius = 0.0f;
    const SVector3 vecCentre = CenterInCrossSection(p, p - z, *pSurface, bFailed, fRadius);
    if (bFailed)
        return;
    m_fProbeRadius = fRadius;
    StitchRecordUndo(*this, "Center stitch");
    MoveAnchorBy(vecCentre - GetStartPosition());
    FinishAnchorChange();
}

void CStitchNode::AlignWithParent(float fFraction, int nSteps, const SVector3& vecDirection)
{
    if (!TestState(NS_VALID_POSITION))
        return;
    SVector3 vecAxis;
    if (!TraceParentAxis(fFraction, nSteps, vecDirection, vecAxis))
        return;
    StitchRecordUndo(*this, "Align stitch with parent");
    TurnAnchorTowards(vecAxis);
    FinishAnchorChange();
}

bool CStitchNode::TraceParentAxis(float fFraction, int nSteps, const SVector3& vecStart, SVector3& vecAxis) const
{
    CNode* pSurface = GetSurfaceNode();
    if (!TestState(NS_VALID_POSITION) || pSurface == nullptr)
        return false;
    pSurface->UpdateRayCastMesh();
    const float fStep = fFraction * m_fProbeRadius;
    SVector3 q = m_vecPosition;
    SVector3 t = vecStart;
    int k = 0;
    for (int i = 0; i < nSteps; ++i)
    {
        const SVector3 s = q - t * fStep;
        bool bFailed = false;
        float fRadius = 0.0f;
        const SVector3 c = CenterInCrossSection(s, s - t, *pSurface, bFailed, fRadius);
        // A step that finds no surface changes nothing; the next one asks the same.
        if (bFailed)
            continue;
        t = q - c;
        t.Normalize();
        if (t.Dot(vecStart) > 0.0f)
            vecAxis += t;
        k += 1;
        q = c;
    }
    if (k == 0)
        return false;
    vecAxis.Normalize();
    return true;
}
