#include "nodes/CNode.h"

#include "framework/ZelSysApp.h"
#include "model/CGenerator.h"
#include "model/CTreeModel.h"
#include "model/SChildPlacement.h"
#include "model/SChildPlacementList.h"
#include "model/CLink.h"

#include <vector>

namespace
{
CNode* AsChildNode(ZelDisplayObject* pObject)
{
    return pObject != nullptr && pObject->IsNode() ? static_cast<CNode*>(pObject) : nullptr;
}

bool IsChildOf(ZelDisplayObject* pObject, const CGenerator* pGenerator)
{
    const CNode* pNode = AsChildNode(pObject);
    return pNode != nullptr && pNode->GetGenerator() == pGenerator;
}

// Exclusive placements of different generators that claim one slot: the lower priority is
// removed, and on a tie the one being looked at loses.
void SettleSlotConflicts(std::vector<SChildPlacementList>& aLists)
{
    for (size_t i = 0; i < aLists.size(); ++i)
    {
        for (SChildPlacement& a : aLists[i].m_aPlacements)
        {
            if (a.IsRemoved() || !a.IsExclusive())
                continue;
            for (size_t j = 0; j < aLists.size() && !a.IsRemoved(); ++j)
            {
                // A generator linked twice does not compete with itself.
                if (j == i || aLists[j].m_pGenerator == aLists[i].m_pGenerator)
                    continue;
                for (SChildPlacement& b : aLists[j].m_aPlacements)
                {
                    if (a.IsRemoved())
                        break;
                    if (b.IsRemoved() || !b.IsExclusive() || b.m_nSlot != a.m_nSlot)
                        continue;
                    if (a.m_fPriority > b.m_fPriority)
                        b.SetRemoved(true);
                    else
                        a.SetRemoved(true);
                }
            }
        }
    }
}
} // namespace

void CNode::GenerateChildren(int nPass)
{
    if (TestState(NS_REMOVED) || !TestState(NS_CHILDREN_DIRTY))
        return;
    if (m_pGenerator == nullptr || m_pGenerator->GetModel() == nullptr)
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>Failed to find generation information.  Compute halted.\n");
        return;
    }
    CTreeModel* pModel = m_pGenerator->GetModel();

    std::vector<CLink*> apLinks;
    pModel->GetLinksFrom(m_pGenerator, apLinks);
    ChildList& lstChildren = GetChildList();
    if (apLinks.empty())
    {
        for (auto it = lstChildren.begin(); it != lstChildren.end();)
        {
            CNode* pChild = AsChildNode(*it);
            if (pChild == nullptr)
            {
                ++it;
                continue;
            }
            it = lstChildren.erase(it);
            pChild->DeleteNode(true, true, true);
        }
        return;
    }

    std::vector<SChildPlacementList> aLists(apLinks.size());
    const float fSizeScalar = GetSizeScalar();
    const float fLengthScale = fSizeScalar != 0.0f ? 1.0f / fSizeScalar : 0.0f;
    SetState(NS_STOPPED, false);
    // Every link of this parent shares one seed offset.
    const int nSeedOffset = SeedsChildrenByPlacementId() ? int(m_nPlacementId) : int(m_uiSeedId);

    bool bAllDone = true;
    for (size_t i = 0; i < apLinks.size(); ++i)
    {
        CGenerator* pChildGenerator = apLinks[i] != nullptr ? apLinks[i]->GetTarget() : nullptr;
        aLists[i].m_pGenerator = pChildGenerator;
        if (pChildGenerator == nullptr || m_setGeneratedBy.count(pChildGenerator) != 0)
            continue;
        if (!pChildGenerator->BeginPass(nPass))
        {
            bAllDone = false;
            continue;
        }
        aLists[i].m_bActive = true;
        pChildGenerator->GeneratePlacements(nSeedOffset, aLists[i].m_aPlacements, GetLength() * fLengthScale, this,
                                            false);
    }

    if (aLists.size() >= 2)
        SettleSlotConflicts(aLists);

    if (!TestState(NS_STOPPED))
    {
        const bool bInheritedBranchMark = TestState(NS_BRANCH_MARK) || TestState(NS_INHERITED_BRANCH_MARK);
        for (SChildPlacementList& entry : aLists)
        {
            if (!entry.m_bActive)
                continue;
            CGenerator* pChildGenerator = entry.m_pGenerator;
            const bool bHandDrawnGenerator = pChildGenerator->IsHandDrawn();

            // One node per placement, matched by index within the generator's run of children, so
            // that a node keeps its identity and edits as long as its index does.
            auto itRun = lstChildren.begin();
            while (itRun != lstChildren.end() && !IsChildOf(*itRun, pChildGenerator))
                ++itRun;
            auto itRunEnd = itRun;
            while (itRunEnd != lstChildren.end() && IsChildOf(*itRunEnd, pChildGenerator))
                ++itRunEnd;

            std::uint32_t uiSeedId = 0;
            for (const SChildPlacement& placement : entry.m_aPlacements)
            {
                CNode* pNode = nullptr;
                bool bChanged = false;
                if (itRun != itRunEnd)
                {
                    pNode = static_cast<CNode*>(*itRun);
                    ++itRun;
                }
                else
                {
                    // A record without a generator would make an orphan; it belongs to the list's.
                    CGenerator* pGenerator =
                        placement.m_pGenerator != nullptr ? placement.m_pGenerator : pChildGenerator;
                    pNode = pGenerator->CreateChildNode();
                    if (pNode == nullptr)
                    {
                        ++uiSeedId;
                        continue;
                    }
                    lstChildren.insert(itRunEnd, pNode);
                    pNode->LinkTo(this, true);
                    bChanged = true;
                }

                pNode->m_uiSeedId = uiSeedId++;
                pNode->SetState(NS_PARENT_GENERATION, placement.HasFlag(SChildPlacement::kuFlagParentGeneration));
                pNode->SetRemoved(placement.IsRemoved());
                pNode->ResetPlacement();
                if (pNode->m_fRelativeStartPercent != placement.m_fCurveCoordinate)
                    bChanged = true;
                // A drawn node stays where it was drawn.
                if (!bHandDrawnGenerator && pNode->m_pHandDrawn == nullptr)
                {
                    pNode->m_fRelativeStartPercent = placement.m_fCurveCoordinate;
                    pNode->m_fRelativeStartPercentForParentCurve = placement.m_fCurveCoordinate;
                    pNode->m_fAbsoluteStartPercent = placement.m_fPosition;
                    pNode->m_fAngleStartPercent = placement.m_fRoll;
                }
                if (bChanged || pNode->m_fLocalSizeScalar != placement.m_fSizeScalar)
                {
                    pNode->SetLocalSizeScalar(placement.m_fSizeScalar);
                    pNode->SetInheritedSizeScalar(fSizeScalar);
                }
                pNode->m_fSink = placement.m_fSink;
                pNode->m_nPlacementCode = std::uint32_t(placement.m_nAttachmentLevel);
                pNode->m_nSplitSlot = std::int16_t(placement.m_nSlot & 0xFFFF);
                pNode->SetState(NS_EXTENSION, placement.IsExclusive());
                pNode->SetState(NS_INHERITED_BRANCH_MARK, bInheritedBranchMark);
                pNode->m_nPlacementId = std::uint32_t(placement.m_nRandomId);
                pNode->m_nAnchorIndex = placement.m_nAnchorIndex;
                const bool bOverride = placement.HasFlag(SChildPlacement::kuFlagOverride);
                if (bOverride)
                {
                    pNode->m_fAbsoluteStartPercent = placement.m_fOverridePosition;
                    pNode->m_fRelativeStartPercent = placement.m_fOverrideCurveCoordinate;
                    pNode->m_nAnchorIndex = placement.m_nOverrideAnchorIndex;
                }
                pNode->SetState(NS_CLICK_PLACED, bOverride);
                pNode->m_nHitIndex =
                    placement.HasFlag(SChildPlacement::kuFlagHitIndex) ? placement.m_nHitIndex : -1;
                pNode->SetState(NS_SIBLING_EXTENSIONS, placement.HasFlag(SChildPlacement::kuFlagSiblingExtensions));
                if (bChanged)
                    pChildGenerator->InitNodeSeeds(pNode, false, true);
                pNode->Invalidate();
            }

            // Children past the last placement: a drawn generator keeps its nodes, others lose them.
            while (itRun != itRunEnd)
            {
                CNode* pNode = static_cast<CNode*>(*itRun);
                if (bHandDrawnGenerator)
                {
                    pNode->Invalidate();
                    ++itRun;
                }
                else
                {
                    itRun = lstChildren.erase(itRun);
                    pNode->DeleteNode(true, true, true);
                }
            }
            m_setGeneratedBy.insert(pChildGenerator);
        }
    }

    if (bAllDone)
        SetState(NS_CHILDREN_DIRTY, false);
}
