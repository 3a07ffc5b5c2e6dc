#pragma once

#include <cerrno>

#include <sys/wait.h>

// What a test process that adopts its descendants' leftovers (PR_SET_CHILD_SUBREAPER) found when it
// waited for every process left to it. System calls only: safe in a process forked from a test.
struct SLeftProcesses
{
    int m_nEnded = 0;
    // Every one ended by itself with exit code 0.
    bool m_bAllClean = true;
    // The wait ended because none was left, not on an error.
    bool m_bNoneLeft = false;
};

inline SLeftProcesses ReapLeftProcesses()
{
    SLeftProcesses sLeft;
    int nStatus = 0;
    while (waitpid(-1, &nStatus, 0) > 0)
    {
        ++sLeft.m_nEnded;
        if (!WIFEXITED(nStatus) || WEXITSTATUS(nStatus) != 0)
            sLeft.m_bAllClean = false;
    }
    sLeft.m_bNoneLeft = errno == ECHILD;
    return sLeft;
}
