// Starts the program beside this launcher with sleeping OpenMP workers and teams sized to the
// machine's load. The OpenMP runtime reads both settings once, when it is loaded. Its default spins
// idle workers, which on a machine busy with other work made eight threads many times slower than
// one; and a full team on a busy machine waits at every join for threads the machine has no room
// for, where the dynamic setting gives a region only as many threads as the load leaves free.
// Choosing them here, before the program and its libraries are loaded, spares the program loading
// everything twice to restart itself with them. Settings the user chose are kept.
// A run without a window and without a display is served by the program linked without widget and
// GUI libraries, at less start-up cost; every run without a window gets huge pages for its large
// blocks; a plain command line opens the window.

#include "app/launcher/ExecProgramBeside.h"
#include "app/launcher/HugePagesForRuns.h"

#include <cstdlib>

int main(int argc, char* argv[])
{
    setenv("OMP_WAIT_POLICY", "passive", 0);
    setenv("OMP_DYNAMIC", "true", 0);
    const bool bWithoutWindow = NamesRunWithoutWindow(argc, argv);
    if (bWithoutWindow)
        AskForHugePagesForLargeBlocks();
    ExecProgramBeside(bWithoutWindow && !NamesDisplay() ? "arborvane-headless" : "arborvane-program", argv);
    return 1;
}
