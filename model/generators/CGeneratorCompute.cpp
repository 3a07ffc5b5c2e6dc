#include "model/generators/CGenerator.h"

#include "framework/AtomicBounds.h"
#include "framework/CSplineProperty.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelSysApp.h"
#include "mesh/CTreeBuffer.h"
#include "model/generators/CLink.h"
#include "model/CTreeModel.h"
#include "model/generators/SGeneratorForceEntry.h"
#include "nodes/CNode.h"
#include "scene/forces/CForceObject.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>
#include <vector>

#include <omp.h>

namespace
{
// A compute that has run this long becomes sliced even when the model did not ask for slicing.
constexpr float kfUnslicedLimitMs = 300.0f;
// Nodes of a generator take part in every pass of the model's generator loop but the cage step.
constexpr int knNodePass = 0;

void GrowBounds(SBox& box, const CNode* pNode)
{
    SBox boxNode;
    pNode->GetBoundingBox(boxNode);
    box.AddBox(boxNode);
}

void GrowBounds(SBox& box, const SBox& boxOther)
{
    box.AddBox(boxOther);
}

// The model's geometry forces whose names contain one of the space-separated words.
void MatchGeometryForces(const CTreeModel* pModel, const QString& strWords, std::vector<CForceObject*>& apForces)
{
    apForces.clear();
    if (pModel == nullptr)
        return;
    const QStringList astrWords = strWords.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (CForceObject* pForce : pModel->GetForces())
    {
        if (pForce == nullptr || pForce->GetForceType() != CForceObject::knTypeGeometry)
            continue;
        const QString strName = pForce->GetName();
        for (const QString& strWord : astrWords)
        {
            if (strName.contains(strWord))
            {
                apForces.push_back(pForce);
                break;
            }
        }
    }
}

// The slice budget in milliseconds, read once on the calling thread: the model's answer asks the
// application about the user's input, which workers must not do.
float GetSliceBudget(const CTreeModel* pModel)
{
    return pModel != nullptr ? pModel->GetComputeBudget() : CTreeModel::kfUnlimitedBudget;
}

// A sliced compute stops past its slice budget; any other stops once it has run too long in all,
// which for a compute between turns of the window is a slice's worth, as between generators.
bool IsOverBudget(const ZelTimer& sliceTimer, const ZelTimer& computeTimer, bool bSliced, float fBudget)
{
    if (bSliced)
        return sliceTimer.GetElapsedMsNow() > fBudget;
    return computeTimer.GetElapsedMsNow() > std::min(kfUnslicedLimitMs, fBudget);
}

// The position on the model's timeline, 0 at the first frame and 1 at the last.
float GetTimelinePosition(const CTreeModel* pModel)
{
    if (pModel == nullptr)
        return 0.0f;
    const STimelineData& timeline = pModel->GetTimelineData();
    if (timeline.m_uiEndFrame == 0)
        return 0.0f;
    return std::clamp(float(timeline.m_uiCurrentFrame) / float(timeline.m_uiEndFrame), 0.0f, 1.0f);
}
} // namespace

// ---- Marking ----

void CGenerator::RequestCompute()
{
    // Nodes computing side by side ask again and again: storing the flag each time would pull its
    // line from core to core.
    if (m_bRecomputeRequested)
        return;
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pApp != nullptr && pApp->GetManipulatorMode() != 0)
        m_bRefreshBatches = true;
    m_bRecomputeRequested = true;
}

void CGenerator::ResetComputeState()
{
    m_bNeedsCompute = true;
    m_bRefreshRenderRows = true;
    m_nResumeIndex = 0;
    m_bStarted = false;
    m_bDone = false;
    m_fProgress = 0.0f;
    m_bDirty = true;
    m_bRefreshBatches = true;
}

void CGenerator::InvalidateNodes()
{
    m_messageQueue.Reset();
    if (m_pTemplateNode != nullptr && m_pTemplateNode->IsBatchedLeaf())
    {
        m_bBatchRefresh = true;
    }
    else
    {
        for (CNode* pNode : m_apVisibleNodes)
        {
            if (pNode != nullptr)
                pNode->SetState(CNode::NS_CHILDREN_DIRTY, true);
        }
    }
    if (m_bSpineWind.load(std::memory_order_relaxed))
        m_bDirty = true;
    // A stitch below a branch mesh is made from the mesh's own nodes: they are rebuilt with it.
    if (m_pTemplateNode != nullptr && m_pTemplateNode->IsBranchMeshNode() && m_pModel != nullptr)
    {
        std::vector<CGenerator*> apChildren;
        m_pModel->GetChildGenerators(this, apChildren);
        for (const CGenerator* pChild : apChildren)
        {
            if (pChild == nullptr || pChild->m_pTemplateNode == nullptr || !pChild->m_pTemplateNode->IsStitchType())
                continue;
            m_messageQueue.Reset();
            m_bDirty = true;
            for (CNode* pNode : m_apNodes)
            {
                if (pNode != nullptr)
                    pNode->Invalidate();
            }
            break;
        }
    }
    RequestCompute();
}

void CGenerator::MarkPropertiesChanged(bool bReload)
{
    m_messageQueue.Reset();
    m_bDirty = true;
    for (CNode* pNode : m_apVisibleNodes)
    {
        if (pNode == nullptr)
            continue;
        pNode->Invalidate();
        if (bReload)
            InitNodeSeeds(pNode, true, true);
    }
}

void CGenerator::Rebuild()
{
    m_messageQueue.Reset();
    if (m_pModel == nullptr)
        return;
    // The parents' nodes place this generator's nodes: they place them anew.
    std::vector<CLink*> apLinks;
    m_pModel->GetLinksTo(this, apLinks);
    for (CLink* pLink : apLinks)
    {
        if (CGenerator* pSource = pLink != nullptr ? pLink->GetSource() : nullptr)
            pSource->InvalidateNodes();
    }
}

void CGenerator::OnForceMeshChanged(ZelDisplayObject* pObject)
{
    const auto Holds = [pObject](const std::vector<CForceObject*>& apForces) {
        return std::find(apForces.begin(), apForces.end(), pObject) != apForces.end();
    };
    if (m_bIncludeContainers && Holds(m_apIncludeContainers))
    {
        Rebuild();
        return;
    }
    if (m_bExcludeContainers && Holds(m_apExcludeContainers))
        Rebuild();
}

// ---- Preparation ----

void CGenerator::UpdateActiveState()
{
    bool bActive = true;
    if (m_pActiveProperty != nullptr)
    {
        m_pActiveProperty->EnsureProfileCurve();
        const ZelBezierSpline* pCurve = m_pActiveProperty->GetProfileCurve();
        bActive = pCurve == nullptr || pCurve->Evaluate(GetTimelinePosition(m_pModel)) >= 0.5f;
    }
    if (bActive != m_bActive)
    {
        m_messageQueue.Reset();
        m_bDirty = true;
        for (CNode* pNode : m_apNodes)
        {
            if (pNode != nullptr)
                pNode->Invalidate();
        }
    }
    m_bActive = bActive;

    m_bNoVisibleChild = false;
    if (m_pModel == nullptr)
        return;
    m_bNoVisibleChild = true;
    std::vector<CGenerator*> apChildren;
    m_pModel->GetChildGenerators(this, apChildren);
    for (const CGenerator* pChild : apChildren)
    {
        if (pChild != nullptr && !pChild->IsHidden())
        {
            m_bNoVisibleChild = false;
            break;
        }
    }
}

void CGenerator::ResetForCompute()
{
    m_messageQueue.Reset();
    m_nMaPass = 0;
    // A damaged file may hold any number; the lowest one must not wrap.
    m_nPassLimit = std::int32_t(
        std::max<std::int64_t>(std::int64_t(m_pPassProperty != nullptr ? m_pPassProperty->GetInt() : 1) - 1,
                               std::numeric_limits<std::int32_t>::min()));
    m_nLastPass = 0;
    m_bFinishedThisPass = false;
    m_bRenderRowResetPending = false;

    const QString strInclude = m_pIncludeContainersProperty != nullptr ? m_pIncludeContainersProperty->GetString()
                                                                       : QString();
    m_apIncludeContainers.clear();
    m_bIncludeContainers = !strInclude.isEmpty();
    if (m_bIncludeContainers)
        MatchGeometryForces(m_pModel, strInclude, m_apIncludeContainers);
    const QString strExclude = m_pExcludeContainersProperty != nullptr ? m_pExcludeContainersProperty->GetString()
                                                                       : QString();
    m_apExcludeContainers.clear();
    m_bExcludeContainers = !strExclude.isEmpty();
    if (m_bExcludeContainers)
        MatchGeometryForces(m_pModel, strExclude, m_apExcludeContainers);
}

std::int32_t CGenerator::MeasureShapeControlLevels() const
{
    bool bHas = false;
    bool bStop = false;
    bool bHas2 = false;
    if (m_pTemplateNode != nullptr)
        m_pTemplateNode->GetShapeControlFlags(bHas, bStop, bHas2, m_apRecordProperties);
    if (bStop)
        return 0;
    if (bHas)
        return 1;
    // Levels below count while one of them shapes its nodes.
    std::int32_t nBelow = 0;
    if (m_pModel != nullptr)
    {
        std::vector<CGenerator*> apChildren;
        m_pModel->GetChildGenerators(this, apChildren);
        for (const CGenerator* pChild : apChildren)
            if (pChild != nullptr && pChild != this)
                nBelow = std::max(nBelow, pChild->MeasureShapeControlLevels());
    }
    return nBelow > 0 ? nBelow + 1 : 0;
}

bool CGenerator::PrepareCompute(bool bForce)
{
    m_nResumeIndex = 0;
    if (m_bSpineWind.exchange(false, std::memory_order_relaxed))
        bForce = true;
    if (!bForce && !m_bRecomputeRequested && !m_bDirty && !m_apVisibleNodes.empty())
    {
        bool bAllClean = true;
        for (const CNode* pNode : m_apVisibleNodes)
        {
            if (pNode != nullptr && (pNode->TestState(CNode::NS_STRUCTURE_DIRTY) ||
                                     pNode->TestState(CNode::NS_GEOMETRY_DIRTY)))
            {
                bAllClean = false;
                break;
            }
        }
        if (bAllClean)
        {
            m_bFinishedThisPass = true;
            m_bDone = true;
            return m_bNeedsCompute;
        }
    }

    m_bNeedsCompute = true;
    m_bRefreshRenderRows = true;
    m_bDirty = true;
    m_bStarted = false;
    m_bDone = false;
    m_fProgress = 0.0f;
    m_bRefreshBatches = true;
    if (m_pTemplateNode != nullptr)
        m_pTemplateNode->PrepareGeneratorCompute(this, m_apRecordProperties);
    m_nShapeControlLevels = MeasureShapeControlLevels();
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pApp != nullptr && pApp->GetManipulatorMode() != 0)
    {
        // While nodes are edited every node shows its latest state.
        m_messageQueue.Reset();
        for (CNode* pNode : m_apVisibleNodes)
        {
            if (pNode != nullptr)
                pNode->Invalidate();
        }
    }
    return true;
}

bool CGenerator::BeginPass(std::int32_t nPass)
{
    if (nPass == -1 && m_nPassLimit == 0)
    {
        m_nLastPass = -1;
        return true;
    }
    if (nPass < m_nPassLimit)
        return false;
    if (m_bFinishedThisPass)
        return true;
    m_nLastPass = nPass;
    return true;
}

// ---- Computing the nodes ----

void CGenerator::ComputeNodes(SBox& boxBounds, const std::vector<CForceObject*>& apForces, bool& bChanged,
                              ZelTimer& sliceTimer, bool& bFinished, ZelTimer& computeTimer, bool bSliced)
{
    // A generator left as it was still belongs to the tree the model's box bounds.
    if (m_bStarted && m_bDone)
    {
        ExpandBounds(boxBounds);
        bFinished = true;
        return;
    }
    m_bNeedsCompute = false;
    m_bFinishedThisPass = false;
    m_bAnyNodeChanged = false;
    if (m_bSkip)
    {
        m_computeTimer.Stop();
        m_fLastComputeTime = 0.0f;
        bFinished = true;
        return;
    }

    const int nNodes = int(m_apNodes.size());
    if (!m_bStarted)
    {
        m_computeTimer.Start();
        m_bOrdered = m_pTemplateNode != nullptr && m_pTemplateNode->RequiresOrderedCompute();
        if (!m_bOrdered && !m_apNodes.empty() && m_apNodes.front() != nullptr)
        {
            const CNode* pParent = m_apNodes.front()->GetParentNode();
            m_bOrdered = pParent != nullptr && pParent->OrdersChildCompute();
        }
        if (!m_bOrdered)
        {
            // Later nodes react to earlier ones through an active force, so they go one by one.
            for (const SGeneratorForceEntry& entry : m_aForceEntries)
            {
                if (entry.IsSwitchedOn() &&
                    std::find(apForces.begin(), apForces.end(), entry.m_pForce) != apForces.end())
                {
                    m_bOrdered = true;
                    break;
                }
            }
        }
        m_nThreadCount = std::max(1, omp_get_max_threads());
        m_bFewNodes = false;
        if (!m_bOrdered)
        {
            m_bFewNodes = nNodes <= m_nThreadCount / 4;
            if (!m_bFewNodes)
            {
                m_abThreadChanged.assign(size_t(m_nThreadCount), 0);
                m_aThreadBounds.assign(size_t(m_nThreadCount), SBox());
            }
        }
        m_bStarted = true;
        m_nResumeIndex = 0;
    }

    bool bDone = false;
    if (m_bOrdered)
        bDone = ComputeOrderedNodes(boxBounds, bChanged, sliceTimer, computeTimer, bSliced);
    else if (m_bFewNodes)
        bDone = ComputeSerialNodes(boxBounds, bChanged, sliceTimer, computeTimer, bSliced);
    else
        bDone = ComputeParallelNodes(boxBounds, bChanged, sliceTimer, computeTimer, bSliced);
    if (!bDone)
    {
        bFinished = false;
        return;
    }

    m_computeTimer.Stop();
    m_fLastComputeTime = m_computeTimer.GetElapsedMs();
    m_bBatchRefresh = true;
    bChanged = bChanged || m_bAnyNodeChanged;
    bFinished = true;
    m_bDone = true;
    m_bRecomputeRequested = false;
    m_bFinishedThisPass = true;
    // A base-reference generator decides which forces the generators it references see.
    if (m_pTemplateNode != nullptr && m_pTemplateNode->IsBaseReference() && m_pModel != nullptr)
        m_pModel->SetForcesChanged();
}

bool CGenerator::ComputeOrderedNodes(SBox& boxBounds, bool& bChanged, ZelTimer& sliceTimer,
                                     const ZelTimer& computeTimer, bool bSliced)
{
    const float fBudget = GetSliceBudget(m_pModel);
    // Siblings in the order of their seed ids, whatever order they were made in.
    std::vector<CNode*> apSorted = m_apNodes;
    std::stable_sort(apSorted.begin(), apSorted.end(), [](const CNode* pA, const CNode* pB) {
        if (pA == nullptr || pB == nullptr)
            return pA != nullptr;
        return pA->GetSeedId() < pB->GetSeedId();
    });
    while (!apSorted.empty() && apSorted.back() == nullptr)
        apSorted.pop_back();

    // Geometry forces that take this generator's nodes as obstacles: a changed node joins their
    // scenes at once, so that the nodes after it grow around it.
    std::vector<CForceObject*> apSourceForces;
    for (const SGeneratorForceEntry& entry : m_aForceEntries)
    {
        if (entry.IsSwitchedOn() && entry.m_pForce != nullptr && entry.m_pForce->IsGeometry() &&
            entry.m_pForce->IsSourceGenerator(this))
            apSourceForces.push_back(entry.m_pForce);
    }

    const int nSorted = int(apSorted.size());
    for (int i = std::max(0, m_nResumeIndex); i < nSorted; ++i)
    {
        CNode* pNode = apSorted[size_t(i)];
        const bool bNodeChanged = pNode->Compute(knNodePass);
        m_bAnyNodeChanged = m_bAnyNodeChanged || bNodeChanged;
        GrowBounds(boxBounds, pNode);
        if (bNodeChanged)
        {
            for (CForceObject* pForce : apSourceForces)
                pForce->AddSourceNode(pNode);
        }
        if (!bNodeChanged || !IsOverBudget(sliceTimer, computeTimer, bSliced, fBudget))
            continue;
        m_bDirty = true;
        m_nResumeIndex = i + 1;
        m_fProgress = float(i) / float(nSorted);
        bChanged = true;
        m_fLastComputeTime = m_computeTimer.GetElapsedMsNow();
        return false;
    }
    return true;
}

bool CGenerator::ComputeSerialNodes(SBox& boxBounds, bool& bChanged, ZelTimer& sliceTimer,
                                    const ZelTimer& computeTimer, bool bSliced)
{
    const float fBudget = GetSliceBudget(m_pModel);
    const int nNodes = int(m_apNodes.size());
    for (int i = std::max(0, m_nResumeIndex); i < nNodes; ++i)
    {
        CNode* pNode = m_apNodes[size_t(i)];
        if (pNode == nullptr)
            continue;
        const bool bNodeChanged = pNode->Compute(knNodePass);
        m_bAnyNodeChanged = m_bAnyNodeChanged || bNodeChanged;
        GrowBounds(boxBounds, pNode);
        if (!bNodeChanged)
            continue;
        m_bDirty = true;
        if (!IsOverBudget(sliceTimer, computeTimer, bSliced, fBudget))
            continue;
        m_nResumeIndex = i;
        // One node alone has no fraction to show.
        m_fProgress = nNodes > 1 ? float(i) / float(nNodes - 1) : 1.0f;
        bChanged = true;
        m_fLastComputeTime = m_computeTimer.GetElapsedMsNow();
        m_bBatchRefresh = true;
        if (i < nNodes - 1)
            return false;
        break;
    }
    return true;
}

bool CGenerator::ComputeParallelNodes(SBox& boxBounds, bool& bChanged, ZelTimer& sliceTimer,
                                      const ZelTimer& computeTimer, bool bSliced)
{
    const float fBudget = GetSliceBudget(m_pModel);
    const int nNodes = int(m_apNodes.size());
    const int nThreads = std::max(1, m_nThreadCount);
    // A team larger than at construction posts messages into lists that must exist before it forks.
    if (m_messageQueue.m_aThreadLists.size() < size_t(nThreads))
        m_messageQueue.m_aThreadLists.resize(size_t(nThreads));
    if (m_abThreadChanged.size() < size_t(nThreads))
        m_abThreadChanged.resize(size_t(nThreads), 0);
    if (m_aThreadBounds.size() < size_t(nThreads))
        m_aThreadBounds.resize(size_t(nThreads));

    std::atomic<bool> bStop{false};
    std::atomic<int> nFirstChanged{nNodes};
    // The first node a stop left out; the next slice must start there at the latest.
    std::atomic<int> nFirstSkipped{nNodes};
    // Every compute forks once, sliced or not: each fork waits for the whole team, which costs
    // more than small nodes do (a fork per team's worth of nodes made an edit's recompute of a
    // generator of a thousand twigs three times as long), and within one fork the team shares out
    // nodes of unequal cost. A compute over its budget stops inside the fork.
    const int nStart = std::max(0, m_nResumeIndex);
#pragma omp parallel for schedule(dynamic, 1) num_threads(nThreads)
    for (int i = nStart; i < nNodes; ++i)
    {
        CNode* pNode = m_apNodes[size_t(i)];
        if (pNode == nullptr)
            continue;
        if (bStop.load(std::memory_order_relaxed))
        {
            AtomicLowerTo(nFirstSkipped, i);
            continue;
        }
        const bool bNodeChanged = pNode->Compute(knNodePass);
        const size_t nThread = size_t(omp_get_thread_num());
        if (bNodeChanged)
        {
            AtomicLowerTo(nFirstChanged, i);
            m_abThreadChanged[nThread] = 1;
        }
        GrowBounds(m_aThreadBounds[nThread], pNode);
        if (bNodeChanged && IsOverBudget(sliceTimer, computeTimer, bSliced, fBudget))
            bStop.store(true, std::memory_order_relaxed);
    }

    for (size_t t = 0; t < m_abThreadChanged.size(); ++t)
    {
        if (m_abThreadChanged[t] != 0)
        {
            m_bAnyNodeChanged = true;
            bChanged = true;
            m_abThreadChanged[t] = 0;
        }
        GrowBounds(boxBounds, m_aThreadBounds[t]);
    }
    m_bDirty = m_bDirty || m_bAnyNodeChanged;
    m_nResumeIndex = std::min(nFirstChanged.load(), nFirstSkipped.load());
    m_fProgress = float(nFirstChanged.load()) / float(nNodes);

    // Nodes a stop left out are computed by the next slice.
    if (nFirstSkipped.load() < nNodes)
    {
        m_fLastComputeTime = m_computeTimer.GetElapsedMsNow();
        return false;
    }
    return true;
}

// ---- Render rows ----

void CGenerator::RefreshRenderRow(int nRow, int nRowCount, bool bKeep)
{
    if (IsHidden() || nRow < 0)
        return;
    if (nRow == 0)
        RefreshBatchBuffers();
    // A row whose batches were dropped is built again even when nothing was computed, and so is one
    // whose nodes turned visible or not (a deleted or hidden ancestor) without a compute of their own.
    const bool bVisibility = m_bVisibilityChanged.load(std::memory_order_relaxed);
    const bool bLodStale = nRow > 0 && m_bLodRowsStale;
    const bool bRowMissing = m_bRenderRowsDeferred || m_aRenderRows.size() <= size_t(nRow) ||
                             m_aRenderRows[size_t(nRow)].size() != 1 || bVisibility || bLodStale;
    if (!m_bDirty && !bRowMissing)
        return;
    bool bRebuild = !bKeep || m_bRefreshRenderRows;
    bool bClear = m_nResumeIndex != 0 || m_bDone || m_bFinishedThisPass || m_bRenderRowResetPending ||
                  m_bRenderRowsDeferred || bVisibility || bLodStale;
    if (m_bRenderRowResetPending)
    {
        m_bRenderRowResetPending = false;
        bRebuild = true;
    }
    if (m_aRenderRows.size() <= size_t(nRow))
        m_aRenderRows.resize(size_t(nRow) + 1);
    RenderRow& row = m_aRenderRows[size_t(nRow)];
    if (row.size() != 1)
    {
        row.resize(1);
        bRebuild = true;
        bClear = true;
    }

    // A node remembers only that it submitted, not where to: batches that are emptied must be
    // refilled by every node, and a forced refill over kept batches would draw nodes twice.
    bool bForce = m_bRefreshBatches || nRow != 0;
    if (bClear)
    {
        bRebuild = true;
        bForce = true;
    }
    if (bRebuild && bForce)
        bClear = true;

    // Each iteration writes only its own bucket: a node submits only into the bucket of its key.
    const int nBuckets = int(row.size());
#pragma omp parallel for schedule(static) if (nBuckets > 1)
    for (int nBucket = 0; nBucket < nBuckets; ++nBucket)
    {
        if (bClear)
        {
            for (auto& [key, pBatch] : row[size_t(nBucket)])
                pBatch->Clear();
        }
        if (bRebuild)
        {
            // A node under a deleted, hidden or stopped ancestor is not drawn, as it is not computed.
            for (CNode* pNode : m_apNodes)
            {
                if (pNode != nullptr && pNode->TestState(CNode::NS_VISIBLE))
                    pNode->SubmitRenderBatches(0, nRow, nBucket, nBuckets, bForce);
            }
        }
    }
    m_bRefreshBatches = false;
    if (bRebuild)
    {
        for (RenderBucket& bucket : row)
        {
            for (auto& [key, pBatch] : bucket)
                pBatch->Finish();
        }
    }
    if (nRow >= nRowCount - 1)
    {
        m_bDirty = false;
        m_bRenderRowsDeferred = false;
        m_bVisibilityChanged.store(false, std::memory_order_relaxed);
        // A refresh of row 0 alone leaves the reduced rows as stale as they were.
        if (nRowCount > 1)
            m_bLodRowsStale = false;
    }
    m_bRefreshRenderRows = false;
}

void CGenerator::DeferRenderRows()
{
    if (IsHidden())
        return;
    m_bRenderRowsDeferred = true;
    m_bDirty = false;
    m_bRefreshRenderRows = false;
}

void CGenerator::ForEachDrawnBuffer(
    int nRow, const std::function<void(CTreeBuffer*, bool, std::int32_t, std::int32_t)>& visit) const
{
    if (CNode* pBatchNode = GetBatchNode())
    {
        std::vector<CTreeBuffer*> apBuffers;
        std::vector<std::int32_t> anMaterials;
        std::vector<bool> abLeaves;
        pBatchNode->GatherRenderBuffers(apBuffers, anMaterials, abLeaves);
        for (std::size_t i = 0; i < apBuffers.size(); ++i)
            visit(apBuffers[i], true, -1, i < anMaterials.size() ? anMaterials[i] : -1);
        return;
    }
    if (nRow < 0 || std::size_t(nRow) >= m_aRenderRows.size())
        return;
    for (const RenderBucket& bucket : m_aRenderRows[std::size_t(nRow)])
        for (const auto& [key, pBatch] : bucket)
            visit(pBatch.get(), false, key.first, std::int32_t(key.second));
}
