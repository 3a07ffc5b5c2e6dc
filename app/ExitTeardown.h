#pragma once

// Called just before a process ends without tearing down. Freeing the memory of a large run takes
// the system several milliseconds after the exit call, and whoever waits for the program waits for
// that too. A small process that shares the program's memory holds it instead, and ends, freeing it,
// once the program's last thread has ended. It holds no file, pipe or terminal of the program's.
// Returns false, with nothing changed, when it could not be started.
bool HandMemoryTeardownToHelper();
