// The program for runs without a window: exports, tests, training images and the usage text. It
// links no widget library, so that such a run does not load, map and bind one. The launcher starts
// it for every command line with an option; any other command line opens the window, which this
// program leaves to the windowed one beside it.

#include "app/CCommandLine.h"
#include "app/ProgramStart.h"
#include "app/launcher/ExecProgramBeside.h"

int main(int argc, char* argv[])
{
    SCommandLine sCommandLine;
    if (const int nExitCode = ProgramStart::Start(argc, argv, sCommandLine); nExitCode >= 0)
        return nExitCode;
    if (!sCommandLine.IsHeadless())
    {
        ExecProgramBeside("arborvane-program", argv);
        return 1;
    }
    return ProgramStart::RunWithoutWindow(argc, argv, sCommandLine);
}
