// Platform_Process: starting programs with an argument vector (never through a
// command interpreter) and watching them end.
#pragma once

#include <string>
#include <vector>

// Starts argv[0] with the arguments argv, in the current folder, with this
// process's environment. A name without "/" is searched on PATH. Returns the
// process id, or -1 when the program could not be started.
int Platform_StartProcess(const std::vector<std::string>& argv);
// True while the process runs; false once it has ended (it is then reaped).
bool Platform_ProcessRunning(int pid);
// Reaps every child started without waiting that has ended since.
void Platform_ReapProcesses();
