#pragma once

struct SCommandLine;

// The start of both programs: the windowed one and the one for runs without a window, which maps
// no widget library. Each step is called from main() in this order.
namespace ProgramStart
{
// Starts the program again with sleeping OpenMP workers unless the launcher or the user chose a
// policy; returns only when it did not restart.
void RestartWithSleepingOpenMPWorkers(char* argv[]);

// Unbuffered output, quiet libraries and the application's names, before any Qt application.
void PrepareProcess();

// Parses the arguments. Returns the exit code when the run ends here (an error or the usage text
// was printed), or -1 when it goes on with sCommandLine.
int ParseArguments(int argc, char* argv[], SCommandLine& sCommandLine);

bool HasDisplay();

// Runs an export, test or training run without a window and returns its exit code.
int RunWithoutWindow(int argc, char* argv[], const SCommandLine& sCommandLine);

// Before the graphics context goes: see the definition.
void KeepGraphicsDriversLoaded();
} // namespace ProgramStart
