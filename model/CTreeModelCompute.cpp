#include "model/CTreeModel.h"

#include "assets/CAssets.h"
#include "framework/CSplineProperty.h"
#include "framework/ZelSysApp.h"
#include "model/generators/CGenerator.h"
#include "model/SGenerationMessageQueue.h"
#include "model/generators/SGeneratorForceEntry.h"
#include "nodes/CNode.h"
#include "scene/forces/CForceObject.h"
#include "model/generators/CLink.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <functional>
#include <limits>
#include <utility>

namespace
{
// The slice budget of a compute the window runs between its turns while the user is not dragging.
constexpr float kfBackgroundSliceMs = 50.0f;

void AskForRedraw()
{
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestRedraw();
}

bool RefersToForce(const CGenerator* pGenerator, const CForceObject* pForce)
{
    for (const SGeneratorForceEntry& entry : pGenerator->GetForceEntries())
    {
        if (entry.m_pForce == pForce && entry.IsSwitchedOn())
            return true;
    }
    return false;
}

bool IsGeneratorSourcedGeometryForce(const CForceObject* pForce)
{
    return pForce && pForce->GetForceType() == CForceObject::knTypeGeometry &&
           pForce->GetSourceMode() == CForceObject::knSourceGenerators;
}
} // namespace

// ---- The update step ----

void CTreeModel::ContinueCompute(CTreeWindow* pWindow)
{
    ZelSysApp* pApp = ZelSysApp::Get();

    if (m_bComputePending)
    {
        bool bChanged = false;
        ComputeGenerators(bChanged);
        AskForRedraw();
    }

    if (!IsUserInteracting())
        m_bAnimating = false;
    if (m_bAnimating)
        AskForRedraw();

    if (!m_bComputePending)
    {
        // The drag that showed the last compute's cages bare is over: they refine again.
        if (!m_bNeedsCompute && m_bCagesHeldBare && !IsCageHoldDue())
            m_bNeedsCompute = true;
        // The drag that degraded the last compute is over: the full tree computes again.
        if (!m_bNeedsCompute && m_bDegradationActive && (pApp == nullptr || !pApp->IsInteracting()))
        {
            InvalidateCageGenerators(nullptr);
            m_bNeedsCompute = true;
        }
        if (m_bRebuildAll)
        {
            m_bRebuildAll = false;
            if (m_pStartNode)
            {
                m_pStartNode->Invalidate();
                m_pStartNode->UpdateVisibility(false);
            }
            for (CGenerator* pGenerator : m_aGenerators)
            {
                if (pGenerator->GetTemplateNode() && pGenerator->GetTemplateNode()->OwnsCage())
                {
                    pGenerator->RequestCompute();
                    pGenerator->MarkPropertiesChanged(false);
                }
            }
            m_bRenderBuffersDirty = true;
            m_bRenderBuffersRefresh = true;
            for (CGenerator* pGenerator : m_aGenerators)
            {
                pGenerator->MarkPropertiesChanged(false);
                pGenerator->RequestCompute();
            }
            m_bNeedsCompute = true;
        }

        UpdateLowDetailNavigation();
        if (m_bRefreshReferences)
            RefreshGeneratorReferences();
        if (!m_setPendingUpdates.empty() || !m_setHeldUpdates.empty())
            ProcessPendingUpdates();
        if (m_bNeedsCompute)
            m_bLodsDirty = true;

        SelectPreviewLod(pWindow);

        if (m_bNeedsCompute)
        {
            if (!m_bComputeStarted)
            {
                m_fManualLod = 0.0f;
                m_nLodPreviewMode = 0;
            }
            if (!Compute())
                return;
            if (m_bImageRender)
            {
                if (m_bNeedsCompute)
                {
                    AskForRedraw();
                }
                else
                {
                    if (m_bRecullProxies)
                    {
                        if (m_bProxyCulling)
                            CullProxies();
                        m_bRecullProxies = false;
                    }
                    StartCollisionThreadIfDue();
                }
            }
            m_bGeometryChanged = true;
        }

        if (m_bImageRender && m_bGeometryChanged && !m_bAmbientOcclusionRendering)
            RefreshExportGeometry();

        for (CNode* pNode : m_aDeselectedNodes)
        {
            if (!pNode->IsSelected())
                RemoveControlPoints(pNode, false);
        }
        m_aDeselectedNodes.clear();

        if (m_bGrowControlPointSelection)
            GrowControlPointSelection();
        if (m_bShrinkControlPointSelection)
            ShrinkControlPointSelection();

        if (m_bRenderBuffersRefresh)
        {
            InvalidateRenderBuffers();
            m_bRenderBuffersDirty = false;
            m_bRenderBuffersRefresh = false;
        }
    }

    if (m_bFinishPending)
        FinishCompute(0, false);

    if (m_bEditedNodeRefresh)
    {
        m_bEditedNodeRefresh = false;
        if (m_pEditedNode && pApp && pApp->GetActiveDocument())
            m_fEditedNodeValue = -100.0f;
    }

    if (!m_bImageRender)
        BuildLodGeometry(false);

    if (m_pAssets)
        m_pAssets->ConsumeStreamedTextures();
}

// ---- Compute ----

bool CTreeModel::Compute()
{
    ZelSysApp* pApp = ZelSysApp::Get();

    m_bComputing = true;
    m_aCollisionRecords.clear();
    if (!m_bComputeStarted)
        m_bLodPassFlag = false;

    if (m_pStartNode && IsCollisionPassOn())
    {
        bool bNeedsDraw = false;
        m_pStartNode->NeedsDraw(false, bNeedsDraw);
        if (bNeedsDraw)
            m_pStartNode->InvalidateIfNeeded(bNeedsDraw);
    }

    // Displacement sampling reads the height maps while the generators run.
    if (m_pAssets)
        m_pAssets->UpdateMaterialHeightMaps();

    bool bChanged = false;
    bool bResult = ComputeCore(bChanged);
    // A conversion's stitch takes its placement between whole computes, on this thread: moving its
    // anchors refreshes properties and invalidates nodes, which no worker of a compute may do.
    if (bResult && ApplyPendingStitchPlacement())
        bResult = ComputeCore(bChanged);

    if (m_bWindParametersDirty)
        UpdateWindParameters();
    if (m_sTimelineData.m_bGrowth && !m_bHasContainerForces && !m_bCollisionDue)
        bResult = ComputeExtraPass();

    m_bComputeStarted = true;

    if (m_pEditedNode)
    {
        m_RayCast.Release();
        m_RayCast.Build(m_pEditedNode->GetGeometryPartBuffer(0, 0), 1);
    }

    if (pApp)
    {
        pApp->RefreshMessages();
        if (bChanged)
        {
            pApp->RequestIdle(1.0f);
            pApp->RequestGenerationEditorRefresh(false, false);
        }
    }

    if (m_eComputeStyle == 0)
        m_bComputing = false;
    return bResult;
}

bool CTreeModel::ClaimSkinBytes(std::uint64_t uiOld, std::uint64_t uiNew)
{
    if (uiNew <= uiOld)
    {
        SubtractSkinBytes(uiOld - uiNew);
        return true;
    }
    const std::uint64_t uiMore = uiNew - uiOld;
    if (m_uiSkinBytes.fetch_add(uiMore) + uiMore <= knMaxSkinBytes)
        return true;
    SubtractSkinBytes(uiMore + uiOld);
    m_bSkinBudgetReached = true;
    return false;
}

std::size_t CTreeModel::CountNodes() const
{
    std::size_t nNodes = 0;
    for (const CGenerator* pGenerator : m_aGenerators)
        nNodes += pGenerator->GetNodes().size();
    return nNodes;
}

void CTreeModel::SubtractSkinBytes(std::uint64_t uiBytes)
{
    std::uint64_t uiSeen = m_uiSkinBytes.load();
    while (!m_uiSkinBytes.compare_exchange_weak(uiSeen, uiSeen - std::min(uiSeen, uiBytes)))
    {
    }
}

bool CTreeModel::ApplyPendingStitchPlacement()
{
    if (!m_pendingStitchPlacement.m_bSet)
        return false;
    const SGUID guidGenerator = m_pendingStitchPlacement.m_guidGenerator;
    SVector3 vecPosition;
    SMatrix3x3 matOrientation;
    // Taken once whatever follows: a stitch that cannot take it now never will.
    m_pendingStitchPlacement.Take(guidGenerator, vecPosition, matOrientation);
    const auto it = std::find_if(m_aGenerators.begin(), m_aGenerators.end(),
                                 [&](CGenerator* pGenerator) { return pGenerator->GetGUID() == guidGenerator; });
    if (it == m_aGenerators.end())
        return false;
    bool bApplied = false;
    for (CNode* pNode : (*it)->GetNodes())
        bApplied = pNode->ApplyConversionPlacement(vecPosition, matOrientation) || bApplied;
    return bApplied;
}

bool CTreeModel::ComputeCore(bool& bChanged)
{
    ZelSysApp* pApp = ZelSysApp::Get();

    m_CoreComputeTimer.Start();
    m_bLodsDirty = true;
    m_bGeometryChanged = true;
    // The occlusion volume and the vertices' values belong to the tree as it was.
    m_bOcclusionComputed = false;
    m_bHeadlessOcclusionCurrent = false;
    m_bOcclusionApplyPending = true;
    m_bLodsBuilt = false;
    m_auPublishedCollisionTotals[0] = 0;
    m_auPublishedCollisionTotals[1] = 0;

    StopCollisionThread();
    ++m_nComputeCount;

    if (m_bComputeDisabled)
        return true;

    // Between the removal of all objects and the creation of the loaded ones there is no tree to
    // compute; the request stays until there is.
    if (!m_pStartNode || !m_pStartNode->GetGenerator())
        return true;

    BuildComputeOrder();
    PrepareGenerators();
    m_bWindParametersDirty = true;

    if (m_sTimelineData.m_bGrowth && m_pGrowthCurve)
    {
        const float fEndFrame = float(m_sTimelineData.m_uiEndFrame);
        const float fT = m_sTimelineData.m_uiEndFrame != 0 ? float(m_sTimelineData.m_uiCurrentFrame) / fEndFrame : 0.0f;
        m_sTimelineData.m_fGrowthFrame = fEndFrame * m_pGrowthCurve->EvaluateProfile(fT);
    }

    m_bHasContainerForces = false;
    for (CForceObject* pForce : m_aForces)
    {
        if (pForce->ResolveContainerForces())
            m_bHasContainerForces = true;
    }

    if (!m_mapControlPointInsertions.empty())
    {
        if (pApp)
            pApp->RequestPropertyBarRefresh(true, false);
        for (const auto& [pNode, nIndex] : m_mapControlPointInsertions)
            pNode->InsertControlPoint(nIndex);
    }

    m_bRenderBuffersDirty = true;
    m_bRecullProxies = true;
    m_bFinishPending = true;
    m_bSelectionBuffersDirty = true;
    m_bDisplayRefresh = true;

    // Interactive degradation holds for this compute while the user drags a value; exports and
    // renders always compute in full.
    m_bDegradationActive = m_bDegradationEnabled && pApp != nullptr && !pApp->IsExporting() && !m_bImageRender &&
                           !m_bSequenceMode && pApp->IsInteracting();
    m_bCagesHeldBare = IsCageHoldDue();
    m_nDegradationLevel = std::numeric_limits<std::int32_t>::max();
    m_bDegradationChanged = false;

    std::uint64_t uiSkinBytes = 0;
    for (CGenerator* pGenerator : m_aGenerators)
    {
        pGenerator->ResetForCompute();
        for (const CNode* pNode : pGenerator->GetNodes())
            if (pNode != nullptr)
                uiSkinBytes += pNode->GetClaimedSkinBytes();
    }
    // Nodes deleted since the last compute gave nothing back; the sum of those there is exact.
    m_uiSkinBytes = uiSkinBytes;

    if (!m_bSequenceMode && pApp && !pApp->BeginProgress(QStringLiteral("Compute"), 0, true))
        return false;

    // The first compute after construction or loading, and every compute in growth mode, must end
    // within this call.
    m_bMustFinish = !(m_bComputedOnce && !m_sTimelineData.m_bGrowth && pApp && pApp->UsesBackgroundComputing());

    InitGeneratorLoop();
    ComputeSubdivisionNodes();
    ComputeGenerators(bChanged);

    if (!bChanged)
        return PostPass(false);
    return true;
}

void CTreeModel::BuildComputeOrder()
{
    m_aComputeOrder.clear();
    if (!m_pStartNode || !m_pStartNode->GetGenerator())
        return;

    CGenerator* pRoot = m_pStartNode->GetGenerator();
    m_aComputeOrder.push_back(pRoot);
    // A generator is listed once even if the graph reaches it twice, so no link can make the
    // listing endless.
    std::set<const CGenerator*> setListed{pRoot};

    std::function<void(CGenerator*)> appendTargets = [&](CGenerator* pGenerator) {
        std::vector<CGenerator*> apGroup;
        for (const CLink* pLink : m_aLinks)
        {
            CGenerator* pTarget = pLink->GetTarget();
            if (pLink->GetSource() != pGenerator || !pTarget)
                continue;
            pGenerator->SetHasDescendants(true);
            if (!setListed.insert(pTarget).second)
                continue;
            m_aComputeOrder.push_back(pTarget);
            apGroup.push_back(pTarget);
        }
        for (CGenerator* pMember : apGroup)
            appendTargets(pMember);
    };
    appendTargets(pRoot);
}

void CTreeModel::PrepareGenerators()
{
    for (CGenerator* pGenerator : m_aComputeOrder)
        pGenerator->UpdateActiveState();

    // Generators that feed a geometry force compute even when nothing of theirs is shown; the
    // generators those force sources take forces from feed them in turn.
    m_setForceSources.clear();
    std::set<const CForceObject*> setForcesSeen;
    std::deque<CForceObject*> apForces;
    auto queueForcesOf = [&](const CGenerator* pGenerator) {
        for (const SGeneratorForceEntry& entry : pGenerator->GetForceEntries())
        {
            if (entry.IsSwitchedOn() && IsGeneratorSourcedGeometryForce(entry.m_pForce) &&
                setForcesSeen.insert(entry.m_pForce).second)
            {
                apForces.push_back(entry.m_pForce);
            }
        }
    };
    for (const CGenerator* pGenerator : m_aGenerators)
    {
        if (!pGenerator->IsHiddenOrIsolated())
            queueForcesOf(pGenerator);
    }
    while (!apForces.empty())
    {
        CForceObject* pForce = apForces.front();
        apForces.pop_front();
        std::vector<CGenerator*> apSources;
        pForce->GetGenerators(apSources);
        for (CGenerator* pSource : apSources)
        {
            if (pSource && m_setForceSources.insert(pSource).second)
                queueForcesOf(pSource);
        }
    }

    for (CGenerator* pGenerator : m_aComputeOrder)
    {
        std::vector<CGenerator*> apBelow;
        GetDescendantGenerators(pGenerator, apBelow);
        const bool bAllHidden = pGenerator->IsHiddenOrIsolated() &&
                                std::all_of(apBelow.begin(), apBelow.end(),
                                            [](const CGenerator* pBelow) { return pBelow->IsHiddenOrIsolated(); });
        pGenerator->SetFullyHidden(bAllHidden);
    }
}

void CTreeModel::InitGeneratorLoop()
{
    m_nPass = 0;
    m_nOrderCount = std::int32_t(m_aComputeOrder.size());

    for (CGenerator* pGenerator : m_aComputeOrder)
    {
        if (!pGenerator->PrepareCompute(false))
            continue;
        // A change reaches everything that grows on the changed generator.
        std::vector<CGenerator*> apBelow;
        GetDescendantGenerators(pGenerator, apBelow);
        for (CGenerator* pBelow : apBelow)
            pBelow->PrepareCompute(true);
    }

    m_setWaitingGenerators.clear();
    m_setWaitingGenerators.insert(m_pStartNode->GetGenerator());

    m_boxComputed.Reset();

    m_aQueue.clear();
    m_aComputedThisSweep.clear();
    m_aGeneratorForces.clear();
    m_setStartedGenerators.clear();

    m_bComputePending = true;
    m_bNewPassDue = true;
    m_nResumeIndex = 0;
    m_bAnyProgress = false;
    m_TotalComputeTimer.Start();
}

void CTreeModel::ComputeSubdivisionNodes()
{
    CNode* pCage = m_pStartNode->GetCage();
    if (pCage)
        pCage->ComputeSpine();

    std::vector<CGenerator*> apSorted = m_aComputeOrder;
    std::stable_sort(apSorted.begin(), apSorted.end(),
                     [](const CGenerator* pA, const CGenerator* pB) { return pA->GetLevel() < pB->GetLevel(); });

    for (CGenerator* pGenerator : apSorted)
    {
        if (!pGenerator->AffectsSubdivision() || pGenerator->IsFullyHidden())
            continue;
        std::vector<CNode*> apNodes;
        for (CNode* pNode : pGenerator->GetNodes())
        {
            if (pNode)
                apNodes.push_back(pNode);
        }
        for (CNode* pNode : apNodes)
            pNode->ComputeIfVisible();
        // Each node writes only its own geometry.
        const int nNodes = int(apNodes.size());
        std::vector<std::uint8_t> auChanged(apNodes.size(), 0);
#pragma omp parallel for schedule(static) if (nNodes >= 2)
        for (int i = 0; i < nNodes; ++i)
            auChanged[size_t(i)] = apNodes[size_t(i)]->Compute(-1) ? 1 : 0;
        // The generator loop finds these nodes computed already: their bounds join the model's here.
        for (int i = 0; i < nNodes; ++i)
        {
            if (auChanged[size_t(i)] == 0)
                continue;
            SBox boxNode;
            apNodes[size_t(i)]->GetBoundingBox(boxNode);
            m_boxComputed.AddBox(boxNode);
        }
        for (CNode* pNode : apNodes)
            pNode->GenerateChildren(-1);
    }

    // Each cage-owning generator refines the cages of its own nodes.
    const int nGenerators = int(apSorted.size());
#pragma omp parallel for schedule(static) if (nGenerators >= 8)
    for (int i = 0; i < nGenerators; ++i)
    {
        CGenerator* pGenerator = apSorted[size_t(i)];
        if (!pGenerator->GetTemplateNode() || !pGenerator->GetTemplateNode()->OwnsCage() || pGenerator->IsFullyHidden())
            continue;
        for (CNode* pNode : pGenerator->GetNodes())
        {
            if (pNode)
                pNode->RefineCage();
        }
    }

    if (pCage)
        pCage->RefineCage();
}

// ---- The generator loop ----

bool CTreeModel::IsUserInteracting() const
{
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp && (pApp->GetInteractionState(0) || pApp->GetInteractionState(1));
}

bool CTreeModel::IsCageHoldDue() const
{
    // Cages show bare while the space bar is held during a drag; exports and renders never do.
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pApp == nullptr || pApp->IsExporting() || m_bImageRender || m_bSequenceMode)
        return false;
    return pApp->IsKeyDown(' ') && pApp->IsDraggingValueControl();
}

float CTreeModel::GetComputeBudget() const
{
    if (m_bMustFinish)
        return kfUnlimitedBudget;
    // A slice runs inside a paint of the window: longer than a few frames and menus, keys and
    // timers wait for it (a busy machine stretches every slice), so it stays a frame's worth.
    return IsUserInteracting() ? kfInteractiveSliceMs : kfBackgroundSliceMs;
}

bool CTreeModel::IsSliceOverBudget(const ZelTimer& sliceTimer) const
{
    // At once-style the whole compute is measured, so a compute that passes the threshold switches to
    // slices even while it must finish; its budget then keeps it going. One that may be sliced
    // switches as soon as it passes a slice's worth.
    if (m_eComputeStyle == 0)
        return m_CoreComputeTimer.GetElapsedMsNow() > std::min(kfSliceThresholdMs, GetComputeBudget());
    return sliceTimer.GetElapsedMsNow() > GetComputeBudget();
}

void CTreeModel::StartNextPass()
{
    if (!m_bNewPassDue)
        return;
    m_aQueue.clear();
    // With nobody waiting no pass can ever fill the queue.
    while (m_aQueue.empty() && !m_setWaitingGenerators.empty())
    {
        // Waiting generators join in compute order, so the order never depends on addresses.
        for (CGenerator* pGenerator : m_aComputeOrder)
        {
            if (m_setWaitingGenerators.count(pGenerator) && pGenerator->BeginPass(m_nPass))
            {
                m_setWaitingGenerators.erase(pGenerator);
                m_aQueue.push_back(pGenerator);
            }
        }
        if (m_aQueue.empty())
        {
            if (m_nPass == std::numeric_limits<std::int32_t>::max())
                break;
            // Straight to the next pass anyone waits for: a generator may ask for pass 2^31 - 1.
            std::int32_t nNext = std::numeric_limits<std::int32_t>::max();
            for (const CGenerator* pGenerator : m_setWaitingGenerators)
                if (pGenerator != nullptr && pGenerator->GetPassLimit() > m_nPass)
                    nNext = std::min(nNext, pGenerator->GetPassLimit());
            m_nPass = std::max(m_nPass + 1, nNext);
        }
    }
    m_bNewPassDue = false;
}

bool CTreeModel::ComputeGenerators(bool& bChanged)
{
    // One budget for the whole slice, whichever generators and passes it takes in: a generator
    // that starts late in the slice still computes a node before it stops.
    ZelTimer sliceTimer;
    sliceTimer.Start();
    for (;;)
    {
        if (m_bNewPassDue)
            StartNextPass();

        bool bKeepGoing = true;
        while (!m_aQueue.empty() && bKeepGoing)
        {
            if (m_nResumeIndex == 0)
                m_nQueueCount = std::int32_t(m_aQueue.size());

            for (std::int32_t i = m_nResumeIndex; i < m_nQueueCount && bKeepGoing; ++i)
            {
                CGenerator* pGenerator = m_aQueue[size_t(i)];
                if (m_setStartedGenerators.insert(pGenerator).second)
                {
                    for (const CLink* pLink : m_aLinks)
                    {
                        if (pLink->GetTarget() != pGenerator)
                            continue;
                        if (CGenerator* pParent = pLink->GetSource())
                        {
                            // The parents place one by one; the new children's seeds are drawn
                            // together afterwards, on every thread.
                            CGenerator::UnseededList aUnseeded;
                            for (CNode* pNode : pParent->GetNodes())
                            {
                                if (pNode)
                                    pNode->GenerateChildren(m_nPass, &aUnseeded);
                            }
                            CGenerator::SeedNodes(aUnseeded);
                        }
                        break;
                    }
                    for (CForceObject* pForce : m_aForces)
                    {
                        if (pForce->IsSourceGenerator(pGenerator) && RefersToForce(pGenerator, pForce))
                            m_aGeneratorForces.push_back(pForce);
                    }
                }

                bool bDone = false;
                pGenerator->ComputeNodes(m_boxComputed, m_aGeneratorForces, bChanged, sliceTimer, bDone,
                                         m_CoreComputeTimer, m_eComputeStyle == 1);
                m_bAnyProgress = m_bAnyProgress || bChanged;
                if (bDone)
                    m_nResumeIndex = i + 1;

                // A generator that stopped inside itself ran out of budget; the slice ends with it,
                // so that the next slice resumes at the same generator.
                if (!bDone || (bChanged && IsSliceOverBudget(sliceTimer)))
                {
                    m_eComputeStyle = 1;
                    bKeepGoing = false;
                }
            }

            if (m_nResumeIndex == m_nQueueCount)
            {
                m_aComputedThisSweep = m_aQueue;
                m_aQueue.clear();
                for (std::int32_t k = 0; k < m_nQueueCount; ++k)
                {
                    CGenerator* pComputed = m_aComputedThisSweep[size_t(k)];
                    if (pComputed->IsFullyHidden() && !IsForceSource(pComputed))
                        continue;
                    for (const CLink* pLink : m_aLinks)
                    {
                        CGenerator* pTarget = pLink->GetTarget();
                        if (pLink->GetSource() != pComputed || !pTarget)
                            continue;
                        if (pTarget->BeginPass(m_nPass))
                            m_aQueue.push_back(pTarget);
                        else
                            m_setWaitingGenerators.insert(pTarget);
                    }
                }
                if (!m_aQueue.empty())
                {
                    m_nResumeIndex = 0;
                }
                else if (m_setWaitingGenerators.empty())
                {
                    bKeepGoing = false;
                }
                else
                {
                    ++m_nPass;
                    m_bNewPassDue = true;
                    m_nResumeIndex = 0;
                }
            }

            for (std::int32_t k = 0; k < m_nOrderCount && size_t(k) < m_aComputeOrder.size(); ++k)
            {
                CGenerator* pGenerator = m_aComputeOrder[size_t(k)];
                if (pGenerator->TakePassReport() && IsForceSource(pGenerator))
                {
                    for (CForceObject* pForce : m_aForces)
                        pForce->AddSourceGenerator(pGenerator);
                }
            }

            ProcessPendingUpdates();

            if (!bKeepGoing)
                break;
            if (!bChanged)
            {
                if (m_bNewPassDue)
                    StartNextPass();
                continue;
            }
            if (IsSliceOverBudget(sliceTimer))
            {
                m_eComputeStyle = 1;
                bKeepGoing = false;
            }
        }

        if (m_aQueue.empty() && !m_bNewPassDue && m_setWaitingGenerators.empty())
        {
            // Finishing a big tree (bones, wind, batched leaves) costs a good share of a slice: a
            // slice that has spent its budget leaves it to the next one.
            if (bChanged && !m_bMustFinish && sliceTimer.GetElapsedMsNow() > GetComputeBudget())
            {
                m_eComputeStyle = 1;
                StopSlice();
                return true;
            }
            return CompleteCompute(bChanged);
        }
        // An empty queue with generators still waiting needs the next pass.
        if (m_aQueue.empty() && !m_bNewPassDue)
            m_bNewPassDue = true;

        if (m_eComputeStyle == 1 && sliceTimer.GetElapsedMsNow() > GetComputeBudget())
        {
            StopSlice();
            return true;
        }
    }
}

void CTreeModel::StopSlice()
{
    if (m_pStartNode)
        m_pStartNode->UpdateVisibility(true);
    m_bFinishPending = true;
    if (ZelSysApp* pApp = ZelSysApp::Get())
    {
        pApp->RequestRedraw();
        pApp->RequestGenerationEditorRefresh(false, false);
    }
}

bool CTreeModel::CompleteCompute(bool& bChanged)
{
    m_bWindParametersDirty = true;
    if (m_pStartNode)
        m_pStartNode->UpdateVisibility(true);
    m_bNeedsCompute = false;
    m_bFinishPending = true;

    if (RefreshBatchedLeafGenerators())
        bChanged = true;
    m_bAnyProgress = m_bAnyProgress || bChanged;

    PostPass(m_bAnyProgress);

    m_bComputePending = false;
    m_TotalComputeTimer.Stop();
    m_bComputing = false;
    // Node lists shed the entries of removed nodes here, once the compute is done with them, so
    // that readers such as the generation editor count them without changing them.
    for (CGenerator* pGenerator : m_aGenerators)
        pGenerator->CompactNodes();

    float fTotalMs = 0.0f;
    for (const CGenerator* pGenerator : m_aComputeOrder)
        fTotalMs += pGenerator->GetLastComputeTime();
    if (m_eComputeStyle == 1 && fTotalMs < kfSliceThresholdMs)
        m_eComputeStyle = 0;

    m_nPass = 0;
    AskForRedraw();
    return true;
}

bool CTreeModel::RefreshBatchedLeafGenerators()
{
    bool bRefreshed = false;
    for (CGenerator* pGenerator : m_aComputeOrder)
    {
        if (!pGenerator->GetTemplateNode() || !pGenerator->GetTemplateNode()->IsBatchedLeaf())
            continue;
        bool bRefresh = pGenerator->IsDirty();
        if (!bRefresh)
        {
            std::vector<CGenerator*> apAbove;
            GetAncestorGenerators(pGenerator, apAbove);
            bRefresh = std::any_of(apAbove.begin(), apAbove.end(),
                                   [](const CGenerator* pAbove) { return pAbove && pAbove->IsDirty(); });
        }
        if (bRefresh)
        {
            pGenerator->UpdateBatch();
            bRefreshed = true;
        }
    }
    return bRefreshed;
}

// ---- After the generators ----

bool CTreeModel::PostPass(bool bProgress)
{
    ZelSysApp* pApp = ZelSysApp::Get();

    SetBoundingBox(m_boxComputed);
    // Nodes that finish from their computed children (a mesh's wind from its spines) do so now.
    if (m_pStartNode)
        m_pStartNode->ComputeExtraPass(0);
    BuildBones();

    if (pApp && !m_bSequenceMode)
        pApp->EndProgress();
    if (pApp)
        pApp->SetThreadCount(true);
    if (std::exchange(m_bNodeLimitReached, false))
        ZelSysApp::PrintMessage(pApp, "<warning>The tree would hold more than %zu nodes: no more were placed.\n",
                                knMaxNodes);
    if (m_bSkinBudgetReached.exchange(false))
        ZelSysApp::PrintMessage(pApp,
                                "<warning>The branches' skins would take more than %llu MB: the branches beyond that "
                                "have no skin.\n",
                                static_cast<unsigned long long>(knMaxSkinBytes >> 20));

    m_CoreComputeTimer.Stop();
    m_fLastComputeMs = m_CoreComputeTimer.GetElapsedMs();

    m_bNeedsCompute = false;
    m_bAnimating = true;
    m_bSelectionBuffersDirty = true;
    m_bDisplayRefresh = true;
    if (m_bDrawRequest)
    {
        m_bDrawRequested = true;
        m_bDrawRequest = false;
    }

    if (m_bWindParametersDirty)
        UpdateWindParameters();
    m_bWindParametersDirty = true;

    AskForRedraw();

    for (const auto& [pNode, nIndex] : m_mapControlPointInsertions)
        pNode->SetSelected(true);
    m_mapControlPointInsertions.clear();

    // Each generator merges only its own queue.
    const int nGenerators = int(m_aGenerators.size());
#pragma omp parallel for schedule(static) if (nGenerators >= 8)
    for (int i = 0; i < nGenerators; ++i)
    {
        if (SGenerationMessageQueue* pQueue = m_aGenerators[size_t(i)]->GetMessageQueue())
            pQueue->Merge();
    }

    if (pApp && !pApp->IsDocumentSerializing() && pApp->GetPreferenceFlag())
        m_bHighlight = false;

    m_bComputedOnce = true;
    m_bLodsDirty = true;

    if (bProgress && IsCollisionPassOn())
        m_bCollisionDue = true;

    if (pApp)
    {
        pApp->SetThreadCount(true);
        if (!pApp->IsInteracting())
            m_bPostPassIdle = true;
    }
    return true;
}

bool CTreeModel::ComputeExtraPass()
{
    m_onBonesComputeCount.reset();
    if (!m_pStartNode)
        return true;
    ZelSysApp* pApp = ZelSysApp::Get();

    std::vector<ZelDisplayObject*> apCurrent;
    std::vector<ZelDisplayObject*> apNext;
    apCurrent.reserve(10000);
    apNext.reserve(10000);
    apCurrent.push_back(m_pStartNode);

    while (!apCurrent.empty())
    {
        // A level's nodes are independent: each runs its own extra pass.
        std::atomic<bool> bCancelled{false};
        const int nObjects = int(apCurrent.size());
#pragma omp parallel for schedule(static) if (nObjects >= 32)
        for (int i = 0; i < nObjects; ++i)
        {
            if (omp_get_thread_num() == 0 && !m_bSequenceMode && pApp &&
                !pApp->StepProgress(0, QStringLiteral("Computing...")))
            {
                bCancelled = true;
            }
            if (bCancelled)
                continue;
            if (auto* pNode = dynamic_cast<CNode*>(apCurrent[size_t(i)]))
            {
                pNode->PostPass();
                pNode->SetStateBit(false);
            }
        }
        if (bCancelled)
            return false;

        apNext.clear();
        for (ZelDisplayObject* pObject : apCurrent)
        {
            if (auto* pNode = dynamic_cast<CNode*>(pObject))
            {
                if (CGenerator* pGenerator = pNode->GetGenerator())
                    pGenerator->SetDirty();
            }
            if (!pObject->IsHiddenOrIsolated())
                apNext.insert(apNext.end(), pObject->GetChildList().begin(), pObject->GetChildList().end());
        }
        apCurrent.clear();
        std::swap(apCurrent, apNext);
    }

    for (CGenerator* pGenerator : m_aComputeOrder)
    {
        if (pGenerator->GetTemplateNode() && pGenerator->GetTemplateNode()->IsBatchedLeaf())
            pGenerator->PostPassBatch();
    }

    m_pStartNode->UpdateVisibility(true);
    InvalidateRenderBuffers();
    return true;
}

void CTreeModel::RefreshPendingRenderRows()
{
    const int nRows = m_nPendingRenderRows;
    m_nPendingRenderRows = 0;
    for (CGenerator* pGenerator : m_aComputeOrder)
    {
        for (int nRow = 0; nRow < nRows; ++nRow)
            pGenerator->RefreshRenderRow(nRow, nRows, m_bPendingRenderRowsSliced);
    }
}

void CTreeModel::FinishCompute(int nFrame, bool bFinal)
{
    const bool bLodMix = bFinal || (m_fCurrentLod > 0.0f && m_bLodsDirty && m_bLodEnabled && m_nLodCount > 1);
    const int nRows = bLodMix ? m_nLodCount : 1;
    const bool bSliced = m_eComputeStyle == 1;
    ZelSysApp* pApp = ZelSysApp::Get();
    // A headless run mostly exports and never draws: copying every level of the tree into render
    // buffers would cost as much memory as the export itself, so the first draw fills them.
    const bool bDefer = pApp != nullptr && pApp->IsHeadless();
    m_nPendingRenderRows = std::max(m_nPendingRenderRows, nRows);
    m_bPendingRenderRowsSliced = bSliced;
    for (CGenerator* pGenerator : m_aComputeOrder)
    {
        if (m_sTimelineData.m_bGrowth)
            pGenerator->SetDirty();
        if (bDefer)
            pGenerator->DeferRenderRows();
    }
    if (!bDefer)
        RefreshPendingRenderRows();

    m_bFinishPending = false;
    m_bStatisticsDue = true;
    m_bEditedNodeRefresh = true;
    UpdateDrawBounds();

    if (pApp && !pApp->IsHeadless() && !pApp->IsExporting() && !bFinal && !m_bLodsDirty && nFrame == 0 &&
        m_bCollisionDue && IsCollisionPassOn() && !IsCollisionThreadRunning() && !pApp->IsInteracting())
    {
        StartCollisionThread();
    }
}
