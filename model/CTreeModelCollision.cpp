#include "model/CTreeModel.h"

#include "framework/ZelSysApp.h"

#include <QMutexLocker>

void CTreeModel::StopCollisionThread()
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

void CTreeModel::ComputeCollision()
{
    ZelReportUnbuilt("CTreeModel::ComputeCollision");
}

void CTreeModel::OnCollisionDone()
{
    ZelReportUnbuilt("CTreeModel::OnCollisionDone");
}
