#include "nodes/CNode.h"

#include "model/generators/CGenerator.h"
#include "model/SGenerationMessageQueue.h"
#include "mesh/SSkinMesh.h"
#include "mesh/SRayHit.h"

#include <vector>

namespace
{
// Below this many children a team of threads costs more than the updates it shares out.
constexpr int knParallelVisibilityChildren = 21;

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

void CNode::UpdateVisibility(bool bParentVisible, bool bInsideParallelLoop)
{
    // A fully hidden generator's subtree keeps its flags until the generator shows again.
    if (m_pGenerator != nullptr && m_pGenerator->IsFullyHidden())
        return;

    bool bVisible = bParentVisible && !TestState(NS_REMOVED) && !TestState(NS_DELETED) &&
                    TestState(NS_VALID_POSITION) && HasValidPosition() && !TestState(NS_STOPPED) &&
                    !TestState(NS_CULLED) && !IsHidden();
    for (const CNode* pAncestor = GetParentNode(); bVisible && pAncestor != nullptr;
         pAncestor = pAncestor->GetParentNode())
    {
        if (BlocksDescendants(*pAncestor))
            bVisible = false;
    }
    if (bVisible != TestState(NS_VISIBLE))
    {
        SetState(NS_VISIBLE, bVisible);
        if (m_pGenerator != nullptr)
            m_pGenerator->SetVisibilityChanged();
    }

    std::vector<CNode*> apChildren;
    apChildren.reserve(size_t(GetChildCount()));
    for (ZelDisplayObject* pChild : GetChildList())
    {
        if (pChild != nullptr && pChild->IsNode())
            apChildren.push_back(static_cast<CNode*>(pChild));
    }
    const int nChildren = int(apChildren.size());
    if (!bInsideParallelLoop && GetChildCount() >= knParallelVisibilityChildren)
    {
        // Each child writes only its own flags; the generator's flag is an atomic store.
#pragma omp parallel for schedule(static)
        for (int i = 0; i < nChildren; ++i)
            apChildren[size_t(i)]->UpdateVisibility(bVisible, true);
    }
    else
    {
        for (CNode* pChild : apChildren)
            pChild->UpdateVisibility(bVisible, false);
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
