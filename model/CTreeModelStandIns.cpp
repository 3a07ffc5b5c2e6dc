#include "model/CTreeModel.h"

#include "framework/ZelSysApp.h"
#include "model/CGenerator.h"
#include "scene/CLink.h"

#include <QMutexLocker>

// Model operations whose real definitions live with the concerns that own them (collision pass,
// levels of detail, selection and graph, assets, control points, wind, drawing, repairs, requests,
// the document's template loader). Until those exist, these neutral versions let the model run.
// They are weak: a definition elsewhere replaces one without any change here.
#define AV_STAND_IN [[gnu::weak]]

// ---- Collision pass ----

AV_STAND_IN void CTreeModel::StopCollisionThread()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    if ((pApp && pApp->IsHeadless()) || !m_pCollisionThread || m_pCollisionThread->isFinished())
        return;
    {
        QMutexLocker lock(&m_Mutex);
        m_bCancelCollision = true;
    }
    m_pCollisionThread->wait();
}

AV_STAND_IN void CTreeModel::ComputeCollision()
{
}

AV_STAND_IN void CTreeModel::OnCollisionDone()
{
}

// ---- Levels of detail and bones ----

AV_STAND_IN void CTreeModel::BuildBones()
{
}

AV_STAND_IN void CTreeModel::BuildLodGeometry(bool /*bForce*/)
{
}

// ---- Generator graph ----

AV_STAND_IN void CTreeModel::GetChildGenerators(const CGenerator* pGenerator,
                                                std::vector<CGenerator*>& apChildren) const
{
    for (const CLink* pLink : m_aLinks)
    {
        if (pLink->GetSource() == pGenerator)
            apChildren.push_back(pLink->GetTarget());
    }
}

AV_STAND_IN void CTreeModel::GetParentGenerators(const CGenerator* pGenerator,
                                                 std::vector<CGenerator*>& apParents) const
{
    for (const CLink* pLink : m_aLinks)
    {
        if (pLink->GetTarget() == pGenerator)
            apParents.push_back(pLink->GetSource());
    }
}

AV_STAND_IN CGenerator* CTreeModel::GetParentGenerator(const CGenerator* pGenerator) const
{
    for (const CLink* pLink : m_aLinks)
    {
        if (pLink->GetTarget() == pGenerator)
            return pLink->GetSource();
    }
    return nullptr;
}

AV_STAND_IN void CTreeModel::GetAncestorGenerators(const CGenerator* pGenerator,
                                                   std::vector<CGenerator*>& apAncestors) const
{
    const std::size_t uFirst = apAncestors.size();
    GetParentGenerators(pGenerator, apAncestors);
    const std::size_t uEnd = apAncestors.size();
    for (std::size_t i = uFirst; i < uEnd; ++i)
    {
        if (apAncestors[i])
            GetAncestorGenerators(apAncestors[i], apAncestors);
    }
}

AV_STAND_IN void CTreeModel::GetDescendantGenerators(CGenerator* pGenerator, std::vector<CGenerator*>& apDescendants)
{
    const std::size_t uFirst = apDescendants.size();
    GetChildGenerators(pGenerator, apDescendants);
    const std::size_t uEnd = apDescendants.size();
    if (uEnd > uFirst && pGenerator)
        pGenerator->SetHasDescendants(true);
    for (std::size_t i = uFirst; i < uEnd; ++i)
    {
        if (apDescendants[i])
            GetDescendantGenerators(apDescendants[i], apDescendants);
    }
}

AV_STAND_IN void CTreeModel::GetLinksFrom(const CGenerator* pGenerator, std::vector<CLink*>& apLinks) const
{
    for (CLink* pLink : m_aLinks)
    {
        if (pLink->GetSource() == pGenerator)
            apLinks.push_back(pLink);
    }
}

AV_STAND_IN void CTreeModel::GetLinksTo(const CGenerator* pGenerator, std::vector<CLink*>& apLinks) const
{
    for (CLink* pLink : m_aLinks)
    {
        if (pLink->GetTarget() == pGenerator)
            apLinks.push_back(pLink);
    }
}

AV_STAND_IN bool CTreeModel::HasLinkTo(const CGenerator* pGenerator) const
{
    for (const CLink* pLink : m_aLinks)
    {
        if (pLink->GetTarget() == pGenerator)
            return true;
    }
    return false;
}

AV_STAND_IN CGenerator* CTreeModel::GetTreeGenerator() const
{
    for (CGenerator* pGenerator : m_aGenerators)
    {
        if (pGenerator->IsRoot())
            return pGenerator;
    }
    return nullptr;
}

// ---- Asset library hooks ----

AV_STAND_IN void CTreeModel::OnMaskAssetsChanged(bool /*bUpdateGenerators*/)
{
}

AV_STAND_IN void CTreeModel::OnMaterialListChanged(bool /*bUpdateGenerators*/, bool /*bUpdateStartNode*/)
{
}

AV_STAND_IN void CTreeModel::OnMeshAssetsChanged(bool /*bUpdateGenerators*/, bool /*bUpdateStartNode*/)
{
}

AV_STAND_IN void CTreeModel::OnDisplacementAssetsChanged(bool /*bUpdateGenerators*/, bool /*bUpdateStartNode*/)
{
}

// ---- Control points, wind, drawing, repairs ----

AV_STAND_IN void CTreeModel::RemoveControlPoints(CNode* /*pNode*/, bool /*bForce*/)
{
}

AV_STAND_IN void CTreeModel::UpdateWindParameters()
{
}

AV_STAND_IN void CTreeModel::InvalidateRenderBuffers()
{
    m_bSelectionBuffersDirty = true;
    m_bDisplayRefresh = true;
}

AV_STAND_IN void CTreeModel::UpdateDrawBounds()
{
}

AV_STAND_IN void CTreeModel::RefreshGeneratorReferences()
{
    m_bRefreshReferences = false;
}

AV_STAND_IN void CTreeModel::CullProxies()
{
}

// ---- Compute requests ----

AV_STAND_IN void CTreeModel::SetNeedsCompute()
{
    m_bNeedsCompute = true;
}

AV_STAND_IN void CTreeModel::RequestFullRecompute()
{
    m_bRebuildAll = true;
}

AV_STAND_IN void CTreeModel::RequestRebuild()
{
    m_bRebuildAll = true;
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestRedraw();
}

AV_STAND_IN void CTreeModel::CancelPendingCompute()
{
    if (!m_bComputePending)
        return;
    m_bComputePending = false;
    m_bNeedsCompute = true;
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestRedraw();
}

AV_STAND_IN void CTreeModel::SetForcesChanged()
{
    m_bRefreshReferences = true;
}

AV_STAND_IN void CTreeModel::InvalidateBaseGenerators(bool /*bAll*/)
{
}

AV_STAND_IN void CTreeModel::ProcessPendingUpdates()
{
    m_setPendingUpdates.clear();
    m_setHeldUpdates.clear();
}

AV_STAND_IN void CTreeModel::SelectPreviewLod(CTreeWindow* /*pWindow*/)
{
}

AV_STAND_IN void CTreeModel::StartCollisionThreadIfDue()
{
}

AV_STAND_IN void CTreeModel::RefreshExportGeometry()
{
}

AV_STAND_IN void CTreeModel::GrowControlPointSelection()
{
    m_bGrowControlPointSelection = false;
}

AV_STAND_IN void CTreeModel::ShrinkControlPointSelection()
{
    m_bShrinkControlPointSelection = false;
}

// ---- Template files ----

AV_STAND_IN bool CTreeModel::LoadTemplateIntoActiveDocument(const QString& /*strPath*/)
{
    return false;
}
