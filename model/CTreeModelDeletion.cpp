/*
 * Removes nodes, links, generators, forces and scene helpers from the tree model, either from an
 * explicit list or from the current selection. On both routes an object's undo snapshot, where one
 * is wanted, is taken while the object is still whole, and the model's own pointers to it are
 * cleared before it is freed. What the removals affect is gathered in local flags as they happen.
 * The matching refresh work then runs once near the end, when the model's lists hold only the
 * survivors.
 */
#include "model/CTreeModel.h"

#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "model/generators/CGenerator.h"
#include "model/generators/CLink.h"
#include "nodes/CNode.h"
#include "scene/forces/CForceObject.h"
#include "scene/helpers/ZelLight.h"

#include <QString>

#include <algorithm>
#include <set>
#include <vector>

namespace
{

const QString kstrDeletionUndo = QStringLiteral("object deletion");

// Compares addresses only and erases the first match, keeping the order of the rest. The object
// itself is not freed; callers delete it afterwards.
template <typename T>
bool RemoveFromList(std::vector<T*>& apList, const ZelBase* pObject)
{
    auto it = std::find(apList.begin(), apList.end(), pObject);
    if (it == apList.end())
        return false;
    apList.erase(it);
    return true;
}

// Callers use this to learn the kind of a plain ZelBase pointer: being in a typed list is what
// justifies the static_cast that follows. Nothing is read through the pointer.
template <typename T>
bool IsObjectInList(const std::vector<T*>& apList, const ZelBase* pObject)
{
    return std::find(apList.begin(), apList.end(), pObject) != apList.end();
}

// "Force:Normals projection" 1: the force takes part in the leaves' global lighting.
bool ProjectsNormals(const ZelBase* pObject)
{
    // The cast is unchecked, so callers must already know that the object is a force. A force
    // without this property counts as not projecting.
    ZelProperty* pProjection = static_cast<const CForceObject*>(pObject)->FindProperty(u"Force:Normals projection");
    return pProjection != nullptr && pProjection->GetInt() == 1;
}

// The light zeroes the projector weight once no force projects, so leaves stop aiming at nothing.
void PushLightingWithoutTheForce(const CTreeModel& model)
{
    if (ZelLight* pLight = model.GetLight())
        pLight->PushGlobalLighting();
}

// Leaves are what proxy culling removes, so only they make a recull worthwhile.
bool AffectsProxyCulling(const CNode* pNode)
{
    return pNode != nullptr && pNode->IsLeafLike();
}

// The walk starts at the object itself, so an object lies within itself, while a null object lies
// within nothing. For a twig on a branch on a trunk, asking about the branch succeeds at the
// second step.
bool IsWithin(const ZelDisplayObject* pObject, const ZelDisplayObject* pRoot)
{
    for (const ZelDisplayObject* p = pObject; p != nullptr; p = p->GetParent())
    {
        if (p == pRoot)
            return true;
    }
    return false;
}

} // namespace

// Adds up the edited nodes of the given generators and, on request, of those below them. Without
// an application, or with the warning switched off, the result is 0, which also keeps the caller
// from asking the user.
std::uint32_t CTreeModel::CountNodeEditsAtRisk(const std::vector<CGenerator*>& apGenerators, bool bIncludeDescendants)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pApp == nullptr || !pApp->GetWarnOnEditLoss())
        return 0;

    std::uint32_t uSum = 0;
    std::vector<CGenerator*> apLevel = apGenerators;
    // Example: A with 3 edited nodes is the parent of B with 2, and both are selected and passed
    // in. Level 0 adds 3 + 2, level 1 meets B again and skips it as selected, so the sum is 5.
    // With only A passed and B unselected, level 0 adds 3 and level 1 adds 2, again 5.
    for (int nLevel = 0; !apLevel.empty(); ++nLevel)
    {
        std::vector<CGenerator*> apNext;
        for (CGenerator* pGenerator : apLevel)
        {
            // Null entries are expected: DeleteObjects passes the target of a link without
            // checking it.
            if (pGenerator == nullptr)
                continue;
            // A selected descendant is counted in its own right.
            if (nLevel == 0 || !pGenerator->IsSelected())
                uSum += std::uint32_t(pGenerator->CountEditedNodes());
            GetChildGenerators(pGenerator, apNext);
        }
        if (!bIncludeDescendants)
            break;
        apLevel.swap(apNext);
    }
    return uSum;
}

// Must run before the object is freed, because the test below reads the parents and generators of
// the held pointers, which may belong to the very subtree that is going.
void CTreeModel::ForgetDeletedObject(const ZelDisplayObject* pObject)
{
    // A generator takes its nodes with it, and a node its subtree.
    auto bGone = [pObject](const ZelDisplayObject* pHeld) {
        if (pHeld == nullptr)
            return false;
        if (IsWithin(pHeld, pObject))
            return true;
        // Belonging to a generator is a separate relation from the parent chain, so a node whose
        // generator is being deleted needs this second test.
        if (pHeld->IsNode())
            return static_cast<const CNode*>(pHeld)->GetGenerator() == pObject;
        return false;
    };
    if (bGone(m_pHoverObject))
        m_pHoverObject = nullptr;
    // Through the setter: the ray-cast structure was built from the node's mesh.
    if (bGone(m_pEditedNode))
        SetEditedNode(nullptr);
    if (bGone(m_pDegradationNode))
        m_pDegradationNode = nullptr;
    std::erase_if(m_setPendingUpdates, bGone);
    std::erase_if(m_setHeldUpdates, bGone);
    std::erase_if(m_aDeselectedNodes, bGone);
    std::erase_if(m_mapControlPointInsertions, [&](const auto& entry) { return bGone(entry.first); });
    // The containers below hold generators and are matched by identity alone. A deleted
    // generator's children therefore keep their places in them, and passing a node or a link
    // changes nothing here.
    auto bSame = [pObject](const CGenerator* pGenerator) { return pGenerator == pObject; };
    std::erase_if(m_setWaitingGenerators, bSame);
    std::erase_if(m_aQueue, bSame);
    std::erase_if(m_aComputedThisSweep, bSame);
    std::erase_if(m_setStartedGenerators, bSame);
    std::erase_if(m_setForceSources, bSame);
}

// Links in setKeep are left for the caller, which still has them in its own work list; freeing
// them here would leave dangling pointers there.
void CTreeModel::DeleteLinksOf(CGenerator* pGenerator, const std::set<ZelBase*>& setKeep, bool bRecordUndo)
{
    // Collected first and deleted in a second loop, because erasing from m_aLinks while iterating
    // over it would invalidate the iterators.
    std::vector<CLink*> apLinks;
    for (CLink* pLink : m_aLinks)
    {
        if (pLink != nullptr && (pLink->GetSource() == pGenerator || pLink->GetTarget() == pGenerator) &&
            setKeep.count(pLink) == 0)
            apLinks.push_back(pLink);
    }
    for (CLink* pLink : apLinks)
    {
        if (bRecordUndo)
            AddUndoSnapshot(pLink, kstrDeletionUndo);
        ForgetDeletedObject(pLink);
        RemoveFromList(m_aLinks, pLink);
        pLink->Disconnect();
        delete pLink;
    }
}

// Returns false only when the user declines to lose node edits. An empty list still runs the
// closing refresh and returns true. With bRecordUndo off just the snapshots are skipped; the
// removal is the same.
bool CTreeModel::DeleteObjects(const std::vector<ZelBase*>& apObjects, bool bRecordUndo)
{
    // Both are stopped before any list changes, so that neither works on objects about to be
    // freed.
    CancelPendingCompute();
    StopCollisionThread();
    ZelSysApp* pApp = ZelSysApp::Get();
    bool bProjectionGone = false;
    bool bForceGone = false;

    if (!apObjects.empty())
    {
        // A copy, since hidden descendants are appended while the loop runs over the caller's
        // list.
        std::vector<ZelBase*> apWork = apObjects;
        for (ZelBase* pObject : apObjects)
        {
            if (!IsObjectInList(m_aGenerators, pObject))
                continue;
            CGenerator* pGenerator = static_cast<CGenerator*>(pObject);
            // A collapsed generator stands for everything hidden beneath it, so its descendants
            // are deleted too. An expanded one is deleted without them unless they are listed
            // themselves.
            if (!pGenerator->IsCollapsed())
                continue;
            std::vector<CGenerator*> apHidden;
            GetChildGenerators(pGenerator, apHidden);
            if (apHidden.empty())
                continue;
            pGenerator->SetHasDescendants(true);
            GetDescendantGenerators(pGenerator, apHidden);
            apWork.insert(apWork.end(), apHidden.begin(), apHidden.end());
        }
        // Sorting by address only brings duplicates together so that unique can drop them; an
        // object listed twice, or both listed and found as a descendant, would otherwise be
        // deleted twice. {B, A, B, null} ends as A and B. The resulting order carries no meaning,
        // which is why the passes below go by kind.
        std::sort(apWork.begin(), apWork.end());
        apWork.erase(std::unique(apWork.begin(), apWork.end()), apWork.end());
        std::erase(apWork, nullptr);

        std::vector<CGenerator*> apConcerned;
        for (ZelBase* pObject : apWork)
        {
            // A link is charged to its target: that generator and those below it are the ones
            // whose edited nodes are counted.
            if (IsObjectInList(m_aLinks, pObject))
                apConcerned.push_back(static_cast<CLink*>(pObject)->GetTarget());
            else if (IsObjectInList(m_aGenerators, pObject))
                apConcerned.push_back(static_cast<CGenerator*>(pObject));
        }
        // Undo and redo must run without questions. The check comes before the first removal, so a
        // refusal leaves every listed object in place.
        if (pApp != nullptr && !pApp->IsApplyingUndo())
        {
            const std::uint32_t uAtRisk = CountNodeEditsAtRisk(apConcerned, true);
            if (uAtRisk > 0 && !pApp->ConfirmEditLoss(int(uAtRisk)))
                return false;
        }

        const std::set<ZelBase*> setWork(apWork.begin(), apWork.end());
        bool bLinksChanged = false;
        // Links of a deleted generator would point at freed memory; only the snapshots depend on
        // whether this deletion is recorded.
        for (ZelBase* pObject : apWork)
        {
            if (!IsObjectInList(m_aGenerators, pObject))
                continue;
            // The size tells whether links went. Those that are in the work list themselves stay
            // until the link pass, which raises the flag on its own.
            const std::size_t uBefore = m_aLinks.size();
            DeleteLinksOf(static_cast<CGenerator*>(pObject), setWork, bRecordUndo);
            bLinksChanged = bLinksChanged || m_aLinks.size() != uBefore;
        }

        bool bProxyCulling = false;
        bool bSubdivision = false;
        bool bRebuild = false;
        // Runs parallel to apWork. True means the object is freed or goes with a listed ancestor,
        // so each later pass tests it before touching the pointer.
        std::vector<bool> abRemoved(apWork.size(), false);

        // A node below another listed node goes with that one's subtree; touching it afterwards
        // would reach freed memory.
        std::vector<CNode*> apNodes(apWork.size(), nullptr);
        for (std::size_t i = 0; i < apWork.size(); ++i)
        {
            // All nodes are sorted out before the first one is freed, because both the cast and
            // the parent walk read live objects.
            CNode* pNode = dynamic_cast<CNode*>(apWork[i]);
            if (pNode == nullptr)
                continue;
            bool bCovered = false;
            // The whole chain is searched, not just the direct parent. With trunk and twig listed
            // but not the branch between them, the twig's walk passes the branch, finds the trunk
            // and stops; only the trunk is then deleted explicitly.
            for (const ZelDisplayObject* p = pNode->GetParent(); p != nullptr && !bCovered; p = p->GetParent())
                bCovered = setWork.count(const_cast<ZelDisplayObject*>(p)) != 0;
            if (bCovered)
                abRemoved[i] = true;
            else
                apNodes[i] = pNode;
        }
        // Nodes first: a node's generator may be in the list too and would take the node with it.
        for (std::size_t i = 0; i < apWork.size(); ++i)
        {
            CNode* pNode = apNodes[i];
            if (pNode == nullptr)
                continue;
            bProxyCulling = bProxyCulling || AffectsProxyCulling(pNode);
            if (bRecordUndo)
                AddUndoSnapshot(pNode, kstrDeletionUndo);
            ForgetDeletedObject(pNode);
            // Disconnects the node itself.
            pNode->DeleteNode(true, true, false);
            abRemoved[i] = true;
        }
        // Links go before generators: this pass calls into the source and target, which the next
        // pass may free.
        for (std::size_t i = 0; i < apWork.size(); ++i)
        {
            if (abRemoved[i] || !IsObjectInList(m_aLinks, apWork[i]))
                continue;
            CLink* pLink = static_cast<CLink*>(apWork[i]);
            if (bRecordUndo)
                AddUndoSnapshot(pLink, kstrDeletionUndo);
            CGenerator* pSource = pLink->GetSource();
            CGenerator* pTarget = pLink->GetTarget();
            // A link with an open end affects no pair of generators, but it is still deleted
            // below.
            if (pSource != nullptr && pTarget != nullptr)
            {
                // The target's render batches go with its recompute.
                pTarget->ClearRenderBatches();
                bSubdivision = bSubdivision || pSource->AffectsSubdivision() || pTarget->AffectsSubdivision();
                bRebuild = bRebuild || pSource->GetFocusFlag() != 0 || pTarget->GetFocusFlag() != 0;
            }
            ForgetDeletedObject(pLink);
            RemoveFromList(m_aLinks, pLink);
            pLink->Disconnect();
            delete pLink;
            abRemoved[i] = true;
            bLinksChanged = true;
        }
        for (std::size_t i = 0; i < apWork.size(); ++i)
        {
            if (abRemoved[i] || !IsObjectInList(m_aGenerators, apWork[i]))
                continue;
            CGenerator* pGenerator = static_cast<CGenerator*>(apWork[i]);
            // These effects are read now because the generator and its template node cannot be
            // asked once it is deleted.
            bProxyCulling = bProxyCulling || AffectsProxyCulling(pGenerator->GetTemplateNode());
            bSubdivision = bSubdivision || pGenerator->AffectsSubdivision();
            bRebuild = bRebuild || pGenerator->GetFocusFlag() != 0;
            if (bRecordUndo)
                AddUndoSnapshot(pGenerator, kstrDeletionUndo);
            ForgetDeletedObject(pGenerator);
            RemoveFromList(m_aGenerators, pGenerator);
            // The order is rebuilt only at the end, so the pointer has to leave it here; the calls
            // in between must not meet a freed generator.
            std::erase(m_aComputeOrder, pGenerator);
            pGenerator->Disconnect();
            delete pGenerator;
            abRemoved[i] = true;
        }
        for (std::size_t i = 0; i < apWork.size(); ++i)
        {
            if (abRemoved[i])
                continue;
            ZelBase* pObject = apWork[i];
            const bool bForce = IsObjectInList(m_aForces, pObject);
            // Scene helpers of the other kinds go the same way, so that undoing their creation removes them.
            std::vector<ZelDisplayObject*>* pHelperList = nullptr;
            for (std::vector<ZelDisplayObject*>* pList :
                 {&m_aCollisionObjects, &m_aSceneCameras, &m_aProjectors, &m_aGeoCaptures})
            {
                if (IsObjectInList(*pList, pObject))
                    pHelperList = pList;
            }
            // An object found in none of the model's lists is left alone, neither freed nor
            // reported.
            if (!bForce && pHelperList == nullptr)
                continue;
            if (bRecordUndo)
                AddUndoSnapshot(pObject, kstrDeletionUndo);
            // The document is not told here: it keeps its scene list through its own undo records.
            ForgetDeletedObject(static_cast<ZelDisplayObject*>(pObject));
            if (bForce)
            {
                // The property belongs to the force, so it is read before the delete; the light is
                // told later, once the force is out of the list.
                bProjectionGone = bProjectionGone || ProjectsNormals(pObject);
                RemoveFromList(m_aForces, pObject);
                std::erase(m_aGeneratorForces, static_cast<CForceObject*>(pObject));
                bForceGone = true;
            }
            else
                RemoveFromList(*pHelperList, pObject);
            pObject->Disconnect();
            delete pObject;
            abRemoved[i] = true;
        }

        // These flags are only ever raised here, so a request already pending from elsewhere
        // survives a deletion that does not need it.
        if (bRebuild)
            m_bRebuildAll = true;
        if (bLinksChanged)
        {
            m_bNeedsCompute = true;
            m_bRecullProxies = true;
        }
        if (bProxyCulling)
            m_bRecullProxies = true;
        if (bSubdivision)
        {
            // The deleted generators have already left m_aGenerators, so this reaches only the
            // survivors that take part in subdivision.
            for (CGenerator* pGenerator : m_aGenerators)
            {
                if (pGenerator != nullptr && pGenerator->AffectsSubdivision())
                    pGenerator->MarkPropertiesChanged(false);
            }
        }
    }

    if (bForceGone)
    {
        // The generators drop their links to the force, and every node that bent by it grows again:
        // an undone force would otherwise leave the tree shaped by it.
        RefreshGeneratorReferences();
        if (m_pStartNode != nullptr)
            m_pStartNode->Invalidate();
        SetNeedsCompute();
    }
    // A deleted generator loses its projector switches.
    RefreshProjectors();
    // Needs the final generator list, hence its place after all removals.
    BuildComputeOrder();
    if (bProjectionGone)
        PushLightingWithoutTheForce(*this);
    if (pApp != nullptr)
    {
        pApp->RequestRedraw();
        pApp->RequestPropertyBarRefresh(true, false);
        pApp->SelectionChanged(false);
    }
    m_bRenderBuffersRefresh = true;
    return true;
}

// Deletes the selection, recording undo throughout and never asking about lost edits. Nodes go
// first, then scene objects and forces, then generators, so no node is visited after its generator
// is gone.
void CTreeModel::DeleteSelectedObjects()
{
    StopCollisionThread();
    ZelSysApp* pApp = ZelSysApp::Get();
    bool bProxyCulling = false;
    bool bProjectionGone = false;
    bool bNodesCulled = false;

    // Nodes, children before their parents.
    std::vector<ZelDisplayObject*> apSelected;
    for (ZelDisplayObject* pChild : GetChildList())
    {
        if (pChild != nullptr)
            CollectSelectedNodes(pChild, apSelected);
    }
    // The list is walked backwards, so a parent collected ahead of its child is reached after it.
    // A child freed along with its parent would otherwise still be waiting in the list.
    for (auto it = apSelected.rbegin(); it != apSelected.rend(); ++it)
    {
        if (*it == nullptr || !(*it)->IsNode())
            continue;
        CNode* pNode = static_cast<CNode*>(*it);
        bProxyCulling = bProxyCulling || AffectsProxyCulling(pNode);
        // Only a node with a hand-drawn record is really removed. Its generator and parent are
        // recorded as well, since both lose something with it.
        if (pNode->GetHandDrawnRecord() != nullptr)
        {
            AddUndoSnapshot(pNode, kstrDeletionUndo);
            if (pNode->GetGenerator() != nullptr)
                AddUndoSnapshot(pNode->GetGenerator(), kstrDeletionUndo);
            if (pNode->GetParent() != nullptr)
                AddUndoSnapshot(pNode->GetParent(), kstrDeletionUndo);
            ForgetDeletedObject(pNode);
            // Its selected descendants come later in the list and were handled already.
            pNode->DeleteNode(true, true, false);
        }
        else
        {
            // Procedural nodes stay, culled, until their generator regrows them.
            if (pNode->IsSubdivisionParticipant())
                InvalidateCageGenerators(pNode->GetGenerator());
            AddUndoSnapshot(pNode, kstrDeletionUndo);
            pNode->MarkDeleted();
            bNodesCulled = true;
        }
    }

    // Iterates over a copy because each removal shortens the real list.
    auto deleteSelected = [&](std::vector<ZelDisplayObject*>& apList) {
        const std::vector<ZelDisplayObject*> apCopy = apList;
        for (ZelDisplayObject* pObject : apCopy)
        {
            if (pObject == nullptr || !pObject->IsSelected())
                continue;
            AddUndoSnapshot(pObject, kstrDeletionUndo);
            ForgetDeletedObject(pObject);
            RemoveFromList(apList, pObject);
            pObject->Disconnect();
            delete pObject;
        }
    };
    deleteSelected(m_aCollisionObjects);

    // Selected forces leave m_aForces at once but stay alive until the generators and nodes have
    // been recorded below, so those snapshots are taken before any force is freed.
    std::vector<CForceObject*> apHeldForces;
    for (CForceObject* pForce : std::vector<CForceObject*>(m_aForces))
    {
        if (pForce == nullptr || !pForce->IsSelected())
            continue;
        AddUndoSnapshot(pForce, kstrDeletionUndo);
        bProjectionGone = bProjectionGone || ProjectsNormals(pForce);
        RemoveFromList(m_aForces, pForce);
        apHeldForces.push_back(pForce);
    }

    deleteSelected(m_aSceneCameras);
    deleteSelected(m_aProjectors);
    deleteSelected(m_aGeoCaptures);

    if (!apHeldForces.empty())
    {
        // Forces shape every node, so every node's state goes into the undo step.
        for (CGenerator* pGenerator : m_aGenerators)
        {
            if (pGenerator == nullptr)
                continue;
            AddUndoSnapshot(pGenerator, kstrDeletionUndo);
            for (CNode* pNode : pGenerator->GetNodes())
            {
                if (pNode != nullptr)
                    AddUndoSnapshot(pNode, kstrDeletionUndo);
            }
        }
        for (CForceObject* pForce : apHeldForces)
        {
            ForgetDeletedObject(pForce);
            std::erase(m_aGeneratorForces, pForce);
            pForce->Disconnect();
            delete pForce;
        }
        // Comes after the forces have left both lists, so the generators resolve their references
        // against the survivors only.
        RefreshGeneratorReferences();
    }

    // The tree generator stays even when it is selected; the rest of the model hangs from it.
    const CGenerator* pTreeGenerator = GetTreeGenerator();
    for (CGenerator* pGenerator : std::vector<CGenerator*>(m_aGenerators))
    {
        if (pGenerator == nullptr || !pGenerator->IsSelected() || pGenerator == pTreeGenerator)
            continue;
        // The empty keep set lets every link of the generator go, because this route has no work
        // list that could still refer to one.
        DeleteLinksOf(pGenerator, {}, true);
        bProxyCulling = bProxyCulling || AffectsProxyCulling(pGenerator->GetTemplateNode());
        AddUndoSnapshot(pGenerator, kstrDeletionUndo);
        ForgetDeletedObject(pGenerator);
        RemoveFromList(m_aGenerators, pGenerator);
        std::erase(m_aComputeOrder, pGenerator);
        pGenerator->Disconnect();
        delete pGenerator;
    }

    RefreshProjectors();
    if (bProjectionGone)
        PushLightingWithoutTheForce(*this);
    if (bProxyCulling)
        m_bRecullProxies = true;
    // The generators of culled nodes regrow without them at the next update step, which computes
    // only when asked: the culled nodes and what grows on them would stay drawn.
    if (bNodesCulled)
        SetNeedsCompute();
    m_bRenderBuffersRefresh = true;
    BuildComputeOrder();
    if (pApp != nullptr)
    {
        pApp->ClearPropertyBar();
        pApp->SelectionChanged(false);
        pApp->RequestRedraw();
        // Its icons and counts show the generators and scene objects that went.
        pApp->RequestGenerationEditorRefresh(true, false);
    }
}
