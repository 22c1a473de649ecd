// Run_Path: instances following paths, bound into the game step through its hook.
#pragma once

// Sets WorldHooks().pathStep: one step along the instance's path, reporting
// when it reached the end (the step then raises the end of path event).
void InstallPathStep();
