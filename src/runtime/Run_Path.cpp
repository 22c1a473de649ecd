#include "runtime/Run_Path.h"

#include "runtime/Run_Main.h"
#include "world/Path_Main.h"

namespace {
void PathStep(CInstance* inst, bool& endOfPath) {
    endOfPath = inst && AdaptPath(*inst);
}
}  // namespace

void InstallPathStep() {
    WorldHooks().pathStep = PathStep;
}
