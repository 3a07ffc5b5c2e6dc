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

void CTreeModel::AddCollisionRecord(const SCollisionRecord& record)
{
    // Branches of one generator add records from their compute workers.
#pragma omp critical(TreeModelCollisionRecords)
    m_aCollisionRecords.push_back(record);
}
