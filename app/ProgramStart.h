#pragma once

#include <memory>

class QCoreApplication;
struct SCommandLine;

// The start of both programs: the windowed one and the one for runs without a window, which maps
// no widget library.
namespace ProgramStart
{
// Everything both programs do first: the OpenMP settings (restarting the program with them unless
// the launcher or the user chose them), unbuffered output, quiet libraries, the application's names
// and the arguments. Returns the exit code when the run ends here (an error or the usage text was
// printed), or -1 when it goes on with sCommandLine.
int Start(int argc, char* argv[], SCommandLine& sCommandLine);

bool HasDisplay();

// Makes Qt's GUI application, which only the windowed program links.
using FMakeGuiApplication = std::unique_ptr<QCoreApplication> (*)(int& argc, char* argv[]);

// Runs an export, test or training run without a window and returns its exit code; outside the
// sanitizer builds it ends the process with that code instead, without tearing down. With a display
// the run asks the window system for its context through the GUI application pMakeGuiApplication
// makes; without one, or without pMakeGuiApplication, it draws through EGL alone.
int RunWithoutWindow(int argc, char* argv[], const SCommandLine& sCommandLine,
                     FMakeGuiApplication pMakeGuiApplication);

// Before the graphics context goes: see the definition.
void KeepGraphicsDriversLoaded();
} // namespace ProgramStart
