#pragma once

#include <cstdlib>

// The OpenMP runtime reads its wait policy only when it loads. Its default spins idle workers,
// which on a machine busy with other work made eight threads many times slower than one and takes
// cores from the software driver's threads. Sleeping workers are asked for here, a policy the user
// chose kept. The runtime's dynamic teams stay off unless the user asks for them: they take the
// 15-minute load average off the count asked for, so a machine idle again for minutes still ran
// small teams, and on a busy one eight threads got teams of one to four, slower than one thread;
// whole teams of sleeping workers were as fast there as one thread on a small tree and twice as
// fast on a larger one. True when no wait policy was chosen before: a process that has loaded the
// runtime must then start itself again to have it.
// Inline and in C's terms, so that the launcher links no library for it.
inline bool AskForSleepingOpenMPWorkers()
{
    const bool bChosen = std::getenv("OMP_WAIT_POLICY") != nullptr;
    setenv("OMP_WAIT_POLICY", "passive", 0);
    return !bChosen;
}
