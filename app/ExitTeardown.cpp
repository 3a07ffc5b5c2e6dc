#include "app/ExitTeardown.h"

#include <climits>
#include <csignal>
#include <cstdint>

#include <fcntl.h>
#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{

constexpr std::size_t kuHelperStack = 64 * 1024;

struct SHandOver
{
    int m_nReadEnd = -1;
    unsigned m_uDescriptorLimit = 0;
    // The helper's id until it holds no descriptor but its own; cleared by the system too if it ends first.
    pid_t m_nHolding = 0;
};

SHandOver g_sHandOver;

void WakeWaiter(pid_t* pWord)
{
    syscall(SYS_futex, pWord, FUTEX_WAKE, 1, nullptr, nullptr, 0);
}

// Runs on its own stack in the program's memory, with the calling thread's thread pointer and every
// signal blocked: system calls only, nothing of the C library's state, and none of a sanitizer's,
// which knows no such process.
__attribute__((no_sanitize("address", "undefined"))) int HoldMemoryUntilProgramEnds(void* pArgument)
{
    SHandOver& sHandOver = *static_cast<SHandOver*>(pArgument);
    const int nReadEnd = sHandOver.m_nReadEnd;
    if ((nReadEnd > 0 && syscall(SYS_close_range, 0U, unsigned(nReadEnd - 1), 0U) != 0) ||
        syscall(SYS_close_range, unsigned(nReadEnd + 1), UINT_MAX, 0U) != 0)
    {
        for (unsigned u = 0; u < sHandOver.m_uDescriptorLimit; ++u)
            if (int(u) != nReadEnd)
                syscall(SYS_close, u);
    }
    __atomic_store_n(&sHandOver.m_nHolding, 0, __ATOMIC_RELEASE);
    WakeWaiter(&sHandOver.m_nHolding);
    // The writing end closes with the program's last thread, after every thread let go of the
    // memory. Nothing is ever written, and no signal can interrupt the read: it returns at the end,
    // or at once on an error, and either way the wait is over.
    char c = 0;
    while (syscall(SYS_read, nReadEnd, &c, 1) > 0)
    {
    }
    syscall(SYS_exit, 0);
    return 0;
}

} // namespace

bool HandMemoryTeardownToHelper()
{
    int anPipe[2];
    if (pipe2(anPipe, O_CLOEXEC) != 0)
        return false;
    void* pStack = mmap(nullptr, kuHelperStack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (pStack == MAP_FAILED)
    {
        close(anPipe[0]);
        close(anPipe[1]);
        return false;
    }
    rlimit sLimit = {};
    const bool bLimit = getrlimit(RLIMIT_NOFILE, &sLimit) == 0 && sLimit.rlim_cur != RLIM_INFINITY;
    g_sHandOver.m_nReadEnd = anPipe[0];
    g_sHandOver.m_uDescriptorLimit = bLimit && sLimit.rlim_cur < 65536 ? unsigned(sLimit.rlim_cur) : 65536U;
    // The helper starts with every signal blocked: it shares the program's memory but not its
    // handlers' assumptions. The program keeps them blocked for the few calls left before its end.
    sigset_t sAll;
    sigfillset(&sAll);
    pthread_sigmask(SIG_BLOCK, &sAll, nullptr);
    // No signal at its end: the program is gone by then.
    const int nHelper = clone(&HoldMemoryUntilProgramEnds, static_cast<char*>(pStack) + kuHelperStack,
                              CLONE_VM | CLONE_PARENT_SETTID | CLONE_CHILD_CLEARTID, &g_sHandOver,
                              &g_sHandOver.m_nHolding, nullptr, &g_sHandOver.m_nHolding);
    close(anPipe[0]);
    if (nHelper < 0)
    {
        close(anPipe[1]);
        munmap(pStack, kuHelperStack);
        return false;
    }
    // Until the helper has closed its copies, a reader of the program's output would wait for it.
    for (pid_t nHolding = __atomic_load_n(&g_sHandOver.m_nHolding, __ATOMIC_ACQUIRE); nHolding != 0;
         nHolding = __atomic_load_n(&g_sHandOver.m_nHolding, __ATOMIC_ACQUIRE))
        syscall(SYS_futex, &g_sHandOver.m_nHolding, FUTEX_WAIT, nHolding, nullptr, nullptr, 0);
    return true;
}
