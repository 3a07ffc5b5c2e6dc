/*
 * Merges many requests for idle work and drawing into single timer shots. GUI thread requests arm
 * a timer directly, worker requests only raise a counter, and both timeouts turn those counts into
 * armed timers before their own work.
 */
#include "app/CIdleScheduler.h"

#include <QCoreApplication>
#include <QThread>

#include <cmath>

#include <omp.h>

CIdleScheduler::CIdleScheduler(QObject* pParent) : QObject(pParent)
{
    m_idleTimer.setSingleShot(true);
    m_drawTimer.setSingleShot(true);
    connect(&m_idleTimer, &QTimer::timeout, this, [this] {
        ServeWorkerRequests();
        emit Idle();
    });
    connect(&m_drawTimer, &QTimer::timeout, this, &CIdleScheduler::OnDrawTimer);
}

bool CIdleScheduler::OnWorkerThread()
{
    // The first test also catches the GUI thread while it works inside a parallel region, the
    // second any thread outside OpenMP.
    return omp_in_parallel() || QThread::currentThread() != QCoreApplication::instance()->thread();
}

void CIdleScheduler::RequestIdle(float fMilliseconds)
{
    if (m_bClosing)
        return;
    if (OnWorkerThread())
    {
        ++m_nWorkerIdle;
        return;
    }
    // NaN, infinite, zero and negative delays become 0; 2.5 rounds to 3.
    if (!m_idleTimer.isActive())
        m_idleTimer.start(std::isfinite(fMilliseconds) && fMilliseconds > 0.0f ? int(std::lround(fMilliseconds)) : 0);
}

void CIdleScheduler::RequestRedraw()
{
    if (m_bClosing)
        return;
    if (OnWorkerThread())
    {
        ++m_nWorkerDraw;
        return;
    }
    m_bRedraw = true;
    if (!m_drawTimer.isActive())
        m_drawTimer.start(m_bBusy ? knBusyDrawDelay : 1);
}

void CIdleScheduler::ServeWorkerRequests()
{
    if (OnWorkerThread())
        return;
    // Reading and clearing in one step loses no request that arrives meanwhile; ten counted
    // requests arm the timer once.
    if (m_nWorkerIdle.exchange(0) > 0)
        RequestIdle(1.0f);
    if (m_nWorkerDraw.exchange(0) > 0)
        RequestRedraw();
}

void CIdleScheduler::OnDrawTimer()
{
    ServeWorkerRequests();
    if (m_bClosing || !m_bRedraw)
        return;
    // Cleared before the signal, so a redraw requested while drawing arms the timer again.
    m_bRedraw = false;
    emit Draw();
}
