// The program for runs without a window and without a display: exports, tests, training images and
// the usage text. It links neither the widget library nor Qt's GUI library, so that such a run does
// not load, map and bind them (its OpenGL context, when it draws, is made through EGL alone). The
// launcher starts it for every command line with an option when no display is set; a run with a
// display asks the window system for its context through Qt's GUI application and any other
// command line opens the window, both of which this program leaves to the windowed one beside it.

#include "app/CCommandLine.h"
#include "app/ProgramStart.h"
#include "app/launcher/ExecProgramBeside.h"

int main(int argc, char* argv[])
{
    SCommandLine sCommandLine;
    if (const int nExitCode = ProgramStart::Start(argc, argv, sCommandLine); nExitCode >= 0)
        return nExitCode;
    if (!sCommandLine.IsHeadless() || ProgramStart::HasDisplay())
    {
        ExecProgramBeside("arborvane-program", argv);
        return 1;
    }
    return ProgramStart::RunWithoutWindow(argc, argv, sCommandLine, nullptr);
}
