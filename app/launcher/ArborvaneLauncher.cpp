// Starts the program beside this launcher with sleeping OpenMP workers and teams sized to the
// machine's load. The OpenMP runtime reads both settings once, when it is loaded. Its default spins
// idle workers, which on a machine busy with other work made eight threads many times slower than
// one; and a full team on a busy machine waits at every join for threads the machine has no room
// for, where the dynamic setting gives a region only as many threads as the load leaves free.
// Choosing them here, before the program and its libraries are loaded, spares the program loading
// everything twice to restart itself with them. Settings the user chose are kept.

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

int main(int /*argc*/, char* argv[])
{
    setenv("OMP_WAIT_POLICY", "passive", 0);
    setenv("OMP_DYNAMIC", "true", 0);
    constexpr char kacProgram[] = "arborvane-program";
    char acPath[PATH_MAX];
    const ssize_t nLength = readlink("/proc/self/exe", acPath, sizeof(acPath) - sizeof(kacProgram));
    char* pSlash = nullptr;
    if (nLength > 0)
    {
        acPath[nLength] = '\0';
        pSlash = std::strrchr(acPath, '/');
    }
    if (pSlash == nullptr)
    {
        std::fprintf(stderr, "<arborvane error> The program's folder cannot be found.\n");
        return 1;
    }
    std::memcpy(pSlash + 1, kacProgram, sizeof(kacProgram));
    execv(acPath, argv);
    std::fprintf(stderr, "<arborvane error> [%s] cannot be started: %s.\n", acPath, std::strerror(errno));
    return 1;
}
