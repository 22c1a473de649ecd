// Pack_Check: the project's code compiled by the runner's own compiler before
// anything is written. The packer stands on the data layer and links no
// compiler (docs/architecture.md): it asks `zandor-run --check-code`.
#pragma once

#include <string>
#include <vector>

#include "Pack_Project.h"

// Compiles the scripts and event code files of the project with `runner`; every
// error becomes a problem "FILE:LINE:COLUMN: message". False when a block does not
// compile or the runner could not be asked (then `problems` says why).
bool CheckProjectCode(const std::string& runner, const RGameData& game, const RProjectExtras& extras,
                      std::vector<RPackProblem>& problems);
