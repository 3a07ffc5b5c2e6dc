#include "framework/ZelRunLock.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

ZelRunLock::~ZelRunLock()
{
    Unlock();
}

bool ZelRunLock::Lock(const QString& strPath)
{
    Unlock();
    const int nHandle = open(QFile::encodeName(strPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (nHandle < 0)
        return false;
    // Held by the open file, not the process: another open of the same file, even in this
    // process, sees it held.
    if (flock(nHandle, LOCK_EX | LOCK_NB) != 0)
    {
        close(nHandle);
        return false;
    }
    m_nHandle = nHandle;
    return true;
}

void ZelRunLock::Unlock()
{
    if (m_nHandle < 0)
        return;
    close(m_nHandle);
    m_nHandle = -1;
}

bool ZelRunLock::IsHeld(const QString& strPath)
{
    const int nHandle = open(QFile::encodeName(strPath).constData(), O_RDONLY | O_CLOEXEC);
    if (nHandle < 0)
        return errno != ENOENT && errno != ENOTDIR;
    int nResult = 0;
    do
        nResult = flock(nHandle, LOCK_EX | LOCK_NB);
    while (nResult != 0 && errno == EINTR);
    const bool bHeld = nResult != 0;
    close(nHandle);
    return bHeld;
}
