#include "nodes/CNode.h"

void CNode::SetSelected(bool bSelected)
{
    ZelDisplayObject::SetSelected(bSelected);
}

void CNode::OnPropertyAction(ZelProperty* pProperty)
{
    ZelDisplayObject::OnPropertyAction(pProperty);
}

void CNode::SetCommonEdits(float fFactor, const QString& strUndoLabel)
{
    for (ZelDisplayObject* pChild : GetChildList())
    {
        if (pChild != nullptr && pChild->IsNode())
            static_cast<CNode*>(pChild)->SetCommonEdits(fFactor, strUndoLabel);
    }
}

void CNode::ClearNodeEdits() {}

void CNode::FillMaterialChoices(const AssetList& aAssets, bool bRecurse)
{
    if (!bRecurse)
        return;
    for (ZelDisplayObject* pChild : GetChildList())
    {
        if (pChild != nullptr && pChild->IsNode())
            static_cast<CNode*>(pChild)->FillMaterialChoices(aAssets, bRecurse);
    }
}

void CNode::FillDisplacementChoices(const AssetList& aAssets, bool bRecurse)
{
    if (!bRecurse)
        return;
    for (ZelDisplayObject* pChild : GetChildList())
    {
        if (pChild != nullptr && pChild->IsNode())
            static_cast<CNode*>(pChild)->FillDisplacementChoices(aAssets, bRecurse);
    }
}

void CNode::FillMeshChoices(const AssetList& aAssets, bool bRecurse)
{
    if (!bRecurse)
        return;
    for (ZelDisplayObject* pChild : GetChildList())
    {
        if (pChild != nullptr && pChild->IsNode())
            static_cast<CNode*>(pChild)->FillMeshChoices(aAssets, bRecurse);
    }
}
