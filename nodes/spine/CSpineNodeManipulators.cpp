/*
 * Places the drag handles with which a spine node is edited, and prepares the node's edits when it
 * is switched to hand-drawn shape. CreateManipulators reserves the slots in a shared list and
 * keeps a pointer to it; FillManipulators writes each slot from the current geometry, and
 * UpdateManipulators runs that same fill again later. The slots start at m_nManipulatorHandles and
 * run in a fixed order: four arcs, position, rotation, then one per force parameter. Both the
 * creation and the fill need the main arm of the first geometry record, so samples must be built
 * before handles are created.
 */
#include "nodes/spine/CSpineNode.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "nodes/SNodeEdit.h"
#include "nodes/SManipulatorHandleList.h"
#include "scene/forces/CForceObject.h"

#include <QString>

#include <algorithm>

namespace
{
// One of the spine's fixed handles.
struct SSpineHandleShape
{
    const char* m_szLabel;
    std::int32_t m_nKind;
    // When this is -1 the caller finds the property in the common edit table instead of by record.
    int m_nRecord;       // -1: a common edit or none
    float m_fSize;
    float m_afRadii[2];
    int m_nPoints;
    // The arc runs from minus to plus this angle, so its full span is twice the value.
    float m_fHalfAngle;  // radians
    float m_afDivisors[2];
    std::uint8_t m_uSelector;
    std::uint8_t m_uFirstFlag;
};

// Copies one shape row and its placement into a handle. It does not write m_vecSecondPoint, so a
// caller that needs a second point must set it after this call.
void FillSpineHandle(SManipulatorHandle& handle, const SSpineHandleShape& shape, CNode* pNode, ZelProperty* pProperty,
                     const SVector3& vecPosition, const SMatrix3x3& matFrame)
{
    handle.m_nKind = shape.m_nKind;
    handle.m_pNode = pNode;
    handle.m_pProperty = pProperty;
    handle.m_matFrame = matFrame;
    handle.m_vecPosition = vecPosition;
    handle.m_fSize = shape.m_fSize;
    handle.m_afArcRadii[0] = shape.m_afRadii[0];
    handle.m_afArcRadii[1] = shape.m_afRadii[1];
    handle.m_nArcSegments = shape.m_nPoints;
    handle.m_afArcAngles[0] = -shape.m_fHalfAngle;
    handle.m_afArcAngles[1] = shape.m_fHalfAngle;
    handle.m_afDragFactors[0] = shape.m_afDivisors[0];
    handle.m_afDragFactors[1] = shape.m_afDivisors[1];
    handle.m_uMeasure = shape.m_uSelector;
    handle.m_nTarget = shape.m_nRecord;
    // Only the force handles in FillManipulators put an index here; the six fixed handles keep -1.
    handle.m_nSecondTarget = -1;
    handle.m_auFlags[0] = shape.m_uFirstFlag;
    handle.m_auFlags[1] = 0;
    handle.m_auFlags[2] = 0;
    handle.m_auFlags[3] = 0;
    handle.m_fLength = 0.015f;
    handle.m_strName = QString::fromLatin1(shape.m_szLabel);
}
} // namespace

void CSpineNode::CreateManipulators(SManipulatorHandleList& handles)
{
    // With no samples on the main arm there is nothing to place handles on. The index of -1 makes
    // FillManipulators return at once, and the null list makes UpdateManipulators do nothing.
    if (m_vecLodRecords.empty() || !m_vecLodRecords[0].m_apArms[ARM_MAIN] ||
        m_vecLodRecords[0].m_apArms[ARM_MAIN]->m_vSamples.empty())
    {
        m_nManipulatorHandles = -1;
        m_pHandleList = nullptr;
        return;
    }
    CNode::CreateManipulators(handles);
    // The six fixed slots are the four arcs, position and rotation. With 10 entries after the base
    // call and 2 force parameters, the list grows to 18.
    handles.m_aHandles.resize(handles.m_aHandles.size() + 6 + m_vecForceParameters.size());
    // The list is held by address and not copied, so it must stay alive for as long as
    // UpdateManipulators can run.
    m_pHandleList = &handles;
    FillManipulators(handles);
}

// Rewrites the slots reserved earlier and does not resize the list. A change in the number of
// force parameters therefore needs CreateManipulators again.
void CSpineNode::UpdateManipulators()
{
    if (m_pHandleList != nullptr)
        FillManipulators(*m_pHandleList);
}

void CSpineNode::FillManipulators(SManipulatorHandleList& handles)
{
    const int i0 = m_nManipulatorHandles;
    const int N = handles.GetCount();
    if (i0 < 0 || i0 >= N || m_vecLodRecords.empty() || !m_vecLodRecords[0].m_apArms[ARM_MAIN])
        return;
    const std::vector<SSpinePoint>& aMain = m_vecLodRecords[0].m_apArms[ARM_MAIN]->m_vSamples;
    SVector3 P;
    SMatrix3x3 F;
    SMatrix3x3 matSecond;
    float fDistance = 0.0f;
    float fRadius = 0.0f;
    // The arcs sit a fifth of the way along the spine. If that point cannot be located, the second
    // sample of the main arm stands in. No generator is passed, so masks play no part and a false
    // result leaves P and F unwritten.
    if (!GetAttachmentFrame(0.2f, 0.0f, -1, P, F, matSecond, fDistance, fRadius, nullptr, 0, nullptr, false) &&
        aMain.size() > 1)
    {
        F = aMain[1].m_mFrame;
        P = aMain[1].m_vecPosition;
    }
    const SMatrix3x3 matStart = GetStartFrame();
    RotateFrameTowards(matStart.GetRow(2).Normalized(), F.GetRow(1), F.GetRow(2), F);
    F.RotateZ(180.0f);

    // 20, 40 and 5 degrees in radians. As half angles they give arcs of 40, 80 and 10 degrees.
    constexpr float kf20 = 0.3490659f;
    constexpr float kf40 = 0.6981317f;
    constexpr float kf5 = 0.0872665f;
    // Length style 0 makes the fourth handle edit the absolute length; any other style makes it
    // edit the percentage, with larger drag factors.
    const bool bAbsolute = GetIntSetting(R_SPINE_LENGTH_STYLE) == 0;
    // The first two rows are the same on purpose of layout: both edit the start angle, and they
    // differ just in the turn applied in the loop below.
    const SSpineHandleShape aArcs[4] = {
        {"Start angle", SManipulatorHandle::knKindNode, R_SPINE_START_ANGLE, 1.0f, {2.8f, 3.25f}, 39, kf20, {500.0f, 500.0f}, 1, 0},
        {"Start angle", SManipulatorHandle::knKindNode, R_SPINE_START_ANGLE, 1.0f, {2.8f, 3.25f}, 39, kf20, {500.0f, 500.0f}, 1, 0},
        {"Roll", SManipulatorHandle::knKindNode, R_SPINE_ROLL, 1.0f, {1.82f, 2.27f}, 79, kf40, {-500.0f, -500.0f}, 1, 0},
        bAbsolute ? SSpineHandleShape{"Length (absolute)", SManipulatorHandle::knKindNode, R_SPINE_LENGTH, 1.0f,
                                      {2.95f, 3.7f}, 9, kf5, {100.0f, 100.0f}, 1, 1}
                  : SSpineHandleShape{"Length (relative)", SManipulatorHandle::knKindNode, R_SPINE_LENGTH_PERCENT, 1.0f,
                                      {2.95f, 3.7f}, 9, kf5, {500.0f, 500.0f}, 1, 1},
    };
    for (int k = 0; k < 4; ++k)
    {
        const int i = i0 + k;
        // Running out of slots ends the whole fill, so the position, rotation and force handles
        // are skipped as well.
        if (i >= N)
        {
            ZelSysApp::PrintMessage(ZelSysApp::Get(), "<warning>[INTERNAL WARNING]Node manipulator out of bounds [%d of %d].\n",
                                    i, N);
            return;
        }
        SMatrix3x3 matFrame = F;
        SVector3 vecPosition = P;
        // The start angle arcs are turned 120 and 60 degrees about X and the length arc 90, so the
        // length arc lies midway between the other two.
        if (k == 0)
            matFrame.RotateX(120.0f);
        else if (k == 1)
            matFrame.RotateX(60.0f);
        else if (k == 2)
        {
            matFrame.RotateY(90.0f);
            // The roll arc leaves the shared point P and sits at the node's start, moved by the
            // third row of F.
            vecPosition = GetStartPosition() + F.GetRow(2);
        }
        else
            matFrame.RotateX(90.0f);
        FillSpineHandle(handles.m_aHandles[std::size_t(i)], aArcs[k], this, GetOwnEditProperty(aArcs[k].m_nRecord),
                        vecPosition, matFrame);
    }

    const CNode* pParent = GetParentNode();
    const SVector3 vecStart = GetStartPosition();
    const SVector3 vecTip = vecStart + matStart.GetRow(2);
    // The common edit table can be absent. The two handles are then still filled, with a null
    // property.
    ZelProperty* pPosition = m_apCommonEditProperties ? (*m_apCommonEditProperties)[CE_POSITION] : nullptr;
    ZelProperty* pRotation = m_apCommonEditProperties ? (*m_apCommonEditProperties)[CE_ROTATION] : nullptr;
    // Neither row has a record, so the property is passed in separately below. The first drag
    // factor for position grows with the parent: a parent of length 2 gives 60, and a node without
    // a parent gets 1. The rotation arc's half angle is 63 degrees.
    const SSpineHandleShape aCommon[2] = {
        {"Position", SManipulatorHandle::knKindForceMarker, -1, 0.25f, {0.0f, 0.0f}, 0, 0.0f,
         {pParent != nullptr ? 30.0f * pParent->GetLength() : 1.0f, 1000.0f}, 0, 0},
        {"Rotation", SManipulatorHandle::knKindNode, -1, 1.0f, {0.4f, 0.8f}, 90, 1.0995574f, {-500.0f, -500.0f}, 1, 0},
    };
    for (int k = 0; k < 2; ++k)
    {
        const int i = i0 + 4 + k;
        if (i >= N)
        {
            ZelSysApp::PrintMessage(ZelSysApp::Get(), "<warning>[INTERNAL WARNING]Node manipulator out of bounds [%s, %d].\n",
                                    qPrintable(GetName()), i);
            return;
        }
        SMatrix3x3 matFrame = matStart;
        if (k == 1)
            matFrame.RotateY(90.0f);
        SManipulatorHandle& handle = handles.m_aHandles[std::size_t(i)];
        FillSpineHandle(handle, aCommon[k], this, k == 0 ? pPosition : pRotation, vecStart, matFrame);
        // FillSpineHandle leaves this field alone, so the end of the start axis is stored here for
        // both handles.
        handle.m_vecSecondPoint = vecTip;
    }

    for (std::size_t j = 0; j < m_vecForceParameters.size(); ++j)
    {
        // Force slots follow the six fixed ones, so parameter j is at i0 + 6 + j. This must agree
        // with the size reserved in CreateManipulators.
        const int i = i0 + 6 + int(j);
        if (i >= N)
        {
            ZelSysApp::PrintMessage(ZelSysApp::Get(), "<warning>[INTERNAL WARNING]Node manipulator out of bounds [%s, %d].\n",
                                    qPrintable(GetName()), i);
            return;
        }
        const SCurveParameter& entry = m_vecForceParameters[j];
        // Forces are drawn at unit size.
        const float d = 1.0f;
        SManipulatorHandle& handle = handles.m_aHandles[std::size_t(i)];
        handle.m_nKind = SManipulatorHandle::knKindForceMarker;
        handle.m_pNode = this;
        handle.m_pProperty = entry.m_pNodeProperty;
        handle.m_matFrame = SMatrix3x3();
        // A parameter without a force still fills its slot, with a default position and an empty
        // name, which keeps the later indices in step.
        const SVector3 vecForce = entry.m_pForce != nullptr ? entry.m_pForce->GetTranslation() : SVector3();
        // The marker stands one unit above the force in z and its second point one unit higher. A
        // force at (2, 0, 5) gives (2, 0, 6) and (2, 0, 7).
        handle.m_vecPosition = vecForce + SVector3(0.0f, 0.0f, d);
        handle.m_vecSecondPoint = handle.m_vecPosition + SVector3(0.0f, 0.0f, d);
        handle.m_fSize = d * 0.25f;
        handle.m_afDragFactors[0] = 10.0f;
        handle.m_nTarget = -1;
        // Holds the parameter's index when its switch is set, and -1 otherwise.
        handle.m_nSecondTarget = entry.m_uSwitch != 0 ? std::int32_t(j) : -1;
        handle.m_strName = entry.m_pForce != nullptr ? entry.m_pForce->GetName() : QString();
        handle.m_fLength = d * 0.1f;
    }
}

float CSpineNode::GetNewCurveFit() const
{
    return GetFloatSetting(R_HAND_DRAWN_NEW_CURVE_FIT);
}

int CSpineNode::GetNewControlPointStyle() const
{
    return GetIntSetting(R_HAND_DRAWN_NEW_CONTROL_POINT_STYLE);
}

// Negative settings are raised to zero, so -0.5 is returned as 0.
float CSpineNode::GetResampleCurveFitScalar() const
{
    return std::max(GetFloatSetting(R_HAND_DRAWN_RESAMPLE_CURVE_FIT_SCALAR), 0.0f);
}

int CSpineNode::GetResampleControlPointStyle() const
{
    return GetIntSetting(R_HAND_DRAWN_RESAMPLE_CONTROL_POINT_STYLE);
}

// Switching on clears the edits that would otherwise shape the spine further; switching off drops
// the stored fit. The base call comes last in both cases, after the node's own edits are settled.
void CSpineNode::SetHandDrawn(bool bOn, const SVector3& vecStart, const SMatrix3x3& matBasis, float fCurveFit,
                              bool bKeepForces)
{
    if (bOn)
    {
        // With bKeepForces set, both the perturbance setting and the hand-drawn flag are left as
        // they are.
        if (!bKeepForces)
        {
            // 2: "Off".
            if (ZelProperty* pPerturbance = GetOwnEditProperty(R_SPINE_PERTURBANCE))
                pPerturbance->SetInt(2);
            SetHandDrawnFlag();
        }
        if (ZelProperty* pRoll = GetOwnEditProperty(R_SPINE_ROLL))
        {
            // The type test must come before the cast: a spline property takes its value through
            // SetValue, a plain one through SetReal.
            if (pRoll->IsSplineProperty())
                static_cast<CSplineProperty*>(pRoll)->SetValue(0.0f);
            else
                pRoll->SetReal(0.0);
        }
        for (const ECommonEdit eSlot : {CE_ROTATION, CE_POSITION})
        {
            // The index can be negative or past the end of the edits, so it is checked on both
            // sides before use.
            const std::int16_t nEdit = GetCommonEditIndex(eSlot);
            if (nEdit >= 0 && std::size_t(nEdit) < m_vecEdits.size())
                m_vecEdits[std::size_t(nEdit)].m_value.SetFloat(0.0f);
        }
    }
    else
    {
        ForgetHandDrawnFit();
    }
    CNode::SetHandDrawn(bOn, vecStart, matBasis, fCurveFit, bKeepForces);
}
