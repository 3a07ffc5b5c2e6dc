#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

// A run without a window first touches a few hundred megabytes (meshes, export vertices) that the
// kernel zeroes page by page; asked to, the C library gives its large blocks huge pages, which
// the kernel faults in and zeroes 2 MiB at a time. The C library reads its tunables only when the
// program loads, so they are set before the program is started. A choice of the user's is kept.
// Inline and in C's terms, so that the launcher links no library for it.
inline void AskForHugePagesForLargeBlocks()
{
    constexpr const char* kpszTunable = "glibc.malloc.hugetlb";
    const char* pTunables = std::getenv("GLIBC_TUNABLES");
    if (pTunables == nullptr || *pTunables == '\0')
    {
        setenv("GLIBC_TUNABLES", "glibc.malloc.hugetlb=1", 1);
        return;
    }
    if (std::strstr(pTunables, kpszTunable) != nullptr)
        return;
    const std::size_t uSize = std::strlen(pTunables) + std::strlen(kpszTunable) + 4;
    char* pJoined = static_cast<char*>(std::malloc(uSize));
    if (pJoined == nullptr)
        return;
    std::snprintf(pJoined, uSize, "%s:%s=1", pTunables, kpszTunable);
    setenv("GLIBC_TUNABLES", pJoined, 1);
    std::free(pJoined);
}

// Every option names a run without a window (an export, a test, the usage text).
inline bool NamesRunWithoutWindow(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] == '-')
            return true;
    return false;
}

// Whether a window system (or Qt's platform of choice) is named to run on: a run without a window then
// asks it for its OpenGL context, through the windowed program's GUI application.
inline bool NamesDisplay()
{
    return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr ||
           std::getenv("QT_QPA_PLATFORM") != nullptr;
}
