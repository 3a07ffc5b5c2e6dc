/*
 * Turns changes of settings, forces, projectors, light and view into flags that later steps act
 * on. Most setters here do no computing themselves: they mark generators, set m_bNeedsCompute or
 * m_bRebuildAll, and ask the application for a redraw. Changes that make a half-finished compute
 * useless call CancelPendingCompute first. IdleStep takes up culling and the collision thread once
 * no compute is due, and SelectPreviewLod turns the view or the manual setting into the level of
 * detail to draw.
 */
#include "model/CTreeModel.h"

#include "framework/SBox.h"
#include "framework/SVector3.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "mesh/CTreeBuffer.h"
#include "model/generators/CGenerator.h"
#include "model/rules/CRuleScript.h"
#include "nodes/CNode.h"
#include "nodes/structural/CStartNode.h"

#include <algorithm>
#include <cmath>

namespace
{
// A thousandth of the tree: below a pixel while a view shows the whole tree some hundreds high.
constexpr float kfLowDetailTolerance = 0.001f;

bool OwnsCage(const CGenerator* pGenerator)
{
    return pGenerator != nullptr && pGenerator->GetTemplateNode() != nullptr &&
           pGenerator->GetTemplateNode()->OwnsCage();
}

// Base nodes are the type placed from surface hits that keeps its generation seed.
bool IsBaseGenerator(const CGenerator* pGenerator)
{
    return pGenerator != nullptr && pGenerator->GetTemplateNode() != nullptr &&
           pGenerator->GetTemplateNode()->ShowsGenerationSeed();
}

// The generator's pass limit as its compute reset derives it: "Generation:Shared:Pass" - 1.
std::int32_t PassLimitOf(const CGenerator* pGenerator)
{
    ZelProperty* pPass = pGenerator->FindProperty(QStringLiteral("Generation:Shared:Pass"));
    return pPass != nullptr ? pPass->GetInt() - 1 : 0;
}

// The node types do not yet say which of them depend on the light; until they do, none does, so
// that moving the light never recomputes the tree.
bool DependsOnLight(const CNode* /*pTemplateNode*/, const CGenerator* /*pGenerator*/)
{
    return false;
}
} // namespace

// ---- Dirty flags ----

void CTreeModel::RequestAppRedraw()
{
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestRedraw();
}

void CTreeModel::SetNeedsCompute()
{
    // Called by every node that computes: a store when the flag is already set would pull its line
    // from core to core.
    if (!m_bNeedsCompute)
        m_bNeedsCompute = true;
}

// Sets the same flag as RequestRebuild but asks for no redraw, so the rebuild waits until
// something else causes one.
void CTreeModel::RequestFullRecompute()
{
    m_bRebuildAll = true;
}

void CTreeModel::RequestRebuild()
{
    m_bRebuildAll = true;
    RequestAppRedraw();
}

// Does nothing when no compute is pending, not even setting m_bNeedsCompute. A caller that needs a
// new compute in any case must set that flag itself, as OnProjectorChanged does.
void CTreeModel::CancelPendingCompute()
{
    if (!m_bComputePending)
        return;
    // The partial work is dropped: the next compute starts again from the tree's generator.
    m_bComputePending = false;
    m_bNeedsCompute = true;
    RequestAppRedraw();
}

// Only notes the change; RefreshGeneratorReferences hands the list over and clears the flag.
void CTreeModel::SetForcesChanged()
{
    m_bRefreshReferences = true;
}

// Null means every generator that owns a cage. With a generator given, only cage owners among its
// ancestors are marked, never the generator itself, and only if it affects subdivision.
void CTreeModel::InvalidateCageGenerators(CGenerator* pGenerator)
{
    const auto Invalidate = [](CGenerator* pCage) {
        pCage->RequestCompute();
        pCage->MarkPropertiesChanged(false);
    };

    if (pGenerator == nullptr)
    {
        for (CGenerator* pCandidate : m_aGenerators)
        {
            if (OwnsCage(pCandidate))
                Invalidate(pCandidate);
        }
        return;
    }
    if (!pGenerator->AffectsSubdivision())
        return;

    std::vector<CGenerator*> apAncestors;
    GetAncestorGenerators(pGenerator, apAncestors);
    for (CGenerator* pAncestor : apAncestors)
    {
        if (OwnsCage(pAncestor))
            Invalidate(pAncestor);
    }
}

// Has no effect when the start node is missing or of another type, because the cast then gives
// null.
void CTreeModel::ResetRootPlacements(CGenerator* pGenerator)
{
    if (auto* pStart = dynamic_cast<CStartNode*>(m_pStartNode))
        pStart->OnGeneratorReset(pGenerator);
}

// Resets base generators along with everything grown below them. The descendants need it too, as
// their nodes stand on the ones about to be placed anew.
void CTreeModel::InvalidateBaseGenerators(bool bAll)
{
    if (m_pStartNode == nullptr)
        return;

    // A copy: resetting generators must not disturb the walk.
    const std::vector<CGenerator*> apOrder = m_aComputeOrder;
    for (CGenerator* pGenerator : apOrder)
    {
        if (!IsBaseGenerator(pGenerator))
            continue;
        // Only base generators still to come in this compute, unless all are asked for: resetting
        // one that has run would run it again after every base-reference generator.
        if (!bAll && PassLimitOf(pGenerator) <= m_nPass)
            continue;

        pGenerator->MarkPropertiesChanged(true);
        pGenerator->ResetComputeState();
        ResetRootPlacements(pGenerator);
        std::vector<CGenerator*> apBelow;
        GetDescendantGenerators(pGenerator, apBelow);
        for (CGenerator* pBelow : apBelow)
        {
            if (pBelow != nullptr)
                pBelow->ResetComputeState();
        }
    }
}

void CTreeModel::OnForceChanged(CForceObject* pForce)
{
    for (CGenerator* pGenerator : m_aGenerators)
        pGenerator->OnForceChanged(pForce);
}

void CTreeModel::OnProjectorChanged(ZelDisplayObject* /*pProjector*/)
{
    for (CGenerator* pGenerator : m_aComputeOrder)
    {
        if (!IsBaseGenerator(pGenerator))
            continue;
        // Base generators are marked here one by one; the rest of the tree is not forced into a
        // full rebuild.
        pGenerator->MarkPropertiesChanged(false);
        pGenerator->RequestCompute();
        // The hits are cast while the root places the generator's nodes.
        ResetRootPlacements(pGenerator);
    }
    CancelPendingCompute();
    // Set again here because the cancel above leaves it alone when nothing was pending.
    m_bNeedsCompute = true;
    RequestAppRedraw();
}

// Without projectors the script's effect needs no full rebuild. The pending compute is cancelled
// before the script runs, so that none continues across the change.
void CTreeModel::OnRuleScriptChanged()
{
    CancelPendingCompute();
    // Projectors cast on the geometry the script may change.
    if (!m_aProjectors.empty())
        m_bRebuildAll = true;
    if (m_pRuleScript != nullptr)
        m_pRuleScript->RunScript();
    RequestAppRedraw();
}

// Replaces the whole light data, including the three values SetNormalVisualisation writes. As
// DependsOnLight answers false for every generator, none is marked, and a new compute follows only
// if a pending one had to be cancelled.
void CTreeModel::SetLightData(const SLightData& sData)
{
    CancelPendingCompute();
    m_sLightData = sData;
    bool bAnyMarked = false;
    for (CGenerator* pGenerator : m_aComputeOrder)
    {
        if (pGenerator == nullptr || !DependsOnLight(pGenerator->GetTemplateNode(), pGenerator))
            continue;
        pGenerator->MarkPropertiesChanged(false);
        bAnyMarked = true;
    }
    if (bAnyMarked)
        m_bNeedsCompute = true;
    RequestAppRedraw();
}

void CTreeModel::SetResolution(float fResolution)
{
    // Setting the current value again returns before anything is stopped, so selection and edited
    // node survive.
    if (fResolution == m_fResolution)
        return;
    // The collision thread is stopped before any state it might be working beside is changed.
    StopCollisionThread();
    CancelPendingCompute();
    SetEditedNode(nullptr);
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->SetAllSelected(false);
    m_fResolution = fResolution;
    m_bRebuildAll = true;
    m_bRenderBuffersDirty = true;
    m_bRenderBuffersRefresh = true;
    RequestAppRedraw();
}

// Takes no argument because it toggles between 0 and 1. Any other style is kept, yet the rebuild
// is still requested. Only leaving style 1 cancels a pending compute.
void CTreeModel::SetComputeStyle()
{
    if (m_eComputeStyle == 1)
    {
        CancelPendingCompute();
        m_eComputeStyle = 0;
    }
    else if (m_eComputeStyle == 0)
    {
        m_eComputeStyle = 1;
    }
    m_bRebuildAll = true;
    InvalidateRenderBuffers();
    RequestAppRedraw();
}

// bRebuild decides whether the geometry is made again; the render buffers are refreshed either
// way. A hold left over from earlier settings is dropped.
void CTreeModel::SetDegradationMode(const SDegradationSettings& sSettings, bool bRebuild)
{
    m_bDegradationEnabled = sSettings.m_bEnabled;
    m_bLowDetailNavigation = sSettings.m_bLowDetailNavigation;
    m_bDegradationHold = false;
    if (bRebuild)
        m_bRebuildAll = true;
    m_bRenderBuffersDirty = true;
    m_bRenderBuffersRefresh = true;
    RequestAppRedraw();
}

void CTreeModel::SetViewNavigating(bool bNavigating)
{
    if (m_bViewNavigating == bNavigating)
        return;
    m_bViewNavigating = bNavigating;
    // Navigation affects the picture only through the low-detail setting, so otherwise no redraw
    // is asked for.
    if (m_bLowDetailNavigation)
        RequestAppRedraw();
}

bool CTreeModel::IsLowDetailNavigationDue() const
{
    // Exports, renders and sequences always take the full tree.
    ZelSysApp* pApp = ZelSysApp::Get();
    if (!m_bLowDetailNavigation || !m_bViewNavigating || m_bImageRender || m_bSequenceMode ||
        m_bAmbientOcclusionRendering || (pApp != nullptr && pApp->IsExporting()))
        return false;
    return true;
}

// Needs both the state in force and the present conditions. When navigation starts, drawing waits
// until UpdateLowDetailNavigation has switched over; when it stops, full drawing returns at once,
// before that switch back.
bool CTreeModel::IsLowDetailDrawingDue() const
{
    return m_bLowDetailInForce && !m_bBillboardRendering && IsLowDetailNavigationDue();
}

// Gives an allowed deviation as a thousandth of the largest side of the drawn tree. A box of 300
// by 200 by 900 gives 0.9. Hidden generators and those without render rows are left out, and with
// no geometry at all the result is 0.
float CTreeModel::GetLowDetailTolerance() const
{
    // The drawn batches bound the tree as the views show it; the model's own box may not be made yet.
    SBox box;
    for (const CGenerator* pGenerator : m_aComputeOrder)
    {
        if (pGenerator == nullptr || pGenerator->IsHidden() || pGenerator->GetRenderRows().empty())
            continue;
        for (const CGenerator::RenderBucket& bucket : pGenerator->GetRenderRows().front())
            for (const auto& [key, pBatch] : bucket)
                if (pBatch && pBatch->HasGeometry() && pBatch->GetBounds().IsValid())
                {
                    box.AddPoint(pBatch->GetBounds().m_vecMin);
                    box.AddPoint(pBatch->GetBounds().m_vecMax);
                }
    }
    if (!box.IsValid())
        return 0.0f;
    const SVector3 vecSize = box.m_vecMax - box.m_vecMin;
    return kfLowDetailTolerance * std::max({vecSize.x, vecSize.y, vecSize.z});
}

// Acts only when the due state changes, so calling it often costs no repeated computes. Entering
// and leaving low detail take the same path, as the affected generators must compute in both
// cases.
void CTreeModel::UpdateLowDetailNavigation()
{
    const bool bDue = IsLowDetailNavigationDue();
    if (bDue == m_bLowDetailInForce)
        return;
    m_bLowDetailInForce = bDue;
    m_bDegradationChanged = true;
    // Only the node types with a degraded form compute again: the batched leaves build a tenth.
    for (CGenerator* pGenerator : m_aGenerators)
    {
        if (pGenerator == nullptr || pGenerator->GetBatchNode() == nullptr)
            continue;
        pGenerator->MarkPropertiesChanged(false);
        pGenerator->RequestCompute();
    }
    m_bNeedsCompute = true;
}

void CTreeModel::AddDeselectedNode(CNode* pNode)
{
    m_aDeselectedNodes.push_back(pNode);
}

// The object is only noted here; ProcessPendingUpdates tells the generators about it later.
void CTreeModel::QueueObjectUpdate(ZelDisplayObject* pObject)
{
    m_setPendingUpdates.insert(pObject);
    RequestAppRedraw();
}

// A new frame needs a compute only while growth is on and there are no container forces; otherwise
// a redraw is enough. The frame is stored unsigned, and GetCurrentTimelineFrame converts it back.
void CTreeModel::SetCurrentFrame(int nFrame)
{
    m_sTimelineData.m_uiCurrentFrame = std::uint32_t(nFrame);
    if (!m_bHasContainerForces && m_sTimelineData.m_bGrowth)
    {
        m_bNeedsCompute = true;
        m_bRenderBuffersDirty = true;
        m_bRenderBuffersRefresh = true;
    }
    RequestAppRedraw();
}

// ---- Idle step and deferred work ----

void CTreeModel::IdleStep(bool bForce)
{
    // While a compute is due, culling and collision would work on geometry about to change, so
    // only a redraw is requested and the rest waits for a later idle step.
    if (m_bNeedsCompute)
    {
        RequestAppRedraw();
        return;
    }
    if (m_bRecullProxies || bForce)
    {
        if (m_bProxyCulling)
            CullProxies();
        // Cleared even with culling switched off, so a stale request doesn't come back at every
        // idle step.
        m_bRecullProxies = false;
    }
    StartCollisionThreadIfDue();
}

// All conditions must hold: dirty levels of detail, collision due, the pass switched on, no export
// under way and no thread already running. A refused start leaves the flags untouched, so a later
// idle step can try again.
void CTreeModel::StartCollisionThreadIfDue()
{
    if (!m_bLodsDirty || !m_bCollisionDue || !IsCollisionPassOn())
        return;
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pApp != nullptr && pApp->IsExporting())
        return;
    if (IsCollisionThreadRunning())
        return;
    StartCollisionThread();
}

void CTreeModel::ProcessPendingUpdates()
{
    // Held updates join the pending ones only while degradation is enabled; otherwise they stay
    // held.
    if (m_bDegradationEnabled)
    {
        m_setPendingUpdates.insert(m_setHeldUpdates.begin(), m_setHeldUpdates.end());
        m_setHeldUpdates.clear();
    }
    for (CGenerator* pGenerator : m_aGenerators)
    {
        for (ZelDisplayObject* pObject : m_setPendingUpdates)
            pGenerator->OnObjectChanged(pObject);
    }
    // Cleared only after every generator has been told about every object.
    m_setPendingUpdates.clear();
}

// ---- LOD preview ----

float CTreeModel::ScreenSizeLodValue() const
{
    // The window's level-of-detail switch off, or no view yet: full detail.
    if (!m_bHaveDrawView || !m_lastDrawView.m_bLevelOfDetail)
        return 0.0f;
    SBox box;
    GetBoundingBox(box);
    SVector3 vecCentre(0.0f, 0.0f, 0.0f);
    float fRadius = 0.0f;
    if (box.IsValid())
    {
        vecCentre = (box.m_vecMin + box.m_vecMax) * 0.5f;
        fRadius = (box.m_vecMax - box.m_vecMin).Length() * 0.5f;
    }
    const SCameraView& view = m_lastDrawView;
    const float fArea = float(view.m_anViewport[2]) * float(view.m_anViewport[3]);
    float afCentre[3] = {};
    float afEdge[3] = {};
    // The sphere's size on screen is measured by projecting its centre and a point one radius to
    // the view's right. The negated comparison also rejects a radius that is not a number.
    if (!(fRadius > 0.0f) || fArea < 0.0f || !view.Project(vecCentre, afCentre[0], afCentre[1], afCentre[2]) ||
        !view.Project(vecCentre + view.m_vRight * fRadius, afEdge[0], afEdge[1], afEdge[2]))
        return 0.0f;
    const float fDistance =
        std::min(std::hypot(afEdge[0] - afCentre[0], afEdge[1] - afCentre[1]), 1000000.0f);
    const float fSize = fDistance * fDistance;
    const float fFull = m_nLodPreviewMode == 1 ? 0.2f : 0.04f;
    // The squared screen radius is compared with the viewport area. With 200 pixels in a 1000 by
    // 1000 view the ratio is 0.04: mode 1 gives 0.036 / 0.196, about 0.18, so the result is about
    // 0.82, while mode 2 gives 1 and a result of 0. At a ratio of 0.004 or less both modes return
    // 1.
    const float fValue = (fSize / fArea - 0.004f) / (fFull - 0.004f);
    // An area of 0 together with a size of 0 divides to no number, which the clamp would let
    // through.
    if (std::isnan(fValue))
        return 0.0f;
    return 1.0f - std::clamp(fValue, 0.0f, 1.0f);
}

void CTreeModel::SelectPreviewLod(CTreeWindow* /*pWindow*/)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    const std::int32_t nLodAtEntry = m_nCurrentLod;
    // At least one level is assumed, so the index range below is never empty.
    const std::int32_t nLodCount = std::max<std::int32_t>(m_nLodCount, 1);

    // These renders take level 0 unfaded, whatever the preview mode or the forced last level says.
    if (m_bAmbientOcclusionRendering || m_bImageRender)
    {
        m_nCurrentLod = 0;
        m_fLodFade = 1.0f;
        m_fCurrentLod = 0.0f;
    }
    else
    {
        const float fPrevious = m_fCurrentLod;
        const float fValue = m_nLodPreviewMode == 0                               ? m_fManualLod
                             : m_nLodPreviewMode == 1 || m_nLodPreviewMode == 2 ? ScreenSizeLodValue()
                                                                                 : 0.0f;
        m_fCurrentLod = fValue;

        // Only the value 1 reaches the last level, as the cast cuts off the fraction. With 4
        // levels, 0.5 gives 1.5 and so level 1.
        const std::int32_t nIndex =
            std::clamp<std::int32_t>(std::int32_t(fValue * float(nLodCount - 1)), 0, nLodCount - 1);
        if (nIndex != m_nCurrentLod)
        {
            m_nCurrentLod = nIndex;
            m_bSelectionBuffersDirty = true;
            m_bDisplayRefresh = true;
        }

        const float fRemaining = 1.0f - fValue;
        if (nLodCount == 1)
        {
            m_fLodFade = fRemaining > 1.0f ? 1.0f : fRemaining;
        }
        else if (fRemaining < 1.0f)
        {
            // The fraction between two levels becomes the fade. With 4 levels and a value of 0.5,
            // the scaled rest is 1.5 and the fade 0.5. Exactly on a level the fraction is 0, which
            // has to mean fully shown, hence 1.
            const float fScaled = float(nLodCount - 1) * fRemaining;
            const float fFraction = fScaled - std::floor(fScaled);
            m_fLodFade = (fFraction > 1.0f || fFraction == 0.0f) ? 1.0f : fFraction;
        }
        else
        {
            m_fLodFade = 1.0f;
        }

        if (fPrevious != m_fManualLod && pApp != nullptr)
            pApp->RequestGenerationEditorRefresh(false, false);

        // Comes after the normal choice so that it overrides level, value and fade together. With
        // a single level the value stays 0, since that level is also the first.
        if (m_bForceLastLod)
        {
            m_fCurrentLod = nLodCount == 1 ? 0.0f : 1.0f;
            m_nCurrentLod = nLodCount - 1;
            m_fLodFade = 1.0f;
            m_bSelectionBuffersDirty = true;
            m_bDisplayRefresh = true;
        }
    }

    // The viewport draws the render row of the selected level.
    m_nPreviewLod = m_nCurrentLod;
    // Compared with the level on entry, so the windows refresh only if the final choice differs,
    // whichever branch made it.
    if (m_nCurrentLod != nLodAtEntry && pApp != nullptr)
        pApp->RequestWindowRefresh();
}
