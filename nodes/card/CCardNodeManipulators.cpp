/*
 * Lays out six edit handles for a card: three rotation arcs, a size arc and the placement handles.
 * CreateManipulators appends them and remembers the list, so UpdateManipulators can lay them out
 * again after the card changes without adding more.
 */
#include "nodes/card/CCardNode.h"

#include "framework/SMatrix3x3.h"
#include "framework/SVector3.h"
#include "nodes/LeafManipulators.h"
#include "nodes/SManipulatorHandleList.h"

#include <iterator>

void CCardNode::CreateManipulators(SManipulatorHandleList& handles)
{
    CNode::CreateManipulators(handles);
    handles.m_aHandles.resize(handles.m_aHandles.size() + 6);
    // The pointer is borrowed: the list must stay alive for as long as UpdateManipulators may run.
    m_pHandles = &handles;
    LayoutManipulators(handles);
}

void CCardNode::UpdateManipulators()
{
    if (m_pHandles != nullptr)
        LayoutManipulators(*m_pHandles);
}

void CCardNode::LayoutManipulators(SManipulatorHandleList& handles)
{
    const int nFirst = m_nManipulatorHandles;
    if (nFirst < 0 || nFirst >= handles.GetCount())
        return;
    // Handles scale with the card: size 4 gives o = 2 and t = 0.1.
    const float o = 0.5f * m_fSize;
    const float t = 0.05f * o;

    SVector3 vecCentre;
    CNode* pParent = GetParentNode();
    if (pParent != nullptr && pParent->GetLength() > 0.0f)
    {
        SMatrix3x3 matFrame;
        SMatrix3x3 matParentFrame;
        float fValue = 0.0f;
        float fRadius = 0.0f;
        // A failed lookup may leave vecCentre partly written, so the card's own position replaces
        // it.
        if (!pParent->GetAttachmentFrame(GetPositionAlong(), GetAngleAlong(), -1, vecCentre, matFrame, matParentFrame,
                                         fValue, fRadius, nullptr, 0, nullptr, false))
            vecCentre = m_vecPosition;
    }

    SMatrix3x3 aFrames[3] = {m_matStartFrame, m_matStartFrame, m_matStartFrame};
    aFrames[0].RotateY(90.0f);
    aFrames[1].RotateX(90.0f);
    aFrames[1].RotateY(90.0f);
    const SLeafArcHandle aArcs[4] = {
        {"Up rotation", R_FINAL_ADJUSTMENTS_UP, 0, 45.0f, {2.0f, 2.45f}, 25.0f, 49, 500.0f, -1, 0},
        {"Right rotation", R_FINAL_ADJUSTMENTS_RIGHT, 1, 45.0f, {2.0f, 2.45f}, 25.0f, 49, -500.0f, -1, 0},
        {"Out rotation", R_FINAL_ADJUSTMENTS_OUT, 2, 45.0f, {2.0f, 2.45f}, 25.0f, 49, 500.0f, -1, 0},
        {"Size", R_LEAVES_SIZE, 2, 45.0f, {2.6f, 3.05f}, 12.0f, 23, 100.0f, R_LEAVES_SIZE, 1},
    };
    const int nArcs = int(std::size(aArcs));
    // The placement handles take the slots after the arcs, so they are laid out only once all four
    // arcs have been.
    if (LayoutLeafArcHandles(*this, handles, nFirst, aArcs, nArcs, aFrames, vecCentre, {o, o, t}) < nArcs)
        return;
    LayoutLeafPlacementHandles(*this, handles, nFirst + nArcs, o, t, GetStartPosition());
}
