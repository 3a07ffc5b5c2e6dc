/*
 * Answers questions about the generator graph, which exists as a flat list of links, each from a
 * source to a target. Direct queries scan that list once, and the ancestor and descendant walks
 * repeat the scan for each generator they reach. Results are appended, so callers can gather
 * several queries in one vector and must clear it themselves to start afresh.
 */
#include "model/CTreeModel.h"

#include "framework/ZelSysApp.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "model/generators/CLink.h"

#include <algorithm>

// Every query scans the link list in its order and keeps duplicates: two links between the same
// pair list the child twice. None checks for cycles; the model refuses links that would make one.

void CTreeModel::GetChildGenerators(const CGenerator* pGenerator, std::vector<CGenerator*>& apChildren) const
{
    for (const CLink* pLink : m_aLinks)
    {
        if (pLink->GetSource() == pGenerator)
            apChildren.push_back(pLink->GetTarget());
    }
}

void CTreeModel::GetParentGenerators(const CGenerator* pGenerator, std::vector<CGenerator*>& apParents) const
{
    for (const CLink* pLink : m_aLinks)
    {
        if (pLink->GetTarget() == pGenerator)
            apParents.push_back(pLink->GetSource());
    }
}

// With several parents the answer depends on link order: the first matching link wins.
CGenerator* CTreeModel::GetParentGenerator(const CGenerator* pGenerator) const
{
    for (const CLink* pLink : m_aLinks)
    {
        if (pLink->GetTarget() == pGenerator)
            return pLink->GetSource();
    }
    return nullptr;
}

void CTreeModel::GetAncestorGenerators(const CGenerator* pGenerator, std::vector<CGenerator*>& apAncestors) const
{
    const std::size_t uFirst = apAncestors.size();
    GetParentGenerators(pGenerator, apAncestors);
    // The end is fixed before recursing, since each call already walks what it appends. If A feeds
    // B and C, and both feed D, the ancestors of D come out as B, C, A, A.
    const std::size_t uEnd = apAncestors.size();
    // By index: the recursion appends to the same list.
    for (std::size_t i = uFirst; i < uEnd; ++i)
    {
        if (apAncestors[i] != nullptr)
            GetAncestorGenerators(apAncestors[i], apAncestors);
    }
}

void CTreeModel::GetDescendantGenerators(CGenerator* pGenerator, std::vector<CGenerator*>& apDescendants)
{
    const std::size_t uFirst = apDescendants.size();
    GetChildGenerators(pGenerator, apDescendants);
    const std::size_t uEnd = apDescendants.size();
    // Unlike the ancestor walk, this one changes generators: each one found to have children is
    // marked. A generator without children is not unmarked here.
    if (uEnd > uFirst && pGenerator != nullptr)
        pGenerator->SetHasDescendants(true);
    for (std::size_t i = uFirst; i < uEnd; ++i)
    {
        if (apDescendants[i] != nullptr)
            GetDescendantGenerators(apDescendants[i], apDescendants);
    }
}

void CTreeModel::GetLinksFrom(const CGenerator* pGenerator, std::vector<CLink*>& apLinks) const
{
    for (CLink* pLink : m_aLinks)
    {
        if (pLink->GetSource() == pGenerator)
            apLinks.push_back(pLink);
    }
}

void CTreeModel::GetLinksTo(const CGenerator* pGenerator, std::vector<CLink*>& apLinks) const
{
    for (CLink* pLink : m_aLinks)
    {
        if (pLink->GetTarget() == pGenerator)
            apLinks.push_back(pLink);
    }
}

bool CTreeModel::HasLinkTo(const CGenerator* pGenerator) const
{
    for (const CLink* pLink : m_aLinks)
    {
        if (pLink->GetTarget() == pGenerator)
            return true;
    }
    return false;
}

bool CTreeModel::IsLinkedToStitchGenerator(const CGenerator* pGenerator) const
{
    const auto IsStitchGenerator = [](const CGenerator* pOther) {
        return pOther != nullptr && pOther->GetTemplateNode() != nullptr && pOther->GetTemplateNode()->IsStitch();
    };

    // Looks one link away in both directions, children first; stitch generators further off do not
    // count.
    std::vector<CGenerator*> apRelated;
    GetChildGenerators(pGenerator, apRelated);
    for (const CGenerator* pChild : apRelated)
    {
        if (IsStitchGenerator(pChild))
            return true;
    }
    apRelated.clear();
    GetParentGenerators(pGenerator, apRelated);
    for (const CGenerator* pParent : apRelated)
    {
        if (IsStitchGenerator(pParent))
            return true;
    }
    return false;
}

bool CTreeModel::SetGeneratorOrder(const std::vector<CGenerator*>& apOrder)
{
    // Sorted copies are compared, so a missing, foreign or repeated generator is caught whatever
    // the order. The addresses serve just for this test; the list takes the caller's order, or
    // stays as it was on a mismatch.
    std::vector<CGenerator*> apOld = m_aGenerators;
    std::vector<CGenerator*> apNew = apOrder;
    std::sort(apOld.begin(), apOld.end());
    std::sort(apNew.begin(), apNew.end());
    if (apOld != apNew)
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                "<error>[INTERNAL ERROR - SetGeneratorOrder] The new order holds other generators.\n");
        return false;
    }
    m_aGenerators = apOrder;
    return true;
}
