#include "nodes/branch/CBranchNode.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelSysApp.h"
#include "nodes/SManipulatorHandleList.h"
#include "scene/forces/CForceObject.h"

#include <QString>

#include <cstdint>

namespace
{
// One property arc: its label and property, arc shape, turn about X and drag settings.
struct SBranchArc
{
    const char* m_szLabel;
    int m_nRecord;
    float m_fInner;
    float m_fOuter;
    float m_fHalfAngle; // radians
    int m_nSegments;
    float m_fTurn;      // degrees
    float m_afDivisors[2];
    std::uint8_t m_uMeasure;
    std::uint8_t m_uDragReference;
};

// The first refused index ends the writes; the list was sized for another state of the node.
bool BranchHandleFits(SManipulatorHandleList& handles, int nIndex)
{
    if (nIndex < handles.GetCount())
        return true;
    ZelSysApp::PrintMessage(ZelSysApp::Get(),
                            "<warning>[INTERNAL WARNING]Node manipulator out of bounds [%d of %d].\n", nIndex,
                            handles.GetCount());
    return false;
}

// The handle of one property arc of the node, at the position and frame the caller worked out.
void FillBranchArcHandle(SManipulatorHandle& handle, const SBranchArc& arc, CNode* pNode, ZelProperty* pProperty,
                         const SVector3& vecPosition, float fSize, const SMatrix3x3& matFrame)
{
    handle.m_nKind = SManipulatorHandle::knKindNode;
    handle.m_pNode = pNode;
    handle.m_vecPosition = vecPosition;
    handle.m_fSize = fSize;
    handle.m_nTarget = arc.m_nRecord;
    handle.m_pProperty = pProperty;
    handle.m_matFrame = matFrame;
    handle.m_afArcRadii[0] = arc.m_fInner;
    handle.m_afArcRadii[1] = arc.m_fOuter;
    handle.m_afArcAngles[0] = -arc.m_fHalfAngle;
    handle.m_afArcAngles[1] = arc.m_fHalfAngle;
    handle.m_nArcSegments = arc.m_nSegments;
    handle.m_afDragFactors[0] = arc.m_afDivisors[0];
    handle.m_afDragFactors[1] = arc.m_afDivisors[1];
    handle.m_uMeasure = arc.m_uMeasure;
    handle.m_uDragReference = arc.m_uDragReference;
    handle.m_uDimmed = 0;
    handle.m_uReadOnly = 0;
    handle.m_strName = QString::fromLatin1(arc.m_szLabel);
}
} // namespace

ZelProperty* CBranchNode::OwnEditProperty(int nRecord)
{
    // The node's own edit properties exist only once it was prepared for editing.
    if (!TestState(NS_OWN_PROPERTIES))
        return nullptr;
    return FindProperty(GetPropertyTemplates()[std::size_t(nRecord)].m_strKey);
}

void CBranchNode::CreateManipulators(SManipulatorHandleList& handles)
{
    if (m_sLod0.m_vSpinePoints.size() < 2)
    {
        m_nManipulatorHandles = -1;
        return;
    }
    CNode::CreateManipulators(handles);
    const int nArcs = m_pHandDrawn ? 0 : 6;
    handles.m_aHandles.resize(handles.m_aHandles.size() + std::size_t(nArcs) + m_vecForceParameters.size());
    m_pHandles = &handles;
    BuildManipulators(handles);
}

void CBranchNode::UpdateManipulators()
{
    if (m_pHandles != nullptr)
        BuildManipulators(*m_pHandles);
}

void CBranchNode::BuildManipulators(SManipulatorHandleList& handles)
{
    if (m_nManipulatorHandles < 0 || m_nManipulatorHandles >= handles.GetCount() ||
        m_sLod0.m_vSpinePoints.size() < 2)
        return;
    m_bManipulatorsOutOfDate = true;
    int i = m_nManipulatorHandles - 1;
    if (!m_pHandDrawn)
    {
        const int nBefore = i;
        AddSpineManipulators(handles, i);
        if (i != nBefore + 5)
            return;
        AddRadiusManipulators(handles, i);
        if (i != nBefore + 6)
            return;
    }
    for (std::size_t e = 0; e < m_vecForceParameters.size(); ++e)
    {
        ++i;
        if (i >= handles.GetCount())
        {
            ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                    "<warning>[INTERNAL WARNING]Node manipulator out of bounds [%s, %d].\n",
                                    qPrintable(GetName()), i);
            return;
        }
        const SCurveParameter& entry = m_vecForceParameters[e];
        SManipulatorHandle& handle = handles.m_aHandles[std::size_t(i)];
        handle.m_nKind = SManipulatorHandle::knKindForceMarker;
        handle.m_pNode = this;
        handle.m_pProperty = entry.m_pNodeProperty;
        handle.m_matFrame = SMatrix3x3();
        const SVector3 vecForce = entry.m_pForce != nullptr ? entry.m_pForce->GetTranslation() : SVector3();
        handle.m_vecPosition = vecForce + SVector3(0.0f, 0.0f, 1.0f);
        handle.m_vecSecondPoint = handle.m_vecPosition + SVector3(0.0f, 0.0f, 1.0f);
        handle.m_fSize = 0.25f;
        handle.m_afDragFactors[0] = 10.0f;
        handle.m_nTarget = -1;
        handle.m_nSecondTarget = entry.m_uSwitch != 0 ? std::int32_t(e) : -1;
        handle.m_strName = entry.m_pForce != nullptr ? entry.m_pForce->GetName() : QString();
    }
    m_bManipulatorsOutOfDate = false;
}

void CBranchNode::AddSpineManipulators(SManipulatorHandleList& handles, int& nIndex)
{
    const SSpinePoint& second = m_sLod0.m_vSpinePoints[1];
    SVector3 vecAt;
    SMatrix3x3 F;
    float fDistance = 0.0f;
    float fRadius = 0.0f;
    if (!GetFrameAt(0.2f, 0.0f, vecAt, F, fDistance, fRadius, nullptr, m_pGenerator))
        F = second.m_mFrame;
    RotateFrameTowards(m_matStartFrame.GetRow(2).Normalized(), F.GetRow(1), F.GetRow(2), F);
    F.RotateZ(180.0f);

    const bool bAbsoluteLength = GetFloatSetting(R_SPINE_LENGTH_ABSOLUTE) > 0.0f;
    constexpr float kf20 = 0.3490658f;
    constexpr float kf6 = 0.1047198f;
    constexpr float kf5 = 0.0872665f;
    const SBranchArc aArcs[5] = {
        {"Start angle", R_SPINE_ORIENTATION_START_ANGLE, 2.8f, 3.25f, kf20, 39, 120.0f, {-500.0f, -500.0f}, 1, 0},
        {"Start angle", R_SPINE_ORIENTATION_START_ANGLE, 2.8f, 3.25f, kf20, 39, 60.0f, {-500.0f, -500.0f}, 1, 0},
        {"Noise (late)", R_SPINE_NOISE_LATE_AMOUNT, 3.4f, 3.625f, kf6, 11, 118.0f, {500.0f, 500.0f}, 1, 1},
        {"Gravity", R_SPINE_SHAPE_GRAVITY, 3.775f, 4.0f, kf6, 11, 125.0f, {500.0f, 500.0f}, 1, 1},
        bAbsoluteLength
            ? SBranchArc{"Length (absolute amount)", R_SPINE_LENGTH_ABSOLUTE, 2.95f, 3.7f, kf5, 9, 90.0f,
                         {1.0f, 1.0f}, 0, 1}
            : SBranchArc{"Length (relative to length of parent)", R_SPINE_LENGTH_OF_PARENT, 2.95f, 3.7f, kf5, 9,
                         90.0f, {500.0f, 500.0f}, 1, 1},
    };
    for (const SBranchArc& arc : aArcs)
    {
        ++nIndex;
        if (!BranchHandleFits(handles, nIndex))
            return;
        SMatrix3x3 matFrame = F;
        matFrame.RotateX(arc.m_fTurn);
        FillBranchArcHandle(handles.m_aHandles[std::size_t(nIndex)], arc, this, OwnEditProperty(arc.m_nRecord),
                            second.m_vecPosition, 1.0f, matFrame);
    }
}

void CBranchNode::AddRadiusManipulators(SManipulatorHandleList& handles, int& nIndex)
{
    const SSpinePoint& second = m_sLod0.m_vSpinePoints[1];
    SVector3 vecAt;
    SMatrix3x3 F;
    float fDistance = 0.0f;
    float fRadius = 0.0f;
    if (!GetFrameAt(0.1f, 0.0f, vecAt, F, fDistance, fRadius, nullptr, m_pGenerator))
    {
        vecAt = second.m_vecPosition;
        F = second.m_mFrame;
    }
    F.RotateZ(-90.0f);
    ++nIndex;
    if (!BranchHandleFits(handles, nIndex))
        return;
    const CNode* pParent = GetParentNode();
    const bool bOnStart = pParent != nullptr && pParent->IsStartNode();
    constexpr float kf10 = 0.1745329f;
    const SBranchArc arc =
        bOnStart ? SBranchArc{"Radius (absolute)", R_SKIN_RADIUS_ABSOLUTE, 0.95f, 1.325f, kf10, 19, 0.0f,
                              {10.0f, 1.0f}, 0, 1}
                 : SBranchArc{"Radius (relative to parent)", R_SKIN_RADIUS_OF_PARENT, 0.95f, 1.325f, kf10, 19, 180.0f,
                              {50.0f, 10.0f}, 0, 1};
    SMatrix3x3 matFrame = F;
    matFrame.RotateZ(arc.m_fTurn);
    matFrame.RotateY(90.0f);
    FillBranchArcHandle(handles.m_aHandles[std::size_t(nIndex)], arc, this, OwnEditProperty(arc.m_nRecord), vecAt,
                        0.5f, matFrame);
}
