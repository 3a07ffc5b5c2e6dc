#pragma once

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include <unistd.h>

// Replaces this process with the named program in this executable's folder. Returns only when that
// failed, after printing why. Inline, so that the launcher links no library for it.
inline void ExecProgramBeside(const char* pName, char* argv[])
{
    char acPath[PATH_MAX];
    const std::size_t uName = std::strlen(pName) + 1;
    const ssize_t nLength = readlink("/proc/self/exe", acPath, sizeof(acPath) - uName);
    char* pSlash = nullptr;
    if (nLength > 0)
    {
        acPath[nLength] = '\0';
        pSlash = std::strrchr(acPath, '/');
    }
    if (pSlash == nullptr)
    {
        std::fprintf(stderr, "<arborvane error> The program's folder cannot be found.\n");
        return;
    }
    std::memcpy(pSlash + 1, pName, uName);
    execv(acPath, argv);
    std::fprintf(stderr, "<arborvane error> [%s] cannot be started: %s.\n", acPath, std::strerror(errno));
}
