/*
 * Places the editing handles of a leaf node into a handle list supplied by the caller. One
 * function turns a table of arcs into handles around the leaf, the other adds the position and
 * rotation handles where the leaf meets its parent. Both take the index of their first slot, clear
 * a slot's leftover switches before filling it, and stop with a printed warning at the first slot
 * past the end. The list is not resized here, so it must already have its full count.
 */
#include "nodes/LeafManipulators.h"

#include "framework/SMatrix3x3.h"
#include "framework/SVector3.h"
#include "framework/ZelSysApp.h"
#include "nodes/CNode.h"
#include "nodes/SManipulatorHandleList.h"

#include <QString>

#include <algorithm>
#include <iterator>

namespace
{
// Radians per degree: the handles store arc angles in radians, while the arc table gives its spans
// in degrees.
constexpr float kfLeafHandleRadians = 0.017453292f;

// The common-edit property of a leaf's handle; null until the node is prepared for editing.
ZelProperty* LeafCommonEditProperty(CNode& node, const char* szKey)
{
    return node.TestState(CNode::NS_OWN_PROPERTIES) ? node.FindProperty(QString::fromLatin1(szKey)) : nullptr;
}

// Clears what a previous owner of the handle may have left: the list is reused between nodes.
void ResetLeafHandleSwitches(SManipulatorHandle& handle)
{
    // Geometry such as the arc radii is not cleared here, so a layout has to assign whatever its
    // kind of handle reads.
    handle.m_uActive = 0;
    std::fill(std::begin(handle.m_auFlags), std::end(handle.m_auFlags), std::uint8_t(0));
    handle.m_uMeasure = 0;
    handle.m_uDragReference = 0;
    handle.m_uDimmed = 0;
    handle.m_uReadOnly = 0;
    handle.m_nSecondTarget = -1;
}
} // namespace

int LayoutLeafArcHandles(CNode& node, SManipulatorHandleList& handles, int nFirst, const SLeafArcHandle* pArcs,
                         int nArcs, const SMatrix3x3* pFrames, const SVector3& vecCentre,
                         const SLeafHandleScale& scale)
{
    for (int a = 0; a < nArcs; ++a)
    {
        const int nIndex = nFirst + a;
        if (nIndex >= handles.GetCount())
        {
            ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                    "<warning>[INTERNAL WARNING]Node manipulator out of bounds [%d of %d].\n", nIndex,
                                    handles.GetCount());
            // At this point a equals the number of handles filled: with nFirst 4 and a count of 6
            // the third arc fails and 2 is returned.
            return a;
        }
        const SLeafArcHandle& arc = pArcs[a];
        SManipulatorHandle& handle = handles.m_aHandles[std::size_t(nIndex)];
        ResetLeafHandleSwitches(handle);
        handle.m_nKind = SManipulatorHandle::knKindNode;
        handle.m_pNode = &node;
        handle.m_strName = QString::fromLatin1(arc.m_szLabel);
        handle.m_pProperty = node.GetOwnEditProperty(arc.m_nRecord);
        handle.m_nTarget = arc.m_nTarget;
        handle.m_vecPosition = vecCentre;
        handle.m_matFrame = pFrames[arc.m_nFrame];
        // The turn is applied to the handle's own copy, so the caller's base frame stays usable
        // for other arcs.
        handle.m_matFrame.RotateX(arc.m_fTurn);
        handle.m_fSize = scale.m_fSize;
        handle.m_fWidth = scale.m_fThickness;
        handle.m_afArcRadii[0] = arc.m_afBand[0] * scale.m_fRadiusUnit;
        handle.m_afArcRadii[1] = arc.m_afBand[1] * scale.m_fRadiusUnit;
        // The arc is symmetric about the frame's zero angle: a half span of 45 runs from about
        // -0.785 to 0.785.
        handle.m_afArcAngles[0] = -arc.m_fHalfSpan * kfLeafHandleRadians;
        handle.m_afArcAngles[1] = arc.m_fHalfSpan * kfLeafHandleRadians;
        handle.m_nArcSegments = arc.m_nSegments;
        handle.m_afDragFactors[0] = arc.m_fDrag;
        handle.m_afDragFactors[1] = arc.m_fDrag;
        handle.m_auFlags[1] = arc.m_uFlag;
    }
    return nArcs;
}

bool LayoutLeafPlacementHandles(CNode& node, SManipulatorHandleList& handles, int nFirst, float fUnit,
                                float fThickness, const SVector3& vecAway)
{
    const SMatrix3x3 matStart = node.GetStartFrame();
    const SVector3 vecStart = node.GetStartPosition();
    SVector3 vecAttach = vecAway;
    float fRadius = 0.5f * fUnit;
    float fParentLength = 1.0f;
    if (CNode* pParent = node.GetParentNode())
    {
        SMatrix3x3 matFrame;
        SMatrix3x3 matParentFrame;
        float fValue = 0.0f;
        float fAttachRadius = 0.0f;
        // A failed query may already have written to vecAttach, so the fallback assigns it again;
        // the radius then keeps its default of half a unit.
        if (pParent->GetAttachmentFrame(node.GetPositionAlong(), 0.0f, -1, vecAttach, matFrame, matParentFrame,
                                        fValue, fAttachRadius, nullptr, 0, nullptr, false))
            fRadius = fAttachRadius;
        else
            vecAttach = vecAway;
        // The drag factor of the position handle follows the parent's length even when the
        // attachment query failed: a length of 2 gives 60.
        fParentLength = 30.0f * pParent->GetLength();
    }
    const float fRing = 1.5f * fRadius;

    // Position comes first, so a list with a single free slot still gets that handle although the
    // answer is false.
    for (int h = 0; h < 2; ++h)
    {
        const int nIndex = nFirst + h;
        if (nIndex >= handles.GetCount())
        {
            ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                    "<warning>[INTERNAL WARNING]Node manipulator out of bounds [%s, %d].\n",
                                    qPrintable(node.GetName()), nIndex);
            return false;
        }
        SManipulatorHandle& handle = handles.m_aHandles[std::size_t(nIndex)];
        ResetLeafHandleSwitches(handle);
        handle.m_pNode = &node;
        handle.m_nTarget = -1;
        handle.m_vecPosition = vecAttach;
        handle.m_fWidth = fThickness;
        if (h == 0)
        {
            handle.m_nKind = SManipulatorHandle::knKindForceMarker;
            handle.m_strName = QStringLiteral("Position");
            handle.m_pProperty = LeafCommonEditProperty(node, "Common:Position");
            handle.m_matFrame = matStart;
            handle.m_fSize = 0.25f * fUnit;
            handle.m_afDragFactors[0] = fParentLength;
            handle.m_afDragFactors[1] = 500.0f;
            handle.m_vecSecondPoint = vecAttach + matStart.GetRow(2) * fUnit;
        }
        else
        {
            handle.m_nKind = SManipulatorHandle::knKindNode;
            handle.m_strName = QStringLiteral("Rotation");
            handle.m_pProperty = LeafCommonEditProperty(node, "Common:Rotation");
            handle.m_matFrame = matStart;
            handle.m_matFrame.RotateY(90.0f);
            handle.m_fSize = fUnit;
            handle.m_afDragFactors[0] = -500.0f;
            handle.m_afDragFactors[1] = -500.0f;
            handle.m_vecSecondPoint = vecStart + matStart.GetRow(2) * fUnit;
            handle.m_afArcRadii[0] = fRing;
            // The ring starts at one and a half times the attachment radius: radius 2 and unit 4
            // give a band from 3 to 4.
            handle.m_afArcRadii[1] = fRing + 0.25f * fUnit;
            handle.m_afArcAngles[0] = 135.0f * kfLeafHandleRadians;
            handle.m_afArcAngles[1] = 225.0f * kfLeafHandleRadians;
            handle.m_nArcSegments = 90;
        }
    }
    return true;
}
