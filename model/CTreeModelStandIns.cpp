#include "model/CTreeModel.h"

#include "framework/ZelSysApp.h"

#include <QMutexLocker>

// Model operations whose real definitions live with the concerns that own them (collision pass,
// levels of detail, control points, wind, drawing, proxies, export refresh). Until those exist,
// these neutral versions let the model run. They are weak: a definition elsewhere replaces one
// without any change here.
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

// ---- Control points, wind, drawing, proxies ----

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

AV_STAND_IN void CTreeModel::CullProxies()
{
}

// ---- Compute requests ----

AV_STAND_IN void CTreeModel::RefreshExportGeometry()
{
}

