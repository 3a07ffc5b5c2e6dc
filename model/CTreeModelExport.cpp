#include "model/CTreeModel.h"

#include "assets/CAssets.h"
#include "framework/SMatrix4x4.h"
#include "framework/ZelSysApp.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "nodes/IExportGeometrySink.h"
#include "nodes/SExportCollisionObject.h"
#include "nodes/SExportOptions.h"
#include "nodes/SGeometryBatch.h"
#include "nodes/structural/CStartNode.h"
#include "scene/forces/CForceObject.h"
#include "scene/helpers/CCollisionObject.h"

#include <QMutexLocker>

#include <algorithm>

void CTreeModel::PrepareForExport(IExportGeometrySink& geometry)
{
    // The export reads what the collision pass removed: wait for it, without cancelling.
    WaitForCollisionThread();
    if (m_bWindParametersDirty)
        UpdateWindParameters();

    const SExportOptions& sOptions = geometry.GetExportOptions();
    const bool bEveryLod = sOptions.m_bGameExport && sOptions.m_eGroupingLod != 0;
    const int nLods = bEveryLod ? std::max(1, int(m_nLodCount)) : 1;
    // Levels of detail and the exported vertices shade by the light's quality where it can render.
    if (bEveryLod && !m_bHeadlessOcclusionCurrent)
        RenderAmbientOcclusionAtLightQuality();
    // Reduced levels are built lazily; an export of every level needs them now.
    if (nLods > 1)
        BuildLodGeometry(true);
    for (int nLod = 0; nLod < nLods; ++nLod)
    {
        geometry.SetCurrentLod(nLod);
        for (CGenerator* pGenerator : m_aGenerators)
        {
            for (CNode* pNode : pGenerator->GetNodes())
                pNode->AddGeometryBatches(geometry);
            pGenerator->ForwardToBatch(geometry);
        }
        // Geometry forces whose mesh is part of the tree join it with their own level of detail.
        for (CForceObject* pForce : m_aForces)
        {
            CForceObject::SForceExportMesh mesh;
            if (pForce == nullptr || !pForce->AddToTreeGeometry(nLod, false, mesh))
                continue;
            // The export places the mesh by the force's world matrix, which only the viewport
            // stores otherwise.
            SMatrix4x4 matWorld;
            pForce->ComputeWorldMatrix(matWorld);
            pForce->SetWorldMatrix(matWorld);
            SGeometryBatch batch;
            batch.m_nLod = nLod;
            batch.m_pNamedObject = pForce;
            batch.m_eGeometryType = SGeometryBatch::Meshes;
            batch.m_nMaterialId = mesh.m_nMaterial;
            batch.m_pMesh = mesh.m_pSkin;
            batch.m_fLightmapScale = mesh.m_fLightmapScale;
            geometry.AddBatch(batch);
        }
    }

    for (ZelDisplayObject* pObject : m_aCollisionObjects)
    {
        auto* pCollision = dynamic_cast<CCollisionObject*>(pObject);
        if (pCollision == nullptr)
            continue;
        SExportCollisionObject sObject;
        bool bCapsule = false;
        QString strUserData;
        pCollision->GetShape(sObject.m_vecCenter, sObject.m_fRadius, bCapsule, sObject.m_vecEnd, strUserData);
        if (!bCapsule)
            sObject.m_vecEnd = sObject.m_vecCenter;
        sObject.m_strUserData = strUserData.toStdString();
        geometry.AddCollisionObject(sObject);
    }
}

bool CTreeModel::ComputeHeadless(int nMode, bool bShadeByOcclusion)
{
    m_nDrawMode = nMode;

    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->MakeOpenGLCurrent();
    // Only the viewport shaders can fail here; without a renderer or OpenGL there are none to load.
    const bool bResult = LoadShaders();
    if (m_pAssets != nullptr)
    {
        // Every texture of every material loads now, on this thread, before the geometry needs it.
        for (CAssets::SMaterial& material : m_pAssets->GetMaterials())
        {
            for (CAssets::STextureSlot& slot : material.Maps)
            {
                slot.m_bReload = true;
                slot.m_bLoadImmediately = true;
            }
        }
    }

    Compute();
    // A compute that finished built the bones as it ended; one cut short or followed by a growth
    // pass did not.
    if (m_onBonesComputeCount != m_nComputeCount)
        BuildBones();

    InvalidateRenderBuffers();
    FinishCompute(0, false);

    if (m_eCollisionQuality != 0)
    {
        m_auRunningCollisionTotals[0] = m_auRunningCollisionTotals[1] = 0;
        m_auPublishedCollisionTotals[0] = m_auPublishedCollisionTotals[1] = 0;
        {
            QMutexLocker lock(&m_Mutex);
            m_bCancelCollision = false;
        }
        ComputeCollision();
        OnCollisionDone();
    }

    UpdateDrawBounds();
    m_bHeadlessOcclusionCurrent = bShadeByOcclusion && RenderAmbientOcclusionAtLightQuality();
    return bResult;
}

void CTreeModel::RefreshExportGeometry()
{
    // Without a layout service the flag stays set, so an attached one catches up at once.
    if (m_pLightmapLayout == nullptr)
        return;
    SExportOptions sOptions;
    const auto* pStart = dynamic_cast<const CStartNode*>(m_pStartNode);
    m_nLightmapRequested = GetLightmapResolution();
    m_nLightmapLayout = m_pLightmapLayout->LayOut(*this, sOptions, m_nLightmapRequested);
    m_nLightmapDisplay = m_nLightmapLayout * (pStart != nullptr ? pStart->GetLightmapDisplayMultiplier() : 1);
    m_bGeometryChanged = false;
    // The layout wrote lightmap coordinates into the render vertices.
    m_bRenderBuffersRefresh = true;
    for (CForceObject* pForce : m_aForces)
    {
        if (pForce != nullptr)
            pForce->MarkGeometryChanged();
    }
}
