#include "model/CCollisionThread.h"

#include "model/CTreeModel.h"

CCollisionThread::CCollisionThread(CTreeModel* pOwner) : QThread(nullptr), m_pOwner(pOwner)
{
    // The thread object lives on the owner's thread, so the automatic connection queues Done there.
    connect(this, &QThread::finished, this, &CCollisionThread::Done, Qt::AutoConnection);
}

void CCollisionThread::run()
{
    m_pOwner->SearchCollisions();
}

void CCollisionThread::Done()
{
    m_pOwner->OnCollisionDone();
}
