/*
 * Narrows the model to chosen nodes and later widens it again, by changing which nodes are hidden.
 * Focusing hides the generators' nodes, unhides the chosen ones with their ancestors, then adds
 * subtrees or siblings depending on the mode. Both directions end by refreshing the generators'
 * visible nodes, raising rebuild flags and asking for a redraw.
 */
#include "model/CTreeModel.h"

#include "framework/ZelSysApp.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"

void CTreeModel::SetComputeFocus(const std::vector<CNode*>& apNodes, int nMode)
{
    // Showing nodes must not start a compute halfway.
    const bool bComputeDisabled = m_bComputeDisabled;
    m_bComputeDisabled = true;

    for (CGenerator* pGenerator : m_aGenerators)
        pGenerator->HideAllNodes();

    for (CNode* pNode : apNodes)
    {
        // A null entry ends this walk before it starts, so the loop needs no null test of its own.
        for (CNode* pShown = pNode; pShown != nullptr; pShown = pShown->GetParentNode())
            pShown->SetHidden(false);
    }

    if (nMode == 0)
    {
        for (CNode* pNode : apNodes)
        {
            if (pNode == nullptr)
                continue;
            std::vector<ZelDisplayObject*> apSubtree;
            CollectDisplayObjects(pNode, apSubtree, false);
            for (ZelDisplayObject* pObject : apSubtree)
                pObject->SetHidden(false);
        }
    }
    else if (nMode == 1)
    {
        // Unhides the parent's direct children, not what lies below them; a node without a parent
        // adds nothing.
        for (CNode* pNode : apNodes)
        {
            CNode* pParent = pNode != nullptr ? pNode->GetParentNode() : nullptr;
            if (pParent == nullptr)
                continue;
            for (ZelDisplayObject* pSibling : pParent->GetChildList())
            {
                if (pSibling != nullptr)
                    pSibling->SetHidden(false);
            }
        }
    }

    for (CGenerator* pGenerator : m_aGenerators)
        pGenerator->RefreshVisibleNodes();
    m_bNeedsCompute = false;
    m_bRebuildAll = true;
    m_bRecullProxies = false;
    InvalidateRenderBuffers();
    // Puts back the saved value rather than false, so computing stays disabled for a caller that
    // had already disabled it.
    m_bComputeDisabled = bComputeDisabled;
    RequestAppRedraw();
}

void CTreeModel::EndComputeFocus()
{
    // Two loops, so that every generator is shown before the first one refreshes.
    for (CGenerator* pGenerator : m_aGenerators)
        pGenerator->ShowAllNodes();
    for (CGenerator* pGenerator : m_aGenerators)
        pGenerator->RefreshVisibleNodes();
    m_bRebuildAll = true;

    ZelSysApp* pApp = ZelSysApp::Get();
    if (pApp != nullptr && pApp->IsOpenGLAllowed())
    {
        m_bFinishPending = true;
        for (CGenerator* pGenerator : m_aGenerators)
            pGenerator->SetRenderRowCount(m_nLodCount);
        m_bSelectionBuffersDirty = true;
        m_bDisplayRefresh = true;
    }
    RequestAppRedraw();
}

void CTreeModel::RefreshEditedNodeFocus()
{
    // Interactive degradation computes only the edited node and its siblings.
    if (m_pEditedNode != nullptr && m_bDegradationEnabled)
        SetComputeFocus({m_pEditedNode}, 1);
}
