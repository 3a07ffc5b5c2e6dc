#pragma once

#include <cstdlib>

// The OpenMP runtime reads its wait policy and its dynamic teams only when it loads. Its default
// spins idle workers, which on a machine busy with other work made eight threads many times slower
// than one and takes cores from the software driver's threads; a full team on a busy machine waits
// at every join for threads the machine has no room for. Sleeping workers and teams sized to the
// load are asked for here, settings the user chose kept. True when no wait policy was chosen
// before: a process that has loaded the runtime must then start itself again to have them.
// Inline and in C's terms, so that the launcher links no library for it.
inline bool AskForSleepingOpenMPWorkers()
{
    const bool bChosen = std::getenv("OMP_WAIT_POLICY") != nullptr;
    setenv("OMP_WAIT_POLICY", "passive", 0);
    setenv("OMP_DYNAMIC", "true", 0);
    return !bChosen;
}
