/*
 * Acts on the model's selection and on what is shown: it toggles, isolates and restores
 * visibility, steps through generator levels, moves the selection to relatives, and switches
 * forces, collision objects, hand-drawn flags, computing and the fan. An explicit hidden state and
 * an isolate state are kept apart, so ending isolation does not reveal what was hidden explicitly.
 * Several operations depend on the manipulator mode and work either on generators or on the nodes
 * below m_pStartNode. Much of the effect is deferred: methods set flags such as m_bNeedsCompute or
 * m_bRebuildAll and ask the application for a refresh or redraw.
 */
#include "model/CTreeModel.h"

#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "scene/forces/CForceObject.h"
#include "model/generators/CLink.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace
{
// Without an application object the answer is true, so the model then works on generators. A
// manipulator mode of 1 or more means that nodes are edited.
bool IsGeneratorEditing(ZelSysApp* pApp)
{
    return pApp == nullptr || pApp->GetManipulatorMode() < 1;
}

// Index of the object in the list, or -1.
template <typename T>
int IndexOf(const std::vector<T*>& apObjects, const T* pObject)
{
    // The first match counts. SelectRelated relies on -1 for a generator without a parent: its
    // sibling list is empty, so the next and previous cases are skipped.
    const auto it = std::find(apObjects.begin(), apObjects.end(), pObject);
    return it == apObjects.end() ? -1 : int(it - apObjects.begin());
}

// Hides every object of a class when any of it is shown, else shows every one.
template <typename T>
void ToggleClassHidden(const std::vector<T*>& apObjects)
{
    // Decided once, before anything changes, so a mixed class ends up uniform: with one of three
    // objects shown, all three get hidden. An object hidden only by isolation counts as not shown.
    // For an empty list nothing happens.
    const bool bAnyShown = std::any_of(apObjects.begin(), apObjects.end(),
                                       [](const T* pObject) { return !pObject->IsHiddenOrIsolated(); });
    for (T* pObject : apObjects)
        pObject->SetHidden(bAnyShown);
}

// Clears the hidden and isolate states; a node's own SetHidden re-computes it, so it is only
// called when the node really was hidden.
void ClearHiddenStates(ZelDisplayObject* pObject)
{
    if (pObject->IsHidden())
        pObject->SetHidden(false);
    if (pObject->IsIsolateHidden())
        pObject->SetIsolateHidden(false);
}
} // namespace

// Mode 0 toggles the selection, 1 isolates it and 2 shows everything. Any other value changes no
// visibility, but the refresh steps after the switch still run.
void CTreeModel::SetVisibilityMode(int nMode)
{
    switch (nMode)
    {
    case 0:
        ToggleSelectionHidden();
        break;
    case 1:
        ToggleIsolateSelection();
        break;
    case 2:
        ShowAll();
        break;
    default:
        break;
    }
    // Goes over all generators, selected or not, because isolating and showing all also change
    // generators outside the selection.
    for (CGenerator* pGenerator : m_aGenerators)
        pGenerator->RefreshVisibleNodes();
    // Projected geometry is baked from what is shown.
    if (!m_aProjectors.empty())
        m_bRebuildAll = true;
    if (ZelSysApp* pApp = ZelSysApp::Get())
    {
        pApp->RequestGenerationEditorRefresh(true, false);
        pApp->RequestRedraw();
    }
}

// Each selected object flips by itself, so a selection of one hidden and one shown object swaps
// the two. The class toggles further down differ: they settle on one state for the whole list
// first.
void CTreeModel::ToggleSelectionHidden()
{
    // Forces and the four lists after them toggle in both editing modes; only the last part
    // depends on the mode.
    for (CForceObject* pForce : m_aForces)
    {
        if (pForce->IsSelected())
            pForce->ToggleHidden();
    }
    for (const std::vector<ZelDisplayObject*>* pList : {&m_aCollisionObjects, &m_aSceneCameras, &m_aProjectors,
                                                         &m_aGeoCaptures})
    {
        for (ZelDisplayObject* pObject : *pList)
        {
            if (pObject->IsSelected())
                pObject->ToggleHidden();
        }
    }

    if (IsGeneratorEditing(ZelSysApp::Get()))
    {
        for (CGenerator* pGenerator : m_aGenerators)
        {
            if (!pGenerator->IsSelected())
                continue;
            // Read before the toggle, because the cage test needs to know whether this very call
            // made the generator appear.
            const bool bWasShown = !pGenerator->IsHiddenOrIsolated();
            pGenerator->ToggleHidden();
            pGenerator->InvalidateNodes();
            m_bNeedsCompute = true;
            // A cage is built from the generators below it, so it must follow one that reappears.
            if (!bWasShown && !pGenerator->IsHiddenOrIsolated() && pGenerator->AffectsSubdivision())
            {
                pGenerator->MarkPropertiesChanged(false);
                InvalidateCageGenerators(pGenerator);
            }
        }
    }
    else
    {
        // The nodes are collected first and toggled afterwards, so the walk over the tree is
        // finished before any state changes.
        std::vector<ZelDisplayObject*> apNodes;
        CollectSelectedNodes(m_pStartNode, apNodes);
        for (ZelDisplayObject* pNode : apNodes)
            pNode->ToggleHidden();
    }
}

// Behaves as a toggle by looking at what is shown, not at a stored mode. With A selected out of A,
// B and C, the first call isolate-hides B and C. On the second call no unselected candidate is
// shown any more, so isolation ends and both return, unless they are hidden in their own right.
void CTreeModel::ToggleIsolateSelection()
{
    // Cleared up front, so only the isolating branch can leave it true.
    m_bIsolationActive = false;
    const bool bGeneratorEditing = IsGeneratorEditing(ZelSysApp::Get());

    std::vector<ZelDisplayObject*> apCandidates;
    // The candidates are the kind being edited plus forces and collision objects. The other kind
    // is left alone while isolating and joins the list only when isolation ends.
    if (bGeneratorEditing)
        apCandidates.assign(m_aGenerators.begin(), m_aGenerators.end());
    else
        CollectDisplayObjects(m_pStartNode, apCandidates, false);
    apCandidates.insert(apCandidates.end(), m_aForces.begin(), m_aForces.end());
    apCandidates.insert(apCandidates.end(), m_aCollisionObjects.begin(), m_aCollisionObjects.end());

    const bool bAnySelected = std::any_of(apCandidates.begin(), apCandidates.end(),
                                          [](const ZelDisplayObject* pObject) { return pObject->IsSelected(); });
    const bool bAnyOtherShown =
        std::any_of(apCandidates.begin(), apCandidates.end(), [](const ZelDisplayObject* pObject) {
            return !pObject->IsSelected() && !pObject->IsHiddenOrIsolated();
        });
    // Both conditions are needed: without a selection every candidate would be hidden, and without
    // another shown object there is nothing to hide.
    if (bAnySelected && bAnyOtherShown)
    {
        for (ZelDisplayObject* pObject : apCandidates)
        {
            // Assigns the state instead of toggling it, so a selected object that an earlier
            // isolation had hidden comes back while the unselected ones go.
            pObject->SetIsolateHidden(!pObject->IsSelected());
            if (!pObject->IsSelected())
                m_bIsolationActive = true;
        }
        m_bRenderBuffersDirty = true;
        m_bRenderBuffersRefresh = true;
        return;
    }

    // Nothing to isolate: isolation ends for everything, in both editing modes.
    if (bGeneratorEditing)
        CollectDisplayObjects(m_pStartNode, apCandidates, false);
    else
        apCandidates.insert(apCandidates.end(), m_aGenerators.begin(), m_aGenerators.end());
    // The list now holds generators as well as the objects below the start node, so isolation
    // begun in one editing mode can be ended from the other.
    for (ZelDisplayObject* pObject : apCandidates)
    {
        const bool bWasShown = !pObject->IsHiddenOrIsolated();
        if (pObject->IsIsolateHidden())
            pObject->SetIsolateHidden(false);
        // Only objects that reappear through this call go on. One that was shown before has
        // nothing to catch up on, and one that is still hidden explicitly stays out of view.
        if (bWasShown || pObject->IsHiddenOrIsolated())
            continue;
        // What reappears as a node or generator is marked for computing. A force or collision
        // object matches neither branch and only has its isolate state cleared.
        if (pObject->IsNode())
        {
            static_cast<CNode*>(pObject)->Invalidate();
            m_bNeedsCompute = true;
        }
        else if (auto* pGenerator = dynamic_cast<CGenerator*>(pObject))
        {
            pGenerator->InvalidateNodes();
            m_bNeedsCompute = true;
        }
    }
}

void CTreeModel::ShowAll()
{
    for (CForceObject* pForce : m_aForces)
        ClearHiddenStates(pForce);
    for (ZelDisplayObject* pObject : m_aCollisionObjects)
        ClearHiddenStates(pObject);

    std::vector<ZelDisplayObject*> apObjects;
    CollectDisplayObjects(m_pStartNode, apObjects, false);
    for (ZelDisplayObject* pObject : apObjects)
        ClearHiddenStates(pObject);

    for (CGenerator* pGenerator : m_aGenerators)
    {
        // Noted before both states are cleared. A generator that was already shown skips the
        // invalidation, so calling this with everything visible does not ask for computing.
        const bool bWasShown = !pGenerator->IsHiddenOrIsolated();
        pGenerator->SetHidden(false);
        pGenerator->SetIsolateHidden(false);
        if (!bWasShown)
        {
            pGenerator->InvalidateNodes();
            m_bNeedsCompute = true;
        }
    }

    m_bIsolationActive = false;
    m_bRenderBuffersDirty = true;
    m_bRenderBuffersRefresh = true;
}

// Peels off one level per call, from the outside in. Only levels above the reference qualify,
// which is the highest level among the selected generators. With levels 0 to 4 shown and no
// selection, the reference is 1, so successive calls hide 4, then 3, then 2, and after that
// nothing more.
void CTreeModel::HideDeepestLevel()
{
    std::int32_t nReference = -1;
    for (const CGenerator* pGenerator : m_aComputeOrder)
    {
        if (pGenerator->IsSelected())
            nReference = std::max(nReference, pGenerator->GetLevel());
    }
    // Without a selection the trunk's levels stay.
    if (nReference < 0)
        nReference = 1;

    // Stays -1 when no generator above the reference is shown; then nothing is hidden, though the
    // editor is still refreshed.
    std::int32_t nDeepest = -1;
    for (const CGenerator* pGenerator : m_aComputeOrder)
    {
        if (pGenerator->GetLevel() > nReference && !pGenerator->IsHiddenOrIsolated())
            nDeepest = std::max(nDeepest, pGenerator->GetLevel());
    }
    if (nDeepest >= 0)
    {
        for (CGenerator* pGenerator : m_aComputeOrder)
        {
            // Generators of this level that isolation already hides are passed over, so they do
            // not end up hidden explicitly as well.
            if (pGenerator->GetLevel() == nDeepest && !pGenerator->IsHiddenOrIsolated())
                pGenerator->SetHidden(true);
        }
    }
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestGenerationEditorRefresh(true, false);
}

// Counterpart of HideDeepestLevel: each call reveals the lowest hidden level at or above a
// starting level. That start is the highest selected level or, without a selection, the highest
// shown one. With levels 0 to 2 shown and 3 and 4 hidden, the first call shows 3 and the next one
// 4.
void CTreeModel::ShowNextLevel()
{
    bool bAny = false;
    std::int32_t nFrom = 0;
    for (const CGenerator* pGenerator : m_aComputeOrder)
    {
        if (pGenerator->IsSelected())
        {
            // bAny tells whether nFrom holds a real level yet, so the first hit is taken as it is
            // and does not compete with the initial 0.
            nFrom = bAny ? std::max(nFrom, pGenerator->GetLevel()) : pGenerator->GetLevel();
            bAny = true;
        }
    }
    if (!bAny)
    {
        for (const CGenerator* pGenerator : m_aComputeOrder)
        {
            if (!pGenerator->IsHiddenOrIsolated())
            {
                nFrom = bAny ? std::max(nFrom, pGenerator->GetLevel()) : pGenerator->GetLevel();
                bAny = true;
            }
        }
    }
    // With nothing selected and nothing shown there is no level to start from, so this returns
    // without revealing anything or refreshing the editor.
    if (!bAny)
        return;

    bool bFound = false;
    std::int32_t nNext = 0;
    for (const CGenerator* pGenerator : m_aComputeOrder)
    {
        // The starting level itself is included, so a hidden generator beside the selected one, or
        // the selected one itself, is revealed before any deeper level.
        if (pGenerator->IsHidden() && pGenerator->GetLevel() >= nFrom)
        {
            nNext = bFound ? std::min(nNext, pGenerator->GetLevel()) : pGenerator->GetLevel();
            bFound = true;
        }
    }
    if (bFound)
    {
        for (CGenerator* pGenerator : m_aComputeOrder)
        {
            if (!pGenerator->IsHidden() || pGenerator->GetLevel() != nNext)
                continue;
            pGenerator->SetHidden(false);
            pGenerator->InvalidateNodes();
            m_bNeedsCompute = true;
        }
    }
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestGenerationEditorRefresh(true, false);
}

// nAction picks relatives of each selected object: 0 parents, 1 next sibling, 2 previous sibling,
// 3 the whole sibling list, 4 first child, 5 all children, 6 everything below. Actions 0 to 5
// gather targets that replace the selection at the end, while 6 selects at once. If no target
// turns up, generators keep their selection, whereas in node mode the application has already been
// told to clear it.
void CTreeModel::SelectRelated(int nAction)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    std::vector<CGenerator*> apGenerators;
    std::vector<ZelDisplayObject*> apNodes;

    if (IsGeneratorEditing(pApp))
    {
        // Taken before anything is selected, so that generators selected on the way are not
        // followed in turn.
        std::vector<CGenerator*> apSelected;
        GetSelectedGenerators(apSelected);
        for (CGenerator* pGenerator : apSelected)
        {
            CGenerator* pParent = GetParentGenerator(pGenerator);
            std::vector<CGenerator*> apSiblings;
            // Without a parent the sibling list stays empty, so actions 1 to 3 add nothing for
            // this generator.
            if (pParent != nullptr)
                GetChildGenerators(pParent, apSiblings);
            const int nIndex = IndexOf(apSiblings, pGenerator);
            const int nSiblings = int(apSiblings.size());
            std::vector<CGenerator*> apChildren;
            GetChildGenerators(pGenerator, apChildren);
            switch (nAction)
            {
            case 0:
                GetParentGenerators(pGenerator, apGenerators);
                break;
            case 1:
                // The index wraps at the end: with 3 siblings, index 2 leads to (2 + 1) % 3 = 0,
                // and an only child picks itself. The test on nIndex also keeps the modulo away
                // from a sibling count of zero.
                if (nIndex >= 0)
                    apGenerators.push_back(apSiblings[size_t((nIndex + 1) % nSiblings)]);
                break;
            case 2:
                // Adding nSiblings first keeps the dividend from going negative: index 0 of 3
                // gives (0 + 3 - 1) % 3 = 2, the last sibling.
                if (nIndex >= 0)
                    apGenerators.push_back(apSiblings[size_t((nIndex + nSiblings - 1) % nSiblings)]);
                break;
            case 3:
                apGenerators.insert(apGenerators.end(), apSiblings.begin(), apSiblings.end());
                break;
            case 4:
                if (!apChildren.empty())
                    apGenerators.push_back(apChildren.front());
                break;
            case 5:
                apGenerators.insert(apGenerators.end(), apChildren.begin(), apChildren.end());
                break;
            case 6:
            {
                // Selected directly and in addition to the current selection, so the starting
                // generator stays selected. Because apGenerators remains empty, the closing step
                // does not clear the selection again.
                std::vector<CGenerator*> apDescendants;
                GetDescendantGenerators(pGenerator, apDescendants);
                for (CGenerator* pDescendant : apDescendants)
                    pDescendant->SetSelected(true);
                break;
            }
            default:
                break;
            }
        }
    }
    else
    {
        std::vector<ZelDisplayObject*> apSelected;
        CollectSelectedNodes(m_pStartNode, apSelected);
        // Has to follow the collecting, which reads the old selection, and precede the loop,
        // because action 6 selects its subtree there and would lose it to a later clearing.
        if (pApp != nullptr)
            pApp->SetAllSelected(false);
        for (ZelDisplayObject* pNode : apSelected)
        {
            ZelDisplayObject* pParent = pNode->GetParent();
            const ZelDisplayObject::ChildList* pSiblings = pParent != nullptr ? &pParent->GetChildList() : nullptr;
            const ZelDisplayObject::ChildList& lstChildren = pNode->GetChildList();
            switch (nAction)
            {
            case 0:
                // The start node is not offered as a parent, so a node directly below it adds no
                // target.
                if (pParent != nullptr && pParent != m_pStartNode)
                    apNodes.push_back(pParent);
                break;
            case 1:
            case 2:
                if (pSiblings != nullptr && !pSiblings->empty())
                {
                    auto it = std::find(pSiblings->begin(), pSiblings->end(), pNode);
                    if (it == pSiblings->end())
                        break;
                    if (nAction == 1)
                    {
                        // Moving on wraps from the last child to the first, and moving back from
                        // the first to the last. The iterator is compared with the end or the
                        // beginning before it is used.
                        ++it;
                        apNodes.push_back(it == pSiblings->end() ? pSiblings->front() : *it);
                    }
                    else
                    {
                        apNodes.push_back(it == pSiblings->begin() ? pSiblings->back() : *std::prev(it));
                    }
                }
                break;
            case 3:
                if (pSiblings != nullptr)
                    apNodes.insert(apNodes.end(), pSiblings->begin(), pSiblings->end());
                break;
            case 4:
            {
                if (lstChildren.empty())
                    break;
                // Takes, along with the first child, each node of the same generator that hangs
                // under this parent. The first child alone is used if it is not a node, has no
                // generator or yields no match.
                ZelDisplayObject* pFirst = lstChildren.front();
                bool bMatched = false;
                if (pFirst->IsNode())
                {
                    if (const CGenerator* pFirstGenerator = static_cast<CNode*>(pFirst)->GetGenerator())
                    {
                        for (CNode* pCandidate : pFirstGenerator->GetNodes())
                        {
                            if (pCandidate != nullptr && pCandidate->GetParent() == pNode)
                            {
                                apNodes.push_back(pCandidate);
                                bMatched = true;
                            }
                        }
                    }
                }
                if (!bMatched)
                    apNodes.push_back(pFirst);
                break;
            }
            case 5:
                apNodes.insert(apNodes.end(), lstChildren.begin(), lstChildren.end());
                break;
            case 6:
            {
                std::vector<ZelDisplayObject*> apSubtree;
                CollectDisplayObjects(pNode, apSubtree, true);
                for (ZelDisplayObject* pObject : apSubtree)
                    pObject->SetSelected(true);
                break;
            }
            default:
                break;
            }
        }
    }

    // A drag that was going on belongs to the old selection.
    if (pApp != nullptr && pApp->GetActiveDocument() != nullptr)
        m_pEditedNode = nullptr;
    // The old selection goes only after all targets are known. A target can be listed twice, such
    // as a parent reached from two of its children; it then just has SetSelected(true) called
    // again.
    if (!apGenerators.empty() || !apNodes.empty())
    {
        if (pApp != nullptr)
            pApp->SetAllSelected(false);
        for (CGenerator* pGenerator : apGenerators)
            pGenerator->SetSelected(true);
        for (ZelDisplayObject* pNode : apNodes)
            pNode->SetSelected(true);
    }
    // Stays null in generator mode, after action 6 and when the first target is not a node, so
    // SetEditedNode is then called with null.
    CNode* pFirstNode = nullptr;
    if (!apNodes.empty() && apNodes.front()->IsNode())
        pFirstNode = static_cast<CNode*>(apNodes.front());
    SetEditedNode(pFirstNode);
    m_bSelectionBuffersDirty = true;
    if (pApp != nullptr)
    {
        pApp->SelectionChanged(false);
        pApp->RequestRedraw();
    }
}

// Geometry forces are filtered out, so they neither influence the decision to hide or show nor
// change with it.
void CTreeModel::ToggleForceVisibility()
{
    std::vector<CForceObject*> apForces;
    std::copy_if(m_aForces.begin(), m_aForces.end(), std::back_inserter(apForces),
                 [](const CForceObject* pForce) { return pForce->GetForceType() != CForceObject::knTypeGeometry; });
    ToggleClassHidden(apForces);
    if (ZelSysApp* pApp = ZelSysApp::Get())
    {
        pApp->RequestSelectionUpdate();
        pApp->RequestRedraw();
    }
}

// Uses the exact opposite of the filter in ToggleForceVisibility, so a force belongs to just one
// of the two groups.
void CTreeModel::ToggleMeshForceVisibility()
{
    std::vector<CForceObject*> apForces;
    std::copy_if(m_aForces.begin(), m_aForces.end(), std::back_inserter(apForces),
                 [](const CForceObject* pForce) { return pForce->GetForceType() == CForceObject::knTypeGeometry; });
    ToggleClassHidden(apForces);
    if (ZelSysApp* pApp = ZelSysApp::Get())
    {
        pApp->RequestSelectionUpdate();
        pApp->RequestRedraw();
    }
}

void CTreeModel::ToggleCollisionObjectVisibility()
{
    ToggleClassHidden(m_aCollisionObjects);
    if (ZelSysApp* pApp = ZelSysApp::Get())
    {
        pApp->RequestRedraw();
        pApp->RequestSelectionUpdate();
    }
}

// Each selected generator flips its own flag, so a mixed selection stays mixed. Nothing is marked
// for computing here; only the editor is refreshed.
void CTreeModel::ToggleLockSelectedGenerators()
{
    for (CGenerator* pGenerator : m_aGenerators)
    {
        if (pGenerator->IsSelected())
            pGenerator->SetHandDrawnSource(!pGenerator->IsHandDrawnSource());
    }
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestGenerationEditorRefresh(false, false);
}

// Only generators that are both hand-drawn and selected respond. One that is already the target
// gives the role up, any other takes it from its siblings. If two selected siblings both start
// without it, the later one in m_aGenerators ends as the target, since it clears the earlier one.
void CTreeModel::TargetSelectedGenerators()
{
    for (CGenerator* pGenerator : m_aGenerators)
    {
        if (!pGenerator->IsHandDrawn() || !pGenerator->IsSelected())
            continue;
        if (pGenerator->IsHandDrawnTarget())
        {
            pGenerator->SetHandDrawnTarget(false);
            continue;
        }
        // One target among the children of a parent: newly drawn nodes must know where to go.
        if (CGenerator* pParent = GetParentGenerator(pGenerator))
        {
            std::vector<CGenerator*> apSiblings;
            GetChildGenerators(pParent, apSiblings);
            for (CGenerator* pSibling : apSiblings)
                pSibling->SetHandDrawnTarget(false);
        }
        // Comes after the siblings are cleared, because the sibling list may contain this
        // generator too. One without a parent gets the flag with nothing cleared.
        pGenerator->SetHandDrawnTarget(true);
    }
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestGenerationEditorRefresh(false, false);
}

void CTreeModel::ToggleComputeDisabled()
{
    m_bComputeDisabled = !m_bComputeDisabled;
    // What changed while computing was off is not tracked: everything is rebuilt.
    if (!m_bComputeDisabled)
        m_bRebuildAll = true;
    RequestAppRedraw();
}

// The render, sequence and fan conditions must all hold before the fan's property is looked up. A
// missing property counts as off.
bool CTreeModel::IsWindSequenceOn() const
{
    if (!m_bImageRender || !m_bWindSequence || !m_bSequenceMode || m_pFan == nullptr || m_bAmbientOcclusionRendering)
        return false;
    ZelProperty* pEnabled = m_pFan->FindProperty(QStringLiteral("Settings:Enabled"));
    return pEnabled != nullptr && pEnabled->GetBool();
}

// Requires that no image is being rendered, so it is never true together with IsWindSequenceOn. It
// is also false while the timeline drives the wind.
bool CTreeModel::IsLiveWindOn() const
{
    if (m_bAmbientOcclusionRendering || m_bImageRender || m_pFan == nullptr || m_sTimelineData.m_bWind)
        return false;
    ZelProperty* pEnabled = m_pFan->FindProperty(QStringLiteral("Settings:Enabled"));
    return pEnabled != nullptr && pEnabled->GetBool();
}

// The model owns the fan: the former one is deleted here and the current one in DeleteWindObjects.
// Without the equality test, passing the current fan again would delete it and keep a dangling
// pointer. Null removes the fan.
void CTreeModel::SetFan(ZelDisplayObject* pFan)
{
    if (pFan == m_pFan)
        return;
    delete m_pFan;
    m_pFan = pFan;
}
