// Pack_Write: a project folder turned into a game data container.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Pack_Project.h"

class CStream;

// Reads and checks the project, then appends the container to `out` (which may
// already hold a runner). `rng` drives every random choice of the scrambling:
// the same state gives the same bytes. False (with the problems) when the project
// has problems; nothing is written then.
bool PackProject(const std::string& dir, CStream& out, uint64_t& rng, std::vector<RPackProblem>& problems);
