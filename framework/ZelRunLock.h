#pragma once

#include <QString>

// A lock file that says a run is alive while its process holds it. The system drops the lock when
// the process ends, however it ends, so a killed run's lock is free for the next one to take.
// Unlike QLockFile it puts nothing on the disk before it is held: nothing needs to outlast the
// run, and on a busy disk that sync alone could take longer than the rest of a small export.
class ZelRunLock
{
public:
    ZelRunLock() = default;
    ~ZelRunLock();
    ZelRunLock(const ZelRunLock&) = delete;
    ZelRunLock& operator=(const ZelRunLock&) = delete;

    // Creates the file if it is missing and holds its lock; false when another holds it or the
    // file cannot be made.
    bool Lock(const QString& strPath);
    void Unlock();
    bool IsLocked() const { return m_nHandle >= 0; }

    // Whether a live process holds the lock of this file (a missing file is held by none).
    static bool IsHeld(const QString& strPath);

private:
    int m_nHandle = -1;
};
