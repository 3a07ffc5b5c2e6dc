#include "nodes/leafmesh/CLeafMeshNode.h"

#include "framework/SMatrix3x3.h"
#include "framework/SVector3.h"
#include "nodes/LeafManipulators.h"
#include "nodes/SManipulatorHandleList.h"

#include <iterator>

void CLeafMeshNode::CreateManipulators(SManipulatorHandleList& handles)
{
    CNode::CreateManipulators(handles);
    handles.m_aHandles.resize(handles.m_aHandles.size() + 8);
    m_pHandles = &handles;
    LayoutManipulators(handles);
}

void CLeafMeshNode::UpdateManipulators()
{
    if (m_pHandles != nullptr)
        LayoutManipulators(*m_pHandles);
}

void CLeafMeshNode::LayoutManipulators(SManipulatorHandleList& handles)
{
    const int nFirst = m_nManipulatorHandles;
    if (nFirst < 0 || nFirst >= handles.GetCount())
        return;

    SMatrix3x3 F = m_matStartFrame;
    SVector3 P = m_vecPosition;
    CNode* pParent = GetParentNode();
    if (pParent != nullptr && pParent->GetLength() > 0.0f)
    {
        SVector3 vecAttach;
        SMatrix3x3 matFrame;
        SMatrix3x3 matParentFrame;
        float fValue = 0.0f;
        float fRadius = 0.0f;
        if (pParent->GetAttachmentFrame(GetPositionAlong(), GetAngleAlong(), -1, vecAttach, matFrame, matParentFrame,
                                        fValue, fRadius, nullptr, 0, nullptr, false))
        {
            F = matFrame;
            P = vecAttach;
        }
    }

    // A mirrored leaf turns the other way round: its arcs tilt and its side drags reverse.
    const bool bMirrored = (m_uLeafFlags & LF_MIRRORED) != 0;
    const float fSign = bMirrored ? -1.0f : 1.0f;
    if (bMirrored)
        F.RotateY(180.0f);
    SMatrix3x3 aFrames[3] = {F, F, F};
    aFrames[0].RotateY(90.0f * fSign);
    aFrames[1].RotateX(90.0f * fSign);
    aFrames[1].RotateY(90.0f * fSign);
    const float fTilt = 45.0f * fSign;
    const SLeafArcHandle aArcs[6] = {
        {"Up rotation", R_FINAL_ADJUSTMENTS_UP, 0, 45.0f, {2.0f, 2.45f}, 25.0f, 49, 500.0f, -1, 0},
        {"Right rotation", R_FINAL_ADJUSTMENTS_RIGHT, 1, fTilt, {2.0f, 2.45f}, 25.0f, 49, -500.0f * fSign, -1, 0},
        {"Out rotation", R_FINAL_ADJUSTMENTS_OUT, 2, fTilt, {2.0f, 2.45f}, 25.0f, 49, 500.0f * fSign, -1, 0},
        {"Size", R_LEAVES_SIZE, 2, fTilt, {2.6f, 3.05f}, 12.0f, 23, 100.0f, R_LEAVES_SIZE, 1},
        {"Fold", R_DEFORMATION_FOLD, 2, 30.0f * fSign, {3.275f, 3.725f}, 6.0f, 11, 500.0f, R_DEFORMATION_FOLD, 1},
        {"Curl", R_DEFORMATION_CURL, 2, fTilt, {3.5f, 3.95f}, 6.0f, 11, 500.0f, R_DEFORMATION_CURL, 1},
    };
    constexpr float kfThickness = 0.05f;
    const int nArcs = int(std::size(aArcs));
    if (LayoutLeafArcHandles(*this, handles, nFirst, aArcs, nArcs, aFrames, P, {1.0f, 1.0f, kfThickness}) < nArcs)
        return;
    LayoutLeafPlacementHandles(*this, handles, nFirst + nArcs, 1.0f, kfThickness, P);
}
