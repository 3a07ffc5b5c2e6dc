/*
 * Hides proxies that crowd each other and undoes culling and leaf movement. Culling and un-culling
 * share one collector, which picks whole generators by asking their template node. The proxy pass
 * hides all candidates, then shows those that keep enough distance from the ones already accepted,
 * in descending order of sort key. Each pass reports progress, can be cancelled, and ends by
 * marking the render buffers dirty and requesting a redraw. Without an application object the
 * passes still run, only without progress or cancelling.
 */
#include "model/CTreeModel.h"

#include "framework/ZelSysApp.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"

#include <QString>

#include <algorithm>
#include <deque>
#include <utility>
#include <vector>

namespace
{

// The nodes of every generator whose template node answers the question, generator by generator.
template <typename ASK>
std::vector<CNode*> CollectCullingNodes(const std::vector<CGenerator*>& apGenerators, ASK&& ask)
{
    // The question goes to the template alone; its answer stands for all nodes of that generator.
    std::vector<CNode*> apNodes;
    for (CGenerator* pGenerator : apGenerators)
    {
        CNode* pTemplate = pGenerator != nullptr ? pGenerator->GetTemplateNode() : nullptr;
        if (pTemplate == nullptr || !ask(*pTemplate))
            continue;
        for (CNode* pNode : pGenerator->GetNodes())
        {
            if (pNode != nullptr)
                apNodes.push_back(pNode);
        }
    }
    return apNodes;
}

// Un-culls the nodes one progress step each; a cancel stops after the node it was answered for.
void RestoreCulledNodes(const std::vector<CNode*>& apNodes, const QString& strTitle, const char* szStep)
{
    // szStep must be a printf format taking two ints, the zero-based index and the total: five
    // nodes count from 0 to 4. Nodes un-culled before a cancel stay that way.
    ZelSysApp* pApp = ZelSysApp::Get();
    const int nTotal = int(apNodes.size());
    if (pApp != nullptr)
        pApp->BeginProgress(strTitle, nTotal, true);
    for (int j = 0; j < nTotal; ++j)
    {
        const bool bGoOn = pApp == nullptr || pApp->StepProgress(j, QString::asprintf(szStep, j, nTotal));
        apNodes[size_t(j)]->SetCulled(false);
        if (!bGoOn)
            break;
    }
    if (pApp != nullptr)
        pApp->EndProgress();
}

} // namespace

void CTreeModel::CullProxies()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    const std::vector<CNode*> apProxies =
        CollectCullingNodes(m_aGenerators, [](const CNode& node) { return node.IsProxy(); });
    const int nTotal = int(apProxies.size());

    // What each proxy was before, so that a cancelled pass can put it back.
    std::vector<std::pair<float, CNode*>> aSorted;
    std::vector<bool> abWasCulled;
    aSorted.reserve(apProxies.size());
    abWasCulled.reserve(apProxies.size());
    for (CNode* pProxy : apProxies)
    {
        // Recorded in the order of apProxies, not of aSorted, so the restore after a cancel has to
        // index apProxies.
        abWasCulled.push_back(pProxy->IsCulled());
        aSorted.emplace_back(pProxy->GetProxySortKey(), pProxy);
        pProxy->SetCulled(true);
    }
    // Larger keys come first and so win a conflict; equal keys keep the order in which they were
    // collected.
    std::stable_sort(aSorted.begin(), aSorted.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });

    if (pApp != nullptr)
        pApp->BeginProgress(QStringLiteral("Culling Proxies"), nTotal, true);
    std::vector<CNode*> apKept;
    bool bCancelled = false;
    for (int i = 0; i < nTotal && !bCancelled; ++i)
    {
        CNode* pProxy = aSorted[size_t(i)].second;
        // A proxy skipped here was already culled above and stays culled if the pass completes. It
        // also takes no progress step, so the reported index can jump.
        if (!pProxy->HasValidPosition() || !pProxy->GetStateBit() || pProxy->IsRemoved())
            continue;
        bCancelled = pApp != nullptr && !pApp->StepProgress(i, QString::asprintf("Pass %d of %d", i, nTotal));
        const SVector3 vecCentre = pProxy->GetPosition();
        const float fRadius = pProxy->GetProxyRadius();
        // Compares with accepted proxies only, so a rejected one blocks nobody: in a row where A
        // overlaps B and B overlaps C, but A and C are apart, accepting A rejects B and still lets
        // C in. The first candidate meets an empty list and is accepted.
        const bool bClear = std::all_of(apKept.begin(), apKept.end(), [&](const CNode* pKept) {
            const float fDistance = (vecCentre - pKept->GetPosition()).Length();
            // Radii 2 and 3 with a scale of 0.5 give a limit of 2.5: a distance of 2.4 collides,
            // while exactly 2.5 is clear.
            return !(fDistance < (fRadius + pKept->GetProxyRadius()) * m_fProxyCollisionScale);
        });
        if (bClear)
            apKept.push_back(pProxy);
    }

    if (!bCancelled)
    {
        // Nothing is shown until the whole pass has finished, which keeps a cancel from leaving a
        // partial result.
        for (CNode* pKept : apKept)
            pKept->SetCulled(false);
    }
    else
    {
        // A cancelled pass leaves every proxy as it found it rather than hiding them all.
        for (size_t i = 0; i < apProxies.size(); ++i)
            apProxies[i]->SetCulled(abWasCulled[i]);
    }

    if (pApp != nullptr)
        pApp->EndProgress();
    m_bRenderBuffersDirty = true;
    m_bRenderBuffersRefresh = true;
    RequestAppRedraw();
}

void CTreeModel::RestoreProxies()
{
    RestoreCulledNodes(CollectCullingNodes(m_aGenerators, [](const CNode& node) { return node.IsProxy(); }),
                       QStringLiteral("Restoring Proxies"), "Proxy %d of %d");
    m_bRenderBuffersDirty = true;
    m_bRenderBuffersRefresh = true;
    RequestAppRedraw();
}

void CTreeModel::RestoreCulledLeaves(std::int32_t /*nMode*/)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    // Does nothing during loading or undo, not even marking the buffers.
    if (pApp != nullptr && (pApp->IsLoading() || pApp->IsApplyingUndo()))
        return;
    RestoreCulledNodes(CollectCullingNodes(m_aGenerators, [](const CNode& node) { return node.IsLeafCullable(); }),
                       QStringLiteral("Restoring culled leaves"), "Restoring %d of %d");
    m_bRenderBuffersDirty = true;
    m_bRenderBuffersRefresh = true;
    RequestAppRedraw();
}

// Walks the node tree breadth first from m_pStartNode, so a parent is restored before its
// children. No leaf test is made: RestorePosition is called on every node reached. The total is
// passed as 0 because the number of nodes is not known beforehand.
void CTreeModel::RestoreLeafPositions()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pApp != nullptr)
        pApp->BeginProgress(QStringLiteral("Restoring leaf positions"), 0, true);
    std::deque<CNode*> apQueue;
    if (m_pStartNode != nullptr)
        apQueue.push_back(m_pStartNode);
    while (!apQueue.empty())
    {
        CNode* pNode = apQueue.front();
        apQueue.pop_front();
        const bool bGoOn = pApp == nullptr || pApp->StepProgress(0, QString());
        // Runs before the cancel is honoured, so the node just taken from the queue is still
        // restored; those left in the queue are not.
        pNode->RestorePosition();
        if (!bGoOn)
            break;
        for (ZelDisplayObject* pChild : pNode->GetChildList())
        {
            // A child that is not a node is passed over together with anything beneath it.
            if (CNode* pChildNode = CNode::AsNodeObject(pChild))
                apQueue.push_back(pChildNode);
        }
    }
    if (pApp != nullptr)
        pApp->EndProgress();
    m_bRenderBuffersDirty = true;
    m_bRenderBuffersRefresh = true;
    RequestAppRedraw();
}
