/*
 * Puts a loaded model into a consistent state and refreshes what is derived from its object lists.
 * The conversions rewrite old content in place, while FixGeneratorHierarchy removes links and
 * generators that can't be used and brings the collapse flags in line with the links that remain.
 * The smaller methods pass the model's lists on to the generators, or call each generator or node
 * once. They all work on the same member lists, so an object that is deleted must leave every list
 * that holds it first.
 */
#include "model/CTreeModel.h"

#include "assets/CAssets.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "model/generators/CGenerator.h"
#include "model/generators/CLink.h"
#include "nodes/CNode.h"
#include "nodes/SNodeFreehandData.h"
#include "scene/forces/CForceObject.h"

#include <QString>

#include <algorithm>
#include <set>
#include <vector>

namespace
{

bool AnyCollapsed(const std::vector<CGenerator*>& apGenerators)
{
    return std::any_of(apGenerators.begin(), apGenerators.end(),
                       [](const CGenerator* p) { return p != nullptr && p->IsCollapsed(); });
}

// bKnown has to be false for a generator outside the loaded set, because its pointer is then not
// dereferenced and only the placeholder is printed.
QString NameOrMissing(const CGenerator* pGenerator, bool bKnown)
{
    return bKnown ? pGenerator->GetName() : QStringLiteral("(missing)");
}

} // namespace

void CTreeModel::ConvertLegacyCollections()
{
    // Forces over collection meshes take their generators instead; the collection meshes go after.
    bool bConverted = false;
    // Every force is visited, with no early exit, since each one converts itself.
    for (CForceObject* pForce : m_aForces)
    {
        if (pForce != nullptr && pForce->ConvertLegacyCollection())
            bConverted = true;
    }
    // Runs even if no force was converted, because collection meshes can be present without a
    // force using them. Either change alone is enough to print the notice.
    const bool bRemoved = m_pAssets != nullptr && m_pAssets->RemoveCollectionMeshes();
    if (!bRemoved && !bConverted)
        return;
    ZelSysApp* pApp = ZelSysApp::Get();
    ZelSysApp::PrintMessage(pApp, "\n");
    ZelSysApp::PrintMessage(pApp, "<note> Legacy Collections have been automatically converted to Geometry Forces. "
                                  "You may notice differences in the model due to algorithm improvements.\n");
    ZelSysApp::PrintMessage(pApp, "<note> Save the model to remove this notice in the future.\n");
}

void CTreeModel::FixLegacyFrondProperties()
{
    for (CGenerator* pGenerator : m_aGenerators)
    {
        const CNode* pTemplate = pGenerator != nullptr ? pGenerator->GetTemplateNode() : nullptr;
        if (pTemplate == nullptr || pTemplate->GetTypeKey() != QStringLiteral("Frond"))
            continue;
        // The value is overwritten whatever it was before. A generator without this property is
        // passed over.
        if (ZelProperty* pStyle = pGenerator->FindProperty(u"Collision:Style"))
            pStyle->SetInt(3);
    }
}

// Runs in three stages whose order matters: broken links go first, then generators are removed or
// shown again according to their ancestors, then the collapse flags are settled. The ancestor
// search would otherwise follow links with missing ends.
void CTreeModel::FixGeneratorHierarchy()
{
    ZelSysApp* pApp = ZelSysApp::Get();

    // A link whose end did not load would hand the compute a dangling generator.
    const std::set<const CGenerator*> setLoaded(m_aGenerators.begin(), m_aGenerators.end());
    // Walks a copy, because entries are erased from m_aLinks inside the loop.
    for (CLink* pLink : std::vector<CLink*>(m_aLinks))
    {
        if (pLink == nullptr)
        {
            // Erases all null entries at once; for further nulls in the copy the call finds
            // nothing left.
            std::erase(m_aLinks, pLink);
            continue;
        }
        const CGenerator* pSource = pLink->GetSource();
        const CGenerator* pTarget = pLink->GetTarget();
        // The null test is needed beside the lookup, since m_aGenerators may itself hold null
        // entries at this point and the set would then contain null.
        const bool bSource = pSource != nullptr && setLoaded.count(pSource) != 0;
        const bool bTarget = pTarget != nullptr && setLoaded.count(pTarget) != 0;
        if (bSource && bTarget)
            continue;
        ZelSysApp::PrintMessage(pApp, "<warning> The link from '%s' to '%s' refers to a missing generator and was removed.\n",
                                qPrintable(NameOrMissing(pSource, bSource)),
                                qPrintable(NameOrMissing(pTarget, bTarget)));
        // The link is forgotten and taken off the list while its pointer is still valid, and
        // deleted last.
        ForgetDeletedObject(pLink);
        std::erase(m_aLinks, pLink);
        // The ends go first: Disconnect would touch a missing source.
        pLink->SetSource(nullptr);
        pLink->SetTarget(nullptr);
        pLink->Disconnect();
        delete pLink;
    }

    bool bRemoved = false;
    // The index moves on only when a generator is kept. Erasing entry 1 of [A, B, C] moves C to
    // position 1, where the next turn examines it.
    for (std::size_t i = 0; i < m_aGenerators.size();)
    {
        CGenerator* pGenerator = m_aGenerators[i];
        if (pGenerator == nullptr)
        {
            // Later code in this method calls into the entries without testing them, so nulls are
            // dropped here.
            m_aGenerators.erase(m_aGenerators.begin() + std::ptrdiff_t(i));
            continue;
        }
        std::vector<CGenerator*> apAncestors;
        GetAncestorGenerators(pGenerator, apAncestors);

        // Hidden in the generation editor, never linked and without parents: nothing can show it
        // again and it grows nothing. The tree's own generator has no parents by nature.
        if (pGenerator->GetFadePolicy() == 2 && !pGenerator->HasEverBeenLinked() && apAncestors.empty() &&
            !pGenerator->IsCollapsedWithChildren() && !pGenerator->IsRoot())
        {
            ZelSysApp::PrintMessage(pApp,
                                    "<warning> Generator '%s' was hidden and not connected to the tree; it has been "
                                    "removed.\n",
                                    qPrintable(pGenerator->GetName()));
            // Links go before the generator, so none is left pointing at a deleted end. The
            // generator then leaves both m_aGenerators and m_aComputeOrder before it is deleted.
            DeleteLinksOf(pGenerator, {}, false);
            ForgetDeletedObject(pGenerator);
            m_aGenerators.erase(m_aGenerators.begin() + std::ptrdiff_t(i));
            std::erase(m_aComputeOrder, pGenerator);
            pGenerator->Disconnect();
            delete pGenerator;
            bRemoved = true;
            continue;
        }

        // One collapsed ancestor at any height is enough, not just a direct parent.
        const bool bCollapsedAbove = AnyCollapsed(apAncestors);
        if (pGenerator->IsHiddenByCollapse() && !bCollapsedAbove)
        {
            // Folded under a generator that is no longer collapsed or no longer there: it and
            // its nodes stay part of the tree, so the editor shows it again.
            pGenerator->SetHiddenByCollapse(false);
            pGenerator->SetFadePolicy(0);
            ZelSysApp::PrintMessage(pApp,
                                    "<note> Generator '%s' was hidden under a collapsed generator that is gone; it is "
                                    "shown again.\n",
                                    qPrintable(pGenerator->GetName()));
        }
        else if (bCollapsedAbove)
        {
            pGenerator->SetHiddenByCollapse(true);
        }
        ++i;
    }

    // Runs after the removals, so the children counted here are the ones that stay.
    for (CGenerator* pGenerator : m_aGenerators)
    {
        if (!pGenerator->IsCollapsed())
            continue;
        std::vector<CGenerator*> apChildren;
        GetChildGenerators(pGenerator, apChildren);
        // A collapsed generator with no children hides nothing, so it is opened again.
        if (apChildren.empty())
        {
            pGenerator->SetCollapsedWithChildren(false);
            pGenerator->SetCollapsed(false);
            continue;
        }
        pGenerator->SetCollapsedWithChildren(true);
        std::vector<CGenerator*> apDescendants;
        GetDescendantGenerators(pGenerator, apDescendants);
    }

    // The order is rebuilt once after all removals, not once for each.
    if (bRemoved)
        BuildComputeOrder();
}

// The flag tells whether any object of the current editing mode is hidden by isolation. Forces and
// collision objects count in both modes. In node editing without a start node they are the only
// ones looked at.
void CTreeModel::UpdateIsolationFlag()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    std::vector<ZelDisplayObject*> apObjects;
    // Generator editing isolates generators, node editing the nodes below the start node.
    if (pApp == nullptr || pApp->GetManipulatorMode() < 1)
        apObjects.assign(m_aGenerators.begin(), m_aGenerators.end());
    else if (m_pStartNode != nullptr)
        CollectDisplayObjects(m_pStartNode, apObjects, false);
    apObjects.insert(apObjects.end(), m_aForces.begin(), m_aForces.end());
    apObjects.insert(apObjects.end(), m_aCollisionObjects.begin(), m_aCollisionObjects.end());
    m_bIsolationActive = std::any_of(apObjects.begin(), apObjects.end(), [](const ZelDisplayObject* pObject) {
        return pObject != nullptr && pObject->IsIsolateHidden();
    });
}

// Carries out what SetForcesChanged asked for: each generator receives the current force list, and
// the request flag is cleared.
void CTreeModel::RefreshGeneratorReferences()
{
    for (CGenerator* pGenerator : m_aGenerators)
    {
        if (pGenerator != nullptr)
            pGenerator->SetForces(m_aForces);
    }
    m_bRefreshReferences = false;
}

void CTreeModel::ResolveAfterLoad()
{
    for (CGenerator* pGenerator : m_aGenerators)
    {
        if (pGenerator != nullptr && pGenerator->GetTemplateNode() != nullptr)
            pGenerator->GetTemplateNode()->OnGeneratorLoaded(pGenerator);
    }
}

void CTreeModel::RecountNodes()
{
    for (CGenerator* pGenerator : m_aGenerators)
    {
        if (pGenerator != nullptr)
            pGenerator->RecountNodes();
    }
}

// Deselects the nodes below the start node, touching only those that are selected. The selection
// handler runs in every case, even without a start node.
void CTreeModel::FixSelectionAfterLoad()
{
    if (m_pStartNode != nullptr)
    {
        std::vector<ZelDisplayObject*> apNodes;
        CollectDisplayObjects(m_pStartNode, apNodes, false);
        for (ZelDisplayObject* pNode : apNodes)
        {
            if (pNode != nullptr && pNode->IsSelected())
                pNode->SetSelected(false);
        }
    }
    OnSelectionChanged();
}

// Nothing here records that the layers were turned, so a second call runs TransposeLayers on the
// same data again.
void CTreeModel::TransposePaintedLayers()
{
    for (CGenerator* pGenerator : m_aGenerators)
    {
        if (pGenerator == nullptr)
            continue;
        for (CNode* pNode : pGenerator->GetNodes())
        {
            if (pNode != nullptr && pNode->GetFreehandData() != nullptr)
                pNode->GetFreehandData()->TransposeLayers();
        }
    }
}
