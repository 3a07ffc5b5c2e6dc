// Starts the program beside this launcher with sleeping OpenMP workers (AskForSleepingOpenMPWorkers).
// Choosing them here, before the program and its libraries are loaded, spares the program loading
// everything twice to restart itself with them.
// A run without a window and without a display is served by the program linked without widget and
// GUI libraries, at less start-up cost; every run without a window gets huge pages for its large
// blocks; a plain command line opens the window.

#include "app/launcher/ExecProgramBeside.h"
#include "app/launcher/HugePagesForRuns.h"
#include "app/launcher/SleepingOpenMPWorkers.h"

#include <cstdlib>

int main(int argc, char* argv[])
{
    AskForSleepingOpenMPWorkers();
    const bool bWithoutWindow = NamesRunWithoutWindow(argc, argv);
    if (bWithoutWindow)
        AskForHugePagesForLargeBlocks();
    ExecProgramBeside(bWithoutWindow && !NamesDisplay() ? "arborvane-headless" : "arborvane-program", argv);
    return 1;
}
