#include "render/CNodeManipulator.h"

#include "framework/FrameAlignment.h"
#include "framework/SCameraView.h"
#include "framework/SSpinePoint.h"
#include "framework/ZelSysApp.h"
#include "model/generators/CGenerator.h"
#include "nodes/SFreehandBend.h"
#include "nodes/branch/CBranchNode.h"
#include "render/views/ViewUnprojection.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace
{
// The spine sample nearest the parameter, moved by nOffset samples; false outside the spine.
bool GizmoSpineSample(const CBranchNode& branch, float fParameter, int nOffset, const SSpinePoint*& pPoint)
{
    const std::vector<SSpinePoint>& aSpine = branch.GetSpine();
    const int n = int(aSpine.size());
    if (n == 0)
        return false;
    const int i = int(float(n - 1) * fParameter + 0.5f) + nOffset;
    if (i < 0 || i >= n)
        return false;
    pPoint = &aSpine[std::size_t(i)];
    return true;
}

bool GizmoSpinePoint(const CBranchNode& branch, float fParameter, int nOffset, SVector3& vecPoint)
{
    const SSpinePoint* pPoint = nullptr;
    if (!GizmoSpineSample(branch, fParameter, nOffset, pPoint))
        return false;
    vecPoint = pPoint->m_vecPosition;
    return true;
}

// The bend rings' axes: the world's, or with Q toggled the branch's own at the ring centre: z along
// the spine, x as near the node's own x axis as that allows.
SMatrix3x3 GizmoRingFrame(const CBranchNode& branch, float fParameter, const SVector3& vecCentre)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    SVector3 vecNext;
    if (pApp == nullptr || !pApp->IsGizmoSpaceToggled() || !GizmoSpinePoint(branch, fParameter, 1, vecNext))
        return SMatrix3x3();
    SVector3 vecZ = vecNext - vecCentre;
    if (vecZ.Normalize() == 0.0f)
        return SMatrix3x3();
    const SVector3 vecOwnX = branch.GetStartFrame().GetRow(0);
    SVector3 vecX = vecOwnX - vecZ * vecOwnX.Dot(vecZ);
    // The node's x along the spine itself: any axis across the spine will do.
    if (vecX.Normalize() < 1e-6f)
    {
        vecX = std::abs(vecZ.z) < 0.9f ? SVector3(0.0f, 0.0f, 1.0f).Cross(vecZ) : SVector3(1.0f, 0.0f, 0.0f).Cross(vecZ);
        vecX.Normalize();
    }
    SMatrix3x3 matFrame;
    matFrame.SetRow(0, vecX);
    matFrame.SetRow(1, vecZ.Cross(vecX));
    matFrame.SetRow(2, vecZ);
    return matFrame;
}

bool GizmoBends(const CBranchNode* pBranch)
{
    return pBranch != nullptr && pBranch->SupportsBends() && pBranch->GetSpine().size() >= 2;
}
} // namespace

CBranchNode* CNodeManipulator::GetEditedBranch() const
{
    return dynamic_cast<CBranchNode*>(GetEditedNode());
}

bool CNodeManipulator::GetFrameOnParent(CNode& node, float fPosition, SVector3& vecPosition, SMatrix3x3& matFrame)
{
    CNode* pParent = node.GetParentNode();
    if (pParent == nullptr)
        return false;
    SMatrix3x3 matParentFrame;
    float fValue = 0.0f;
    float fRadius = 0.0f;
    // Node types that keep details of the spot write them into this zeroed record. A forked parent
    // picks the arm by the placement's index, which the node does not keep: either arm will do.
    for (std::uint32_t uiIndex : {0u, 1u})
    {
        alignas(16) std::array<std::uint8_t, 256> auDetails{};
        if (pParent->GetAttachmentFrame(fPosition, 0.0f, -1, vecPosition, matFrame, matParentFrame, fValue, fRadius,
                                        auDetails.data(), uiIndex, node.GetGenerator(), false))
            return true;
    }
    // A parent that cannot answer for the node's own spot (the spot lies on a part it no longer
    // samples): the node's start is where it sits.
    if (fPosition != node.GetPositionAlong())
        return false;
    vecPosition = node.GetStartPosition();
    matFrame = node.GetStartFrame();
    return true;
}

float CNodeManipulator::SpineParameterNearPressRay(const CBranchNode& branch, const SCameraView& view) const
{
    const SLine ray = GetPressRay(view);
    return branch.NearestSpineFractionToRay(ray.m_vecFirst, ray.m_vecSecond);
}

void CNodeManipulator::UpdateGizmoLayout(const SCameraView& view, bool bDragStep)
{
    CNode* pNode = GetEditedNode();
    m_bRotateGizmoChanged = false;
    if (m_bHandlesDirty && pNode != nullptr)
    {
        if (const SFreehandBend* pBend = pNode->GetCurrentBend())
        {
            m_fSlideStart = pBend->m_fPivot;
            m_fSlideEnd = pBend->m_fGrab;
            m_fBendBrushCurvature = pBend->m_fCurvature;
        }
        m_fBendBrushSize = m_fSlideEnd - m_fSlideStart;
        m_bHandlesDirty = false;
    }
    for (SManipulatorHandle& handle : m_aBuiltIn)
        handle.m_pNode = pNode;

    SManipulatorHandle& move = BuiltIn(knBitMoveRotate);
    SHandleScreenRecord& moveRecord = GetScreenRecord(move);
    CNode* pParent = pNode != nullptr ? pNode->GetParentNode() : nullptr;
    moveRecord.m_fScale = pParent != nullptr ? 0.1f * pParent->GetRadius() : 2.5f;
    if (view.m_bOrthographic)
        moveRecord.m_fScale *= 0.1f;
    moveRecord.m_bLaidOut = false;
    const bool bMoveMode = m_nMode == knModeNode || (m_nMode == knModeFreehand && m_nTool == knToolBend);
    // Trunks on the root and stitched nodes stay where their parent puts them.
    if (pParent != nullptr && bMoveMode && !pParent->IsStartNode() && !pParent->IsZone() && !pNode->IsStitch())
    {
        SVector3 vecPosition;
        SMatrix3x3 matFrame;
        // A node grown from its parent's own start sits there, not along the parent.
        const bool bAtParentStart = pNode->TestState(CNode::NS_PARENT_GENERATION);
        if (bAtParentStart)
        {
            vecPosition = pParent->GetStartPosition();
            matFrame = pParent->GetStartFrame();
        }
        if (bAtParentStart || GetFrameOnParent(*pNode, pNode->GetPositionAlong(), vecPosition, matFrame))
        {
            move.m_vecPosition = vecPosition;
            move.m_matFrame = matFrame;
            moveRecord.m_bLaidOut = true;
            m_fPixelAtMove = GetPixelSize(vecPosition, view);
        }
    }

    static constexpr int kanBendFamily[] = {knBitBend, knBitBendX, knBitBendY, knBitBendZ,
                                            knBitSlide, knBitBrush, knBitTwist};
    CBranchNode* pBranch = GetEditedBranch();
    if (m_nMode != knModeFreehand || m_nTool != knToolBend || !GizmoBends(pBranch))
    {
        for (int nBit : kanBendFamily)
            GetScreenRecord(BuiltIn(nBit)).m_bLaidOut = false;
        m_aSlideLine.clear();
        m_bBendGizmoShown = false;
        return;
    }

    if (!m_bShowBrushGizmos && !bDragStep)
    {
        const float fParameter = SpineParameterNearPressRay(*pBranch, view);
        if (fParameter < 0.0f || fParameter > 1.0f)
            return;
        m_fSlideEnd = fParameter;
    }

    SManipulatorHandle& bend = BuiltIn(knBitBend);
    const SSpinePoint* pEnd = nullptr;
    if (GizmoSpineSample(*pBranch, m_fSlideEnd, 0, pEnd))
    {
        bend.m_vecPosition = pEnd->m_vecPosition;
        GetScreenRecord(bend).m_bLaidOut = true;
        GetScreenRecord(bend).m_fRadius = pEnd->m_fRadius;
        if (!m_bDragging)
            m_vecDragAnchor = pEnd->m_vecPosition;
        SVector3 vecBefore;
        if (GizmoSpinePoint(*pBranch, m_fSlideEnd, -1, vecBefore))
        {
            PlaceSizeHandle(view);
            SManipulatorHandle& twist = BuiltIn(knBitTwist);
            const SVector3 d = (vecBefore - pEnd->m_vecPosition).Normalized();
            SMatrix3x3 matFrame;
            AlignFrameToDirection(d, SVector3(0.0f, 0.0f, 1.0f), matFrame);
            matFrame.RotateZ(225.0f);
            matFrame.RotateY(90.0f);
            twist.m_matFrame = matFrame;
            twist.m_vecPosition = pEnd->m_vecPosition;
            GetScreenRecord(twist).m_bLaidOut = true;
        }
    }

    if (!m_bDragging)
        m_fSlideStart = std::max(std::min(m_fSlideEnd - m_fBendBrushSize, 1.0f), 0.0f);

    if (GizmoSpinePoint(*pBranch, m_fSlideStart, 0, m_vecSlideStartPoint))
    {
        const SMatrix3x3 matRings = GizmoRingFrame(*pBranch, m_fSlideStart, m_vecSlideStartPoint);
        for (int nBit : {knBitBendX, knBitBendY, knBitBendZ})
        {
            SManipulatorHandle& ring = BuiltIn(nBit);
            ring.m_matFrame = matRings;
            ring.m_vecPosition = m_vecSlideStartPoint;
        }
    }

    m_aSlideLine.clear();
    const std::vector<SSpinePoint>& aSpine = pBranch->GetSpine();
    const int nLast = int(aSpine.size()) - 1;
    const int nFirst = int(float(nLast) * m_fSlideStart + 0.5f);
    const int nEnd = int(float(nLast) * m_fSlideEnd + 0.5f);
    for (int i = std::max(nFirst, 0); i <= nEnd && i <= nLast; ++i)
    {
        double adWindow[3];
        if (ProjectToWindow(view, aSpine[std::size_t(i)].m_vecPosition, adWindow))
            m_aSlideLine.emplace_back(float(adWindow[0]), float(adWindow[1]), 0.0f);
    }

    const bool bRings = m_bShowBrushGizmos && IsRotateGizmoOn();
    for (int nBit : {knBitBendX, knBitBendY, knBitBendZ})
        GetScreenRecord(BuiltIn(nBit)).m_bLaidOut = bRings;
    GetScreenRecord(BuiltIn(knBitSlide)).m_bLaidOut = m_bShowBrushGizmos;
    if (!m_bShowBrushGizmos)
    {
        GetScreenRecord(BuiltIn(knBitTwist)).m_bLaidOut = false;
        GetScreenRecord(BuiltIn(knBitBrush)).m_bLaidOut = false;
    }
    // The draw pass decides the same; the hover between two frames must not lag behind it.
    m_bBendGizmoShown = GetScreenRecord(BuiltIn(knBitBend)).m_bLaidOut;
}

void CNodeManipulator::PlaceSizeHandle(const SCameraView& view)
{
    SManipulatorHandle& size = BuiltIn(knBitBrush);
    SHandleScreenRecord& record = GetScreenRecord(size);
    record.m_bLaidOut = false;
    CBranchNode* pBranch = GetEditedBranch();
    SVector3 vecEnd;
    SVector3 vecBefore;
    if (pBranch == nullptr || !GizmoSpinePoint(*pBranch, m_fSlideEnd, 0, vecEnd) ||
        !GizmoSpinePoint(*pBranch, m_fSlideEnd, -1, vecBefore) || vecEnd == vecBefore)
        return;
    const SVector3 d = (vecEnd - vecBefore).Normalized();
    const SVector3 vecSide = view.m_vDirection.Cross(d).Normalized();
    // 20 pixels beside the spine, across the line of sight.
    size.m_vecPosition = vecEnd + vecSide * (20.0f * GetPixelSize(BuiltIn(knBitBend).m_vecPosition, view));
    record.m_fScale = 0.5f;
    record.m_bLaidOut = true;
}

void CNodeManipulator::PlaceTwistHandle(const SCameraView& view)
{
    SManipulatorHandle& twist = BuiltIn(knBitTwist);
    SHandleScreenRecord& record = GetScreenRecord(twist);
    CBranchNode* pBranch = GetEditedBranch();
    const SSpinePoint* pEnd = nullptr;
    SVector3 vecBefore;
    if (pBranch == nullptr || !GizmoSpineSample(*pBranch, m_fSlideEnd, 0, pEnd) ||
        !GizmoSpinePoint(*pBranch, m_fSlideEnd, -1, vecBefore) || pEnd->m_vecPosition == vecBefore)
    {
        record.m_bLaidOut = false;
        return;
    }
    const SVector3 d = (pEnd->m_vecPosition - vecBefore).Normalized();
    const SVector3 vecSide = (-view.m_vDirection.Cross(d)).Normalized();
    // The arc lies in the screen plane: its middle points sideways from the spine's end, and it
    // sweeps along the spine, so a drag around the branch reads as a turn.
    SMatrix3x3 matFrame;
    matFrame.SetRow(0, vecSide.Cross(d).Normalized());
    matFrame.SetRow(1, vecSide);
    matFrame.SetRow(2, d);
    twist.m_matFrame = matFrame;
    twist.m_vecPosition = pEnd->m_vecPosition;
    twist.m_afArcAngles[0] = -0.3926991f;
    twist.m_afArcAngles[1] = 0.3926991f;
    record.m_bLaidOut = true;
}
