/*
 * Edits and walks the scene graph, where a parent's child list and a child's parent pointer are
 * separate records that may differ for a while. AddChild fills the list and then calls LinkTo,
 * while LinkTo sets the pointer and then calls AddChild; the mutual calls end because each finds
 * its own half already done. Cycle tests climb the parent pointers, whereas selecting and
 * collecting descend through the lists.
 */
#include "framework/ZelDisplayObject.h"

#include "framework/ZelSysApp.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <iterator>

namespace
{

bool IsLoading()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    // Without an application object nothing counts as loading, so front placement applies.
    return pApp != nullptr && pApp->IsLoading();
}

} // namespace

void ZelDisplayObject::AddChild(ZelDisplayObject* pChild, bool bLink)
{
    if (!PrepareAdd(pChild))
        return;
    // While a document loads, objects keep the order in which the file lists them.
    if (pChild->IsPlacedFirst() && !IsLoading())
        m_lstChildren.push_front(pChild);
    else
        m_lstChildren.push_back(pChild);
    // The child must already be in the list here: LinkTo calls AddChild again, and that nested
    // call finds it and adds no second entry. LinkTo also takes the child out of its former
    // parent's list.
    if (bLink)
        pChild->LinkTo(this, true);
    OnChildrenChanged();
}

void ZelDisplayObject::InsertChild(ZelDisplayObject* pChild, int nIndex, bool bLink)
{
    if (!PrepareAdd(pChild))
        return;
    auto itBefore = m_lstChildren.end();
    // With three children, index 1 inserts before the second one, while -1 or 3 leaves the end
    // position and appends.
    if (nIndex >= 0 && nIndex < GetChildCount())
        itBefore = std::next(m_lstChildren.begin(), nIndex);
    m_lstChildren.insert(itBefore, pChild);
    if (bLink)
        pChild->LinkTo(this, true);
    OnChildrenChanged();
}

bool ZelDisplayObject::PrepareAdd(ZelDisplayObject* pChild)
{
    if (pChild == nullptr || pChild == this)
        return false;
    // Climbs from this object to the root. In a chain A, B, C with A as root, adding A to C meets
    // A on the way up and is refused.
    if (IsAncestorOrSelf(pChild))
    {
        ReportWarning(this, "Adding %s to %s would create an invalid scene graph (no link created)\n",
                      pChild->GetName().toUtf8().constData(), GetName().toUtf8().constData());
        return false;
    }
    // A child already listed keeps its position, and the caller stops before linking, even when a
    // link was asked for.
    if (std::find(m_lstChildren.begin(), m_lstChildren.end(), pChild) != m_lstChildren.end())
    {
        OnChildrenChanged();
        return false;
    }
    return true;
}

void ZelDisplayObject::RemoveChild(ZelDisplayObject* pChild, bool bUnlink)
{
    if (pChild == nullptr || std::find(m_lstChildren.begin(), m_lstChildren.end(), pChild) == m_lstChildren.end())
        return;
    // False leaves the list to this method, which erases the child itself and then notifies once.
    if (bUnlink)
        pChild->LinkTo(nullptr, false);
    // Searches afresh instead of keeping an iterator, since the child's hook run by LinkTo may
    // have changed the list.
    EraseChild(pChild);
    OnChildrenChanged();
}

void ZelDisplayObject::LinkTo(ZelDisplayObject* pNewParent, bool bUpdateLists)
{
    // This test ends the nested call from AddChild. It also means that linking to the present
    // parent does not add a missing list entry.
    if (pNewParent == m_pParent || pNewParent == this)
        return;
    if (pNewParent != nullptr && pNewParent->IsAncestorOrSelf(this))
    {
        ReportWarning(this, "Linking %s to %s would create an invalid scene graph (no link created)\n",
                      GetName().toUtf8().constData(), pNewParent->GetName().toUtf8().constData());
        return;
    }
    if (bUpdateLists)
    {
        // Only a child listed here without being linked here can be the new parent.
        if (pNewParent != nullptr &&
            std::find(m_lstChildren.begin(), m_lstChildren.end(), pNewParent) != m_lstChildren.end())
        {
            // Drops the reverse relation first, so that the two objects do not end up in each
            // other's lists.
            pNewParent->LinkTo(nullptr, false);
            EraseChild(pNewParent);
        }
        if (m_pParent != nullptr)
        {
            ZelDisplayObject* pOldParent = m_pParent;
            // Cleared before the old parent is notified, so its hook already sees this object
            // without a parent.
            m_pParent = nullptr;
            pOldParent->EraseChild(this);
            pOldParent->OnChildrenChanged();
        }
    }
    // Set before AddChild, whose own LinkTo call then returns at the first test.
    m_pParent = pNewParent;
    if (bUpdateLists && pNewParent != nullptr)
        pNewParent->AddChild(this, true);
    OnChildrenChanged();
}

ZelDisplayObject* ZelDisplayObject::GetChild(int nIndex) const
{
    // The range test protects std::next, which must not run past the end. It walks the list from
    // the front, so loops over all children are cheaper through GetChildList.
    if (nIndex < 0 || nIndex >= GetChildCount())
        return nullptr;
    return *std::next(m_lstChildren.begin(), nIndex);
}

void ZelDisplayObject::GetAncestors(std::vector<ZelDisplayObject*>& apAncestors) const
{
    apAncestors.clear();
    for (ZelDisplayObject* pAncestor = m_pParent; pAncestor != nullptr; pAncestor = pAncestor->m_pParent)
        apAncestors.push_back(pAncestor);
    // The climb collects the nearest parent first; reversing puts the root in front, the order in
    // which ComputeWorldMatrix multiplies.
    std::reverse(apAncestors.begin(), apAncestors.end());
}

void ZelDisplayObject::SetSelectedRecursive(bool bSelected)
{
    SetSelected(bSelected);
    for (ZelDisplayObject* pChild : m_lstChildren)
        pChild->SetSelectedRecursive(bSelected);
}

bool ZelDisplayObject::IsAncestorOrSelf(const ZelDisplayObject* pObject) const
{
    // The walk ends because AddChild and LinkTo refuse links that would close a cycle.
    for (const ZelDisplayObject* pWalk = this; pWalk != nullptr; pWalk = pWalk->m_pParent)
    {
        if (pWalk == pObject)
            return true;
    }
    return false;
}

// Notifies nobody and leaves the child's parent pointer alone; both are up to the caller.
bool ZelDisplayObject::EraseChild(ZelDisplayObject* pChild)
{
    const auto it = std::find(m_lstChildren.begin(), m_lstChildren.end(), pChild);
    if (it == m_lstChildren.end())
        return false;
    m_lstChildren.erase(it);
    return true;
}

void CollectDisplayObjects(ZelDisplayObject* pObject, std::vector<ZelDisplayObject*>& apObjects, bool bVisibleOnly)
{
    // Results are appended and the vector is not cleared, so several roots can be gathered into
    // one; a null root adds nothing.
    if (pObject == nullptr)
        return;
    if (bVisibleOnly && pObject->IsHiddenOrIsolated())
    {
        if (pObject->IsInactive())
            return;
    }
    else
    {
        apObjects.push_back(pObject);
    }
    for (ZelDisplayObject* pChild : pObject->GetChildList())
        CollectDisplayObjects(pChild, apObjects, bVisibleOnly);
}

void CollectSelectedDisplayObjects(ZelDisplayObject* pObject, std::vector<ZelDisplayObject*>& apObjects)
{
    if (pObject == nullptr)
        return;
    if (pObject->IsSelected())
        apObjects.push_back(pObject);
    for (ZelDisplayObject* pChild : pObject->GetChildList())
        CollectSelectedDisplayObjects(pChild, apObjects);
}
