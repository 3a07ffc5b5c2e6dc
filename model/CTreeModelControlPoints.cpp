/*
 * Keeps the model's flat list of control points and changes which of them are selected or hidden.
 * Points enter the list one at a time and leave it by node, which is also when that node is told
 * to release them. Growing and shrinking the selection is split in two: a request only sets a flag
 * and asks for a redraw, and the method that does the work clears that flag first.
 */
#include "model/CTreeModel.h"

#include "framework/ZelSysApp.h"
#include "nodes/CControlPoint.h"
#include "nodes/CNode.h"

#include <algorithm>
#include <set>
#include <vector>

namespace
{
bool IsSelectedControlPoint(const CControlPoint* pPoint)
{
    return pPoint != nullptr && pPoint->GetKind() == CControlPoint::knControlPoint && pPoint->IsSelected();
}
} // namespace

void CTreeModel::AddControlPoint(CControlPoint* pControlPoint)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pControlPoint == nullptr || pApp == nullptr || pApp->GetActiveDocument() == nullptr)
        return;
    pControlPoint->SetNewlyListed(true);
    m_aControlPoints.push_back(pControlPoint);
}

// With a node, drops that node's points; with null, drops the whole list and ignores both bForce
// and the selection. An empty list returns early, so no node is asked to release anything.
void CTreeModel::RemoveControlPoints(CNode* pNode, bool bForce)
{
    if (m_aControlPoints.empty())
        return;
    if (pNode != nullptr)
    {
        // A node keeps its handles while the user is working on one of them.
        if (!bForce && std::any_of(m_aControlPoints.begin(), m_aControlPoints.end(), [pNode](CControlPoint* p) {
                return p->GetNode() == pNode && p->IsSelected();
            }))
            return;
        // The list lets go of the points before the node releases them, so it holds none of them
        // during the release.
        std::erase_if(m_aControlPoints, [pNode](CControlPoint* p) { return p->GetNode() == pNode; });
        pNode->ReleaseControlPoints();
        return;
    }
    // Ordered by address, so the nodes release their objects in a fixed order.
    std::set<CNode*> setNodes;
    // Owners must be gathered before the list is cleared, since the points are the only route to
    // them here. The set makes a node with several points release just once.
    for (CControlPoint* pPoint : m_aControlPoints)
    {
        if (pPoint->GetNode() != nullptr)
            setNodes.insert(pPoint->GetNode());
    }
    m_aControlPoints.clear();
    for (CNode* pOwner : setNodes)
        pOwner->ReleaseControlPoints();
}

void CTreeModel::QueueControlPointInsertion(CNode* pNode, std::int32_t nEntry)
{
    if (pNode == nullptr)
        return;
    // One entry is kept per node: queuing 2 and then 5 for the same node leaves 5.
    m_mapControlPointInsertions[pNode] = nEntry;
    m_bNeedsCompute = true;
}

void CTreeModel::RequestControlPointSelectionChange(bool bGrow)
{
    // The flags do not count, so two grow requests made before the first is handled give a single
    // step.
    if (bGrow)
        m_bGrowControlPointSelection = true;
    else
        m_bShrinkControlPointSelection = true;
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestRedraw();
}

void CTreeModel::ToggleSelectionHighlighting()
{
    m_bSelectionHighlighting = !m_bSelectionHighlighting;
    m_bSelectionBuffersDirty = true;
    m_bDisplayRefresh = true;
    UpdateControlPointVisibility();
}

void CTreeModel::UpdateControlPointVisibility()
{
    for (CControlPoint* pPoint : m_aControlPoints)
        pPoint->SetHidden(!m_bSelectionHighlighting);
}

void CTreeModel::GrowControlPointSelection()
{
    m_bGrowControlPointSelection = false;
    // Decided on the selection as it was, so growing moves one step per request.
    std::vector<CControlPoint*> apGrow;
    for (CControlPoint* pPoint : m_aControlPoints)
    {
        if (!IsSelectedControlPoint(pPoint))
            continue;
        // With only C selected in the chain A-B-C-D-E, this collects B and D. Selecting them at
        // once would let the loop reach D as a selected point and run on to E. A point between two
        // selected ones is collected twice, which only repeats the same SetSelected call.
        for (CControlPoint* pNeighbour : {pPoint->GetPrevious(), pPoint->GetNext()})
        {
            if (pNeighbour != nullptr && !pNeighbour->IsSelected())
                apGrow.push_back(pNeighbour);
        }
    }
    for (CControlPoint* pPoint : apGrow)
        pPoint->SetSelected(true);
    if (!apGrow.empty())
    {
        if (ZelSysApp* pApp = ZelSysApp::Get())
        {
            pApp->SelectionChanged(false);
            pApp->RequestRedraw();
        }
    }
}

void CTreeModel::ShrinkControlPointSelection()
{
    m_bShrinkControlPointSelection = false;
    std::vector<CControlPoint*> apShrink;
    for (CControlPoint* pPoint : m_aControlPoints)
    {
        if (!IsSelectedControlPoint(pPoint))
            continue;
        const CControlPoint* pPrevious = pPoint->GetPrevious();
        const CControlPoint* pNext = pPoint->GetNext();
        // Drops the rim of each selected run: of B, C and D selected in A-B-C-D-E, only C remains.
        // A missing neighbour counts as unselected, so the end of a chain is dropped too, as is a
        // lone selected point.
        if (pPrevious == nullptr || pNext == nullptr || !pPrevious->IsSelected() || !pNext->IsSelected())
            apShrink.push_back(pPoint);
    }
    for (CControlPoint* pPoint : apShrink)
        pPoint->SetSelected(false);
    if (!apShrink.empty())
    {
        if (ZelSysApp* pApp = ZelSysApp::Get())
        {
            pApp->SelectionChanged(false);
            pApp->RequestRedraw();
        }
    }
}
