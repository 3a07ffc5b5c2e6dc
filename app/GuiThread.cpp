/*
 * Checks OpenMP state first, then thread identity.
 */
#include "app/GuiThread.h"

#include <QCoreApplication>
#include <QThread>

#include <omp.h>

bool OnGuiThread()
{
    // The GUI thread can itself work in a parallel region; outside one, the application object
    // must exist.
    return !omp_in_parallel() && QThread::currentThread() == QCoreApplication::instance()->thread();
}
