#include "nodes/CNode.h"

#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"
#include "model/generators/CLink.h"

#include <algorithm>
#include <vector>

namespace
{
void SetModelNeedsCompute(const CGenerator* pGenerator)
{
    if (pGenerator != nullptr && pGenerator->GetModel() != nullptr)
        pGenerator->GetModel()->SetNeedsCompute();
}

} // namespace

// ---- Hooks of the node types ----

bool CNode::DependsOnParentGeometry() const
{
    return false;
}

bool CNode::KeepsParentDependentDrawData() const
{
    return false;
}

// ---- The three levels ----

void CNode::Invalidate()
{
    SetState(NS_STRUCTURE_DIRTY, true);
    SetState(NS_GEOMETRY_DIRTY, true);
    SetState(NS_CHILDREN_DIRTY, true);
    SetState(NS_BATCHES_SUBMITTED, false);
    if (m_pGenerator != nullptr)
        m_pGenerator->RequestCompute();
    SetModelNeedsCompute(m_pGenerator);
}

void CNode::InvalidateGeometry()
{
    // Already dirty: the dependent descendants were marked when it became so.
    if (TestState(NS_GEOMETRY_DIRTY))
        return;
    SetState(NS_GEOMETRY_DIRTY, true);
    for (ZelDisplayObject* pChild : GetChildList())
    {
        CNode* pNode = CNode::AsNodeObject(pChild);
        if (pNode != nullptr && pNode->DependsOnParentGeometry())
            pNode->MarkParentGeometryChanged();
    }
    SetModelNeedsCompute(m_pGenerator);
}

void CNode::MarkParentGeometryChanged()
{
    SetState(NS_GEOMETRY_DIRTY, true);
    SetState(NS_PARENT_GEOMETRY_CHANGED, true);
    for (ZelDisplayObject* pChild : GetChildList())
    {
        CNode* pNode = CNode::AsNodeObject(pChild);
        if (pNode != nullptr && pNode->DependsOnParentGeometry())
            pNode->MarkParentGeometryChanged();
    }
}

void CNode::InvalidateSubdivision()
{
    SetState(NS_CHILDREN_DIRTY, true);
    if (IsSubdivisionParticipant())
    {
        if (CNode* pCage = FindOwningCage())
            pCage->Invalidate();
    }
    SetModelNeedsCompute(m_pGenerator);
}

// ---- Redraw and pruning ----

void CNode::NeedsDraw(bool bForce, bool& bResult) const
{
    if (!bForce && IsDrawable(false) && (TestState(NS_STRUCTURE_DIRTY) || TestState(NS_GEOMETRY_DIRTY)))
        bForce = true;
    if (bForce && KeepsParentDependentDrawData())
    {
        bResult = true;
        return;
    }
    for (ZelDisplayObject* pChild : GetChildList())
    {
        if (bResult)
            return;
        if (const CNode* pNode = CNode::AsNodeObject(pChild))
            pNode->NeedsDraw(bForce, bResult);
    }
}

void CNode::PruneUnlinkedChildren()
{
    m_setGeneratedBy.clear();
    // The scan reads only this node's own children and the links, which no worker changes during a
    // compute; every node of a recomputed generator passes here, most with nothing to delete, and a
    // program-wide lock around the scan made the generator's workers queue on one another.
    if (GetChildList().empty())
        return;
    std::vector<CLink*> apLinks;
    if (m_pGenerator != nullptr && m_pGenerator->GetModel() != nullptr)
        m_pGenerator->GetModel()->GetLinksFrom(m_pGenerator, apLinks);
    auto IsLinked = [&apLinks](const CGenerator* pGenerator) {
        return std::any_of(apLinks.begin(), apLinks.end(),
                           [pGenerator](const CLink* pLink) { return pLink->GetTarget() == pGenerator; });
    };

    std::vector<CNode*> apStale;
    for (ZelDisplayObject* pChild : GetChildList())
    {
        CNode* pNode = CNode::AsNodeObject(pChild);
        if (pNode != nullptr && !IsLinked(pNode->GetGenerator()))
            apStale.push_back(pNode);
    }
    if (apStale.empty())
        return;
    // Deleting display objects while other workers compute their own nodes.
#pragma omp critical
    {
        for (CNode* pNode : apStale)
        {
            // Out of the list first: the deletion leaves this node's list to its caller.
            GetChildList().remove(static_cast<ZelDisplayObject*>(pNode));
            pNode->DeleteNode(true, true, true);
        }
        OnChildrenChanged();
    }
}
