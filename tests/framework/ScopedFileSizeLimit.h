#pragma once

#include <csignal>
#include <sys/resource.h>

// Lowers the process's file-size limit for its lifetime, so writes past nBytes fail as on a full
// disk. The signal such a write raises is ignored meanwhile; the write then reports EFBIG.
class CScopedFileSizeLimit
{
public:
    explicit CScopedFileSizeLimit(rlim_t nBytes)
    {
        m_pOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        if (getrlimit(RLIMIT_FSIZE, &m_oldLimit) == 0)
        {
            rlimit limit = m_oldLimit;
            limit.rlim_cur = nBytes;
            m_bActive = setrlimit(RLIMIT_FSIZE, &limit) == 0;
        }
    }
    ~CScopedFileSizeLimit()
    {
        if (m_bActive)
            setrlimit(RLIMIT_FSIZE, &m_oldLimit);
        std::signal(SIGXFSZ, m_pOldHandler);
    }
    CScopedFileSizeLimit(const CScopedFileSizeLimit&) = delete;
    CScopedFileSizeLimit& operator=(const CScopedFileSizeLimit&) = delete;

    bool IsActive() const { return m_bActive; }

private:
    rlimit m_oldLimit{};
    void (*m_pOldHandler)(int) = SIG_DFL;
    bool m_bActive = false;
};
