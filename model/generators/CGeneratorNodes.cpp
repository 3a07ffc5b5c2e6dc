#include "model/generators/CGenerator.h"

#include "model/CTreeModel.h"
#include "nodes/CNode.h"

#include <algorithm>
#include <unordered_set>

namespace
{
// Where the last node was removed, for all generators: nodes are usually removed in list order,
// so looking there and beside it first makes a run of removals cost constant time per node.
int g_nRemovalHint = 0;

// Empties the slot of pNode in aList, looking at the hint and its neighbours before scanning.
// Returns the slot, or -1; nEmptyPassed counts the empty slots the scan walked over.
int ClearSlot(std::vector<CNode*>& aList, CNode* pNode, bool bNeighbours, int& nEmptyPassed)
{
    const int nSize = int(aList.size());
    int nSlot = -1;
    const int anTry[3] = {g_nRemovalHint, g_nRemovalHint - 1, g_nRemovalHint + 1};
    const int nTries = bNeighbours ? 3 : 1;
    for (int i = 0; i < nTries && nSlot < 0; ++i)
    {
        if (anTry[i] >= 0 && anTry[i] < nSize && aList[size_t(anTry[i])] == pNode)
            nSlot = anTry[i];
    }
    for (int i = 0; i < nSize && nSlot < 0; ++i)
    {
        if (aList[size_t(i)] == nullptr)
            ++nEmptyPassed;
        else if (aList[size_t(i)] == pNode)
            nSlot = i;
    }
    if (nSlot >= 0)
        aList[size_t(nSlot)] = nullptr;
    return nSlot;
}

// No trailing holes, and a node in the first slot whenever the list holds one.
void TidyList(std::vector<CNode*>& aList)
{
    while (!aList.empty() && aList.back() == nullptr)
        aList.pop_back();
    if (!aList.empty() && aList.front() == nullptr)
    {
        auto it = std::find_if(aList.begin(), aList.end(), [](CNode* p) { return p != nullptr; });
        if (it != aList.end())
        {
            aList.front() = *it;
            *it = nullptr;
        }
        while (!aList.empty() && aList.back() == nullptr)
            aList.pop_back();
    }
}
} // namespace

void CGenerator::RemoveNode(CNode* pNode)
{
    if (pNode == nullptr)
        return;
    m_bCompactionPending = true;
    int nEmptyPassed = 0;
    const int nSlot = ClearSlot(m_apNodes, pNode, true, nEmptyPassed);
    if (nSlot >= 0)
    {
        m_bRenderBuffersDirty = true;
        g_nRemovalHint = nSlot;
    }
    TidyList(m_apNodes);
    m_nNodeCount = std::int32_t(m_apNodes.size());
    ClearSlot(m_apVisibleNodes, pNode, false, nEmptyPassed);
    TidyList(m_apVisibleNodes);
    m_nVisibleCount = std::int32_t(m_apVisibleNodes.size());
    if (nEmptyPassed > 100)
        CompactNodes();
}

void CGenerator::CompactNodes()
{
    if (!m_bCompactionPending)
        return;
    std::erase(m_apNodes, nullptr);
    std::erase(m_apVisibleNodes, nullptr);
    m_nNodeCount = std::int32_t(m_apNodes.size());
    m_nVisibleCount = std::int32_t(m_apVisibleNodes.size());
    m_bCompactionPending = false;
}

std::uint64_t CGenerator::CountPolygons(bool bDrawnOnly) const
{
    std::uint64_t uTotal = 0;
    if (m_pBatchNode)
    {
        std::uint64_t uSelection = 0;
        int nKindAll = 0;
        int nKindSelection = 0;
        SBox boxAll;
        SBox boxSelection;
        ForwardDraw(uTotal, uSelection, nKindAll, nKindSelection, boxAll, boxSelection);
        return uTotal;
    }
    for (CNode* pNode : m_apNodes)
    {
        if (pNode == nullptr || (bDrawnOnly && !pNode->TestState(CNode::NS_VISIBLE)))
            continue;
        uTotal += pNode->CountRenderTriangles();
    }
    return uTotal;
}

void CGenerator::RefreshVisibleNodes()
{
    m_apVisibleNodes.clear();
    for (CNode* pNode : m_apNodes)
    {
        if (pNode != nullptr && !pNode->IsHidden())
            m_apVisibleNodes.push_back(pNode);
    }
    m_nVisibleCount = std::int32_t(m_apVisibleNodes.size());
}

void CGenerator::DeleteAllNodes()
{
    std::vector<CNode*> apNodes;
    apNodes.swap(m_apNodes);
    m_apVisibleNodes.clear();
    m_nNodeCount = 0;
    m_nVisibleCount = 0;
    m_bCompactionPending = false;
    // The nodes of child generators go too: left as parentless roots they would stay in their
    // generators' lists beside the nodes those grow again once relinked.
    DeleteNodeSubtrees(apNodes);
}

void CGenerator::ResetNodes(CTreeModel* pModel)
{
    // Anchor records point at nodes of a base reference: once its nodes go, every generator
    // placed on those anchors has to place again.
    if (pModel != nullptr && m_bAnchorProvider && m_pTemplateNode != nullptr && m_pTemplateNode->IsBaseReference())
    {
        for (CGenerator* pGenerator : pModel->GetGenerators())
        {
            if (pGenerator == nullptr || pGenerator->m_aAnchorRecords.empty())
                continue;
            pGenerator->m_aAnchorRecords.clear();
            pGenerator->RequestCompute();
            pGenerator->Rebuild();
        }
    }

    m_bRenderBuffersDirty = true;
    // Taken out first: deleting a subtree removes its nodes from their generators, this one too.
    std::vector<CNode*> apNodes;
    apNodes.swap(m_apNodes);
    m_apVisibleNodes.clear();
    m_nNodeCount = 0;
    m_nVisibleCount = 0;
    m_bCompactionPending = false;
    m_anRememberedNodes.clear();
    DeleteNodeSubtrees(apNodes);
}

void CGenerator::DeleteNodeSubtrees(const std::vector<CNode*>& apNodes)
{
    // A node of this generator may hang below another of its nodes; only the topmost ones are
    // deleted here, the others go with their subtree, so that none is deleted twice.
    const std::unordered_set<const ZelDisplayObject*> setOwn(apNodes.begin(), apNodes.end());
    std::vector<CNode*> apTop;
    for (CNode* pNode : apNodes)
    {
        if (pNode == nullptr)
            continue;
        bool bTop = true;
        for (const ZelDisplayObject* pAbove = pNode->GetParent(); pAbove != nullptr && bTop;
             pAbove = pAbove->GetParent())
            bTop = setOwn.count(pAbove) == 0;
        if (bTop)
            apTop.push_back(pNode);
    }
    for (CNode* pNode : apTop)
        pNode->DeleteNode(false, true, false);
}

void CGenerator::Disconnect()
{
    DeleteAllNodes();
    ZelInput::Disconnect();
}

void CGenerator::ClearNodeStateBit()
{
    // Each iteration touches only its own node.
    const int nNodes = int(m_apNodes.size());
#pragma omp parallel for schedule(static)
    for (int i = 0; i < nNodes; ++i)
    {
        if (CNode* pNode = m_apNodes[size_t(i)])
            pNode->SetState(CNode::NS_BATCHES_SUBMITTED, false);
    }
}

void CGenerator::ShowAllNodes()
{
    if (m_bIsRoot)
        return;
    // The plain flags only: the node's own SetHidden invalidates and re-seeds, which is not
    // something parallel iterations may do.
    const int nNodes = int(m_apNodes.size());
#pragma omp parallel for schedule(static)
    for (int i = 0; i < nNodes; ++i)
    {
        if (CNode* pNode = m_apNodes[size_t(i)])
        {
            pNode->ZelNode::SetHidden(false);
            pNode->ZelNode::SetIsolateHidden(false);
        }
    }
}

void CGenerator::HideAllNodes()
{
    if (m_bIsRoot)
        return;
    m_bDirty = true;
    const int nNodes = int(m_apNodes.size());
#pragma omp parallel for schedule(static)
    for (int i = 0; i < nNodes; ++i)
    {
        if (CNode* pNode = m_apNodes[size_t(i)])
            pNode->ZelNode::SetHidden(true);
    }
}

void CGenerator::SetSelected(bool bSelected)
{
    ZelInput::SetSelected(bSelected);
    if (m_pTemplateNode == nullptr || !m_pTemplateNode->NodesFollowGeneratorSelection())
        return;
    for (CNode* pNode : m_apNodes)
    {
        if (pNode != nullptr)
            pNode->SetSelected(bSelected);
    }
}

void CGenerator::SetHidden(bool bHidden)
{
    if (IsHidden() == bHidden)
        return;
    ZelInput::SetHidden(bHidden);
    m_bRenderBuffersDirty = true;
    ClearNodeStateBit();
    m_messageQueue.Reset();
    for (CNode* pNode : m_apVisibleNodes)
    {
        if (pNode != nullptr)
            pNode->Invalidate();
    }
}

void CGenerator::ToggleHidden()
{
    ZelInput::ToggleHidden();
    m_bRenderBuffersDirty = true;
    ClearNodeStateBit();
}

std::int32_t CGenerator::CountEditedNodes() const
{
    // A culled node is regrown, not reset: nothing of it is lost.
    std::int32_t nCount = 0;
    for (const CNode* pNode : m_apNodes)
    {
        if (pNode != nullptr && pNode->HasEdits() && !pNode->IsCulled())
            ++nCount;
    }
    return nCount;
}

void CGenerator::RevealHiddenNodes()
{
    for (CNode* pNode : m_apNodes)
    {
        if (pNode == nullptr || !pNode->IsHidden())
            continue;
        pNode->SetHidden(false);
        pNode->SetSelected(true);
    }
}

void CGenerator::SelectNodesWithEdits()
{
    for (CNode* pNode : m_apNodes)
    {
        if (pNode != nullptr)
            pNode->SetSelected(pNode->HasEdits());
    }
}

void CGenerator::CollectSelectedNodeIndices()
{
    // Each query remembers the selection of its own moment; indices of an older query would name
    // nodes the user no longer has selected.
    m_anRememberedNodes.clear();
    for (std::size_t i = 0; i < m_apNodes.size(); ++i)
    {
        if (m_apNodes[i] != nullptr && m_apNodes[i]->IsSelected())
            m_anRememberedNodes.push_back(std::int32_t(i));
    }
}

void CGenerator::RecountNodes()
{
    m_bCompactionPending = true;
    CompactNodes();
}

void CGenerator::GatherNodesByIndex(std::vector<CNode*>& apNodes) const
{
    const std::int32_t nCount = std::int32_t(m_apNodes.size());
    if (nCount == 0)
        return;
    // The list may have shrunk since the indices were taken; the modulo keeps them inside it.
    for (const std::int32_t nIndex : m_anRememberedNodes)
    {
        if (nIndex < 0)
            continue;
        if (CNode* pNode = m_apNodes[size_t(nIndex % nCount)])
            apNodes.push_back(pNode);
    }
}
