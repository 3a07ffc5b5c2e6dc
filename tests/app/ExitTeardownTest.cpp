#include "app/ExitTeardown.h"
#include "tests/support/LeftProcesses.h"

#include <gtest/gtest.h>

#include <csignal>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

// Ends the adopting process's whole group, the helper with it, should the helper never end.
void EndGroup(int)
{
    kill(0, SIGKILL);
}

enum : int
{
    kNoHelper = 1,
    kProcessFailed = 2,
    kHelperFailed = 4,
    kLeftCount = 8,
    kSetupFailed = 16
};

// In a process of its own that adopts what is left: a process hands its memory to the helper and
// ends; the helper must end by itself, cleanly, once the process has.
[[noreturn]] void HandOverAndAdopt(bool bStandardInput)
{
    if (setpgid(0, 0) != 0 || prctl(PR_SET_CHILD_SUBREAPER, 1) != 0)
        _exit(kSetupFailed);
    std::signal(SIGALRM, &EndGroup);
    alarm(60);
    const pid_t nProcess = fork();
    if (nProcess == 0)
    {
        // The helper's pipe then takes descriptor 0.
        if (!bStandardInput)
            close(STDIN_FILENO);
        _exit(HandMemoryTeardownToHelper() ? 0 : 1);
    }
    int nFailures = 0;
    int nStatus = 0;
    if (nProcess < 0 || waitpid(nProcess, &nStatus, 0) != nProcess || !WIFEXITED(nStatus))
        nFailures |= kProcessFailed;
    else if (WEXITSTATUS(nStatus) != 0)
        nFailures |= kNoHelper;
    const SLeftProcesses sLeft = ReapLeftProcesses();
    if (!sLeft.m_bAllClean)
        nFailures |= kHelperFailed;
    if (!sLeft.m_bNoneLeft || sLeft.m_nEnded != 1)
        nFailures |= kLeftCount;
    _exit(nFailures);
}

} // namespace

// Whichever descriptor the helper's pipe takes, the helper holds the memory only until the process
// that made it has ended.
TEST(ExitTeardown, TheHelperEndsWithTheProcessWhateverDescriptorItsPipeTakes)
{
    for (const bool bStandardInput : {true, false})
    {
        SCOPED_TRACE(bStandardInput ? "with standard input" : "without standard input");
        const pid_t nAdopter = fork();
        ASSERT_GE(nAdopter, 0);
        if (nAdopter == 0)
            HandOverAndAdopt(bStandardInput);
        int nStatus = 0;
        ASSERT_EQ(waitpid(nAdopter, &nStatus, 0), nAdopter);
        ASSERT_TRUE(WIFEXITED(nStatus)) << "the helper did not end by itself";
        EXPECT_EQ(WEXITSTATUS(nStatus), 0);
    }
}
