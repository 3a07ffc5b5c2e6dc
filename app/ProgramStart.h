#pragma once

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

// Runs an export, test or training run without a window and returns its exit code; outside the
// sanitizer builds it ends the process with that code instead, without tearing down.
int RunWithoutWindow(int argc, char* argv[], const SCommandLine& sCommandLine);

// Before the graphics context goes: see the definition.
void KeepGraphicsDriversLoaded();
} // namespace ProgramStart
