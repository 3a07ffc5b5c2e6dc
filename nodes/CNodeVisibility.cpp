#include "nodes/CNode.h"

#include "model/generators/CGenerator.h"
#include "model/SGenerationMessageQueue.h"
#include "mesh/SSkinMesh.h"
#include "mesh/SRayHit.h"

#include <utility>
#include <vector>

namespace
{
// The largest finite float: a ray reaches as far as the scene goes.
constexpr float kfRayFar = 3.4028235e38f;

// An ancestor hides its subtree unless it is a stopped extension, which only hands growth on.
bool BlocksDescendants(const CNode& ancestor)
{
    if (ancestor.TestState(CNode::NS_STOPPED) && ancestor.TestState(CNode::NS_EXTENSION))
        return false;
    return !ancestor.HasValidPosition() || ancestor.TestState(CNode::NS_REMOVED) ||
           ancestor.TestState(CNode::NS_DELETED) || ancestor.TestState(CNode::NS_STOPPED) || ancestor.IsHidden();
}
} // namespace

// ---- Visibility ----

bool CNode::ShowsSelectionOverlay() const
{
    if (IsHiddenOrIsolated() || (m_pGenerator != nullptr && m_pGenerator->IsHiddenOrIsolated()))
        return false;
    return IsSelected() || (m_pGenerator != nullptr && m_pGenerator->IsSelected());
}

bool CNode::IsAnchorTarget() const
{
    return false;
}

bool CNode::WantsAnchorHandles() const
{
    if (IsAnchorTarget())
        return true;
    const CNode* pParent = GetParentNode();
    return pParent != nullptr && (pParent->IsBaseReference() || pParent->IsStitch());
}

// Level by level, on one thread: a node's update is a few flag tests, and a team for every parent
// of many children forked once for each twig; even one team for a level of 64,000 nodes took
// longer than the walk.
void CNode::UpdateVisibility(bool bParentVisible)
{
    std::vector<std::pair<CNode*, bool>> aLevel{{this, bParentVisible}};
    std::vector<std::pair<CNode*, bool>> aNext;
    while (!aLevel.empty())
    {
        aNext.clear();
        for (const auto& [pNode, bParent] : aLevel)
        {
            // A fully hidden generator's subtree keeps its flags until the generator shows again.
            if (pNode->m_pGenerator != nullptr && pNode->m_pGenerator->IsFullyHidden())
                continue;
            bool bVisible = bParent && !pNode->TestState(NS_REMOVED) && !pNode->TestState(NS_DELETED) &&
                            pNode->TestState(NS_VALID_POSITION) && pNode->HasValidPosition() &&
                            !pNode->TestState(NS_STOPPED) && !pNode->TestState(NS_CULLED) && !pNode->IsHidden();
            for (const CNode* pAncestor = pNode->GetParentNode(); bVisible && pAncestor != nullptr;
                 pAncestor = pAncestor->GetParentNode())
            {
                if (BlocksDescendants(*pAncestor))
                    bVisible = false;
            }
            if (bVisible != pNode->TestState(NS_VISIBLE))
            {
                pNode->SetState(NS_VISIBLE, bVisible);
                if (pNode->m_pGenerator != nullptr)
                    pNode->m_pGenerator->SetVisibilityChanged();
            }
            for (ZelDisplayObject* pChild : pNode->GetChildList())
            {
                if (pChild != nullptr && pChild->IsNode())
                    aNext.emplace_back(static_cast<CNode*>(pChild), bVisible);
            }
        }
        std::swap(aLevel, aNext);
    }
}

// ---- Ray casting ----

bool CNode::CastRay(const SVector3& vecOrigin, const SVector3& vecDirection, SRayHit& hit) const
{
    // The scene holds the positions as stored: a mesh kept relative to its anchor is cast on in
    // its own space, and the hit handed back where the tree has it.
    const SSkinMesh* pSource = m_rayCast.GetSource();
    const SVector3 vecShift = pSource != nullptr && pSource->m_bAnchorValid ? pSource->m_vAnchor : SVector3();
    if (!m_rayCast.Intersect(vecOrigin - vecShift, vecDirection, hit, kfRayFar))
        return false;
    hit.m_vPoint = hit.m_vPoint + vecShift;
    return true;
}

void CNode::RefreshRayCast()
{
    m_rayCast.Release();
}

void CNode::UpdateRayCastMesh()
{
    if (TestState(NS_NO_RAY_CAST))
        return;
    if (const SSkinMesh* pPart = GetGeometryPartBuffer(0, 0))
        m_rayCast.Build(pPart, CRayCast::knClosestPoint);
}

// ---- Generation messages ----

void CNode::ReportMessage(int nMessage)
{
    if (m_pGenerator == nullptr)
        return;
    if (SGenerationMessageQueue* pQueue = m_pGenerator->GetMessageQueue())
        PostGenerationMessage(*pQueue, nMessage, this);
}
