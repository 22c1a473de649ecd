/*
 * Binds the path subsystem's AdaptPath into the game step's path hook.
 */
#include "runtime/Run_Path.h"

#include "runtime/Run_Main.h"
#include "world/Path_Main.h"

void InstallPathStep() {
    WorldHooks().pathStep = AdaptPath;
}
