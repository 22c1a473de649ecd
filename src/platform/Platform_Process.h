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

// Scheduling priority of the main thread: level 3 highest (real time), 2 high,
// 1 above normal, 0 normal, -1 below normal, -2 lowest, -3 idle. An ordinary
// user may only lower it, so raising fails; false then, and nothing changed.
bool Platform_SetPriority(int level);
