// Every benchmark program runs as the program does, with sleeping OpenMP workers: under the
// runtime's spinning default the software driver's threads lose their cores to idle workers and a
// frame takes a third longer than any user sees. Unless a wait policy was chosen, the program starts
// itself once more with them; ARBORVANE_BENCH_OPENMP_DEFAULT keeps the runtime's own default, which
// scripts/bench-busy.sh compares.
#include "app/launcher/SleepingOpenMPWorkers.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

#include <unistd.h>

int main(int argc, char* argv[])
{
    if (std::getenv("ARBORVANE_BENCH_OPENMP_DEFAULT") == nullptr && AskForSleepingOpenMPWorkers())
        execv("/proc/self/exe", argv);
    // Should the start fail, the benchmarks run on under the default.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
