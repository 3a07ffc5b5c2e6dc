#include "nodes/CNode.h"

#include "framework/ZelSysApp.h"
#include "model/generators/CGenerator.h"

#include <vector>

void CNode::DeleteNode(bool bRemoveFromGenerator, bool bDetachChildren, bool bKeepParentLink)
{
    // A copy: destroying a child that is still linked here takes it out of the list.
    const std::vector<ZelDisplayObject*> apChildren(GetChildList().begin(), GetChildList().end());
    for (ZelDisplayObject* pChild : apChildren)
    {
        if (pChild == nullptr)
            continue;
        if (bDetachChildren)
            RemoveChild(pChild, true);
        std::vector<ZelDisplayObject*> apSubtree;
        CollectDisplayObjects(pChild, apSubtree, false);
        // Deepest first: every object's descendants are gone before it, its parent is still there.
        for (auto it = apSubtree.rbegin(); it != apSubtree.rend(); ++it)
        {
            ZelDisplayObject* pObject = *it;
            if (pObject->IsNode())
            {
                CNode* pNode = static_cast<CNode*>(pObject);
                if (pNode->m_pGenerator != nullptr)
                    pNode->m_pGenerator->RemoveNode(pNode);
            }
            pObject->Disconnect();
            delete pObject;
        }
    }

    if (bRemoveFromGenerator && m_pGenerator != nullptr)
        m_pGenerator->RemoveNode(this);
    Disconnect();
    // The caller takes the entry out of the parent's list itself.
    if (bKeepParentLink)
        SetDetachedDeletion(true);
    if (IsSelected())
    {
        if (ZelSysApp* pApp = ZelSysApp::Get())
            pApp->RequestPropertyBarRefresh(true, false);
    }
    delete this;
}
