/*
 * Puts the model's occlusion volume behind calls that also work when there is none. Calls that
 * render first check that a volume exists and that it may use OpenGL if it needs it, while the
 * others only need the volume. Computing and applying are separate steps, so the level builder can
 * rank nodes by exposure without applying it.
 */
#include "model/CTreeModel.h"

#include "framework/ZelSysApp.h"
#include "mesh/SSkinMesh.h"
#include "model/IAmbientOcclusion.h"
#include "nodes/SAmbientOcclusionStats.h"
#include "scene/helpers/ZelLight.h"

namespace
{

bool OcclusionMayRender(const IAmbientOcclusion& occlusion)
{
    // A volume that works without OpenGL may run even when there is no application.
    if (!occlusion.NeedsOpenGL())
        return true;
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr && pApp->IsOpenGLAllowed();
}

} // namespace

void CTreeModel::SetAmbientOcclusion(std::unique_ptr<IAmbientOcclusion> pOcclusion)
{
    // The model takes ownership and the previous volume is destroyed. Null is allowed and leaves
    // the fallbacks below in force.
    m_pAmbientOcclusion = std::move(pOcclusion);
}

bool CTreeModel::ComputeAmbientOcclusion(int nKind)
{
    if (!m_pAmbientOcclusion || !OcclusionMayRender(*m_pAmbientOcclusion))
        return false;
    return m_pAmbientOcclusion->Compute(nKind);
}

bool CTreeModel::BeginAmbientOcclusion(int nKind)
{
    if (!m_pAmbientOcclusion || !OcclusionMayRender(*m_pAmbientOcclusion))
        return false;
    return m_pAmbientOcclusion->BeginCompute(nKind);
}

float CTreeModel::ContinueAmbientOcclusion(int nViews, int nParts)
{
    // A result of -1 tells the caller that nothing could be run.
    if (!m_pAmbientOcclusion || !OcclusionMayRender(*m_pAmbientOcclusion))
        return -1.0f;
    return m_pAmbientOcclusion->ContinueCompute(nViews, nParts);
}

bool CTreeModel::RenderAmbientOcclusionAtLightQuality()
{
    ZelLight* pLight = GetLight();
    const int nQuality = pLight != nullptr ? pLight->GetAmbientOcclusionQuality() : 1;
    // A failed render returns before the apply, so old results are not applied again as if they
    // were new.
    if (!ComputeAmbientOcclusion(nQuality))
        return false;
    ApplyAmbientOcclusion();
    return true;
}

void CTreeModel::ApplyAmbientOcclusion()
{
    if (m_pAmbientOcclusion)
        m_pAmbientOcclusion->Apply();
}

void CTreeModel::ClearAmbientOcclusion()
{
    if (m_pAmbientOcclusion)
        m_pAmbientOcclusion->Clear();
}

float CTreeModel::SampleAmbientOcclusion(const SVector3& vecPoint) const
{
    return m_pAmbientOcclusion ? m_pAmbientOcclusion->Sample(vecPoint) : 1.0f;
}

void CTreeModel::ComputeAmbientOcclusionStats(SAmbientOcclusionStats& stats,
                                              const std::vector<SSkinMesh*>& apParts) const
{
    if (m_pAmbientOcclusion && m_pAmbientOcclusion->ComputeStats(stats, apParts))
        return;
    // Without a volume every vertex counts as exposure 0 and the centre is the vertices' mean;
    // without vertices the mean is -1.
    stats = SAmbientOcclusionStats();
    SVector3 vecSum;
    std::uint64_t uiCount = 0;
    for (const SSkinMesh* pPart : apParts)
    {
        if (pPart == nullptr || pPart->m_pVertices == nullptr)
            continue;
        for (std::uint32_t i = 0; i < pPart->m_uiNumVertices; ++i)
            vecSum = vecSum + pPart->m_pVertices[i].m_vecPosition;
        // Parts weigh by their vertices: with parts of 3 and 1 vertices, each vertex counts for a
        // quarter of the centre.
        uiCount += pPart->m_uiNumVertices;
    }
    if (uiCount == 0)
    {
        // GenerateLods relies on the negative mean to leave such leaves and fronds out of the
        // ranking.
        stats.m_fMean = -1.0f;
        return;
    }
    stats.m_vecCentre = vecSum * (1.0f / float(uiCount));
}
